/*
 * Keeps the values of the overview page in step with the workspace. Changes to the rows, the
 * history, the market or the numbers state queue a recompute, which rebuilds the summaries, the
 * attention items and the top rivals. Stored listings are loaded apart and asynchronously; once
 * they arrive, they queue a recompute of their own. A new period is worked out at once. After
 * dispose, m_disposed holds back new work and the shared m_alive flag stops a load that is still
 * waiting.
 */
#include "app/keywords/overview/overview_page_controller.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/apps/stored_listings.h"
#include "app/keywords/workspace/workspace_controller.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace quorvel {

OverviewPageController::OverviewPageController(WorkspaceController &workspace, OverviewServices services,
                                               QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_services(std::move(services))
{
    for (SharedValueBase *value :
         std::initializer_list<SharedValueBase *>{&overviewPeriod, &summary, &marketSummaries, &listingIssues,
                                                  &topRivals, &countryOrder, &countryOrderAscending, &focusedPhrase})
        m_registry.add(value);

    // The focus belongs to the selected row: when another row or none is selected, it is cleared.
    m_registry.add(
        watchSharedValue(m_workspace.selectedRow, this, [this](const std::shared_ptr<const KeywordRow> &row) {
            if (!row || row->keyword.uid != focusedPhrase.value())
                focusedPhrase.set(std::nullopt);
        }));
    // The changed value is ignored, as recompute reads the current state itself. Several changes
    // in a row therefore cost one recompute.
    const auto schedule = [this](const auto &) { scheduleRecompute(); };
    m_registry.add(watchSharedValue(m_workspace.loadedKeywords, this, schedule));
    m_registry.add(watchSharedValue(m_workspace.keywordHistory, this, schedule));
    m_registry.add(watchSharedValue(m_workspace.allMarkets, this, schedule));
    m_registry.add(watchSharedValue(m_workspace.marketCode, this, schedule));
    m_registry.add(watchSharedValue(m_workspace.numbersState, this, schedule));
    if (m_services.listings)
        m_registry.add(
            connect(m_services.listings, &ListingsStore::listingSaved, this, &OverviewPageController::onListingSaved));

    reloadListings();
    // Queued without waiting for the listings, so the other numbers can show first.
    scheduleRecompute();
}

OverviewPageController::~OverviewPageController()
{
    dispose();
}

// Runs once, however often it is called; the destructor calls it again after an explicit call.
void OverviewPageController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    m_registry.dispose();
}

// After dispose the value can still be set, but nothing is recomputed.
void OverviewPageController::setOverviewPeriod(int days)
{
    if (!overviewPeriod.set(days) || m_disposed)
        return;
    // The user's choice is worked out at once, ahead of what waits in the event loop (the
    // keyword list's staged work after a switch of market); a recompute already queued
    // is then left out.
    m_recomputeScheduled = false;
    recompute();
}

void OverviewPageController::pressCountryColumn(EMarketColumn column)
{
    // A second press on the same column flips its direction; another column starts in its own.
    // Pressing topTen puts the largest first, pressing it again the smallest.
    if (countryOrder.value() == column) {
        countryOrderAscending.set(!countryOrderAscending.value());
        return;
    }
    countryOrder.set(column);
    countryOrderAscending.set(startsAscending(column));
}

// Without an open app the list is empty. The summaries are those of the last recompute, and a
// market that has none yet is sorted as all zero.
QStringList OverviewPageController::sortedMarkets() const
{
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    return sortMarkets(app ? app->markets : QStringList{}, marketSummaries.value(), countryOrder.value(),
                       countryOrderAscending.value());
}

void OverviewPageController::toggleKeywordSelection(const KeywordRow &row)
{
    const QString &id = row.keyword.uid;
    const std::shared_ptr<const KeywordRow> &selected = m_workspace.selectedRow.value();
    // Both must match before a press deselects: a row selected elsewhere but not focused here gets
    // the focus on the first press.
    if (focusedPhrase.value() == id && selected && selected->keyword.uid == id) {
        m_workspace.selectRow(std::nullopt);
        return;
    }
    // The focus is set before the row, so the watch on selectedRow finds the two equal and leaves
    // the focus alone.
    focusedPhrase.set(id);
    m_workspace.selectRow(id);
}

