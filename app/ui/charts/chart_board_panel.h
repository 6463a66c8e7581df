#pragma once

#include "app/keywords/charts/chart_view.h"
#include "app/ui/charts/chart_board_row.h"
#include "app/ui/store_widgets/app_card_menu.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QScrollArea;

namespace quorvel {

class ChartsController;
class MarketLabel;
class OwnPlaceChip;
class SegmentedChoice;

namespace texts {
class Translations;
}

// A board line's subtitle: "this app" or "your competitor", the developer, the rating and
// the app's size, those that apply, joined by " · ".
QString chartBoardSubtitle(const AppCard *card, bool own, bool followed, const texts::Translations &translations);

// The apps of the selected chart as its latest reading lists them, with their change
// since the day compared, then the apps that fell out: one row each, in the app card menu
// of its app (follow or unfollow it, its store page, track it).
class ChartBoardList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = ChartBoardRow::rowHeight;

    ChartBoardList(ChartsController &controller, QWidget *parent = nullptr);

    // What the menus' follow and unfollow entries run, and what their other entries reach.
    void setFollowing(std::function<void(const AppCard &)> follow, std::function<void(const AppCard &)> unfollow);
    void setMenuServices(AppCardMenuServices services);

    int rowCount() const { return int(m_lines.size()); }
    QRect rowRect(int index) const { return QRect(0, index * rowHeight, width(), rowHeight); }
    // The row of a line and its menu once made: the lines in view and a few beyond are;
    // null for the others.
    ChartBoardRow *row(int index) const;
    AppCardMenu *rowMenu(int index) const;
    // Makes the rows of the lines in view that are not made yet.
    void fillShown();
    // The line of the store id, or -1.
    int rowOf(const QString &storeId) const;
    QString storeIdAt(int index) const { return m_lines.at(size_t(index)).storeId; }
    std::optional<int> placeAt(int index) const { return m_lines.at(size_t(index)).place; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void rebuildRows();
    AppCardMenu *makeRow(int index);

    ChartsController &m_controller;
    std::vector<ChartEntry> m_lines;
    std::vector<AppCardMenu *> m_menus; // by line, null until made
    std::function<void(const AppCard &)> m_follow;
    std::function<void(const AppCard &)> m_unfollow;
    AppCardMenuServices m_services;
};

// The board panel: its header (the chart's category and kind, the open app's place chip
// that brings its line into view, the chart's market), the line of the days read and
// compared, the filters and the scrolling list of the chart's apps.
class ChartBoardPanel : public QWidget
{
    Q_OBJECT
public:
    ChartBoardPanel(ChartsController &controller, QWidget *parent = nullptr);

    ChartBoardList *list() const { return m_list; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *title() const { return m_title; }
    QLabel *dayLine() const { return m_line; }
    OwnPlaceChip *placeChip() const { return m_placeChip; }
    MarketLabel *marketLabel() const { return m_market; }
    // The filters offered for the chart shown, each with its count; null without a chart.
    SegmentedChoice *filterStrip() const { return m_filters; }
    // Scrolls the open app's line into view; false when the chart does not hold it.
    bool showOpenApp();

private:
    void reload();
    void refreshFilters();
    // Each chart and filter keeps its own scroll position.
    QString scrollKey() const;

    ChartsController &m_controller;
    QScrollArea *m_filterArea;
    SegmentedChoice *m_filters = nullptr;
    std::map<QString, int> m_scrollOf;
    QString m_shownKey;
    QLabel *m_title;
    QLabel *m_line;
    OwnPlaceChip *m_placeChip;
    MarketLabel *m_market;
    QScrollArea *m_scroll;
    ChartBoardList *m_list;
};

} // namespace quorvel
