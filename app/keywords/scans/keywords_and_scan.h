#pragma once

#include "app/keywords/finding/find_keywords_queue.h"
#include "app/keywords/scans/scan_engine.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// What one request for new keywords and their scan queued: the scan (a new task or the
// equal one already in flight) and the find, none when every market had one in flight.
struct ScanRequestOutcome
{
    std::optional<TaskRecord> scanTask;
    std::optional<TaskRecord> findTask;
};

// Find new keywords of an app in some markets, then scan them.
struct KeywordsAndScanRequest
{
    TrackedApp app;
    QStringList markets;
    // Queues the shaping of an idea; called after the room check, before the find. The
    // caller binds it to the app, the context's text and the origin. Empty: no shaping.
    std::function<void()> shapeIdea;
    // The find's options; their origin is the scan's too.
    FindKeywordsOptions find;
    // The app the request started from (an idea made from a store app), for the shaping.
    std::optional<TrackedApp> context;
};

// In this order: no markets gives none and checks nothing; a full queue throws
// TaskQueueFullError before anything is queued; the shaping; the find of the markets no
// find of the app covers yet; a whole-app scan of all the given markets that waits for
// that find. The find takes the last free place: a scan waiting for it is never refused.
// What an earlier step queued stays when a later one throws.
std::optional<ScanRequestOutcome> requestKeywordsAndScan(ScanEngine &engine, std::shared_ptr<KeywordFinder> finder,
                                                         KeywordsAndScanRequest request);

// requestKeywordsAndScan over the services' scan engine and keyword finder.
class KeywordsAndScanRequester
{
public:
    KeywordsAndScanRequester(ScanEngine &engine, std::shared_ptr<KeywordFinder> finder)
        : m_engine(engine)
        , m_finder(std::move(finder))
    {}

    std::optional<ScanRequestOutcome> operator()(KeywordsAndScanRequest request) const
    {
        return requestKeywordsAndScan(m_engine, m_finder, std::move(request));
    }

private:
    ScanEngine &m_engine;
    std::shared_ptr<KeywordFinder> m_finder;
};

} // namespace quorvel
