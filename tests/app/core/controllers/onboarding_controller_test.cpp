/*
 * Drives the onboarding controller through its intro slides, guide steps, endings, restart and
 * failed writes. A small world object supplies the services: preferences backed by a real file, a
 * list of apps with a change signal, a notice permission and a fake AI step. The stage is derived
 * from two stored flags, so tests choose where to begin by writing the preferences file before the
 * controller is made. Results are read from the controller and, for the flags, also from a fresh
 * load of the file on disk.
 */
#include "app/core/controllers/onboarding_controller.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Stands in for the AI step: ready when told, counting its searches and resets.
class FakeAi : public OnboardingAiPort
{
public:
    bool ready = false;
    int searches = 0;
    int resets = 0;
    bool aiReady() const override { return ready; }
    void startSearch() override { ++searches; }
    // Clearing ready makes aiReady() answer false after a reset, so a restart can be checked to
    // bring the progress back to its starting state.
    void keepOnlyFound() override
    {
        ++resets;
        ready = false;
    }
    void dispose() override {}
};

// Owns all that a controller under test depends on. The service callbacks capture this object and
// the controller gets a pointer to its notices, so a world must outlive the controllers it makes;
// the tests declare it before them.
class OnboardingWorld
{
public:
    // The preferences file as given (none: no file).
    explicit OnboardingWorld(const std::optional<QByteArray> &preferencesFile = std::nullopt)
    {
        const QString path = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
        // The inner block closes the file, and so flushes it, before the store loads it. The check
        // on open is an EXPECT because the fatal ASSERT macros cannot be used in a constructor.
        if (preferencesFile) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*preferencesFile);
        }
        store = std::make_shared<PreferenceStore>(PreferenceStore::load(path));
        preferences = std::make_shared<PreferencesAccess>(store);
    }

    std::unique_ptr<OnboardingController> make()
    {
        OnboardingServices services;
        services.readBool = [this](const QString &key) { return preferences->boolValue(key); };
        services.writeBool = [this](const QString &key, bool value) { preferences->setBool(key, value); };
        // A copy: QCoro moves from what co_return names.
        services.allTrackedApps = [this]() -> QCoro::Task<std::vector<TrackedApp>> {
            co_return std::vector<TrackedApp>(apps);
        };
        // Borrows QObject's own objectNameChanged as the change signal, which saves a class with a
        // signal of its own. Passing context ties the connection to that object's lifetime.
        services.watchApps = [this](QObject *context, std::function<void()> changed) {
            QObject::connect(&appsChanged, &QObject::objectNameChanged, context, [changed] { changed(); });
        };
        services.readNoticePermission = [this]() -> QCoro::Task<std::optional<ENoticePermission>> {
            co_return std::optional<ENoticePermission>(permission);
        };
        // Shared with the world, so a test can change ready and read the counters while the
        // controller is using the same object.
        services.ai = ai;
        return std::make_unique<OnboardingController>(std::move(services), &notices);
    }

    // Replaces the writer with one that returns an error text and writes nothing, so the file on
    // disk keeps its earlier content until allowWrites puts the real writer back.
    void failWrites()
    {
        store->setWriter([](const QString &, const QByteArray &) -> std::optional<QString> {
            return QStringLiteral("The preferences cannot be saved: read-only file");
        });
    }
    void allowWrites() { store->setWriter(&PreferenceStore::writeWithSaveFile); }

    // What a fresh load of the file on disk reads.
    std::optional<bool> storedOnDisk(const QString &key) const
    {
        return PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName))).boolValue(key);
    }

    void addApp()
    {
        TrackedApp app;
        app.id = QStringLiteral("a1");
        apps.push_back(app);
        // The app is added before the signal goes out, so a listener that reads the list at once
        // finds it. Qt emits objectNameChanged only for a different name, hence the growing
        // number: "change 1", then "change 2".
        appsChanged.setObjectName(QStringLiteral("change %1").arg(apps.size()));
    }

    // Declared first and therefore destroyed last, after the members that work with files in it.
    ScopedHome home;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<PreferencesAccess> preferences;
    NoticeService notices;
    std::shared_ptr<FakeAi> ai = std::make_shared<FakeAi>();
    std::vector<TrackedApp> apps;
    QObject appsChanged;
    // An empty value stands for a system that gives no answer about the permission; the starting
    // test runs with it too.
    std::optional<ENoticePermission> permission = ENoticePermission::allowed;
};

