#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/numbers/keyword_row.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// One measured phrase a directions report argues from.
struct EvidencePhrase
{
    QString id; // "e1", "e2" …
    QString phrase;
    QString market;
    std::optional<int> volume;
    std::optional<int> difficulty;
    std::optional<int> inTitles;
    std::optional<qint64> entryFloor;
    std::optional<qint64> entryFloorBelow;
    EKeywordProof proof = EKeywordProof::unchecked;
    EStance verdict = EStance::unchecked;
    QString day; // the day key of the measurement; empty when not known
    bool operator==(const EvidencePhrase &) const = default;
};

// An app that holds the tops of the evidence phrases.
struct DirectionCompetitor
{
    QString id; // "c1", "c2" …
    AppCard card;
    int keywordsHeld = 0; // evidence phrases whose top 10 it holds
    bool operator==(const DirectionCompetitor &) const = default;
};

struct IdeaDirection
{
    QString title;
    QString audience;
    QString positioning;
    QStringList evidenceIds;
    QStringList competitorIds;
    QStringList firstBuild;
    QString risk;
    QString checkNext;
    bool operator==(const IdeaDirection &) const = default;
};

// The directions of an idea in one market, as the AI wrote them from what was measured.
struct DirectionsReport
{
    QString appId;
    QString marketCode;
    QDateTime writtenAt;
    QStringList measured; // phrase "|" market code
    std::vector<EvidencePhrase> evidence;
    std::vector<DirectionCompetitor> competitors;
    std::vector<IdeaDirection> directions;
    std::optional<int> recommended; // index into directions
    QString summary;
    QString nextStep;
    QStringList missing;
    bool operator==(const DirectionsReport &) const = default;
};

inline constexpr int directionsEvidenceLimit = 80;
inline constexpr int directionsMostDirections = 4;

// The texts phrase "|" market of the rows of the market that are not hidden and were searched.
QSet<QString> measuredPhraseSet(const std::vector<KeywordRow> &rows, const QString &marketCode);
// The searched rows of the market that are not hidden, by verdict order, then volume
// (highest first), at most 80.
std::vector<KeywordRow> directionsEvidenceRows(const std::vector<KeywordRow> &rows, const QString &marketCode);
// The row as evidence under the id.
EvidencePhrase evidenceOfRow(const KeywordRow &row, const QString &id);
// The volume and difficulty a row is judged by: the chosen sources', else the built-in.
std::optional<int> rowVolumeNumber(const KeywordRow &row);
std::optional<int> rowDifficultyNumber(const KeywordRow &row);

// The report made of the AI's answer: at most 4 directions, each with a title and at
// least one known evidence id (unknown evidence and competitor ids dropped); the
// recommended index moved to the kept directions, none when it names none of them.
DirectionsReport directionsReportFromAnswer(const nlohmann::ordered_json &answer, const QString &ideaId,
                                            const std::vector<DirectionCompetitor> &competitors,
                                            const QDateTime &writtenAt, const std::vector<EvidencePhrase> &evidence,
                                            const QString &marketCode, const QStringList &measured);
bool isEmptyDirectionsReport(const DirectionsReport &report);
// Whether the phrases measured in the report's market now differ from its measured set.
bool directionsReportOutdated(const DirectionsReport &report, const std::vector<KeywordRow> &rows);

// The payload JSON of the stored report, and back. The keys written before ("verdict",
// "card", "keywordsHeld") still read. A payload that is no JSON object, an app card that is
// no object or a number of another type throws an OperationError (unreadable).
nlohmann::ordered_json directionsReportPayload(const DirectionsReport &report);
DirectionsReport directionsReportFromPayload(const QString &appId, const QString &marketCode,
                                             const QDateTime &writtenAt, const QString &payload);

} // namespace quorvel
