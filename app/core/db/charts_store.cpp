/*
 * Stores readings of top charts and the cards of apps seen in them, and reads them back as
 * snapshots, histories and places. Each method that touches the database hands it a lambda with
 * its own copies and awaits the result; the writers emit their signal after that await, so a
 * failed write throws past it. Several sources may read one chart on the same day, so the
 * snapshot, history and placement reads keep the reading taken last, and on a tie the first one
 * met.
 */
#include "app/core/db/charts_store.h"

#include "app/core/util/clock.h"

#include <QCoroFuture>

#include <map>

namespace quorvel {

namespace {

// A null or numeric cell gives an empty text instead of a throw.
QString textOf(const SqlValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    return {};
}

// Names the chart without day or source, so a match takes in the readings of every source; callers
// narrow the day themselves.
SqlCondition chartIs(const ChartRef &ref)
{
    return allOf({columnEquals(QStringLiteral("market_code"), ref.marketCode),
                  columnEquals(QStringLiteral("category"), ref.category),
                  columnEquals(QStringLiteral("kind"), enumName(ref.kind))});
}

DBChartAppItem chartAppRowOf(const QString &marketCode, const QString &source, const StoredAppCard &stored,
                             const QDateTime &readAt)
{
    DBChartAppItem row;
    row.appId = stored.card.id;
    row.marketCode = marketCode;
    row.source = source;
    row.name = stored.card.name;
    row.developer = stored.card.developer;
    row.iconUrl = stored.card.iconUrl;
    row.stars = stored.card.stars;
    row.ratings = stored.card.ratings;
    row.installs = stored.card.installs;
    row.installsBelow = stored.card.installsBelow;
    row.released = stored.released;
    row.price = stored.price;
    row.readAt = readAt;
    return row;
}

// Of rows in the database's order, per day the one taken last; the first of equals stays.
std::vector<DBChartItem> latestPerDay(const std::vector<DBChartItem> &rows)
{
    // The map sorts by the day's text, which gives the result its ascending order. Readings of one
    // day taken at 10:00, 12:00 and 12:00 leave the second, since only a strictly later one
    // replaces.
    std::map<QString, DBChartItem> kept;
    for (const auto &row : rows) {
        const auto found = kept.find(row.day);
        if (found == kept.end())
            kept.emplace(row.day, row);
        else if (row.takenAt > found->second.takenAt)
            found->second = row;
    }
    std::vector<DBChartItem> byDay;
    for (auto &[day, row] : kept)
        byDay.push_back(std::move(row));
    return byDay;
}

} // namespace

ChartsStore::ChartsStore(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database)
{
    // Lets a ChartRef travel through queued connections of chartStored.
    qRegisterMetaType<ChartRef>();
}

QCoro::Task<void> ChartsStore::storeChartSnapshots(std::vector<ChartSnapshot> snapshots)
{
    // Rows are made before the job starts, while the snapshots stay in the coroutine for the
    // signals after the write.
    std::vector<DBChartItem> rows;
    rows.reserve(snapshots.size());
    for (const auto &snapshot : snapshots)
        rows.push_back(chartRowOf(snapshot));
    auto writing = m_database.run([rows = std::move(rows)](SqliteSession &s) {
        if (rows.empty())
            return;
        s.transaction([&] {
            for (const auto &row : rows)
                s.replaceRow(row);
        });
    });
    co_await writing;
    for (const auto &snapshot : snapshots)
        emit chartStored(snapshot.ref);
}

QCoro::Task<void> ChartsStore::storeChartAppCards(QString marketCode, std::vector<StoredAppCard> cards, QString source)
{
    // One reading of the clock for the whole batch, so its cards share the same readAt.
    const QDateTime readAt = appClock().now();
    std::vector<DBChartAppItem> rows;
    rows.reserve(cards.size());
    for (const auto &card : cards)
        rows.push_back(chartAppRowOf(marketCode, source, card, readAt));
    auto writing = m_database.run([rows = std::move(rows)](SqliteSession &s) {
        // An empty batch opens no transaction, yet the signal below is still sent for the market.
        if (rows.empty())
            return;
        s.transaction([&] {
            for (const auto &row : rows)
                s.replaceRow(row);
        });
    });
    co_await writing;
    emit chartAppsStored(marketCode);
}

QCoro::Task<std::vector<ChartDayRow>> ChartsStore::chartRowsOfDay(QString day)
{
    auto reading = m_database.run([day](SqliteSession &s) {
        std::vector<ChartDayRow> rows;
        // No grouping: a chart read by two sources that day comes back twice with the same
        // "market|category|kind" key.
        s.forEachRow(QStringLiteral("SELECT market_code, category, kind, source FROM d_b_chart_items WHERE day = ?"),
                     {day}, [&](const StatementRow &cells) {
                         const QString market = textOf(cells.cell(0));
                         rows.push_back({market + QLatin1Char('|') + textOf(cells.cell(1)) + QLatin1Char('|') +
                                             textOf(cells.cell(2)),
                                         market, textOf(cells.cell(3))});
                     });
        return rows;
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<DBChartAppItem>> ChartsStore::readChartAppRows(QStringList ids, QString marketCode,
                                                                       std::optional<QStringList> sources)
{
    if (ids.isEmpty())
        co_return std::vector<DBChartAppItem>{};
    auto reading = m_database.run([ids, marketCode, sources](SqliteSession &s) {
        std::vector<DBChartAppItem> rows;
        // Slices keep the count of bound values within SQLite's limit; market and sources are
        // repeated in each statement.
        for (const QStringList &slice : keyBatches(ids)) {
            SqlCondition where = allOf(
                {columnEquals(QStringLiteral("market_code"), marketCode), columnIn(QStringLiteral("app_id"), slice)});
            if (sources)
                where = allOf({where, columnIn(QStringLiteral("source"), *sources)});
            for (auto &row : s.selectRows<DBChartAppItem>(where))
                rows.push_back(std::move(row));
        }
        return rows;
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<ChartSnapshot>> ChartsStore::latestChartSnapshot(ChartRef ref)
{
    auto reading = m_database.run([ref](SqliteSession &s) -> std::optional<DBChartItem> {
        const SqlCondition chart = chartIs(ref);
        std::optional<QString> day;
        // Finds the newest day first, so that full rows are loaded for that day alone.
        s.forEachRow(QStringLiteral("SELECT day FROM d_b_chart_items WHERE ") + chart.sql +
                         QStringLiteral(" ORDER BY day DESC LIMIT 1"),
                     chart.params, [&](const StatementRow &cells) { day = textOf(cells.cell(0)); });
        if (!day)
            return std::nullopt;
        const auto rows = latestPerDay(s.selectRows<DBChartItem>(
            allOf({chart, columnEquals(QStringLiteral("day"), *day)}), QStringLiteral("rowid")));
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    });
    // The conversion to a snapshot happens after the await, outside the database job.
    const std::optional<DBChartItem> row = co_await reading;
    if (!row)
        co_return std::nullopt;
    co_return chartSnapshotFromRow(*row);
}

QCoro::Task<std::vector<ChartSnapshot>> ChartsStore::chartHistorySince(ChartRef ref, QString since)
{
    auto reading = m_database.run([ref, since](SqliteSession &s) {
        return latestPerDay(s.selectRows<DBChartItem>(
            allOf({chartIs(ref), columnAtLeast(QStringLiteral("day"), since)}), QStringLiteral("rowid")));
    });
    const std::vector<DBChartItem> rows = co_await reading;
    std::vector<ChartSnapshot> snapshots;
    snapshots.reserve(rows.size());
    for (const auto &row : rows)
        snapshots.push_back(chartSnapshotFromRow(row));
    co_return snapshots;
}

SqlStatement ChartsStore::placementsStatement(const QString &since, const QStringList &markets,
                                              const std::optional<QString> &storeId)
{
    // The place comes from the ranking's text: instr finds the id, and the commas up to that point
    // count the entries before it. In ["a","b","c"] the needle "c" with its quotes starts at
    // character 10; the first 10 characters hold 2 commas, so `at` is 2. Without a hit, or without
    // a store id, p is 0 and the CASE gives null.
    SqlStatement statement;
    statement.sql =
        QStringLiteral("SELECT s.market_code AS market_code, s.category AS category, s.kind AS kind, s.day AS day, "
                       "s.taken_at AS taken_at, CASE WHEN s.p > 0 THEN length(substr(s.ranking, 1, s.p)) - "
                       "length(replace(substr(s.ranking, 1, s.p), ',', '')) END AS at FROM (SELECT market_code, "
                       "category, kind, day, taken_at, ranking, ");
    statement.sql += storeId ? QStringLiteral("instr(ranking, ?)") : QStringLiteral("0");
    statement.sql += QStringLiteral(" AS p FROM ");
    statement.sql += QStringLiteral("d_b_chart_items");
    // Empty readings are dropped before the latest is picked, so a later empty one does not hide
    // an earlier list.
    statement.sql += QStringLiteral(" WHERE day >= ? AND ranking != '[]' AND market_code IN (");
    QStringList marks;
    for (qsizetype i = 0; i < markets.size(); ++i)
        marks.append(QStringLiteral("?"));
    statement.sql += marks.join(QStringLiteral(", "));
    statement.sql += QStringLiteral(")) AS s");
    // Values follow the order of the marks in the text: the id in the inner SELECT, then the day,
    // then the markets.
    if (storeId)
        statement.params.emplace_back(chartIdJson(*storeId));
    statement.params.emplace_back(since);
    for (const QString &market : markets)
        statement.params.emplace_back(market);
    return statement;
}

QCoro::Task<std::vector<ChartPlacementRow>> ChartsStore::chartPlacementRows(QString since, QStringList markets,
                                                                            std::optional<QString> storeId)
{
    if (markets.isEmpty())
        co_return std::vector<ChartPlacementRow>{};
    auto reading = m_database.run([statement = placementsStatement(since, markets, storeId)](SqliteSession &s) {
        // Per chart and day the row taken last; the keys keep the order they first came in.
        std::vector<ChartPlacementRow> rows;
        // Runs parallel to rows: the same index holds the time of the reading kept there.
        std::vector<qint64> takenAt;
        QHash<QString, size_t> indexOfKey;
        s.forEachRow(statement.sql, statement.params, [&](const StatementRow &cells) {
            ChartPlacementRow row;
            row.marketCode = textOf(cells.cell(0));
            row.category = textOf(cells.cell(1));
            row.kind = textOf(cells.cell(2));
            row.day = textOf(cells.cell(3));
            const SqlValue taken = cells.cell(4);
            // A time that is not stored as an integer counts as 0, so another reading with a
            // positive time replaces it.
            const qint64 seconds = std::holds_alternative<qint64>(taken) ? std::get<qint64>(taken) : 0;
            const SqlValue at = cells.cell(5);
            // `at` counts from 0 and a place from 1: two apps ahead mean place 3. A null leaves
            // the place empty.
            if (std::holds_alternative<qint64>(at))
                row.place = int(std::get<qint64>(at)) + 1;
            const QString key = row.marketCode + QLatin1Char('|') + row.category + QLatin1Char('|') + row.kind +
                QLatin1Char('|') + row.day;
            const auto found = indexOfKey.constFind(key);
            if (found == indexOfKey.constEnd()) {
                indexOfKey.insert(key, rows.size());
                rows.push_back(std::move(row));
                takenAt.push_back(seconds);
            } else if (seconds > takenAt[*found]) {
                // Readings at 100, 300 and 200 leave the one at 300: the second overwrites the
                // slot, the third is not later.
                rows[*found] = std::move(row);
                takenAt[*found] = seconds;
            }
        });
        return rows;
    });
    co_return co_await reading;
}

} // namespace quorvel
