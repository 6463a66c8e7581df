/*
 * Builds, stores and checks the report of directions an idea could take in one market. Tracked
 * rows are narrowed to the measured ones, sorted and turned into evidence. The AI's answer is then
 * filtered against the evidence and competitor ids it was given, and the result goes to a JSON
 * payload and back. Two families of JSON readers serve this: the lenient ones treat an answer of
 * the wrong shape as empty, while the stored ones turn a broken number or app card into an
 * unreadable error. The measured phrase set saved with a report is later compared with the current
 * rows to tell whether the report is outdated.
 */
#include "app/keywords/directions/directions_report.h"

#include "platform/json/bounded_json.h"

#include "app/core/util/enum_names.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Shared by measuredPhraseSet and directionsEvidenceRows, so both judge a row by the same test. A
// row without a measurement day counts as not measured, even if it carries other numbers.
bool isMeasured(const KeywordRow &row, const QString &marketCode)
{
    return row.keyword.marketCode == marketCode && !row.keyword.muted && row.day().has_value();
}

// Lenient read for AI answers: a missing key or a value that is not a string gives an empty text.
// Trimming makes a title of blanks count as empty, which drops its direction in
// directionsReportFromAnswer.
QString textOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()).trimmed()
                                                       : QString();
}

// Skips items that are not strings or are blank, so ["e1", 3, " "] gives just "e1".
QStringList textsOf(const Json &object, const char *key)
{
    QStringList texts;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return texts;
    for (const auto &item : *found)
        if (item.is_string()) {
            const QString text = QString::fromStdString(item.get<std::string>()).trimmed();
            if (!text.isEmpty())
                texts.append(text);
        }
    return texts;
}

Json textsJson(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

// Leaves the key out when there is no value. storedNumber reads an absent key as none, so an
// unknown number does not come back as 0.
template <typename T>
void putOptional(Json &json, const char *key, const std::optional<T> &value)
{
    if (value)
        json[key] = *value;
}

// Accepts any JSON number, unlike storedNumber: an answer of 2.0 reads as 2. A value of another
// type is none and does not fail the whole answer.
template <typename T>
std::optional<T> optionalOf(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number())
        return std::nullopt;
    return found->get<T>();
}

// The noreturn mark lets callers use this as the end of a branch without returning a value of
// their own.
[[noreturn]] void failUnreadable()
{
    throw OperationError(EActionFailure::unreadable, texts::currentTranslations().ideas().directionsUnreadable());
}

// A stored number: absent or null is none, an integer is read, anything else fails the read.
template <typename T>
std::optional<T> storedNumber(const Json &object, std::initializer_list<const char *> keys)
{
    // The first key present decides, even when it holds null. With the keys "held" and
    // "keywordsHeld", an object {"held": null, "keywordsHeld": 3} gives none, not 3.
    for (const char *key : keys) {
        const auto found = object.find(key);
        if (found == object.end())
            continue;
        if (found->is_null())
            return std::nullopt;
        if (!found->is_number_integer())
            failUnreadable();
        return found->get<T>();
    }
    return std::nullopt;
}

// A stored text: its text form, empty when missing.
QString storedText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    // A value of another type is kept as its JSON text, so 12 reads as "12". Nothing is trimmed
    // here, unlike in textOf.
    return QString::fromStdString(found->dump());
}

// Keeps blank items and turns other types into their JSON text, so the list has as many entries as
// the stored array. Compare textsOf, which drops both.
QStringList storedTexts(const Json &object, const char *key)
{
    QStringList texts;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return texts;
    for (const auto &item : *found)
        texts.append(item.is_string() ? QString::fromStdString(item.get<std::string>())
                                      : QString::fromStdString(item.dump()));
    return texts;
}

const Json &storedArray(const Json &object, const char *key)
{
    // The function returns a reference, so the fallback must outlive the call; a local array would
    // dangle in the callers' range loops. The other result points into the object passed in, which
    // must stay alive while it is used.
    static const Json none = Json::array();
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : none;
}

