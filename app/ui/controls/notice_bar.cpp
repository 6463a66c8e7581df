/*
 * Puts a notice on the overlay, sized from its wrapped text and closed by a timer or its close
 * button. The constructor chooses between glass and plain once; afterwards m_glass, null or not,
 * steers insets, colours, geometry and painting. Icon and text are drawn by a content widget that
 * calls back into the bar, so the same drawing works inside the glass or directly on the bar.
 * Measuring and drawing share one font, one wrap option and one text area; if they differ, the
 * height no longer fits the lines.
 */
#include "app/ui/controls/notice_bar.h"

#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/frosted_glass.h"
#include "platform/diagnostics/log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr int iconSide = 18;
constexpr int iconGap = 10;
constexpr int closeSide = 32;
constexpr int closeGap = 8;

// The area without the panels at its right side that ask notices to keep clear of them.
QRect roomBesidePanels(QWidget *window, QRect area)
{
    if (!window)
        return area;
    // The search takes in descendants at every depth, so a panel may be nested anywhere in the
    // window.
    for (QWidget *panel : window->findChildren<QWidget *>()) {
        if (!panel->property(NoticeBar::keepClearProperty).toBool() || !panel->isVisible())
            continue;
        const QRect box(panel->mapTo(window, QPoint()), panel->size());
        // A panel counts when it starts right of the centre of the area left so far. With an area
        // from 0 to 999 and a panel at 700, the right edge becomes 699, and a further panel is
        // judged against the new centre, 349.
        if (box.intersects(area) && box.left() > area.center().x())
            area.setRight(box.left() - 1);
    }
    return area;
}

const LogicalFont &noticeFont()
{
    static const LogicalFont font(13, 500);
    return font;
}

QFont drawnFont()
{
    QFont font = noticeFont().font();
    font.setPixelSize(13);
    return font;
}

// Lines break between words, and inside a word only when it is wider than the bar.
QTextOption textOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int wrappedHeight(const QString &text, double width)
{
    QTextLayout layout(text, drawnFont());
    layout.setTextOption(textOption());
    layout.beginLayout();
    double height = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the height is read: it decides how much text this line
        // takes and where the next one starts.
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    // Rounded up, so that 31.2 gives 32 and the last line is not cut by a fraction of a pixel.
    return int(std::ceil(height));
}
} // namespace

// What lies inside the bar or the card: the icon, the text and room for the close mark.
class NoticeContent : public QWidget
{
public:
    explicit NoticeContent(NoticeBar *bar) : m_bar(bar) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_bar->paintContent(painter, QRectF(rect()));
    }

private:
    NoticeBar *m_bar;
};

// The text is masked once, here: m_text is what gets measured, drawn and given as the accessible
// name, while m_notice keeps the text as it came.
NoticeBar::NoticeBar(QWidget *opener, const Notice &notice)
    : OverlayLayer(opener, Kind::passive)
    , m_notice(notice)
    , m_text(QString::fromStdString(maskSecrets(notice.text.toStdString())))
    , m_content(new NoticeContent(this))
    , m_close(nullptr)
{
    setObjectName(QStringLiteral("noticeBar"));
    setAccessibleName(m_text);
    const bool glass = themeLookOf(opener) && notice.kind != NoticeKind::error;
    if (glass) {
        m_glass = new FrostedGlass(m_content, this);
        m_glass->setShape(SurfaceShape::rounded(14));
        m_glass->setBlurSigma(6);
    } else {
        // The content was made without a parent, so the plain bar must adopt it.
        m_content->setParent(this);
    }
    std::optional<QColor> closeColour;
    if (notice.kind == NoticeKind::error) {
        QColor white(Qt::white);
        white.setAlphaF(0.8f);
        closeColour = white;
    } else {
        closeColour = paletteTextSecondary(opener);
    }
    m_close = new SquareIconButton(
        AppIcon::close, QCoreApplication::translate("QPlatformTheme", "Close"), [this] { close(); }, closeSide,
        closeColour, m_content);
    takeLook();
    connect(&m_timeout, &ClockWait::elapsed, this, &OverlayLayer::close);
    m_timeout.start(duration());
    // Comes last because relayout moves m_close, which must exist by then.
    relayout();
}

