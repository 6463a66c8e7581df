#pragma once

#include "app/keywords/drafts/draft_records.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// One variant of the model's answer as read: texts trimmed, phrases normalised.
struct AnsweredVariant
{
    QString name;
    QString subtitle;
    QString keywords;
    QStringList descriptionPhrases; // at most 12
    QString rationale;
    bool operator==(const AnsweredVariant &) const = default;
};

// The answered variants by goal, in the order the goals were first answered.
using AnsweredVariants = std::vector<std::pair<EDraftGoal, AnsweredVariant>>;

// The text form of an answer's value: a text as it is, none or null empty, anything
// else its JSON text (a number its digits).
QString answerText(const nlohmann::ordered_json *value);
QString answerText(const nlohmann::ordered_json &object, const char *key);

// Reads the answer leniently: elements that are not objects, goals not asked, "own"
// and repeated goals are skipped; the first answer of a goal wins.
AnsweredVariants readVariantsAnswer(const nlohmann::ordered_json &answer, const std::vector<EDraftGoal> &goals);
const AnsweredVariant *answeredFor(const AnsweredVariants &answered, EDraftGoal goal);
// reach, top, brand or free by its exact name; none for anything else, own included.
std::optional<EDraftGoal> goalOfText(const nlohmann::ordered_json *value);
// A description phrase of an answer: single-spaced, trimmed, lower case, 1 to 100
// characters; none otherwise.
std::optional<QString> draftPhraseText(const nlohmann::ordered_json &value);

// A new variant of the answer for the store: an App Store keyword field cleaned of
// filler, repeats of the name and subtitle and doubled words.
DraftVariant variantFromAnswer(EStore store, const QString &id, EDraftGoal goal, const AnsweredVariant &answered);

struct CleanedKeywordField
{
    QString field;
    std::vector<RemovedWord> removed;
};
CleanedKeywordField cleanVariantKeywordField(const QString &field, const QString &name, const QString &subtitle);
// A part of a word that only takes room in a keyword field.
bool isStopWord(const QString &part);

} // namespace quorvel
