#include "app/ui/core/capped_lines_label.h"

#include "app/ui/core/elided_lines.h"
#include "app/ui/core/plain_text_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QResizeEvent>

#include <algorithm>

namespace quorvel {

namespace {

// The widest a label asks for: a long text takes the room its row gives it, no more.
constexpr int widestWish = 600;

} // namespace

CappedLinesLabel::CappedLinesLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_full(text)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    layOutLines();
}

void CappedLinesLabel::setFullText(const QString &text)
{
    if (text == m_full)
        return;
    m_full = text;
    updateGeometry();
    layOutLines();
}

int CappedLinesLabel::lineCountFor(int width) const
{
    const int room = width - contentsMargins().left() - contentsMargins().right();
    return std::max<int>(1, int(elidedLines(m_full, font(), room, m_maxLines).size()));
}

int CappedLinesLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return lineCountFor(width) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize CappedLinesLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    QString flat = m_full;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A long text is measured by its start only: its width is capped anyway.
    const int advance = fontMetrics().horizontalAdvance(flat.left(widestWish)) + 1;
    const int width = std::min(advance, widestWish) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize CappedLinesLabel::minimumSizeHint() const
{
    // Room for a letter and the ellipsis: the row decides how much more the text gets.
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + margins.left() + margins.right();
    return {width, fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void CappedLinesLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    layOutLines();
}

void CappedLinesLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        layOutLines();
    }
}

void CappedLinesLabel::layOutLines()
{
    // Before the first layout the label is as wide as it asked to be.
    const int width = this->width() > 0 && testAttribute(Qt::WA_Resized) ? this->width() : sizeHint().width();
    const int room = width - contentsMargins().left() - contentsMargins().right();
    const QStringList lines = elidedLines(m_full, font(), room, m_maxLines);
    // The lines break at spaces or inside a word: the text is whole when, spaces aside,
    // every character of it is shown.
    const auto letters = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    };
    m_cut = letters(lines.join(QString())) != letters(m_full);
    setText(lines.join(QLatin1Char('\n')));
    // The lines this width takes are the least height the label asks for: layouts nested in
    // plain widgets do not always ask a label its height for their width again.
    const QMargins margins = contentsMargins();
    const int needed =
        std::max<int>(1, int(lines.size())) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
    // The whole text in the tooltip while cut; a tooltip of the caller's (a hint) stays.
    if (m_cut) {
        setToolTip(m_full);
        m_tipIsText = true;
    } else if (m_tipIsText) {
        setToolTip(QString());
        m_tipIsText = false;
    }
}

CappedLinesLabel *cappedLinesLabel(QWidget *parent, const QString &text, int maxLines, int pixels, int weight,
                                   TextInk ink)
{
    auto *label = new CappedLinesLabel(text, maxLines, parent);
    setLabelLook(label, pixels, weight, std::move(ink));
    return label;
}

} // namespace quorvel
