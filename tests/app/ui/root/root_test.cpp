// The root on a shown window with the manual clock: the theme in force by mode, look and
// desktop, the 200 ms switch, the title bar told once per brightness change, the frame's
// notices and gate, and the lookups from a page.
#include "tests/app/ui/controls/control_probes.h"

#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/controls/notice_bar.h"
#include "app/ui/controls/notice_host.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/root/app_frame.h"
#include "app/ui/root/first_run_gate.h"
#include "app/ui/root/qt_texts.h"
#include "app/ui/root/root_theme.h"
#include "app/ui/root/root_view.h"
#include "app/ui/root/title_bar_theme.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Takes the place of the platform's title bar and keeps the brightness of each call in order, so a
// test can compare the whole sequence and not just the last state.
class CountingTitleBar : public TitleBarTheme
{
public:
    void applyTitleBarTheme(bool dark) override
    {
        // Recorded before the throw, so a refused call is in the list too.
        calls.push_back(dark);
        if (fail)
            throw std::runtime_error("the title bar refused the theme");
    }
    std::vector<bool> calls;
    bool fail = false;
};

// A root in a shown window on the manual clock.
struct RootWindow
{
    // Members are initialised in the order they are declared, so the manual clock is installed
    // before the body builds the root. setAppClock hands back the clock it replaced, which the
    // destructor puts back.
    explicit RootWindow(EThemeMode initialMode, bool glass = false)
        : clock(std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(5'000'000)))
        , previous(setAppClock(clock))
        , mode(initialMode)
        , glassLook(glass)
        , titleBar(std::make_shared<CountingTitleBar>())
    {
        // The parts carry plain pointers to this object's own members, so a RootWindow has to stay
        // where it was built and its root must not outlive them.
        RootParts parts;
        parts.themeMode = &mode;
        parts.glassLook = &glassLook;
        parts.notices = &notices;
        parts.titleBar = titleBar;
        root = std::make_unique<RootView>(parts);
    }
    ~RootWindow()
    {
        // The root goes while the manual clock is still in force; only then does the former clock
        // return for the next test.
        root.reset();
        setAppClock(previous);
    }
    bool show()
    {
        root->resize(600, 400);
        root->show();
        return QTest::qWaitForWindowExposed(root.get());
    }
    void advance(qint64 msecs)
    {
        // The clock moves first, so the tick computes running animations at the new time. In the
        // other order each step would show the frame of the one before.
        clock->advance(msecs);
        FrameTicker::instance().tick();
    }
    // Samples a point near the corner. The test that uses it sets no page, so the root's own
    // background is what is drawn there.
    QRgb background() { return root->grab().toImage().pixel(5, 5); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Clock> previous;
    ReactiveValue<EThemeMode> mode;
    ReactiveValue<bool> glassLook;
    NoticeService notices;
    std::shared_ptr<CountingTitleBar> titleBar;
    std::unique_ptr<RootView> root;
};

} // namespace

TEST(RootTheme, ModeLookAndDesktopGiveTheThemeInForce)
{
    // The desktop decides in system mode alone: light mode on a dark desktop stays light, while
    // system mode on the same desktop turns dark. The glass look must not affect brightness in
    // either direction.
    const struct
    {
        EThemeMode mode;
        bool glass, desktopDark;
        bool dark;
    } cases[] = {
        {EThemeMode::dark, false, false, true},  {EThemeMode::dark, true, true, true},
        {EThemeMode::light, false, true, false}, {EThemeMode::light, true, false, false},
        {EThemeMode::system, false, true, true}, {EThemeMode::system, true, false, false},
    };
    for (const auto &c : cases) {
        RootWindow w(c.mode, c.glass);
        // In system mode this may start a switch, so the 200 ms below let it finish before the
        // theme is read.
        w.root->setDesktopPrefersDark(c.desktopDark);
        w.advance(200);
        const AppTheme &theme = themeOf(w.root->frame());
        EXPECT_EQ(theme.dark, c.dark) << int(c.mode) << c.glass << c.desktopDark;
        EXPECT_EQ(theme.isGlass(), c.glass) << int(c.mode) << c.glass << c.desktopDark;
        EXPECT_EQ(theme, buildAppTheme(c.dark, c.glass));
    }
    // The four themes are built once and handed out as they are.
    RootWindow w(EThemeMode::dark);
    // Compares addresses, not values: two requests must return the same object.
    EXPECT_EQ(&w.root->theme().theme(true, false), &w.root->theme().theme(true, false));
    EXPECT_EQ(w.root->theme().theme(false, true), buildAppTheme(false, true));
}

