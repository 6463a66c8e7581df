/*
 * Drives DailyScanJobSync from both ends, with a settings source the tests change by hand on one
 * side and a fake runner answering "syncScanJob" on the other. A saved setting travels as a signal
 * to the sync, through the shell to the runner as an hour or null, and back as an outcome the
 * fixture collects. Answers come in over the event loop, so the tests spin until the sync is idle
 * or an expected count is reached before they compare. The last test puts the real settings store
 * in place of the fake source.
 */
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/lifecycle/settings_scan_job_source.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "tests/support/await_task.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

// Settings source kept in memory. It stores before it emits, so a listener that reads
// currentScanJobSettings() during the signal already sees the new values.
class FakeScanSettings : public ScanJobSettingsSource
{
public:
    ScanJobSettings currentScanJobSettings() const override { return current; }
    // Emits even when the values equal the old ones; the retry test relies on that to offer the
    // sync unchanged settings again.
    void save(ScanJobSettings settings)
    {
        current = settings;
        emit scanJobSettingsChanged(settings);
    }
    // With storesOff set, {true, 9, true} becomes {true, 9, false} and the change is emitted
    // before this returns. Without it the call is only counted.
    void turnScanAfterQuitOff() override
    {
        ++turnedOff;
        if (storesOff)
            save({current.autoScan, current.autoScanHour, false});
    }
    // The tests count on the defaults having both switches on and hour 9, since the first sync of
    // each run is expected to send 9.
    ScanJobSettings current;
    int turnedOff = 0;
    bool storesOff = false; // a turning off is saved, as the settings store does
};

// A null state stays in the map as a null value, while a null error leaves its key out:
// jobAnswer(nullptr, "x") gives a null state and the error "x", jobAnswer("on") gives the state
// alone.
EncodableValue jobAnswer(const char *state, const char *error = nullptr)
{
    EncodableMap map{{EncodableValue("state"), state ? EncodableValue(state) : EncodableValue()}};
    if (error)
        map.emplace(EncodableValue("error"), EncodableValue(error));
    return EncodableValue(std::move(map));
}

class ScanJobSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = startHost(engine);
        ASSERT_NE(host, nullptr);
        shell = std::make_unique<DesktopShell>(host->messenger());
        runner.answerValue("syncScanJob", jobAnswer("on"));
    }

    // The hour argument of every "syncScanJob" the runner got, -1 for none.
    std::vector<int> sentHours() const
    {
        std::vector<int> hours;
        for (const auto &call : runner.calls()) {
            // -1 lies outside the hours of a day, so a call without an hour stays distinct from
            // hour 0.
            if (call.method == "syncScanJob")
                hours.push_back(call.arguments.isNull() ? -1 : int(*call.arguments.integer()));
        }
        return hours;
    }

    // Making the sync already starts the first call, so a test sets the runner's answer or hold
    // before it calls this. The first outcome is published only after the constructor returns,
    // which is why connecting here still catches it.
    std::unique_ptr<DailyScanJobSync> makeSync()
    {
        auto sync = std::make_unique<DailyScanJobSync>(&settings, shell.get());
        QObject::connect(sync.get(), &DailyScanJobSync::outcome,
                         [this](const ScanJobOutcome &outcome) { outcomes.push_back(outcome); });
        return sync;
    }

    // Members are destroyed in reverse order, so the shell goes before the runner and the engine.
    // A sync made in a test body is a local and is gone before all of them.
    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = nullptr;
    std::unique_ptr<DesktopShell> shell;
    FakeScanSettings settings;
    std::vector<ScanJobOutcome> outcomes;
};

} // namespace

