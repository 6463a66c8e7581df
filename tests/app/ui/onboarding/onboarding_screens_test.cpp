/*
 * Drives the real onboarding controller and widgets in a shown window and checks the intro slides,
 * the guide steps, drawn pixels and the handoff at the end. OnboardingWindow feeds the controller
 * through lambdas over its own members, so a test changes a member and a ping on a relay object
 * tells the listeners. Animations move on through window.advance, while spinUntil waits for
 * results that do not come at once. A guide test starts with the intro marked as seen, shows the
 * window, waits for the page and makes the AI ready before it goes past the first step.
 */
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/texts/translation_settings.h"
#include "app/ui/onboarding/first_run_stage_host.h"
#include "app/ui/onboarding/guide_daily_step.h"
#include "app/ui/onboarding/guide_first_app_step.h"
#include "app/ui/onboarding/guide_page.h"
#include "app/ui/onboarding/intro_page.h"
#include "app/ui/onboarding/intro_text_block.h"
#include "app/ui/onboarding/intro_window_picture.h"
#include "app/ui/onboarding/onboarding_canvas.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/onboarding_frame.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/settings_page/settings_section_registry.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/fade_stack.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/shared/translation_provider.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Tells the listeners of an object's name that something changed.
void ping(QObject &relay)
{
    // QObject emits objectNameChanged only when the name differs from the old one. Adding a
    // character makes each call a real change, so two pings in a row both arrive.
    relay.setObjectName(relay.objectName() + QLatin1Char('+'));
}

// Stands in for the AI step: ready when told.
class ReadyAi : public OnboardingAiPort
{
public:
    // Starts false, which holds the guide at its first step. There is no signal behind it: after a
    // change the controller has to read aiReady() again, through a refresh or a move to another
    // step.
    bool ready = false;
    bool aiReady() const override { return ready; }
    void startSearch() override {}
    void keepOnlyFound() override { ready = false; }
    void dispose() override {}
};

// A shown window with the onboarding over a plain shell, on real preferences in a fresh home.
class OnboardingWindow : public QObject
{
public:
    // With introSeen the guide is the first stage shown, without it the intro. The flag has to be
    // in the preferences before the controller is built further down.
    explicit OnboardingWindow(bool introSeen = false, bool dark = true) : window(dark, false)
    {
        const QString path = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
        store = std::make_shared<PreferenceStore>(PreferenceStore::load(path));
        preferences = std::make_shared<PreferencesAccess>(store);
        if (introSeen)
            preferences->setBool(QStringLiteral("onboardingIntro"), true);
        settings = defaultSettings();
        OnboardingServices services;
        // The lambdas below capture this and read the members when they are called, not now. A
        // test can therefore change permission, settings or apps after construction. It also ties
        // the services to this object's address, which holds because a QObject cannot be copied.
        services.readBool = [this](const QString &key) { return preferences->boolValue(key); };
        services.writeBool = [this](const QString &key, bool value) { preferences->setBool(key, value); };
        services.currentSettings = [this] { return settings; };
        // The new settings are stored before the ping, so a listener already reads the new values.
        // Nothing here suspends, so a test can check settings right after the click that saved
        // them.
        services.saveSettings = [this](AppSettings next) -> QCoro::Task<void> {
            settings = next;
            ++saves;
            ping(settingsRelay);
            co_return;
        };
        // The context is the receiver of the connection, so the watch ends by itself when the
        // context is destroyed. The callback gets the settings as they are at the moment of the
        // ping.
        services.watchSettings = [this](QObject *context, std::function<void(const AppSettings &)> changed) {
            QObject::connect(&settingsRelay, &QObject::objectNameChanged, context,
                             [this, changed] { changed(settings); });
        };
        services.allTrackedApps = [this]() -> QCoro::Task<std::vector<TrackedApp>> {
            co_return std::vector<TrackedApp>(apps);
        };
        // The callback carries no data. Whoever listens has to ask allTrackedApps for the new
        // list.
        services.watchApps = [this](QObject *context, std::function<void()> changed) {
            QObject::connect(&appsRelay, &QObject::objectNameChanged, context, [changed] { changed(); });
        };
        // An empty optional is an answer of its own here: the daily step then has no row for
        // notices at all, which differs from a permission that is merely unknown.
        services.readNoticePermission = [this]() -> QCoro::Task<std::optional<ENoticePermission>> {
            co_return std::optional<ENoticePermission>(permission);
        };
        // The pointer is shared with the fixture, so a test still reaches the same object through
        // ai after the services have moved into the controller.
        services.ai = ai;
        controller = std::make_unique<OnboardingController>(std::move(services), &notices);
        auto *provider = new texts::TranslationProvider(window.widget());
        // shell and host are null until the provider runs this builder, and after another run they
        // point at the newest widgets. Tests read them only once the window is shown.
        provider->setContentBuilder([this](const texts::Translations &) {
            shell = new QWidget;
            return host = new FirstRunStageHost(controller.get(), shell);
        });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }

    // The default size gives a canvas scale of exactly 1.0, so positions measured in it need no
    // scaling.
    bool show(QSize size = QSize(1280, 852)) { return window.show(size); }

    void setStores(int count)
    {
        // The count must be 0 to 3, the length of this array. The order matters too: a count of 1
        // connects the App Store alone, and the tests compare the names in this order.
        const EStore stores[] = {EStore::appStore, EStore::googlePlay, EStore::ruStore};
        // Clearing first makes the count a total, not an addition: after setStores(3),
        // setStores(1) leaves one store.
        settings.sourceRoles.clear();
        for (int i = 0; i < count; ++i)
            settings.sourceRoles[stores[i]][DataKind::findApps] =
                SourceRoute{QStringLiteral("store-module"), QStringLiteral("2026-12-01")};
        ping(settingsRelay);
    }

