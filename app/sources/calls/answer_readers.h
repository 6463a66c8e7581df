#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// Readers of module answers, one per operation. Each gives the whole answer
// or throws JsonReadError (path, problem) at its first fault; a key holding
// null counts as absent and unknown keys are ignored.

struct CardDetails
{
    AppCard card;
    std::optional<QStringList> categories;
    std::optional<QDate> released;
    std::optional<double> price;
    bool operator==(const CardDetails &) const = default;
};

struct CardsAnswer
{
    std::vector<std::pair<QString, CardDetails>> cards; // in answer order
    bool subtitles = false;
};

struct ResultsAnswer
{
    QStringList ranking;
    std::vector<std::pair<QString, AppCard>> apps;
    bool subtitles = false;
};

struct ListingAnswer
{
    std::optional<QString> name;
    std::optional<QString> subtitle;
    std::optional<QString> description;
    std::optional<QString> keywords;
    bool operator==(const ListingAnswer &) const = default;
};

// One page of a chart: the ranking of each chart kind asked, the cards of
// the apps in it, and whether more pages follow.
struct ChartAnswer
{
    std::vector<std::pair<EChartKind, QStringList>> rankings; // in answer order
    std::vector<std::pair<QString, CardDetails>> cards;
    bool more = false;
};

std::vector<AppCard> readFindAppsAnswer(const nlohmann::ordered_json &answer);
CardsAnswer readCardsAnswer(const nlohmann::ordered_json &answer);
ResultsAnswer readResultsAnswer(const nlohmann::ordered_json &answer);
QStringList readHintsAnswer(const nlohmann::ordered_json &answer);
std::optional<ListingAnswer> readListingAnswer(const nlohmann::ordered_json &answer);
QStringList readIdeasAnswer(const nlohmann::ordered_json &answer);
// "rankings" by chart kind name, optional "apps" read as chart cards, and
// "more" (false when absent).
ChartAnswer readChartAnswer(const nlohmann::ordered_json &answer);
// One entry of a chart answer's "apps", at apps.ID.
CardDetails readChartCard(const nlohmann::ordered_json &card, const QString &id);

} // namespace quorvel
