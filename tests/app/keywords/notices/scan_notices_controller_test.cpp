/*
 * Tests the controller between the rank change watcher and the desktop shell, in both directions.
 * Outward, a batch from the watcher is checked against the notice permission and reaches the fake
 * runner as a "notify" call. Inward, a "noticeOpened" call carries a payload back, which returns
 * the app to its first route and sets the keyword focus. Tests store rankings, let the watcher and
 * then the sends settle, and read what the runner, router, focus and error list recorded.
 * Permission requests at start and the sending of held batches at quit are covered as well.
 */
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/services/service_container.h"
#include "app/keywords/notices/scan_notices_controller.h"
#include "platform/engine/engine.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/keywords/notices/notices_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

// Only counts the returns, so a test can tell a single return from none or several.
class RecordingRouter : public FirstRouteReturn
{
public:
    void returnToFirstRoute() override { ++returns; }
    int returns = 0;
};

// The controller over the real watcher, a real shell on a real engine, and the fake
// runner on the other end of the channel.
struct ControllerFixture : NoticesFixture
{
    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    // Member order matters from here up: the host starts once the runner is attached to the
    // engine, and the shell takes its messenger from that host.
    EngineHost *host = startHost(engine);
    std::unique_ptr<DesktopShell> shell = std::make_unique<DesktopShell>(host->messenger());
    RankChangeWatcher watcher{snapshots, apps, keywords, settings, tasks};
    KeywordFocusHolder focus;
    RecordingRouter router;
    QStringList errors;
    std::optional<ENoticePermission> permission = ENoticePermission::allowed;
    int permissionRequests = 0;

    ControllerFixture() { setDesktopShell(shell.get()); }
    // The destructor body runs before members are destroyed, so the global pointer is cleared
    // while the shell still exists.
    ~ControllerFixture() { setDesktopShell(nullptr); }

    // The callbacks keep a pointer to this fixture and read its fields when called, so a test can
    // set the permission or settings beforehand. The fixture must outlive the controller, which is
    // why tests declare it first.
    ScanNoticeServices services()
    {
        ScanNoticeServices s{RankChangeFeed(watcher)};
        s.currentSettings = [this] { return settings.current(); };
        s.readPermission = [this]() -> QCoro::Task<std::optional<ENoticePermission>> { co_return permission; };
        s.requestPermission = [this]() -> QCoro::Task<std::optional<ENoticePermission>> {
            ++permissionRequests;
            co_return permission;
        };
        s.focus = &focus;
        s.router = &router;
        s.showError = [this](const QString &text) { errors << text; };
        return s;
    }

    // Settles the watcher's jobs and the sends they started.
    void settle(ScanNoticeController &controller)
    {
        // The watcher has to finish first, because its jobs start the sends. Checked the other way
        // round, the count could be zero simply because no send had begun.
        awaitTask(watcher.whenIdle());
        spinUntil([&] { return controller.sendsInFlight() == 0; });
    }

    std::vector<MethodCall> notifies() const
    {
        std::vector<MethodCall> calls;
        // The runner also records other calls made by the shell, so only the notices are kept.
        for (const auto &call : runner.calls())
            if (call.method == "notify")
                calls.push_back(call);
        return calls;
    }
};

} // namespace

TEST(ScanNoticeController, WithNoScanUnderWayEachStoredChangeGoesAtOnce)
{
    ControllerFixture f;
    ScanNoticeController controller(f.services(), f.shell.get());
    f.addApp("a1", EStore::appStore, QStringLiteral("i1"));
    for (int i = 0; i < 12; ++i) {
        // The number is padded to two digits, so text order equals number order: p02 comes before
        // p10.
        const QString phrase = QStringLiteral("p%1 \u00AB&\u00BB").arg(i, 2, 10, QLatin1Char('0'));
        f.track("a1", phrase, "us");
        // Places 11 to 22 stay outside the top 10, so each appearance counts as an upward move and
        // not as a top 10 entry.
        f.move(phrase, "us", "i1", 0, 11 + i);
    }
    f.settle(controller);

    // One notice per phrase stored while no scan of the store was under way.
    const auto calls = f.notifies();
    ASSERT_EQ(calls.size(), 12u);
    const MethodCall &last = calls.back();
    EXPECT_EQ(*last.arguments.at("title").text(), "App a1");
    const auto payload = nlohmann::ordered_json::parse(*last.arguments.at("payload").text());
    EXPECT_EQ(payload["app"], "a1");
    EXPECT_EQ(payload["keys"].size(), 1u);
    EXPECT_TRUE(f.errors.isEmpty());
}

