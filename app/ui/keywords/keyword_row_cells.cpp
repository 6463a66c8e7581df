/*
 * Draws the small verdict, score and rank-move pieces of a keyword row. Each widget keeps the
 * value it was given and derives its colour and size hint from it; the setters change that value
 * in place and ask for a new layout. The verdict chip and number cell wrap a child that does the
 * drawing, the rank badge paints itself, and the rank-change cell either paints a word or holds a
 * rank badge. Rank pieces with nothing to show shrink to zero size.
 */
#include "app/ui/keywords/keyword_row_cells.h"

#include "app/keywords/numbers/verdict_look.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/score_gauge.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

namespace quorvel {

namespace {
// Without margins or spacing the child fills the whole cell, so the cell can pass on the child's
// size hint as its own.
QHBoxLayout *bareRow(QWidget *widget)
{
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}
} // namespace

VerdictChip::VerdictChip(EStance verdict, bool idea, QWidget *parent) : QWidget(parent), m_verdict(verdict)
{
    const VerdictLook look = verdictIconAndLabel(verdict, idea);
    m_label = look.label;
    m_hint = look.hint;
    m_badge = new TagBadge(m_label, verdictColour(parent ? parent : this, verdict).rgba(), this);
    bareRow(this)->addWidget(m_badge);
    m_hover = new HoverHint(this, m_hint);
}

void VerdictChip::setVerdict(EStance verdict, bool idea)
{
    const VerdictLook look = verdictIconAndLabel(verdict, idea);
    m_verdict = verdict;
    m_label = look.label;
    m_hint = look.hint;
    m_badge->setLook(m_label, verdictColour(this, verdict).rgba());
    m_hover->setText(m_hint);
    updateGeometry();
}

QColor VerdictChip::colour() const
{
    return verdictColour(this, m_verdict);
}

QSize VerdictChip::sizeHint() const
{
    return m_badge->sizeHint();
}

// A high end without a low end is dropped, so a set high always comes with a low. The hover hint
// is created only for a non-empty text.
NumberCell::NumberCell(std::optional<int> low, std::optional<int> high, bool difficulty, const QString &hint,
                       QWidget *parent)
    : QWidget(parent)
    , m_low(low)
    , m_high(low ? high : std::nullopt)
    , m_difficulty(difficulty)
{
    m_gauge = new ScoreGauge(difficulty ? QvMetricKind::difficulty : QvMetricKind::volume, std::nullopt, std::nullopt,
                             0, 13, this);
    bareRow(this)->addWidget(m_gauge);
    // The score colours are the theme's: read again on a switch of theme or a new parent.
    followColours(this, [this] { showRange(); });
    if (!hint.isEmpty())
        m_hover = new HoverHint(this, hint);
}

void NumberCell::setRange(std::optional<int> low, std::optional<int> high, const QString &hint)
{
    m_low = low;
    m_high = low ? high : std::nullopt;
    showRange();
    // A hint created once is kept and given the new text, even an empty one; a cell without one
    // gets it at the first non-empty text.
    if (m_hover)
        m_hover->setText(hint);
    else if (!hint.isEmpty())
        m_hover = new HoverHint(this, hint);
    updateGeometry();
}

void NumberCell::showRange()
{
    m_gauge->setScore(m_low ? std::optional<double>(*m_low) : std::nullopt,
                      m_high ? std::optional<double>(*m_high) : std::nullopt, colour().rgba());
}

std::optional<int> NumberCell::middleScore() const
{
    if (!m_low)
        return std::nullopt;
    // Dividing by 2.0 keeps the half: 40 to 45 gives 42.5, which rounds to 43. A missing high end
    // counts as the low, so 40 alone gives 40.
    const double middle = (*m_low + m_high.value_or(*m_low)) / 2.0;
    return int(std::lround(middle)); // halves away from zero
}

std::optional<int> NumberCell::colourScore() const
{
    const std::optional<int> middle = middleScore();
    // A difficulty of 43 reads as 57, so harder phrases score lower; a volume's middle passes
    // unchanged.
    return middle && m_difficulty ? std::optional<int>(100 - *middle) : middle;
}

QColor NumberCell::colour() const
{
    return scoreColour(this, middleScore(), m_difficulty);
}

QSize NumberCell::sizeHint() const
{
    return m_gauge->sizeHint();
}

RankChangeBadge::RankChangeBadge(std::optional<int> change, double fontSize, QWidget *parent)
    : QWidget(parent)
    , m_change(change)
    , m_fontSize(fontSize)
{
    if (isEmpty())
        setFixedSize(0, 0);
}

void RankChangeBadge::setChange(std::optional<int> change)
{
    m_change = change;
    if (isEmpty()) {
        setFixedSize(0, 0);
    } else {
        // setFixedSize set both the minimum and the maximum to zero, so both limits have to be
        // lifted before the badge can grow again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    updateGeometry();
    update();
}

QString RankChangeBadge::numberText() const
{
    // The sign is left to the arrow: -3 gives the text 3 beside a triangle pointing down.
    return isEmpty() ? QString() : QString::number(std::abs(*m_change));
}

QColor RankChangeBadge::colour() const
{
    return isRise() ? paletteScoreHigh(this) : paletteScoreLow(this);
}

QSize RankChangeBadge::sizeHint() const
{
    if (isEmpty())
        return QSize(0, 0);
    const LogicalFont font(m_fontSize, 600, tabularFontFamily);
    const double arrow = 6 + m_fontSize;
    // With a font size of 12 the arrow box takes 18, the digits' width is added, and the sum is
    // rounded up plus one pixel.
    return QSize(int(std::ceil(arrow + font.horizontalAdvance(numberText(), this))) + 1,
                 int(std::ceil(std::max(arrow, font.height(this)))));
}

void RankChangeBadge::paintEvent(QPaintEvent *)
{
    if (isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double arrow = 6 + m_fontSize;
    const QRectF box(0, (height() - arrow) / 2, arrow, arrow);
    // A solid triangle in the middle of its box, up for a rise.
    const double inset = arrow * 0.25;
    // The inset takes a quarter of the box on every side: a box of 18 has an inset of 4.5 and a
    // triangle 9 wide and 9 high.
    QPainterPath triangle;
    if (isRise()) {
        triangle.moveTo(box.center().x(), box.top() + inset);
        triangle.lineTo(box.right() - inset, box.bottom() - inset);
        triangle.lineTo(box.left() + inset, box.bottom() - inset);
    } else {
        triangle.moveTo(box.left() + inset, box.top() + inset);
        triangle.lineTo(box.right() - inset, box.top() + inset);
        triangle.lineTo(box.center().x(), box.bottom() - inset);
    }
    triangle.closeSubpath();
    painter.fillPath(triangle, colour());
    const LogicalFont font(m_fontSize, 600, tabularFontFamily);
    painter.setPen(colour());
    font.drawText(painter, QPointF(arrow, (height() - font.height(this)) / 2 + font.ascent(this)), numberText());
}

RankChangeCell::RankChangeCell(std::optional<int> change, double fontSize, QWidget *parent)
    : QWidget(parent)
    , m_change(change)
    , m_fontSize(fontSize)
{
    setChange(change);
}

void RankChangeCell::setChange(std::optional<int> change)
{
    m_change = change;
    const auto &history = texts::currentTranslations().keywords().history();
    m_word.clear();
    if (change == rankEntered)
        m_word = history.cameIn();
    else if (change == rankDropped)
        m_word = history.fellOut();
    // The word is tested first: otherwise a marker would show as a move of 1000000 places.
    const bool badge = m_word.isEmpty() && change && *change != 0;
    // The layout outlives a deleted badge and is reused, since a widget can have just one layout.
    if (badge && !m_badge)
        (layout() ? layout() : bareRow(this))->addWidget(m_badge = new RankChangeBadge(change, m_fontSize, this));
    else if (badge)
        m_badge->setChange(change);
    else if (m_badge) {
        delete m_badge;
        // Cleared because the colour, the size hint and the next change all test this pointer.
        m_badge = nullptr;
    }
    if (!m_badge && m_word.isEmpty()) {
        setFixedSize(0, 0);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    updateGeometry();
    update();
}

QColor RankChangeCell::colour() const
{
    // The badge picks its own colour; without one, the word of an entry takes the high-score
    // colour and anything else the low.
    if (m_badge)
        return m_badge->colour();
    return m_change == rankEntered ? paletteScoreHigh(this) : paletteScoreLow(this);
}

QSize RankChangeCell::sizeHint() const
{
    if (m_badge)
        return m_badge->sizeHint();
    if (m_word.isEmpty())
        return QSize(0, 0);
    const LogicalFont font(m_fontSize - 0.5, 600);
    return QSize(int(std::ceil(font.horizontalAdvance(m_word, this))) + 1, int(std::ceil(font.height(this))));
}

void RankChangeCell::paintEvent(QPaintEvent *)
{
    // A badge is a child widget and paints itself, so this draws just the word.
    if (m_word.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const LogicalFont font(m_fontSize - 0.5, 600);
    painter.setPen(colour());
    font.drawText(painter, QPointF(0, (height() - font.height(this)) / 2 + font.ascent(this)), m_word);
}

} // namespace quorvel
