#include "app/keywords/numbers/phrases_added_feed.h"

#include "app/core/db/keyword_stores.h"
#include "app/keywords/scans/scan_engine.h"

#include <QPointer>

namespace quorvel {

namespace {

void reportKeywords(PhrasesAddedFeed &feed, const TrackedApp &app, const std::vector<TrackedKeyword> &keywords)
{
    QStringList phrases;
    QStringList ids;
    for (const TrackedKeyword &keyword : keywords) {
        ids << keyword.uid;
        if (!phrases.contains(keyword.phrase))
            phrases << keyword.phrase;
    }
    if (!ids.isEmpty())
        feed.report(app, phrases, ids);
}

QCoro::Task<void> reportScanned(QPointer<PhrasesAddedFeed> feed, KeywordsStore *keywords, TrackedApp app,
                                QStringList keywordIds)
{
    const std::vector<TrackedKeyword> all = co_await keywords->loadAppKeywords(app.id);
    if (!feed)
        co_return;
    std::vector<TrackedKeyword> chosen;
    for (const TrackedKeyword &keyword : all)
        if (keywordIds.contains(keyword.uid))
            chosen.push_back(keyword);
    reportKeywords(*feed, app, chosen);
}

// The keywords of the searched pairs that have no reading before today: the scan gave
// them their first one.
QCoro::Task<void> reportFirstSearched(QPointer<PhrasesAddedFeed> feed, KeywordsStore *keywords,
                                      SnapshotsStore *snapshots, TrackedApp app, QStringList searchedKeys,
                                      QString today)
{
    const QSet<QString> searched(searchedKeys.cbegin(), searchedKeys.cend());
    const std::vector<TrackedKeyword> all = co_await keywords->loadAppKeywords(app.id);
    std::vector<TrackedKeyword> candidates;
    QStringList phrases;
    QStringList markets;
    for (const TrackedKeyword &keyword : all)
        if (searched.contains(keyword.phrase + QLatin1Char('|') + keyword.marketCode)) {
            candidates.push_back(keyword);
            phrases << keyword.phrase;
            markets << keyword.marketCode;
        }
    if (candidates.empty())
        co_return;
    const QHash<QString, QString> firstDays = co_await snapshots->firstReadingDays(phrases, markets);
    if (!feed)
        co_return;
    std::vector<TrackedKeyword> first;
    for (const TrackedKeyword &keyword : candidates)
        if (firstDays.value(keyword.phrase + QLatin1Char('|') + keyword.marketCode) == today)
            first.push_back(keyword);
    reportKeywords(*feed, app, first);
}

} // namespace

void PhrasesAddedFeed::followScans(ScanEngine &engine, KeywordsStore &keywords, SnapshotsStore &snapshots)
{
    connect(&engine, &ScanEngine::scanFinished, this,
            [this, engine = &engine, store = &keywords, readings = &snapshots](
                const TrackedApp &app, const QStringList &keywordIds, const QStringList &searchedKeys) {
                if (!keywordIds.isEmpty())
                    reportScanned(QPointer<PhrasesAddedFeed>(this), store, app, keywordIds);
                else if (!searchedKeys.isEmpty())
                    reportFirstSearched(QPointer<PhrasesAddedFeed>(this), store, readings, app, searchedKeys,
                                        engine->todayKey());
            });
}

} // namespace quorvel