std::chrono::milliseconds NoticeBar::duration() const
{
    return m_notice.length == NoticeLength::longTime ? std::chrono::milliseconds(10'000)
                                                     : std::chrono::milliseconds(5'000);
}

QColor NoticeBar::fillColour() const
{
    if (m_notice.kind == NoticeKind::error)
        return paletteDanger(this);
    if (m_glass)
        return paletteOverlaySurface(this);
    // The floating-message style: the surface, under the border colour in the dark mode.
    const QColor surface = paletteSurface(this);
    if (!themeOf(this).dark)
        return surface;
    // Lays the border colour over the surface by its alpha and gives an opaque result. With alpha
    // 51 (a = 0.2), a border channel of 255 over a surface channel of 30 gives 51 + 24 = 75.
    const QRgb border = paletteBorder(this).rgba();
    const double a = qAlpha(border) / 255.0;
    const auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(qRed(border), surface.red()), mix(qGreen(border), surface.green()),
                  mix(qBlue(border), surface.blue()));
}

QColor NoticeBar::textColour() const
{
    return m_notice.kind == NoticeKind::error ? QColor(Qt::white) : paletteText(this);
}

QMargins NoticeBar::contentInsets() const
{
    return m_glass ? QMargins(16, 6, 6, 6) : QMargins(16, 8, 8, 8);
}

// On a plain bar 520 wide the text runs from 16 to 520 - 8 - 32 - 8 = 472; a check icon moves its
// start to 16 + 18 + 10 = 44.
QRectF NoticeBar::textArea(const QRectF &content) const
{
    const QMargins insets = contentInsets();
    double left = content.left() + insets.left();
    if (showsCheckIcon())
        left += iconSide + iconGap;
    const double right = content.right() - insets.right() - closeSide - closeGap;
    return QRectF(QPointF(left, content.top() + insets.top()), QPointF(right, content.bottom() - insets.bottom()));
}

int NoticeBar::contentHeight(int width) const
{
    // The height of 10'000 is a filler: just the width of the area is used.
    const QRectF area = textArea(QRectF(0, 0, width, 10'000));
    const int text = wrappedHeight(m_text, area.width());
    const QMargins insets = contentInsets();
    // The close button sets the least height: a single line lower than 32 gives 32 + 8 + 8 = 48 on
    // the plain bar and 32 + 6 + 6 = 44 on glass.
    return std::max(text, closeSide) + insets.top() + insets.bottom();
}

QRect NoticeBar::barRect() const
{
    return m_glass ? m_glass->geometry().marginsRemoved(m_glass->contentsMargins()) : m_content->geometry();
}

void NoticeBar::relayout()
{
    if (!overlay())
        return;
    const QRect area = roomBesidePanels(overlay()->window(), overlay()->area().marginsRemoved(overlay()->insets()));
    // Leaves 8 pixels at either side: an area 400 wide gives a bar of 384.
    const int width = std::min(barWidth, area.width() - 16);
    const int height = std::min(contentHeight(width), area.height() - bottomGap - 8);
    // QRect::bottom() is the last row inside the area, hence the + 1. With an area from 0 to 599
    // and a height of 48, the top is 600 - 24 - 48 = 528.
    const QRect bar(area.left() + (area.width() - width) / 2, area.bottom() + 1 - bottomGap - height, width, height);
    const QMargins room = m_glass ? m_glass->contentsMargins() : QMargins();
    // The layer grows by the glass's contents margins, so that the card itself, not the margins
    // around it, lands on the computed box; barRect takes them off again.
    setGeometry(bar.marginsAdded(room));
    if (m_glass)
        m_glass->setGeometry(rect());
    else
        m_content->setGeometry(rect());
    const QMargins insets = contentInsets();
    m_close->resize(m_close->sizeHint());
    const QRect content = m_glass ? m_glass->glassRect() : rect();
    // The button's visible box starts haloMargin inside its widget, so the widget moves left by
    // that much to keep the box on the right inset.
    m_close->move(content.width() - insets.right() - closeSide - PressableControl::haloMargin,
                  (content.height() - m_close->height()) / 2);
}

// Runs at construction and again on each palette change. If the theme has no glass look by then,
// the card stays glass but loses its border.
void NoticeBar::takeLook()
{
    if (!m_glass)
        return;
    const GlassLook *look = themeLookOf(this);
    m_glass->setBorder(look ? std::optional<QRgb>(look->glassBorder) : std::nullopt);
    m_glass->setTint(paletteOverlaySurface(this).rgba());
    m_glass->setShadows(popoverShadows(themeOf(this).dark));
}

void NoticeBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        takeLook();
    OverlayLayer::changeEvent(event);
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    if (m_glass)
        return;
    // The plain bar, cut with a hard edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setClipPath(SurfaceShape::rounded(10).path(box));
    painter.fillRect(box, fillColour());
    if (m_notice.kind != NoticeKind::error) {
        // The clip goes before the border is drawn, as its hard edge would cut into the smoothed
        // outline.
        painter.setClipping(false);
        painter.setPen(QPen(paletteBorder(this), 1));
        // Half a pixel inwards, so the 1-pixel line covers whole pixels inside the widget.
        painter.drawPath(SurfaceShape::rounded(10).path(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
}

void NoticeBar::paintContent(QPainter &painter, const QRectF &area) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF text = textArea(area);
    if (showsCheckIcon()) {
        // Steps back over the gap and icon width that textArea added, which puts the icon at the
        // left inset.
        const QRectF icon(text.left() - iconGap - iconSide, area.center().y() - iconSide / 2.0, iconSide, iconSide);
        paintIcon(painter, AppIcon::checkCircle, icon, paletteScoreHigh(this));
    }
    painter.setFont(drawnFont());
    painter.setPen(textColour());
    // When relayout has limited the height, text beyond the area is cut here instead of running
    // over the padding.
    painter.setClipRect(text);
    painter.drawText(text, m_text, textOption());
}

} // namespace quorvel
