/*
 * Answers the keyword table's questions from the workspace controller and sends the table's
 * gestures back to it. It keeps no selection or picks of its own: reads go to the controller's
 * values, writes go through selectRow() or changeWorkspacePicks(), and the controller's change
 * signals are passed on as the host's single changed signal. The row menu, star and copy actions
 * are handed on to functions given through setRowActions(), and until those are set these gestures
 * do nothing.
 */
#include "app/ui/workspace/workspace_table_host.h"

#include "app/keywords/workspace/workspace_controller.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/keywords/keyword_header_cell.h"
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/workspace_table_bridge.h"

namespace quorvel {

WorkspaceTableHost::WorkspaceTableHost(WorkspaceController &controller, QObject *parent)
    : KeywordTableHost(parent)
    , m_controller(controller)
{
    connect(&controller.selectedRow, &SharedValueBase::changed, this, &KeywordTableHost::changed);
    connect(&controller.allMarkets, &SharedValueBase::changed, this, &KeywordTableHost::changed);
    connect(&controller.keywords(), &KeywordWorkspace::pickedRowsChanged, this, &KeywordTableHost::changed);
}

std::optional<QString> WorkspaceTableHost::selectedRowKey() const
{
    // Holding the shared pointer in a local keeps the row alive while its uid is read, even if the
    // controller's selection is replaced.
    const std::shared_ptr<const KeywordRow> row = m_controller.selectedRow.value();
    return row ? std::optional<QString>(row->keyword.uid) : std::nullopt;
}

bool WorkspaceTableHost::isPicked(const QString &rowKey) const
{
    return m_controller.keywords().pickedRows().contains(rowKey);
}

bool WorkspaceTableHost::isAllMarketsView() const
{
    return m_controller.allMarkets.value();
}

bool WorkspaceTableHost::isIdeaOpen() const
{
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    return app && app->kind == EAppKind::idea;
}

std::optional<QString> WorkspaceTableHost::meaningToShow(const KeywordRow &) const
{
    return std::nullopt; // meanings show once the meanings column is wired in
}

void WorkspaceTableHost::selectRow(const std::optional<KeywordRow> &row)
{
    // Only the uid is handed over, the same key that selectedRowKey() returns, and no row is
    // passed on as no key.
    m_controller.selectRow(row ? std::optional<QString>(row->keyword.uid) : std::nullopt);
}

void WorkspaceTableHost::togglePickedRows(const QStringList &rowKeys)
{
    changeWorkspacePicks(m_controller.keywords(), [&](KeywordPicks &picks) { picks.togglePickedRows(rowKeys); });
}

void WorkspaceTableHost::pickRowRange(const QStringList &shownOrder, const QStringList &rowKeys)
{
    changeWorkspacePicks(m_controller.keywords(),
                         [&](KeywordPicks &picks) { picks.pickRowRange(shownOrder, rowKeys); });
}

void WorkspaceTableHost::togglePickAll()
{
    // Works on the rows the workspace shows now, so rows that are not shown are left out of the
    // list given to the toggle.
    QStringList shown;
    for (const KeywordRow &row : m_controller.keywords().shownRows())
        shown.append(row.keyword.uid);
    changeWorkspacePicks(m_controller.keywords(), [&](KeywordPicks &picks) { picks.toggleAllPickedRows(shown); });
}

void WorkspaceTableHost::setRowActions(std::function<void(const QPoint &, const std::vector<KeywordRow> &)> showMenu,
                                       std::function<void(const std::vector<KeywordRow> &)> toggleStar,
                                       std::function<void(const std::vector<KeywordRow> &)> copyPhrases)
{
    // The three are replaced together, so a caller that passes an empty function switches that
    // action off.
    m_showMenu = std::move(showMenu);
    m_toggleStar = std::move(toggleStar);
    m_copyPhrases = std::move(copyPhrases);
}

void WorkspaceTableHost::showRowMenu(const QPoint &globalPosition, const std::vector<KeywordRow> &rows)
{
    if (m_showMenu)
        m_showMenu(globalPosition, rows);
}

void WorkspaceTableHost::toggleStarred(const std::vector<DBKeywordItem> &keywords)
{
    if (!m_toggleStar)
        return;
    // The rows of the keywords, as the star action takes rows.
    std::vector<KeywordRow> rows;
    // Matches by uid and follows the order of the keywords, not of the table. For keywords b, x, a
    // and loaded rows a, b, c the result is b, a: x has no loaded row and is left out. While no
    // table is loaded, the action still runs, with an empty list.
    if (const auto table = m_controller.loadedKeywords.value())
        for (const DBKeywordItem &keyword : keywords)
            for (const KeywordRow &row : table->rows)
                if (row.keyword.uid == keyword.uid)
                    rows.push_back(row);
    m_toggleStar(rows);
}

void WorkspaceTableHost::copyPhrases(const std::vector<KeywordRow> &rows)
{
    if (m_copyPhrases)
        m_copyPhrases(rows);
}

QWidget *WorkspaceTableHost::headerCell(KeywordHeaderColumn column, const QString &label)
{
    // The choice has two ways: a column other than the keyword one gets the market header.
    return keywordHeaderCell(m_controller.keywords(), label,
                             column == KeywordHeaderColumn::keyword ? KeywordColumn::keyword : KeywordColumn::market,
                             {}, false);
}

} // namespace quorvel
