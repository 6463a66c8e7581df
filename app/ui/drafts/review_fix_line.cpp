#include "app/ui/drafts/review_fix_line.h"

#include "app/keywords/listings/listing_issue_text.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/variant_card_texts.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QVarLengthArray>

#include <algorithm>

namespace quorvel {

namespace {

// As the card's columns had them: between the change, its reason and the button's row;
// across and down the row.
constexpr int columnGap = 3;
constexpr int rowAcross = 8;
constexpr int rowDown = 4;
// The small pill of the card's buttons: its padding.
constexpr QMarginsF buttonPadding(8, 3, 8, 3);
// The widths whose wrapped heights are kept: a card's layouts ask its lines at about six
// (the hint's, the first screen's, the grid's and the card's columns), and over and over.
constexpr int keptWidths = 8;

// A line with a button is a button to assistive tools: named by its change, pressed by
// their press action; one without is its texts.
class FixLineAccessible : public QAccessibleWidget
{
public:
    explicit FixLineAccessible(ReviewFixLine *line)
        : QAccessibleWidget(line, line->actionText() ? QAccessible::Button : QAccessible::StaticText)
    {}

    QStringList actionNames() const override
    {
        return line()->actionText() && line()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            line()->click();
    }

private:
    ReviewFixLine *line() const { return static_cast<ReviewFixLine *>(widget()); }
};

QAccessibleInterface *accessibleFixLine(const QString &className, QObject *object)
{
    if (className == QLatin1String("quorvel::ReviewFixLine") && object && object->isWidgetType())
        return new FixLineAccessible(static_cast<ReviewFixLine *>(object));
    return nullptr;
}

} // namespace

ReviewFixLine::ReviewFixLine(const DraftChange &change, const std::optional<FixAssessment> &state, EStore store,
                             QWidget *parent)
    : QWidget(parent)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFixLine);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    const auto &review = texts::currentTranslations().drafts().review();
    m_change = {review.change({.field = listingFieldLabel(change.field, store),
                               .before = quotedPhrase(change.before),
                               .after = quotedPhrase(change.after)}),
                change.applied ? paletteText(this) : paletteTextSecondary(this)};
    if (!change.reason.isEmpty())
        m_reason = CardLine{change.reason, paletteMuted(this)};
    m_buttonText = paletteTextSecondary(this);
    m_buttonBorder = paletteBorder(this);
    m_hover = paletteHover(this);
    m_halo = paletteStrongBorder(this);
    if (state) {
        switch (state->state) {
        case EFixState::applied:
            m_action = review.undo();
            break;
        case EFixState::open:
            m_action = review.apply();
            m_applies = true;
            break;
        case EFixState::refused: {
            QStringList reasons;
            for (const ListingFinding &finding : state->violations)
                reasons.append(listingIssueText(finding, store));
            m_status = CardLine{review.refused({.error = reasons.join(QStringLiteral("; "))}), paletteScoreLow(this)};
            m_statusWraps = true;
            break;
        }
        case EFixState::stale:
            m_status = CardLine{review.stale(), paletteMuted(this)};
            break;
        }
        if (state->state == EFixState::open && state->comparison) {
            const CoverageComparison &cost = *state->comparison;
            if (!cost.lost.isEmpty())
                m_costs.append({review.losesTop({.phrases = phraseListText(cost.lost)}), paletteScoreLow(this)});
            if (!cost.weakened.isEmpty())
                m_costs.append({review.weakensTop({.phrases = phraseListText(cost.weakened)}), paletteScoreLow(this)});
            if (cost.winnableGain < 0)
                m_costs.append({review.losesWinnable({.value = -cost.winnableGain}), paletteScoreMid(this)});
            if (cost.reachGain < 0)
                m_costs.append({review.losesReach({.value = -cost.reachGain}), paletteScoreMid(this)});
        }
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_action) {
        // Tab reaches the button; a click takes the focus only on the button, as a button's.
        setFocusPolicy(Qt::TabFocus);
        setMouseTracking(true);
    }
    describe();
}

void ReviewFixLine::describe()
{
    // A screen reader hears the change, then the rest of the line with the button's word.
    setAccessibleName(m_change.text);
    QStringList rest;
    if (m_reason)
        rest.append(m_reason->text);
    if (m_action)
        rest.append(*m_action);
    if (m_status)
        rest.append(m_status->text);
    for (const CardLine &cost : std::as_const(m_costs))
        rest.append(cost.text);
    setAccessibleDescription(rest.join(QLatin1Char('\n')));
}

