/*
 * Lays out and paints a title and a description without child labels, next to an optional control.
 * A layout item inside the row answers the line's questions about size by measuring the row's
 * texts, and stores the rectangle it is given in m_textsRect. Painting then splits that rectangle
 * between the two texts. The function at the end wraps the row in an entry that builds it on
 * demand.
 */
#include "app/ui/settings_page/settings_entry_row.h"

#include "app/ui/core/palette.h"
#include "app/ui/core/theme_scope.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
// As a label shows a plain text: a line break and a tab are spaces.
QString shownText(QString text)
{
    // Each break or tab is replaced one for one, so the length of the text stays the same.
    for (QChar &character : text)
        if (character == QLatin1Char('\n') || character == QLatin1Char('\t'))
            character = QLatin1Char(' ');
    return text;
}

constexpr Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// The title's share of the height two stacked texts of these heights are given, as a box
// layout shares it: room to spare is halved (neither left under its own height), and short
// of room the taller one gives up first.
int titleShare(int room, int title, int description)
{
    if (room <= 0)
        return 0;
    if (room >= title + description) {
        // The odd pixel goes to the title. With a room of 51, a title of 20 and a description of
        // 30, half is 26, but the description would get only 25, so the title gets 21.
        const int half = (room + 1) / 2;
        if (title > half)
            return title;
        if (description > room - half)
            return room - description;
        return half;
    }
    // Short of room, the shorter text keeps its height if twice that height fits: with a room of
    // 40, a title of 18 and a description of 36, the title keeps 18 and the description gets 22.
    // With a room of 30 both get 15.
    const int shorter = std::min(title, description);
    if (2 * shorter <= room)
        return title == shorter ? title : room - shorter;
    return (room + 1) / 2;
}
} // namespace

// The row's two texts as one item of its line: measured as a column of two wrapping labels,
// placed where the line puts them.
class SettingsEntryRow::TextsItem : public QLayoutItem
{
public:
    // The row must outlive every call to this item, which keeps no text or size of its own.
    explicit TextsItem(SettingsEntryRow *row) : m_row(row) {}

