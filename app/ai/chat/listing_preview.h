#pragma once

#include "app/core/controllers/chat_calls.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>

namespace quorvel {

using ListingCheckRunner =
    std::function<QCoro::Task<nlohmann::ordered_json>(QString, nlohmann::ordered_json, ActionCallContext)>;

// The store rules' check of the listing a "listing_save" proposal would save, as the
// listing check action makes it: its violations, then its warnings. An app, market or
// argument it cannot resolve is the outcome's explanation; other failures propagate.
QCoro::Task<ListingCheckOutcome> previewOfListingProposal(ListingCheckRunner runAction,
                                                          nlohmann::ordered_json arguments);

} // namespace quorvel