    void addApp()
    {
        TrackedApp app;
        // Numbered from the size before the push, so the first app is "a1" and the second "a2".
        // Ids stay unique because no app is taken out.
        app.id = QStringLiteral("a%1").arg(apps.size() + 1);
        apps.push_back(app);
        ping(appsRelay);
    }

    template <typename T>
    T *find(const QString &name = {}) const
    {
        // A null name matches an object of any name, so find<GuidePage>() searches by type alone.
        // The result is null when nothing matches, and it can go stale when a page is rebuilt,
        // which is why several tests search again inside their wait.
        return window.widget()->findChild<T *>(name);
    }

    // Members are destroyed in reverse order, so the home directory, declared first, outlives the
    // store whose file lies in it.
    ScopedHome home;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<PreferencesAccess> preferences;
    AppSettings settings;
    std::vector<TrackedApp> apps;
    int saves = 0;
    std::optional<ENoticePermission> permission = ENoticePermission::allowed;
    QObject settingsRelay;
    QObject appsRelay;
    // The controller keeps a plain pointer to this service, so it is declared before the
    // controller and outlives it.
    NoticeService notices;
    std::shared_ptr<ReadyAi> ai = std::make_shared<ReadyAi>();
    std::unique_ptr<OnboardingController> controller;
    // Declared after the controller so that it is destroyed first: the widgets in it hold a plain
    // pointer to the controller. It is mutable because the const find() goes through
    // window.widget().
    mutable ThemedWindow window;
    QWidget *shell = nullptr;
    FirstRunStageHost *host = nullptr;
};

IntroPage *introOf(const OnboardingWindow &w)
{
    IntroPage *page = nullptr;
    // The page is searched for again on each turn, since it may not be built yet when the window
    // appears. If none turns up before the wait gives up, the result is null and the caller's
    // ASSERT stops the test.
    spinUntil([&] { return (page = w.find<IntroPage>()) && page->isVisible(); });
    return page;
}

TEST(IntroScreen, keysMoveTheSlidesAndEscapeEndsTheIntro)
{
    OnboardingWindow w;
    ASSERT_TRUE(w.show());
    IntroPage *intro = introOf(w);
    ASSERT_TRUE(intro);
    // A widget has the focus only while its window is active, so the activation is waited for
    // first. The focus check then proves that the intro took the focus without a click.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.widget()));
    ASSERT_TRUE(spinUntil([&] { return intro->hasFocus(); }));
    EXPECT_FALSE(w.shell->isEnabled()) << "the covered shell takes input";
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int slide;
        const char *counter;
    };
    // The steps build on each other, starting from slide 0. Left on the first slide stays at 0,
    // the two Enter keys both go forward (1 to 2, then 2 to 3), and a letter on the last slide
    // changes nothing. The counter shows the slide index plus one.
    const Step steps[] = {
        {Qt::Key_Left, Qt::NoModifier, 0, "1 of 5"},   {Qt::Key_Right, Qt::NoModifier, 1, "2 of 5"},
        {Qt::Key_Return, Qt::NoModifier, 2, "3 of 5"}, {Qt::Key_Enter, Qt::KeypadModifier, 3, "4 of 5"},
        {Qt::Key_Left, Qt::NoModifier, 2, "3 of 5"},   {Qt::Key_Right, Qt::NoModifier, 3, "4 of 5"},
        {Qt::Key_Right, Qt::NoModifier, 4, "5 of 5"},  {Qt::Key_A, Qt::NoModifier, 4, "5 of 5"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(intro, step.key, step.modifiers);
        EXPECT_EQ(w.controller->introSlide.value(), step.slide);
        EXPECT_EQ(intro->counter()->plainText(), QString::fromUtf8(step.counter));
    }
    EXPECT_EQ(intro->nextButton()->text(), QStringLiteral("Get started"));
    EXPECT_TRUE(intro->backButton()->isVisible());
    // Enter on a control presses that control, not the intro's next.
    intro->backButton()->setFocus();
    // Back goes from slide 4 to 3. If the page took the same key as well it would move on to 4
    // again, so the value 3 shows that the key was used once.
    QTest::keyClick(intro->backButton(), Qt::Key_Return);
    EXPECT_EQ(w.controller->introSlide.value(), 3);
    QTest::keyClick(intro, Qt::Key_Escape);
    EXPECT_EQ(w.controller->stage(), EOnboardingStage::guide);
    EXPECT_EQ(w.preferences->boolValue(QStringLiteral("onboardingIntro")), std::optional<bool>(true));
    // The stage and the preference change during the key press, but the guide page is built later,
    // so only the page needs a wait.
    ASSERT_TRUE(spinUntil([&] { return w.find<GuidePage>() != nullptr; }));
    EXPECT_EQ(w.host->frame()->stage(), EOnboardingStage::guide);
    EXPECT_FALSE(w.host->frame()->skipButton());
}

TEST(IntroScreen, theFirstSlideAndTheDotsAndSkip)
{
    OnboardingWindow w;
    ASSERT_TRUE(w.show());
    IntroPage *intro = introOf(w);
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->counter()->plainText(), QStringLiteral("1 of 5"));
    EXPECT_EQ(intro->nextButton()->text(), QStringLiteral("Next"));
    EXPECT_FALSE(intro->backButton()->isVisible());
    IntroSlideDots *dots = intro->dots();
    // Bars are counted from 0, so bar 3 is the fourth slide. The click jumps there from slide 0
    // without passing the slides between.
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->barRect(3).center().toPoint());
    EXPECT_EQ(w.controller->introSlide.value(), 3);
    EXPECT_EQ(dots->current(), 3);
    EXPECT_EQ(intro->title()->plainText(), QStringLiteral("Ideas for new apps"));
    OnboardingButton *skip = w.host->frame()->skipButton();
    ASSERT_TRUE(skip);
    // "Skip" stands at the strip's right, 16 from the edge.
    const QRect skipBox = skip->geometry();
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a frame 1280
    // wide a button whose right() is 1263 leaves 1280 - 1263 - 1 = 16.
    EXPECT_EQ(w.host->frame()->width() - skipBox.right() - 1, 16);
    EXPECT_LE(skipBox.bottom(), OnboardingFrame::stripHeight);
    QTest::mouseClick(skip, Qt::LeftButton);
    EXPECT_EQ(w.controller->stage(), EOnboardingStage::guide);
}

