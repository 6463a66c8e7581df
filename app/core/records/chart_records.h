#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/records/row_records.h"
#include "app/core/util/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// One top chart: a market, a store category and a kind.
struct ChartRef
{
    QString marketCode;
    QString category;
    EChartKind kind = EChartKind::free;

    bool operator==(const ChartRef &) const = default;
};

// "us|6000|free": the chart's key text.
QString chartKeyOf(const ChartRef &ref);

// One reading of a chart: the store ids in place order.
struct ChartSnapshot
{
    ChartRef ref;
    QString day;
    QString source;
    QStringList ranking;
    QDateTime takenAt;

    bool operator==(const ChartSnapshot &) const = default;
};

// A store card as a chart or cards answer gave it, with what only those answers tell.
struct StoredAppCard
{
    AppCard card;
    std::optional<QDateTime> released;
    std::optional<double> price;

    bool operator==(const StoredAppCard &) const = default;
};

// Where an app stood in one reading; no place when that reading does not list it.
struct ChartPlacement
{
    ChartRef ref;
    QString day;
    std::optional<int> place;

    bool operator==(const ChartPlacement &) const = default;
};

// The one writer of stored rankings. Inside each id a quote is written "\u0022" and a
// comma "\u002c", so a quote in the text only ever bounds an id and a comma only ever
// parts two: the placements query finds "<quoted id>" and counts commas before it.
QString chartRankingJson(const QStringList &ids);
// The id as the ranking writer writes it, quotes included: what the placements query seeks.
QString chartIdJson(const QString &id);
// A stored ranking's ids; throws RowReadError when the text is no JSON list of texts.
QStringList readChartRanking(const QString &json);

// Throws RowReadError naming the row when its kind is no chart kind or its ranking
// does not read.
ChartSnapshot chartSnapshotFromRow(const DBChartItem &row);
DBChartItem chartRowOf(const ChartSnapshot &snapshot);
// The table keeps no subtitle: it is empty.
StoredAppCard chartAppCardFromRow(const DBChartAppItem &row);

} // namespace quorvel
