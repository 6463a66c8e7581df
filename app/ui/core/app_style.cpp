/*
 * Draws and measures the stock controls by answering a few of Qt's style queries and handing the
 * rest to Fusion. pixelMetric and styleHint supply sizes and behaviour, while drawPrimitive paints
 * check boxes, line edits and item rows. For a scroll bar, subControlRect computes the geometry
 * and drawComplexControl paints the thumb from that same rectangle, so the visible thumb and the
 * one that takes the mouse agree. Colours are looked up from the widget at every paint and none
 * are kept here.
 */
#include "app/ui/core/app_style.h"

#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

namespace quorvel {

namespace {
constexpr int scrollBarThickness = 6;
constexpr int thumbRadius = 3;
constexpr int checkBoxSide = 16;

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}
} // namespace

// The proxy takes ownership of the Fusion style passed to it.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

AppStyle *sharedAppStyle()
{
    // The guarded pointer turns null when the style is destroyed, for example along with the
    // application, so a later call makes a new one instead of returning a dangling pointer.
    static QPointer<AppStyle> style;
    if (!style) {
        style = new AppStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarThickness;
    // Lower bound for the thumb in subControlRect: however long the content, there is something
    // left to grab.
    case PM_ScrollBarSliderMin:
        return 24;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return checkBoxSide;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    // In milliseconds.
    case SH_ToolTip_WakeUpDelay:
        return 450;
    // Zero keeps scroll bars permanently in their own strip; transient ones would lie over the
    // content and fade.
    case SH_ScrollBar_Transient:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (element) {
    case PE_IndicatorCheckBox: {
        // The inset is half the 1.5 pen, so the outline's outer edge meets the rectangle's edge
        // instead of being cut off by it.
        const QRectF box = QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75);
        // Checked and partly checked share the filled box; State_On then picks the tick, otherwise
        // a dash is drawn.
        if (option->state & (State_On | State_NoChange)) {
            painter->fillPath(rounded(QRectF(option->rect), 4), paletteInvertedFill(widget));
            QPen mark(paletteOnInvertedFill(widget), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(mark);
            const QRectF r = QRectF(option->rect);
            if (option->state & State_On) {
                // Fractions of the box, so the tick scales with it: at 16 pixels the points are
                // about (4, 8.3), (6.9, 11.2) and (12.2, 5.1).
                const QPointF points[] = {r.topLeft() + QPointF(r.width() * 0.25, r.height() * 0.52),
                                          r.topLeft() + QPointF(r.width() * 0.43, r.height() * 0.70),
                                          r.topLeft() + QPointF(r.width() * 0.76, r.height() * 0.32)};
                painter->drawPolyline(points, 3);
            } else {
                painter->drawLine(QPointF(r.left() + r.width() * 0.28, r.center().y()),
                                  QPointF(r.right() - r.width() * 0.28, r.center().y()));
            }
        } else {
            painter->strokePath(rounded(box, 4), QPen(paletteMuted(widget), 1.5));
        }
        break;
    }
    case PE_PanelLineEdit:
        // A field without a frame draws its own ground (the app's text field does).
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && frame->lineWidth <= 0)
            break;
        painter->fillPath(rounded(QRectF(option->rect), 10), paletteFill(widget));
        // Half a pixel inwards keeps the one-pixel line inside the field, and the radius shrinks
        // by the same half to stay parallel to the fill's corner.
        if (option->state & State_HasFocus)
            painter->strokePath(rounded(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 9.5),
                                QPen(paletteStrongBorder(widget), 1));
        break;
    // Deliberately empty cases: falling to the default would bring back Fusion's frame and focus
    // rectangle.
    case PE_FrameLineEdit:
    case PE_FrameFocusRect:
        break;
    case PE_PanelItemViewItem:
        // Selection is tested first, so a selected row keeps its fill under the mouse.
        if (option->state & State_Selected)
            painter->fillPath(rounded(QRectF(option->rect), 10), paletteSelectedFill(widget));
        else if (option->state & State_MouseOver)
            painter->fillPath(rounded(QRectF(option->rect), 10), paletteHover(widget));
        break;
    default:
        // Restored before delegating, so Fusion doesn't inherit the antialiasing set above.
        painter->restore();
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->restore();
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                               const QWidget *widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    // No arrow buttons: the groove is the whole bar and the thumb moves along all of it.
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect whole = bar->rect;
    const int length = horizontal ? whole.width() : whole.height();
    const int range = bar->maximum - bar->minimum;
    // The thumb's share of the bar is the page's share of the content: length 300, range 900 and
    // page 100 give 300 * 100 / 1000 = 30. A page of 10 in a range of 2990 gives 1, raised to 24.
    // With nothing to scroll it fills the bar. The product is 64-bit because length times page
    // step can exceed an int.
    const int thumb = range <= 0 ? length
                                 : std::clamp(int(qint64(length) * bar->pageStep / (range + bar->pageStep)),
                                              pixelMetric(PM_ScrollBarSliderMin, option, widget), length);
    // The position maps onto the free travel, not the whole length: 450 of 900 with a thumb of 30
    // in 300 starts at 135. sliderPosition follows a drag even when the value doesn't yet.
    const int start =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
    const QRect slider = horizontal ? QRect(whole.left() + start, whole.top(), thumb, whole.height())
                                    : QRect(whole.left(), whole.top() + start, whole.width(), thumb);
    switch (sub) {
    case SC_ScrollBarSlider:
        return slider;
    case SC_ScrollBarGroove:
        return whole;
    // QRect's right() and bottom() name the last pixel inside, hence the + 1. A vertical thumb at
    // 135 of height 30 ends at 164, so this area starts at 165 and is 299 - 164 = 135 high; the
    // three parts add up to 300.
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(slider.right() + 1, whole.top(), whole.right() - slider.right(), whole.height())
                          : QRect(whole.left(), slider.bottom() + 1, whole.width(), whole.bottom() - slider.bottom());
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(whole.left(), whole.top(), slider.left() - whole.left(), whole.height())
                          : QRect(whole.left(), whole.top(), whole.width(), slider.top() - whole.top());
    // The arrow buttons land here and get an empty rectangle, which no click can hit.
    default:
        return QRect();
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Only the thumb is painted; the groove shows whatever lies behind it.
    const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const QColor colour = paletteBorder(widget);
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const bool horizontal = bar && bar->orientation == Qt::Horizontal;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A long thumb's straight stretch, between its round ends, is a plain fill: filled as
    // a path, its many rows would be shared out among the raster engine's threads.
    const int length = horizontal ? thumb.width() : thumb.height();
    if (length <= 4 * thumbRadius) {
        painter->fillPath(rounded(QRectF(thumb), thumbRadius), colour);
    } else {
        const QPainterPath shape = rounded(QRectF(thumb), thumbRadius);
        // The caps and the middle tile the thumb without overlap, so even a translucent colour
        // would be laid once. For rows 135 to 164 the caps are 135 to 137 and 162 to 164, the
        // middle 138 to 161.
        const QRect first = horizontal ? QRect(thumb.left(), thumb.top(), thumbRadius, thumb.height())
                                       : QRect(thumb.left(), thumb.top(), thumb.width(), thumbRadius);
        const QRect last = horizontal
            ? QRect(thumb.right() + 1 - thumbRadius, thumb.top(), thumbRadius, thumb.height())
            : QRect(thumb.left(), thumb.bottom() + 1 - thumbRadius, thumb.width(), thumbRadius);
        for (const QRect &end : {first, last}) {
            // Each cap needs its own save and restore: clips intersect, so the second would
            // otherwise be cut to nothing by the first. Intersecting also respects the clip the
            // caller set.
            painter->save();
            painter->setClipRect(end, Qt::IntersectClip);
            painter->fillPath(shape, colour);
            painter->restore();
        }
        const QRect middle = horizontal ? thumb.adjusted(thumbRadius, 0, -thumbRadius, 0)
                                        : thumb.adjusted(0, thumbRadius, 0, -thumbRadius);
        fillRectOnPaintingThread(*painter, middle, colour);
    }
    painter->restore();
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // WA_Hover makes Qt repaint the widget when the mouse enters or leaves it.
    if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QAbstractItemView *>(widget) ||
        qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (qobject_cast<QCheckBox *>(widget))
        widget->setCursor(Qt::PointingHandCursor);
}

} // namespace quorvel
