/*
 * Draws a pill with a label and a count figure. The base button gets an empty text and keeps the
 * tap and the selection, while a child widget as large as the chip paints both texts through
 * paintTexts, above whatever the pill puts beneath. sizeHint and paintTexts share the same fonts,
 * padding and gap and have to change together, or the texts no longer fit the chip.
 */
#include "app/ui/store_widgets/market_chip.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
const LogicalFont &labelFont()
{
    static const LogicalFont font(13, 600);
    return font;
}

// With tabular figures the digits are equally wide, so a count going from 11 to 18 leaves the
// chip's width as it was.
const LogicalFont &countFont()
{
    static const LogicalFont font(12, 600, tabularFontFamily);
    return font;
}

// The base button has no text to announce, so assistive tools get this instead: the label Germany
// with a count of 12 reads "Germany 12".
QString accessibleText(const QString &label, int count)
{
    return label + QLatin1Char(' ') + QString::number(count);
}
} // namespace

// The label and the count, above the pill's own face and any glass under it; input goes to
// the chip beneath.
class MarketChipFace : public QWidget
{
public:
    explicit MarketChipFace(MarketChip *chip) : QWidget(chip), m_chip(chip)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The painter uses the child's coordinates, which are the chip's as well because
        // keepFaceOnTop gives the child the chip's whole rectangle.
        QPainter painter(this);
        m_chip->paintTexts(painter);
    }

private:
    MarketChip *m_chip;
};

MarketChip::MarketChip(QString label, int count, QString tooltip, bool selected, std::function<void()> onTap,
                       QWidget *parent)
    : PillButton(
          QString(), std::move(onTap),
          PillButtonOptions{
              selected, false, {sidePadding, verticalPadding, sidePadding, verticalPadding}, std::move(tooltip), false},
          parent)
    , m_label(std::move(label))
    , m_count(count)
    , m_texts(new MarketChipFace(this))
{
    setAccessibleName(accessibleText(m_label, m_count));
}

// An unchanged count ends here, so a bar can pass its counts again at little cost. A new one may
// need another width, which updateGeometry reports to the parent.
void MarketChip::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    setAccessibleName(accessibleText(m_label, m_count));
    updateGeometry();
    m_texts->update();
}

QString MarketChip::tooltip() const
{
    return hint() ? hint()->text() : QString();
}

QColor MarketChip::countColour() const
{
    return isSelected() && m_count > 0 ? paletteTextSecondary(this) : paletteMuted(this);
}

double MarketChip::labelWidth() const
{
    return labelFont().horizontalAdvance(m_label, this);
}

double MarketChip::countWidth() const
{
    return countFont().horizontalAdvance(QString::number(m_count), this);
}

// The fractions are summed first and rounded up once. A label 50.2 wide and a count 14.3 wide give
// 22 + 50.2 + 7 + 14.3 = 93.5, so 94, plus the halo margin on both sides.
QSize MarketChip::sizeHint() const
{
    const double width = 2 * sidePadding + labelWidth() + countGap + countWidth();
    const double height = 2 * verticalPadding + std::max(labelFont().height(this), countFont().height(this));
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(std::ceil(height)) + 2 * haloMargin);
}

void MarketChip::paintTexts(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const double middle = box.center().y();
    const LogicalFont &label = labelFont();
    painter.setPen(textColour());
    const double left = box.left() + sidePadding;
    // Each text is centred by its own metrics: with an ascent of 12 and a height of 16 the
    // baseline lies 12 - 8 = 4 below the middle.
    label.drawText(painter, QPointF(left, middle + label.ascent(this) - label.height(this) / 2), m_label);
    const LogicalFont &figure = countFont();
    painter.setPen(countColour());
    figure.drawText(painter,
                    QPointF(left + labelWidth() + countGap, middle + figure.ascent(this) - figure.height(this) / 2),
                    QString::number(m_count));
}

// Runs after the base class has handled a resize, show or change, so the texts follow the new size
// and stand above any sibling raised meanwhile.
void MarketChip::keepFaceOnTop()
{
    m_texts->setGeometry(rect());
    m_texts->raise();
    m_texts->update();
}

void MarketChip::resizeEvent(QResizeEvent *event)
{
    PillButton::resizeEvent(event);
    keepFaceOnTop();
}

void MarketChip::showEvent(QShowEvent *event)
{
    PillButton::showEvent(event);
    keepFaceOnTop();
}

void MarketChip::changeEvent(QEvent *event)
{
    PillButton::changeEvent(event);
    // The pill's state follows here too; the texts take its new colours.
    keepFaceOnTop();
}

} // namespace quorvel
