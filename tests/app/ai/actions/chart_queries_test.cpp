// The chart store over a real SQLite file: readings and cards written and read back, the
// day's chart keys, card freshness, the best card, and an app's places found in the
// stored ranking text.
#include "app/ai/actions/chart_queries.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QSignalSpy>

#include <sqlite3.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The moment at which the manual clock starts. The days written out in the tests are chosen around
// it, so "today" is 2026-03-02 until a test advances the clock.
const QDateTime startOfTest(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

// A database file with the two stores and the queries over it, under a clock the test moves by
// hand. The order of the members matters: the clock is set before the database and stores are
// built, and the queries come after the stores and routes they use. The routing holds a pointer to
// this object, so the fixture must stay where it was made.
struct ChartFixture
{
    ScopedHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(startOfTest);
    // Setting the clock returns the one in use before, which the destructor puts back so that
    // later tests do not run on this one.
    std::shared_ptr<Clock> previousClock = setAppClock(clock);
    LocalDatabase db{home.filePath(QStringLiteral("charts.sqlite"))};
    ChartsStore charts{db};
    RivalsStore rivals{db};
    // The market's routed sources: "us" reads charts from "chartsrc" and cards from "cardsrc".
    std::map<std::pair<QString, DataKind>, QString> routes{{{QStringLiteral("us"), DataKind::chart}, "chartsrc"},
                                                           {{QStringLiteral("us"), DataKind::cards}, "cardsrc"}};
    ChartQueries queries{charts, rivals, routing()};
    int statements = 0;

    ChartFixture()
    {
        // The database is passed as a parameter and not captured, because a coroutine keeps its
        // parameters but not the captures of its lambda.
        awaitTask([](LocalDatabase &db) -> QCoro::Task<void> { co_await db.ensureDatabaseOpen(); }(db));
    }
    ~ChartFixture()
    {
        // Closing is awaited here, while the stores, the clock and the home still exist; the
        // members are destroyed only after this body.
        awaitTask([](LocalDatabase &db) -> QCoro::Task<void> { co_await db.closeDatabase(); }(db));
        setAppClock(previousClock);
    }

    // The lookup reads the routes at each call, so a test can change a route midway without
    // building the queries again. A market and kind without an entry has no routed source.
    ScanRouting routing()
    {
        ScanRouting routing;
        routing.settings = [] { return AppSettings(); };
        routing.routedSourceId = [this](const QString &market, DataKind kind) -> std::optional<QString> {
            const auto found = routes.find({market, kind});
            return found == routes.end() ? std::nullopt : std::optional<QString>(found->second);
        };
        return routing;
    }

    // The minute moves only the time of reading, not the day: minute 5 means 09:35 on 2026-03-02
    // even for a reading of 2026-03-01. This lets a test say which of two readings of one day is
    // the later.
    ChartSnapshot reading(const QString &category, EChartKind kind, const QString &day, const QString &source,
                          QStringList ranking, qint64 minute = 0, const QString &market = QStringLiteral("us"))
    {
        return {{market, category, kind}, day, source, std::move(ranking), startOfTest.addSecs(minute * 60)};
    }

    // Waits for the write, so its rows can be read on return and its failure is thrown to the
    // caller, which the test of refused writes relies on.
    void store(std::vector<ChartSnapshot> snapshots) { awaitTask(charts.storeChartSnapshots(std::move(snapshots))); }

    // Runs plain SQL past the stores, to see what the file holds and not what a store makes of it.
    // Cells come back as text: the number 3 as "3", and a cell that is neither text nor a whole
    // number as "null".
    std::vector<std::vector<QString>> rows(const QString &sql)
    {
        return awaitTask([](LocalDatabase &db, QString sql) -> QCoro::Task<std::vector<std::vector<QString>>> {
            auto reading = db.run([sql](SqliteSession &s) {
                std::vector<std::vector<QString>> rows;
                s.forEachRow(sql, {}, [&](const StatementRow &cells) {
                    std::vector<QString> row;
                    for (int i = 0; i < cells.columnCount(); ++i) {
                        const SqlValue cell = cells.cell(i);
                        if (const auto *text = std::get_if<QString>(&cell))
                            row.push_back(*text);
                        else if (const auto *number = std::get_if<qint64>(&cell))
                            row.push_back(QString::number(*number));
                        else
                            row.push_back(QStringLiteral("null"));
                    }
                    rows.push_back(row);
                });
                return rows;
            });
            co_return co_await reading;
        }(db, sql));
    }
    QString integrity() { return rows(QStringLiteral("PRAGMA integrity_check")).at(0).at(0); }
};

// Market and source are not part of the card here; they are given to storeChartAppCards. The
// developer and the ratings are the same for each card, so tests tell cards apart by id and name.
StoredAppCard storedCard(const QString &id, const QString &name)
{
    StoredAppCard card;
    card.card.id = id;
    card.card.name = name;
    card.card.developer = QStringLiteral("Dev");
    card.card.ratings = 5;
    return card;
}

// One market and one category, so the app's own charts are those of "us" and "6000". Without a
// store id the app cannot be found in a ranking.
TrackedApp appWith(std::optional<QString> storeId)
{
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.storeId = std::move(storeId);
    app.markets = {QStringLiteral("us")};
    app.categories = {QStringLiteral("6000")};
    return app;
}

} // namespace