// Two samples on the way prove the motion linear: 100 of 200 ms gives 0.5 and 150 ms gives 0.75. A
// symmetric easing curve would also pass through 0.5 but would miss 0.75.
TEST(RootView, ASwitchMovesLinearlyOver200msAndAtOnceUnderReducedMotion)
{
    const QRgb dark = Palette::darkPlain().rgba(PaletteRole::background);
    const QRgb light = Palette::lightPlain().rgba(PaletteRole::background);
    {
        RootWindow w(EThemeMode::dark);
        ASSERT_TRUE(w.show());
        EXPECT_EQ(w.background(), dark);
        w.mode.set(EThemeMode::light);
        EXPECT_TRUE(w.root->theme().isSwitching());
        w.advance(100);
        // The tolerance of 1 leaves room for rounding while colours are mixed; the end of the
        // switch is compared exactly.
        EXPECT_TRUE(nearColour(w.background(), interpolateRgba(dark, light, 0.5), 1))
            << colourText(w.background()).toStdString();
        w.advance(50);
        EXPECT_TRUE(nearColour(w.background(), interpolateRgba(dark, light, 0.75), 1));
        w.advance(50);
        EXPECT_EQ(w.background(), light);
        // The desktop's preference does not reach a fixed mode.
        w.root->setDesktopPrefersDark(true);
        w.advance(200);
        EXPECT_EQ(w.background(), light);
    }
    {
        RootWindow w(EThemeMode::dark);
        ASSERT_TRUE(w.show());
        w.root->setDesktopReducedMotion(true);
        w.mode.set(EThemeMode::light);
        // No time has been advanced since the mode was set, so the light colour must already be
        // there.
        EXPECT_EQ(w.background(), light);
        w.root->setDesktopReducedMotion(false);
    }
}

TEST(RootView, TheTitleBarHearsOncePerBrightnessChangeAndAFailureIsANotice)
{
    RootWindow w(EThemeMode::system);
    w.root->setDesktopPrefersDark(true);
    ASSERT_TRUE(w.show());
    // The leading true in the expected list is the dark theme the window starts with. Of the six
    // changes from here on, only the move to light and the last move to dark alter the brightness,
    // which adds false and true.
    w.glassLook.set(true); // same brightness
    w.mode.set(EThemeMode::dark); // still dark
    w.mode.set(EThemeMode::light); // to light
    w.root->setDesktopPrefersDark(false); // the mode is fixed
    w.mode.set(EThemeMode::system); // follows the desktop: still light
    w.root->setDesktopPrefersDark(true); // to dark
    EXPECT_EQ(w.titleBar->calls, (std::vector<bool>{true, false, true}));

    std::vector<Notice> shown;
    QObject::connect(&w.notices, &NoticeService::noticeRequested, [&](const Notice &n) { shown.push_back(n); });
    w.titleBar->fail = true;
    // The mode is system, so this is a real change from dark to light and reaches the title bar.
    // Its exception must not escape from this call; it has to come back as an error notice
    // carrying the exception's message.
    w.root->setDesktopPrefersDark(false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().kind, NoticeKind::error);
    EXPECT_EQ(shown.front().text, QStringLiteral("the title bar refused the theme"));
}

TEST(AppFrame, ANoticeFromAnyPageShowsOverItAndAPushedPageLiesUnderTheGate)
{
    RootWindow w(EThemeMode::dark);
    auto *page = new QLabel(QStringLiteral("Keywords"));
    w.root->frame()->setPage(page);
    ASSERT_TRUE(w.show());
    // RootParts named no gate, yet the page finds one, already at the stage "app".
    EXPECT_EQ(firstRunGateOf(page).stage(), QStringLiteral("app"));
    noticeHubOf(page).showNotice(QStringLiteral("Copied"));
    // The notice is not expected at once: the event loop runs until the host has a current bar.
    ASSERT_TRUE(spinUntil([&] { return w.root->frame()->noticeHost()->current() != nullptr; }));
    NoticeBar *bar = w.root->frame()->noticeHost()->current();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->window(), w.root.get()) << "drawn in the root's window, over the page";

    // A page pushed through the route wrapper gets a frame with the same gate.
    AppStageGate gate;
    QWidget *pushed = new QWidget;
    // Declared after the gate and the window, so the frame is destroyed before the gate and the
    // notices it was given by pointer.
    std::unique_ptr<AppFrame> routed(RouteScopeWrapper::wrap(pushed, &w.notices, &gate));
    EXPECT_EQ(&firstRunGateOf(pushed), &gate);
    EXPECT_EQ(&noticeHubOf(pushed), &w.notices);
}

