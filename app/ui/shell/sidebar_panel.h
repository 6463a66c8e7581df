#pragma once
// The open sidebar: a header with the sidebar toggle and the product's name, the search
// field, the list of folders, groups and apps, and the footer (task status, settings). It reads the shell
// controller and changes data only through it.
#include "app/ui/shell/sidebar_header.h"
#include "app/ui/shell/sidebar_list.h"
#include "app/ui/shell/sidebar_rows.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace quorvel {

class ShellController;

class SidebarPanel : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> toggle; // fold in the row, close the drawer in the drawer
        std::function<void()> closeDrawer; // in the drawer only
        std::function<void()> openSettings;
        std::function<void()> addApp; // none: its entry of the add menu is off
    };

    // Between the list's scroll bar and the panel's right edge.
    static constexpr int scrollBarEdgeSpace = 3;

    SidebarPanel(ShellController *shell, Actions actions, QWidget *parent = nullptr);

    SidebarSearchField *searchField() const { return m_search; }
    // The rows' keys as shown ("app ID", "folder ID", "group KIND"), or the one note.
    QStringList shownKeys() const;
    QString noteText() const;
    QWidget *rowOf(const QString &key) const;
    SidebarList *list() const { return m_list; }

private:
    // Changes of the shell's values are gathered and shown once per turn of the event
    // loop; anything reading the rows first applies what is waiting.
    void scheduleRebuild();
    void rebuildIfStale() const;
    void rebuild();
    QWidget *makePiece(const SidebarRow &row);
    void refreshPiece(QWidget *piece, const SidebarRow &row);
    // The rows without a search, made from the kept rows of the groups the tree's last
    // change left as they were.
    std::shared_ptr<const SidebarRowSet> restingRowSet(const SidebarState &filters);

    ShellController *m_shell;
    Actions m_actions;
    SidebarSearchField *m_search;
    QScrollArea *m_scroll;
    SidebarList *m_list;
    QStringList m_keys;
    QString m_note;
    bool m_stale = false;
    bool m_rebuildPosted = false;
    std::optional<SidebarSearchIndex> m_searchIndex; // made again when the apps or folders change
    // The rows without a search, kept while the index and the filters stay: clearing a
    // search shows them again without working them out.
    struct RestingFilters
    {
        QSet<EStore> hiddenStores;
        std::optional<TrackedApp> draggedApp;
        bool folderDragging = false;
        bool operator==(const RestingFilters &) const = default;
    };
    std::shared_ptr<const SidebarRowSet> m_restingRows;
    RestingFilters m_restingFilters;
    // Each group's rows without a search, for the tree of that number and those filters.
    struct GroupRuns
    {
        quint64 treeRevision = 0;
        QSet<EStore> hiddenStores;
        bool foldersCollapsed = false;
        QHash<AppGroupKey, SharedRowRun> byGroup;
    };
    GroupRuns m_groupRuns;
};

} // namespace quorvel