// Ids that a plain text search would confuse: a prefix of a longer id, quotes, a comma,
// a quoted comma that looks like the end of one id and the start of the next, "/",
// non-ASCII, "[]", a backslash and the empty id. Each is found at its own place.
TEST(ChartQueries, PlacesAreFoundForIdsThatLookAlike)
{
    ChartFixture f;
    const QStringList ranking = {QStringLiteral("1234"),
                                 QStringLiteral("x\",\"y"),
                                 QStringLiteral("a\"b"),
                                 QStringLiteral("x,y"),
                                 QStringLiteral("com.maker/pro"),
                                 QStringLiteral("приложение-📈"),
                                 QStringLiteral("[]"),
                                 QStringLiteral("back\\slash"),
                                 QString(),
                                 QStringLiteral("123"),
                                 QStringLiteral("y")};
    f.store({f.reading("6000", EChartKind::free, "2026-03-02", "chartsrc", ranking)});
    // Reading the list back first shows that the stored text is right, so a wrong place below
    // comes from the search.
    EXPECT_EQ(awaitTask(f.charts.latestChartSnapshot({"us", "6000", EChartKind::free}))->ranking, ranking);
    for (qsizetype i = 0; i < ranking.size(); ++i) {
        const auto placements = awaitTask(f.queries.chartPlacementsOfApp(appWith(ranking.at(i))));
        ASSERT_EQ(placements.size(), 1u) << ranking.at(i).toStdString();
        // Places count from 1: "123" stands at index 9 and must get place 10, although "1234"
        // opens the list.
        EXPECT_EQ(placements.front().place, int(i) + 1) << ranking.at(i).toStdString();
    }
    // Parts of ids and neighbours' pieces are no ids of the reading.
    for (const QString absent : {QStringLiteral("12"), QStringLiteral("x"), QStringLiteral("\"y"), QStringLiteral("a"),
                                 QStringLiteral("["), QStringLiteral("приложение")}) {
        const auto placements = awaitTask(f.queries.chartPlacementsOfApp(appWith(absent)));
        // The chart was read that day, so there is still one placement; it only lacks a place.
        ASSERT_EQ(placements.size(), 1u);
        EXPECT_EQ(placements.front().place, std::nullopt) << absent.toStdString();
    }
}

TEST(ChartQueries, PlacementsOfTheWindowAndTheAppsCharts)
{
    ChartFixture f;
    // The window is 30 days including today: 2026-03-02 less 29 days is 2026-02-01. Of these nine
    // readings, five are of the app's charts, not empty and inside the window, and two of them
    // fall on one chart and day, which leaves four placements.
    f.store({
        // 1234 then 123: the store id 123 is second.
        f.reading("6000", EChartKind::free, "2026-03-02", "chartsrc", {"1234", "123"}),
        // Only 1234: 123 is absent.
        f.reading("6000", EChartKind::paid, "2026-03-02", "chartsrc", {"1234"}),
        // An empty reading gives no placement.
        f.reading("6000", EChartKind::grossing, "2026-03-02", "chartsrc", {}),
        // Two sources on one day: the later reading counts.
        f.reading("6000", EChartKind::free, "2026-03-01", "chartsrc", {"123"}, 5),
        f.reading("6000", EChartKind::free, "2026-03-01", "other", {"9", "9b", "123"}, 7),
        // The first day of the window is in, the day before it is not.
        f.reading("6000", EChartKind::free, "2026-02-01", "chartsrc", {"123"}),
        f.reading("6000", EChartKind::free, "2026-01-31", "chartsrc", {"123"}),
        // Another category and another market are not the app's.
        f.reading("7000", EChartKind::free, "2026-03-02", "chartsrc", {"123"}),
        f.reading("6000", EChartKind::free, "2026-03-02", "chartsrc", {"123"}, 0, "de"),
    });
    auto placements = awaitTask(f.queries.chartPlacementsOfApp(appWith(QStringLiteral("123"))));
    std::map<QString, std::optional<int>> byKey;
    // The day is part of the key, since one chart appears once for each day. A doubled placement
    // would vanish in the map, so the count is checked separately below.
    for (const auto &p : placements)
        byKey[chartKeyOf(p.ref) + QLatin1Char('|') + p.day] = p.place;
    // On 2026-03-01 the reading of minute 5 has 123 first and the one of minute 7 has it third;
    // the later gives 3.
    const std::map<QString, std::optional<int>> expected = {{"us|6000|free|2026-03-02", 2},
                                                            {"us|6000|paid|2026-03-02", std::nullopt},
                                                            {"us|6000|free|2026-03-01", 3},
                                                            {"us|6000|free|2026-02-01", 1}};
    EXPECT_EQ(byKey, expected);
    EXPECT_EQ(placements.size(), 4u);
    // An app without a store id: the same readings, none with a place.
    placements = awaitTask(f.queries.chartPlacementsOfApp(appWith(std::nullopt)));
    EXPECT_EQ(placements.size(), 4u);
    for (const auto &p : placements)
        EXPECT_EQ(p.place, std::nullopt);
    // No market: nothing, without a query.
    auto none = appWith(QStringLiteral("123"));
    none.markets.clear();
    EXPECT_TRUE(awaitTask(f.queries.chartPlacementsOfApp(none)).empty());
}

TEST(ChartQueries, ReadingsReplaceTheirKeyAndHistoryTakesTheLatestOfADay)
{
    ChartFixture f;
    // The spy counts from here on, so the first reading is included.
    QSignalSpy stored(&f.charts, &ChartsStore::chartStored);
    f.store({f.reading("6000", EChartKind::free, "2026-03-01", "chartsrc", {"a"}, 1)});
    f.store({f.reading("6000", EChartKind::free, "2026-03-01", "chartsrc", {"b"}, 2)});
    // Both readings share market, category, kind, day and source, so the second overwrites the
    // first instead of adding a row.
    EXPECT_EQ(f.rows("SELECT source, ranking FROM d_b_chart_items"),
              (std::vector<std::vector<QString>>{{"chartsrc", "[\"b\"]"}}));
    f.store({f.reading("6000", EChartKind::free, "2026-03-01", "other", {"c"}, 3),
             f.reading("6000", EChartKind::free, "2026-03-02", "other", {}, 1)});
    // The replaced row, the one from the other source and the empty one: an empty ranking is
    // stored as well.
    EXPECT_EQ(f.rows("SELECT count(*) FROM d_b_chart_items").at(0).at(0), "3");
    // The signal goes out for each reading, not for each call: 1 + 1 + 2 = 4.
    EXPECT_EQ(stored.count(), 4);
    const auto history =
        awaitTask(f.charts.chartHistorySince({"us", "6000", EChartKind::free}, QStringLiteral("2026-03-01")));
    // One entry for each day, the oldest first. For 2026-03-01 the reading of minute 3 wins over
    // that of minute 2, whatever its source.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].ranking, QStringList{"c"});
    EXPECT_EQ(history[0].source, "other");
    EXPECT_EQ(history[1].ranking, QStringList{});
    // The latest reading is the empty one of the later day.
    const auto latest = awaitTask(f.charts.latestChartSnapshot({"us", "6000", EChartKind::free}));
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->day, "2026-03-02");
    EXPECT_TRUE(latest->ranking.isEmpty());
    // A chart that was never read gives no value, unlike the empty reading above.
    EXPECT_FALSE(awaitTask(f.charts.latestChartSnapshot({"us", "6000", EChartKind::paid})));
}

