/*
 * Draws a bordered pill with a label and an expand mark, and cuts the label to the room it has.
 * The size asked for rests on the label cut at its greatest width; the label shown may be cut
 * further when the row gives less. After a change of label or size the shown text is compared with
 * the whole one, and a hover hint carries the whole text while they differ. The menu itself is
 * left to MenuButton.
 */
#include "app/ui/controls/dropdown_pill.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double insetX = 14;
constexpr double insetY = 8;
constexpr double markGap = 4;
constexpr double markSide = 16;

const LogicalFont &labelFont()
{
    static const LogicalFont font(13, 600);
    return font;
}

// A text's advance in the label font on the pill's screen, kept with the other texts'
// advances: a pill measures its label at every paint and size asked.
double labelAdvance(const QString &text, const QWidget *pill)
{
    const LogicalFont &font = labelFont();
    return keptTextAdvance(font.font(), text, pill) * font.scale();
}
} // namespace

// The menu's function holds its own copy of the entries, so later changes to the caller's list do
// not reach it.
DropdownPill::DropdownPill(QString label, QVariant current, QList<MenuEntry> entries, ChoiceHandler onPick,
                           const QString &hint, double greatestLabelWidth, QWidget *parent)
    : MenuButton(
          nullptr, [entries] { return entries; }, std::move(onPick),
          MenuOptions{.current = std::move(current), .maxSize = QSize(QWIDGETSIZE_MAX, menuMaximumHeight)}, hint,
          parent)
    , m_label(std::move(label))
    , m_hintText(hint)
    , m_greatestLabelWidth(greatestLabelWidth)
{
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    offerWholeLabel();
}

void DropdownPill::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
    // Works with the width the pill has now; if the layout then resizes it, resizeEvent runs this
    // again.
    offerWholeLabel();
}

void DropdownPill::resizeEvent(QResizeEvent *event)
{
    MenuButton::resizeEvent(event);
    offerWholeLabel();
}

void DropdownPill::offerWholeLabel()
{
    const bool cut = shownLabel() != m_label;
    HoverHint *shown = hint();
    if (!shown) {
        // A pill without a hint gets one only when its label is first cut. Once made it is kept,
        // and goes back to the plain hint text when the label fits again.
        if (!cut && !m_wholeLabelHint)
            return;
        if (!m_wholeLabelHint)
            m_wholeLabelHint = new HoverHint(this);
        shown = m_wholeLabelHint;
    }
    if (cut)
        shown->setText(m_label, m_hintText);
    else
        shown->setText(m_hintText);
}

QString DropdownPill::labelCutAt(double width) const
{
    // The advance is already scaled, while the cut below works in font pixels. At scale 0.5 a text
    // of 240 font pixels advances 120: a width of 150 returns it whole, and 100 cuts it at 200
    // font pixels.
    if (labelAdvance(m_label, this) <= width)
        return m_label;
    const LogicalFont &font = labelFont();
    // Cut in the whole-pixel font, at the width it draws at.
    return QFontMetricsF(font.font(), this).elidedText(m_label, Qt::ElideRight, std::max(0.0, width) / font.scale());
}

double DropdownPill::chromeWidth() const
{
    // Comes to 48 for the insets, gap and mark, plus the halo margins. sizeHint adds it and
    // shownLabel takes it off, so a new piece beside the label must be counted here.
    return insetX + markGap + markSide + insetX + 2 * haloMargin;
}

QString DropdownPill::shownLabel() const
{
    const QString whole = labelCutAt(m_greatestLabelWidth);
    // Given less than it asks for, the label takes what is left beside the mark.
    if (width() >= sizeHint().width())
        return whole;
    // The greatest width still holds here. A pill narrower than its chrome gives a negative width,
    // which labelCutAt takes as zero.
    return labelCutAt(std::min(m_greatestLabelWidth, width() - chromeWidth()));
}

QSize DropdownPill::sizeHint() const
{
    const LogicalFont &font = labelFont();
    const double width = labelAdvance(labelCutAt(m_greatestLabelWidth), this) + chromeWidth();
    const double height = insetY + std::max(font.height(), markSide) + insetY;
    return QSize(int(std::ceil(width)), int(std::ceil(height)) + 2 * haloMargin);
}

QSize DropdownPill::minimumSizeHint() const
{
    const double width = labelAdvance(QStringLiteral("…"), this) + chromeWidth();
    // Only the width may shrink; the height stays that of the full pill.
    return QSize(int(std::ceil(width)), sizeHint().height());
}

void DropdownPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // An unselected, unfilled pill: only its border.
    painter.setPen(QPen(paletteBorder(this), 1));
    // Half a pixel in on each side, the 1 wide border lies wholly inside the box instead of
    // straddling its edge.
    painter.drawPath(SurfaceShape::pill().path(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    paintHoverLayers(painter, SurfaceShape::pill().path(box));
    const LogicalFont &font = labelFont();
    const QString text = shownLabel();
    painter.setPen(paletteText(this));
    const double middle = box.center().y();
    font.drawText(painter, QPointF(box.left() + insetX, middle + font.ascent() - font.height() / 2), text);
    // The mark follows the text as drawn, not the right edge, so it keeps its gap after a cut
    // label too.
    const double markX = box.left() + insetX + labelAdvance(text, this) + markGap;
    paintIcon(painter, AppIcon::dropDown, QRectF(markX, middle - markSide / 2, markSide, markSide),
              paletteTextSecondary(this));
    paintFocusHalo(painter);
}

} // namespace quorvel
