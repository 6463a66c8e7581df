/*
 * Checks how search answers that lack app cards wait until those cards were asked for, and what a
 * scan writes when that goes well or badly. The first test drives a CardQueue by hand; the others
 * run whole scans through ScanWorld and judge them by the requests the store received and by the
 * rows in the database. Within one test the world keeps its request list and its database from run
 * to run, so later checks skip the requests already seen.
 */
#include "tests/app/keywords/scans/scan_world.h"
#include "app/sources/calls/source_call_tallies.h"
#include "tests/support/await_task.h"

#include <QJsonArray>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The python store module answering results with ids only (or some cards), its cards
// source taking `perRequest` ids a request.
QJsonObject cardsManifest(const QString &resultsCards, int perRequest)
{
    // The first argument says what a results answer brings along, bare ids or a mix with cards;
    // perRequest limits the ids of one cards request and so decides when a scan stops to ask.
    return QJsonObject{{"results", QJsonObject{{"depth", 50}, {"cards", resultsCards}}},
                       {"cards", QJsonObject{{"perRequest", perRequest}}}};
}

// What the store was asked, in order: "search TERM" or "apps COUNTRY ID,ID,...".
QStringList storeAsked(const ScanWorld &world)
{
    QStringList asked;
    for (const QString &path : world.storePaths()) {
        const QUrl url(path);
        const QUrlQuery query(url);
        // Other paths are left out. The list covers the world's whole life, so tests with two runs
        // cut off the first part.
        if (url.path() == "/search")
            asked << "search " + query.queryItemValue("term", QUrl::FullyDecoded);
        else if (url.path() == "/apps")
            asked << "apps " + query.queryItemValue("country", QUrl::FullyDecoded) + " " +
                    query.queryItemValue("ids", QUrl::FullyDecoded);
    }
    return asked;
}

// One line per entry, as gtest prints it.
std::string lines(const QStringList &list)
{
    return list.join('\n').toStdString();
}

// Reads the database file with the sqlite3 command line tool, apart from the engine's own
// connection, so it sees only what was really written. If the tool cannot start, the result is an
// empty text, which matches none of the values expected here.
QString sqlite(const ScanWorld &world, const QString &statement)
{
    QProcess cli;
    cli.start("sqlite3", {world.home.filePath("db.sqlite"), statement});
    cli.waitForFinished(30000);
    return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(CardQueue, AnswersWaitForTheirIdsAndLeaveInQueueOrder)
{
    CardQueue queue = newCardWaitList();
    PhraseResult result;
    result.pair = ScanPair{"us", "a"};
    try {
        // Such an answer would never be freed, since answers leave when their ids were asked, so
        // the queue refuses it with an exception.
        queue.queueForCards(result, {});
        ADD_FAILURE() << "an answer needing nothing was queued";
    } catch (const CardQueueArgumentError &error) {
        EXPECT_EQ(error.argument(), "needed");
        EXPECT_STREQ(error.what(), "An answer that needs no card does not wait");
    }
    // The refused call must leave nothing behind.
    EXPECT_EQ(queue.headResult(), nullptr);

    queue.queueForCards(result, {"1", "2"});
    // The same object is changed and queued again, so the queue has to hold its own copy of each
    // answer.
    result.pair.phrase = "b";
    queue.queueForCards(result, {"2", "3"});
    result.pair.phrase = "c";
    queue.queueForCards(result, {"4"});
    // "2" is needed by two answers but listed once. Ids come in the order they were first needed,
    // and a limit cuts from the front.
    EXPECT_EQ(queue.idsToAsk(10), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(queue.idsToAsk(2), (QStringList{"1", "2"}));

    // "4" frees the last answer alone; "a" and "b" leave together, in queue order, once
    // "1" and "3" were asked as well.
    std::vector<PhraseResult> ready = queue.takeReady({"2", "4"});
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].pair.phrase, "c");
    // After the first call "a" still lacked "1" and "b" still lacked "3"; the "2" asked earlier
    // must be remembered for both.
    ready = queue.takeReady({"1", "3"});
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].pair.phrase, "a");
    EXPECT_EQ(ready[1].pair.phrase, "b");
    EXPECT_TRUE(queue.isEmpty());

    queue.queueForCards(result, {"9"});
    // Clearing drops the waiting answers and their ids together; an id left over would be asked
    // for nobody.
    clearCardQueue(queue);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.waitingIds(), 0);
}

