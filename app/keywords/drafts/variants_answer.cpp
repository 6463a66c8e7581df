/*
 * Reads the model's JSON into draft variants and tidies their keyword fields. readVariantsAnswer
 * picks the elements whose goals were asked for and collects their texts; variantFromAnswer then
 * keeps what fits the store and, for the App Store, runs the keywords through
 * cleanVariantKeywordField. Malformed parts are skipped or read as empty text, so the readers here
 * return what is usable instead of failing. The removed keywords travel with the variant together
 * with the reason for each.
 */
#include "app/keywords/drafts/variants_answer.h"

#include "app/core/records/keyword_work.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_word_lists.h"
#include "app/keywords/matching/phrase_text.h"

#include <QRegularExpression>
#include <QSet>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Counted in code points after spaces are collapsed. A longer phrase is refused whole, not cut.
constexpr int longestPhrase = 100;
constexpr int mostDescriptionPhrases = 12;

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

QString trimmedText(const Json &object, const char *key)
{
    return answerText(object, key).trimmed();
}

} // namespace

// Absent and null give an empty text, and a string gives its content. Other values become compact
// JSON, so 12 reads as "12" and true as "true". The replace handler keeps dump from throwing on
// invalid UTF-8.
QString answerText(const Json *value)
{
    if (!value || value->is_null())
        return QString();
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString answerText(const Json &object, const char *key)
{
    return answerText(member(object, key));
}

// The match is exact, so a goal in other letter case or with spaces around it counts as unknown.
std::optional<EDraftGoal> goalOfText(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>());
    for (EDraftGoal goal : {EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand, EDraftGoal::free})
        if (enumName(goal) == text)
            return goal;
    return std::nullopt;
}

// Lower case and single spaces give equal phrases one form: "Meal   Planner" becomes "meal
// planner", 12 code points long. The duplicate check in readVariantsAnswer depends on this.
std::optional<QString> draftPhraseText(const Json &value)
{
    const QString phrase = collapseSpaces(answerText(&value)).toLower();
    const int length = codePointLength(phrase);
    if (length < 1 || length > longestPhrase)
        return std::nullopt;
    return phrase;
}

AnsweredVariants readVariantsAnswer(const Json &answer, const std::vector<EDraftGoal> &goals)
{
    AnsweredVariants result;
    const Json *variants = member(answer, "variants");
    if (!variants || !variants->is_array())
        return result;
    for (const Json &element : *variants) {
        if (!element.is_object())
            continue;
        const std::optional<EDraftGoal> goal = goalOfText(member(element, "goal"));
        // Skips goals that were not asked for, and takes the first element when a goal comes
        // twice. Callers can thus count on at most one variant per goal.
        if (!goal || std::find(goals.begin(), goals.end(), *goal) == goals.end() || answeredFor(result, *goal))
            continue;
        AnsweredVariant answered;
        answered.name = trimmedText(element, "name");
        answered.subtitle = trimmedText(element, "subtitle");
        answered.keywords = trimmedText(element, "keywords");
        answered.rationale = trimmedText(element, "rationale");
        if (const Json *phrases = member(element, "descriptionPhrases"); phrases && phrases->is_array()) {
            for (const Json &item : *phrases) {
                const std::optional<QString> phrase = draftPhraseText(item);
                if (!phrase || answered.descriptionPhrases.contains(*phrase))
                    continue;
                answered.descriptionPhrases << *phrase;
                // The limit counts phrases that were taken; refused and repeated ones do not use
                // up a place.
                if (answered.descriptionPhrases.size() == mostDescriptionPhrases)
                    break;
            }
        }
        result.emplace_back(*goal, std::move(answered));
    }
    return result;
}

// The pointer goes into answered and holds only while that list lives and is not changed.
const AnsweredVariant *answeredFor(const AnsweredVariants &answered, EDraftGoal goal)
{
    for (const auto &[answeredGoal, variant] : answered)
        if (answeredGoal == goal)
            return &variant;
    return nullptr;
}

// An App Store variant gets cleaned keywords and no description phrases, another store's variant
// the reverse, whatever else the model sent.
DraftVariant variantFromAnswer(EStore store, const QString &id, EDraftGoal goal, const AnsweredVariant &answered)
{
    DraftVariant variant;
    variant.id = id;
    variant.goal = goal;
    variant.name = answered.name;
    variant.subtitle = answered.subtitle;
    variant.rationale = answered.rationale;
    if (store == EStore::appStore) {
        CleanedKeywordField cleaned =
            cleanVariantKeywordField(cleanKeywordField(answered.keywords), answered.name, answered.subtitle);
        variant.keywords = cleaned.field;
        variant.removed = std::move(cleaned.removed);
    } else {
        variant.descriptionPhrases = answered.descriptionPhrases;
    }
    return variant;
}

// An empty or one-character part counts as a stop word without a lookup, so a stray letter never
// takes up room in the keyword field.
bool isStopWord(const QString &part)
{
    if (codePointLength(part) <= 1)
        return true;
    return genericWords().contains(part);
}

// Drops words that add nothing beside the name and subtitle. With the name "Meal Planner" and the
// field "recipe planner,recipe box", planner goes as repeated and the second recipe as doubled,
// leaving "recipe,box" as long as neither is a generic word.
CleanedKeywordField cleanVariantKeywordField(const QString &field, const QString &name, const QString &subtitle)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QSet<QString> nameKeys;
    for (const QString &word : splitWords(name + QLatin1Char(' ') + subtitle))
        nameKeys.insert(singularizeWord(word));
    QSet<QString> seen;
    QStringList keptPhrases;
    CleanedKeywordField result;
    for (const QString &phrase : splitKeywordField(field)) {
        QStringList kept;
        for (const QString &word : phrase.split(blanks, Qt::SkipEmptyParts)) {
            // One blank-separated word can split into several parts, for example at punctuation.
            // It is filler only when all its parts are, and a word without parts is removed as
            // filler too.
            const QStringList parts = splitWords(word);
            const bool filler = std::all_of(parts.begin(), parts.end(), [](const QString &p) { return isStopWord(p); });
            if (parts.isEmpty() || filler) {
                result.removed.push_back({word, ERemovedWhy::filler});
                continue;
            }
            QStringList keys;
            for (const QString &part : parts)
                keys << singularizeWord(part);
            // One part found in the name or subtitle removes the whole word. Both sides are
            // singularized, so a plural matches its singular.
            if (std::any_of(keys.begin(), keys.end(), [&](const QString &key) { return nameKeys.contains(key); })) {
                result.removed.push_back({word, ERemovedWhy::repeated});
                continue;
            }
            // The set spans the whole field, so a word kept in one phrase is removed from later
            // ones. Only kept words enter it, and the first occurrence therefore wins.
            const QString joined = keys.join(QLatin1Char(' '));
            if (seen.contains(joined)) {
                result.removed.push_back({word, ERemovedWhy::doubled});
                continue;
            }
            seen.insert(joined);
            kept << word;
        }
        // A phrase that lost all its words is left out, so the joined field has no empty entry
        // between commas.
        if (!kept.isEmpty())
            keptPhrases << kept.join(QLatin1Char(' '));
    }
    result.field = keptPhrases.join(QLatin1Char(','));
    return result;
}

} // namespace quorvel
