/*
 * Shows the hits of a settings search as blocks, one for each group with titled rows, made of a
 * heading, a panel and a gap. The constructor builds the search index, but the widgets wait for
 * the first search text that is not empty, when buildBlocks() makes them all, hidden. After that
 * setSearchText() makes no more widgets: it searches the index, walks blocks and hits side by
 * side, and shows or hides rows, dividers and headings to suit. The accessors read the outcome
 * back from the widgets' hidden flags.
 */
#include "app/ui/settings_page/settings_search_results.h"

#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/rows_panel.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_result_row.h"
#include "app/ui/core/wrapped_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int headingIconSide = 14;
constexpr int blockGap = 8;

// The section's icon in the secondary colour, followed by the heading text.
class SectionIconMark : public QWidget
{
public:
    explicit SectionIconMark(AppIcon icon) : m_icon(icon) { setFixedSize(headingIconSide, headingIconSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIconFromCacheWhereItLies(painter, m_icon, QRectF(rect()), paletteTextSecondary(this));
    }

private:
    AppIcon m_icon;
};
} // namespace

SettingsSearchResults::SettingsSearchResults(const texts::Translations &texts,
                                             const std::vector<SettingsSection> &sections, const QString &searchText,
                                             OpenAction openAction, QWidget *parent)
    : QWidget(parent)
    , m_texts(texts)
    , m_index(settingsSearchIndex(sections))
    , m_open(std::move(openAction))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(blockGap);
    // Comes last, since it may already add blocks to the column set up above.
    setSearchText(searchText);
}

void SettingsSearchResults::buildBlocks()
{
    m_built = true;
    for (const SettingsSearchIndex::Section &section : m_index.sections)
        for (const SettingsSearchIndex::Group &group : section.groups) {
            Block block{section.id, group.group.heading};
            QList<QWidget *> pieces;
            QList<int> dividerIndents;
            for (const SettingsEntry &entry : group.group.entries) {
                // searchSettings() passes over untitled entries too, so each row it can return has
                // a widget here.
                if (entry.title.isEmpty())
                    continue;
                if (!pieces.isEmpty())
                    dividerIndents.append(RowsPanel::plainDividerIndent);
                // The tap action holds its own copies of m_open, the section id and the key, and
                // so does not point into the index.
                auto *row =
                    new SettingsResultRow(entry, m_searchText, [open = m_open, id = section.id, key = entry.key] {
                        if (open)
                            open(id, key);
                    });
                block.keys.append(entry.key);
                block.rows.append(row);
                pieces.append(row);
            }
            // Such a group can give no hit either, so leaving it out keeps blocks and hits in the
            // same order.
            if (block.rows.isEmpty())
                continue;
            block.heading = new QWidget(this);
            auto *heading = new QHBoxLayout(block.heading);
            heading->setContentsMargins(0, 0, 0, 0);
            heading->setSpacing(6);
            heading->addWidget(new SectionIconMark(settingsSectionIcon(section.icon)), 0, Qt::AlignTop);
            block.title = new WrappedLabel(12, 600, PaletteRole::textSecondary);
            QString text = section.title;
            if (!group.group.heading.isEmpty())
                text += QStringLiteral(" · ") + group.group.heading;
            // The label reads rich text, so a title with an ampersand or an angle bracket must be
            // escaped to show as written.
            block.title->setRichText(text.toHtmlEscaped());
            // Two text lines and 2 to spare: at a line height of 15 the heading grows to 32 at
            // most.
            block.title->setMaximumHeight(2 * block.title->fontMetrics().height() + 2);
            heading->addWidget(block.title, 1);
            m_column->addWidget(block.heading);
            block.panel = new RowsPanel(pieces, dividerIndents, this);
            m_column->addWidget(block.panel);
            // A widget rather than layout spacing, so that it vanishes with its block. Between a
            // panel and the next heading it makes 8 + 8 + 8 = 24, against 8 between a heading and
            // its panel.
            block.gap = new QWidget(this);
            block.gap->setFixedHeight(blockGap);
            m_column->addWidget(block.gap);
            block.heading->hide();
            block.panel->hide();
            block.gap->hide();
            m_blocks.push_back(std::move(block));
        }
    m_nothing = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1, this);
    m_nothing->setAlignment(Qt::AlignCenter);
    m_nothing->hide();
    m_column->addWidget(m_nothing);
    // Takes up the spare height, so that the shown blocks stay together at the top.
    m_column->addStretch(1);
}

void SettingsSearchResults::setSearchText(const QString &searchText)
{
    m_searchText = searchText;
    // With an empty text the hits stay empty, and the loop below hides each block there is.
    m_hits.clear();
    if (!searchText.isEmpty()) {
        if (!m_built)
            buildBlocks();
        m_hits = searchSettings(m_index, searchText);
    }
    // The hits in page order match the blocks in page order.
    std::size_t next = 0;
    for (Block &block : m_blocks) {
        const SettingsSearchHit *hit = nullptr;
        // A hit is used up only when section, heading and first key all agree; otherwise the block
        // is hidden and the hit waits for a later one. With hits for the first and third blocks,
        // the second leaves next at 1 and the third takes it. The key tells apart groups of one
        // section that have the same heading, such as two with none.
        if (next < m_hits.size() && m_hits[next].section == block.section &&
            m_hits[next].groupHeading == block.groupHeading && !m_hits[next].rows.empty() &&
            block.keys.contains(m_hits[next].rows.front().key))
            hit = &m_hits[next++];
        bool anyShown = false;
        for (int i = 0; i < block.rows.size(); ++i) {
            bool shown = false;
            if (hit)
                for (const SettingsEntry &entry : hit->rows)
                    if (entry.key == block.keys.at(i)) {
                        shown = true;
                        break;
                    }
            // Hidden rows keep their old marks until a search finds them again, which saves
            // marking texts nobody sees.
            if (shown)
                block.rows.at(i)->setSearchText(searchText);
            block.rows.at(i)->setVisible(shown);
            // The divider above row i needs that row and some earlier one shown. With the first
            // and third of three rows shown, the third has its divider and the second has none.
            if (i > 0)
                block.panel->setDividerShown(i, shown && anyShown);
            anyShown = anyShown || shown;
        }
        block.heading->setVisible(anyShown);
        block.panel->setVisible(anyShown);
        block.gap->setVisible(anyShown);
    }
    // Null until the first search text that is not empty has built the blocks.
    if (m_nothing) {
        const bool nothing = !searchText.isEmpty() && m_hits.empty();
        if (nothing)
            m_nothing->setRichText(m_texts.settings().search().nothing({.text = searchText}).toHtmlEscaped());
        m_nothing->setVisible(nothing);
    }
}

QList<SettingsResultRow *> SettingsSearchResults::resultRows() const
{
    // isHidden() reads the row's own flag, so the rows found count even while the page around them
    // is not on screen.
    QList<SettingsResultRow *> shown;
    for (const Block &block : m_blocks)
        for (SettingsResultRow *row : block.rows)
            if (!row->isHidden())
                shown.append(row);
    return shown;
}

QList<WrappedLabel *> SettingsSearchResults::headings() const
{
    QList<WrappedLabel *> shown;
    for (const Block &block : m_blocks)
        if (!block.heading->isHidden())
            shown.append(block.title);
    return shown;
}

WrappedLabel *SettingsSearchResults::nothingFound() const
{
    return m_nothing && !m_nothing->isHidden() ? m_nothing : nullptr;
}

} // namespace quorvel
