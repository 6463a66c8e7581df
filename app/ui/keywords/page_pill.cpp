/*
 * Paints two pill-shaped controls by hand and works out their size. In both, sizeHint() adds up
 * the same insets, gaps and marks that paintEvent() later walks through from left to right, so a
 * number changed in one has to change in the other. Both methods take the text from shownLabel(),
 * which cuts it with an ellipsis, so the measured and the drawn label agree. Painting starts from
 * boxRect(), while sizeHint() adds haloMargin on every side of the content.
 */
#include "app/ui/keywords/page_pill.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
constexpr double insetX = 12;
constexpr double insetY = 6;
constexpr double gap = 6;
constexpr double markSide = 16;

// Built at the first call instead of during static initialization, then shared, so that measuring
// and painting use one font.
const LogicalFont &pillFont()
{
    static const LogicalFont font(13, 600);
    return font;
}

const LogicalFont &chipFont()
{
    static const LogicalFont font(12, 600);
    return font;
}

// The first test measures in the widths of LogicalFont, but QFontMetricsF measures the plain
// QFont, so the room is divided by the scale to bring it into the same units: at a scale of 0.5 a
// room of 220 becomes 440. Text that fits is returned untouched.
QString elided(const LogicalFont &font, const QString &text, double room, const QWidget *widget)
{
    if (font.horizontalAdvance(text, widget) <= room)
        return text;
    return QFontMetricsF(font.font(), widget).elidedText(text, Qt::ElideRight, room / font.scale());
}
} // namespace

// The base is built before the members, so look.hint is still intact when it is read, although
// look is moved into m_look afterwards.
PagePill::PagePill(QString label, PagePillLook look, EntryBuilder entries, ChoiceHandler onChosen, MenuOptions options,
                   QWidget *parent)
    : MenuButton(nullptr, std::move(entries), std::move(onChosen), std::move(options), look.hint, parent)
    , m_label(std::move(label))
    , m_look(std::move(look))
{
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Delegates with no entries and no choice handler, then sets the tap as the action once the base
// exists.
PagePill::PagePill(QString label, PagePillLook look, std::function<void()> tap, QWidget *parent)
    : PagePill(std::move(label), std::move(look), {}, {}, {}, parent)
{
    setAction(std::move(tap));
}

void PagePill::setLabelAndLook(const QString &label, const PagePillLook &look)
{
    m_label = label;
    m_look = look;
    setAccessibleName(label);
    // A pill may have no hint object; then the new hint text is only kept in the look and no hint
    // is made here.
    if (hint())
        hint()->setText(m_look.hint);
    // The size policy is fixed, so the layout must be told to ask sizeHint() again; update() is
    // still needed for a change that leaves the size alone, such as a new colour.
    updateGeometry();
    update();
}

QString PagePill::shownLabel() const
{
    return elided(pillFont(), m_label, m_look.greatestLabelWidth, this);
}

// Selected wins over the other flags, and bare wins over filled: a look that is both filled and
// bare gets a fully transparent colour.
QRgb PagePill::fillColour() const
{
    if (m_look.selected)
        return paletteSelectedFill(this).rgba();
    if (m_look.filled && !m_look.bare)
        return paletteFill(this).rgba();
    return qRgba(0, 0, 0, 0);
}

QSize PagePill::sizeHint() const
{
    const LogicalFont &font = pillFont();
    // A label 50 wide with a 15 px icon and the expand mark takes 12 + 50 + 12 = 74, then 21 more
    // for icon and gap, then 18 for the mark: 113 before the halo.
    double width = insetX + font.horizontalAdvance(shownLabel(), this) + insetX;
    if (m_look.icon)
        width += m_look.iconSide + gap;
    if (m_look.expandMark)
        width += 2 + markSide;
    const double height = insetY + std::max(font.height(), markSide) + insetY;
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(std::ceil(height)) + 2 * haloMargin);
}

void PagePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const QPainterPath shape = SurfaceShape::pill().path(box);
    painter.fillPath(shape, QColor::fromRgba(fillColour()));
    // The border marks a selected or an unfilled pill; a bare one gets none even when selected.
    if (!m_look.bare && (m_look.selected || !m_look.filled)) {
        painter.setPen(QPen(m_look.selected ? paletteStrongBorder(this) : paletteBorder(this), 1));
        // Moving in by half the pen's width keeps the 1 px line inside the filled shape.
        painter.drawPath(SurfaceShape::pill().path(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    paintHoverLayers(painter, shape);
    const QColor ink = isEnabled() ? paletteText(this) : paletteMuted(this);
    const double middle = box.center().y();
    double x = box.left() + insetX;
    if (m_look.icon) {
        paintIcon(painter, *m_look.icon, QRectF(x, middle - m_look.iconSide / 2, m_look.iconSide, m_look.iconSide),
                  m_look.iconColour.value_or(ink));
        x += m_look.iconSide + gap;
    }
    const LogicalFont &font = pillFont();
    const QString text = shownLabel();
    painter.setPen(ink);
    // drawText takes the baseline, so with an ascent of 12 and a height of 16 the text starts 4
    // below the middle and its line is centred.
    font.drawText(painter, QPointF(x, middle + font.ascent() - font.height() / 2), text);
    if (m_look.expandMark) {
        x += font.horizontalAdvance(text, this) + 2;
        paintIcon(painter, AppIcon::dropDown, QRectF(x, middle - markSide / 2, markSide, markSide),
                  paletteTextSecondary(this));
    }
    paintFocusHalo(painter);
}

RemovableFilterChip::RemovableFilterChip(QString label, std::function<void()> onRemove, std::optional<AppIcon> icon,
                                         QString hint, QWidget *parent)
    : PressableControl(std::move(onRemove), parent)
    , m_label(std::move(label))
    , m_icon(icon)
{
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without a hint text m_hint stays null, so callers of hint() must expect that.
    if (!hint.isEmpty())
        m_hint = new HoverHint(this, hint);
}

QString RemovableFilterChip::shownLabel() const
{
    return elided(chipFont(), m_label, 260, this);
}

QSize RemovableFilterChip::sizeHint() const
{
    const LogicalFont &font = chipFont();
    // Left inset, label, gap, cross and right inset: a label 60 wide gives 95, or 114 with the
    // icon and its gap.
    double width = 10 + font.horizontalAdvance(shownLabel(), this) + 4 + 13 + 8;
    if (m_icon)
        width += 14 + 5;
    const double height = 5 + std::max(font.height(), 14.0) + 5;
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(std::ceil(height)) + 2 * haloMargin);
}

void RemovableFilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const QPainterPath shape = SurfaceShape::pill().path(box);
    painter.fillPath(shape, paletteFill(this));
    paintHoverLayers(painter, shape);
    const double middle = box.center().y();
    double x = box.left() + 10;
    if (m_icon) {
        paintIcon(painter, *m_icon, QRectF(x, middle - 7, 14, 14), paletteTextSecondary(this));
        x += 14 + 5;
    }
    const LogicalFont &font = chipFont();
    const QString text = shownLabel();
    painter.setPen(paletteText(this));
    font.drawText(painter, QPointF(x, middle + font.ascent() - font.height() / 2), text);
    x += font.horizontalAdvance(text, this) + 4;
    // The cross is only painted, not a widget of its own, so it has no click area apart from the
    // chip's.
    paintIcon(painter, AppIcon::close, QRectF(x, middle - 6.5, 13, 13), paletteTextSecondary(this));
    paintFocusHalo(painter);
}

} // namespace quorvel