// Clicks the window where the control stands, as the pointer would.
void clickOn(OnboardingWindow &w, QWidget *control)
{
    // The click goes to the native window and Qt looks for the widget under the point, so
    // something lying over the control would get the click instead. Sending it to the widget
    // directly would hide that. The window must be shown before, as it has no handle until then.
    QWidget *top = w.window.widget();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, control->rect().center()));
}

QRect boxInWindow(OnboardingWindow &w, const QWidget *piece)
{
    // Window coordinates let pieces with different parents be compared, such as a button and the
    // text column around it.
    return QRect(piece->mapTo(w.window.widget(), QPoint(0, 0)), piece->size());
}

TEST(IntroScreen, nextStaysInPlaceFromSlideToSlide)
{
    for (const QSize size : {QSize(1280, 852), QSize(640, 480), QSize(1600, 1000)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        OnboardingWindow w;
        ASSERT_TRUE(w.show(size));
        IntroPage *intro = introOf(w);
        ASSERT_TRUE(intro);
        // Taken on slide 0 as the reference for the other slides. Only the corner and the height
        // are compared later, because the width follows the label when "Next" turns into "Get
        // started".
        const QRect first = boxInWindow(w, intro->nextButton());
        for (int slide = 1; slide < 5; ++slide) {
            SCOPED_TRACE(slide);
            clickOn(w, intro->nextButton());
            ASSERT_EQ(w.controller->introSlide.value(), slide);
            // Measured straight after the click, with no time run on the clock. A button that slid
            // to its place along with the text would be caught here.
            const QRect next = boxInWindow(w, intro->nextButton());
            EXPECT_EQ(next.topLeft(), first.topLeft());
            EXPECT_EQ(next.height(), first.height());
            // "Back" stands beside it from the second slide on, on the same line.
            EXPECT_EQ(boxInWindow(w, intro->backButton()).top(), first.top());
        }
        EXPECT_EQ(intro->nextButton()->text(), QStringLiteral("Get started"));
        // The tallest slide's texts and the buttons under them stay inside the text column.
        const QRect column = boxInWindow(w, intro->textBlock()->parentWidget());
        EXPECT_TRUE(column.contains(boxInWindow(w, intro->textBlock())));
        EXPECT_TRUE(column.contains(boxInWindow(w, intro->nextButton())));
        saveShot(w.window.grab(), QStringLiteral("intro_last_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST(IntroScreen, aNewSlidesTextRisesIntoPlaceWhileTheOldOneLeaves)
{
    OnboardingWindow w;
    ASSERT_TRUE(w.show());
    IntroPage *intro = introOf(w);
    ASSERT_TRUE(intro);
    // The place of the first slide's title, which is also where the next slide's title has to come
    // to rest.
    const QRect settled = boxInWindow(w, intro->title());
    OnboardingText *oldTitle = intro->title();
    // The spy has to listen before the click, or a move that ends early would go unseen.
    QSignalSpy finished(intro->textBlock(), &IntroTextBlock::moveFinished);
    clickOn(w, intro->nextButton());
    ASSERT_EQ(w.controller->introSlide.value(), 1);
    // At the start the new title stands below its place, unseen; the old one is still there.
    OnboardingText *title = intro->title();
    // title() already answers with the new slide's text at the start of the move, so the old title
    // can only be reached through the pointer kept from before the click.
    EXPECT_EQ(title->plainText(), QStringLiteral("Which keywords to take"));
    const int start = boxInWindow(w, title).top();
    // y grows downwards, so a larger top means lower in the window.
    EXPECT_GT(start, settled.top());
    EXPECT_LT(title->opacity(), 0.01);
    ASSERT_NE(title, oldTitle);
    EXPECT_EQ(oldTitle->plainText(), QStringLiteral("Your positions for every keyword"));
    EXPECT_GT(oldTitle->opacity(), 0.99);
    // Halfway it has risen part of the way and shows in part.
    w.window.advance(IntroTextBlock::moveDuration.count() / 2);
    saveShot(w.window.grab(), QStringLiteral("intro_text_moving"));
    const int halfway = boxInWindow(w, title).top();
    // The title may reach its place but not pass above it, so a move that overshoots fails here.
    EXPECT_GE(halfway, settled.top());
    EXPECT_LT(halfway, start);
    EXPECT_GT(title->opacity(), 0.5);
    EXPECT_LT(title->opacity(), 1.0);
    EXPECT_EQ(finished.count(), 0);
    // Two halves of an odd duration fall one short: 301 would give 150 + 150 = 300. The extra
    // millisecond carries the clock to the end in both cases.
    w.window.advance(IntroTextBlock::moveDuration.count() / 2 + 1);
    // The signal may already have come during the advance. Waiting without looking first would
    // then wait for a second one that does not come.
    ASSERT_TRUE(finished.count() == 1 || finished.wait());
    EXPECT_EQ(boxInWindow(w, title).topLeft(), settled.topLeft());
    EXPECT_EQ(title->opacity(), 1.0);
    // The old slide's texts have to be gone by now, so oldTitle must not be read past this point.
    EXPECT_EQ(intro->textBlock()->outgoing(), nullptr);
    EXPECT_EQ(intro->textBlock()->findChildren<IntroSlideTexts *>().size(), 1);
    // Drawn where it stands: the title's ink is on the page at its place.
    const QImage shot = w.window.grab();
    saveShot(shot, QStringLiteral("intro_text_settled"));
    bool inked = false;
    // The alpha byte is set to full because the palette colour is compared with pixels of an
    // opaque window.
    const QRgb ground = paletteOf(intro).rgba(PaletteRole::background) | 0xFF000000u;
    // Walks along a single row of pixels, a third of the way down the title, and stops at the
    // first one that is clearly not the background. Widget positions are in logical pixels and the
    // image is in device pixels, so at a ratio of 2 the point x = 100 is read at 200.
    for (int x = settled.left(); x < settled.right() && !inked; ++x)
        inked = !nearColour(shot.pixel(QPoint(x, settled.top() + title->height() / 3) * shot.devicePixelRatio()),
                            ground, 40);
    EXPECT_TRUE(inked) << "the settled title is not drawn";
}

// Runs the clock on until the switcher's fade is over.
bool fadeEnds(OnboardingWindow &w, const FadeStack *fade)
{
    // The clock runs 20 ms on before each look, so a fade still under way makes progress on every
    // turn. The result is false when the wait gives up first, and callers assert on it.
    return spinUntil([&] {
        w.window.advance(20);
        return !fade->isFading();
    });
}

TEST(IntroScreen, theFirstThreeSlidesShareOneWindowWhoseContentAloneFades)
{
    OnboardingWindow w;
    ASSERT_TRUE(w.show());
    IntroPage *intro = introOf(w);
    ASSERT_TRUE(intro);
    CrossFadeSwitcher *picture = intro->picture();
    // The pointer is kept to prove identity: the same widget has to stay on screen for the first
    // three slides, not an equal one built again.
    QWidget *window = picture->current();
    ASSERT_TRUE(window);
    ASSERT_EQ(window, intro->windowPicture());
    const QRect windowBox = boxInWindow(w, window);
    struct Step
    {
        int slide;
        int tab;
    };
    // The keywords tab on the table and the map, the charts tab on the chart.
    for (const Step step : {Step{1, 1}, Step{2, 2}}) {
        SCOPED_TRACE(step.slide);
        // Has to be read before the click, which makes this scene the outgoing one.
        const QWidget *before = intro->windowPicture()->content()->current();
        clickOn(w, intro->nextButton());
        ASSERT_EQ(w.controller->introSlide.value(), step.slide);
        EXPECT_EQ(picture->current(), window) << "the window was replaced";
        EXPECT_FALSE(picture->isFading());
        EXPECT_EQ(boxInWindow(w, window), windowBox);
        EXPECT_EQ(intro->windowPicture()->chosenTab(), step.tab);
        // Its content fades from the last slide's scene to this one's.
        FadeStack *content = intro->windowPicture()->content();
        // The content is keyed by the slide number written as text, so slide 1 has the key "1".
        EXPECT_EQ(content->currentKey(), QString::number(step.slide));
        EXPECT_EQ(content->outgoing(), before);
        EXPECT_EQ(content->current(), intro->scene());
        // The fade has to end before the next round, so that the next click starts from one
        // settled scene with nothing outgoing.
        ASSERT_TRUE(fadeEnds(w, content));
        EXPECT_FALSE(content->outgoing());
    }
    // The idea window is another picture: the whole picture fades to it.
    clickOn(w, intro->nextButton());
    ASSERT_EQ(w.controller->introSlide.value(), 3);
    EXPECT_NE(picture->current(), window);
    EXPECT_TRUE(picture->isFading());
    ASSERT_TRUE(fadeEnds(w, picture));
    // The shared window goes away some time after the fade, so its end is waited for. From here on
    // the pointer named window is not to be used; only windowBox, a copy, still serves below.
    EXPECT_TRUE(spinUntil([&] { return !intro->windowPicture(); })) << "the faded window stays";
    // Back on slide 2 the shared window comes again, with the charts tab.
    clickOn(w, intro->backButton());
    ASSERT_EQ(w.controller->introSlide.value(), 2);
    ASSERT_TRUE(intro->windowPicture());
    EXPECT_EQ(picture->current(), intro->windowPicture());
    EXPECT_EQ(intro->windowPicture()->chosenTab(), 2);
    ASSERT_TRUE(fadeEnds(w, picture));
    saveShot(w.window.grab(), QStringLiteral("intro_window_slide2"));
    // The frame is drawn by the window: its fill shows at the picture's middle bottom.
    const QImage shot = w.window.grab();
    const QRgb ground = paletteOf(intro).rgba(PaletteRole::background) | 0xFF000000u;
    // One fortieth of the height above the bottom edge, which is 11 pixels for a box 440 high.
    // That is inside the frame and close enough to its edge to meet plain fill.
    const QPoint inside(windowBox.center().x(), windowBox.bottom() - windowBox.height() / 40);
    // The allowed difference is only 3, since a flat fill is expected here. Checks on text allow
    // 40, because its edges blend into the ground.
    EXPECT_TRUE(nearColour(shot.pixel(inside * shot.devicePixelRatio()), ground, 3))
        << colourText(shot.pixel(inside * shot.devicePixelRatio())).toStdString();
}

TEST(IntroScreen, aFailedWriteShowsItsErrorAndKeepsTheIntro)
{
    OnboardingWindow w;
    std::vector<Notice> shown;
    QObject::connect(&w.notices, &NoticeService::noticeRequested, [&](const Notice &n) { shown.push_back(n); });
    ASSERT_TRUE(w.show());
    IntroPage *intro = introOf(w);
    ASSERT_TRUE(intro);
    // The writer reports a failure by returning its message, and an empty optional means success.
    // This one fails at each call, as a read-only file would.
    w.store->setWriter([](const QString &, const QByteArray &) -> std::optional<QString> {
        return QStringLiteral("The preferences cannot be saved: the file is read-only");
    });
    QTest::keyClick(intro, Qt::Key_Escape);
    // The stage moves on only after the flag is stored. Otherwise the intro would be closed now
    // and come back at the next start.
    EXPECT_EQ(w.controller->stage(), EOnboardingStage::intro);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().kind, NoticeKind::error);
    EXPECT_TRUE(shown.front().text.contains(QStringLiteral("read-only")));
    EXPECT_TRUE(w.find<IntroPage>());
    // With the real writer back the same key works, which shows that the failed attempt left the
    // page and the controller fit for another try.
    w.store->setWriter(&PreferenceStore::writeWithSaveFile);
    QTest::keyClick(intro, Qt::Key_Escape);
    EXPECT_EQ(w.controller->stage(), EOnboardingStage::guide);
}

GuidePage *guideOf(const OnboardingWindow &w)
{
    GuidePage *page = nullptr;
    // The fixture must have been made with introSeen, or the test must have ended the intro.
    // Otherwise the guide does not come and the wait runs out.
    spinUntil([&] { return (page = w.find<GuidePage>()) && page->isVisible(); });
    return page;
}

TEST(GuideScreen, theStepListFollowsTheProgress)
{
    OnboardingWindow w(true);
    ASSERT_TRUE(w.show());
    GuidePage *guide = guideOf(w);
    ASSERT_TRUE(guide);
    ASSERT_EQ(guide->stepRows().size(), 3);
    struct Expect
    {
        bool tappable[3];
        bool done[3];
        bool nextEnabled;
    };
    // The rows are asked for anew on each call, because the list may have changed between two
    // checks. Dimmed is expected to be the exact opposite of tappable, so a row can't look dead
    // and still react.
    const auto check = [&](const Expect &e) {
        const auto rows = guide->stepRows();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i]->isTappable(), e.tappable[i]);
            EXPECT_EQ(isOnboardingDimmed(rows[i]), !e.tappable[i]);
            EXPECT_EQ(rows[i]->isDone(), e.done[i]);
        }
        EXPECT_EQ(guide->endButton()->isEnabled(), e.nextEnabled);
    };
    // Until the AI is ready only the first row can be tapped and the way on is closed.
    check({{true, false, false}, {false, false, false}, false});
    EXPECT_FALSE(guide->backButton());
    // A dimmed row ignores its tap.
    QTest::mouseClick(guide->stepRows()[2], Qt::LeftButton);
    EXPECT_EQ(w.controller->guideStep.value(), EGuideStep::ai);
    w.ai->ready = true;
    // Setting ready tells nobody, so the controller is asked to read it again.
    w.controller->refreshOnboardingProgress();
    // Being ready opens all rows but marks none as done. The first row becomes done only when the
    // guide moves on to the daily step.
    check({{true, true, true}, {false, false, false}, true});
    QTest::mouseClick(guide->endButton(), Qt::LeftButton);
    ASSERT_EQ(w.controller->guideStep.value(), EGuideStep::daily);
    check({{true, true, true}, {true, false, false}, true});
    QTest::mouseClick(guide->stepRows()[2], Qt::LeftButton);
    ASSERT_EQ(w.controller->guideStep.value(), EGuideStep::firstApp);
    // The jump to the last step marks the daily step as done, and going back to it afterwards does
    // not take that mark away.
    check({{true, true, true}, {true, true, false}, true});
    EXPECT_EQ(guide->endButton()->text(), QStringLiteral("Later"));
    QTest::mouseClick(guide->backButton(), Qt::LeftButton);
    EXPECT_EQ(w.controller->guideStep.value(), EGuideStep::daily);
    EXPECT_TRUE(guide->stepRows()[1]->isCurrent());
    EXPECT_TRUE(w.controller->progress.value().dailyDone);
}

TEST(GuideScreen, theDailyStepShowsAndWritesTheSettings)
{
    const std::optional<ENoticePermission> permissions[] = {ENoticePermission::allowed, ENoticePermission::denied,
                                                            ENoticePermission::unknown, std::nullopt};
    for (const auto &permission : permissions) {
        SCOPED_TRACE(permission ? enumName(*permission).toStdString() : std::string("no notices"));
        OnboardingWindow w(true);
        // Set before the window is shown, so the controller can't have read the default value
        // through the service first.
        w.permission = permission;
        ASSERT_TRUE(w.show());
        ASSERT_TRUE(guideOf(w));
        w.ai->ready = true;
        w.controller->guideNext();
        DailyScanStep *daily = nullptr;
        // The step can exist before its hour box does, so both are waited for.
        ASSERT_TRUE(spinUntil([&] { return (daily = w.find<DailyScanStep>()) && daily->hourBox(); }));
        DropdownPill *hours = daily->hourBox();
        EXPECT_EQ(hours->label(), QStringLiteral("09:00"));
        // The box opens the app's menu of the 24 hours at the current one.
        clickOn(w, hours);
        MenuLayer *menu = MenuLayer::openIn(w.window.widget());
        ASSERT_TRUE(menu);
        const QList<MenuEntryRow *> rows = menu->body()->rows();
        // One row for each hour in order, so the row index equals the hour: rows[10] stands for
        // 10:00.
        ASSERT_EQ(rows.size(), 24);
        EXPECT_EQ(rows.first()->entry().text, QStringLiteral("00:00"));
        EXPECT_EQ(rows.last()->entry().text, QStringLiteral("23:00"));
        ASSERT_TRUE(menu->body()->currentRow());
        EXPECT_EQ(menu->body()->currentRow()->entry().value, QVariant(9));
        // A click on an hour stores it and the box shows it.
        clickOn(w, rows[10]);
        // Checked without a wait, as the fixture's save finishes within the call.
        EXPECT_EQ(w.settings.autoScanHour, 10);
        ASSERT_TRUE(spinUntil([&] {
            // The step is searched for again on each turn, since the pointer from before the save
            // may belong to a step that has been replaced.
            daily = w.find<DailyScanStep>();
            return daily && daily->hourBox() && daily->hourBox()->label() == QStringLiteral("10:00");
        }));
        EXPECT_TRUE(daily->afterQuitSwitch()->value());
        // The row for notices exists for the three real permissions, and each of them brings its
        // own piece: a text for allowed, a text for denied and a button for unknown. With an empty
        // optional none of these may appear.
        EXPECT_EQ(daily->showsNoticesRow(), permission.has_value());
        EXPECT_EQ(w.find<OnboardingText>(QStringLiteral("guide/daily/allowed")) != nullptr,
                  permission == ENoticePermission::allowed);
        EXPECT_EQ(w.find<OnboardingText>(QStringLiteral("guide/daily/denied")) != nullptr,
                  permission == ENoticePermission::denied);
        EXPECT_EQ(w.find<OnboardingButton>(QStringLiteral("guide/daily/allow")) != nullptr,
                  permission == ENoticePermission::unknown);
        // Hour 0 is midnight, a valid choice, and must not be taken for an hour that is not set.
        daily->setScanHour(0);
        EXPECT_EQ(w.settings.autoScanHour, 0);
        ASSERT_TRUE(spinUntil([&] {
            daily = w.find<DailyScanStep>();
            return daily && daily->hourBox() && daily->hourBox()->label() == QStringLiteral("00:00");
        }));
        daily->afterQuitSwitch()->click();
        EXPECT_FALSE(w.settings.scanAfterQuit);
    }
}

TEST(GuideScreen, theHourBoxOpensTheAppsMenuSurfaceInEitherTheme)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        OnboardingWindow w(true, dark);
        ASSERT_TRUE(w.show());
        ASSERT_TRUE(guideOf(w));
        w.ai->ready = true;
        w.controller->guideNext();
        QWidget *hours = nullptr;
        ASSERT_TRUE(spinUntil(
            [&] { return (hours = w.find<QWidget>(QStringLiteral("guide/daily/hour"))) && hours->isVisible(); }));
        // The step stands settled, not in the middle of its fade in.
        FadeStack *fade = nullptr;
        // Climbs from the hour box to the nearest FadeStack around it, which is the one that fades
        // the step in. The loop ends at the first match or at the top of the window.
        for (QWidget *above = hours->parentWidget(); above && !fade; above = above->parentWidget())
            fade = qobject_cast<FadeStack *>(above);
        ASSERT_TRUE(fade);
        // Both conditions are needed: the stack must have no fade running and its current page
        // must be fully opaque. Otherwise the colours read below would be mixed with what lies
        // behind.
        ASSERT_TRUE(spinUntil([&] {
            w.window.advance(50);
            return !fade->isFading() && fade->currentOpacity() >= 1;
        }));
        clickOn(w, hours);
        MenuLayer *menu = MenuLayer::openIn(w.window.widget());
        ASSERT_TRUE(menu);
        const Palette &palette = paletteOf(w.window.widget());
        const QRgb page = palette.rgba(PaletteRole::background) | 0xFF000000u;
        // The role may be partly transparent, so the expected colour is worked out by laying it
        // over the opaque page colour.
        const QRgb surface = over(palette.rgba(PaletteRole::overlaySurface), page);
        const QImage shot = w.window.grab();
        saveShot(shot, dark ? QStringLiteral("daily_hours_dark") : QStringLiteral("daily_hours_light"));
        // The surface beside an hour that is not the current one, clear of its text.
        MenuEntryRow *row = menu->body()->rows()[10];
        const QRect box = boxInWindow(w, row);
        // The sampled row has to lie inside the visible menu, or the pixels would belong to
        // something else.
        ASSERT_TRUE(menu->menuRect().contains(box.center()));
        const QRgb ground = shot.pixel(QPoint(box.right() - 6, box.center().y()) * shot.devicePixelRatio());
        EXPECT_TRUE(nearColour(ground, surface, 12)) << "drawn " << colourText(ground).toStdString()
                                                     << ", the menu surface " << colourText(surface).toStdString();
        // The hour's text in the theme's ink on it.
        QRgb ink = ground;
        // Looks for the pixel furthest from the ground: the lightest one in the dark theme, the
        // darkest in the light one. In the dark theme a drawn grey of 230 beats an ink of 40; in
        // the light theme the sides are swapped, so an ink of 250 gives way to a drawn 30.
        for (int x = box.left(); x < box.center().x(); ++x) {
            const QRgb drawn = shot.pixel(QPoint(x, box.center().y()) * shot.devicePixelRatio());
            if (qGray(dark ? drawn : ink) > qGray(dark ? ink : drawn))
                ink = drawn;
        }
        EXPECT_TRUE(nearColour(ink, palette.rgba(PaletteRole::text) | 0xFF000000u, 40))
            << "drawn " << colourText(ink).toStdString();
    }
}

