/*
 * Checks scans and probes from the call on the engine to the rows, counts and messages they leave,
 * with a simulated world supplying the stores, the task queue and the clock. A scan is queued as a
 * task and judged by its finished record, while a probe is a plain coroutine that reports through
 * a callback and throws to its caller. Both write to the same snapshots, which the tests read back
 * for the fixed day 2024-05-01. Much of the checking is about what must not happen: a second
 * search of a pair, a half-done write, or a module's key left in a file.
 */
#include "tests/app/keywords/scans/scan_world.h"
#include "app/core/tasks/task_outcome_line.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/support/await_task.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

std::vector<SnapshotKey> storedToday(ScanWorld &world)
{
    return awaitTask(world.snapshots.snapshotKeysOfDay("2024-05-01"));
}

// Gives each row of the day as "phrase|market", for example "chess|us". The list is sorted, so
// expected lists must be written in text order, whatever order the rows were stored in.
QStringList storedPhrases(ScanWorld &world)
{
    QStringList phrases;
    for (const SnapshotKey &key : storedToday(world))
        phrases << key.phrase + "|" + key.marketCode;
    phrases.sort();
    return phrases;
}

// Runs a probe to its end, keeping what it raised.
QCoro::Task<void> probeToEnd(ScanEngine &engine, std::vector<ScanPair> pairs, std::shared_ptr<CancelToken> cancel,
                             std::function<void(int, int)> progress, bool &ended, std::exception_ptr &raised)
{
    try {
        co_await engine.probePhrases(std::move(pairs), std::move(cancel), std::move(progress));
    } catch (...) {
        // Kept instead of rethrown, so that the flag below is set on failure too; otherwise the
        // caller would wait for an end that never shows.
        raised = std::current_exception();
    }
    ended = true;
}

// Drives one probe until it has ended or thrown. A probe that throws does not fail the test by
// itself: the exception goes to `raised` if the caller passed it, and is dropped otherwise.
void probe(ScanWorld &world, std::vector<ScanPair> pairs, std::shared_ptr<CancelToken> cancel = nullptr,
           std::function<void(int, int)> progress = nullptr, std::exception_ptr *raised = nullptr)
{
    bool ended = false;
    std::exception_ptr error;
    // The coroutine holds references to `ended` and `error`, so both must outlive it. It starts
    // running with this call, and runUntil below carries it on.
    auto task = probeToEnd(*world.engine, std::move(pairs), std::move(cancel), std::move(progress), ended, error);
    ASSERT_TRUE(world.runUntil([&] { return ended; }));
    if (raised)
        *raised = error;
}

} // namespace

TEST(ScanEngine, BadAnswersEndTheirPairAndAFailingKeyEndsTheRunMasked)
{
    // Phrases are searched in text order: every bad answer before "~badkey" costs only
    // its pair; the refused key ends the run there; "~ok" after it is never searched.
    ScanWorld world(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC), ScanWorld::Module::phraseModule);
    const TrackedApp app = world.addApp("a1", {"us"},
                                        {"a good one", "big", "exit1", "noid", "nontexts", "notjson", "nullerror",
                                         "texterror", "textretry", "~badkey", "~ok"});
    EXPECT_EQ(world.engine->search().callsInFlight(), 0);
    const TaskRecord task = world.runTask(world.engine->scanApp(app));
    EXPECT_EQ(task.state, ETaskState::failed);
    // Only "a good one" gets a usable answer. The run still fails as a whole, but what it stored
    // before the refused key stays.
    EXPECT_EQ(task.count, 1);
    EXPECT_EQ(storedPhrases(world), QStringList{"a good one|us"});
    // A retry time that is a text makes an unreadable answer, not a refusal to wait out.
    EXPECT_TRUE(world.waits.isEmpty());
    ASSERT_TRUE(task.error);
    EXPECT_TRUE(task.error->contains("•••")) << task.error->toStdString() << " / " << task.issue->toStdString();
    EXPECT_FALSE(task.error->contains(ScanWorld::phraseModuleKey));
    ASSERT_TRUE(task.issue);
    EXPECT_FALSE(task.issue->contains(ScanWorld::phraseModuleKey));
    // Each of these cost only its pair: big, exit1, noid, nontexts, notjson, nullerror,
    // texterror, textretry.
    EXPECT_EQ(task.issues, 8);
    // One stored pair and eight bad ones make nine. "~badkey", which ended the run, and "~ok",
    // which was never reached, are in the total of eleven but not in this number.
    EXPECT_EQ(task.done, 9);
    EXPECT_EQ(task.total, 11);
}

