#pragma once

// What a settings search found: per group, a heading of its section's icon and title and
// the group's heading, then a panel of the rows with the matches marked; or, with nothing
// found, a line saying so. Nothing is shown while the search text is empty. The blocks of
// every group are made at the first search and kept: a new search text only shows the
// rows it finds and marks their matches anew.

#include "app/ui/settings_page/settings_search.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

namespace texts {
class Translations;
}

class RowsPanel;
class WrappedLabel;
class SettingsResultRow;

class SettingsSearchResults : public QWidget
{
    Q_OBJECT

public:
    using OpenAction = std::function<void(ESettingsSection section, const QString &rowKey)>;

    SettingsSearchResults(const texts::Translations &texts, const std::vector<SettingsSection> &sections,
                          const QString &searchText, OpenAction openAction, QWidget *parent = nullptr);

    // Shows what another search text finds in the same sections.
    void setSearchText(const QString &searchText);
    QString searchText() const { return m_searchText; }

    const std::vector<SettingsSearchHit> &hits() const { return m_hits; }
    // The rows shown, in order.
    QList<SettingsResultRow *> resultRows() const;
    // One per hit: the section's title and the group's heading.
    QList<WrappedLabel *> headings() const;
    // Null unless nothing was found.
    WrappedLabel *nothingFound() const;

private:
    // One group's heading, panel and rows, made once.
    struct Block
    {
        ESettingsSection section;
        QString groupHeading;
        QWidget *heading = nullptr;
        WrappedLabel *title = nullptr;
        RowsPanel *panel = nullptr;
        QWidget *gap = nullptr;
        QList<QString> keys;
        QList<SettingsResultRow *> rows;
    };

    void buildBlocks();

    const texts::Translations &m_texts;
    // The sections' groups, as the search reads them, built once.
    SettingsSearchIndex m_index;
    OpenAction m_open;
    QString m_searchText;
    std::vector<SettingsSearchHit> m_hits;
    QVBoxLayout *m_column;
    std::vector<Block> m_blocks;
    bool m_built = false;
    WrappedLabel *m_nothing = nullptr;
};

} // namespace quorvel
