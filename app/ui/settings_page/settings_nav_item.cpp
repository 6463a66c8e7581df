/*
 * Paints one entry of the settings side list by hand: fill, hover layers, icon, label and focus
 * halo, in that order. The selection sets the target of a fill colour that animates on a new
 * selection and jumps on a new palette or parent, each change asking for a repaint. The label is
 * measured on demand by labelAdvance(), which may keep the shaped line, and labelLines() breaks it
 * for the painted width. paintEvent() then draws either the kept line or the broken ones. The
 * label is set only in the constructor, so neither cache checks whether it changed.
 */
#include "app/ui/settings_page/settings_nav_item.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quorvel {

namespace {
constexpr double insetAcross = 10;
constexpr double iconGap = 10;
constexpr double radius = 10;
constexpr int maxLines = 2;

const LogicalFont &labelFont()
{
    // Made at the first call rather than at program start, then shared by all items.
    static const LogicalFont font(13, 500);
    return font;
}
} // namespace

AppIcon settingsSectionIcon(const QString &name)
{
    static const QHash<QString, AppIcon> icons = {
        {QStringLiteral("auto_awesome"), AppIcon::sparkle}, {QStringLiteral("search"), AppIcon::search},
        {QStringLiteral("folder"), AppIcon::folder},        {QStringLiteral("schedule"), AppIcon::clock},
        {QStringLiteral("show_chart"), AppIcon::showChart}, {QStringLiteral("apps"), AppIcon::genericApp},
        {QStringLiteral("terminal"), AppIcon::terminal},
    };
    return icons.value(name, AppIcon::settings);
}

SettingsNavItem::SettingsNavItem(AppIcon icon, QString label, bool selected, std::function<void()> tapAction,
                                 QWidget *parent)
    : PressableControl(std::move(tapAction), parent)
    , m_icon(icon)
    , m_label(std::move(label))
    , m_selected(selected)
    , m_fill(0)
{
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Jumps, and before the connection is made, so a new item starts at its final colour without
    // an animation.
    m_fill.jumpTo(targetFill());
    connect(&m_fill, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
}

QRgb SettingsNavItem::targetFill() const
{
    // The zero value is fully transparent, which paintEvent() takes as nothing to fill.
    return m_selected ? paletteSelectedFill(this).rgba() : QRgb(0);
}

void SettingsNavItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fill.animateTo(targetFill());
    // The icon and text colours switch at once, so the repaint does not wait for the first step of
    // the fill's animation.
    update();
}

QColor SettingsNavItem::foreground() const
{
    return m_selected ? paletteText(this) : paletteTextSecondary(this);
}

QRectF SettingsNavItem::iconRect() const
{
    const QRectF box = boxRect();
    // Centred on the box's height: with the centre at y 21, the icon of side 17 runs from 12.5 to
    // 29.5.
    return QRectF(box.left() + insetAcross, box.center().y() - iconSide / 2, iconSide, iconSide);
}

QSize SettingsNavItem::sizeHint() const
{
    // A label 80.3 wide gives 10 + 17 + 10 + 80.3 + 10 = 127.3, rounded up to 128 so the text is
    // not short of room; the halo margin is then added on both sides.
    const double width = insetAcross + iconSide + iconGap + labelAdvance() + insetAcross;
    return QSize(int(std::ceil(width)) + 2 * haloMargin, rowHeight + 2 * haloMargin);
}

SurfaceShape SettingsNavItem::boxShape() const
{
    return SurfaceShape::rounded(radius);
}

void SettingsNavItem::changeEvent(QEvent *event)
{
    // The selected colour is looked up through this widget, so a new parent can change it as a new
    // palette does.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        m_fill.jumpTo(targetFill());
    PressableControl::changeEvent(event);
}

double SettingsNavItem::labelAdvance() const
{
    // A negative value means not measured yet. The caches are mutable so that the const sizeHint()
    // can fill them.
    if (m_labelAdvance >= 0)
        return m_labelAdvance;
    // A label without blanks at its ends is shaped once, to be measured and then drawn; its
    // line's width is the advance the font's metrics give.
    if (m_label.isEmpty() || m_label != m_label.trimmed() || labelFont().scale() != 1) {
        m_labelAdvance = labelFont().horizontalAdvance(m_label);
        return m_labelAdvance;
    }
    m_labelLine = std::make_unique<QTextLayout>(m_label, labelFont().font());
    // Keeps the shaped glyphs for the repeated draws in paintEvent().
    m_labelLine->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_labelLine->setTextOption(option);
    m_labelLine->beginLayout();
    QTextLine line = m_labelLine->createLine();
    line.setPosition(QPointF(0, 0));
    // The line was given no width, so it is only filled here; its advance must be read after this
    // call.
    m_labelLine->endLayout();
    m_labelAdvance = line.horizontalAdvance();
    return m_labelAdvance;
}

const QStringList &SettingsNavItem::labelLines(double width)
{
    // paintEvent() asks for a width of 1 or more, so the starting value of -1 matches no request.
    if (width == m_linesWidth)
        return m_lines;
    m_linesWidth = width;
    m_lines.clear();
    // A label that fits with a font height to spare (more than any glyph overhangs) is its
    // one line, uncut: it is not shaped again to be broken.
    if (labelAdvance() + labelFont().height() <= width && m_label == m_label.trimmed()) {
        m_lines.append(m_label);
        return m_lines;
    }
    // The label wraps to two lines at most, the second cut with an ellipsis.
    QTextLayout layout(m_label, labelFont().font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = i == maxLines - 1;
        // The last line takes all the remaining text, not just what fitted, so that the cut below
        // has something to mark with an ellipsis.
        m_lines.append(last ? m_label.mid(line.textStart()) : m_label.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (!m_lines.isEmpty())
        m_lines.last() = QFontMetricsF(labelFont().font()).elidedText(m_lines.last().trimmed(), Qt::ElideRight, width);
    for (QString &line : m_lines)
        line = line.trimmed();
    return m_lines;
}

void SettingsNavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = boxShape().path(boxRect());
    const QColor fill = QColor::fromRgba(m_fill.current());
    if (fill.alpha() > 0)
        fillPathOnPaintingThread(painter, shape, fill);
    paintHoverLayers(painter, shape);
    paintIconFromCacheWhereItLies(painter, m_icon, iconRect(), foreground());

    const QRectF box = boxRect();
    const double left = iconRect().right() + iconGap;
    const double width = std::max(1.0, box.right() - insetAcross - left);
    const QFont &font = labelFont().font();
    const QStringList &lines = labelLines(width);
    const QFontMetricsF metrics(font);
    double top = box.center().y() - metrics.height() * lines.size() / 2;
    painter.setFont(font);
    painter.setPen(foreground());
    // The kept line holds the whole label, so it serves only while the label is neither wrapped
    // nor cut. The line's own ascent is taken off to put its baseline where drawText() would put
    // it.
    if (m_labelLine && lines.size() == 1 && lines.front() == m_label) {
        m_labelLine->draw(&painter, QPointF(left, top + metrics.ascent() - m_labelLine->lineAt(0).ascent()));
        paintFocusHalo(painter);
        return;
    }
    for (const QString &line : lines) {
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        top += metrics.height();
    }
    paintFocusHalo(painter);
}

} // namespace quorvel