TEST(ScanJobHour, FollowsTheThreeSettings)
{
    struct Case
    {
        ScanJobSettings settings;
        std::optional<int> hour;
    };
    // An hour is wanted only with both switches on. The case with hour 0 makes sure that 0 counts
    // as an hour and is not taken for none.
    const std::vector<Case> cases{
        {{true, 9, true}, 9},
        {{true, 0, true}, 0},
        {{false, 9, true}, std::nullopt},
        {{true, 23, false}, std::nullopt},
        {{false, 5, false}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wantedScanJobHour(c.settings), c.hour) << c.settings.autoScanHour;
}

TEST_F(ScanJobSyncTest, ChangesThatMoveTheJobAreSentInOrderAndOthersAreNot)
{
    // With the first call unanswered, the later changes wait behind it. The wanted hours are 9, 9,
    // 7, none, none, 7; dropping those equal to the one before leaves 9, 7, none, 7.
    runner.hold("syncScanJob");
    auto sync = makeSync(); // syncs the current settings (on, 9) at once
    settings.save({true, 9, true}); // same hour: nothing
    settings.save({true, 7, true});
    settings.save({true, 7, false}); // scan after quit off: no hour
    settings.save({false, 7, false}); // still no hour: nothing
    settings.save({true, 7, true}); // on again: the hour
    ASSERT_TRUE(spinUntil([&] { return runner.count("syncScanJob") == 1; }));
    // Gives a second call, if one were sent too early, the chance to arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(runner.count("syncScanJob"), 1) << "syncs never overlap";

    runner.releaseHeld("syncScanJob", jobAnswer("on"));
    ASSERT_TRUE(spinUntil([&] { return sync->isIdle(); }));
    EXPECT_EQ(sentHours(), (std::vector<int>{9, 7, -1, 7}));
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes.front().state, EScanJobState::on);
    EXPECT_FALSE(outcomes.front().error);
    EXPECT_EQ(sync->lastOutcome()->state, EScanJobState::on);
}

TEST_F(ScanJobSyncTest, AFailedSyncIsReportedAndTheSameSettingsRetry)
{
    runner.answer("syncScanJob", [](const MethodCall &, MethodResult &result) {
        result.error("busy", "The task service is not running");
    });
    auto sync = makeSync();
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 1; }));
    ASSERT_TRUE(outcomes[0].error);
    EXPECT_NE(outcomes[0].error->indexOf(QStringLiteral("The task service is not running")), -1);
    EXPECT_FALSE(outcomes[0].state);

    // The runner answers, with its own complaint this time: an outcome, not a failure.
    runner.answerValue("syncScanJob", jobAnswer("denied", "Access is denied. (0x80070005)"));
    // The failed sync was not kept as done, so the unchanged settings send hour 9 a second time.
    settings.save(settings.current);
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1].state, EScanJobState::denied);
    EXPECT_EQ(outcomes[1].error, QStringLiteral("Access is denied. (0x80070005)"));

    // An answered sync is kept: the same settings send nothing more.
    settings.save(settings.current);
    QCoreApplication::processEvents();
    EXPECT_EQ(sentHours(), (std::vector<int>{9, 9}));

    // An answer the app cannot read counts as a failure too.
    runner.answerValue("syncScanJob", jobAnswer("sideways"));
    // The hour has to differ from the kept 9, or nothing would be sent and the unreadable answer
    // would never be met.
    settings.save({true, 10, true});
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 3; }));
    EXPECT_TRUE(outcomes[2].error);
    EXPECT_FALSE(outcomes[2].state);
}

// A job switched on again outside the settings: the same hour is sent once more and its
// new state published, though the settings did not change.
TEST_F(ScanJobSyncTest, SyncingAgainSendsTheSameHourAndPublishesTheNewState)
{
    runner.answerValue("syncScanJob", jobAnswer("denied"));
    auto sync = makeSync();
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 1; }));
    EXPECT_EQ(outcomes[0].state, EScanJobState::denied);
    runner.answerValue("syncScanJob", jobAnswer("on"));
    // Saving the same settings would send nothing here, because "denied" is an answered sync; this
    // call sends regardless of that.
    sync->syncAgain();
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1].state, EScanJobState::on);
    EXPECT_EQ(sentHours(), (std::vector<int>{9, 9}));
    EXPECT_EQ(sync->lastOutcome()->state, EScanJobState::on);
}