TEST(GuideScreen, theDailyStepNamesWhereTheAppStaysOnThisSystemInBothLanguages)
{
    // The step has to name the notification area and must not name the menu bar, so these rows fit
    // a system that has the former.
    const struct
    {
        texts::AppLocale language;
        const char *place;
        const char *notThere;
    } cases[] = {
        {texts::AppLocale::en, "notification area", "menu bar"},
        {texts::AppLocale::ru, "области уведомлений", "строке меню"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.place);
        OnboardingWindow w(true);
        ASSERT_TRUE(w.show());
        // The task is run to its end before the guide is looked for. The window is already shown,
        // so this also covers a change of language under a living page.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(c.language));
        ASSERT_TRUE(guideOf(w));
        w.ai->ready = true;
        w.controller->guideNext();
        DailyScanStep *daily = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (daily = w.find<DailyScanStep>()) && daily->hourBox(); }));
        QString shown;
        // The texts are gathered from scratch on each turn, because the step may still show the
        // old language or be replaced while the new one arrives.
        ASSERT_TRUE(spinUntil([&] {
            shown.clear();
            if (DailyScanStep *step = w.find<DailyScanStep>())
                for (const OnboardingText *text : step->findChildren<OnboardingText *>())
                    shown += text->plainText() + QLatin1Char('\n');
            return shown.contains(QString::fromUtf8(c.place));
        })) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QString::fromUtf8(c.notThere))) << shown.toStdString();
    }
    // The setting belongs to the whole process, and later tests compare English texts.
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