// Builds the preferences file from raw JSON fragments, so a test can also store an entry of the
// wrong type. A null entry leaves its key out: "1" and null give {"onboardingIntro": 1}, and two
// nulls give {}.
QByteArray preferencesWith(const char *introEntry, const char *guideEntry)
{
    QByteArray text = "{";
    if (introEntry)
        text += QByteArray("\"onboardingIntro\": ") + introEntry;
    if (introEntry && guideEntry)
        text += ",";
    if (guideEntry)
        text += QByteArray("\"onboardingGuide\": ") + guideEntry;
    return text + "}";
}

// The intro flag is decided first: while it is not a stored bool true, the stage is intro even if
// the guide flag is true. A text "true" or a number 1 does not count as true for either flag.
TEST(OnboardingStage, followsOnlyStoredTruePreferences)
{
    const char *trueBool = R"({"type": "bool", "value": true})";
    const char *falseBool = R"({"type": "bool", "value": false})";
    const char *trueText = R"({"type": "text", "value": "true"})";
    const char *one = R"({"type": "real", "value": 1})";
    const char *bareOne = "1";
    struct Case
    {
        const char *name;
        const char *intro;
        const char *guide;
        EOnboardingStage stage;
    };
    const Case cases[] = {
        {"both absent", nullptr, nullptr, EOnboardingStage::intro},
        {"intro false", falseBool, trueBool, EOnboardingStage::intro},
        {"intro a text", trueText, trueBool, EOnboardingStage::intro},
        {"intro the number 1", one, trueBool, EOnboardingStage::intro},
        {"intro a bare 1", bareOne, trueBool, EOnboardingStage::intro},
        {"intro true, guide absent", trueBool, nullptr, EOnboardingStage::guide},
        {"intro true, guide false", trueBool, falseBool, EOnboardingStage::guide},
        {"intro true, guide a text", trueBool, trueText, EOnboardingStage::guide},
        {"intro true, guide the number 1", trueBool, one, EOnboardingStage::guide},
        {"both true", trueBool, trueBool, EOnboardingStage::app},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingWorld world(preferencesWith(c.intro, c.guide));
        auto controller = world.make();
        EXPECT_EQ(controller->stage(), c.stage);
        // The slide and the step are not stored, so they begin at the first position whatever
        // stage the file gives.
        EXPECT_EQ(controller->introSlide.value(), 0);
        EXPECT_EQ(controller->guideStep.value(), EGuideStep::ai);
    }
}