    QSize sizeHint() const override
    {
        // As a wrapping label asks: the whole text on one line, but not wider than about 80
        // characters.
        const auto hint = [](const WrappedText &text) {
            // The height is then measured at this limited width, so a long text asks for several
            // lines.
            const int width = int(
                std::ceil(std::min(text.naturalWidth(), double(QFontMetrics(text.font()).averageCharWidth() * 80))));
            return QSize(width, int(std::ceil(text.heightAt(width))));
        };
        QSize size = hint(m_row->m_title);
        if (m_row->hasDescription()) {
            const QSize description = hint(m_row->m_description);
            size = QSize(std::max(size.width(), description.width()),
                         size.height() + descriptionGap + description.height());
        }
        return size;
    }
    QSize minimumSize() const override
    {
        // The widest word sets the least width, so the line is not asked to break inside a word;
        // the least height counts one line for each text.
        const auto least = [](const WrappedText &text) {
            return QSize(int(std::ceil(text.widestWord())), int(std::ceil(text.oneLineHeight())));
        };
        QSize size = least(m_row->m_title);
        if (m_row->hasDescription()) {
            const QSize description = least(m_row->m_description);
            size = QSize(std::max(size.width(), description.width()),
                         size.height() + descriptionGap + description.height());
        }
        return size;
    }
    QSize maximumSize() const override { return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    // The line uses this to find the row's height at a given width. The gap counts only when there
    // is a description, as in the two size hints.
    int heightForWidth(int width) const override
    {
        return m_row->titleHeight(width) +
            (m_row->hasDescription() ? descriptionGap + m_row->descriptionHeight(width) : 0);
    }
    QRect geometry() const override { return m_row->m_textsRect; }
    void setGeometry(const QRect &rect) override
    {
        // The layout may set the same place again, and an unchanged rectangle needs no repaint.
        if (rect == m_row->m_textsRect)
            return;
        m_row->m_textsRect = rect;
        m_row->update();
    }

private:
    SettingsEntryRow *m_row;
};

SettingsEntryRow::SettingsEntryRow(const QString &title, const QString &description, QWidget *control, bool indented,
                                   QWidget *parent)
    : QWidget(parent)
    , m_title(13, 500, 1)
    , m_description(12, 400, 1.35)
    , m_control(control)
{
    // The texts are set before the item joins the layout, since the item measures them.
    m_title.setText(shownText(title));
    m_description.setText(shownText(description));
    setAccessibleName(m_title.text());
    setAccessibleDescription(m_description.text());
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(indented ? indentedPadding : sidePadding, verticalPadding, sidePadding, verticalPadding);
    line->setSpacing(controlGap);
    // The layout takes ownership of the item. It has to come first, because the stretch below is
    // given to index 0 and lets the texts take the width the control leaves.
    line->addItem(new TextsItem(this));
    line->setStretch(0, 1);
    if (control)
        line->addWidget(control, 0, Qt::AlignVCenter);
}

int SettingsEntryRow::titleHeight(int width) const
{
    // A negative width is measured as zero, and a fractional height is rounded up so that the last
    // line is not clipped.
    return int(std::ceil(m_title.heightAt(std::max(0, width))));
}

int SettingsEntryRow::descriptionHeight(int width) const
{
    return int(std::ceil(m_description.heightAt(std::max(0, width))));
}

QRect SettingsEntryRow::titleRect() const
{
    // A title alone has the whole rectangle, and the vertical alignment centres it there.
    if (!hasDescription())
        return m_textsRect;
    // The gap is taken off before the sharing. A rectangle lower than the gap makes the room
    // negative, for which titleShare gives 0.
    const int room = m_textsRect.height() - descriptionGap;
    const int title = titleShare(room, titleHeight(m_textsRect.width()), descriptionHeight(m_textsRect.width()));
    return QRect(m_textsRect.left(), m_textsRect.top(), m_textsRect.width(), title);
}

QRect SettingsEntryRow::descriptionRect() const
{
    if (!hasDescription())
        return {};
    // Kept at zero or more to agree with titleShare, so the description's height does not turn
    // negative. The two heights and the gap then add up to the height of the rectangle whenever it
    // is at least as high as the gap.
    const int room = std::max(0, m_textsRect.height() - descriptionGap);
    const int title = titleRect().height();
    return QRect(m_textsRect.left(), m_textsRect.top() + title + descriptionGap, m_textsRect.width(), room - title);
}

QColor SettingsEntryRow::titleColour() const
{
    return paletteOf(this).colour(PaletteRole::text);
}

QColor SettingsEntryRow::descriptionColour() const
{
    return paletteOf(this).colour(PaletteRole::textSecondary);
}

void SettingsEntryRow::paintEvent(QPaintEvent *)
{
    // Until the layout has placed the texts there is nothing to draw in.
    if (m_textsRect.isEmpty())
        return;
    QPainter painter(this);
    // A text squeezed out of its room is not drawn, as a label of no height is not.
    if (const QRect title = titleRect(); !title.isEmpty()) {
        painter.setPen(titleColour());
        m_title.draw(painter, title, textAlignment, layoutDirection());
    }
    if (const QRect description = descriptionRect(); !description.isEmpty()) {
        painter.setPen(descriptionColour());
        m_description.draw(painter, description, textAlignment, layoutDirection());
    }
}

SettingsEntry settingsEntryOf(QString id, QString title, QString description, std::function<QWidget *()> control,
                              bool indented)
{
    SettingsEntry entry;
    entry.key = std::move(id);
    entry.title = title;
    entry.description = description;
    // The lambda keeps copies of the texts and of the control function, so the entry can build
    // rows after this call has returned. The function runs once for each row built and must hold
    // something callable, but it may return null for a row without a control.
    entry.row = [title, description, control, indented](QWidget *parent) -> QWidget * {
        return new SettingsEntryRow(title, description, control(), indented, parent);
    };
    return entry;
}

} // namespace quorvel