TEST(ChartQueries, TodaysKeysComeFromTheSourceRoutedNow)
{
    ChartFixture f;
    f.store({f.reading("6000", EChartKind::free, "2026-03-02", "chartsrc", {"a"}),
             f.reading("6000", EChartKind::paid, "2026-03-02", "oldsrc", {"a"}),
             f.reading("6000", EChartKind::grossing, "2026-03-01", "chartsrc", {"a"}),
             f.reading("6000", EChartKind::free, "2026-03-02", "chartsrc", {"a"}, 0, "de")});
    // The paid chart came from a source that is not routed, the grossing one is of the day before,
    // and "de" has no route at all, so one key is left.
    EXPECT_EQ(awaitTask(f.queries.chartKeysReadToday(QStringLiteral("2026-03-02"))), QSet<QString>{"us|6000|free"});
    // Only the route changes here, not the rows: the same stored readings now give the other key.
    f.routes[{QStringLiteral("us"), DataKind::chart}] = QStringLiteral("oldsrc");
    EXPECT_EQ(awaitTask(f.queries.chartKeysReadToday(QStringLiteral("2026-03-02"))), QSet<QString>{"us|6000|paid"});
    EXPECT_EQ(f.queries.todayKey(), "2026-03-02");
}

TEST(ChartQueries, CardsOlderThanSevenDaysWantReading)
{
    ChartFixture f;
    QSignalSpy announced(&f.charts, &ChartsStore::chartAppsStored);
    awaitTask(f.charts.storeChartAppCards("us", {storedCard("old", "Old"), storedCard("edge", "Edge")}, "cardsrc"));
    f.clock->advance(1000);
    awaitTask(f.charts.storeChartAppCards("us", {storedCard("elsewhere", "E")}, "unrouted"));
    awaitTask(f.charts.storeChartAppCards("us", {}, "cardsrc"));
    // Three calls, three signals: storing an empty list is announced too.
    EXPECT_EQ(announced.count(), 3);
    // "old" and "edge" were read 7 days and 1 second ago, "elsewhere" 7 days ago by a
    // source that is not routed.
    f.clock->advance(qint64(ChartQueries::cardsFreshSeconds) * 1000);
    // "new" was never stored and is asked for twice but listed once. The answer keeps the order of
    // the question.
    EXPECT_EQ(awaitTask(f.queries.idsNeedingCards("us", {"old", "new", "elsewhere", "new"})),
              (QStringList{"old", "new", "elsewhere"}));
    // The source routed for charts counts as well, so a card from it makes "edge" fresh although
    // its older card came from the cards source.
    awaitTask(f.charts.storeChartAppCards("us", {storedCard("edge", "Edge")}, "chartsrc"));
    // The age now equals the limit exactly, which is still fresh; the extra second below tips it
    // over.
    f.clock->advance(qint64(ChartQueries::cardsFreshSeconds) * 1000);
    EXPECT_EQ(awaitTask(f.queries.idsNeedingCards("us", {"edge"})), QStringList{});
    f.clock->advance(1000);
    EXPECT_EQ(awaitTask(f.queries.idsNeedingCards("us", {"edge"})), QStringList{"edge"});
    EXPECT_EQ(awaitTask(f.queries.idsNeedingCards("us", {})), QStringList{});
}

TEST(ChartQueries, IdsAreRead400ToAStatement)
{
    ChartFixture f;
    QStringList ids;
    // One more than a full batch, so the ids split into 400 and 1. The cards stored below belong
    // to the first and the last id, one in each batch, so losing either batch loses a row.
    for (int i = 0; i < 401; ++i)
        ids.append(QStringLiteral("id%1").arg(i));
    std::vector<StoredAppCard> cards;
    cards.push_back(storedCard("id0", "First"));
    cards.push_back(storedCard("id400", "Last"));
    awaitTask(f.charts.storeChartAppCards("us", cards, "cardsrc"));
    std::atomic<int> reads{0};
    std::atomic<int> largest{0};
    f.db.setStatementObserver([&](const QString &sql) {
        // Other statements may pass the observer too, so only reads of the cards table are
        // counted.
        if (sql.startsWith(QStringLiteral("SELECT * FROM \"d_b_chart_app_items\""))) {
            ++reads;
            // Each question mark is one bound value, so their number shows the size of the batch.
            largest = std::max(int(largest), int(sql.count(QLatin1Char('?'))));
        }
    });
    const auto rows = awaitTask(f.charts.readChartAppRows(ids, "us"));
    // The observer refers to local counters that are gone before the fixture closes the database,
    // so it is taken off here.
    f.db.setStatementObserver({});
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(largest, 401); // 400 ids and the market
    EXPECT_EQ(rows.size(), 2u);
}

