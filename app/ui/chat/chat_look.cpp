/*
 * Draws the small pieces chat items are made of: wrapping text that can be cut after a number of
 * lines, a single icon, and a row joining the two. Colours are held as functions and called with
 * the widget at each paint, so a repaint is enough to show a changed theme. The text's height is
 * measured on the same cut string and with the same wrap option as the painting uses, so the two
 * must change together.
 */
#include "app/ui/chat/chat_look.h"

#include "app/ui/core/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace quorvel {

ChatText::ChatText(const QString &text, double pixels, int weight, PaletteColour colour, QWidget *parent)
    : QLabel(parent)
    , m_colour(colour)
    , m_full(text)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QLabel::setText(text);
    QFont font = this->font();
    // Rounds to the nearest whole pixel: 12.5 becomes 13, 12.4 becomes 12.
    font.setPixelSize(int(pixels + 0.5));
    font.setWeight(QFont::Weight(weight));
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void ChatText::setText(const QString &text)
{
    // Measuring and painting read m_full; the label's own copy is kept equal to it.
    m_full = text;
    QLabel::setText(text);
    updateGeometry();
    update();
}

void ChatText::setColour(PaletteColour colour)
{
    m_colour = colour;
    update();
}

void ChatText::setMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

QString ChatText::shownText(int width) const
{
    // A limit of zero or less means no limit.
    if (m_maxLines <= 0 || width <= 0)
        return m_full;
    // Lays the text out in lines of the width; past the last kept line the rest is cut.
    QTextLayout layout(m_full, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    int keptEnd = 0;
    bool more = false;
    // Goes one line past the limit to learn whether text is left over. With a limit of 2, a third
    // line sets more and leaves keptEnd at the end of the second.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines == m_maxLines) {
            more = true;
            break;
        }
        ++lines;
        keptEnd = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (!more)
        return m_full;
    const QFontMetrics metrics(font());
    // Only the last kept line is shortened. If lines start at 0, 20 and 38 and the limit is 2, the
    // head is the first 20 characters and the tail is the next 18 with an ellipsis, elided to the
    // width.
    const int lastStart = layout.lineAt(m_maxLines - 1).textStart();
    const QString head = m_full.left(lastStart);
    const QString tail =
        metrics.elidedText(m_full.mid(lastStart, keptEnd - lastStart) + QStringLiteral("…"), Qt::ElideRight, width);
    return head + (tail.endsWith(QStringLiteral("…")) ? tail : tail + QStringLiteral("…"));
}

int ChatText::heightForWidth(int width) const
{
    QTextLayout layout(shownText(width), font());
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so the last line is not clipped: three lines of 17.25 make 51.75 and give 52.
    return int(std::ceil(height)) + contentsMargins().top() + contentsMargins().bottom();
}

QTextOption ChatText::wrapOption() const
{
    QTextOption option(alignment());
    // Words stay whole; only a word longer than the line breaks inside.
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

QSize ChatText::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 100 pixels wide asks for 102; text 900 wide asks for 480 and the height it needs when
    // wrapped there.
    const int wide = std::min(metrics.horizontalAdvance(m_full) + 2, 480);
    return QSize(wide, heightForWidth(wide));
}

QSize ChatText::minimumSizeHint() const
{
    // Kept small so that a long text lets its layout shrink and wraps, instead of forcing the
    // width.
    return QSize(10, QFontMetrics(font()).height());
}

void ChatText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour(this));
    painter.setFont(font());
    const QRect box = contentsRect();
    QString text = shownText(box.width());
    // Without word wrap there is one line, so whatever exceeds the width ends in an ellipsis.
    if (!wordWrap())
        text = QFontMetrics(font()).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(QRectF(box), text, wrapOption());
}

IconMark::IconMark(AppIcon icon, int side, PaletteColour colour, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_colour(colour)
{
    setFixedSize(side, side);
}

void IconMark::setIcon(AppIcon icon)
{
    m_icon = icon;
    update();
}

void IconMark::setColour(PaletteColour colour)
{
    m_colour = colour;
    update();
}

void IconMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, m_icon, QRectF(rect()), m_colour(this));
}

StatusLine::StatusLine(AppIcon icon, const QString &text, PaletteColour colour, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    row->addWidget(new IconMark(icon, 16, colour, this), 0, Qt::AlignTop);
    m_label = new ChatText(text, 12.5, 400, colour, this);
    row->addWidget(m_label, 1);
}

} // namespace quorvel
