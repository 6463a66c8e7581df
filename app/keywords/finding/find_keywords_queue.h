#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_queue.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

// Which brand phrases a find may keep.
struct BrandKeep
{
    bool own = false; // phrases with the app's own name
    bool others = false; // phrases with the name of another app, company or product
    bool operator==(const BrandKeep &) const = default;
};

// What a find is asked to do, beside the app and its markets.
struct FindKeywordsOptions
{
    BrandKeep brands;
    QStringList moduleSources; // module ids that may propose phrases
    QString seedText;
    bool useStoreHints = true;
    std::optional<EActionOrigin> origin;
    bool operator==(const FindKeywordsOptions &) const = default;
};

// The keyword finder: what it asks the AI, the modules and the store for an app in
// markets, and what it keeps. Another part of the app provides it.
class KeywordFinder
{
public:
    virtual ~KeywordFinder() = default;
    // Works on the markets with the task's handle; ends with the task's outcome.
    virtual QCoro::Task<TaskOutcome> findKeywords(TaskHandle handle, TrackedApp app, QStringList markets,
                                                  FindKeywordsOptions options) = 0;
};

// Queues a find-keywords task for the markets no active find of the app covers yet,
// or gives none (and queues nothing) when every one is covered. The queue's refusal
// when full reaches the caller.
std::optional<TaskRecord> queueFindKeywords(TaskQueue &queue, std::shared_ptr<KeywordFinder> finder,
                                            const TrackedApp &app, const QStringList &markets,
                                            FindKeywordsOptions options);

} // namespace quorvel