TEST(GuideScreen, theFirstAppStepLeadsToAStoreFirst)
{
    struct Case
    {
        int stores;
        int apps;
        const char *storesLine; // none: the connect card stands instead
        bool done;
    };
    // done follows the apps alone: one app with no store still ends the setup with "Done". The
    // stores decide about the connect card and whether the find card is live.
    const Case cases[] = {
        {0, 0, nullptr, false},
        {0, 1, nullptr, true},
        {1, 0, "Connected: App Store", false},
        {1, 1, "Connected: App Store", true},
        {3, 0, "Connected: App Store, Google Play, RuStore", false},
        {3, 1, "Connected: App Store, Google Play, RuStore", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 stores, %2 apps").arg(c.stores).arg(c.apps).toStdString());
        OnboardingWindow w(true);
        w.setStores(c.stores);
        for (int i = 0; i < c.apps; ++i)
            w.addApp();
        ASSERT_TRUE(w.show());
        GuidePage *guide = guideOf(w);
        ASSERT_TRUE(guide);
        w.ai->ready = true;
        // The first call goes from the AI step to the daily step, the second to the first app
        // step.
        w.controller->guideNext();
        w.controller->guideNext();
        FirstAppStep *step = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            step = w.find<FirstAppStep>();
            // The apps are read through a task, so hasApps is waited for as well. Without it a
            // case with one app could be checked while the controller still holds its starting
            // value.
            return step && step->findCard() && step->isVisible() && w.controller->hasApps.value() == (c.apps > 0);
        }));
        ASSERT_TRUE(spinUntil([&] { return (step->hasAppsLine() != nullptr) == (c.apps > 0); }));
        EXPECT_EQ(step->connectCard() != nullptr, c.storesLine == nullptr);
        EXPECT_EQ(step->dataSourcesButton() != nullptr, c.storesLine == nullptr);
        EXPECT_EQ(isOnboardingDimmed(step->findCard()), c.storesLine == nullptr);
        if (c.storesLine) {
            ASSERT_TRUE(step->storesLine());
            EXPECT_EQ(step->storesLine()->plainText(), QString::fromUtf8(c.storesLine));
        } else {
            EXPECT_FALSE(step->storesLine());
        }
        EXPECT_EQ(guide->endButton()->text(), c.done ? QStringLiteral("Done") : QStringLiteral("Later"));
        // The find card ignores taps while no store is connected.
        QTest::mouseClick(step->findCard(), Qt::LeftButton);
        // The stage changes with the click itself. The frame is still on screen then and fades
        // afterwards.
        EXPECT_EQ(w.controller->stage(), c.storesLine ? EOnboardingStage::app : EOnboardingStage::guide);
    }
}

