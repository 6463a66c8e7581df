#pragma once
// The keywords tab of an open app: waiting while the rows load (or the first load's error
// with Retry), cross-faded into the column once they are; the empty layout (the add line
// over "No keywords yet" or the empty country) and the full one (toolbar with the view bar,
// task strip, filter chips, insights, the chosen view's body or the hidden keywords, and
// the footer under it, floating under glass). The selected row's detail panel follows the
// page's width: beside the column from 1000 wide, floating over it below.
#include "app/core/util/reactive_value.h"
#include "app/keywords/workspace/workspace_scan_actions.h"
#include "app/ui/exchange/keyword_export_dialog.h"
#include "app/ui/keywords/filters_button.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_insights_strip.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/keyword_row_actions.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/workspace/add_popover.h"
#include "app/ui/workspace/keyword_add_line.h"
#include "app/ui/workspace/rival_following.h"
#include "app/ui/workspace/empty_keyword_actions.h"
#include "app/ui/workspace/keyword_adding.h"
#include "app/ui/workspace/ways_to_add_menu.h"
#include "app/ui/workspace/keyword_view_bar.h"
#include "app/ui/workspace/keyword_views.h"
#include "app/ui/workspace/keywords_body_area.h"
#include "app/ui/workspace/typed_phrases.h"
#include "app/ui/workspace/workspace_title_menu.h"

#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QUrl>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class FadeSwitch;
class KeywordsStore;
class NoticeService;
struct KeywordRowServices;
class WorkspaceController;
class WorkspaceTableHost;

struct KeywordsPageServices
{
    NoticeService *notices = nullptr;
    // The store the row actions and the detail panel write through; none: they do nothing.
    KeywordsStore *keywords = nullptr;
    std::function<void(const QUrl &)> openUrl;
    AddPhrasesCall add;
    // The filters strip's open state and its saving (which throws when it cannot).
    ReactiveValue<bool> *filtersOpen = nullptr;
    std::function<void(bool)> saveFiltersOpen;
    std::function<void(const QString &taskId)> stopTask;
    // What the header's title menu writes through.
    WorkspaceTitleServices title;
    // The header's scan control: the open app's scans and their stop.
    WorkspaceScanServices scan;
    // Following the apps of a phrase's results from the detail panel.
    RivalFollowing rivals;
    // Finds and brings of keywords, besides typing them.
    KeywordAddingServices adding;
    // The picked rows' scan and bring; the store's search hints of a text in a market.
    std::function<std::optional<TaskRecord>(const TrackedApp &, const std::vector<TrackedKeyword> &)> queueScan;
    std::function<std::optional<TaskRecord>(const TrackedApp &, const std::vector<TrackedKeyword> &,
                                            const QStringList &)>
        queueKeywordBring;
    std::function<QCoro::Task<QStringList>(QString query, QString marketCode)> fetchHints;
    // The numbers menu's modules for the store, and asking one for the app's numbers
    // (again: its stored answers are asked anew); none: the module items stay off.
    std::function<std::vector<NumberModuleEntry>(EStore store)> numberModules;
    std::function<void(const TrackedApp &app, const QString &moduleId, bool again)> askModule;
    // The verdict rules in force (bars and calibration); none: the settings' bars alone.
    std::function<VerdictRules()> rules;
    // The keyword export and the imports of files and pasted tables.
    KeywordExchangeServices exchange;
};

class KeywordsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int besideFrom = 1000;
    static constexpr int besideWidth = 404;
    static constexpr int floatingWidth = 388;
    static constexpr int panelMargin = 16;
    static constexpr int compactBelow = 900;

    enum class Layout { waiting, failed, empty, full };

    KeywordsPage(WorkspaceController &controller, KeywordsPageServices services, QWidget *parent = nullptr);
    ~KeywordsPage() override;

    Layout layoutShown() const { return m_layout; }
    QWidget *column() const { return m_column; }
    // Cross-fades the placeholder of a load and the column.
    FadeSwitch *readySwitch() const { return m_ready; }
    QWidget *toolbar() const { return m_toolbar; }
    KeywordViewBar *viewBar() const { return m_viewBar; }
    bool toolbarCompact() const { return m_compact; }
    QLineEdit *searchField() const { return m_search; }
    FiltersButton *filtersButton() const { return m_filtersButton; }
    AddPopover *addPopover() const { return m_popover; }
    // The add line of the empty layout, or of the open popover.
    KeywordAddLine *addLine() const;
    KeywordTableView *table() const { return m_table; }
    QWidget *emptyState() const { return m_emptyState; }
    // The ways-to-add menu of the toolbar, or of the empty layout's add line.
    WaysToAddMenu *waysToAddMenu() const;
    EmptyKeywordActions *emptyActions() const { return m_emptyActions; }
    QWidget *footer() const { return m_footer; }
    QWidget *hiddenList() const { return m_hidden; }
    // The body of a view this version lacks, while it is chosen.
    QWidget *missingView() const { return m_missingView; }
    // The bodies of the views, the shown one current; null before the full layout.
    KeywordViewStack *views() const { return m_views; }
    KeywordsBodyArea *bodyArea() const { return m_bodyArea; }
    QWidget *detailPanel() const { return m_detail; }
    bool detailFloats() const { return width() < besideFrom; }
    bool reopenAdd() const { return m_reopenAdd; }
    // The columns of the table shown, and those the room the table has now would give.
    std::shared_ptr<const KeywordListColumns> shownColumns() const { return m_columns; }
    std::shared_ptr<const KeywordListColumns> listColumns(bool grouped) const;
    // Without the history when the columns made of them draw no trend (it is a large copy).
    KeywordListColumnsInputs listColumnsInputs(bool grouped) const;
    // The shown lines' trends read the history again (a scan's new places).
    void refillTrends();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Builds the list again when the trend's room came or went.
    void followTrendRoom();
    Layout wantedLayout() const;
    bool showsNoKeywords() const;
    void refresh();
    void rebuildColumn();
    void showReady(bool ready);
    void buildFailed();
    void buildEmpty();
    void buildFull();
    void rebuildBody();
    // The list's table is the body shown.
    bool listShown() const;
    // A view kept once built (top apps, by country, history, the map), and its new rows.
    QWidget *buildKeptView(EKeywordView view);
    void showKeptRows(EKeywordView view);
    // Opens a closed phrase group of the list, closes an open one.
    void toggleGroup(const QString &key);
    // Other shown rows: into the table that stands where it can take them, else a new body.
    void showShownRows();
    // The workspace's groups as the table takes them; none while the rows are not grouped.
    std::optional<std::vector<KeywordTableGroup>> tableGroups() const;
    void rebuildTaskStrip();
    void rebuildToolbarActions();
    void updateDetail();
    void layOut();
    KeywordAddInputs addInputs();
    KeywordRowServices rowServices();
    void runRowAction(KeywordRowAction action, const std::vector<KeywordRow> &rows);
    void showRowMenu(const QPoint &globalPosition, const std::vector<KeywordRow> &rows);
    void updateDetailHistory();
    // The keyword's chart over the page, on the given kind (else rank; volume for an idea).
    void openKeywordChart(const KeywordRow &row, std::optional<HistoryMetric> metric = std::nullopt);
    void clearColumn();
    WaysToAddInputs waysInputs();
    // The export dialog's rows and columns for the picked rows.
    KeywordExportRequest exportRequest(std::vector<KeywordRow> picked) const;
    EmptyKeywordActionsInputs emptyActionsInputs();
    void findKeywords(FindKeywordsScope scope);
    void bringKeywords(const QString &source, const QStringList &targets);
    void openStoreHints();

    WorkspaceController &m_controller;
    KeywordsPageServices m_services;
    WorkspaceTableHost *m_host = nullptr;
    KeywordTargetState m_targets;
    QString m_searchText;
    bool m_reopenAdd = false;
    bool m_compact = false;
    Layout m_layout = Layout::waiting;
    bool m_built = false;
    FadeSwitch *m_ready = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QPointer<QWidget> m_toolbar;
    QPointer<KeywordViewBar> m_viewBar;
    QPointer<QLineEdit> m_search;
    QPointer<FiltersButton> m_filtersButton;
    QPointer<AddPopover> m_popover;
    QPointer<KeywordAddLine> m_emptyAddLine;
    QPointer<WaysToAddMenu> m_emptyWays;
    QPointer<WaysToAddMenu> m_toolbarWays;
    QPointer<EmptyKeywordActions> m_emptyActions;
    QPointer<QWidget> m_taskSlot;
    QPointer<QWidget> m_taskStrip;
    QPointer<KeywordInsightsStrip> m_insights;
    QPointer<KeywordsBodyArea> m_bodyArea;
    QPointer<KeywordViewStack> m_views;
    QPointer<KeywordTableView> m_table;
    // The columns of the table shown, shared by its header and its lines.
    std::shared_ptr<const KeywordListColumns> m_columns;
    bool m_columnsGrouped = false;
    QPointer<QWidget> m_hidden;
    QPointer<QWidget> m_missingView;
    KeywordPicks m_menuPicks;
    // The phrase groups the user opened in the list; the list starts with all closed.
    QSet<QString> m_openGroups;
    QPointer<QWidget> m_emptyState;
    QPointer<QWidget> m_footer;
    QPointer<QWidget> m_detail;
    QString m_detailKey;
    // The selected row's numbers day by day, as the detail panel draws them.
    ReactiveValue<std::optional<std::vector<HistoryPoint>>> m_detailHistory;
};

} // namespace quorvel