TEST(AppFrame, ReadingTheHubOrGateBeforeTheRootResolvedThemFailsClearly)
{
    // A frame that was given neither hub nor gate must throw, and so must a widget with no frame
    // above it, instead of handing out a null reference.
    AppFrame unresolved(nullptr, nullptr);
    auto *page = new QWidget(&unresolved);
    EXPECT_THROW(noticeHubOf(page), FrameNotReady);
    EXPECT_THROW(firstRunGateOf(page), FrameNotReady);
    QWidget loose;
    EXPECT_THROW(noticeHubOf(&loose), FrameNotReady);
}

TEST(ServiceLookups, TheContainerFromTheRootAndStoresByTheirSourceRoles)
{
    auto container = std::make_shared<ServiceContainer>();
    RootParts parts;
    parts.container = container;
    // The root is never shown: the lookups climb the parent chain, which exists without a window
    // on screen.
    RootView root(parts);
    auto *page = new QWidget(root.frame());
    EXPECT_EQ(&serviceContainerOf(page), container.get());
    QWidget loose;
    // Two different failures: here no root lies above the widget, while below a root is found but
    // its container has nothing registered.
    EXPECT_THROW(serviceContainerOf(&loose), NoRootAbove);
    EXPECT_THROW(settingsControllerOf(page), std::exception) << "no settings controller registered";

    AppSettings settings;
    settings.sourceRoles[EStore::googlePlay] = {};
    settings.sourceRoles[EStore::ruStore] = {{ESourceOperation::cards, SourceRoute{QStringLiteral("m"), {}}}};
    // A store counts as enabled only when its entry holds at least one operation, so a missing
    // entry and an empty one give the same answer. An unknown code yields false for both
    // questions.
    const struct
    {
        const char *code;
        bool known, enabled;
    } cases[] = {
        {"appStore", true, false}, // no entry
        {"googlePlay", true, false}, // an empty entry
        {"ruStore", true, true}, // a filled entry
        {"amazon", false, false}, // no such store
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isKnownStore(QString::fromLatin1(c.code)), c.known) << c.code;
        EXPECT_EQ(isStoreEnabled(settings, QString::fromLatin1(c.code)), c.enabled) << c.code;
    }
}

TEST(QtTexts, QtsOwnTextsFollowTheLanguage)
{
    const QString english = QCoreApplication::translate("QPlatformTheme", "Close");
    // The English text is the baseline for the later comparisons, so the test stops if it is not
    // what is expected.
    ASSERT_EQ(english, QStringLiteral("Close"));
    {
        QtTexts texts;
        ASSERT_TRUE(texts.apply(texts::AppLocale::ru)) << "qt6-translations-l10n is installed by scripts/deps.sh";
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), QString::fromUtf8("Закрыть"));
        // A notice made now offers its close mark with Qt's Russian hint.
        ThemedWindow window(true, false);
        ASSERT_TRUE(window.show(QSize(600, 300)));
        // Built after the Russian texts were applied, since the hint is expected in the language
        // in force when the bar is made.
        NoticeBar bar(window.widget(), Notice{NoticeKind::plain, QStringLiteral("x"), NoticeLength::shortTime});
        EXPECT_EQ(bar.closeButton()->hint()->text(), QString::fromUtf8("Закрыть"));
        EXPECT_TRUE(texts.apply(texts::AppLocale::en));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), english);
        // Back to Russian just before the block ends, so the check after it proves that destroying
        // the object removes the texts, not the earlier switch to English.
        texts.apply(texts::AppLocale::ru);
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), english) << "gone with its owner";
}