// A job the scheduler does not take turns the scan after quitting off in the settings,
// and its answer stays the refusal through the sync without an hour that follows, until
// a job is taken. A job the user switched off in the system is theirs: no refusal.
TEST_F(ScanJobSyncTest, ARefusedJobTurnsTheScanAfterQuittingOffAndKeepsItsReason)
{
    // Lets the refusal feed back into the settings: the save it causes sets off the second sync,
    // the one without an hour.
    settings.storesOff = true;
    runner.answer("syncScanJob", [](const MethodCall &call, MethodResult &result) {
        result.success(call.arguments.isNull() ? jobAnswer("off") : jobAnswer(nullptr, "crontab: refused (1)"));
    });
    auto sync = makeSync();
    // Two outcomes are due: the refusal of hour 9, then "off" for the call without an hour.
    ASSERT_TRUE(spinUntil([&] { return sync->isIdle() && outcomes.size() == 2; }));
    EXPECT_EQ(sentHours(), (std::vector<int>{9, -1}));
    EXPECT_EQ(settings.turnedOff, 1);
    EXPECT_FALSE(settings.current.scanAfterQuit);
    ASSERT_TRUE(sync->refusal());
    EXPECT_EQ(sync->refusal()->error, QStringLiteral("crontab: refused (1)"));
    EXPECT_FALSE(sync->refusal()->state);
    EXPECT_EQ(sync->lastOutcome()->state, EScanJobState::off);

    const struct
    {
        const char *name;
        EncodableValue answer;
        bool refused;
    } cases[] = {
        {"failed, no reason", jobAnswer("failed"), true},
        {"taken", jobAnswer("on"), false},
        {"missing", jobAnswer("missing"), true},
        {"denied by the user", jobAnswer("denied"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The runner calls the lambda later, so it captures a copy of its own.
        const EncodableValue answer = c.answer;
        runner.answer("syncScanJob", [answer](const MethodCall &call, MethodResult &result) {
            result.success(call.arguments.isNull() ? jobAnswer("off") : answer);
        });
        const int before = settings.turnedOff;
        // Saving with the scan off first makes the wanted hour go from none to 9, which counts as
        // a change whatever the case before left behind.
        settings.save({true, 9, false});
        settings.save({true, 9, true});
        ASSERT_TRUE(spinUntil([&] { return sync->isIdle() && runner.count("syncScanJob") >= 1; }));
        EXPECT_EQ(sync->refusal().has_value(), c.refused);
        EXPECT_EQ(settings.turnedOff, before + (c.refused ? 1 : 0));
        EXPECT_EQ(settings.current.scanAfterQuit, !c.refused);
        // The answers in the table carry no error text, so a refusal can stand without a reason.
        if (c.refused) {
            EXPECT_FALSE(sync->refusal()->error);
        }
    }
}

TEST_F(ScanJobSyncTest, WithoutTheRunnerNothingIsSentOrPublished)
{
    // With a null shell the sync takes changes in silence and its last outcome stays empty.
    DailyScanJobSync sync(&settings, nullptr);
    QObject::connect(&sync, &DailyScanJobSync::outcome, [this](const ScanJobOutcome &o) { outcomes.push_back(o); });
    settings.save({true, 3, true});
    QCoreApplication::processEvents();
    EXPECT_EQ(runner.count("syncScanJob"), 0);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(sync.lastOutcome());
}

TEST_F(ScanJobSyncTest, AfterDisposalChangesAreIgnoredAndOutcomesNotPublished)
{
    runner.hold("syncScanJob");
    auto sync = makeSync();
    ASSERT_TRUE(spinUntil([&] { return runner.count("syncScanJob") == 1; }));
    // Disposed with a call in flight: the late answer lets the sync become idle but is not
    // published, and hour 4 is never sent.
    sync->dispose();
    settings.save({true, 4, true});
    runner.releaseHeld("syncScanJob", jobAnswer("on"));
    ASSERT_TRUE(spinUntil([&] { return sync->isIdle(); }));
    EXPECT_EQ(sentHours(), (std::vector<int>{9}));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(sync->isClosed());
}

TEST_F(ScanJobSyncTest, TheSettingsStoresSavesDriveTheJob)
{
    ScopedHome home;
    auto preferences = std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
        PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    NoticeService notices;
    SettingsStore store(preferences, &notices);
    std::shared_ptr<DailyScanJobSync> made = makeDailyScanJobSync(store, shell.get());
    DailyScanJobSync &sync = *made;
    ASSERT_TRUE(spinUntil([&] { return sync.isIdle() && runner.count("syncScanJob") == 1; }));

    int told = 0;
    QObject::connect(&store, &SettingsStore::settingsChanged, [&](const AppSettings &) { ++told; });
    // Changes a copy of the current settings, saves it and waits until the store has told of it
    // once and the sync is idle, so one step's call is finished before the next step begins.
    auto save = [&](auto change) {
        AppSettings next = store.current();
        change(next);
        const int before = told;
        awaitTask(store.saveSettings(next));
        // The change is told on a later turn of the loop.
        ASSERT_TRUE(spinUntil([&] { return told == before + 1 && sync.isIdle(); }));
    };
    save([](AppSettings &s) { s.themeMode = EThemeMode::light; }); // nothing the job follows
    save([](AppSettings &s) { s.scanAfterQuit = false; });
    save([](AppSettings &s) { s.autoScanHour = 14; }); // still no job
    save([](AppSettings &s) { s.scanAfterQuit = true; });
    // The theme sends nothing, switching the scan off sends -1, hour 14 waits unsent while it is
    // off, and switching it on sends 14.
    EXPECT_EQ(sentHours(), (std::vector<int>{9, -1, 14}));
    EXPECT_EQ(sync.lastOutcome()->state, EScanJobState::on);
}