// The app of a stored competitor: the compact card, or the full card written before.
AppCard storedCard(const Json &competitor)
{
    // The compact card wins when both keys are present. An "app" that is there but null is not an
    // object and fails the read; it does not fall through to "card".
    if (const auto compact = competitor.find("app"); compact != competitor.end()) {
        if (!compact->is_object())
            failUnreadable();
        // Any standard exception from the card reader becomes the same unreadable error, so
        // callers have one kind of failure to handle.
        try {
            return appCardFromCompactJson(*compact);
        } catch (const std::exception &) {
            failUnreadable();
        }
    }
    const auto full = competitor.find("card");
    // A competitor stored with neither key keeps its place in the list with an empty card.
    if (full == competitor.end())
        return {};
    if (!full->is_object())
        failUnreadable();
    AppCard card;
    card.id = storedText(*full, "id");
    card.name = storedText(*full, "name");
    card.developer = storedText(*full, "developer");
    if (const QString icon = storedText(*full, "iconUrl"); !icon.isEmpty())
        card.iconUrl = icon;
    // A missing count of ratings becomes 0, while missing installs stay unknown below. Stars may
    // be a fraction, so they are not read through storedNumber, which refuses anything but
    // integers.
    card.ratings = storedNumber<qint64>(*full, {"ratings"}).value_or(0);
    if (const auto stars = full->find("stars"); stars != full->end() && stars->is_number())
        card.stars = stars->get<double>();
    card.installs = storedNumber<qint64>(*full, {"installs"});
    card.installsBelow = storedNumber<qint64>(*full, {"installsBelow"});
    return card;
}

// A name the enum does not know gives the fallback, so an unknown stored name does not make the
// report unreadable.
template <typename E>
E memberOr(const QString &name, E fallback)
{
    return tryEnumFromName<E>(name).value_or(fallback);
}

} // namespace

std::optional<int> rowVolumeNumber(const KeywordRow &row)
{
    return rowVolume(row);
}

// The difficulty in numberResults comes first. The built-in one is used when there are no such
// results or they hold no difficulty, and the result is none when that is missing too.
std::optional<int> rowDifficultyNumber(const KeywordRow &row)
{
    if (row.numberResults && row.numberResults->difficulty.value)
        return row.numberResults->difficulty.value;
    return row.builtIn.difficulty;
}

// The text made here is what directionsReportOutdated compares with the stored list. Changing the
// separator or the order of its parts would make reports stored earlier look outdated.
QSet<QString> measuredPhraseSet(const std::vector<KeywordRow> &rows, const QString &marketCode)
{
    QSet<QString> measured;
    for (const auto &row : rows)
        if (isMeasured(row, marketCode))
            measured.insert(row.keyword.phrase + QLatin1Char('|') + marketCode);
    return measured;
}

std::vector<KeywordRow> directionsEvidenceRows(const std::vector<KeywordRow> &rows, const QString &marketCode)
{
    std::vector<KeywordRow> kept;
    for (const auto &row : rows)
        if (isMeasured(row, marketCode))
            kept.push_back(row);
    // Verdicts sort by their numeric enum value, so reordering EStance changes which rows survive
    // the cut below. An unknown volume counts as -1 and comes after a measured 0. The sort is
    // stable, so rows equal in both keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(), [](const KeywordRow &a, const KeywordRow &b) {
        if (a.verdict != b.verdict)
            return int(a.verdict) < int(b.verdict);
        return rowVolumeNumber(a).value_or(-1) > rowVolumeNumber(b).value_or(-1);
    });
    // The cut has to follow the sort: of 100 measured rows, the 20 that sort last are dropped, not
    // the 20 that came last.
    if (kept.size() > std::size_t(directionsEvidenceLimit))
        kept.resize(directionsEvidenceLimit);
    return kept;
}

EvidencePhrase evidenceOfRow(const KeywordRow &row, const QString &id)
{
    EvidencePhrase evidence;
    evidence.id = id;
    evidence.phrase = row.keyword.phrase;
    evidence.market = row.keyword.marketCode;
    evidence.volume = rowVolumeNumber(row);
    evidence.difficulty = rowDifficultyNumber(row);
    evidence.inTitles = row.builtIn.targetingApps;
    evidence.entryFloor = row.builtIn.topMedian;
    evidence.proof = memberOr(row.keyword.proof, EKeywordProof::unchecked);
    evidence.verdict = row.verdict;
    evidence.day = row.day().value_or(QString());
    return evidence;
}

