/*
 * Drives the desktop bridge from both ends: calls sent as the app would send them, and clicks made
 * on a fake tray. Each test calls start() with a command line first, then checks the reply, the
 * events the app received and the state of the window, tray or bridge. Events reach the app
 * through the event loop, so tests wait for one before reading the list. That list is in order of
 * arrival, which lets a test prove what came first and that nothing extra was sent.
 */
#include "tests/runner/runner_fixture.h"

#include <QFile>

using namespace quorvel;
using namespace quorvel::test;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// Shortens the nested arguments below. Keys become text values, and map({}) gives an empty map,
// which also serves as an argument that is not a list.
EncodableValue map(std::initializer_list<std::pair<const char *, EncodableValue>> entries)
{
    EncodableMap result;
    for (const auto &[key, value] : entries)
        result[EncodableValue(key)] = value;
    return EncodableValue(result);
}

} // namespace

using DesktopBridgeTest = RunnerFixture;

TEST_F(DesktopBridgeTest, LaunchModeIsReadFromTheCommandLine)
{
    start({"Quorvel", "--background"});
    const CallOutcome outcome = app().callAndWait("launchMode");
    // The assertion has to stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, EncodableValue("background"));
    EXPECT_FALSE(window->isVisible()); // hidden start
}

TEST_F(DesktopBridgeTest, WindowModeShowsAtTheFirstFrame)
{
    start({"Quorvel"});
    // No call is made in this test: without a mode argument the window must appear by itself once
    // the event loop runs.
    EXPECT_TRUE(spinUntil([&] { return window->isVisible(); }));
}

TEST_F(DesktopBridgeTest, ShowWindowSendsWindowShownBeforeItsReply)
{
    start({"Quorvel", "--scheduled"});
    // The --scheduled start is hidden too, so the visibility checked after the call can only come
    // from showWindow.
    EXPECT_FALSE(window->isVisible());
    const CallOutcome outcome = app().callAndWait("showWindow");
    EXPECT_TRUE(outcome.result.has_value() && outcome.result->isNull());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(app().eventNames(), std::vector<std::string>{"windowShown"});
    // The count was taken at the moment the reply arrived. A value of 1 means windowShown was
    // already there; 0 would mean the reply overtook it.
    EXPECT_EQ(outcome.eventsSeenAtReply, 1u);
}

TEST_F(DesktopBridgeTest, UnknownMethodIsNotImplemented)
{
    start();
    // Method names are case-sensitive: launchMode exists, launchmode does not.
    EXPECT_TRUE(app().callAndWait("launchmode").notImplemented);
    EXPECT_TRUE(app().callAndWait("frobnicate").notImplemented);
    const auto enabled = app().callAndWait("openTaskScheduler");
    ASSERT_TRUE(enabled.result.has_value() && enabled.result->is<EncodableMap>());
    // Only the presence of a text state is checked, not which state it is.
    EXPECT_TRUE(enabled.result->at("state").text().has_value());
}

TEST_F(DesktopBridgeTest, StatusItemIsAddedOnceAndRetriedAfterAFailure)
{
    start();
    tray().addSucceeds = false;
    EXPECT_TRUE(app().callAndWait("showStatusItem").result.has_value()); // success even when it failed
    EXPECT_FALSE(bridge().iconShown());
    tray().addSucceeds = true;
    app().callAndWait("showStatusItem");
    app().callAndWait("showStatusItem");
    EXPECT_TRUE(bridge().iconShown());
    // Three calls give two adds: the first fails, the second succeeds, and the third finds the
    // icon present and does not add it again.
    EXPECT_EQ(tray().adds, 2);

    // The tray host restarting brings the icon back by itself.
    tray().restartHost();
    EXPECT_EQ(tray().adds, 3);
}

TEST_F(DesktopBridgeTest, TrayHostRestartBeforeTheIconWasShownAddsNothing)
{
    start();
    tray().restartHost();
    // A restart restores only an icon that was asked for earlier; otherwise the tray would show
    // one the app never requested.
    EXPECT_EQ(tray().adds, 0);
}

