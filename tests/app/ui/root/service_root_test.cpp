// The window's content over the published services, on a shown window: a root view for
// each container published, the loading screen while none is (its text, or the error of a
// failed build), the old root and the layers opened over the window deleted the moment
// their services are withdrawn, and the loading screen in the desktop's light or dark.
#include "app/core/services/service_container.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/util/clock.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/root/root_theme.h"
#include "app/ui/root/root_view.h"
#include "app/ui/root/service_root.h"
#include "app/ui/root/services_loading_screen.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Leaves the published services and the rebuild's texts as a test found them: none.
struct CleanServices
{
    CleanServices() { reset(); }
    ~CleanServices() { reset(); }
    static void reset()
    {
        currentServices().set(nullptr);
        servicesRebuildState().buildError.set(std::nullopt);
        servicesRebuildState().loadingText.set(std::nullopt);
    }
};

// A label's text as it reads, its markup left out.
QString readText(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

struct ShownServiceRoot
{
    ShownServiceRoot()
        : root(std::make_unique<ServiceRoot>([this](std::shared_ptr<ServiceContainer> services) {
            made.push_back(services);
            RootParts parts;
            parts.container = std::move(services);
            return new RootView(std::move(parts));
        }))
    {}
    bool show()
    {
        root->resize(640, 420);
        root->show();
        return QTest::qWaitForWindowExposed(root.get());
    }
    // Each change of content, as what was shown after it.
    void followContent()
    {
        QObject::connect(root.get(), &ServiceRoot::contentChanged, [this] {
            contents.append(root->rootView() ? QStringLiteral("root") : QStringLiteral("loading"));
        });
    }

    CleanServices clean;
    std::vector<std::shared_ptr<ServiceContainer>> made;
    QStringList contents;
    std::unique_ptr<ServiceRoot> root;
};

TEST(ServicesLoadingScreen, ShowsTheLoadingTextOrTheErrorOfTheFailedBuild)
{
    struct Case
    {
        const char *name;
        std::optional<QString> loadingText;
        std::optional<QString> buildError;
        QString shownText; // the loading column's text when it is shown
    };
    const std::vector<Case> cases{
        {"no text passed", std::nullopt, std::nullopt, QStringLiteral("Opening the database…")},
        {"the caller's text", QStringLiteral("Clearing the test database…"), std::nullopt,
         QStringLiteral("Clearing the test database…")},
        {"a failed build", std::nullopt, QStringLiteral("file is not a database"), QString()},
        {"a failed build with a text", QStringLiteral("Clearing…"), QStringLiteral("disk I/O error"), QString()},
        {"a long failure", std::nullopt,
         QStringLiteral("Cannot read the database file /home/someone/.local/share/Quorvel/quorvel_app_db_test.sqlite: "
                        "SQLite error 26: file is not a database (while running: PRAGMA user_version;)"),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CleanServices clean;
        // The screen follows the values set before and after it was made.
        servicesRebuildState().loadingText.set(c.loadingText);
        ServicesLoadingScreen screen(false);
        screen.resize(500, 300);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        servicesRebuildState().buildError.set(c.buildError);
        const bool failed = c.buildError.has_value();
        EXPECT_EQ(screen.loadingColumn()->isVisible(), !failed);
        EXPECT_EQ(screen.spinner()->isVisible(), !failed);
        if (!failed) {
            EXPECT_EQ(screen.loadingLabel()->text(), c.shownText);
            EXPECT_TRUE(screen.errorView() == nullptr || !screen.errorView()->isVisible());
            EXPECT_EQ(screen.spinner()->width(), 14);
            continue;
        }
        ASSERT_NE(screen.errorView(), nullptr);
        EXPECT_TRUE(screen.errorView()->isVisible());
        EXPECT_EQ(readText(screen.errorView()->titleLabel()), QStringLiteral("Could not open the database"));
        EXPECT_EQ(readText(screen.errorView()->messageLabel()), *c.buildError);
        // Every wrapped line of the text has its room.
        QLabel *message = screen.errorView()->messageLabel();
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        // A later build that fails otherwise shows its own text; a new build hides the error.
        servicesRebuildState().buildError.set(QStringLiteral("another failure"));
        EXPECT_EQ(readText(screen.errorView()->messageLabel()), QStringLiteral("another failure"));
        servicesRebuildState().buildError.set(std::nullopt);
        EXPECT_FALSE(screen.errorView()->isVisible());
        EXPECT_TRUE(screen.loadingColumn()->isVisible());
    }
}

TEST(ServicesLoadingScreen, FollowsTheDesktopsLightOrDarkInThePlainLook)
{
    auto clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000));
    const std::shared_ptr<Clock> previous = setAppClock(clock);
    CleanServices clean;
    const RootTheme themes(EThemeMode::system, false, false);
    ServicesLoadingScreen screen(true);
    screen.resize(300, 200);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    const auto background = [&] { return screen.grab().toImage().pixel(3, 3); };
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark);
        screen.setDesktopPrefersDark(dark);
        clock->advance(RootTheme::switchDuration.count() + 1);
        FrameTicker::instance().tick();
        EXPECT_EQ(QColor(background()), themes.theme(dark, false).palette.colour(PaletteRole::background));
    }
    setAppClock(previous);
}

