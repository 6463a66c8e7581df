#include "app/keywords/directions/directions_report.h"

#include "app/core/util/enum_names.h"
#include "app/keywords/history/keyword_history_report.h"

#include <algorithm>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

bool isMeasured(const KeywordRow &row, const QString &marketCode)
{
    return row.keyword.marketCode == marketCode && !row.keyword.muted && row.day.has_value();
}

QString textOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()).trimmed()
                                                       : QString();
}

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

template <typename T>
void putOptional(Json &json, const char *key, const std::optional<T> &value)
{
    if (value)
        json[key] = *value;
}

template <typename T>
std::optional<T> optionalOf(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number())
        return std::nullopt;
    return found->get<T>();
}

Json cardJson(const AppCard &card)
{
    Json json = {{"id", card.id.toStdString()}, {"name", card.name.toStdString()}};
    if (!card.developer.isEmpty())
        json["developer"] = card.developer.toStdString();
    if (card.iconUrl)
        json["iconUrl"] = card.iconUrl->toStdString();
    json["ratings"] = card.ratings;
    putOptional(json, "stars", card.stars);
    putOptional(json, "installs", card.installs);
    putOptional(json, "installsBelow", card.installsBelow);
    return json;
}

AppCard cardOf(const Json &json)
{
    AppCard card;
    card.id = textOf(json, "id");
    card.name = textOf(json, "name");
    card.developer = textOf(json, "developer");
    if (const QString icon = textOf(json, "iconUrl"); !icon.isEmpty())
        card.iconUrl = icon;
    card.ratings = optionalOf<qint64>(json, "ratings").value_or(0);
    card.stars = optionalOf<double>(json, "stars");
    card.installs = optionalOf<qint64>(json, "installs");
    card.installsBelow = optionalOf<qint64>(json, "installsBelow");
    return card;
}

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

std::optional<int> rowDifficultyNumber(const KeywordRow &row)
{
    if (row.numberResults && row.numberResults->difficulty.value)
        return row.numberResults->difficulty.value;
    return row.builtIn.difficulty;
}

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
    std::stable_sort(kept.begin(), kept.end(), [](const KeywordRow &a, const KeywordRow &b) {
        if (a.verdict != b.verdict)
            return int(a.verdict) < int(b.verdict);
        return rowVolumeNumber(a).value_or(-1) > rowVolumeNumber(b).value_or(-1);
    });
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
    return evidence;
}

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
            ++index;
            if (!item.is_object() || int(report.directions.size()) == directionsMostDirections)
                continue;
            IdeaDirection direction;
            direction.title = textOf(item, "title");
            for (const QString &id : textsOf(item, "evidence"))
                if (evidenceIds.contains(id) && !direction.evidenceIds.contains(id))
                    direction.evidenceIds.append(id);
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

bool isEmptyDirectionsReport(const DirectionsReport &report)
{
    return report.directions.empty() && report.summary.isEmpty() && report.missing.isEmpty();
}

bool directionsReportOutdated(const DirectionsReport &report, const std::vector<KeywordRow> &rows)
{
    const QSet<QString> now = measuredPhraseSet(rows, report.marketCode);
    const QSet<QString> then(report.measured.cbegin(), report.measured.cend());
    return now != then;
}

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
        item["proof"] = enumName(phrase.proof).toStdString();
        item["verdict"] = enumName(phrase.verdict).toStdString();
        evidence.push_back(item);
    }
    Json competitors = Json::array();
    for (const auto &competitor : report.competitors)
        competitors.push_back({{"id", competitor.id.toStdString()},
                               {"card", cardJson(competitor.card)},
                               {"keywordsHeld", competitor.keywordsHeld}});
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

std::optional<DirectionsReport> directionsReportFromPayload(const QString &appId, const QString &marketCode,
                                                            const QDateTime &writtenAt, const QString &payload)
{
    const Json json = Json::parse(payload.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    DirectionsReport report;
    report.appId = appId;
    report.marketCode = marketCode;
    report.writtenAt = writtenAt;
    report.measured = textsOf(json, "measured");
    for (const auto &item : json.value("evidence", Json::array())) {
        if (!item.is_object())
            continue;
        EvidencePhrase phrase;
        phrase.id = textOf(item, "id");
        phrase.phrase = textOf(item, "phrase");
        phrase.market = textOf(item, "market");
        phrase.volume = optionalOf<int>(item, "volume");
        phrase.difficulty = optionalOf<int>(item, "difficulty");
        phrase.inTitles = optionalOf<int>(item, "inTitles");
        phrase.entryFloor = optionalOf<qint64>(item, "entryFloor");
        phrase.entryFloorBelow = optionalOf<qint64>(item, "entryFloorBelow");
        phrase.proof = memberOr(textOf(item, "proof"), EKeywordProof::unchecked);
        phrase.verdict = memberOr(textOf(item, "verdict"), EStance::unchecked);
        report.evidence.push_back(phrase);
    }
    for (const auto &item : json.value("competitors", Json::array()))
        if (item.is_object())
            report.competitors.push_back({textOf(item, "id"), cardOf(item.value("card", Json::object())),
                                          optionalOf<int>(item, "keywordsHeld").value_or(0)});
    for (const auto &item : json.value("directions", Json::array())) {
        if (!item.is_object())
            continue;
        report.directions.push_back({textOf(item, "title"), textOf(item, "audience"), textOf(item, "positioning"),
                                     textsOf(item, "evidence"), textsOf(item, "competitors"),
                                     textsOf(item, "firstBuild"), textOf(item, "risk"), textOf(item, "checkNext")});
    }
    report.recommended = optionalOf<int>(json, "recommended");
    report.summary = textOf(json, "summary");
    report.nextStep = textOf(json, "nextStep");
    report.missing = textsOf(json, "missing");
    return report;
}

} // namespace quorvel
