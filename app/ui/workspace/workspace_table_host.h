#pragma once
// The keyword table's host over an open app's controller: the selection is the
// controller's selected row, the picks are its keyword workspace's.
#include "app/ui/keywords/keyword_table_host.h"

#include <functional>

namespace quorvel {

class WorkspaceController;

class WorkspaceTableHost : public KeywordTableHost
{
    Q_OBJECT
public:
    explicit WorkspaceTableHost(WorkspaceController &controller, QObject *parent = nullptr);

    std::optional<QString> selectedRowKey() const override;
    bool isPicked(const QString &rowKey) const override;
    bool isAllMarketsView() const override;
    bool isIdeaOpen() const override;
    std::optional<QString> meaningToShow(const KeywordRow &row) const override;

    void selectRow(const std::optional<KeywordRow> &row) override;
    void togglePickedRows(const QStringList &rowKeys) override;
    void pickRowRange(const QStringList &shownOrder, const QStringList &rowKeys) override;
    void togglePickAll() override;
    void showRowMenu(const QPoint &globalPosition, const std::vector<KeywordRow> &rows) override;
    void toggleStarred(const std::vector<DBKeywordItem> &keywords) override;
    void copyPhrases(const std::vector<KeywordRow> &rows) override;
    QWidget *headerCell(KeywordHeaderColumn column, const QString &label) override;

    // What the page does for the row menu, the star and a line's copy button.
    void setRowActions(std::function<void(const QPoint &, const std::vector<KeywordRow> &)> showMenu,
                       std::function<void(const std::vector<KeywordRow> &)> toggleStar,
                       std::function<void(const std::vector<KeywordRow> &)> copyPhrases);

private:
    std::function<void(const QPoint &, const std::vector<KeywordRow> &)> m_showMenu;
    std::function<void(const std::vector<KeywordRow> &)> m_toggleStar;
    std::function<void(const std::vector<KeywordRow> &)> m_copyPhrases;
    WorkspaceController &m_controller;
};

} // namespace quorvel
