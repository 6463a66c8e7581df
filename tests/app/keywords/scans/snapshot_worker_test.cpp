/*
 * Exercises runOnSnapshots, which reads the snapshot rows for some phrases and markets, decodes
 * them and hands them to a work function away from the main thread. The work returns JSON, so each
 * test does its looking inside that function and asserts on the result once it is back. Covered
 * are the choice of the newest and the previous reading, the sharing of equal texts, the lowered
 * priority of the work and the timing line for diagnostics.
 */
#include "app/keywords/scans/snapshot_worker.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>

#include <cerrno>
#endif

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The ranking spells out the source and the day, so an expected line shows which row a ranking was
// decoded from. The hour matters only between readings of the same day.
DBSnapshotItem reading(const QString &phrase, const QString &market, const QString &day, const QString &source,
                       int hour)
{
    return DBSnapshotItem{phrase,
                          market,
                          day,
                          source,
                          QStringLiteral("[\"%1 %2\"]").arg(source, day),
                          QStringLiteral("[]"),
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(hour, 0), Qt::UTC),
                          0};
}

// "phrase|market: source day, before: day ranking" for each newest reading, sorted.
nlohmann::ordered_json summary(const DecodedSnapshots &snapshots)
{
    // This has to be asked inside the work function, as the caller's own thread says nothing about
    // where the work ran.
    const bool onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::vector<std::string> lines;
    for (const SearchSnapshot &latest : snapshots.latest) {
        std::string line =
            (latest.phrase + "|" + latest.marketCode + ": " + latest.source + " " + latest.day).toStdString();
        // The loop doesn't stop at the first match, so a second earlier reading for the same pair
        // would lengthen the line and fail the comparison.
        for (const PreviousReading &before : snapshots.previous)
            if (before.phrase == latest.phrase && before.marketCode == latest.marketCode)
                line += (", before: " + before.day + " " + before.ranking.join(",")).toStdString();
        lines.push_back(line);
    }
    // Sorting keeps the test from depending on the order in which the readings arrive.
    std::sort(lines.begin(), lines.end());
    return {{"onMain", onMain}, {"lines", lines}};
}

} // namespace

TEST(RunOnSnapshots, NewestReadingsAndTheOnesBeforeThemOfAnySource)
{
    ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    for (const DBSnapshotItem &row : {
             // Two sources, the newer day wins; the other source's earlier day is the one before.
             reading("chess", "us", "2024-05-01", "a", 9),
             reading("chess", "us", "2024-05-02", "b", 9),
             reading("chess", "us", "2024-05-03", "a", 9),
             // Same day from two sources: the one taken later wins; the day before from a's marks.
             reading("sudoku", "us", "2024-05-01", "a", 9),
             reading("sudoku", "us", "2024-05-02", "a", 8),
             reading("sudoku", "us", "2024-05-02", "b", 10),
             // One day only: nothing before it.
             reading("budget", "us", "2024-05-02", "a", 9),
             // Another market, asked for; and one not asked for.
             reading("chess", "gb", "2024-05-01", "a", 9),
             reading("chess", "de", "2024-05-01", "a", 9),
         })
        awaitTask(store.storeSnapshotRow(row));

    // "chess" and "us" are asked for twice and "missing" has no rows; neither may add a line.
    const auto result = awaitTask(
        runOnSnapshots(summary, {"chess", "sudoku", "budget", "chess", "missing"}, {"us", "gb", "us"}, store));
    EXPECT_FALSE(result["onMain"].get<bool>());
    // For chess, 3 May from a is newest and 2 May from b comes before it, so 1 May is dropped. For
    // sudoku, b at 10:00 beats a at 8:00 on 2 May; a's reading of that same day does not count as
    // the one before, which is 1 May.
    EXPECT_EQ(result["lines"],
              nlohmann::ordered_json({
                  "budget|us: a 2024-05-02",
                  "chess|gb: a 2024-05-01",
                  "chess|us: a 2024-05-03, before: 2024-05-02 b 2024-05-02",
                  "sudoku|us: b 2024-05-02, before: 2024-05-01 a 2024-05-01",
              }));

    // No phrases, no markets, or a market without rows: the work still runs off the main thread
    // and gets an empty set.
    for (const auto &[phrases, markets] :
         std::vector<std::pair<QStringList, QStringList>>{{{}, {"us"}}, {{"chess"}, {}}, {{"chess"}, {"fr"}}}) {
        const auto empty = awaitTask(runOnSnapshots(summary, phrases, markets, store));
        EXPECT_FALSE(empty["onMain"].get<bool>());
        EXPECT_TRUE(empty["lines"].empty());
    }
}