// Ids in the answer are matched against the lists passed in, so these must be the same lists the
// request was written from. With other ids, citations would be dropped or point at the wrong
// phrases.
DirectionsReport directionsReportFromAnswer(const nlohmann::ordered_json &answer, const QString &ideaId,
                                            const std::vector<DirectionCompetitor> &competitors,
                                            const QDateTime &writtenAt, const std::vector<EvidencePhrase> &evidence,
                                            const QString &marketCode, const QStringList &measured)
{
    DirectionsReport report;
    report.appId = ideaId;
    report.marketCode = marketCode;
    report.writtenAt = writtenAt;
    report.measured = measured;
    report.evidence = evidence;
    report.competitors = competitors;
    // An answer that is no object still returns a report with its inputs filled in. It has no
    // directions, summary or missing texts, so isEmptyDirectionsReport is true for it.
    if (!answer.is_object())
        return report;
    QSet<QString> evidenceIds, competitorIds;
    for (const auto &phrase : evidence)
        evidenceIds.insert(phrase.id);
    for (const auto &competitor : competitors)
        competitorIds.insert(competitor.id);

    const std::optional<int> recommended = optionalOf<int>(answer, "recommended");
    const auto found = answer.find("directions");
    if (found != answer.end() && found->is_array()) {
        int index = -1;
        for (const auto &item : *found) {
            // Counts each item of the answer, also those skipped below, because "recommended"
            // refers to positions in the answer's own list.
            ++index;
            if (!item.is_object() || int(report.directions.size()) == directionsMostDirections)
                continue;
            IdeaDirection direction;
            direction.title = textOf(item, "title");
            for (const QString &id : textsOf(item, "evidence"))
                if (evidenceIds.contains(id) && !direction.evidenceIds.contains(id))
                    direction.evidenceIds.append(id);
            // Checked after unknown ids are removed, so a direction that cites just unknown
            // evidence is dropped as well. Competitors are optional and do not decide this.
            if (direction.title.isEmpty() || direction.evidenceIds.isEmpty())
                continue;
            for (const QString &id : textsOf(item, "competitors"))
                if (competitorIds.contains(id) && !direction.competitorIds.contains(id))
                    direction.competitorIds.append(id);
            direction.audience = textOf(item, "audience");
            direction.positioning = textOf(item, "positioning");
            direction.firstBuild = textsOf(item, "firstBuild");
            direction.risk = textOf(item, "risk");
            direction.checkNext = textOf(item, "checkNext");
            // The size before the push is the index this direction is about to get. If item 0 is
            // dropped and the answer recommends 2, items 1 and 2 are kept at 0 and 1, so the
            // report recommends 1. An answer of -1 matches no item and leaves it unset.
            if (recommended && *recommended == index)
                report.recommended = int(report.directions.size());
            report.directions.push_back(direction);
        }
    }
    report.summary = textOf(answer, "summary");
    report.nextStep = textOf(answer, "nextStep");
    report.missing = textsOf(answer, "missing");
    return report;
}

// A report without directions that explains itself in its summary or missing texts is not empty. A
// next step or a recommended index alone does not count.
bool isEmptyDirectionsReport(const DirectionsReport &report)
{
    return report.directions.empty() && report.summary.isEmpty() && report.missing.isEmpty();
}

// Compares sets, so order and duplicates do not matter. A newly measured phrase, a muted one or a
// removed one makes the report outdated; new numbers for the same phrases do not.
bool directionsReportOutdated(const DirectionsReport &report, const std::vector<KeywordRow> &rows)
{
    const QSet<QString> now = measuredPhraseSet(rows, report.marketCode);
    const QSet<QString> then(report.measured.cbegin(), report.measured.cend());
    return now != then;
}

