/*
 * Checks how DesktopLookReader turns a settings portal's answers and change signals into a
 * DesktopLook, with a fake portal on a private bus. A test fills the fake with values, starts it,
 * then compares what read() returns, what look() keeps and which lookChanged signals come. The
 * fake answers from a thread of its own, so a blocking read in the test's thread can still be
 * served. Values have to be set before the read that should find them; later ones go through
 * change(), which also announces them.
 */
#include "platform/desktop/desktop_look.h"
#include "tests/platform/desktop/fake_settings_portal.h"
#include "tests/support/test_support.h"

#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace quorvel;
using namespace std::chrono_literals;
using desktop::DesktopLook;
using desktop::DesktopLookReader;
using test::FakePortalPeer;
using test::PrivateBus;
using test::spinUntil;

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString scheme = QStringLiteral("color-scheme");
const QString reduced = QStringLiteral("reduced-motion");
const QString animations = QStringLiteral("enable-animations");

// Above the reader's 300 ms, and the slack a loaded machine needs to notice it stopped.
constexpr qint64 waitBoundMs = 300 + 200;

// Every test has a new bus, so no portal or value is left over from another one. Without a
// dbus-daemon the tests are skipped.
class DesktopLookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon did not start";
        app = bus.connect(QStringLiteral("quorvel-test-app"));
        ASSERT_TRUE(app.isConnected());
    }

    PrivateBus bus;
    // QDBusConnection has no default constructor, so this begins as a placeholder handle that
    // SetUp replaces.
    QDBusConnection app{QString()};
};

TEST_F(DesktopLookTest, ReadsTheLookFromThePortalOrFallsBackToLight)
{
    enum class Portal { Answers, Absent, AnswersLate, Hangs };
    // One portal and the look it must lead to. The version decides the expected method: Read for
    // 1, ReadOne for 2. An empty method means that the calls are not checked.
    struct Case
    {
        const char *name;
        Portal portal;
        uint version;
        QVariant colorScheme; // invalid: the portal has no such key
        QVariant reducedMotion;
        QVariant enableAnimations;
        bool dark;
        bool reducedOn;
        const char *method;
    };
    // Only an unsigned 1 counts as dark; other numbers, other types and a missing key are light.
    // Either motion setting is enough to reduce: reduced-motion 0 with animations off still gives
    // true, and so does reduced-motion 1 with animations on. Animations given as the text "false"
    // are no bool and reduce nothing. The last three cases hold values for dark and reduced, yet
    // expect light with animations, since no answer comes in time.
    const Case cases[] = {
        {"1 is dark (Read)", Portal::Answers, 1, 1u, {}, true, true, false, "Read"},
        {"1 is dark (ReadOne)", Portal::Answers, 2, 1u, {}, true, true, false, "ReadOne"},
        {"2 is light", Portal::Answers, 2, 2u, {}, true, false, false, "ReadOne"},
        {"0 is light", Portal::Answers, 1, 0u, {}, true, false, false, "Read"},
        {"7 is light", Portal::Answers, 2, 7u, {}, true, false, false, "ReadOne"},
        {"a text is light", Portal::Answers, 1, QStringLiteral("dark"), {}, true, false, false, "Read"},
        {"a bool is light", Portal::Answers, 2, true, {}, true, false, false, "ReadOne"},
        {"no key is light", Portal::Answers, 1, {}, {}, {}, false, false, "Read"},
        {"animations off", Portal::Answers, 1, 1u, {}, false, true, true, "Read"},
        {"reduced-motion 1 wins", Portal::Answers, 2, 0u, 1u, true, false, true, "ReadOne"},
        {"reduced-motion 0, animations on", Portal::Answers, 2, 0u, 0u, true, false, false, "ReadOne"},
        {"reduced-motion 0, animations off", Portal::Answers, 1, 0u, 0u, false, false, true, "Read"},
        {"animations as a text", Portal::Answers, 1, 0u, {}, QStringLiteral("false"), false, false, "Read"},
        {"no service", Portal::Absent, 1, 1u, {}, false, false, false, ""},
        {"no answer in time", Portal::AnswersLate, 2, 1u, {}, false, false, false, "ReadOne"},
        {"hung portal", Portal::Hangs, 2, 1u, {}, false, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the reader, so the reader is destroyed first in each round and never
        // outlives the portal it listens to.
        std::unique_ptr<FakePortalPeer> peer;
        if (c.portal != Portal::Absent) {
            peer = std::make_unique<FakePortalPeer>(bus, c.version);
            // A value left out stays unknown to the fake, which then answers with a NotFound
            // error.
            if (c.colorScheme.isValid())
                peer->portal()->setValue(appearance, scheme, c.colorScheme);
            if (c.reducedMotion.isValid())
                peer->portal()->setValue(appearance, reduced, c.reducedMotion);
            if (c.enableAnimations.isValid())
                peer->portal()->setValue(gnome, animations, c.enableAnimations);
            // Well beyond waitBoundMs, so a reader that waited for the answer would fail the time
            // check below.
            if (c.portal == Portal::AnswersLate)
                peer->portal()->setAnswerDelay(1500);
            ASSERT_TRUE(peer->start());
            // Only after start(), which needs the portal's thread to register the object and would
            // otherwise sit out the 1500 ms itself.
            if (c.portal == Portal::Hangs)
                peer->hang(1500);
        }

        DesktopLookReader reader(app);
        QElapsedTimer took;
        took.start();
        const DesktopLook look = reader.read();
        // The bound holds for all cases, not just the slow ones: the three questions share one
        // wait, since 300 ms for each would come to 900.
        EXPECT_LE(took.elapsed(), waitBoundMs);
        EXPECT_EQ(look.dark, c.dark);
        EXPECT_EQ(look.reducedMotion, c.reducedOn);
        EXPECT_EQ(reader.look(), look);
        if (peer && *c.method) {
            const QStringList calls = peer->portal()->calls();
            // The fake notes a question before it looks up the key, so missing keys count as well:
            // "no key is light" still shows three calls.
            ASSERT_EQ(calls.size(), 3) << calls.join(u", ").toStdString();
            EXPECT_EQ(calls.first().toStdString(), std::string(c.method) + " org.freedesktop.appearance color-scheme");
        }
    }
}

TEST_F(DesktopLookTest, APortalThatAnswersLateIsTakenWhenItDoes)
{
    FakePortalPeer peer(bus, 2);
    peer.portal()->setValue(appearance, scheme, 1u);
    // Longer than the reader's 300 ms, so read() gives up first and the answer arrives while
    // spinUntil runs.
    peer.portal()->setAnswerDelay(800);
    ASSERT_TRUE(peer.start());
    DesktopLookReader reader(app);
    // Connected before the read, so that a signal sent during it would be counted too and break
    // the expected single one.
    QSignalSpy changes(&reader, &DesktopLookReader::lookChanged);
    EXPECT_FALSE(reader.read().dark);
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 1; }));
    EXPECT_TRUE(changes.first().first().value<DesktopLook>().dark);
    EXPECT_TRUE(reader.look().dark);
}

