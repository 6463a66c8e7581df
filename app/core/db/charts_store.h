#pragma once

#include "app/core/db/local_database.h"
#include "app/core/records/chart_records.h"

#include <QCoroTask>
#include <QObject>

#include <optional>
#include <vector>

namespace quorvel {

// A reading's key columns, as the day's chart keys are read.
struct ChartDayRow
{
    QString chartKey;
    QString marketCode;
    QString source;

    bool operator==(const ChartDayRow &) const = default;
};

// One chart reading of an app as the placements statement gives it: the kind's name as
// stored, and the app's place when the reading lists it.
struct ChartPlacementRow
{
    QString category;
    QString day;
    QString kind;
    QString marketCode;
    std::optional<int> place;

    bool operator==(const ChartPlacementRow &) const = default;
};

// The readings of the stores' top charts and the cards of the apps seen in them. Writes
// are whole batches; each is announced after it is stored, never after a failure.
class ChartsStore : public QObject
{
    Q_OBJECT
public:
    explicit ChartsStore(LocalDatabase &database, QObject *parent = nullptr);

    // A second reading of a chart by the same source on the same day replaces the first.
    QCoro::Task<void> storeChartSnapshots(std::vector<ChartSnapshot> snapshots);
    // One row per app, market and source, read now; announced also when empty.
    QCoro::Task<void> storeChartAppCards(QString marketCode, std::vector<StoredAppCard> cards, QString source);

    QCoro::Task<std::vector<ChartDayRow>> chartRowsOfDay(QString day);
    // 400 ids to a statement; every source when none are given.
    QCoro::Task<std::vector<DBChartAppItem>> readChartAppRows(QStringList ids, QString marketCode,
                                                              std::optional<QStringList> sources = std::nullopt);
    // The chart's latest day, its latest reading that day; empty ones too.
    QCoro::Task<std::optional<ChartSnapshot>> latestChartSnapshot(ChartRef ref);
    // Per day from `since` on the latest reading of any source, oldest day first.
    QCoro::Task<std::vector<ChartSnapshot>> chartHistorySince(ChartRef ref, QString since);
    // Per chart and day from `since` on, in the markets, the latest non-empty reading
    // and the store id's place in it (none without a store id), in the order the
    // database gives the keys.
    QCoro::Task<std::vector<ChartPlacementRow>> chartPlacementRows(QString since, QStringList markets,
                                                                   std::optional<QString> storeId);

    // The placements statement and its values, as they are run.
    static SqlStatement placementsStatement(const QString &since, const QStringList &markets,
                                            const std::optional<QString> &storeId);

signals:
    // A reading of that chart was stored.
    void chartStored(const quorvel::ChartRef &ref);
    // Chart-app cards of that market were stored.
    void chartAppsStored(const QString &marketCode);

private:
    LocalDatabase &m_database;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::ChartRef)
