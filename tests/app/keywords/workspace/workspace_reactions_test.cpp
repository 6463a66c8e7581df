// What the workspace does when the settings, the numbers or its app change behind it.

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"

#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The tests see reloads by counting log lines with these texts: a count is taken once the page is
// open, something is changed through a store, and the count is compared after the loads have
// ended. Loads made by opening the page therefore don't disturb the result. Both texts have to
// match what the loaders write, so rewording those log lines breaks the comparisons here.
const QString pageLoads = QStringLiteral(" keywords: read ");
const QString historyLoads = QStringLiteral("history of ");

// Only the settings the rows are worked out from reload them; the stores and modules
// also reload the history.
TEST(WorkspaceReactions, SettingsThatShapeTheRowsReloadThem)
{
    struct Case
    {
        const char *name;
        std::function<void(AppSettings &)> change;
        // Loads expected on top of those made by opening, not totals. Inside the test body the
        // plain name still means the log text, and the number is reached through the case.
        int pageLoads;
        int historyLoads;
    };
    const Case cases[] = {
        {"verdict bars", [](AppSettings &s) { s.verdictBars.topRank = 5; }, 1, 0},
        {"source roles",
         [](AppSettings &s) {
             s.sourceRoles[EStore::appStore][DataKind::results] = SourceRoute{QStringLiteral("nowhere")};
         },
         1, 1},
        {"copy separator", [](AppSettings &s) { s.copySeparator = ECopySeparator::newline; }, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps one case's settings out of the next.
        WorkspaceWorld w;
        const TrackedApp app = w.addApp("app", {"us"});
        w.track("app", "us", {"chess"});
        auto controller = w.open(app);
        const int pagesBefore = w.log.count(pageLoads);
        const int historyBefore = w.log.count(historyLoads);
        auto &store = w.container->resolve<SettingsStore>();
        // The whole current settings are copied and one part is changed, so any reload can be put
        // down to that part.
        AppSettings next = store.current();
        c.change(next);
        awaitTask(store.saveSettings(next));
        ASSERT_TRUE(spinUntil([&] { return w.container->resolve<SettingsController>().settings().value() == next; }));
        // Counting has to wait until both loaders are idle. For the copy separator, which should
        // start no load, there is nothing to wait for.
        EXPECT_TRUE(spinUntil([&] { return !controller->keywordsLoadRunning() && !controller->historyLoadRunning(); }));
        // Equality catches a double load as well as a missing one: after n page loads, the verdict
        // bars must give n + 1 and the copy separator exactly n.
        EXPECT_EQ(w.log.count(pageLoads), pagesBefore + c.pageLoads);
        EXPECT_EQ(w.log.count(historyLoads), historyBefore + c.historyLoads);
    }
}

// New numbers reload the page and the selected phrase's numbers.
TEST(WorkspaceReactions, NewNumbersReloadThePageAndTheSelectedPhrasesNumbers)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess", "clock"});
    w.storeReading("chess", "us");
    // The history's volume follows the module that leads it.
    auto &settings = w.container->resolve<SettingsStore>();
    AppSettings leading = settings.current();
    leading.leads.byStore[EStore::appStore] = NumberLeadPair{NumberLead::source(QStringLiteral("volumes")), {}};
    awaitTask(settings.saveSettings(leading));
    auto controller = w.open(app);
    ASSERT_TRUE(spinUntil([&] { return w.container->resolve<SettingsController>().settings().value() == leading; }));
    // Row ids are put together as app:phrase:market, so this picks "chess" in "us", the phrase
    // that has a reading.
    controller->selectRow(QStringLiteral("app:chess:us"));
    ASSERT_TRUE(spinUntil([&] { return controller->selectedNumbers.value().has_value(); }));
    ASSERT_EQ(controller->selectedNumbers.value()->size(), 1u);
    // The reading gives one entry without a volume, because nothing is stored for "volumes" yet.
    // The 42 awaited below can then only come from the saves that follow.
    EXPECT_FALSE(controller->selectedNumbers.value()->front().volume);
    // Taken after opening and selecting, so only loads caused by the saves are added.
    const int before = w.log.count(pageLoads);

    PhraseNumber number;
    // The source has to be the one named as lead above, and market and phrase those of the
    // selected row, for the volume to reach its numbers.
    number.source = QStringLiteral("volumes");
    number.marketCode = QStringLiteral("us");
    number.phrase = QStringLiteral("chess");
    number.day = QStringLiteral("2026-12-30");
    number.volume = 42;
    number.readAt = QDateTime(QDate(2026, 12, 30), QTime(7, 0), Qt::UTC);
    std::vector<PhraseNumber> numbers{number};
    auto &store = w.container->resolve<NumbersStore>();
    awaitTask(store.savePhraseNumbers(std::move(numbers)));
    // Phrase numbers are announced with the formula results worked out from them.
    FormulaResult result;
    result.module = QStringLiteral("calc");
    result.version = QStringLiteral("1");
    result.appId = QStringLiteral("app");
    result.marketCode = QStringLiteral("us");
    result.phrase = QStringLiteral("chess");
    result.day = QStringLiteral("2026-12-30");
    result.volume = 42;
    result.verdict = EStance::target;
    result.workedAt = number.readAt;
    std::vector<FormulaResult> results{result};
    // Saved after the phrase numbers, so a reload set off by this announcement already finds the
    // 42 in the store.
    awaitTask(store.saveFormulaResults(std::move(results)));
    // Each poll reads the first entry, which relies on the list staying set and non-empty while it
    // is reloaded.
    ASSERT_TRUE(spinUntil([&] { return controller->selectedNumbers.value()->front().volume == 42; }));
    EXPECT_FALSE(controller->selectedNumbersFailed.value());
    // Two saves, yet one page load is awaited.
    ASSERT_TRUE(spinUntil([&] { return w.log.count(pageLoads) == before + 1; }));
}

