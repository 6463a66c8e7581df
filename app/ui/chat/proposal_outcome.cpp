/*
 * Turns the stored answer of an applied proposal into one line of outcome and a list of task ids.
 * Both readers go through chatProposalResultMap, which parses the text anew on each call and
 * yields a value only for a JSON object, so they can look up keys without checking the root again.
 * They test a value's kind before reading it, so an answer of another shape ends in the plain
 * "done" line or an empty list.
 */
#include "app/ui/chat/proposal_outcome.h"

#include "platform/json/bounded_json.h"

#include "app/texts/translations.h"

namespace quorvel {

namespace {
using Json = nlohmann::ordered_json;

QString textOf(const Json &value)
{
    // get<std::string>() throws on any other kind, so a number such as 5 is written out as its
    // JSON text, "5".
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}
} // namespace

std::optional<Json> chatProposalResultMap(const ChatProposal &proposal)
{
    if (!proposal.result)
        return std::nullopt;
    Json decoded;
    try {
        decoded = parseStoredJson(*proposal.result);
    } catch (const BoundedJsonError &) {
        return std::nullopt;
    }
    if (!decoded.is_object())
        return std::nullopt;
    return decoded;
}

QString chatProposalOutcome(const ChatProposal &proposal, const texts::Translations &texts)
{
    const auto &outcome = texts.chat().outcome();
    const std::optional<Json> result = chatProposalResultMap(proposal);
    if (!result)
        return outcome.done();
    const Json &map = *result;
    // The first key that fits wins, so the order matters: an answer with both "tasks" and "added"
    // shows the first task's text, not the count.
    if (const auto tasks = map.find("tasks"); tasks != map.end() && tasks->is_array() && !tasks->empty() &&
        tasks->front().is_object() && tasks->front().contains("text") && tasks->front()["text"].is_string())
        return textOf(tasks->front()["text"]);
    if (const auto tooLong = map.find("tooLong"); tooLong != map.end() && tooLong->is_array() && !tooLong->empty()) {
        QStringList fields;
        // Entries without a "field" are skipped; fields "a" and "b" are joined as "a, b".
        for (const Json &entry : *tooLong)
            if (entry.is_object() && entry.contains("field"))
                fields << textOf(entry["field"]);
        return outcome.tooLong({fields.join(QStringLiteral(", "))});
    }
    if (const auto path = map.find("path"); path != map.end() && path->is_string())
        return outcome.file({textOf(*path)});
    // An empty list counts here and reports 0, unlike an empty "tooLong", which falls through.
    if (const auto checked = map.find("checked"); checked != map.end() && checked->is_array())
        return outcome.checked({qint64(checked->size())});
    if (const auto added = map.find("added"); added != map.end() && added->is_number_integer())
        return outcome.added({added->get<qint64>()});
    if (const auto changed = map.find("changed"); changed != map.end() && changed->is_number_integer())
        return outcome.changed({changed->get<qint64>()});
    if (const auto removed = map.find("removed"); removed != map.end() && removed->is_number_integer())
        return outcome.removed({removed->get<qint64>()});
    if (const auto keyword = map.find("keyword"); keyword != map.end() && keyword->is_string())
        return outcome.rephrased({textOf(*keyword)});
    return outcome.done();
}

QStringList chatProposalTaskIds(const ChatProposal &proposal)
{
    QStringList ids;
    const std::optional<Json> result = chatProposalResultMap(proposal);
    if (!result)
        return ids;
    const auto tasks = result->find("tasks");
    if (tasks == result->end() || !tasks->is_array())
        return ids;
    // Tasks without a string id are skipped, so the list can be shorter than the answer's.
    for (const Json &task : *tasks)
        if (task.is_object() && task.contains("id") && task["id"].is_string())
            ids << textOf(task["id"]);
    return ids;
}

} // namespace quorvel
