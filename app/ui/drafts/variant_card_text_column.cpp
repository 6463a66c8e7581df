/*
 * Draws a list of wrapped texts in one widget and tells layouts how large it must be. Measuring
 * and painting share entryHeights, the fonts and the offset after a sign, so each text is drawn in
 * the height it was measured to. New entries and font or direction changes call forget, which
 * drops all derived sizes together; the size functions fill them again when asked. They must go
 * together, since sizeHint counts on m_unwrapped being filled whenever heights are held.
 */
#include "app/ui/drafts/variant_card_text_column.h"

#include "app/ui/core/label_metrics.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace quorvel {

CardTextColumn::CardTextColumn(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardTextColumn::setEntries(const QList<CardTextEntry> &entries)
{
    // Equal entries, colours included, cause no new layout or painting.
    if (entries == m_entries)
        return;
    m_entries = entries;
    forget();
    // Read as one text by a screen reader.
    QStringList texts;
    for (const CardTextEntry &entry : std::as_const(m_entries))
        texts.append(entry.sign.isEmpty() ? entry.text : entry.sign + QLatin1Char(' ') + entry.text);
    setAccessibleName(texts.value(0));
    setAccessibleDescription(texts.join(QLatin1Char('\n')));
    updateGeometry();
    update();
}

// The first entry of that name wins. The pointer leads into m_entries, so it holds only until
// setEntries replaces them.
const CardTextEntry *CardTextColumn::entry(const QString &name) const
{
    for (const CardTextEntry &entry : m_entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Normal means the column's own font as it stands, so in a column set to bold such an entry is
// bold too.
QFont CardTextColumn::fontOf(const CardTextEntry &entry) const
{
    if (entry.weight == QFont::Normal)
        return font();
    QFont weighted = font();
    weighted.setWeight(entry.weight);
    return weighted;
}

// Without a sign the size is invalid, which the size hints test before they add signGap.
QSize CardTextColumn::signSize(const CardTextEntry &entry) const
{
    // The sign is a one-line label of the column's own font.
    return entry.sign.isEmpty() ? QSize() : plainLabelHint(fontMetrics(), entry.sign, false);
}

int CardTextColumn::entryHeight(int index, int width) const
{
    const CardTextEntry &entry = m_entries[index];
    const QFontMetrics metrics(fontOf(entry));
    // Filled for all entries in one go; forget empties it, so a differing count means nothing was
    // measured since the last change.
    if (m_unwrapped.size() != m_entries.size()) {
        m_unwrapped.clear();
        for (const CardTextEntry &each : std::as_const(m_entries))
            m_unwrapped.append(unwrappedTextSize(QFontMetrics(fontOf(each)), each.text));
    }
    const QSize unwrapped = m_unwrapped[index];
    if (entry.sign.isEmpty())
        return wrappedTextHeight(metrics, entry.text, width, unwrapped);
    const QSize sign = signSize(entry);
    // At width 200 a sign 14 wide leaves 200 - 14 - 6 = 180 for the text. paintEvent must keep the
    // same offset, or the text would wrap to other lines than were measured. A sign taller than
    // its text sets the height.
    return std::max(sign.height(), wrappedTextHeight(metrics, entry.text, width - sign.width() - signGap, unwrapped));
}

// The reference leads into m_heights, so use it before asking for another width or calling forget:
// either may remove or move what it points to.
const QList<int> &CardTextColumn::entryHeights(int width) const
{
    for (const MeasuredWidth &known : std::as_const(m_heights))
        if (known.width == width)
            return known.heights;
    QList<int> heights;
    heights.reserve(m_entries.size());
    for (int index = 0; index < m_entries.size(); ++index)
        heights.append(entryHeight(index, width));
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    m_heights.append({width, heights});
    return m_heights.last().heights;
}

// Gaps stand only between entries: heights of 20, 36 and 20 give 20 + 8 + 36 + 8 + 20 = 92, and no
// entries give 0.
int CardTextColumn::heightForWidth(int width) const
{
    const QList<int> &heights = entryHeights(width);
    int height = 0;
    for (int index = 0; index < heights.size(); ++index)
        height += (index > 0 ? entryGap : 0) + heights[index];
    return height;
}

QSize CardTextColumn::sizeHint() const
{
    // As wide as the texts on one line each, up to the width a wrapped label tries first.
    if (m_hint)
        return *m_hint;
    // Called for its side effect: it fills m_unwrapped, which the loop below reads.
    entryHeights(QWIDGETSIZE_MAX);
    // With an average character 7 wide this is 560: a text 900 wide counts as 560, one 300 wide as
    // 300.
    const int tried = fontMetrics().averageCharWidth() * 80;
    int width = 0;
    for (int index = 0; index < m_entries.size(); ++index) {
        const QSize sign = signSize(m_entries[index]);
        const int text = std::min(m_unwrapped[index].width(), tried);
        width = std::max(width, sign.isValid() ? sign.width() + signGap + text : text);
    }
    m_hint = QSize(width, heightForWidth(width));
    return *m_hint;
}

QSize CardTextColumn::minimumSizeHint() const
{
    // As a wrapped label: as narrow as its widest word, as low as its texts on one line.
    if (m_minimum)
        return *m_minimum;
    int width = 0;
    int height = 0;
    for (int index = 0; index < m_entries.size(); ++index) {
        const CardTextEntry &entry = m_entries[index];
        const QFontMetrics metrics(fontOf(entry));
        const QSize sign = signSize(entry);
        const int word = metrics.boundingRect(0, 0, 0, 2000, Qt::AlignLeft | Qt::TextWordWrap, entry.text).width();
        width = std::max(width, sign.isValid() ? sign.width() + signGap + word : word);
        // At this width only the text's own line breaks make further lines.
        const int line = wrappedTextHeight(metrics, entry.text, QWIDGETSIZE_MAX);
        height += (index > 0 ? entryGap : 0) + std::max(line, sign.isValid() ? sign.height() : 0);
    }
    m_minimum = QSize(width, height);
    return *m_minimum;
}

void CardTextColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Qt::Alignment along = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft);
    const QList<int> heights = entryHeights(width());
    int y = 0;
    for (int index = 0; index < m_entries.size(); ++index) {
        const CardTextEntry &entry = m_entries[index];
        const int height = heights[index];
        // Rectangles are worked out from the left and mirrored by visualRect when drawn, so a
        // right-to-left layout has the sign on the right.
        QRect text(0, y, width(), height);
        painter.setPen(entry.colour);
        if (!entry.sign.isEmpty()) {
            // The sign at the top of its line, the text beside it, as a row of two labels.
            const QSize sign = signSize(entry);
            const QRect signRect(0, y, sign.width(), height);
            painter.setFont(font());
            painter.drawText(QStyle::visualRect(layoutDirection(), rect(), signRect), int(along | Qt::AlignTop),
                             entry.sign);
            text.setLeft(sign.width() + signGap);
        }
        painter.setFont(fontOf(entry));
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), text),
                         int(along | Qt::AlignVCenter) | Qt::TextWordWrap, entry.text);
        y += height + entryGap;
    }
}

void CardTextColumn::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        forget();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void CardTextColumn::forget()
{
    m_heights.clear();
    m_unwrapped.clear();
    m_hint.reset();
    m_minimum.reset();
}

} // namespace quorvel
