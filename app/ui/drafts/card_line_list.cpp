/*
 * Keeps a title and its lines as data and paints them as one column. Index -1 stands for the title
 * throughout, so sizing, eliding, hit testing and painting share lineRect(), shownText() and
 * lineOf(). The setters store changed content, then linesChanged() renews the accessible texts and
 * asks for a repaint.
 */
#include "app/ui/drafts/card_line_list.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <optional>

namespace quorvel {

namespace {

// Between the lines, as the card's columns of labels had.
constexpr int lineGap = 3;

} // namespace

CardLineList::CardLineList(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CardLineList::setTitle(const CardLine &title)
{
    if (title == m_title)
        return;
    m_title = title;
    linesChanged();
}

void CardLineList::setLines(const QList<CardLine> &lines)
{
    if (lines == m_lines)
        return;
    // The height depends on the number of lines, so the layout is told when the count changes; the
    // old count must be read before m_lines is replaced.
    const bool resized = lines.size() != m_lines.size();
    m_lines = lines;
    if (resized)
        updateGeometry();
    linesChanged();
}

void CardLineList::linesChanged()
{
    // Read as one text by a screen reader, the title first.
    setAccessibleName(m_title.text);
    QStringList texts;
    for (const CardLine &line : std::as_const(m_lines))
        texts.append(line.text);
    setAccessibleDescription(texts.join(QLatin1Char('\n')));
    update();
}

QFont CardLineList::titleFont() const
{
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    return bold;
}

int CardLineList::lineHeight() const
{
    return fontMetrics().height();
}

int CardLineList::titleHeight() const
{
    return QFontMetrics(titleFont()).height();
}

QRect CardLineList::lineRect(int index) const
{
    if (index < 0)
        return QRect(0, 0, width(), titleHeight());
    return QRect(0, titleHeight() + lineGap + index * (lineHeight() + lineGap), width(), lineHeight());
}

QString CardLineList::shownText(int index) const
{
    const QFontMetrics metrics = index < 0 ? QFontMetrics(titleFont()) : fontMetrics();
    return metrics.elidedText(lineOf(index).text, Qt::ElideRight, width());
}

std::optional<int> CardLineList::lineAt(QPoint point) const
{
    // A point in the gap between two lines lies in no rectangle and gives none.
    for (int index = -1; index < m_lines.size(); ++index)
        if (lineRect(index).contains(point))
            return index;
    return std::nullopt;
}

QSize CardLineList::sizeHint() const
{
    int widest = QFontMetrics(titleFont()).horizontalAdvance(m_title.text);
    for (const CardLine &line : m_lines)
        widest = std::max(widest, fontMetrics().horizontalAdvance(line.text));
    return {widest, minimumSizeHint().height()};
}

QSize CardLineList::minimumSizeHint() const
{
    const int height = titleHeight() + int(m_lines.size()) * (lineHeight() + lineGap);
    // Four characters of width let a layout squeeze the widget well below a long text, which is
    // then elided.
    return {fontMetrics().averageCharWidth() * 4, height};
}

bool CardLineList::event(QEvent *event)
{
    // Only a line cut short has its whole text as a tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<int> index = lineAt(help->pos());
        if (index && shownText(*index) != lineOf(*index).text)
            QToolTip::showText(help->globalPos(), lineOf(*index).text, this, lineRect(*index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CardLineList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int index = -1; index < m_lines.size(); ++index) {
        const QRect rect = lineRect(index);
        if (index == -1)
            painter.setFont(titleFont());
        else if (index == 0)
            painter.setFont(font());
        painter.setPen(lineOf(index).colour);
        painter.drawText(rect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownText(index));
    }
}

void CardLineList::changeEvent(QEvent *event)
{
    // Both size hints are computed from font metrics, so a new font outdates them.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace quorvel
