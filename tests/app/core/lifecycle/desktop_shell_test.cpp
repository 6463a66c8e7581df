/*
 * Checks both directions of the talk between DesktopShell and the runner: what the shell asks of a
 * fake runner, and what it does with events the runner sends. runner.send() plays the runner's
 * side and brings back a reply holding a value or an error, while the shell's own calls are tasks
 * run to their end, their failures compared as text. The fixture registers its shell with
 * setDesktopShell(), which the free permission functions depend on. Preferences are not there from
 * the start: a test that closes the window successfully has to publish them first.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/desktop_texts.h"
#include "app/core/lifecycle/notice_permission.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/services/service_container.h"
#include "app/texts/translation_settings.h"
#include "platform/engine/async_method_call.h"
#include "tests/support/await_task.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/support/test_support.h"

#include <qcoro/qcorotask.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using quorvel::test::FakeRunner;
using quorvel::test::ScopedHome;

namespace {

// Runs a task to its end and gives the failure's text, empty when it succeeded.
template <typename T>
std::string failureOf(QCoro::Task<T> task)
{
    // The value of a task that succeeds is dropped. Anything thrown that is not a std::exception
    // passes through to the test.
    try {
        quorvel::test::awaitTask(std::move(task));
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = quorvel::test::startHost(engine);
        ASSERT_NE(host, nullptr);
        shell = std::make_unique<DesktopShell>(host->messenger());
        setDesktopShell(shell.get());
    }
    // Clears the published services before the shell goes, so that the next test starts without
    // preferences; the test of a close before they exist depends on that.
    void TearDown() override
    {
        currentServices().set(nullptr);
        shell.reset();
    }

    // Publishes a container holding preferences read from the support folder's file.
    PreferenceStore &publishPreferences()
    {
        // The local pointer ends with this method, so the reference handed back is good only while
        // the published container lives. A second call loads a new store from the same file and
        // publishes it in place of the first, which lets a test act out a later run of the app.
        auto services = std::make_shared<ServiceContainer>();
        auto &store = services->add(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
        currentServices().set(services);
        return store;
    }

    // Declared first and so destroyed last, after the shell, the runner and the engine.
    ScopedHome home;
    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = nullptr;
    std::unique_ptr<DesktopShell> shell;
};

// The arguments a "notify" call is expected to carry. Tests compare the whole map, so an extra or
// missing key fails as well as a wrong text. The default action is the button's English name.
EncodableValue noticeMap(const std::string &title, const std::string &text, const std::string &payload,
                         const std::string &action = "Open")
{
    return EncodableValue(EncodableMap{{EncodableValue("title"), EncodableValue(title)},
                                       {EncodableValue("text"), EncodableValue(text)},
                                       {EncodableValue("payload"), EncodableValue(payload)},
                                       {EncodableValue("action"), EncodableValue(action)}});
}

} // namespace

TEST_F(ShellTest, TheLaunchModeIsAskedOnceAndKept)
{
    const std::vector<std::pair<std::string, ELaunchMode>> modes{{"window", ELaunchMode::window},
                                                                 {"background", ELaunchMode::background},
                                                                 {"scheduled", ELaunchMode::scheduled}};
    for (const auto &[text, mode] : modes) {
        // Each mode needs a new shell, because one that has fetched its mode would keep answering
        // with it.
        DesktopShell fresh(host->messenger());
        runner.answerValue("launchMode", EncodableValue(text));
        // The runner's count runs on through the loop, so each round compares with where it
        // started.
        const int before = runner.count("launchMode");
        EXPECT_EQ(quorvel::test::awaitTask(fresh.fetchLaunchMode()), mode) << text;
        EXPECT_EQ(quorvel::test::awaitTask(fresh.fetchLaunchMode()), mode) << text;
        EXPECT_EQ(fresh.cachedLaunchMode(), mode);
        EXPECT_EQ(runner.count("launchMode") - before, 1) << "the second fetch is answered from the cache";
    }
}

TEST_F(ShellTest, ABadLaunchModeFailsAndIsAskedAgainNextTime)
{
    struct Case
    {
        EncodableValue answer;
        std::string failure;
    };
    // The cases are no value, an unknown text, a known text in the wrong case and a value that is
    // no text. The match is exact: "Window" is as unknown as "minimized".
    const std::vector<Case> cases{
        {EncodableValue(), "The shell gave no launch mode"},
        {EncodableValue("minimized"), "The shell gave an unknown launch mode \"minimized\""},
        {EncodableValue("Window"), "The shell gave an unknown launch mode \"Window\""},
        {EncodableValue(int32_t(1)), "The shell gave a launch mode that is not a text: 1"},
    };
    for (const Case &c : cases) {
        runner.answerValue("launchMode", c.answer);
        const int before = runner.count("launchMode");
        EXPECT_EQ(failureOf(shell->fetchLaunchMode()), c.failure);
        EXPECT_FALSE(shell->cachedLaunchMode());
        EXPECT_EQ(failureOf(shell->fetchLaunchMode()), c.failure);
        EXPECT_EQ(runner.count("launchMode") - before, 2) << "a failed fetch is not kept";
    }
    // Earlier failures leave nothing behind, so the same shell can still learn its mode once the
    // runner gives a proper one.
    runner.answerValue("launchMode", EncodableValue("background"));
    EXPECT_EQ(quorvel::test::awaitTask(shell->fetchLaunchMode()), ELaunchMode::background);
}

TEST_F(ShellTest, MenuPicksAndOpenedNoticesGoToTheirStreams)
{
    QSignalSpy picks(shell.get(), &DesktopShell::menuPicked);
    QSignalSpy notices(shell.get(), &DesktopShell::noticeOpened);

    auto reply = runner.send("menuPicked", EncodableValue("afterQuit"));
    // An event that was handled is answered with a null value, which is not the same as a reply
    // without a value.
    EXPECT_TRUE(reply.value && reply.value->isNull());
    reply = runner.send("noticeOpened", EncodableValue("{\"app\":7}"));
    EXPECT_TRUE(reply.value && reply.value->isNull());
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("afterQuit"));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), QStringLiteral("{\"app\":7}"));

    // Wrong argument types fail the event and reach no stream.
    reply = runner.send("menuPicked", EncodableValue(int32_t(3)));
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->message, "menuPicked takes a text");
    // An event sent without an argument is refused like one of the wrong type.
    reply = runner.send("noticeOpened");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->message, "noticeOpened takes a text");
    EXPECT_EQ(picks.count(), 1);
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(ShellTest, WindowShownIsKeptForGoodAndWindowHiddenDoesNotClearIt)
{
    // Needed for the windowHidden below, which fails while no preferences are published.
    publishPreferences();
    EXPECT_FALSE(shell->windowSeen());
    runner.send("windowShown");
    EXPECT_TRUE(shell->windowSeen());
    runner.send("windowHidden");
    EXPECT_TRUE(shell->windowSeen());
}

TEST_F(ShellTest, TheFirstCloseTellsOnceThatTheAppStaysInTheTray)
{
    PreferenceStore &preferences = publishPreferences();
    auto reply = runner.send("windowHidden");
    EXPECT_TRUE(reply.value && reply.value->isNull());
    ASSERT_EQ(runner.count("notify"), 1);
    EXPECT_EQ(runner.last("notify")->arguments,
              noticeMap("Quorvel",
                        "Quorvel keeps running in the notification area. To quit the app, right-click its icon and "
                        "pick \u201CQuit Quorvel\u201D.",
                        ""));
    // The flag is what keeps later closes quiet. It lives in the preferences and not just in the
    // shell, so it also holds for the next run.
    EXPECT_EQ(preferences.boolValue(QStringLiteral("windows.toldStaysInTray")), true);

    runner.send("windowHidden");
    EXPECT_EQ(runner.count("notify"), 1) << "later closes say nothing";

    // A later run reads the flag back from the file.
    publishPreferences();
    runner.send("windowHidden");
    EXPECT_EQ(runner.count("notify"), 1);
}

TEST_F(ShellTest, AFailedPreferenceWriteFailsTheCloseWithoutANoticeAndTheNextCloseTriesAgain)
{
    PreferenceStore &preferences = publishPreferences();
    // A writer gives back the failure's text, or no value when the write succeeded. This one fails
    // every write.
    preferences.setWriter(
        [](const QString &, const QByteArray &) -> std::optional<QString> { return QStringLiteral("Disk full"); });
    auto reply = runner.send("windowHidden");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->message, "Disk full");
    // The notice depends on the flag being stored: when the write fails, no notice goes out and
    // the flag does not count as set, so the next close is treated as the first again.
    EXPECT_EQ(runner.count("notify"), 0);

    preferences.setWriter(&PreferenceStore::writeWithSaveFile);
    reply = runner.send("windowHidden");
    EXPECT_FALSE(reply.error);
    EXPECT_EQ(runner.count("notify"), 1);
}

TEST_F(ShellTest, ACloseBeforeThePreferencesExistFails)
{
    // No preferences are published here, so the shell cannot know whether the notice was already
    // given. It answers with an error and sends none.
    const auto reply = runner.send("windowHidden");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->message, "The preferences are not loaded yet");
    EXPECT_EQ(runner.count("notify"), 0);
}

TEST_F(ShellTest, QuitRequestsAreGrantedUntilTheAppListensThenItsListenerDecides)
{
    // The argument says whether the session is ending. With no listener there is nobody to ask,
    // and the answer is true.
    auto reply = runner.send("quitRequested", EncodableValue(false));
    EXPECT_EQ(reply.value, EncodableValue(true));
    // Before listening, even a wrong argument is simply granted.
    reply = runner.send("quitRequested", EncodableValue("x"));
    EXPECT_EQ(reply.value, EncodableValue(true));

    // Both are captured by reference, so the test can change the answer between requests and see
    // what the listener was told.
    std::vector<bool> asked;
    bool answer = false;
    shell->listenForQuit(
        [&](bool sessionEnds) -> QCoro::Task<bool> {
            asked.push_back(sessionEnds);
            co_return answer;
        },
        host);
    // Listening also tells the runner, and that call may arrive on a later turn of the loop.
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return runner.count("listenQuit") == 1; }));

    reply = runner.send("quitRequested", EncodableValue(false));
    EXPECT_EQ(reply.value, EncodableValue(false));
    answer = true;
    reply = runner.send("quitRequested", EncodableValue(true));
    EXPECT_EQ(reply.value, EncodableValue(true));
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));

    // With a listener in place the argument is read strictly. A number fails before the listener
    // is asked, so the list stays at two entries.
    reply = runner.send("quitRequested", EncodableValue(int32_t(1)));
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->message, "quitRequested takes a truth value");
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ShellTest, AnUnknownEventIsNotHeardHere)
{
    // "launchMode" is something the shell asks of the runner, not an event it hears, so it is
    // refused like any unknown name. The empty name gives the message " is not heard here".
    for (const std::string name : {"windowMoved", "launchMode", ""}) {
        const auto reply = runner.send(name, EncodableValue("x"));
        ASSERT_TRUE(reply.error) << name;
        EXPECT_EQ(reply.error->message, name + " is not heard here");
    }
}

TEST_F(ShellTest, TheExitHookAsksTheListenerUnlessTheAppQuitsItself)
{
    std::optional<ExitResponse> response;
    // Before listenForQuit() has installed the hook the engine grants the exit during the call
    // itself, so the response is compared without spinning.
    engine.requestAppExit([&](ExitResponse r) { response = r; });
    EXPECT_EQ(response, ExitResponse::exit) << "no hook yet";

    int asked = 0;
    bool answer = false;
    shell->listenForQuit(
        [&](bool) -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        },
        host);
    response.reset();
    engine.requestAppExit([&](ExitResponse r) { response = r; });
    // The listener is a coroutine, so its answer may come on a later turn of the loop. Its false
    // becomes cancel.
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response, ExitResponse::cancel);
    EXPECT_EQ(asked, 1);

    // Listening again replaces the listener but installs no second hook and asks the
    // runner once more.
    shell->listenForQuit([&](bool) -> QCoro::Task<bool> { co_return true; }, host);
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return runner.count("listenQuit") == 2; }));

    // Sends "quit" to the runner and marks the shell as quitting; an exit request that follows is
    // granted.
    quorvel::test::awaitTask(shell->quitDesktopApp());
    EXPECT_TRUE(shell->appQuitting());
    EXPECT_EQ(runner.count("quit"), 1);
    response.reset();
    engine.requestAppExit([&](ExitResponse r) { response = r; });
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response, ExitResponse::exit);
    EXPECT_EQ(asked, 1) << "the app's own quit is not asked again";
}

TEST_F(ShellTest, NoticeTextJoinsTheNonEmptyLines)
{
    struct Case
    {
        QString first, second, text;
    };
    const std::vector<Case> cases{
        {QString(), QString(), QString()},
        {QStringLiteral("Top 10: 3 in"), QString(), QStringLiteral("Top 10: 3 in")},
        {QString(), QStringLiteral("2 left"), QStringLiteral("2 left")},
        {QStringLiteral("Top 10: 3 in"), QStringLiteral("2 left"), QStringLiteral("Top 10: 3 in\n2 left")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(notifyText(c.first, c.second), c.text) << c.first.toStdString() << "|" << c.second.toStdString();

    // An empty first line leaves no line break in front: the text sent is just "second only".
    quorvel::test::awaitTask(shell->sendSystemNotification(
        {QStringLiteral("Notes"), QString(), QStringLiteral("second only"), QStringLiteral("p-1")}));
    EXPECT_EQ(runner.last("notify")->arguments, noticeMap("Notes", "second only", "p-1"));
}

TEST_F(ShellTest, TheNoticesButtonIsNamedInTheAppsLanguage)
{
    const struct
    {
        texts::AppLocale language;
        const char *open;
    } cases[] = {{texts::AppLocale::ru, "Открыть"}, {texts::AppLocale::en, "Open"}};
    // The language is set on a shared instance and outlasts the test, so the order of the cases
    // matters. English comes last, which leaves "Open" as the button's name for tests that run
    // later and expect noticeMap's default.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.open);
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(c.language));
        quorvel::test::awaitTask(shell->sendSystemNotification(
            {QStringLiteral("Notes"), QStringLiteral("first"), QString(), QStringLiteral("p-2")}));
        EXPECT_EQ(runner.last("notify")->arguments, noticeMap("Notes", "first", "p-2", c.open));
    }
}

TEST_F(ShellTest, ARefusedNoticeReachesTheSender)
{
    runner.answer("notify", [](const MethodCall &, MethodResult &result) {
        result.error("bad_arguments", "notify takes a map");
    });
    // The failure's text is the runner's code and message joined by a colon and a space.
    EXPECT_EQ(failureOf(shell->sendSystemNotification({QStringLiteral("t"), QString(), QString(), QString()})),
              "bad_arguments: notify takes a map");
}

TEST_F(ShellTest, TheDailyScanJobAnswerIsReadStrictly)
{
    // An error that is present but null reads as no error, the same as a map without that key.
    runner.answerValue("syncScanJob",
                       EncodableValue(EncodableMap{{EncodableValue("state"), EncodableValue("on")},
                                                   {EncodableValue("error"), EncodableValue()}}));
    ScanJobAnswer answer = quorvel::test::awaitTask(shell->syncDailyScanJob(7));
    EXPECT_EQ(runner.last("syncScanJob")->arguments, EncodableValue(int32_t(7)));
    EXPECT_EQ(answer.state, EScanJobState::on);
    EXPECT_FALSE(answer.error);

    // A null state next to an error is a proper answer, not a failure of the call: the task
    // succeeds and hands over the reason. Asking without an hour sends null arguments.
    runner.answerValue(
        "syncScanJob",
        EncodableValue(EncodableMap{{EncodableValue("state"), EncodableValue()},
                                    {EncodableValue("error"), EncodableValue("Access denied (0x80070005)")}}));
    answer = quorvel::test::awaitTask(shell->syncDailyScanJob(std::nullopt));
    EXPECT_TRUE(runner.last("syncScanJob")->arguments.isNull());
    EXPECT_FALSE(answer.state);
    EXPECT_EQ(answer.error, QStringLiteral("Access denied (0x80070005)"));

    // The last reply has no state at all and yet fails on its error, which shows that a missing
    // state is let through as a null one is. Any text outside the known states is refused and
    // quoted in the message.
    const std::vector<std::pair<EncodableValue, std::string>> bad{
        {EncodableValue(), "The shell gave no answer of the task"},
        {EncodableValue("on"), "The shell's answer of the task is not a map"},
        {EncodableValue(EncodableMap{{EncodableValue("state"), EncodableValue("paused")}}),
         "The task's state \"paused\" is unknown"},
        {EncodableValue(EncodableMap{{EncodableValue("state"), EncodableValue(int32_t(1))}}),
         "The task's state is not a text"},
        {EncodableValue(EncodableMap{{EncodableValue("error"), EncodableValue(true)}}),
         "The task's error is not a text"},
    };
    for (const auto &[reply, failure] : bad) {
        runner.answerValue("syncScanJob", reply);
        EXPECT_EQ(failureOf(shell->syncDailyScanJob(3)), failure);
    }
}

TEST_F(ShellTest, NoticesAreAllowedOnlyUnderTheDesktopShell)
{
    EXPECT_EQ(quorvel::test::awaitTask(notificationPermission()), ENoticePermission::allowed);
    EXPECT_EQ(quorvel::test::awaitTask(requestNotificationPermission()), ENoticePermission::allowed);
    // Takes back the registration only; the shell object lives on until TearDown. With none
    // registered the permission is no value at all, neither allowed nor refused.
    setDesktopShell(nullptr);
    EXPECT_EQ(quorvel::test::awaitTask(notificationPermission()), std::nullopt);
}