TEST(ChartQueries, TheBestCardComesFromTheRoutedSources)
{
    ChartFixture f;
    auto named = [](const QString &id, const QString &name) { return storedCard(id, name); };
    awaitTask(f.charts.storeChartAppCards("us", {named("a", "cards a"), named("b", "cards b")}, "cardsrc"));
    f.clock->advance(60000);
    // Newer, but from a source no longer routed.
    awaitTask(f.charts.storeChartAppCards("us", {named("a", "stale a"), named("c", "only c")}, "unrouted"));
    awaitTask(f.charts.storeChartAppCards("us", {named("b", "chart b")}, "chartsrc"));
    // This source is routed for "us", so only the market keeps the card out of the answer.
    awaitTask(f.charts.storeChartAppCards("de", {named("a", "german a")}, "chartsrc"));
    // For "a" the card from a routed source wins over a newer one from elsewhere. For "b" both
    // sources are routed, so the one stored 60 seconds later wins. "c" has only a card from an
    // unrouted source and gets that, while "d" has none and is left out.
    const auto best = awaitTask(f.queries.bestChartAppCards("us", {"a", "b", "c", "d"}));
    std::map<QString, QString> names;
    for (const auto &[id, card] : best)
        names[id] = card.card.name;
    EXPECT_EQ(names, (std::map<QString, QString>{{"a", "cards a"}, {"b", "chart b"}, {"c", "only c"}}));
    EXPECT_TRUE(awaitTask(f.queries.bestChartAppCards("us", {})).empty());
}