// The number sources known when the page opens reach its table: a file's numbers show as
// a column without waiting for a later change of the settings or the numbers.
TEST(WorkspaceReactions, TheNumberSourcesKnownAtOpeningGiveTheirColumns)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess"});
    w.storeReading("chess", "us");
    auto &settings = w.container->resolve<SettingsStore>();
    AppSettings withFile = settings.current();
    // The first field is the id that the stored number must carry as its source and that the
    // column is recognised by at the end.
    withFile.numberFiles.push_back({QStringLiteral("sheet"), QStringLiteral("Sheet"), NumberSourceKind::file});
    awaitTask(settings.saveSettings(withFile));
    ASSERT_TRUE(spinUntil([&] { return w.container->resolve<SettingsController>().settings().value() == withFile; }));
    PhraseNumber number;
    number.source = QStringLiteral("sheet");
    number.marketCode = QStringLiteral("us");
    number.phrase = QStringLiteral("chess");
    number.day = QStringLiteral("2026-12-30");
    number.volume = 42;
    number.readAt = QDateTime(QDate(2026, 12, 30), QTime(7, 0), Qt::UTC);
    std::vector<PhraseNumber> numbers{number};
    awaitTask(w.container->resolve<NumbersStore>().savePhraseNumbers(std::move(numbers)));
    // Announcements of the saves are let through before the page exists. Delivered later, they
    // could bring the column in by a reload and hide a page that ignores the sources at opening.
    WorkspaceWorld::deliverAnnouncements();

    auto controller = w.open(app);
    ASSERT_TRUE(spinUntil([&] { return controller->loadedKeywords.value() && !controller->keywordsLoadRunning(); }));
    ASSERT_TRUE(spinUntil([&] { return !controller->keywords().shownRows().empty(); }));
    QStringList columns;
    ASSERT_TRUE(spinUntil([&] {
        // The condition may run many times, so the list starts empty on each try; otherwise ids
        // from an earlier try would be repeated.
        columns.clear();
        for (const NumberColumnPick &pick : controller->keywords().numberColumnPicks())
            if (pick.shown)
                columns << pick.column.sourceId;
        return !columns.isEmpty();
    })) << "no number column";
    EXPECT_EQ(columns, QStringList({"sheet"}));
}