TEST_F(DesktopBridgeTest, SetMenuReadsItemsByTheirTypes)
{
    start();
    // Five entries go in, and the bare number 5 is skipped rather than failing the call. The later
    // entries move up by one, so menu[2] is "Nothing is running" and menu[3] is the entry with id
    // "x".
    const EncodableValue items(EncodableList{
        map({{"separator", EncodableValue(true)}}),
        map({{"id", EncodableValue("open")}, {"title", EncodableValue("Open Quorvel")}, {"key", EncodableValue("o")}}),
        EncodableValue(int32_t(5)),
        map({{"title", EncodableValue("Nothing is running")}, {"changing", EncodableValue(false)}}),
        map({{"id", EncodableValue("x")}, {"enabled", EncodableValue("no")}, {"checked", EncodableValue(int32_t(1))}}),
    });
    EXPECT_TRUE(app().callAndWait("setMenu", items).result.has_value());
    const auto &menu = bridge().menuItems();
    ASSERT_EQ(menu.size(), 4);
    EXPECT_TRUE(menu[0].separator);
    EXPECT_EQ(menu[1].id, QStringLiteral("open"));
    EXPECT_EQ(menu[1].title, QStringLiteral("Open Quorvel"));
    EXPECT_TRUE(menu[1].selectable());
    EXPECT_FALSE(menu[2].selectable()); // a line without an id is greyed
    EXPECT_TRUE(menu[3].enabled); // a non-boolean "enabled" reads as true
    EXPECT_FALSE(menu[3].checked); // the number 1 is not "checked"

    // A non-list changes nothing and still succeeds.
    EXPECT_TRUE(app().callAndWait("setMenu", map({})).result.has_value());
    EXPECT_EQ(bridge().menuItems().size(), 4);
}

TEST_F(DesktopBridgeTest, NotifyTakesOnlyAMap)
{
    start();
    // Null, an empty list and a text must all be refused with the same code, message and null
    // details.
    for (const EncodableValue &wrong : {EncodableValue(), EncodableValue(EncodableList{}), EncodableValue("x")}) {
        const CallOutcome outcome = app().callAndWait("notify", wrong);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->code, "bad_arguments");
        EXPECT_EQ(outcome.error->message, "notify takes a map");
        EXPECT_TRUE(outcome.error->details.isNull());
    }
}

TEST_F(DesktopBridgeTest, NoticeBeforeTheIconShowsNothingAndKeepsNoPayload)
{
    start();
    const auto notice =
        map({{"title", EncodableValue("T")}, {"text", EncodableValue("x")}, {"payload", EncodableValue("p1")}});
    // The call still succeeds without an icon, so the app gets no error for a notice that was not
    // displayed.
    EXPECT_TRUE(app().callAndWait("notify", notice).result.has_value());
    EXPECT_TRUE(tray().notices.isEmpty());
    // A payload kept here could be handed back later for a notice the user never saw.
    EXPECT_TRUE(bridge().lastNoticePayload().isEmpty());
}

TEST_F(DesktopBridgeTest, NoticeClickShowsTheWindowAndHandsBackThePayload)
{
    start({"Quorvel", "--background"});
    app().callAndWait("showStatusItem");
    app().callAndWait("notify",
                      map({{"title", EncodableValue("Moves")},
                           {"text", EncodableValue(int32_t(4))}, // not a text: empty
                           {"payload", EncodableValue("{\"app\":7}")}}));
    ASSERT_EQ(tray().notices.size(), 1);
    // The numeric text field becomes an empty string, while the title and payload of the same
    // notice are still used.
    EXPECT_EQ(tray().notices[0], qMakePair(QStringLiteral("Moves"), QString()));

    tray().clickNotice();
    ASSERT_TRUE(waitForEvent("noticeOpened"));
    EXPECT_TRUE(window->isVisible());
    // The window is shown before the app hears about the notice, so noticeOpened is the second
    // event and its argument is read at index 1.
    EXPECT_EQ(app().eventNames(), (std::vector<std::string>{"windowShown", "noticeOpened"}));
    EXPECT_EQ(app().events()[1].argument, EncodableValue("{\"app\":7}"));

    // The button's word as the app names it, kept for the notices after it.
    EXPECT_EQ(tray().noticeAction, QString());
    app().callAndWait("notify", map({{"title", EncodableValue("T")}, {"action", EncodableValue("Открыть")}}));
    EXPECT_EQ(tray().noticeAction, QStringLiteral("Открыть"));

    // An empty payload only shows the window.
    app().clearEvents();
    app().callAndWait("notify", map({{"title", EncodableValue("T")}}));
    tray().clickNotice();
    ASSERT_TRUE(waitForEvent("windowShown"));
    // The condition is never met, so this simply runs the event loop for 30 ms. A wrongly sent
    // noticeOpened gets time to arrive before the list is compared.
    spinUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(app().eventNames(), std::vector<std::string>{"windowShown"});
}

