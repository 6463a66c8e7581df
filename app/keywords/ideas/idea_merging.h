#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/records/domain_records.h"

#include <QCoroTask>

#include <functional>

namespace quorvel {

struct IdeaMerge
{
    // Keyword rows written into the app.
    int added = 0;
    // The idea's markets holding a keyword that the app does not track.
    int skippedMarkets = 0;
    bool operator==(const IdeaMerge &) const = default;
};

// Copies the idea's keywords that are not hidden into the app, market by market in the
// order the idea's keywords first name them, then deletes the idea (its tasks stopped
// through `stopTasks`). A failure after the copies leaves the idea in place; merging it
// again copies nothing twice. Throws `ArgumentError` when both are the same app.
QCoro::Task<IdeaMerge> mergeIdeaIntoApp(AppsRepository &apps, KeywordsStore &keywords, TrackedApp idea, TrackedApp app,
                                        std::function<void(const QString &appId)> stopTasks = {});

} // namespace quorvel
