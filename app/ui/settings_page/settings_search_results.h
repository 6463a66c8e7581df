#pragma once

// What a settings search found: per group, a heading of its section's icon and title and
// the group's heading, then a panel of the rows with the matches marked; or, with nothing
// found, a line saying so. Nothing is shown while the search text is empty.

#include "app/ui/settings_page/settings_search.h"

#include <QWidget>

namespace quorvel {

namespace texts {
class Translations;
}

class WrappedLabel;
class SettingsResultRow;

class SettingsSearchResults : public QWidget
{
    Q_OBJECT

public:
    using OpenAction = std::function<void(ESettingsSection section, const QString &rowKey)>;

    SettingsSearchResults(const texts::Translations &texts, const std::vector<SettingsSection> &sections,
                          const QString &searchText, OpenAction openAction, QWidget *parent = nullptr);

    const std::vector<SettingsSearchHit> &hits() const { return m_hits; }
    QList<SettingsResultRow *> resultRows() const { return m_rows; }
    // One per hit: the section's title and the group's heading.
    QList<WrappedLabel *> headings() const { return m_headings; }
    // Null unless nothing was found.
    WrappedLabel *nothingFound() const { return m_nothing; }

private:
    std::vector<SettingsSearchHit> m_hits;
    QList<SettingsResultRow *> m_rows;
    QList<WrappedLabel *> m_headings;
    WrappedLabel *m_nothing = nullptr;
};

} // namespace quorvel
