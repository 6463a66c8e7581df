#include "app/ui/settings_sources/source_marks.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/shown_line.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace quorvel {

PaletteRole markRole(MarkState state)
{
    switch (state) {
    case MarkState::good:
        return PaletteRole::scoreHigh;
    case MarkState::warn:
        return PaletteRole::scoreMid;
    case MarkState::bad:
        return PaletteRole::scoreLow;
    case MarkState::none:
        break;
    }
    return PaletteRole::muted;
}

MarkTitle::MarkTitle(const QString &title, MarkState state, double pixels) : m_state(state), m_title(pixels, 600, 1)
{
    // As a label shows a plain text: a line break and a tab are spaces.
    QString shown = title;
    for (QChar &character : shown)
        if (character == QLatin1Char('\n') || character == QLatin1Char('\t'))
            character = QLatin1Char(' ');
    m_title.setText(shown);
    // The dot and the cap of two lines go by the title's nearest whole-pixel font.
    QFont whole = m_title.font();
    whole.setPixelSize(std::max(1, int(std::lround(pixels))));
    const LineMetrics metrics = lineMetricsOf(whole);
    m_fontHeight = metrics.fontHeight;
    m_mostHeight = metrics.lineSpacing * 2 + 2;
    m_averageWidth = metrics.averageWidth;
}

int MarkTitle::titleHeight(int width) const
{
    return std::min(int(std::ceil(m_title.heightAt(std::max(0, width)))), m_mostHeight);
}

int MarkTitle::heightForWidth(int width) const
{
    return titleHeight(width - titleIndent);
}

QSize MarkTitle::sizeHint() const
{
    // As a wrapping label asks: the whole title on one line, but not wider than about 80
    // characters.
    const int width = int(std::ceil(std::min(m_title.naturalWidth(), double(m_averageWidth * 80))));
    return QSize(titleIndent + width, titleHeight(width));
}

QSize MarkTitle::minimumSizeHint() const
{
    return QSize(titleIndent + int(std::ceil(m_title.widestWord())),
                 std::min(int(std::ceil(m_title.oneLineHeight())), m_mostHeight));
}

QRect MarkTitle::titleRect(const QSize &size) const
{
    // Held to two lines, the title keeps to the middle of a taller mark.
    const int width = std::max(0, size.width() - titleIndent);
    const int height = std::min(size.height(), m_mostHeight);
    return QRect(titleIndent, (size.height() - height) / 2, width, height);
}

void MarkTitle::draw(QPainter &painter, const QSize &size, const QColor &text, const QColor &dot,
                     Qt::LayoutDirection direction) const
{
    painter.save();
    const QRect title = titleRect(size);
    if (!title.isEmpty()) {
        painter.setPen(text);
        m_title.draw(painter, title, Qt::AlignLeft | Qt::AlignTop, direction);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The dot stands by the first line.
    const double top = title.top() + m_fontHeight / 2.0 - 3.5;
    const QRectF box(0.5, top, 7, 7);
    if (m_state == MarkState::none) {
        painter.setPen(QPen(dot, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(box);
    }
    painter.restore();
}

StateMark::StateMark(const QString &title, MarkState state, double pixels, QWidget *parent)
    : QWidget(parent)
    , m_mark(title, state, pixels)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_mark.title());
}

QColor StateMark::dotColour() const
{
    return paletteOf(this).colour(markRole(m_mark.state()));
}

void StateMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_mark.draw(painter, size(), paletteOf(this).colour(PaletteRole::text), dotColour(), layoutDirection());
}

ElidedLine::ElidedLine(const QString &text, double pixels, int weight, PaletteRole role, QWidget *parent)
    : QLabel(parent)
    , m_full(text)
    , m_role(role)
{
    setTextFormat(Qt::PlainText);
    setFont(LogicalFont(pixels, weight).font());
    // Our hover hint, which stays while the page scrolls under it, gives the whole text
    // while the line is cut.
    m_hint = new HoverHint(this);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elide();
}