TEST(ScanEngine, AMarketWithoutAResultsSourceEndsTheRunAtItsFirstPair)
{
    ScanWorld world;
    const TrackedApp app = world.addApp("a1", {"us", "gp-us", "gb"}, {"budget", "chess"});
    const TaskRecord task = world.runTask(world.engine->scanApp(app));
    EXPECT_EQ(task.state, ETaskState::failed);
    EXPECT_EQ(task.count, 2);
    ASSERT_TRUE(task.error);
    EXPECT_TRUE(task.error->startsWith("Nothing does")) << task.error->toStdString();
    // "gb" comes after "gp-us" in the app's markets, so its absence here shows that the whole run
    // ended, not just the market without a source. The "us" rows stored earlier remain.
    EXPECT_EQ(storedPhrases(world), (QStringList{"budget|us", "chess|us"}));
}

// A whole-app scan that finds nothing to search tells an app without keywords in its
// markets from one whose keywords were all searched today, before it is queued and in
// the finished task's line.
TEST(ScanEngine, NothingToSearchTellsNoKeywordsFromSearchedToday)
{
    ScanWorld world;
    const TrackedApp empty = world.addApp("a1", {"us"}, {});
    const TrackedApp otherMarket = world.addApp("a2", {"us", "de"}, {});
    // Added by hand so that the phrase is tracked in "de" alone, which leaves "us" without
    // keywords although the app has both markets.
    TrackedKeyword german;
    german.uid = "a2-de";
    german.appId = "a2";
    german.marketCode = "de";
    german.phrase = "budget";
    german.since = QDateTime::fromSecsSinceEpoch(1);
    awaitTask(world.keywords.addKeywordRows({german}));
    const TrackedApp searched = world.addApp("a3", {"us"}, {"chess"});
    // Searches "chess" for today, which the last case relies on.
    ASSERT_EQ(world.runTask(world.engine->scanApp(searched)).count, 1);

    const struct
    {
        const char *name;
        TrackedApp app;
        std::optional<QStringList> markets;
        EScanNeed need;
        bool noKeywords;
        const char *line;
    } cases[] = {
        {"no keywords at all", empty, std::nullopt, EScanNeed::noKeywords, true,
         "Nothing to search: the app has no keywords to scan yet"},
        {"keywords only in another market", otherMarket, QStringList{"us"}, EScanNeed::noKeywords, true,
         "Nothing to search: the app has no keywords to scan yet"},
        {"keywords of another market not yet searched", otherMarket, std::nullopt, EScanNeed::something, false,
         "1 search made"},
        {"every keyword searched today", searched, std::nullopt, EScanNeed::searchedToday, false,
         "Everything was already searched today"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be asked before the scan below: once the German keyword has been searched, the
        // same question would no longer give `something`.
        EXPECT_EQ(awaitTask(world.engine->scanNeed(c.app.id, c.markets)), c.need);
        const TaskRecord task = world.runTask(world.engine->scanApp(c.app, c.markets));
        EXPECT_EQ(task.state, ETaskState::done);
        EXPECT_EQ(task.noKeywords, c.noKeywords);
        const auto &english = texts::TranslationSettings::instance().englishTable();
        EXPECT_EQ(taskOutcomeLine(task, english, [](const QString &code) { return code; }), QString::fromUtf8(c.line));
    }
    // An app id that is not stored raises an error, so it cannot be mistaken for an app without
    // keywords.
    EXPECT_THROW(awaitTask(world.engine->scanNeed("gone", std::nullopt)), std::exception);
}

TEST(ScanEngine, KeywordScansOfVanishedUidsFailAndKeywordsAddedDuringARunAreSearched)
{
    ScanWorld world;
    const TrackedApp app = world.addApp("a1", {"us"}, {"budget"});
    // Built in memory and never stored. The scan is queued all the same, and the missing keyword
    // comes to light when the run looks for its uids, before a request is made.
    TrackedKeyword gone;
    gone.uid = "gone";
    gone.appId = "a1";
    gone.marketCode = "us";
    gone.phrase = "nowhere";
    const auto vanished = world.engine->scanKeywords(app, {gone});
    ASSERT_TRUE(vanished);
    const TaskRecord failed = world.runTask(*vanished);
    EXPECT_EQ(failed.state, ETaskState::failed);
    EXPECT_EQ(failed.error, "None of the chosen keywords is left");
    EXPECT_EQ(world.store.requests().size(), 0);

    // More keywords arrive as the first answer is stored.
    bool added = false;
    QObject::connect(&world.snapshots, &SnapshotsStore::snapshotStored, [&] {
        // Each stored row fires this signal, three times in this run; the flag lets only the first
        // one add the keywords.
        if (!added) {
            added = true;
            world.addApp("a1", {"us"}, {"budget", "chess", "sudoku"});
        }
    });
    const TaskRecord queued = world.engine->scanApp(app);
    ASSERT_TRUE(world.runUntil([&] { return world.finished(queued.id).has_value(); }));
    const TaskRecord task = *world.finished(queued.id);
    EXPECT_EQ(task.state, ETaskState::done);
    EXPECT_EQ(task.count, 3);
    // The run started with "budget" alone, so the total grew from 1 to 3 while it was under way.
    EXPECT_EQ(task.total, 3);
    EXPECT_EQ(storedPhrases(world), (QStringList{"budget|us", "chess|us", "sudoku|us"}));
}

TEST(ScanEngine, AKeywordScanLeavesOutKeywordsOfActiveScansOnly)
{
    ScanWorld world;
    const TrackedApp app = world.addApp("a1", {"us", "de"}, {});
    auto keyword = [](const QString &uid, const QString &market) {
        TrackedKeyword k;
        k.uid = uid;
        k.appId = "a1";
        k.marketCode = market;
        k.phrase = uid;
        return k;
    };
    // No runUntil stands between the calls that follow, so the scans queued here are still active
    // when the next ones are compared with them.
    const auto first = world.engine->scanKeywords(app, {keyword("k1", "us")});
    ASSERT_TRUE(first);
    // One of three is in the first scan: the other two, over their market only.
    const auto second =
        world.engine->scanKeywords(app, {keyword("k1", "us"), keyword("k2", "de"), keyword("k3", "de")});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->keywordIds, (QStringList{"k2", "k3"}));
    EXPECT_EQ(second->markets, QStringList{"de"});
    // All in active scans: nothing is queued.
    EXPECT_FALSE(world.engine->scanKeywords(app, {keyword("k1", "us"), keyword("k3", "de")}));
    // The same keyword twice is scanned once.
    const auto twice = world.engine->scanKeywords(app, {keyword("k4", "us"), keyword("k4", "us")});
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->keywordIds, QStringList{"k4"});
    // A scan asked to stop holds back nothing, even before its work has returned.
    world.queue.stopTask(first->id);
    const auto again = world.engine->scanKeywords(app, {keyword("k1", "us")});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->keywordIds, QStringList{"k1"});
    world.queue.stopAllTasks();
    // The stopped work needs the event loop to return, so the test waits for it before the world
    // is destroyed.
    ASSERT_TRUE(world.runUntil([&] { return world.queue.runningCount() == 0; }));
}

