/*
 * Sizes and paints a raised box around a widget and one line of text. The size hint, the placing
 * of the leading piece and the painting all start from the same insets, the same leading size and
 * the same shadow room, so a change to one of these must hold in all three. Positions are worked
 * out left to right and mirrored at the end for right-to-left layouts.
 */
#include "app/ui/marks/drag_label.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/glass_look.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/glass_painters.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace quorvel {

namespace {

constexpr int horizontalInset = 10;
constexpr int verticalInset = 6;
constexpr int leadingGap = 8;

const LogicalFont &textFont()
{
    static const LogicalFont font(13, 600);
    return font;
}

OuterShadowPainter shadowsOf(const QWidget *widget)
{
    // The raised look of popovers, in the theme's brightness.
    return OuterShadowPainter{SurfaceShape::rounded(DragLabel::radius), widget->layoutDirection(),
                              popoverShadows(themeOf(widget).dark)};
}

} // namespace

DragLabel::DragLabel(QWidget *leading, QString text, QWidget *parent)
    : QWidget(parent)
    , m_leading(leading)
    , m_text(std::move(text))
{
    // Line breaks become blanks because the box has room for a single line.
    m_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // From here the label owns the leading piece and deletes it as its child.
    m_leading->setParent(this);
    // It follows the pointer and must not take it from what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

QSize DragLabel::leadingSize() const
{
    // A piece of fixed size may give no size hint.
    return m_leading->sizeHint().expandedTo(m_leading->minimumSize());
}

int DragLabel::shadowRoom() const
{
    return int(std::ceil(shadowsOf(this).reach()));
}

double DragLabel::textWidthLimit() const
{
    // With a leading piece 20 wide the text gets 220 - 20 - 20 - 8 = 172.
    return maximumBoxWidth - 2 * horizontalInset - leadingSize().width() - leadingGap;
}

QString DragLabel::shownText() const
{
    const LogicalFont &font = textFont();
    // The limit is divided by the scale to bring it into the units of the font that the metrics
    // measure.
    return QFontMetricsF(font.font()).elidedText(m_text, Qt::ElideRight, textWidthLimit() / font.scale());
}

QSize DragLabel::sizeHint() const
{
    const QSize leading = leadingSize();
    const double text = std::min(textWidthLimit(), textFont().horizontalAdvance(shownText()));
    const double boxWidth =
        std::min<double>(maximumBoxWidth, 2 * horizontalInset + leading.width() + leadingGap + text);
    // The taller of the piece and the text sets the height, and both are centred in it later.
    const double boxHeight = 2 * verticalInset + std::max<double>(leading.height(), textFont().height());
    const int room = shadowRoom();
    return QSize(int(std::ceil(boxWidth)) + 2 * room, int(std::ceil(boxHeight)) + 2 * room);
}

QRectF DragLabel::boxRect() const
{
    const int room = shadowRoom();
    return QRectF(rect()).adjusted(room, room, -room, -room);
}

void DragLabel::followPointer(const QPoint &pointer)
{
    // The widget's corner lies outside the box by the shadow room. With a room of 20 and the
    // pointer at (100, 100) the widget goes to (92, 66), which puts the box at (112, 86).
    move(pointer + pointerOffset - QPoint(shadowRoom(), shadowRoom()));
}

void DragLabel::resizeEvent(QResizeEvent *)
{
    const QRectF box = boxRect();
    const QSize leading = leadingSize();
    const QRect place(int(box.left()) + horizontalInset, int(std::round(box.center().y() - leading.height() / 2.0)),
                      leading.width(), leading.height());
    // visualRect mirrors the place within the whole widget when the layout runs right to left.
    m_leading->setGeometry(QStyle::visualRect(layoutDirection(), rect(), place));
}

void DragLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    painter.save();
    // The shadow painter gets a size and no position, so the origin moves to the box's corner for
    // it.
    painter.translate(box.topLeft());
    shadowsOf(this).paint(painter, box.size());
    painter.restore();

    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, paletteSurface(this));
    painter.fillPath(shape, paletteFaintFill(this));
    QPainterPath outline;
    // Half a pixel inwards, a pen 1 wide covers whole pixels inside the box's edge.
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(outline, QPen(paletteBorder(this), 1));

    const LogicalFont &font = textFont();
    const QString text = shownText();
    const double textLeft = box.left() + horizontalInset + leadingSize().width() + leadingGap;
    const double width = font.horizontalAdvance(text);
    // Mirrored, the text ends where it would have started: in a widget 240 wide with textLeft 60
    // and a text 80 wide, x is 100 and the text ends at 180.
    const double x = layoutDirection() == Qt::RightToLeft ? rect().width() - textLeft - width : textLeft;
    painter.setPen(paletteText(this));
    font.drawText(painter, QPointF(x, box.center().y() - font.height() / 2 + font.ascent()), text);
}

} // namespace quorvel