void ReviewFixLine::measure() const
{
    if (!m_unwrapped.isEmpty())
        return;
    const QFontMetrics metrics = fontMetrics();
    m_unwrapped.append(unwrappedTextSize(metrics, m_change.text));
    if (m_reason)
        m_unwrapped.append(unwrappedTextSize(metrics, m_reason->text));
    m_rowSizes.clear();
    if (m_action)
        m_rowSizes.append(pillButtonSize(*m_action, buttonPadding));
    if (m_status)
        m_rowSizes.append(plainLabelHint(metrics, m_status->text, m_statusWraps));
    for (const CardLine &cost : std::as_const(m_costs))
        m_rowSizes.append(plainLabelHint(metrics, cost.text, false));
}

int ReviewFixLine::wrappedHeight(int index, int width) const
{
    // A width every text fits in on its unwrapped lines lays nothing out, and keeps no
    // place the widths that do would need.
    const bool fits = std::all_of(m_unwrapped.cbegin(), m_unwrapped.cend(),
                                  [width](const QSize &unwrapped) { return width >= unwrapped.width(); });
    if (fits && index < m_unwrapped.size())
        return m_unwrapped[index].height();
    for (const WrappedHeights &known : std::as_const(m_wrapped))
        if (known.width == width)
            return known.heights[index];
    WrappedHeights measured{width, {0, 0, 0}};
    const QFontMetrics metrics = fontMetrics();
    measured.heights[0] = wrappedTextHeight(metrics, m_change.text, width, m_unwrapped[0]);
    if (m_reason)
        measured.heights[1] = wrappedTextHeight(metrics, m_reason->text, width, m_unwrapped[1]);
    if (m_status && m_statusWraps)
        measured.heights[2] = wrappedTextHeight(metrics, m_status->text, width);
    if (m_wrapped.size() >= keptWidths)
        m_wrapped.removeFirst();
    m_wrapped.append(measured);
    return measured.heights[index];
}

ReviewFixLine::Arrangement ReviewFixLine::arranged(int width) const
{
    // Only the wrapped heights are kept: the rest is a few sums over sizes measured once,
    // and a card holds many lines.
    Arrangement result;
    result.width = width;
    int y = 0;
    measure();
    const auto addWrapped = [&](Piece::Kind kind) {
        if (y > 0)
            y += columnGap;
        const int height = wrappedHeight(kind == Piece::change ? 0 : 1, width);
        result.pieces.append({.kind = kind, .rect = QRect(0, y, width, height), .wraps = true});
        y += height;
    };
    addWrapped(Piece::change);
    if (m_reason)
        addWrapped(Piece::reason);

    // The row: the button, then the status or the costs, wrapping as a flow does.
    QVarLengthArray<Piece, 6> row;
    if (m_action)
        row.append(Piece{.kind = Piece::button});
    if (m_status)
        row.append({.kind = Piece::status, .wraps = m_statusWraps});
    for (int index = 0; index < m_costs.size(); ++index)
        row.append({.kind = Piece::cost, .index = index});
    if (!row.isEmpty()) {
        y += columnGap;
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        int x = 0;
        int lineHeight = 0;
        for (int index = 0; index < row.size(); ++index) {
            Piece &piece = row[index];
            // A wrapping status (why a change was refused) is a line of its own, as wide
            // as the line, not the width a wrapped label would try first.
            const QSize size = piece.wraps ? QSize(std::max(width, 1), wrappedHeight(2, std::max(width, 1)))
                                           : m_rowSizes[index].boundedTo(QSize(std::max(width, 1), QWIDGETSIZE_MAX));
            if (x > 0 && (x + size.width() > width || piece.wraps)) {
                x = 0;
                y += lineHeight + rowDown;
                lineHeight = 0;
            }
            const int left = rightToLeft ? width - x - size.width() : x;
            piece.rect = QRect(QPoint(left, y), size);
            x += size.width() + rowAcross;
            lineHeight = std::max(lineHeight, size.height());
            result.pieces.append(piece);
        }
        y += lineHeight;
    }
    result.height = y;
    return result;
}

int ReviewFixLine::heightForWidth(int width) const
{
    return arranged(width).height;
}

QSize ReviewFixLine::sizeHint() const
{
    // As wide as the texts on one line each (up to the width a wrapped label tries first)
    // or the row, as high as that width asks.
    if (m_hint)
        return *m_hint;
    measure();
    const int tried = fontMetrics().averageCharWidth() * 80;
    int width = 0;
    for (const QSize &text : std::as_const(m_unwrapped))
        width = std::max(width, std::min(text.width(), tried));
    int row = 0;
    for (const QSize &piece : std::as_const(m_rowSizes))
        row += (row > 0 ? rowAcross : 0) + piece.width();
    width = std::max(width, row);
    m_hint = QSize(width, heightForWidth(width));
    return *m_hint;
}

