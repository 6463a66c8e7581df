/*
 * Paints one line of text in a palette colour and ends it with an ellipsis when the widget is too
 * narrow. The width of the full text is measured on demand and kept; the size hints and painting
 * share it, so a change of text or font must drop it and ask for a new layout.
 */
#include "app/ui/keywords/line_label.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

LineLabel::LineLabel(QString text, double pixels, int weight, PaletteColour colour, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_pixels(pixels)
    , m_weight(weight)
    , m_font(pixels, weight)
    , m_colour(std::move(colour))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

void LineLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_advance.reset();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void LineLabel::setTabular(bool tabular)
{
    // The font is made anew from the kept size and weight, as only the family changes.
    m_font = LogicalFont(m_pixels, m_weight, tabular ? tabularFontFamily : appFontFamily);
    m_advance.reset();
    updateGeometry();
    update();
}

void LineLabel::setGreatestWidth(int width)
{
    m_greatestWidth = width;
    updateGeometry();
}

double LineLabel::textAdvance() const
{
    // The kept width holds for one resolution, so a move to a screen with another one measures
    // again.
    if (!m_advance || m_advanceDpi != logicalDpiY()) {
        m_advance = m_font.horizontalAdvance(m_text, this);
        m_advanceDpi = logicalDpiY();
    }
    return *m_advance;
}

QString LineLabel::shownText() const
{
    const double room = width();
    // The small allowance keeps rounding from cutting a text that just fits.
    if (textAdvance() <= room + 0.01)
        return m_text;
    const QString ellipsis = QStringLiteral("…");
    // The longest start that fits with the ellipsis after it.
    int low = 0;
    int high = int(m_text.size());
    while (low < high) {
        // Rounds up so that the search ends: with low 3 and high 4 the middle is 4, while 3 could
        // repeat forever. If nothing fits, low stays 0 and only the ellipsis is left.
        const int middle = (low + high + 1) / 2;
        if (m_font.horizontalAdvance(m_text.left(middle) + ellipsis, this) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return m_text.left(low) + ellipsis;
}

QSize LineLabel::sizeHint() const
{
    // Rounded up, as a width rounded down would cut the text at its own hint.
    const int width = int(std::ceil(textAdvance()));
    return QSize(std::min(width, m_greatestWidth), int(std::ceil(m_font.height(this))));
}

QSize LineLabel::minimumSizeHint() const
{
    // A text narrower than the ellipsis needs only its own width.
    return QSize(std::min(sizeHint().width(), int(std::ceil(m_font.horizontalAdvance(QStringLiteral("…"), this)))),
                 sizeHint().height());
}

void LineLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour());
    const double top = (height() - m_font.height(this)) / 2;
    const QString shown = shownText();
    // A cut text needs its own measure, or right-to-left lines would start at the wrong place.
    const double advance = shown == m_text ? textAdvance() : m_font.horizontalAdvance(shown, this);
    const double x = layoutDirection() == Qt::RightToLeft ? width() - advance : 0;
    m_font.drawText(painter, QPointF(x, top + m_font.ascent(this)), shown);
}

} // namespace quorvel