TEST(CardQueue, TheScanAsksForCardsAtTheRequestSizeFiveAnswersOrAChangeOfMarket)
{
    struct Case
    {
        const char *name;
        int perRequest;
        QStringList markets;
        QStringList phrases;
        QStringList asked;
    };
    // In the second case budget brings 4 ids, below 5. Chess brings the total to 8, so the first
    // five go out and 1001, 1011 and 1002 stay. Puzzle adds 1003 and 1005, which makes five again,
    // and 1004 is left for the end. In the last case 11 ids are far below 50, so it is the fifth
    // waiting answer that triggers the request.
    const QList<Case> cases = {
        {"all answers of one market in one request at the end",
         20,
         {"us"},
         {"budget", "chess", "puzzle", "sudoku"},
         {"search budget", "search chess", "search puzzle", "search sudoku",
          "apps us 1006,1009,1007,1010,1000,1001,1011,1002,1003,1005,1004"}},
        {"a request as soon as its size is waiting; cards just read are not asked again",
         5,
         {"us"},
         {"budget", "chess", "puzzle", "sudoku"},
         {"search budget", "search chess", "apps us 1006,1009,1007,1010,1000", "search puzzle",
          "apps us 1001,1011,1002,1003,1005", "search sudoku", "apps us 1004"}},
        {"another market asks for the waiting ones first",
         20,
         {"us", "gb"},
         {"chess", "sudoku"},
         {"search chess", "search sudoku", "apps us 1000,1001,1011,1002,1003,1004", "search chess", "search sudoku",
          "apps gb 1000,1001,1011,1002,1003,1004"}},
        {"five waiting answers are enough; an empty ranking never waits",
         50,
         {"us"},
         {"CHESS", "budget", "chess", "puzzle", "sudoku", "zzz"},
         {"search CHESS", "search budget", "search chess", "search puzzle", "search sudoku",
          "apps us 1000,1001,1011,1002,1006,1009,1007,1010,1003,1005,1004", "search zzz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, since cards stored by an earlier one would count as just read
        // and change the requests.
        ScanWorld world(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC), ScanWorld::Module::pythonStore,
                        cardsManifest("ids", c.perRequest));
        const TrackedApp app = world.addApp("a1", c.markets, c.phrases);
        const TaskRecord task = world.runTask(world.engine->scanApp(app));
        EXPECT_EQ(task.state, ETaskState::done);
        // One count for each pair of market and phrase, including a phrase with an empty ranking.
        EXPECT_EQ(task.count, c.markets.size() * c.phrases.size());
        EXPECT_EQ(task.issues, 0);
        EXPECT_EQ(lines(storeAsked(world)), lines(c.asked));
        // Every leader has the card the cards source gave (with its subtitle).
        EXPECT_EQ(sqlite(world, "SELECT count(*) FROM d_b_snapshot_items"),
                  QString::number(c.markets.size() * c.phrases.size()));
        EXPECT_EQ(sqlite(world,
                         "SELECT count(*) FROM d_b_snapshot_items WHERE ranking <> '[]' AND "
                         "json_array_length(leaders) <> json_array_length(ranking)"),
                  "0");
        // The results held only ids, so this subtitle can only have come through the cards
        // request. SQLite compares text by case, so "CHESS" in the last case is a different row.
        EXPECT_EQ(sqlite(world,
                         "SELECT json_extract(leaders, '$[0].s') FROM d_b_snapshot_items WHERE phrase = "
                         "'chess' AND market_code = 'us'"),
                  "Play and learn");
    }
}

TEST(CardQueue, AnswersStillWaitingWhenARunEndsAreSearchedAgainByTheNext)
{
    ScanWorld world(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC), ScanWorld::Module::pythonStore,
                    cardsManifest("ids", 20));
    const TrackedApp app = world.addApp("a1", {"us"}, {"budget", "chess"});
    // The tallies live outside the world, so calls made by earlier tests would otherwise be
    // counted here too.
    resetSourceCallTallies();
    // Both answers come; the cards request is then refused until the run gives up.
    world.store.plan(QJsonObject{{"count", 2}});
    // Plans are used up in order: two normal answers for the searches, then twelve refusals for
    // the cards.
    world.store.plan(QJsonObject{{"status", 429}, {"count", 12}});
    const TaskRecord refused = world.runTask(world.engine->scanApp(app));
    EXPECT_EQ(refused.state, ETaskState::failed);
    EXPECT_TRUE(refused.refused);
    // Both searches were answered, but an answer counts only once it is written, and these were
    // still waiting for cards.
    EXPECT_EQ(refused.count, 0);
    // The call layer counted every call and refusal, once each.
    SourceKindTallies tallies = sourceCallTallies()["python-store"];
    // The two time totals vary from run to run, so they are copied from the tally itself; only the
    // 2 calls and 0 refusals are really checked.
    EXPECT_EQ(tallies[DataKind::results],
              (SourceCallTally{2, 0, tallies[DataKind::results].pauseTotal, tallies[DataKind::results].answerTotal}));
    EXPECT_EQ(tallies[DataKind::cards].calls, 12);
    EXPECT_EQ(tallies[DataKind::cards].refused, 12);
    EXPECT_EQ(sqlite(world, "SELECT count(*) FROM d_b_snapshot_items"), "0");

    // Marks where the first run's requests end, so that the comparison below sees only the second
    // run.
    const qsizetype before = storeAsked(world).size();
    // The refusals are used up, so the store answers normally again. Waiting answers do not
    // outlive a run: both phrases are searched anew, and their 4 + 4 ids fit in one request of 20.
    const TaskRecord resumed = world.runTask(world.engine->scanApp(app));
    EXPECT_EQ(resumed.state, ETaskState::done);
    EXPECT_EQ(resumed.count, 2);
    EXPECT_EQ(lines(storeAsked(world).mid(before)),
              lines({"search budget", "search chess", "apps us 1006,1009,1007,1010,1000,1001,1011,1002"}));
    EXPECT_EQ(sqlite(world, "SELECT phrase FROM d_b_snapshot_items ORDER BY phrase"), "budget\nchess");
}