QSize ReviewFixLine::minimumSizeHint() const
{
    // As wrapped labels: as narrow as the widest word or the button, as low as the texts
    // on one line each.
    if (m_minimum)
        return *m_minimum;
    const QFontMetrics metrics = fontMetrics();
    const auto widestWord = [&](const QString &text) {
        return metrics.boundingRect(0, 0, 0, 2000, Qt::AlignLeft | Qt::TextWordWrap, text).width();
    };
    int width = std::max(widestWord(m_change.text), m_action ? pillButtonSize(*m_action, buttonPadding).width() : 0);
    if (m_reason)
        width = std::max(width, widestWord(m_reason->text));
    m_minimum = QSize(width, heightForWidth(QWIDGETSIZE_MAX));
    return *m_minimum;
}

QRect ReviewFixLine::actionRect() const
{
    const Arrangement shown = arranged(width());
    for (const Piece &piece : shown.pieces)
        if (piece.kind == Piece::button)
            return piece.rect;
    return {};
}

const CardLine &ReviewFixLine::lineOf(const Piece &piece) const
{
    switch (piece.kind) {
    case Piece::reason:
        return *m_reason;
    case Piece::status:
        return *m_status;
    case Piece::cost:
        return m_costs[piece.index];
    case Piece::change:
    case Piece::button:
        break;
    }
    return m_change;
}

QString ReviewFixLine::shownText(const Piece &piece) const
{
    const QString &text = lineOf(piece).text;
    return piece.wraps ? text : fontMetrics().elidedText(text, Qt::ElideRight, piece.rect.width());
}

QString ReviewFixLine::shownTextAt(QPoint point) const
{
    const Arrangement shown = arranged(width());
    for (const Piece &piece : shown.pieces)
        if (piece.rect.contains(point) && piece.kind != Piece::button)
            return shownText(piece);
    return {};
}

void ReviewFixLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Qt::Alignment along = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft);
    const Arrangement shown = arranged(width());
    for (const Piece &piece : shown.pieces) {
        if (piece.kind != Piece::button) {
            painter.setPen(lineOf(piece).colour);
            const int flags = int(along) | (piece.wraps ? Qt::TextWordWrap : Qt::AlignVCenter | Qt::TextSingleLine);
            painter.drawText(piece.rect, flags, shownText(piece));
            continue;
        }
        // The pill as the card's small buttons draw it.
        drawBorderedPill(painter, piece.rect, *m_action, buttonPadding,
                         {.text = m_buttonText,
                          .border = m_buttonBorder,
                          .hover = m_hover,
                          .halo = m_halo,
                          .hovered = m_button.hovered(),
                          .pressed = m_button.pressed(),
                          .showsHalo = showsFocusHalo()});
    }
}

bool ReviewFixLine::event(QEvent *event)
{
    // Only a status or cost cut short has its whole text as a tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Arrangement shown = arranged(width());
        for (const Piece &piece : shown.pieces) {
            if (piece.kind == Piece::button || !piece.rect.contains(help->pos()))
                continue;
            if (shownText(piece) != lineOf(piece).text) {
                QToolTip::showText(help->globalPos(), lineOf(piece).text, this, piece.rect);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ReviewFixLine::click()
{
    activate();
}

void ReviewFixLine::activate()
{
    if (m_action && isEnabled())
        emit applyRequested(m_applies);
}

void ReviewFixLine::mousePressEvent(QMouseEvent *event)
{
    if (!m_button.mousePress(event))
        QWidget::mousePressEvent(event);
}

void ReviewFixLine::mouseMoveEvent(QMouseEvent *event)
{
    m_button.mouseMove(event);
    QWidget::mouseMoveEvent(event);
}

void ReviewFixLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_button.mouseRelease(event))
        QWidget::mouseReleaseEvent(event);
}

void ReviewFixLine::leaveEvent(QEvent *event)
{
    m_button.leave();
    QWidget::leaveEvent(event);
}

void ReviewFixLine::keyPressEvent(QKeyEvent *event)
{
    if (!m_button.keyPress(event))
        QWidget::keyPressEvent(event);
}

void ReviewFixLine::focusInEvent(QFocusEvent *event)
{
    m_button.focusIn(event);
    QWidget::focusInEvent(event);
}

void ReviewFixLine::focusOutEvent(QFocusEvent *event)
{
    m_button.focusOut();
    QWidget::focusOutEvent(event);
}

void ReviewFixLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        m_wrapped.clear();
        m_rowSizes.clear();
        m_unwrapped.clear();
        m_hint.reset();
        m_minimum.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace quorvel
