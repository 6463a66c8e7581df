#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/records/ai_json_request.h"
#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/ideas/store_categories.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// What the AI is asked of an idea: a category among these (none offered: no category)
// and, when `nameIt`, a name.
struct IdeaShapeRequest
{
    std::vector<CategoryChoice> categories;
    bool nameIt = false;
    bool asksAnything() const { return nameIt || !categories.empty(); }
};

// The question that names an idea and files it under one of the categories: a title
// wanted or not, categories offered or not, and the store app the idea is patterned on
// (empty: none).
AiJsonRequest ideaShapeRequest(const std::vector<CategoryChoice> &categories, const TrackedApp &idea, bool wantsTitle,
                               const QString &patternAppName = {});

// Sends a question to the AI and gives its JSON answer; AI failures are thrown.
using AskAiJson =
    std::function<QCoro::Task<nlohmann::ordered_json>(AiJsonRequest request, std::shared_ptr<CancelToken> cancel)>;

// What naming an idea needs: where ideas are kept and the way to the AI.
struct IdeaNamer
{
    AppsRepository &apps;
    AskAiJson askAi;
};

// What the naming wrote: the chosen category's name and the new title, each none when
// it was not asked, not usable, or not kept.
struct IdeaNaming
{
    std::optional<QString> categoryName;
    std::optional<QString> title;
    bool operator==(const IdeaNaming &) const = default;
};

// Asks the AI for the idea's title and category and stores what still fits once it
// answered: the title only while the idea keeps the name it had when asked, the
// category only while it has none. Nothing is written for a deleted idea. AI failures
// (a stop among them) reach the caller.
QCoro::Task<IdeaNaming> nameIdeaWithAi(IdeaNamer namer, TrackedApp idea, bool wantsTitle,
                                       std::vector<CategoryChoice> categories = {}, QString patternAppName = {},
                                       std::shared_ptr<CancelToken> cancel = nullptr);

// The work of a shapeIdea task: the naming under the task's token; the outcome carries
// the new name and the category's name.
QCoro::Task<TaskOutcome> runIdeaShaping(TaskHandle handle, IdeaNamer namer, TrackedApp idea, IdeaShapeRequest request,
                                        QString sourceAppName);

struct ShapeIdeaOptions
{
    // The store app the idea is patterned on, for the AI.
    QString sourceAppName;
    std::optional<EActionOrigin> origin;
};

// Queues the AI's naming of the idea: none when the request asks nothing or the AI is
// not ready for the smart role (`aiReady`). The queue does not count these tasks
// toward its limit.
std::optional<TaskRecord> queueShapeIdea(TaskQueue &queue, IdeaNamer namer, bool aiReady, const TrackedApp &idea,
                                         IdeaShapeRequest request, ShapeIdeaOptions options = {});

} // namespace quorvel