// A hidden page reads its app again when shown: a move to a folder replaces the record
// alone, a change of markets applies it (the market kept only while the app has it).
TEST(WorkspaceReactions, AHiddenPageReadsItsAppAgainWhenShown)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us", "de"});
    w.track("app", "us", {"chess"});
    w.track("app", "de", {"schach"});
    auto controller = w.open(app);
    // Market and row are both chosen in "de", the market removed later, so that its removal has a
    // selection to undo.
    controller->selectMarket("de");
    controller->selectRow(QStringLiteral("app:schach:de"));
    auto &apps = w.container->resolve<AppsRepository>();
    controller->setWorkspaceActive(false);

    std::vector<TrackedApp> moved{app.withFolderId(QStringLiteral("folder"))};
    awaitTask(apps.saveAppOrder(std::move(moved)));
    WorkspaceWorld::deliverAnnouncements();
    // The announcement has been delivered, but a hidden page keeps its old record until it is
    // shown.
    EXPECT_FALSE(controller->openApp.value()->folderId);
    controller->setWorkspaceActive(true);
    ASSERT_TRUE(spinUntil([&] { return controller->openApp.value()->folderId.has_value(); }));
    // The folder doesn't shape the rows, so the new record arrives without a keyword load.
    EXPECT_FALSE(controller->keywordsLoadRunning());

    controller->setWorkspaceActive(false);
    const int before = w.log.count(pageLoads);
    // The local record is still the one from before the move, so the folder is set again; without
    // it this update would also take the app out of its folder.
    awaitTask(apps.updateApp(app.withFolderId(QStringLiteral("folder")).withMarkets({"us"})));
    WorkspaceWorld::deliverAnnouncements();
    EXPECT_EQ(controller->openApp.value()->markets.size(), 2);
    controller->setWorkspaceActive(true);
    ASSERT_TRUE(spinUntil([&] { return controller->openApp.value()->markets == QStringList{"us"}; }));
    // "de" was selected and is no longer among the app's markets, so the page goes over to the one
    // that is left.
    EXPECT_EQ(controller->marketCode.value(), "us");
    EXPECT_FALSE(controller->allMarkets.value());
    EXPECT_FALSE(controller->selectedRow.value()); // its market went
    ASSERT_TRUE(spinUntil([&] { return w.log.count(pageLoads) == before + 1; }));
}

} // namespace