TEST(GuideScreen, aStoreConnectedWhileTheStepShowsMakesTheFindCardLive)
{
    OnboardingWindow w(true);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(guideOf(w));
    w.ai->ready = true;
    w.controller->goToGuideStep(EGuideStep::firstApp);
    FirstAppStep *step = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (step = w.find<FirstAppStep>()) && step->connectCard(); }));
    w.setStores(1);
    // The step is not searched for again: the same widget has to swap its connect card for the
    // line of stores while it stays on screen.
    ASSERT_TRUE(spinUntil([&] { return step->storesLine() && !step->connectCard(); }));
    EXPECT_FALSE(isOnboardingDimmed(step->findCard()));
    w.addApp();
    ASSERT_TRUE(spinUntil([&] { return step->hasAppsLine() != nullptr; }));
    EXPECT_EQ(step->hasAppsLine()->plainText(), QStringLiteral("Your apps are here already — the setup can end."));
}

TEST(GuideScreen, theHandoffGoesOutOnceAfterTheFrameHasFaded)
{
    OnboardingWindow w(true);
    w.setStores(1);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(guideOf(w));
    w.ai->ready = true;
    w.controller->goToGuideStep(EGuideStep::firstApp);
    FirstAppStep *step = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (step = w.find<FirstAppStep>()) && step->isVisible() && step->storesLine(); }));
    // Made before the click, so that a handoff sent too early is counted as well.
    QSignalSpy handoffs(w.controller.get(), &OnboardingController::handoffStream);
    QTest::mouseClick(step->findCard(), Qt::LeftButton);
    EXPECT_EQ(w.preferences->boolValue(QStringLiteral("onboardingGuide")), std::optional<bool>(true));
    // The wait also ends when the frame has already gone, so that the next check can name that as
    // the reason and not a timeout.
    ASSERT_TRUE(spinUntil([&] { return w.host->isFading() || !w.host->frame(); }));
    EXPECT_TRUE(w.host->frame()) << "the frame went before its fade";
    EXPECT_EQ(w.host->leaving(), EOnboardingStage::guide);
    // One millisecond before the end of a 300 ms fade nothing may have gone out. The next advance
    // brings the clock to 299 + 2 = 301, just past the end.
    w.window.advance(299);
    EXPECT_EQ(handoffs.count(), 0);
    EXPECT_TRUE(w.host->frame());
    w.window.advance(2);
    ASSERT_TRUE(spinUntil([&] { return handoffs.count() == 1; }));
    // The outer first() is the first emission and the inner one is its first argument.
    EXPECT_EQ(handoffs.first().first().value<EOnboardingHandoff>(), EOnboardingHandoff::addApp);
    EXPECT_FALSE(w.host->frame());
    EXPECT_TRUE(w.shell->isEnabled());
    // Runs well past the fade to show that the handoff isn't sent a second time.
    w.window.advance(1000);
    EXPECT_EQ(handoffs.count(), 1);
}