TEST_F(DesktopLookTest, SettingChangedSwitchesOncePerChange)
{
    FakePortalPeer peer(bus, 1);
    peer.portal()->setValue(appearance, scheme, 0u);
    peer.portal()->setValue(gnome, animations, true);
    ASSERT_TRUE(peer.start());
    DesktopLookReader reader(app);
    // 0 and true amount to the default look, so the steps below start from light with animations.
    EXPECT_EQ(reader.read(), DesktopLook{});
    QSignalSpy changes(&reader, &DesktopLookReader::lookChanged);

    struct Step
    {
        QString nameSpace;
        QString key;
        QVariant value;
        std::optional<DesktopLook> emitted; // none: no signal
    };
    // The steps build on each other. Animations off reduces; reduced-motion 1 then changes
    // nothing, and keeps the look reduced when animations come back on. Only reduced-motion 0
    // releases it, giving {true, false}. The final text in place of a number counts as no dark
    // choice, so the look goes back to light.
    const Step steps[] = {
        {appearance, scheme, 1u, DesktopLook{true, false}},
        {appearance, scheme, 1u, std::nullopt}, // the same again
        {gnome, scheme, QStringLiteral("prefer-light"), std::nullopt}, // another key
        {appearance, QStringLiteral("accent-color"), 0u, std::nullopt}, // another key
        {gnome, animations, false, DesktopLook{true, true}},
        {appearance, reduced, 1u, std::nullopt}, // still reduced
        {gnome, animations, true, std::nullopt}, // reduced-motion holds it
        {appearance, reduced, 0u, DesktopLook{true, false}},
        {appearance, scheme, QStringLiteral("dark"), DesktopLook{false, false}}, // wrong type
    };
    // Running total of signals. Comparing with it exactly also catches a second signal that a
    // former step sent late.
    qsizetype expected = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE((step.nameSpace + u' ' + step.key + u' ' + step.value.toString()).toStdString());
        peer.portal()->change(step.nameSpace, step.key, step.value);
        if (step.emitted) {
            ++expected;
            ASSERT_TRUE(spinUntil([&] { return changes.size() == expected; }));
            EXPECT_EQ(changes.last().first().value<DesktopLook>(), *step.emitted);
        } else {
            // Given the time to arrive, it changed nothing.
            spinUntil([] { return false; }, 150ms);
            EXPECT_EQ(changes.size(), expected);
        }
    }
}

// Uses no fixture, so it runs even where dbus-daemon cannot start. The name was never connected,
// which gives a disconnected handle, and the read must still return the default look.
TEST(DesktopLookNoBus, NoBusReadsLightWithAnimations)
{
    DesktopLookReader reader(QDBusConnection(QStringLiteral("quorvel-test-no-bus")));
    EXPECT_EQ(reader.read(), DesktopLook{});
}

} // namespace