void ElidedLine::setFullText(const QString &text)
{
    m_full = text;
    m_fullWidth = -1;
    updateGeometry();
    elide();
}

int ElidedLine::fullWidth() const
{
    // Rounded as the line's own metrics round it, on the line's screen.
    if (m_fullWidth < 0)
        m_fullWidth = qRound(keptTextAdvance(font(), m_full, this));
    return m_fullWidth;
}

QSize ElidedLine::minimumSizeHint() const
{
    return {0, fontMetrics().lineSpacing() + 2};
}

QSize ElidedLine::sizeHint() const
{
    return {std::min(fullWidth() + 2, 600), fontMetrics().lineSpacing() + 2};
}

void ElidedLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_fullWidth = -1;
        elide();
    }
    QLabel::changeEvent(event);
}

void ElidedLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLine::paintEvent(QPaintEvent *)
{
    // The colour of the theme in force, read as the line paints: a palette of the line's
    // own would be set on every line of a page and kept through a change of theme.
    QPainter painter(this);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, paletteOf(this).colour(m_role));
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment())) |
        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, contentsRect(), flags, colours, isEnabled(), text(), QPalette::WindowText);
}

void ElidedLine::showEvent(QShowEvent *event)
{
    // Shown where no layout sized it: cut to the size it has.
    if (!testAttribute(Qt::WA_Resized))
        elideTo(width());
    QLabel::showEvent(event);
}

void ElidedLine::elide()
{
    // Until its layout gives it a width the line holds its whole text: cutting it to the
    // size a widget starts with would only be done again.
    if (!testAttribute(Qt::WA_Resized)) {
        setText(m_full);
        if (m_hint)
            m_hint->setText(QString());
        return;
    }
    elideTo(width() > 0 ? width() : sizeHint().width());
}

void ElidedLine::elideTo(int room)
{
    const ShownLine shown = shownLine(font(), m_full, room, this);
    setText(shown.text);
    if (m_hint)
        m_hint->setText(shown.cut ? m_full : QString());
}

KindIcon::KindIcon(AppIcon icon, PaletteRole role, QWidget *parent) : QWidget(parent), m_icon(icon), m_role(role)
{
    setFixedSize(30, 30);
}

void KindIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, m_icon, QRectF(5, 5, 20, 20), paletteOf(this).colour(m_role));
}

FoldLine::FoldLine(const QString &headline, bool folded, std::function<void(bool folded)> toggled, QWidget *parent)
    : PressableControl(
          [this] {
              m_folded = !m_folded;
              update();
              if (m_toggled)
                  m_toggled(m_folded);
          },
          parent)
    , m_headline(new QLabel(this))
    , m_folded(folded)
    , m_toggled(std::move(toggled))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(haloMargin + 4 + 16 + 6, haloMargin + 3, haloMargin + 8, haloMargin + 3);
    layout->setSpacing(0);
    m_headline->setObjectName(QStringLiteral("checkHeadline"));
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setText(headline);
    m_headline->setWordWrap(true);
    m_headline->setFont(LogicalFont(12, 600).font());
    layout->addWidget(m_headline, 1);
    setAccessibleName(headline);
}

void FoldLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    paintHoverLayers(painter, boxShape().path(box));
    const Palette &palette = paletteOf(this);
    const QRectF arrow(box.left() + 4, m_headline->geometry().center().y() - 8 + 0.5, 16, 16);
    paintIcon(painter, m_folded ? AppIcon::chevronRight : AppIcon::dropDown, arrow, palette.colour(PaletteRole::text));
    QPalette colours = m_headline->palette();
    colours.setColor(QPalette::WindowText, palette.colour(PaletteRole::text));
    if (m_headline->palette() != colours)
        m_headline->setPalette(colours);
    paintFocusHalo(painter);
}

} // namespace quorvel