TEST(ScanNoticeController, AHeldBatchOfTwelveGoesAsOneNoticeWhenTheScanEnds)
{
    ControllerFixture f;
    ScanNoticeController controller(f.services(), f.shell.get());
    const TrackedApp app = f.addApp("a1", EStore::appStore, QStringLiteral("i1"));
    auto gate = std::make_shared<Gate>();
    // The scan stays active until its gate opens, and until then the watcher holds everything for
    // this store.
    f.tasks.enqueueTask(ETaskKind::scan, app, gatedWork(gate));
    deliverNotices();
    for (int i = 0; i < 12; ++i) {
        const QString phrase = QStringLiteral("p%1 \u00AB&\u00BB").arg(i, 2, 10, QLatin1Char('0'));
        f.track("a1", phrase, "us");
        f.move(phrase, "us", "i1", 0, 11 + i);
    }
    f.settle(controller);
    EXPECT_TRUE(f.notifies().empty());

    gate->open(outcomeOf(12));
    // The scan must have left the running state before settling, or the check for sends could pass
    // before the batch is released.
    f.spinUntil([&] { return f.tasks.runningCount() == 0; });
    deliverNotices();
    f.settle(controller);

    const auto calls = f.notifies();
    ASSERT_EQ(calls.size(), 1u);
    const QString text = QString::fromStdString(*calls[0].arguments.at("text").text());
    const QStringList lines = text.split('\n');
    // One summary line, eight changes and one line for the other four make ten.
    ASSERT_EQ(lines.size(), 10) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Moves: \u219112"));
    EXPECT_EQ(lines[1], QStringLiteral("\u2191 p00 \u00AB&\u00BB (United States): not in results \u2192 11"));
    EXPECT_EQ(lines[9], QStringLiteral("and 4 more"));
    const auto payload = nlohmann::ordered_json::parse(*calls[0].arguments.at("payload").text());
    // The time comes from the fixture's manual clock, which stands at 09:00.
    EXPECT_EQ(payload["label"], "Notification \u00B7 09:00");
    ASSERT_EQ(payload["keys"].size(), 12u);
    // The payload lists the keywords that the text cuts off too, so a click can focus all twelve.
    EXPECT_EQ(payload["keys"][11], "p11 \u00AB&\u00BB|us");
}

// An undecided permission and a missing answer count as a refusal, just like a denial. The move
// from outside to place 1 would otherwise be sent.
TEST(ScanNoticeController, NothingIsSentUnlessNoticesAreAllowed)
{
    const std::vector<std::optional<ENoticePermission>> refusals{ENoticePermission::denied, ENoticePermission::unknown,
                                                                 std::nullopt};
    for (const auto &refusal : refusals) {
        ControllerFixture f;
        f.permission = refusal;
        ScanNoticeController controller(f.services(), f.shell.get());
        f.addApp("a1", EStore::appStore, QStringLiteral("i1"));
        f.track("a1", "p", "us");
        f.move("p", "us", "i1", 0, 1);
        f.settle(controller);
        EXPECT_TRUE(f.notifies().empty());
        EXPECT_TRUE(f.errors.isEmpty()) << "a refusal is silent";
    }
}

TEST(ScanNoticeController, AClickedNoticeGoesToTheFirstRouteAndFocusesItsKeywords)
{
    ControllerFixture f;
    ScanNoticeController controller(f.services(), f.shell.get());
    const EventReply reply = f.runner.send(
        "noticeOpened", EncodableValue(R"({"app":"a1","label":"Notification · 09:00","keys":["run|us"]})"));
    // The runner must get an answer to its call, besides the effects checked below.
    ASSERT_TRUE(reply.done);
    EXPECT_EQ(f.router.returns, 1);
    ASSERT_TRUE(f.focus.focus().value());
    EXPECT_EQ(*f.focus.focus().value(),
              (KeywordFocus{"a1", QSet<QString>{"run|us"}, QStringLiteral("Notification \u00B7 09:00")}));
    EXPECT_TRUE(f.errors.isEmpty());
}