namespace {

// The default app id is that of the app the test opens, so only a task of another app has to name
// one. Keyword ids turn a scan of the app into a scan of phrases.
TaskRecord taskOf(const QString &id, ETaskKind kind, ETaskState state, QStringList keywordIds = {},
                  const QString &appId = QStringLiteral("idea"))
{
    TaskRecord task;
    task.id = id;
    task.kind = kind;
    task.state = state;
    task.appId = appId;
    task.keywordIds = std::move(keywordIds);
    return task;
}

// Keeps the order of the list, so comparing ids also checks the sorting.
QStringList idsOf(const QList<TaskRecord> &tasks)
{
    QStringList ids;
    for (const TaskRecord &task : tasks)
        ids << task.id;
    return ids;
}

// The app's queued and running tasks, sorted by what the pages show of them.
TEST(WorkspaceReactions, TheTaskListIsSortedIntoTheAppsTasks)
{
    WorkspaceWorld w;
    const TrackedApp idea = w.addApp("idea", {"us"}, EAppKind::idea);
    auto controller = w.open(idea);
    EXPECT_TRUE(controller->ideaNeedsKeywords.value()); // no keywords, nothing finding them

    // Queued tasks stand before running ones of the same group, so an order merely copied from the
    // input would fail. The other app's task and the ended one must drop out, though both are of a
    // kind that finds keywords.
    const QList<TaskRecord> tasks{
        taskOf("other", ETaskKind::findKeywords, ETaskState::running, {}, "someone else"),
        taskOf("ended", ETaskKind::findKeywords, ETaskState::done),
        taskOf("find queued", ETaskKind::findKeywords, ETaskState::queued),
        taskOf("scan queued", ETaskKind::scan, ETaskState::queued),
        taskOf("bring running", ETaskKind::bringKeywords, ETaskState::running),
        taskOf("phrases", ETaskKind::scan, ETaskState::queued, {"idea:chess:us"}),
        taskOf("scan running", ETaskKind::scan, ETaskState::running),
        taskOf("meanings", ETaskKind::meanings, ETaskState::queued),
        taskOf("chart", ETaskKind::charts, ETaskState::running),
    };
    controller->refreshTaskState(tasks);
    EXPECT_EQ(idsOf(controller->keywordTasks.value()), (QStringList{"bring running", "find queued"}));
    EXPECT_EQ(controller->firstKeywordTask.value()->id, "bring running");
    ASSERT_TRUE(controller->appScan.value());
    // The queued scan comes earlier in the input, but the running one is preferred; the scan with
    // keyword ids is kept apart.
    EXPECT_EQ(controller->appScan.value()->id, "scan running");
    EXPECT_EQ(idsOf(controller->phraseScans.value()), QStringList{"phrases"});
    EXPECT_TRUE(controller->meaningsRunning.value());
    EXPECT_FALSE(controller->ideaNeedsKeywords.value()); // a find is on its way

    QSignalSpy keywordTaskChanges(&controller->keywordTasks, &SharedValueBase::changed);
    controller->refreshTaskState(tasks);
    EXPECT_EQ(keywordTaskChanges.count(), 0); // the same lists change nothing
    // An empty list has to clear what the last one set. The app still has no keywords, so it needs
    // them again once no task is finding any.
    controller->refreshTaskState({});
    EXPECT_FALSE(controller->appScan.value());
    EXPECT_FALSE(controller->firstKeywordTask.value());
    EXPECT_FALSE(controller->meaningsRunning.value());
    EXPECT_TRUE(controller->ideaNeedsKeywords.value());
}

} // namespace

namespace {

// Saved listings are page data: the page reloads 600 ms after the last one.
TEST(WorkspaceReactions, SavedListingsReloadThePage600MsAfterTheLast)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us", "de"});
    w.track("app", "us", {"chess"});
    auto controller = w.open(app);
    auto &listings = w.container->resolve<ListingsStore>();
    const int before = w.log.count(pageLoads);
    for (const char *market : {"us", "de"}) {
        StoreListing listing;
        listing.appId = QStringLiteral("app");
        listing.marketCode = QString::fromLatin1(market);
        listing.name = QStringLiteral("Chess & <b>Clock</b>");
        awaitTask(listings.saveListing(listing));
        // The announcement must arrive before the clock moves, so that the wait is counted from
        // this save.
        WorkspaceWorld::deliverAnnouncements();
        w.clock->advance(std::chrono::milliseconds(500));
    }
    // The saves fall at 0 and 500 ms and the clock now stands at 1000. A wait counted from the
    // first save would have ended at 600; counted from the second it has 100 ms left.
    EXPECT_FALSE(controller->keywordsLoadRunning());
    w.clock->advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(controller->keywordsLoadRunning());
    ASSERT_TRUE(spinUntil([&] { return !controller->keywordsLoadRunning(); }));
    // Two listings, one reload: the second save restarted the wait instead of adding another load.
    EXPECT_EQ(w.log.count(pageLoads), before + 1);
}

} // namespace