TEST(ScanEngine, AScanWaitingForAnotherTaskRereadsEveryTwentySeconds)
{
    ScanWorld world;
    const TrackedApp app = world.addApp("a1", {"us"}, {"budget"});
    auto release = std::make_shared<CancelToken>();
    const TaskRecord finder =
        world.queue.enqueueTask(ETaskKind::findKeywords, app, [release](TaskHandle) -> QCoro::Task<TaskOutcome> {
            co_await whenCancelled(release);
            co_return TaskOutcome{};
        });
    const TaskRecord queued = world.engine->scanApp(app, std::nullopt, false, false, finder.id);
    // Until the run waits a fourth time.
    ASSERT_TRUE(world.runUntil([&] { return world.waits.size() == 3 && world.clock.waits().pendingWaits() == 1; }));
    EXPECT_EQ(world.waits, (QList<double>{20, 20, 20}));
    EXPECT_EQ(world.queue.findTaskById(queued.id)->step, "Waiting for the keywords being found");
    // Keywords found meanwhile are searched at once, without the rest of the 20 s.
    world.addApp("a1", {"us"}, {"budget", "chess"});
    ASSERT_TRUE(world.runUntil([&] { return storedToday(world).size() == 2; }));
    // Still three: the fourth wait was cut short by the new keyword and did not run its 20 s.
    EXPECT_EQ(world.waits.size(), 3);
    // Lets the finder end. Until then the scan would go on waiting for more keywords, even with
    // both phrases searched.
    release->cancel();
    const TaskRecord task = world.runTask(queued);
    EXPECT_EQ(task.state, ETaskState::done);
    EXPECT_EQ(task.count, 2);
}

