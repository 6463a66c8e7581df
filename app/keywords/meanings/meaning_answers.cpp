/*
 * Reads the JSON replies to two kinds of question, meanings of phrases and local variants of
 * keywords, and keeps what is usable from a partly broken reply. Each reader parses the bytes,
 * takes the one list it expects, then checks the items one by one. Breaches of the schema clear
 * `wellFormed` but drop only the parts that cannot be read. A reply that does not parse, or has no
 * such list, gives an empty answer that is not well formed.
 */
#include "app/keywords/meanings/meaning_answers.h"

#include "app/core/util/text_utils.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "platform/json/bounded_json.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype meaningMaxLength = 160;
// Far above the longest answer a model gives for one batch of phrases.
constexpr qsizetype maxAnswerBytes = 16 * 1024 * 1024;

// The value must be a string, or `get` throws; callers check the type first.
QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Whether the value is an object of exactly these keys, each a string.
bool isStringsObject(const Json &value, std::initializer_list<const char *> keys)
{
    // Equal size plus each key found leaves no room for an extra key.
    if (!value.is_object() || value.size() != keys.size())
        return false;
    for (const char *key : keys) {
        const auto found = value.find(key);
        if (found == value.end() || !found->is_string())
            return false;
    }
    return true;
}

// The member of an object, or null when it has none: read in place, never copied.
const Json &memberOf(const Json &object, const char *key)
{
    // Static, so the returned reference stays valid after the call.
    static const Json none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

std::optional<QString> usableMeaning(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    // Spaces are collapsed before measuring, so padding does not count towards the limit. A
    // meaning that is too long is refused, not cut.
    const QString meaning = collapseSpaces(textOf(value));
    if (meaning.isEmpty() || meaning.size() > meaningMaxLength)
        return std::nullopt;
    return meaning;
}

// The answer's JSON; none when it is not JSON, too long or nested too deep.
std::optional<Json> parsed(const QByteArray &reply)
{
    try {
        return parseBoundedJson(reply, maxAnswerBytes);
    } catch (const BoundedJsonError &) {
        return std::nullopt;
    }
}

// The value under the one key of a top object, with whether the object had only it.
const Json *soleList(const Json &json, const char *key, bool &wellFormed)
{
    // An extra key clears the flag but still yields the list: {"meanings": [], "note": 1} is not
    // well formed, yet its list is read. `contains` must come before `[key]`, which on a const
    // object needs the key to exist. The pointer returned points into `json`.
    wellFormed = json.is_object() && json.size() == 1 && json.contains(key) && json[key].is_array();
    if (!json.is_object() || !json.contains(key) || !json[key].is_array())
        return nullptr;
    return &json[key];
}

} // namespace

MeaningsAnswer readMeaningsAnswer(const QByteArray &reply, const QStringList &askedPhrases)
{
    MeaningsAnswer answer;
    const auto json = parsed(reply);
    if (!json)
        return answer;
    const Json *items = soleList(*json, "meanings", answer.wellFormed);
    if (!items)
        return answer;
    QSet<QString> asked;
    for (const auto &phrase : askedPhrases)
        asked.insert(normalisedPhrase(phrase));
    QSet<QString> given;
    for (const auto &item : *items) {
        if (!isStringsObject(item, {"phrase", "meaning"})) {
            // Without a readable phrase the item is skipped. With one it goes on, so an extra key
            // does not cost a good meaning.
            answer.wellFormed = false;
            if (!item.is_object() || !item.contains("phrase") || !item["phrase"].is_string())
                continue;
        }
        const QString phrase = normalisedPhrase(textOf(item["phrase"]));
        const auto meaning = usableMeaning(memberOf(item, "meaning"));
        // The first usable meaning of a phrase wins. An unusable one is not noted in `given`, so a
        // later item can still supply it.
        if (!meaning || !asked.contains(phrase) || given.contains(phrase))
            continue;
        given.insert(phrase);
        answer.meanings.emplace_back(phrase, *meaning);
    }
    return answer;
}

AdaptedAnswer readAdaptedAnswer(const QByteArray &reply)
{
    AdaptedAnswer answer;
    const auto json = parsed(reply);
    if (!json)
        return answer;
    const Json *items = soleList(*json, "keywords", answer.wellFormed);
    if (!items)
        return answer;
    for (const auto &item : *items) {
        const bool entryShape = item.is_object() && item.size() == 2 && item.contains("source") &&
            item["source"].is_string() && item.contains("variants") && item["variants"].is_array();
        if (!entryShape)
            answer.wellFormed = false;
        // Looser than the shape test above: an item with a third key is still read.
        if (!item.is_object() || !item.contains("source") || !item["source"].is_string() ||
            !item.contains("variants") || !item["variants"].is_array())
            continue;
        AdaptedEntry entry{textOf(item["source"]), {}};
        // Repeats are dropped within one source only; two sources may share a variant.
        QSet<QString> seen;
        for (const auto &variant : item["variants"]) {
            if (!isStringsObject(variant, {"phrase", "meaning"}))
                answer.wellFormed = false;
            if (!variant.is_object() || !variant.contains("phrase") || !variant["phrase"].is_string())
                continue;
            const QString phrase = normalisedPhrase(textOf(variant["phrase"]));
            if (phrase.isEmpty() || phrase.size() > keywordPhraseMaxLength || seen.contains(phrase))
                continue;
            // Unlike in the meanings answer, a variant with an unusable meaning is kept without
            // one, and its phrase counts as seen, so a later repeat with a good meaning is
            // dropped.
            seen.insert(phrase);
            entry.variants.push_back({phrase, usableMeaning(memberOf(variant, "meaning"))});
        }
        // Keeps the rule that an entry has variants. An empty list of variants drops the entry
        // without clearing `wellFormed`.
        if (!entry.variants.empty())
            answer.entries.push_back(std::move(entry));
    }
    return answer;
}

} // namespace quorvel