// Readings of many phrases rank the same apps: the decoded ones hold one copy of each id and
// of each leader's texts, while each keeps its own order.
TEST(RunOnSnapshots, DecodedReadingsShareTheTextsTheyHoldInCommon)
{
    ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    const QString leader =
        QStringLiteral("[{\"id\":\"tally\",\"n\":\"Tally Counter\",\"s\":\"Count anything\",\"d\":\"Bead\",\"r\":12}]");
    for (const auto &[phrase, day, ranking] : std::vector<std::tuple<QString, QString, QString>>{
             {"chess", "2024-05-01", "[\"tally\",\"board\"]"},
             {"chess", "2024-05-02", "[\"board\",\"tally\"]"},
             {"sudoku", "2024-05-02", "[\"tally\",\"grid\"]"},
         }) {
        // Each row goes through the database as JSON text, so buffers shared afterwards come from
        // the read and decode, not from these strings.
        DBSnapshotItem row = reading(phrase, "us", day, "a", 9);
        row.ranking = ranking;
        row.leaders = leader;
        awaitTask(store.storeSnapshotRow(row));
    }

    const auto result = awaitTask(runOnSnapshots(
        [](const DecodedSnapshots &snapshots) {
            // The pointers lead into the snapshots passed in and are used only within this call;
            // what leaves it is plain JSON.
            std::map<QString, const SearchSnapshot *> latest;
            for (const SearchSnapshot &snapshot : snapshots.latest)
                latest[snapshot.phrase] = &snapshot;
            // This guards the lookups below: operator[] on the map would insert a null pointer for
            // a missing phrase, and front() needs a previous reading to exist.
            if (latest.size() != 2 || snapshots.previous.size() != 1)
                return nlohmann::ordered_json{{"read", false}};
            const SearchSnapshot &chess = *latest["chess"], &sudoku = *latest["sudoku"];
            const PreviousReading &before = snapshots.previous.front();
            // Equal text alone would also hold for two separate copies. The same constData address
            // shows that both strings use one implicitly shared buffer.
            const auto same = [](const QString &a, const QString &b) {
                return a == b && a.constData() == b.constData();
            };
            // The indices follow each reading's own order. "tally" is second in the newest chess
            // reading but first in the earlier one and in sudoku; "board" is first in the newest
            // and second in the earlier.
            return nlohmann::ordered_json{
                {"read", true},
                {"orders",
                 {(chess.ranking.join(",") + " " + before.ranking.join(",") + " " + sudoku.ranking.join(","))
                      .toStdString()}},
                {"ids",
                 same(chess.ranking[1], sudoku.ranking[0]) && same(before.ranking[0], sudoku.ranking[0]) &&
                     same(before.ranking[1], chess.ranking[0])},
                {"leaders",
                 chess.leaders.size() == 1 && sudoku.leaders.size() == 1 &&
                     same(chess.leaders[0].id, sudoku.leaders[0].id) &&
                     same(chess.leaders[0].name, sudoku.leaders[0].name) &&
                     same(chess.leaders[0].subtitle, sudoku.leaders[0].subtitle) &&
                     same(chess.leaders[0].developer, sudoku.leaders[0].developer)},
                {"marketsAndDays", same(chess.marketCode, before.marketCode) && same(chess.day, sudoku.day)},
            };
        },
        {"chess", "sudoku"}, {"us"}, store));
    // This must be asserted first, because the early return carries no other keys and operator[]
    // on a const JSON object requires the key to exist.
    ASSERT_TRUE(result["read"].get<bool>());
    EXPECT_EQ(result["orders"], nlohmann::ordered_json({"board,tally tally,board tally,grid"}));
    EXPECT_TRUE(result["ids"].get<bool>());
    EXPECT_TRUE(result["leaders"].get<bool>());
    EXPECT_TRUE(result["marketsAndDays"].get<bool>());
}

// The decoding takes a core only when the window's thread does not want it: the work runs
// below the caller's priority, and the caller keeps its own.
TEST(RunOnSnapshots, TheWorkGivesWayToTheCallersThread)
{
#if defined(Q_OS_LINUX)
    // A return of -1 is a valid nice value as well as the error mark, so only an errno cleared
    // beforehand tells them apart.
    errno = 0;
    // On Linux the nice value belongs to the thread, and 0 names the calling one, so the same call
    // gives the caller's value here and the worker's inside the work.
    const int callerNice = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    // A higher nice value means a lower priority and 19 is the top, so from there no worker could
    // be ranked lower.
    if (callerNice >= 19)
        GTEST_SKIP() << "the tests run at the lowest priority already";
    ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    const auto niceOfWork = [](const DecodedSnapshots &) {
        return nlohmann::ordered_json(getpriority(PRIO_PROCESS, 0));
    };
    // Empty lists are enough, since the work runs even when there is nothing to decode.
    const auto result = awaitTask(runOnSnapshots(niceOfWork, {}, {}, store));
    EXPECT_GT(result.get<int>(), callerNice);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), callerNice);
#else
    GTEST_SKIP() << "thread priorities are read on Linux only";
#endif
}

TEST(RunOnSnapshots, TheDiagnosticLineCountsRowsAndSize)
{
    // The sizes add up to 1,000,002 characters, just enough for 1.00 MB. The durations are given
    // in microseconds, and the milliseconds are cut, not rounded: 1500 shows as 1 ms and 200 as 0
    // ms, while 61,000,000 becomes 1 min 01 s.
    LatestSnapshotRows rows;
    rows.latest.push_back(reading("a", "us", "2024-05-01", "s", 9));
    rows.previous.push_back(EarlierSnapshotRow{"2024-04-30", "us", "a", QString(999'984, 'x'), {}});
    // 16 + 2 + 999,984 characters.
    EXPECT_EQ(snapshotReadLine(rows, 1500, 200, 3'000'000, 20, 61'000'000),
              "1 answers and 1 before them, 1.00 MB: read 1 ms · to the worker 0 ms · decode 3.00 s · work 0 ms · "
              "back 1 min 01 s");
}