TEST(CardQueue, MixedAnswersWriteTheirCardsAsRowsThatAreNeverTakenAsFresh)
{
    ScanWorld world(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC), ScanWorld::Module::pythonStore,
                    cardsManifest("mixed", 1));
    const TrackedApp app = world.addApp("a1", {"us"}, {"chess"});
    // The ranking with its cards, then a cards answer cut in half (one id a request, so
    // the cards call ends at its first).
    world.store.plan(QJsonObject{{"count", 1}});
    world.store.plan(QJsonObject{{"cut", true}, {"count", 1}});
    const TaskRecord task = world.runTask(world.engine->scanApp(app));
    // The failed cards call does not fail the task, because the cards that came with the ranking
    // are enough to write the answer.
    EXPECT_EQ(task.state, ETaskState::done);
    EXPECT_EQ(task.count, 1);
    EXPECT_EQ(lines(storeAsked(world)), lines({"search chess", "apps us 1000"}));
    // ifnull makes an empty read_at visible as "unread", the mark of a row that came with a search
    // answer and not from the cards source.
    EXPECT_EQ(sqlite(world,
                     "SELECT app_id || ' ' || subtitle || ' ' || ifnull(read_at, 'unread') FROM "
                     "d_b_app_card_items ORDER BY app_id"),
              "1000 Play and learn unread\n1001 Daily tactics unread\n1002 Blitz games unread\n"
              "1011 Time your games unread");
    // All four leaders are kept, although the cards source was asked about the first one only.
    EXPECT_EQ(sqlite(world, "SELECT json_array_length(leaders) FROM d_b_snapshot_items"), "4");

    // The next day's search asks for the cards again: rows from answers are not fresh.
    world.clock.moveTo(QDateTime(QDate(2024, 5, 2), QTime(9, 0), Qt::UTC));
    const TaskRecord next = world.runTask(world.engine->scanApp(app));
    EXPECT_EQ(next.count, 1);
    // The first two requests belong to the day before. With one id a request, the four cards take
    // four requests, in ranking order.
    EXPECT_EQ(lines(storeAsked(world).mid(2)),
              lines({"search chess", "apps us 1000", "apps us 1001", "apps us 1011", "apps us 1002"}));
    // Once the cards source has delivered, each row has its read time and none is left unread.
    EXPECT_EQ(sqlite(world, "SELECT count(*) FROM d_b_app_card_items WHERE read_at IS NULL"), "0");
}
