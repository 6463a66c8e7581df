#include "app/keywords/numbers/phrases_added_feed.h"

#include "app/core/db/keyword_stores.h"
#include "app/keywords/scans/scan_engine.h"

#include <QPointer>

namespace quorvel {

namespace {

QCoro::Task<void> reportScanned(QPointer<PhrasesAddedFeed> feed, KeywordsStore *keywords, TrackedApp app,
                                QStringList keywordIds)
{
    const std::vector<TrackedKeyword> all = co_await keywords->loadAppKeywords(app.id);
    if (!feed)
        co_return;
    QStringList phrases;
    QStringList ids;
    for (const TrackedKeyword &keyword : all)
        if (keywordIds.contains(keyword.uid)) {
            ids << keyword.uid;
            if (!phrases.contains(keyword.phrase))
                phrases << keyword.phrase;
        }
    if (!ids.isEmpty())
        feed->report(app, phrases, ids);
}

} // namespace

void PhrasesAddedFeed::followScans(ScanEngine &engine, KeywordsStore &keywords)
{
    connect(&engine, &ScanEngine::scanFinished, this,
            [this, store = &keywords](const TrackedApp &app, const QStringList &keywordIds) {
                if (!keywordIds.isEmpty())
                    reportScanned(QPointer<PhrasesAddedFeed>(this), store, app, keywordIds);
            });
}

} // namespace quorvel