// The app id, market code and writing time are not part of the payload. The caller has to keep
// them and pass them to directionsReportFromPayload.
nlohmann::ordered_json directionsReportPayload(const DirectionsReport &report)
{
    Json evidence = Json::array();
    for (const auto &phrase : report.evidence) {
        Json item = {{"id", phrase.id.toStdString()},
                     {"phrase", phrase.phrase.toStdString()},
                     {"market", phrase.market.toStdString()}};
        putOptional(item, "volume", phrase.volume);
        putOptional(item, "difficulty", phrase.difficulty);
        putOptional(item, "inTitles", phrase.inTitles);
        putOptional(item, "entryFloor", phrase.entryFloor);
        putOptional(item, "entryFloorBelow", phrase.entryFloorBelow);
        // Enums are stored by name, so renaming a member makes stored values fall back to
        // unchecked on reading.
        item["proof"] = enumName(phrase.proof).toStdString();
        item["stance"] = enumName(phrase.verdict).toStdString();
        item["day"] = phrase.day.toStdString();
        evidence.push_back(item);
    }
    Json competitors = Json::array();
    for (const auto &competitor : report.competitors)
        competitors.push_back({{"id", competitor.id.toStdString()},
                               {"app", compactAppCardJson(competitor.card)},
                               {"held", competitor.keywordsHeld}});
    Json directions = Json::array();
    for (const auto &direction : report.directions)
        directions.push_back({{"title", direction.title.toStdString()},
                              {"audience", direction.audience.toStdString()},
                              {"positioning", direction.positioning.toStdString()},
                              {"evidence", textsJson(direction.evidenceIds)},
                              {"competitors", textsJson(direction.competitorIds)},
                              {"firstBuild", textsJson(direction.firstBuild)},
                              {"risk", direction.risk.toStdString()},
                              {"checkNext", direction.checkNext.toStdString()}});
    Json payload = {{"measured", textsJson(report.measured)},
                    {"evidence", evidence},
                    {"competitors", competitors},
                    {"directions", directions}};
    putOptional(payload, "recommended", report.recommended);
    payload["summary"] = report.summary.toStdString();
    payload["nextStep"] = report.nextStep.toStdString();
    payload["missing"] = textsJson(report.missing);
    return payload;
}

DirectionsReport directionsReportFromPayload(const QString &appId, const QString &marketCode,
                                             const QDateTime &writtenAt, const QString &payload)
{
    Json json;
    try {
        json = parseStoredJson(payload);
    } catch (const BoundedJsonError &) {
        failUnreadable();
    }
    if (!json.is_object())
        failUnreadable();
    DirectionsReport report;
    report.appId = appId;
    report.marketCode = marketCode;
    report.writtenAt = writtenAt;
    report.measured = storedTexts(json, "measured");
    for (const auto &item : storedArray(json, "evidence")) {
        if (!item.is_object())
            continue;
        EvidencePhrase phrase;
        phrase.id = storedText(item, "id");
        phrase.phrase = storedText(item, "phrase");
        phrase.market = storedText(item, "market");
        phrase.volume = storedNumber<int>(item, {"volume"});
        phrase.difficulty = storedNumber<int>(item, {"difficulty"});
        phrase.inTitles = storedNumber<int>(item, {"inTitles"});
        phrase.entryFloor = storedNumber<qint64>(item, {"entryFloor"});
        phrase.entryFloorBelow = storedNumber<qint64>(item, {"entryFloorBelow"});
        phrase.proof = memberOr(storedText(item, "proof"), EKeywordProof::unchecked);
        // The presence of "stance" decides, not its value: when it is there, "verdict" is ignored
        // even if the stance is an unknown name.
        const QString stance = item.contains("stance") ? storedText(item, "stance") : storedText(item, "verdict");
        phrase.verdict = memberOr(stance, EStance::unchecked);
        phrase.day = storedText(item, "day");
        report.evidence.push_back(phrase);
    }
    for (const auto &item : storedArray(json, "competitors"))
        if (item.is_object())
            report.competitors.push_back({storedText(item, "id"), storedCard(item),
                                          storedNumber<int>(item, {"held", "keywordsHeld"}).value_or(0)});
    for (const auto &item : storedArray(json, "directions")) {
        if (!item.is_object())
            continue;
        // The values fill IdeaDirection by position. Reordering its fields, most of them plain
        // texts, would still compile and swap their contents.
        report.directions.push_back({storedText(item, "title"), storedText(item, "audience"),
                                     storedText(item, "positioning"), storedTexts(item, "evidence"),
                                     storedTexts(item, "competitors"), storedTexts(item, "firstBuild"),
                                     storedText(item, "risk"), storedText(item, "checkNext")});
    }
    report.recommended = storedNumber<int>(json, {"recommended"});
    // These three use the lenient readers, so a value of the wrong type gives an empty text or
    // list and does not fail the read. Trimming changes nothing in texts that
    // directionsReportFromAnswer has already trimmed.
    report.summary = textOf(json, "summary");
    report.nextStep = textOf(json, "nextStep");
    report.missing = textsOf(json, "missing");
    return report;
}

} // namespace quorvel