TEST(ScanEngine, AFailedWriteLeavesTheTableAsItWasAndCountsThePair)
{
    ScanWorld world;
    const TrackedApp app = world.addApp("a1", {"us"}, {"budget", "chess"});
    // Yesterday's reading of "chess", then a write of "chess" that the file refuses.
    awaitTask(
        world.snapshots.storeSnapshotRow(DBSnapshotItem{"chess", "us", "2024-04-30", "python-store", "[\"1\"]", "[]",
                                                        QDateTime(QDate(2024, 4, 30), QTime(9, 0), Qt::UTC), 0}));
    // The trigger is set from outside, through the sqlite3 program, which must therefore be
    // installed. It names both phrase and day, so "budget" is still written and the failure hits
    // "chess" alone.
    QProcess cli;
    cli.start("sqlite3",
              {world.home.filePath("db.sqlite"),
               "CREATE TRIGGER refuse BEFORE INSERT ON d_b_snapshot_items WHEN NEW.phrase = 'chess' AND "
               "NEW.day = '2024-05-01' BEGIN SELECT RAISE(ABORT, 'disk says no'); END;"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0);

    const TaskRecord task = world.runTask(world.engine->scanApp(app));
    // A refused write costs its pair like a bad answer does: it is counted as an issue and the run
    // still ends as done.
    EXPECT_EQ(task.state, ETaskState::done);
    EXPECT_EQ(task.count, 1);
    EXPECT_EQ(task.issues, 1);
    ASSERT_TRUE(task.issue);
    EXPECT_TRUE(task.issue->contains("disk says no")) << task.issue->toStdString();
    EXPECT_EQ(storedPhrases(world), QStringList{"budget|us"});
    // The shift of yesterday's mark was undone with the refused row.
    const auto rows = awaitTask(world.snapshots.recentSnapshotRows({"chess"}, "us", "python-store"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].day, "2024-04-30");
    // Recency 1 marks a phrase's newest reading. Had the shift been kept without its new row,
    // yesterday's reading would have lost that mark, and "chess" would have no newest reading at
    // all.
    EXPECT_EQ(rows[0].recency, 1);
}

TEST(ScanEngine, AProbeSearchesEachPairOnceSkipsBadAnswersAndRaisesRefusals)
{
    struct Case
    {
        const char *name;
        QJsonObject plan; // the store's answer to the first search
        bool cancelAtOne;
        QStringList progress;
        QStringList stored;
        bool raises;
    };
    // Four pairs are passed but the total is 2, because "budget" is given twice and "sudoku"
    // already has today's row. A cut answer still moves progress on to 2/2; a refusal leaves it at
    // 0/2, since the probe throws at once and does not wait as a scan does.
    const QList<Case> cases = {
        {"every new pair once", {}, false, {"0/2", "1/2", "2/2"}, {"budget|us", "chess|us", "sudoku|us"}, false},
        {"a cancel ends it before the next pair", {}, true, {"0/2", "1/2"}, {"budget|us", "sudoku|us"}, false},
        {"a bad answer skips its pair",
         {{"cut", true}},
         false,
         {"0/2", "1/2", "2/2"},
         {"chess|us", "sudoku|us"},
         false},
        {"a refusal goes to the caller", {{"status", 429}}, false, {"0/2"}, {"sudoku|us"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScanWorld world;
        // "sudoku" was searched today already.
        probe(world, {ScanPair{"us", "sudoku"}});
        // Planned after the first probe, or the search for "sudoku" would use up the answer meant
        // for "budget".
        if (!c.plan.isEmpty())
            world.store.plan(c.plan);
        auto cancel = std::make_shared<CancelToken>();
        QStringList progress;
        std::exception_ptr error;
        probe(
            world,
            {ScanPair{"us", "budget"}, ScanPair{"us", "sudoku"}, ScanPair{"us", "chess"}, ScanPair{"us", "budget"}},
            cancel,
            [&](int done, int total) {
                progress << QString("%1/%2").arg(done).arg(total);
                // Cancels from inside the progress call after "budget", so the probe must look at
                // the token again before it starts "chess".
                if (c.cancelAtOne && done == 1)
                    cancel->cancel();
            },
            &error);
        bool raised = false;
        try {
            // A probe that ended normally leaves this null, and a null exception pointer must not
            // be rethrown. An error of another type is not caught here and fails the test.
            if (error)
                std::rethrow_exception(error);
        } catch (const SourceError &source) {
            raised = source.kind() == StoreFailure::limited;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(progress.join(" ").toStdString(), c.progress.join(" ").toStdString());
        EXPECT_EQ(storedPhrases(world).join(" ").toStdString(), c.stored.join(" ").toStdString());
        // Nothing was searched twice: "sudoku" once before, "budget" once.
        EXPECT_EQ(world.storePaths().filter("term=budget").size(), 1);
        EXPECT_EQ(world.storePaths().filter("term=sudoku").size(), 1);
    }
}

TEST(ScanEngine, AModuleEchoingItsKeyLeavesNoCopyInTheDatabase)
{
    // "exit1" echoes the key on its error output, "~badkey" in its failure's message;
    // both messages reach the task and the log, masked; the database (and its journal)
    // must not hold the key either, as UTF-8 or UTF-16.
    ScanWorld world(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC), ScanWorld::Module::phraseModule);
    const TrackedApp app = world.addApp("a1", {"us"}, {"a good one", "exit1", "~badkey"});
    const TaskRecord task = world.runTask(world.engine->scanApp(app));
    EXPECT_EQ(task.state, ETaskState::failed);
    EXPECT_EQ(task.count, 1);
    ASSERT_TRUE(task.issue);
    EXPECT_FALSE(task.issue->contains(ScanWorld::phraseModuleKey));

    const QString key = QString::fromLatin1(ScanWorld::phraseModuleKey);
    // The same key as UTF-8 bytes and as the raw UTF-16 units QString keeps in memory, two bytes
    // each, since text may be written to a file in either form.
    const QList<QByteArray> pieces{key.toUtf8(),
                                   QByteArray(reinterpret_cast<const char *>(key.utf16()), key.size() * 2)};
    QStringList holding;
    bool readingFound = false;
    // Walks the whole home directory, hidden files and subfolders included, so that a journal or a
    // log beside the database is searched too.
    QDirIterator it(world.home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        readingFound = readingFound || bytes.contains("One a good one");
        for (const QByteArray &piece : pieces)
            if (bytes.contains(piece))
                holding << file.fileName();
    }
    // Compares file names and not a flag, so a failure says which files hold the key.
    EXPECT_EQ(holding.join(", ").toStdString(), "");
    // The same search finds what the scan did store: the leader card of "a good one".
    EXPECT_TRUE(readingFound);
}