TEST(OnboardingStage, corruptPreferencesShowTheIntroAgainAndKeepTheFileAside)
{
    OnboardingWorld world(QByteArray("{not json"));
    auto controller = world.make();
    EXPECT_EQ(controller->stage(), EOnboardingStage::intro);
    // The unreadable file is kept beside the original with a suffix added to its name, and its
    // bytes must be unchanged so that nothing of the user's data is lost.
    const QString aside = world.home.filePath(QString::fromLatin1(PreferenceStore::fileName)) + ".unreadable";
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{not json"));
}

TEST(OnboardingIntro, movesBetweenSlidesAndEndsAfterTheFifth)
{
    struct Case
    {
        const char *name;
        std::function<void(OnboardingController &)> act;
        int slide;
        bool introSeen;
    };
    // Takes the step by value and copies it into the returned function, which is kept in the table
    // and called long after times has returned.
    const auto times = [](int n, std::function<void(OnboardingController &)> step) {
        return [n, step](OnboardingController &c) {
            for (int i = 0; i < n; ++i)
                step(c);
        };
    };
    const std::function<void(OnboardingController &)> next = [](OnboardingController &c) { c.introNext(); };
    const std::function<void(OnboardingController &)> back = [](OnboardingController &c) { c.introBack(); };
    // Slides run from 0 to 4. Four steps forward reach 4; the fifth ends the intro and leaves the
    // slide at 4. Going back from 0 or jumping to -1 or 5 changes nothing.
    const Case cases[] = {
        {"back on the first slide", back, 0, false},
        {"next four times", times(4, next), 4, false},
        {"next five times ends the intro", times(5, next), 4, true},
        {"next twice, back once", [](OnboardingController &c) { c.introNext(), c.introNext(), c.introBack(); }, 1,
         false},
        {"go to 3", [](OnboardingController &c) { c.introGoTo(3); }, 3, false},
        {"go to 5 is ignored", [](OnboardingController &c) { c.introNext(), c.introGoTo(5); }, 1, false},
        {"go to -1 is ignored", [](OnboardingController &c) { c.introNext(), c.introGoTo(-1); }, 1, false},
        {"finish on the second slide", [](OnboardingController &c) { c.introNext(), c.finishOnboardingIntro(); }, 1,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingWorld world;
        auto controller = world.make();
        c.act(*controller);
        EXPECT_EQ(controller->introSlide.value(), c.slide);
        EXPECT_EQ(controller->introSeen.value(), c.introSeen);
        // Moving between slides writes nothing: until the intro is finished the key is absent from
        // the file, not stored as false.
        EXPECT_EQ(world.storedOnDisk(onboardingIntroPreference),
                  c.introSeen ? std::optional<bool>(true) : std::nullopt);
        EXPECT_EQ(controller->stage(), c.introSeen ? EOnboardingStage::guide : EOnboardingStage::intro);
    }
}

// The daily mark is set by going from daily on to the first app step, through the button or the
// list. Jumping there from ai skips daily and leaves it unset, and going back never takes it away.
TEST(OnboardingGuide, stepsMoveAndTheDailyMarkStays)
{
    struct Case
    {
        const char *name;
        std::vector<std::function<void(OnboardingController &)>> acts;
        EGuideStep step;
        bool dailyDone;
    };
    using Act = std::function<void(OnboardingController &)>;
    const Act next = [](OnboardingController &c) { c.guideNext(); };
    const Act back = [](OnboardingController &c) { c.guideBack(); };
    const auto go = [](EGuideStep step) { return Act([step](OnboardingController &c) { c.goToGuideStep(step); }); };
    const Case cases[] = {
        {"back on the first step", {back}, EGuideStep::ai, false},
        {"next once", {next}, EGuideStep::daily, false},
        {"next twice marks the daily step", {next, next}, EGuideStep::firstApp, true},
        {"next on the last step stays", {next, next, next}, EGuideStep::firstApp, true},
        {"going back keeps the mark", {next, next, back}, EGuideStep::daily, true},
        {"the list from daily to first app marks it",
         {go(EGuideStep::daily), go(EGuideStep::firstApp)},
         EGuideStep::firstApp,
         true},
        {"the list from ai to first app does not", {go(EGuideStep::firstApp)}, EGuideStep::firstApp, false},
        {"daily back to ai", {next, back}, EGuideStep::ai, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A stored intro flag without a guide flag starts the controller in the guide stage.
        OnboardingWorld world(preferencesWith(R"({"type": "bool", "value": true})", nullptr));
        auto controller = world.make();
        for (const auto &act : c.acts)
            act(*controller);
        EXPECT_EQ(controller->guideStep.value(), c.step);
        EXPECT_EQ(controller->progress.value().dailyDone, c.dailyDone);
        EXPECT_EQ(controller->dailyPassed(), c.dailyDone);
    }
}

// Finishing the guide stores its flag at once but only remembers the hand-off; a separate call
// publishes it. This lets the screen finish its fade before anything acts on the hand-off.
TEST(OnboardingGuide, eachEndingWritesTheGuideAndKeepsItsHandoffUntilDelivered)
{
    const std::optional<EOnboardingHandoff> endings[] = {std::nullopt, EOnboardingHandoff::addApp,
                                                         EOnboardingHandoff::restore};
    for (const auto &handoff : endings) {
        SCOPED_TRACE(handoff ? enumName(*handoff).toStdString() : std::string("no hand-off"));
        OnboardingWorld world(preferencesWith(R"({"type": "bool", "value": true})", nullptr));
        auto controller = world.make();
        // The spy is attached before the guide ends, so a hand-off published too early would be
        // counted.
        QSignalSpy published(controller.get(), &OnboardingController::handoffStream);
        ASSERT_TRUE(controller->finishGuide(handoff));
        EXPECT_EQ(world.storedOnDisk(onboardingGuidePreference), std::optional<bool>(true));
        EXPECT_EQ(controller->stage(), EOnboardingStage::app);
        // Nothing goes out before the fade has ended.
        EXPECT_EQ(published.count(), 0);
        EXPECT_EQ(controller->pendingHandoff(), handoff);
        controller->deliverPendingHandoff();
        // The first delivery clears the pending hand-off, so the second finds none and the count
        // stays at 1, or at 0 for an ending without one.
        controller->deliverPendingHandoff();
        ASSERT_EQ(published.count(), handoff ? 1 : 0);
        if (handoff)
            EXPECT_EQ(published.first().first().value<EOnboardingHandoff>(), *handoff);
        EXPECT_FALSE(controller->pendingHandoff());
    }
}

TEST(OnboardingGuide, aDisposedControllerPublishesNothing)
{
    OnboardingWorld world(preferencesWith(R"({"type": "bool", "value": true})", nullptr));
    auto controller = world.make();
    QSignalSpy published(controller.get(), &OnboardingController::handoffStream);
    ASSERT_TRUE(controller->finishGuide(EOnboardingHandoff::addApp));
    // Disposal falls between the end of the guide and the delivery, as when the window closes
    // during the fade. It drops the pending hand-off and closes the stream, so the late delivery
    // does nothing.
    controller->dispose();
    controller->deliverPendingHandoff();
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(controller->pendingHandoff());
    EXPECT_TRUE(controller->handoffStreamClosed());
}

// An ending counts only once its flag is saved. When the write fails, the call returns false, the
// stage and the pending hand-off stay as they were and one error notice appears; the same
// controller must then succeed on the next press.
TEST(OnboardingFailures, aFailedWriteKeepsTheStageAndASecondPressWorks)
{
    struct Case
    {
        const char *name;
        const char *introEntry;
        std::function<bool(OnboardingController &)> press;
        QString key;
        EOnboardingStage before;
        EOnboardingStage after;
    };
    const char *trueBool = R"({"type": "bool", "value": true})";
    const Case cases[] = {
        {"the intro's end", nullptr, [](OnboardingController &c) { return c.finishOnboardingIntro(); },
         onboardingIntroPreference, EOnboardingStage::intro, EOnboardingStage::guide},
        {"the guide's end", trueBool,
         [](OnboardingController &c) { return c.finishGuide(EOnboardingHandoff::restore); }, onboardingGuidePreference,
         EOnboardingStage::guide, EOnboardingStage::app},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The intro case starts without a file, while the guide case needs the intro flag stored
        // first to reach its stage. In both the key under test is absent beforehand, so a failed
        // press must leave it absent.
        OnboardingWorld world(c.introEntry ? std::optional(preferencesWith(c.introEntry, nullptr)) : std::nullopt);
        auto controller = world.make();
        std::vector<Notice> notices;
        QObject::connect(&world.notices, &NoticeService::noticeRequested,
                         [&notices](const Notice &notice) { notices.push_back(notice); });
        world.failWrites();
        EXPECT_FALSE(c.press(*controller));
        EXPECT_EQ(controller->stage(), c.before);
        EXPECT_FALSE(controller->pendingHandoff());
        EXPECT_EQ(world.storedOnDisk(c.key), std::nullopt);
        // Fatal on a mismatch, because front() on an empty vector is undefined.
        ASSERT_EQ(notices.size(), 1u);
        const Notice notice = notices.front();
        EXPECT_EQ(notice.kind, NoticeKind::error);
        EXPECT_TRUE(notice.text.contains(QStringLiteral("read-only file"))) << notice.text.toStdString();
        world.allowWrites();
        EXPECT_TRUE(c.press(*controller));
        EXPECT_EQ(controller->stage(), c.after);
        EXPECT_EQ(world.storedOnDisk(c.key), std::optional<bool>(true));
    }
}

TEST(OnboardingRestart, fromEachStageGivesTheIntroAtItsFirstSlide)
{
    const char *trueBool = R"({"type": "bool", "value": true})";
    struct Case
    {
        const char *name;
        const char *intro;
        const char *guide;
    };
    const Case cases[] = {{"intro", nullptr, nullptr}, {"guide", trueBool, nullptr}, {"app", trueBool, trueBool}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingWorld world(preferencesWith(c.intro, c.guide));
        auto controller = world.make();
        // Moves each part away from its start, so the checks below cannot pass by default: slide
        // 2, the first app step with daily marked, and a ready AI step.
        controller->introGoTo(2);
        controller->guideNext();
        controller->guideNext();
        world.ai->ready = true;
        ASSERT_TRUE(controller->restartOnboarding());
        EXPECT_EQ(controller->stage(), EOnboardingStage::intro);
        EXPECT_EQ(controller->introSlide.value(), 0);
        EXPECT_EQ(controller->guideStep.value(), EGuideStep::ai);
        EXPECT_FALSE(controller->dailyPassed());
        EXPECT_EQ(world.ai->resets, 1);
        EXPECT_EQ(controller->progress.value(), GuideProgress{});
        // A restart writes false over both flags instead of removing the keys, so a fresh load
        // gives false and not an empty value.
        EXPECT_EQ(world.storedOnDisk(onboardingIntroPreference), std::optional<bool>(false));
        EXPECT_EQ(world.storedOnDisk(onboardingGuidePreference), std::optional<bool>(false));
    }
}

TEST(OnboardingGuide, startingReadsTheAppsAndThePermissionAndSearches)
{
    const std::optional<ENoticePermission> permissions[] = {ENoticePermission::allowed, ENoticePermission::denied,
                                                            std::nullopt};
    for (const auto &permission : permissions) {
        SCOPED_TRACE(permission ? enumName(*permission).toStdString() : std::string("no desktop"));
        OnboardingWorld world(preferencesWith(R"({"type": "bool", "value": true})", nullptr));
        world.permission = permission;
        auto controller = world.make();
        // Leaves the ai step first, so finding the guide there again shows that starting moved it
        // back.
        controller->guideNext();
        // Added before the start, so the app list read by the start already has one entry and the
        // step counts as done.
        world.addApp();
        awaitTask(controller->startOnboardingAiStep());
        EXPECT_EQ(controller->guideStep.value(), EGuideStep::ai);
        EXPECT_EQ(world.ai->searches, 1);
        EXPECT_EQ(controller->noticePermission.value(), permission);
        EXPECT_TRUE(controller->hasApps.value());
        EXPECT_TRUE(controller->progress.value().hasApp);
    }
}

TEST(OnboardingGuide, anAppArrivingWhileTheGuideShowsMarksTheStep)
{
    OnboardingWorld world(preferencesWith(R"({"type": "bool", "value": true})", nullptr));
    auto controller = world.make();
    // Waits until the controller shows that there are no apps, so the true value below has to come
    // from the app added afterwards.
    ASSERT_TRUE(spinUntil([&] { return !controller->hasApps.value(); }));
    world.addApp();
    // The list is read by a task after the change signal, so the mark may need some turns of the
    // event loop.
    ASSERT_TRUE(spinUntil([&] { return controller->progress.value().hasApp; }));
    EXPECT_TRUE(controller->hasApps.value());
}

} // namespace