TEST(ScanNoticeController, ABadPayloadShowsAnErrorAndChangesNothing)
{
    // A payload is taken whole or not at all: a single number among the keys rejects the valid key
    // beside it. The checks must come before any effect, so the route and the focus stay
    // untouched.
    const std::vector<std::pair<const char *, std::string>> cases{
        {"not JSON", "{app"},
        {"not an object", "[\"a1\"]"},
        {"keys as a text", R"({"app":"a1","label":"l","keys":"run|us"})"},
        {"a key that is no text", R"({"app":"a1","label":"l","keys":["run|us",3]})"},
        {"app as a number", R"({"app":1,"label":"l","keys":[]})"},
        {"no label", R"({"app":"a1","keys":[]})"},
    };
    for (const auto &[name, payload] : cases) {
        ControllerFixture f;
        ScanNoticeController controller(f.services(), f.shell.get());
        f.runner.send("noticeOpened", EncodableValue(payload));
        EXPECT_EQ(f.errors.size(), 1) << name;
        EXPECT_EQ(f.router.returns, 0) << name;
        EXPECT_FALSE(f.focus.focus().value()) << name;
    }
}

// No ranking is stored here, so a request can only come from starting the controller. It takes a
// window, rank notices switched on and a permission that is still undecided.
TEST(ScanNoticeController, OnlyARunWithAWindowAsksForThePermission)
{
    struct Case
    {
        const char *name;
        const char *launchMode;
        bool notifyRanks;
        std::optional<ENoticePermission> permission;
        int requests;
    };
    const std::vector<Case> cases{
        {"window, unknown", "window", true, ENoticePermission::unknown, 1},
        {"window, allowed", "window", true, ENoticePermission::allowed, 0},
        {"window, notices off", "window", false, ENoticePermission::unknown, 0},
        {"background", "background", true, ENoticePermission::unknown, 0},
        {"scheduled", "scheduled", true, ENoticePermission::unknown, 0},
    };
    for (const Case &c : cases) {
        ControllerFixture f;
        f.applySettings([&](AppSettings &s) { s.notifyRanks = c.notifyRanks; });
        f.permission = c.permission;
        f.runner.answerValue("launchMode", EncodableValue(c.launchMode));
        // The mode is fetched before the controller is built, so that it is already known when the
        // controller starts.
        awaitTask(f.shell->fetchLaunchMode());
        ScanNoticeController controller(f.services(), f.shell.get());
        deliverNotices();
        EXPECT_EQ(f.permissionRequests, c.requests) << c.name;
    }
}

TEST(ScanNoticeController, AtQuitTheHeldBatchesGoOnce)
{
    ControllerFixture f;
    ScanNoticeController controller(f.services(), f.shell.get());
    const TrackedApp app = f.addApp("a1", EStore::googlePlay, QStringLiteral("g1"));
    f.addApp("a2", EStore::googlePlay, QStringLiteral("g2"));
    f.track("a1", "p", "gp-us");
    f.track("a2", "p", "gp-us");
    auto gate = std::make_shared<Gate>();
    f.tasks.enqueueTask(ETaskKind::scan, app, gatedWork(gate));
    deliverNotices();
    f.store("p", "gp-us", yesterday, rankingWith({{"g1", 20}}));
    // Only a1 has a scan, but a2 is in the same store, so both batches are held: a1 moves from 20
    // to 1 and a2 appears at 5.
    f.store("p", "gp-us", today, rankingWith({{"g1", 1}, {"g2", 5}}));
    f.settle(controller);
    ASSERT_TRUE(f.notifies().empty());

    auto container = std::make_shared<ServiceContainer>();
    // The quit sequence finds the held batches through this entry, which reads from the same
    // watcher that the controller listens to.
    container->add<PendingRankNotices>(std::make_shared<PendingRankNoticesOfFeed>(RankChangeFeed(f.watcher)));
    awaitTask(shutdownApp(container));
    const auto calls = f.notifies();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(*calls[0].arguments.at("title").text(), "App a1");
    EXPECT_EQ(*calls[1].arguments.at("title").text(), "App a2");

    // The scan's end afterwards finds nothing left to send.
    gate->open(outcomeOf(1));
    f.spinUntil([&] { return f.tasks.runningCount() == 0; });
    deliverNotices();
    f.settle(controller);
    EXPECT_EQ(f.notifies().size(), 2u);
}

// The fixture still sets the global shell; only the controller's own argument is null, and that
// alone must keep it from sending notices or reacting to clicks.
TEST(ScanNoticeController, WithoutAShellNothingListens)
{
    ControllerFixture f;
    ScanNoticeController controller(f.services(), nullptr);
    f.addApp("a1", EStore::appStore, QStringLiteral("i1"));
    f.track("a1", "p", "us");
    f.move("p", "us", "i1", 0, 1);
    f.settle(controller);
    f.runner.send("noticeOpened", EncodableValue(R"({"app":"a1","label":"l","keys":[]})"));
    EXPECT_TRUE(f.notifies().empty());
    EXPECT_FALSE(f.focus.focus().value());
}
