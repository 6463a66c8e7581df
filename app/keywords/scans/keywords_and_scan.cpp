/*
 * Queues a keyword find and a scan of the same markets, with the scan waiting for the find.
 */
#include "app/keywords/scans/keywords_and_scan.h"

#include "app/core/util/failures.h"

namespace quorvel {

std::optional<ScanRequestOutcome> requestKeywordsAndScan(ScanEngine &engine, std::shared_ptr<KeywordFinder> finder,
                                                         KeywordsAndScanRequest request)
{
    if (request.markets.isEmpty())
        return std::nullopt;
    // One check for the whole request: the scan that waits for the find is not checked again.
    if (!engine.queue().canQueueMoreTasks())
        throw TaskQueueFullError(TaskQueue::limit);
    // Runs after the empty-markets and full-queue checks, so a request refused by them does not
    // trigger it.
    if (request.shapeIdea)
        request.shapeIdea();

    ScanRequestOutcome outcome;
    // Copied now because request.find is moved away in the next call, and the scan needs the
    // origin too.
    const std::optional<EActionOrigin> origin = request.find.origin;
    outcome.findTask =
        queueFindKeywords(engine.queue(), std::move(finder), request.app, request.markets, std::move(request.find));
    std::optional<QString> waitsFor;
    // Without a queued find this stays empty, and the scan has no task to wait for.
    if (outcome.findTask)
        waitsFor = outcome.findTask->id;
    outcome.scanTask = engine.scanApp(request.app, request.markets, false, false, waitsFor, origin);
    return outcome;
}

} // namespace quorvel