TEST(GuideScreen, showAgainBringsTheIntroBackOverTheApp)
{
    OnboardingWindow w(true);
    w.preferences->setBool(QStringLiteral("onboardingGuide"), true);
    // The controller was built in the fixture's constructor, before the flag above was written, so
    // its own value is set by hand to match.
    w.controller->guideDone.set(true);
    ASSERT_TRUE(w.show());
    ASSERT_EQ(w.controller->stage(), EOnboardingStage::app);
    EXPECT_FALSE(w.host->frame());
    EXPECT_TRUE(w.shell->isEnabled());
    ASSERT_TRUE(w.controller->restartOnboarding());
    IntroPage *intro = introOf(w);
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->counter()->plainText(), QStringLiteral("1 of 5"));
    EXPECT_FALSE(w.shell->isEnabled());
}

TEST(GuideScreen, smallAndLargeWindowsClampTheCanvasAndKeepTheBarClear)
{
    struct Case
    {
        QSize window;
        double scale;
    };
    // The first two windows reach the lower and the upper limit of the scale, the third needs no
    // scaling.
    const Case cases[] = {{{640, 480}, 0.85}, {{3840, 2160}, 1.2}, {{1280, 852}, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.window.width()).arg(c.window.height()).toStdString());
        OnboardingWindow w(true);
        ASSERT_TRUE(w.show(c.window));
        GuidePage *guide = guideOf(w);
        ASSERT_TRUE(guide);
        w.ai->ready = true;
        w.controller->goToGuideStep(EGuideStep::daily);
        auto *canvas = qobject_cast<OnboardingCanvas *>(guide->parentWidget());
        ASSERT_TRUE(canvas);
        EXPECT_NEAR(canvas->scale(), c.scale, 1e-9);
        EXPECT_LE(canvas->canvasSize().width(), 1440 + 1e-9);
        EXPECT_LE(canvas->canvasSize().height(), 900 + 1e-9);
        QWidget *bar = guide->findChild<QWidget *>(QStringLiteral("guide/bar"));
        QWidget *content = guide->findChild<QWidget *>(QStringLiteral("guide/content"));
        ASSERT_TRUE(bar && content);
        // Both boxes are taken in window coordinates, with the canvas scale already in them, so
        // they can be compared with the window itself.
        const QRect barBox(bar->mapTo(w.window.widget(), QPoint(0, 0)), bar->size());
        const QRect contentBox(content->mapTo(w.window.widget(), QPoint(0, 0)), content->size());
        // QRect::bottom() is the last row inside the box. Content that just touches a bar at 700
        // has a bottom of 699, so the check leaves one pixel for rounding.
        EXPECT_LE(contentBox.bottom(), barBox.top()) << "the step runs into its bar";
        EXPECT_TRUE(QRect(QPoint(0, 0), c.window).contains(barBox)) << "the bar leaves the window";
        ASSERT_TRUE(spinUntil([&] { return guide->endButton() && guide->endButton()->isVisible(); }));
        const QRect next(guide->endButton()->mapTo(w.window.widget(), QPoint(0, 0)), guide->endButton()->size());
        EXPECT_TRUE(barBox.contains(next));
        // The bar is drawn where it stands: the button's accent fill beside its text.
        const QImage shot = w.window.grab();
        // Skips the halo around the button and goes 4 pixels further in, which lands on the fill
        // to the left of the label.
        const QPoint probe(next.left() + PressableControl::haloMargin + 4, next.center().y());
        const QRgb drawn = shot.pixel(probe * shot.devicePixelRatio());
        EXPECT_TRUE(nearColour(drawn, paletteOf(guide).rgba(PaletteRole::target) | 0xFF000000u, 40))
            << colourText(drawn).toStdString();
    }
}

