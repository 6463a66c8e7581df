#pragma once

#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/rivals/rival_columns.h"
#include "app/keywords/workspace/rank_standing.h"
#include "app/ui/tasks/drawn_label.h"
#include "app/ui/store_widgets/app_card_menu.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {

class WorkspaceController;

// The card a followed competitor's stored row gives.
AppCard rivalCardOf(const DBRivalItem &record);
// The place of the store id in the row's results, from 1, or none.
std::optional<int> rivalRankOf(const KeywordRow &row, const QString &storeId);
// "···" for a row never searched, "–" where the rival is absent, else "#" and its place.
QString rivalCellText(const KeywordRow &row, const QString &storeId);
// The rival stands before the app: placed, and the app is not or lower.
bool rivalOutranks(const KeywordRow &row, const QString &storeId);

// Keywords down, the open app's place and one column per followed competitor across at
// the right, as many as the width holds; the rest are paged with the arrows of the last
// header cell, the first shown being the workspace's shared rivalColumnOffset. A
// competitor's place before the app's is tinted. Painted, so a long list costs one widget;
// only the competitors' heads are widgets, each opening its app's card menu.
class RivalRankTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 40;
    static constexpr int rowHeight = 36;
    static constexpr int sidePadding = 18;

    RivalRankTable(WorkspaceController &workspace, int labelWidth, QWidget *parent = nullptr);

    void setRows(std::vector<KeywordRow> rows);
    void setRivals(std::vector<KeywordStanding> rivals);
    // A press on a row's keyword.
    void setRowAction(std::function<void(const KeywordRow &)> action) { m_rowAction = std::move(action); }
    // What a competitor's head menu runs and reaches.
    void setFollowing(std::function<void(const AppCard &)> follow, std::function<void(const AppCard &)> unfollow,
                      AppCardMenuServices services);
    // The card menus of the competitors' heads, in column order; those off the page hidden.
    const QList<AppCardMenu *> &headMenus() const { return m_heads; }
    // The labels of the last paint.
    const std::vector<DrawnLabel> &drawnLabels() const { return m_drawn; }

    RivalColumnWindow window() const;
    int rowCount() const { return int(m_rows.size()); }
    // Column 0 is the open app's; 1 on the rivals shown.
    QRect cellRect(int row, int shownColumn) const;
    QRect backRect() const;
    QRect nextRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The keyword cell: the width the app cells and the pager leave, never less than the
    // label width given, so that the columns line up with the charts' table below.
    int labelCellWidth() const;
    int columnsLeft() const;
    void refit();
    void rebuildHeads();
    void placeHeads();

    WorkspaceController &m_workspace;
    int m_labelWidth;
    std::vector<KeywordRow> m_rows;
    std::vector<KeywordStanding> m_rivals;
    std::function<void(const KeywordRow &)> m_rowAction;
    std::function<void(const AppCard &)> m_follow;
    std::function<void(const AppCard &)> m_unfollow;
    AppCardMenuServices m_services;
    QList<AppCardMenu *> m_heads;
    std::vector<DrawnLabel> m_drawn;
};

} // namespace quorvel
