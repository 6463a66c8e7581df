/*
 * Draws a pill from an icon and a label cut into bold and plain runs. Measuring, placing and
 * painting each cut the label anew with countChipRuns and take their fonts from fontOf, so the
 * three agree without a stored layout. The fill is an animated colour that repaints the chip as it
 * changes: a new selection fades it, while a new palette or parent sets it at once.
 */
#include "app/ui/controls/count_chip.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace quorvel {

namespace {
constexpr double insetAcross = 8;
constexpr double insetDown = 5;
constexpr double iconSide = 14;
constexpr double iconGap = 6;

const LogicalFont &plainFont()
{
    static const LogicalFont font(12, 500);
    return font;
}

const LogicalFont &boldFont()
{
    static const LogicalFont font(12, 600);
    return font;
}

const LogicalFont &fontOf(const CountChipRun &run)
{
    return run.bold ? boldFont() : plainFont();
}
} // namespace

QList<CountChipRun> countChipRuns(const QString &label)
{
    static const QRegularExpression leading(QStringLiteral("^\\d+"));
    static const QRegularExpression trailing(QStringLiteral("\\d+$"));
    const qsizetype head = leading.match(label).capturedLength();
    // A label of digits only leaves here, before the trailing match would count the same digits a
    // second time. An empty label has head and size both 0 and gives no runs.
    if (head == label.size())
        return label.isEmpty() ? QList<CountChipRun>{} : QList<CountChipRun>{{label, true}};
    const qsizetype tail = trailing.match(label).capturedLength();
    QList<CountChipRun> runs;
    if (head > 0)
        runs.append({label.left(head), true});
    // The spaces stay with the plain run: "3 of 12" becomes bold "3", plain " of " and bold "12".
    runs.append({label.mid(head, label.size() - head - tail), false});
    if (tail > 0)
        runs.append({label.right(tail), true});
    return runs;
}

CountChip::CountChip(AppIcon icon, QString label, QColor iconColour, bool selected, std::function<void()> tapAction,
                     QString hint, QWidget *parent)
    : PressableControl(std::move(tapAction), parent)
    , m_icon(icon)
    , m_label(std::move(label))
    , m_iconColour(std::move(iconColour))
    , m_selected(selected)
    , m_fill(0)
{
    setAccessibleName(m_label);
    if (!hint.isEmpty())
        m_hint = new HoverHint(this, hint);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The first fill is set without a fade, and before the signal is connected.
    m_fill.jumpTo(targetFill());
    connect(&m_fill, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
}

QRgb CountChip::targetFill() const
{
    // Unselected is fully transparent rather than a colour of its own, so whatever lies behind the
    // chip shows through.
    return m_selected ? paletteSelectedFill(this).rgba() : QRgb(0);
}

void CountChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // targetFill reads m_selected, so the flag has to change before this line.
    m_fill.animateTo(targetFill());
    // The plain runs change colour at once, not with the fade, so the chip asks for a repaint of
    // its own.
    update();
}

QRectF CountChip::iconRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.left() + insetAcross, box.center().y() - iconSide / 2, iconSide, iconSide);
}

QList<QRectF> CountChip::runRects() const
{
    const QRectF box = boxRect();
    // Runs are laid end to end from here with no gap between them, as any space is part of a run's
    // text.
    double left = iconRect().right() + iconGap;
    QList<QRectF> rects;
    for (const CountChipRun &run : countChipRuns(m_label)) {
        const LogicalFont &font = fontOf(run);
        const double width = font.horizontalAdvance(run.text);
        rects.append(QRectF(left, box.center().y() - font.height() / 2, width, font.height()));
        left += width;
    }
    return rects;
}

QSize CountChip::sizeHint() const
{
    double width = insetAcross + iconSide + iconGap + insetAcross;
    for (const CountChipRun &run : countChipRuns(m_label))
        width += fontOf(run).horizontalAdvance(run.text);
    const double height = insetDown + std::max(iconSide, plainFont().height()) + insetDown;
    // The content is rounded up first, so a fraction of a pixel is not taken from the label; the
    // halo margin then goes on both sides.
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(std::ceil(height)) + 2 * haloMargin);
}

void CountChip::changeEvent(QEvent *event)
{
    // The selected fill comes from the palette, so it is read again here. Jumping keeps the chip
    // from fading out of the old theme's colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        m_fill.jumpTo(targetFill());
    PressableControl::changeEvent(event);
}

void CountChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath pill = SurfaceShape::pill().path(boxRect());
    painter.fillPath(pill, QColor::fromRgba(m_fill.current()));
    // The hover layer lies over the fill but under the icon and the text, and shows only on a chip
    // that can be clicked.
    if (isEnabled() && hasAction() && (isHovered() || isPressed()))
        painter.fillPath(pill, paletteHover(this));
    paintIcon(painter, m_icon, iconRect(), m_iconColour);

    const QList<CountChipRun> runs = countChipRuns(m_label);
    // runRects cuts the same label in the same way, so both lists share their indexes.
    const QList<QRectF> rects = runRects();
    const QColor plainColour = m_selected ? paletteText(this) : paletteTextSecondary(this);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const LogicalFont &font = fontOf(runs[i]);
        painter.setPen(runs[i].bold ? paletteText(this) : plainColour);
        font.drawText(painter, QPointF(rects[i].left(), rects[i].top() + font.ascent()), runs[i].text);
    }
    paintFocusHalo(painter);
}

} // namespace quorvel