// Last in the file: the data section, once registered, stays in the process's registry.
TEST(GuideScreen, restoreIsOfferedOnlyWithTheDataSection)
{
    // The order matters: a section once registered remains, so the case without it has to run
    // first.
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "with the data section" : "without it");
        if (registered)
            settingsSectionRegistry().registerSection(ESettingsSection::data, [](const SettingsPageContext &context) {
                return comingSettingsSection(*context.texts, ESettingsSection::data);
            });
        // Built after the registration, so the whole page is made with the registry as this round
        // needs it.
        OnboardingWindow w(true);
        w.setStores(1);
        ASSERT_TRUE(w.show());
        ASSERT_TRUE(guideOf(w));
        w.ai->ready = true;
        w.controller->goToGuideStep(EGuideStep::firstApp);
        FirstAppStep *step = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (step = w.find<FirstAppStep>()) && step->isVisible(); }));
        ASSERT_EQ(step->restoreButton() != nullptr, registered);
        if (!registered)
            continue;
        QSignalSpy handoffs(w.controller.get(), &OnboardingController::handoffStream);
        QTest::mouseClick(step->restoreButton(), Qt::LeftButton);
        // The choice is noted at the click but sent only after the fade, so both moments are
        // checked: the pending value here and the signal below.
        EXPECT_EQ(w.controller->pendingHandoff(), EOnboardingHandoff::restore);
        ASSERT_TRUE(spinUntil([&] { return w.host->isFading(); }));
        // Just past the 300 ms fade, after which the handoff may go out.
        w.window.advance(301);
        ASSERT_TRUE(spinUntil([&] { return handoffs.count() == 1; }));
        EXPECT_EQ(handoffs.first().first().value<EOnboardingHandoff>(), EOnboardingHandoff::restore);
    }
}

} // namespace