void OverviewPageController::scheduleRecompute()
{
    if (m_recomputeScheduled || m_disposed)
        return;
    m_recomputeScheduled = true;
    // The call is queued on this object, so Qt drops it if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is down when setOverviewPeriod has already done the work. If a new request
            // raised it again meanwhile, this older call does the work and the newer one finds the
            // flag down.
            if (!m_recomputeScheduled)
                return;
            m_recomputeScheduled = false;
            if (!m_disposed)
                recompute();
        },
        Qt::QueuedConnection);
}

void OverviewPageController::onListingSaved(const StoreListing &listing)
{
    if (listing.appId != m_workspace.appId())
        return;
    // The work may run later, when the controller is gone or disposed, so it holds a guarded
    // pointer and checks both.
    QPointer<OverviewPageController> self = this;
    m_workspace.runWhenActive(QStringLiteral("overview listings"), [self] {
        if (self && !self->m_disposed)
            self->reloadListings();
    });
}

QCoro::Task<void> OverviewPageController::reloadListings()
{
    // A copy, not a reference: the open app can change while the load is waiting.
    const std::optional<TrackedApp> app = m_workspace.openApp.value();
    if (!app || !m_services.listings || m_disposed)
        co_return;
    // Held by the coroutine itself, so the flag can still be read after the wait even if the
    // controller no longer exists. No member may be touched before it is checked.
    const std::shared_ptr<bool> alive = m_alive;
    NoticeService *notices = m_services.notices;
    try {
        QHash<QString, StoreListing> listings = co_await listingsByMarket(*m_services.listings, app->id, app->markets);
        if (!*alive)
            co_return;
        // Replaced only after a full load; a failed one shows a notice and leaves the earlier
        // listings in place.
        m_listings = std::move(listings);
        scheduleRecompute();
    } catch (const std::exception &error) {
        if (*alive && notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

void OverviewPageController::recompute()
{
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    const std::shared_ptr<const KeywordTable> &table = m_workspace.loadedKeywords.value();
    // Until the numbers, the app and the table are all there, the values published before stay as
    // they are, and the run is not counted.
    if (!m_workspace.numbersState.value() || !app || !table)
        return;
    ++m_recomputes;

    const bool everyMarket = m_workspace.allMarkets.value();
    const QString &market = m_workspace.marketCode.value();
    // The rows are copied only where some must be left out: the table's own rows when
    // none is muted, and the active rows themselves when every market is in view.
    const bool anyMuted =
        std::any_of(table->rows.begin(), table->rows.end(), [](const KeywordRow &row) { return row.keyword.muted; });
    // Both lists are declared outside the branches because `active` and `inScope` refer to them
    // until the end. With 3 of 200 rows muted, `unmuted` holds 197.
    std::vector<KeywordRow> unmuted;
    std::vector<KeywordRow> ofMarket;
    if (anyMuted) {
        unmuted.reserve(table->rows.size());
        for (const KeywordRow &row : table->rows)
            if (!row.keyword.muted)
                unmuted.push_back(row);
    }
    const std::vector<KeywordRow> &active = anyMuted ? unmuted : table->rows;
    if (!everyMarket)
        for (const KeywordRow &row : active)
            if (row.keyword.marketCode == market)
                ofMarket.push_back(row);
    const std::vector<KeywordRow> &inScope = everyMarket ? active : ofMarket;
    const VerdictRules rules = m_services.verdictRules ? m_services.verdictRules() : VerdictRules{};
    const int period = overviewPeriod.value();
    const KeywordHistory &history = m_workspace.keywordHistory.value();

    // The summaries per market are built from the active rows of every market, whatever the scope.
    // When all markets are in view the same report also serves as the summary; otherwise a second
    // one is built from the rows in scope.
    auto all = std::make_shared<HistoryReport>(buildKeywordHistoryReport(history, period, active, rules));
    marketSummaries.set(all->perMarket);
    if (everyMarket)
        summary.set(all);
    else
        summary.set(std::make_shared<const HistoryReport>(buildKeywordHistoryReport(history, period, inScope, rules)));

    // Before the first load ends m_listings is empty, so only the scan and verdict items can
    // appear.
    listingIssues.set(buildAttentionItems(m_listings, inScope, m_workspace.marketsInScope(), today()));

    QSet<QString> own;
    if (app->storeId)
        own.insert(*app->storeId);
    topRivals.set(topRivalsFromResults(topRivalsShown, inScope, own, app->developer));
    // Sent last, so that a listener finds all values from the same run.
    emit recomputed();
}

} // namespace quorvel