// A refused write leaves the file as it was and announces nothing: a trigger that raises
// on the second reading of a batch, then another connection holding the write lock.
TEST(ChartQueries, AFailedUpsertWritesNothing)
{
    ChartFixture f;
    f.store({f.reading("6000", EChartKind::free, "2026-03-01", "chartsrc", {"kept"})});
    // The triggers are added after the first row is in, and refuse only values named 'refused'.
    // ABORT undoes just the statement that failed, so rows written by earlier statements of a
    // batch disappear only if the whole transaction is rolled back.
    awaitTask([](LocalDatabase &db) -> QCoro::Task<void> {
        auto adding = db.run([](SqliteSession &s) {
            s.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON d_b_chart_items WHEN NEW.category = "
                                     "'refused' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
            s.execute(QStringLiteral("CREATE TRIGGER refuse_card BEFORE INSERT ON d_b_chart_app_items WHEN "
                                     "NEW.name = 'refused' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        });
        co_await adding;
    }(f.db));
    // Made after the first reading was stored, so the expected count of 0 concerns the refused
    // writes alone.
    QSignalSpy stored(&f.charts, &ChartsStore::chartStored);
    QSignalSpy cards(&f.charts, &ChartsStore::chartAppsStored);
    const auto before = f.rows("SELECT * FROM d_b_chart_items ORDER BY rowid");
    // Takes a call that must throw and checks that its error turns into the kind "failed". A call
    // that returns normally is recorded as a failure, and the test goes on.
    const auto failsAsFailed = [](auto &&call) {
        try {
            call();
            ADD_FAILURE() << "the write was taken";
        } catch (const std::exception &error) {
            EXPECT_EQ(toOperationError(error).kind(), EActionFailure::failed) << error.what();
        }
    };
    // The first reading has the key of the stored row and would replace "kept". The second is
    // refused, so finding "kept" afterwards shows that the first was undone with it.
    failsAsFailed([&] {
        f.store({f.reading("6000", EChartKind::free, "2026-03-01", "chartsrc", {"replaced"}),
                 f.reading("refused", EChartKind::free, "2026-03-01", "chartsrc", {"x"})});
    });
    // The same for cards: "fine" is acceptable and comes first, yet must not stay when the second
    // one is refused.
    failsAsFailed([&] {
        awaitTask(f.charts.storeChartAppCards("us", {storedCard("a", "fine"), storedCard("b", "refused")}, "x"));
    });
    {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(f.db.filePath().toUtf8().constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, without writing anything, so the store's
        // write meets a locked file. The lock is given back by the rollback before the file is
        // checked.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        failsAsFailed([&] { f.store({f.reading("6000", EChartKind::paid, "2026-03-01", "chartsrc", {"late"})}); });
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    EXPECT_EQ(stored.count(), 0);
    EXPECT_EQ(cards.count(), 0);
    // Whole rows are compared, so a change in any column, such as the time of reading, would show.
    EXPECT_EQ(f.rows("SELECT * FROM d_b_chart_items ORDER BY rowid"), before);
    EXPECT_EQ(f.rows("SELECT count(*) FROM d_b_chart_app_items").at(0).at(0), "0");
    EXPECT_EQ(f.integrity(), "ok");
}

TEST(ChartQueries, AStoredKindThatIsNoChartKindFailsNamingTheRow)
{
    ChartFixture f;
    f.store({f.reading("6000", EChartKind::free, "2026-03-02", "chartsrc", {"123"}),
             f.reading("6000", EChartKind::paid, "2026-03-02", "chartsrc", {"123"})});
    // Written with plain SQL because a snapshot holds its kind as an enum and its ranking as a
    // list, so the store has no way to write these values. Each row gets one kind of damage: an
    // unknown kind in one, a JSON object for a ranking in the other.
    awaitTask([](LocalDatabase &db) -> QCoro::Task<void> {
        auto changing = db.run([](SqliteSession &s) {
            s.execute(QStringLiteral("UPDATE d_b_chart_items SET kind = 'weekly' WHERE kind = 'free'"));
            s.execute(QStringLiteral("UPDATE d_b_chart_items SET ranking = '{\"a\": 1}' WHERE kind = 'paid'"));
        });
        co_await changing;
    }(f.db));
    // Only RowReadError is caught, so an error of another type fails the test.
    try {
        awaitTask(f.queries.chartPlacementsOfApp(appWith(QStringLiteral("123"))));
        ADD_FAILURE() << "the row was read";
    } catch (const RowReadError &error) {
        // The message has to lead to the row: it names the table and the value that could not be
        // read.
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf("d_b_chart_items"), -1) << error.what();
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf("weekly"), -1) << error.what();
    }
    try {
        awaitTask(f.charts.latestChartSnapshot({"us", "6000", EChartKind::paid}));
        ADD_FAILURE() << "the ranking was read";
    } catch (const RowReadError &error) {
        // Here the kind is readable and the ranking is not, so the row is named by its key.
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf("kind = paid"), -1) << error.what();
    }
    // The row that was "free" now says "weekly", so a search for "free" finds nothing and gives no
    // value instead of an error.
    EXPECT_FALSE(awaitTask(f.charts.latestChartSnapshot({"us", "6000", EChartKind::free})));
}

TEST(ChartQueries, ARivalsCategoriesAreWrittenAndAnnounced)
{
    ChartFixture f;
    // The rival belongs to app "a1", and the update below finds it by both ids together.
    DBRivalItem rival;
    rival.forAppId = QStringLiteral("a1");
    rival.appId = QStringLiteral("r1");
    rival.since = startOfTest;
    awaitTask(f.rivals.saveRival(rival));
    QSignalSpy changed(&f.rivals, &RivalsStore::rivalsChanged);
    awaitTask(f.queries.updateRivalCategories("a1", "r1", {"6000", "6001"}));
    awaitTask(f.queries.updateRivalCategories("a1", "nobody", {"6000"}));
    // Two updates but one signal: "nobody" matches no stored rival, so nothing is announced for
    // it.
    EXPECT_EQ(changed.count(), 1);
    // The categories are kept as the text of a JSON list, in the order given.
    EXPECT_EQ(f.rows("SELECT categories FROM d_b_rival_items").at(0).at(0), "[\"6000\",\"6001\"]");
}