TEST(ServiceRoot, ARootViewForEachContainerAndTheLoadingScreenBetween)
{
    ShownServiceRoot shown;
    ASSERT_TRUE(shown.show());
    shown.followContent();
    ASSERT_NE(shown.root->loadingScreen(), nullptr) << "nothing published: the loading screen";
    EXPECT_EQ(shown.root->rootView(), nullptr);

    auto first = std::make_shared<ServiceContainer>();
    currentServices().set(first);
    QPointer<RootView> firstRoot = shown.root->rootView();
    ASSERT_NE(firstRoot, nullptr);
    EXPECT_EQ(shown.root->loadingScreen(), nullptr);
    EXPECT_EQ(ServiceScope::nearest(firstRoot)->container(), first);
    EXPECT_EQ(firstRoot->geometry(), shown.root->rect());

    // A layer opened from inside the root over the window, as the settings page is.
    QPointer<OverlayLayer> layer = new OverlayLayer(firstRoot, OverlayLayer::Kind::modal);
    layer->show();
    const std::weak_ptr<ServiceContainer> firstHeld = first;
    currentServices().set(nullptr);
    EXPECT_EQ(firstRoot, nullptr) << "the old root outlived its services";
    EXPECT_EQ(layer, nullptr) << "a layer over the old root outlived its services";
    ASSERT_NE(shown.root->loadingScreen(), nullptr);
    EXPECT_TRUE(shown.root->loadingScreen()->isVisible());
    first.reset();
    shown.made.clear();
    EXPECT_TRUE(firstHeld.expired()) << "something of the old root still holds its services";

    auto second = std::make_shared<ServiceContainer>();
    currentServices().set(second);
    ASSERT_NE(shown.root->rootView(), nullptr);
    EXPECT_EQ(ServiceScope::nearest(shown.root->rootView())->container(), second);
    EXPECT_EQ(shown.root->loadingScreen(), nullptr);
    EXPECT_EQ(shown.root->rootViewsMade(), 2);
    EXPECT_EQ(shown.contents, (QStringList{"root", "loading", "root"}));
}

TEST(ServiceRoot, AContainerPublishedInPlaceOfAnotherGetsARootOfItsOwn)
{
    ShownServiceRoot shown;
    currentServices().set(std::make_shared<ServiceContainer>());
    ASSERT_TRUE(shown.show());
    QPointer<RootView> firstRoot = shown.root->rootView();
    ASSERT_NE(firstRoot, nullptr);
    auto next = std::make_shared<ServiceContainer>();
    currentServices().set(next);
    EXPECT_EQ(firstRoot, nullptr);
    ASSERT_NE(shown.root->rootView(), nullptr);
    EXPECT_EQ(ServiceScope::nearest(shown.root->rootView())->container(), next);
    EXPECT_EQ(shown.root->rootViewsMade(), 2);
}

} // namespace
