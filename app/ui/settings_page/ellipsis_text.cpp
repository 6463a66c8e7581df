/*
 * Measures and draws a text that may be shortened to fit its widget. Width is turned into line
 * breaks by breaksAt, and linesAt makes the shown strings from them, so the cut test, the height
 * and the painting rest on the same measurement. Changes of text and of size both end in tellCut,
 * which compares the result with the remembered state and signals a difference. Nothing is cached
 * but that state: the lines are worked out anew for every paint.
 */
#include "app/ui/settings_page/ellipsis_text.h"

#include "app/ui/core/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

EllipsisText::EllipsisText(double pixels, int weight, PaletteRole role, double lineHeight, int mostLines,
                           QWidget *parent)
    : QWidget(parent)
    , m_font(pixels, weight)
    , m_role(role)
    , m_lineHeight(lineHeight)
    , m_mostLines(std::max(1, mostLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Only a text allowed several lines changes its height with its width; a single line stays
    // fixed at the height of its hint.
    policy.setHeightForWidth(m_mostLines > 1);
    if (m_mostLines > 1)
        policy.setVerticalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    // Clicks, which it leaves alone, go on to the row the text lies in.
}

void EllipsisText::setText(const QString &text)
{
    if (text == m_text)
        return;
    // The new text must be stored before tellCut, which measures m_text.
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
    tellCut();
}

void EllipsisText::setAlignment(Qt::Alignment alignment)
{
    // A vertical flag is dropped here, since paintEvent centres the lines itself.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

QColor EllipsisText::textColour() const
{
    return paletteOf(this).colour(m_role);
}

QList<std::pair<int, int>> EllipsisText::breaksAt(int width) const
{
    QList<std::pair<int, int>> breaks;
    // A text that fits is one break over its whole length, so an empty text still counts as one
    // line and keeps a line's height.
    if (m_font.horizontalAdvance(m_text, this) <= width) {
        breaks.append({0, int(m_text.size())});
        return breaks;
    }
    // Shaped in the whole-pixel font, at the width it draws at.
    QTextLayout layout(m_text, m_font.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // The loop runs until the text is used up and not just to m_mostLines, because cutAt needs the
    // full count to see that lines are left over.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The layout works in the unscaled font, so the width is divided by the scale: at a scale
        // of 1.05, 210 pixels become 200.
        line.setLineWidth(std::max(0.0, width / m_font.scale()));
        breaks.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return breaks;
}

bool EllipsisText::cutAt(int width) const
{
    if (m_mostLines == 1)
        return m_font.horizontalAdvance(m_text, this) > width;
    return breaksAt(width).size() > m_mostLines;
}

QStringList EllipsisText::linesAt(int width) const
{
    const QFontMetricsF metrics(m_font.font(), this);
    const double room = std::max(0.0, width / m_font.scale());
    if (m_mostLines == 1)
        return {cutAt(width) ? metrics.elidedText(m_text, Qt::ElideRight, room) : m_text};
    const QList<std::pair<int, int>> breaks = breaksAt(width);
    QStringList lines;
    for (int i = 0; i < breaks.size() && i < m_mostLines; ++i) {
        // With two lines allowed and five breaks, the line at index 1 starts at the second break
        // and runs to the end of the text before it is shortened; with exactly two breaks nothing
        // is shortened.
        const bool last = i == m_mostLines - 1 && breaks.size() > m_mostLines;
        // The last line shown takes the rest of the text, cut to the width.
        const QString text =
            last ? m_text.mid(breaks[i].first).trimmed() : m_text.mid(breaks[i].first, breaks[i].second).trimmed();
        lines << (last ? metrics.elidedText(text, Qt::ElideRight, room) : text);
    }
    return lines;
}

QSize EllipsisText::sizeHint() const
{
    return QSize(int(std::ceil(m_font.horizontalAdvance(m_text, this))), lineHeight());
}

QSize EllipsisText::minimumSizeHint() const
{
    // Room for the ellipsis alone.
    return QSize(int(std::ceil(m_font.horizontalAdvance(QStringLiteral("…"), this))), lineHeight());
}

int EllipsisText::heightForWidth(int width) const
{
    return int(std::min<qsizetype>(breaksAt(width).size(), m_mostLines)) * lineHeight();
}

int EllipsisText::lineHeight() const
{
    return int(std::ceil(m_font.height(this) * m_lineHeight));
}

void EllipsisText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(textColour());
    painter.setClipRect(rect());
    const QStringList lines = shownLines();
    const int step = lineHeight();
    // The lines stand in the middle of the height they are given.
    double top = std::max(0, (height() - int(lines.size()) * step) / 2);
    for (const QString &line : lines) {
        double left = 0;
        if (m_alignment & Qt::AlignRight)
            left = width() - m_font.horizontalAdvance(line, this);
        // The space that the line height adds is split evenly above and below the font's own
        // height.
        const double baseline = top + (step - m_font.height(this)) / 2 + m_font.ascent(this);
        m_font.drawText(painter, QPointF(left, baseline), line);
        top += step;
    }
}

void EllipsisText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    tellCut();
}

void EllipsisText::tellCut()
{
    const bool cut = isCut();
    if (cut == m_cut)
        return;
    // Stored before the signal, so a slot that changes the text again is compared with the new
    // state.
    m_cut = cut;
    emit cutChanged(cut);
}

} // namespace quorvel
