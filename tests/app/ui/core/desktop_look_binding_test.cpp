/*
 * Runs a fake settings portal on a private bus and checks that followDesktopLook carries the
 * desktop's values into the app: reduced motion into the shared setting, dark or light into a
 * callback, first at once and then on each change.
 */
#include "app/ui/core/animation.h"
#include "app/ui/core/desktop_look_binding.h"
#include "tests/platform/desktop/fake_settings_portal.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quorvel;
using desktop::DesktopLookReader;
using test::FakePortalPeer;
using test::PrivateBus;
using test::spinUntil;

namespace {

TEST(DesktopLookBinding, AppliesTheDesktopsMotionAndHandsOnDark)
{
    PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon did not start";
    FakePortalPeer peer(bus, 2);
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    peer.portal()->setValue(appearance, QStringLiteral("color-scheme"), 1u);
    peer.portal()->setValue(appearance, QStringLiteral("reduced-motion"), 1u);
    ASSERT_TRUE(peer.start());

    setReducedMotion(false);
    DesktopLookReader reader(bus.connect(QStringLiteral("quorvel-test-app")));
    reader.read();
    // Empty until the callback runs, so the check after followDesktopLook also shows that it was
    // called before returning.
    std::optional<bool> dark;
    followDesktopLook(&reader, [&dark](bool value) { dark = value; });
    EXPECT_EQ(dark, true);
    EXPECT_TRUE(reducedMotion());

    peer.portal()->change(appearance, QStringLiteral("reduced-motion"), 0u);
    EXPECT_TRUE(spinUntil([] { return !reducedMotion(); }));
    EXPECT_EQ(dark, true);
    // 0 means no preference, which is handed on as not dark.
    peer.portal()->change(appearance, QStringLiteral("color-scheme"), 0u);
    EXPECT_TRUE(spinUntil([&dark] { return dark == false; }));
    // The setting outlives this test, so it is reset.
    setReducedMotion(false);
}

} // namespace
