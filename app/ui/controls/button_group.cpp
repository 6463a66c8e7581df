#include "app/ui/controls/button_group.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/marks/hover_hint.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
constexpr double iconSide = 16;
constexpr double iconLabelGap = 7;
constexpr double dropdownGap = 3;
constexpr double dropdownSide = 14;

const LogicalFont &labelFont()
{
    static const LogicalFont font(13, 600);
    return font;
}

QColor withAlpha(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

// The buttons' row, with the dividers between them.
class GroupRow : public QWidget
{
public:
    explicit GroupRow(const ButtonGroup *group) : m_group(group) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const QRectF &divider : m_group->dividerRects())
            painter.fillRect(divider, m_group->dividerColour());
    }

private:
    const ButtonGroup *m_group;
};
} // namespace

GroupButton::GroupButton(GroupButtonOptions options, std::function<void()> action, QWidget *parent)
    : PressableControl(std::move(action), parent)
    , m_options(std::move(options))
{
    setAccessibleName(m_options.label.isEmpty() ? m_options.hint : m_options.label);
    if (!m_options.hint.isEmpty())
        m_hint = new HoverHint(this, m_options.hint);
}

void GroupButton::setSelected(bool selected)
{
    m_options.selected = selected;
    update();
}

int GroupButton::leadingInset() const
{
    return m_options.label.isEmpty() ? 9 : 13;
}

int GroupButton::trailingInset() const
{
    if (m_options.dropdown)
        return 8;
    return m_options.label.isEmpty() ? 9 : 14;
}

QColor GroupButton::foreground() const
{
    return isOnInvertedGroup(this) ? paletteOnInvertedFill(this) : paletteText(this);
}

QColor GroupButton::dropdownColour() const
{
    return isOnInvertedGroup(this) ? withAlpha(paletteOnInvertedFill(this), 0.6) : paletteTextSecondary(this);
}

QSize GroupButton::sizeHint() const
{
    double width = leadingInset() + trailingInset();
    if (m_options.icon)
        width += iconSide;
    if (m_options.icon && !m_options.label.isEmpty())
        width += iconLabelGap;
    if (!m_options.label.isEmpty())
        width += labelFont().horizontalAdvance(m_options.label, this);
    if (m_options.dropdown)
        width += dropdownGap + dropdownSide;
    return QSize(int(std::ceil(width)) + 2 * haloMargin, rowHeight + 2 * haloMargin);
}

void GroupButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const QPainterPath pill = boxShape().path(box);
    if (m_options.selected)
        painter.fillPath(pill, paletteSelectedFill(this));
    paintHoverLayers(painter, pill);
    const QColor colour = foreground();
    double x = box.left() + leadingInset();
    const double middle = box.center().y();
    if (m_options.icon) {
        paintIcon(painter, *m_options.icon, QRectF(x, middle - iconSide / 2, iconSide, iconSide),
                  m_options.iconColour.value_or(colour));
        x += iconSide + (m_options.label.isEmpty() ? 0 : iconLabelGap);
    }
    if (!m_options.label.isEmpty()) {
        painter.setPen(colour);
        labelFont().drawText(painter, QPointF(x, middle + labelFont().ascent() - labelFont().height() / 2),
                             m_options.label);
        x += labelFont().horizontalAdvance(m_options.label, this);
    }
    if (m_options.dropdown) {
        x += dropdownGap;
        paintIcon(painter, AppIcon::dropDown, QRectF(x, middle - dropdownSide / 2, dropdownSide, dropdownSide),
                  dropdownColour());
    }
    paintFocusHalo(painter);
}

ButtonGroup::ButtonGroup(QList<QWidget *> items, bool inverted, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_inverted(inverted)
    , m_row(new GroupRow(this))
    , m_invertedFill(0)
{
    for (QWidget *item : m_items)
        item->setParent(m_row);
    if (m_inverted) {
        m_marker = new InvertedGroupMarker(m_row, this);
        connect(&m_invertedFill, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
        m_invertedFill.jumpTo(paletteInvertedFill(this).rgba());
    } else {
        m_fill = new ControlFill(nullptr, SurfaceShape::pill(), false, this);
        m_row->setParent(this);
    }
    takeInsideTheme();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ButtonGroup::takeInsideTheme()
{
    if (!m_marker)
        return;
    // On the inverted fill, hovering lays the colour on that fill at 8 %.
    AppTheme inside = themeOf(this);
    inside.palette = inside.palette.with(PaletteRole::hover, withAlpha(paletteOnInvertedFill(this), 0.08).rgba());
    ThemeScope::install(m_row, inside);
}

QColor ButtonGroup::dividerColour() const
{
    if (m_inverted)
        return withAlpha(paletteOnInvertedFill(this), 0.2);
    if (const GlassLook *look = themeLookOf(this))
        return QColor::fromRgba(look->glassBorder);
    return paletteBorder(this);
}

QList<QRectF> ButtonGroup::dividerRects() const
{
    QList<QRectF> rects;
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        const QWidget *item = m_items[i];
        // In the one-pixel gap before the item's box.
        const double x = item->x() + PressableControl::haloMargin - 1;
        rects.append(QRectF(x, height() / 2.0 - 8, 1, 16));
    }
    return rects;
}

QSize ButtonGroup::sizeHint() const
{
    int width = 2 * PressableControl::haloMargin;
    for (const QWidget *item : m_items)
        width += item->sizeHint().width() - 2 * PressableControl::haloMargin + 1;
    if (!m_items.isEmpty())
        width -= 1;
    return QSize(width, GroupButton::rowHeight + 2 * PressableControl::haloMargin);
}

void ButtonGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void ButtonGroup::showEvent(QShowEvent *event)
{
    // The theme in force is known once the group lies in its window.
    takeInsideTheme();
    if (m_inverted)
        m_invertedFill.jumpTo(paletteInvertedFill(this).rgba());
    QWidget::showEvent(event);
}

void ButtonGroup::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        takeInsideTheme();
        if (m_inverted)
            m_invertedFill.animateTo(paletteInvertedFill(this).rgba());
    }
    QWidget::changeEvent(event);
}

void ButtonGroup::layoutItems()
{
    const QRect pillRect = rect().adjusted(PressableControl::haloMargin, PressableControl::haloMargin,
                                           -PressableControl::haloMargin, -PressableControl::haloMargin);
    if (m_marker)
        m_marker->setGeometry(rect());
    if (m_fill) {
        m_fill->setGeometry(pillRect);
        // The row lies over the whole group so the buttons keep their halo room.
        m_row->setGeometry(rect());
        m_row->raise();
    }
    int x = 0;
    for (QWidget *item : m_items) {
        const QSize hint = item->sizeHint();
        item->setGeometry(x, 0, hint.width(), height());
        x += hint.width() - 2 * PressableControl::haloMargin + 1; // 1 for the divider
    }
    update();
}

void ButtonGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pillRect = QRectF(rect()).adjusted(PressableControl::haloMargin, PressableControl::haloMargin,
                                                    -PressableControl::haloMargin, -PressableControl::haloMargin);
    if (m_inverted)
        painter.fillPath(SurfaceShape::pill().path(pillRect), QColor::fromRgba(m_invertedFill.current()));
}

} // namespace quorvel
