/*
 * Runs the "listing_check" action through the given runner, marked as coming from the chat, and
 * turns its JSON answer into findings. Violations are added before warnings, and a refused check
 * carries its explanation in notChecked with no findings.
 */
#include "app/ai/chat/listing_preview.h"

#include "app/core/util/operation_error.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// A missing or non-array list adds nothing, and an entry without a string "text" is skipped. The
// contains() test must come first, because operator[] on a const object requires the key to exist.
void addFindings(ListingCheckOutcome &outcome, const Json &answer, const char *key, bool violation)
{
    const auto list = answer.find(key);
    if (list == answer.end() || !list->is_array())
        return;
    for (const Json &finding : *list)
        if (finding.is_object() && finding.contains("text") && finding["text"].is_string())
            outcome.findings.push_back(
                ListingCheckFinding{violation, QString::fromStdString(finding["text"].get<std::string>())});
}

} // namespace

QCoro::Task<ListingCheckOutcome> previewOfListingProposal(ListingCheckRunner runAction, Json arguments)
{
    ListingCheckOutcome outcome;
    ActionCallContext context;
    context.origin = EActionOrigin::chat;
    std::optional<QString> refused;
    Json answer;
    try {
        auto checking = runAction(QStringLiteral("listing_check"), std::move(arguments), context);
        answer = co_await checking;
    } catch (const OperationError &error) {
        refused = error.message();
    }
    if (refused) {
        outcome.notChecked = refused;
        co_return outcome;
    }
    addFindings(outcome, answer, "violations", true);
    addFindings(outcome, answer, "warnings", false);
    co_return outcome;
}

} // namespace quorvel