TEST_F(DesktopBridgeTest, SyncScanJobTakesOnlyA32BitHour)
{
    start();
    // Dereferences the result unchecked, so it may only be used on a call that succeeded.
    const auto state = [](const CallOutcome &outcome) { return outcome.result->at("state"); };
    CallOutcome created = app().callAndWait("syncScanJob", EncodableValue(int32_t(7)));
    ASSERT_TRUE(created.result.has_value());
    EXPECT_EQ(state(created), EncodableValue("on"));
    EXPECT_TRUE(created.result->at("error").isNull());
    // The timer file on disk shows that the job was really written, beyond what the reply claims.
    EXPECT_TRUE(QFile::exists(unitFolder() + QStringLiteral("/quorvel-daily-scan.timer")));

    // Digits in a text, or a 64-bit integer, are no hour: the job is deleted.
    CallOutcome deleted = app().callAndWait("syncScanJob", EncodableValue("7"));
    EXPECT_EQ(state(deleted), EncodableValue("off"));
    EXPECT_FALSE(QFile::exists(unitFolder() + QStringLiteral("/quorvel-daily-scan.timer")));
    // The timer is already gone by now, so this call and the one without an argument check only
    // that the reply is "off".
    EXPECT_EQ(state(app().callAndWait("syncScanJob", EncodableValue(int64_t(7)))), EncodableValue("off"));
    EXPECT_EQ(state(app().callAndWait("syncScanJob")), EncodableValue("off"));
}

TEST_F(DesktopBridgeTest, TrayMenuChoicesGoWhereTheyBelong)
{
    start({"Quorvel", "--background"});
    app().callAndWait("showStatusItem");
    app().callAndWait("setMenu",
                      EncodableValue(EncodableList{
                          map({{"id", EncodableValue("open")}, {"title", EncodableValue("Open")}}),
                          map({{"id", EncodableValue("stop")}, {"title", EncodableValue("Stop tasks")}}),
                          map({{"title", EncodableValue("line")}}),
                      }));
    // menuChoice is the index the fake menu returns: 0 is "open", 1 is "stop", 2 is the line
    // without an id.
    tray().menuChoice = std::nullopt; // dismissed
    tray().rightClick();
    EXPECT_EQ(tray().lastMenu.size(), 3);
    tray().menuChoice = 2; // a greyed line cannot do anything
    tray().rightClick();
    tray().menuChoice = 7; // beyond the list
    tray().rightClick();
    tray().menuChoice = 1;
    tray().rightClick();
    ASSERT_TRUE(waitForEvent("menuPicked"));
    // Four right clicks leave exactly one event, which proves that the dismissed menu, the greyed
    // line and index 7 sent nothing.
    EXPECT_EQ(app().eventNames(), std::vector<std::string>{"menuPicked"});
    EXPECT_EQ(app().events()[0].argument, EncodableValue("stop"));

    // The "open" entry brings up the window, which was still hidden from the background start.
    tray().menuChoice = 0;
    tray().rightClick();
    ASSERT_TRUE(waitForEvent("windowShown"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DesktopBridgeTest, LeftClickShowsTheWindow)
{
    start({"Quorvel", "--background"});
    tray().click();
    // Visibility is checked straight after the click, with no event loop turn between, so the
    // window must show within the click itself. Only the event is waited for.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(waitForEvent("windowShown"));
}
