#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/records/domain_records.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/directions/top_rivals.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/overview/attention_items.h"
#include "app/keywords/overview/market_order.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class ListingsStore;
class NoticeService;
class WorkspaceController;

// What the overview of one app takes from the services. The listings may be null in a
// test that needs none; the rules and the day fall back to the built-in ones.
struct OverviewServices
{
    NoticeService *notices = nullptr;
    ListingsStore *listings = nullptr;
    std::function<VerdictRules()> verdictRules;
    std::function<QString()> today; // today's day key
};

// The figures of one app's overview page over its workspace: the report of the chosen
// period, the per-market summaries, what needs attention, the apps most often in front,
// and the page's own choices. Every change of the workspace's rows, history or market
// recomputes once per turn of the event loop. Made by the page and disposed with it.
class OverviewPageController : public QObject
{
    Q_OBJECT
public:
    static constexpr int topRivalsShown = 5;

    OverviewPageController(WorkspaceController &workspace, OverviewServices services, QObject *parent = nullptr);
    ~OverviewPageController() override;

    // Days compared: 0 (since the scan before), 7 or 30.
    ReactiveValue<int> overviewPeriod{0};
    // The report of the rows in scope; a new object on every recompute.
    ReactiveValue<std::shared_ptr<const HistoryReport>> summary{std::make_shared<const HistoryReport>()};
    // Of every unmuted row of the app, by market code.
    ReactiveValue<std::map<QString, HistorySummary>> marketSummaries;
    ReactiveValue<std::vector<AttentionItem>> listingIssues;
    ReactiveValue<std::vector<TopRival>> topRivals;
    ReactiveValue<EMarketColumn> countryOrder{EMarketColumn::country};
    ReactiveValue<bool> countryOrderAscending{true};
    // The keyword id picked in one of the page's keyword lists.
    ReactiveValue<std::optional<QString>> focusedPhrase;

    WorkspaceController &workspace() const { return m_workspace; }
    const OverviewServices &services() const { return m_services; }
    const QHash<QString, StoreListing> &listingsByMarketCode() const { return m_listings; }
    // The verdict rules in force (the built-in ones without the services).
    VerdictRules verdictRules() const { return m_services.verdictRules ? m_services.verdictRules() : VerdictRules{}; }
    // Today's day key as the services give it (empty without them).
    QString today() const { return m_services.today ? m_services.today() : QString(); }

    // A different period recomputes; the same one does nothing.
    void setOverviewPeriod(int days);
    // A press on a countries column: the sort column flips its direction, another one
    // becomes the sort column in its starting direction.
    void pressCountryColumn(EMarketColumn column);
    // The app's markets in the countries table's order.
    QStringList sortedMarkets() const;
    // Picks the row's keyword and selects it in the workspace; pressed again while it is
    // still selected, clears the selection and keeps the pick.
    void toggleKeywordSelection(const KeywordRow &row);

    // Queues one recompute for the next turn of the event loop.
    void scheduleRecompute();
    // Reads the app's stored listings of its markets and recomputes; a failure is an
    // error notice and leaves the listings as they were.
    QCoro::Task<void> reloadListings();
    // How many recomputes ran (each publishes every value).
    int recomputeCount() const { return m_recomputes; }
    bool isDisposed() const { return m_disposed; }
    void dispose();

signals:
    void recomputed();

private:
    void recompute();
    void onListingSaved(const StoreListing &listing);

    WorkspaceController &m_workspace;
    OverviewServices m_services;
    DisposablesRegistry m_registry;
    QHash<QString, StoreListing> m_listings;
    bool m_recomputeScheduled = false;
    bool m_disposed = false;
    int m_recomputes = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel
