/*
 * Turns a finished scan into a report of the phrases that are new to an app. The handler set up in
 * followScans starts one of two coroutines: one looks up the keywords the scan was limited to, the
 * other works out which keywords got their first reading today. Both end in reportOnDay, which
 * remembers the uids for the day before it emits the signal. The second coroutine reads that
 * memory, so a keyword reported earlier in the day is left out.
 */
#include "app/keywords/numbers/phrases_added_feed.h"

#include "app/core/db/keyword_stores.h"
#include "app/keywords/scans/scan_engine.h"

#include <QPointer>

namespace quorvel {

namespace {

// The feed is held by a QPointer because it can be destroyed while the store is read, so it is
// tested after the co_await and before its use. The other values are copies, as the handler's
// arguments may be gone by then.
QCoro::Task<void> reportScanned(QPointer<PhrasesAddedFeed> feed, KeywordsStore *keywords, TrackedApp app,
                                QStringList keywordIds, QString today)
{
    const std::vector<TrackedKeyword> all = co_await keywords->loadAppKeywords(app.id);
    if (!feed)
        co_return;
    std::vector<TrackedKeyword> chosen;
    // An id whose keyword is no longer among those loaded is dropped, and the report follows the
    // loaded order, not that of the ids.
    for (const TrackedKeyword &keyword : all)
        if (keywordIds.contains(keyword.uid))
            chosen.push_back(keyword);
    feed->reportOnDay(app, chosen, today);
}

// The keywords shown that have no reading before today and were not reported today:
// the scan, or a find's look at the store just before it, gave them their first one.
QCoro::Task<void> reportFirstMeasured(QPointer<PhrasesAddedFeed> feed, KeywordsStore *keywords,
                                      SnapshotsStore *snapshots, TrackedApp app, QString today)
{
    const std::vector<TrackedKeyword> all = co_await keywords->loadAppKeywords(app.id);
    if (!feed)
        co_return;
    std::vector<TrackedKeyword> candidates;
    QStringList phrases;
    QStringList markets;
    for (const TrackedKeyword &keyword : all)
        if (!keyword.muted && !feed->wasReported(keyword.uid, today)) {
            // Phrases and markets grow together, so the same index in both belongs to one keyword.
            candidates.push_back(keyword);
            phrases << keyword.phrase;
            markets << keyword.marketCode;
        }
    if (candidates.empty())
        co_return;
    const QHash<QString, QString> firstDays = co_await snapshots->firstReadingDays(phrases, markets);
    if (!feed)
        co_return;
    // The memory is asked a second time, since another report may have run while the first days
    // were awaited.
    std::vector<TrackedKeyword> first;
    for (const TrackedKeyword &keyword : candidates)
        if (firstDays.value(keyword.phrase + QLatin1Char('|') + keyword.marketCode) == today &&
            !feed->wasReported(keyword.uid, today))
            first.push_back(keyword);
    feed->reportOnDay(app, first, today);
}

} // namespace

void PhrasesAddedFeed::reportOnDay(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                   const QString &day)
{
    // Only one day is remembered: the first call with another day empties the set before new uids
    // go in.
    if (day != m_reportedDay) {
        m_reportedDay = day;
        m_reportedIds.clear();
    }
    QStringList phrases;
    QStringList ids;
    for (const TrackedKeyword &keyword : keywords) {
        ids << keyword.uid;
        m_reportedIds.insert(keyword.uid);
        // A phrase tracked in two markets is listed once but brings two uids, so the two lists can
        // differ in length.
        if (!phrases.contains(keyword.phrase))
            phrases << keyword.phrase;
    }
    if (!ids.isEmpty())
        report(app, phrases, ids);
}

void PhrasesAddedFeed::followScans(ScanEngine &engine, KeywordsStore &keywords, SnapshotsStore &snapshots)
{
    // The feed is the context of the connection, which therefore ends with it. The stores are
    // captured as plain pointers and must outlive the coroutines started here.
    connect(&engine, &ScanEngine::scanFinished, this,
            [this, engine = &engine, store = &keywords, readings = &snapshots](
                const TrackedApp &app, const QStringList &keywordIds, const QStringList &searchedKeys) {
                // The day's key is taken as the scan ends, so a wait that runs past midnight does
                // not move the report to the next day.
                if (!keywordIds.isEmpty())
                    reportScanned(QPointer<PhrasesAddedFeed>(this), store, app, keywordIds, engine->todayKey());
                else if (!searchedKeys.isEmpty())
                    reportFirstMeasured(QPointer<PhrasesAddedFeed>(this), store, readings, app, engine->todayKey());
            });
}

} // namespace quorvel
