#pragma once

#include "app/core/db/apps_repository.h"
#include "app/keywords/finding/find_keywords_queue.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

// The keyword finder reached by name with JSON arguments:
//   {"app": id, "markets": [codes], "brands": {"own": flag, "others": flag},
//    "useHints": flag = true, "seedText": text = "", "origin": "chat"|"console"|"agent",
//    "sources": [module ids] = []}
// Every argument is read before anything else: a wrong type throws JsonReadError naming
// it (and queues nothing); an id no tracked app has throws OperationError (notFound).
// Gives the queued find, or none when every market has one in flight.
QCoro::Task<std::optional<TaskRecord>> queueFindKeywordsFromJson(AppsRepository &apps, TaskQueue &queue,
                                                                 std::shared_ptr<KeywordFinder> finder,
                                                                 nlohmann::ordered_json arguments);

} // namespace quorvel
