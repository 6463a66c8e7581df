// The development section over the real services of a fresh home, shown as the app shows
// it: a service root over the published container, the settings page opened from its page.
// The switch shows the loading screen, then the app over the test file with the page open
// again at the section; "Fill" writes the test file, "Clear" empties it and leaves the main file's bytes; "Show again" writes both
// first-run flags false. With the main database in use only the switch and "Show again"
// are listed.
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_sections.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/root/root_view.h"
#include "app/ui/root/service_root.h"
#include "app/ui/root/services_loading_screen.h"
#include "app/ui/settings/development_actions.h"
#include "app/ui/settings/development_section.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/settings/settings_home.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QString jq(const QString &file, const QString &filter)
{
    QProcess process;
    process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, file});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString count(const QString &file, const QString &table)
{
    return sqliteShell(file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).trimmed();
}

// What the window showed after each change of its content.
struct ShownContent
{
    QString kind; // "root" or "loading"
    QString loadingText;
    bool visible = false;
};

// The home's services published as the app's, under a shown service root whose root views
// each hold one plain page; the development section is offered.
struct DevelopmentWindow
{
    DevelopmentWindow()
    {
        setDeveloperSectionOffered(true);
        if (!home.isReady())
            return;
        // The main file holds a row, so its bytes can be compared.
        LocalDatabase &database = home.container().resolve<LocalDatabase>();
        database
            .run([](SqliteSession &session) {
                session.execute(QStringLiteral(
                    "INSERT INTO d_b_folder_items (id, name, \"order\", folded) VALUES ('f1', 'Games', 0, 0)"));
            })
            .waitForFinished();
        mainFile = database.filePath();
        currentServices().set(home.sharedContainer());
        root = std::make_unique<ServiceRoot>([](std::shared_ptr<ServiceContainer> services) {
            RootParts parts;
            parts.container = std::move(services);
            parts.makePage = [] {
                auto *page = new QWidget;
                page->setObjectName(QStringLiteral("page"));
                return page;
            };
            return new RootView(std::move(parts));
        });
        QObject::connect(root.get(), &ServiceRoot::contentChanged, [this] {
            ShownContent content;
            content.kind = root->rootView() ? QStringLiteral("root") : QStringLiteral("loading");
            if (ServicesLoadingScreen *loading = root->loadingScreen()) {
                content.loadingText = loading->loadingLabel()->text();
                content.visible = loading->isVisible();
            } else {
                content.visible = root->rootView()->isVisible();
            }
            contents.push_back(content);
        });
        root->resize(1100, 760);
        root->show();
        exposed = QTest::qWaitForWindowExposed(root.get());
    }
    ~DevelopmentWindow()
    {
        root.reset();
        if (std::shared_ptr<ServiceContainer> left = currentServices().value(); left && !left->isDisposed())
            awaitTask(left->disposeAll());
        currentServices().set(nullptr);
        setDeveloperSectionOffered(std::nullopt);
    }
    bool isReady() const { return home.isReady() && exposed; }
    QString preferencesFile() const { return home.path() + QStringLiteral("/preferences.json"); }
    QString openFile() const { return currentServices().value()->resolve<LocalDatabase>().filePath(); }

    // The settings page opened at the development section over the root's page.
    SettingsFrame *openDevelopment()
    {
        QWidget *page = root->rootView() ? root->rootView()->findChild<QWidget *>(QStringLiteral("page")) : nullptr;
        if (!page)
            return nullptr;
        layer = openSettingsAt(page, ESettingsSection::development);
        if (!layer || !spinUntil([&] { return !layer->frame()->rebuildPending(); }))
            return nullptr;
        return layer->frame();
    }
    // The page the section opened again over the new root after a rebuild.
    SettingsFrame *reopened()
    {
        const auto find = [&]() -> SettingsPageLayer * {
            for (SettingsPageLayer *open : root->findChildren<SettingsPageLayer *>())
                if (open->isVisible() && open != layer)
                    return open;
            return nullptr;
        };
        if (!spinUntil([&] { return find() != nullptr; }))
            return nullptr;
        layer = find();
        if (!spinUntil([&] { return !layer->frame()->rebuildPending(); }))
            return nullptr;
        return layer->frame();
    }
    template <typename W>
    W *shown(const QString &name)
    {
        if (!layer)
            return nullptr;
        for (W *widget : layer->findChildren<W *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Clicks the control and waits until the services were built anew under a new root.
    bool clickAndAwaitRebuild(QWidget *control)
    {
        const int before = root->rootViewsMade();
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        return spinUntil([&] { return root->rootViewsMade() > before && currentServices().value(); });
    }

    SettingsHome home;
    QString mainFile;
    std::unique_ptr<ServiceRoot> root;
    QPointer<SettingsPageLayer> layer;
    std::vector<ShownContent> contents;
    bool exposed = false;
};

TEST(DevelopmentSection, TheSwitchShowsTheLoadingScreenThenTheAppOverTheTestFile)
{
    DevelopmentWindow window;
    ASSERT_TRUE(window.isReady());
    const std::shared_ptr<ServiceContainer> mainServices = currentServices().value();
    ASSERT_NE(window.openDevelopment(), nullptr);
    EXPECT_EQ(window.shown<PillButton>("fillTestDatabase"), nullptr) << "Fill is listed over the main database";
    saveShot(window.root->grab().toImage(), "settings-development-main");
    auto *toggle = window.shown<ToggleSwitch>("testDatabaseToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->value());
    const QByteArray mainBefore = sha256(window.mainFile);
    ASSERT_FALSE(mainBefore.isEmpty());

    const QPointer<SettingsPageLayer> firstPage = window.layer;
    ASSERT_TRUE(window.clickAndAwaitRebuild(toggle));
    EXPECT_TRUE(firstPage.isNull()) << "the page over the old services stayed open";
    ASSERT_EQ(window.contents.size(), 2u);
    EXPECT_EQ(window.contents[0].kind, "loading");
    EXPECT_TRUE(window.contents[0].visible);
    EXPECT_EQ(window.contents[0].loadingText, "Opening the database…");
    EXPECT_EQ(window.contents[1].kind, "root");
    EXPECT_TRUE(window.contents[1].visible);
    EXPECT_TRUE(mainServices->isDisposed());
    EXPECT_EQ(window.openFile(), appDatabaseFilePath(true));
    EXPECT_NE(window.openFile(), window.mainFile);
    EXPECT_EQ(jq(window.preferencesFile(), ".testDatabase.value"), "true");

    // The page comes back at the section over the new root, and over the test file it
    // lists "Fill" and "Clear"; "Fill" writes the heavy user.
    SettingsFrame *again = window.reopened();
    ASSERT_NE(again, nullptr) << "the page did not come back after the switch";
    EXPECT_EQ(again->currentSection(), ESettingsSection::development);
    ASSERT_TRUE(window.shown<ToggleSwitch>("testDatabaseToggle")->value());
    ASSERT_NE(window.shown<PillButton>("clearTestDatabase"), nullptr);
    saveShot(window.root->grab().toImage(), "settings-development-test");
    auto *fill = window.shown<PillButton>("fillTestDatabase");
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(window.clickAndAwaitRebuild(fill));
    const QString testFile = appDatabaseFilePath(true);
    EXPECT_EQ(window.openFile(), testFile);
    EXPECT_EQ(count(testFile, "d_b_app_items"), "3");
    EXPECT_NE(count(testFile, "d_b_snapshot_items"), "0");

    // "Clear" empties every table of the test file; the main file keeps its bytes.
    ASSERT_NE(window.reopened(), nullptr);
    auto *clear = window.shown<PillButton>("clearTestDatabase");
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(window.clickAndAwaitRebuild(clear));
    EXPECT_EQ(window.openFile(), testFile);
    const QStringList tables =
        sqliteShellLines(testFile, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    ASSERT_GE(tables.size(), 10);
    for (const QString &table : tables)
        EXPECT_EQ(count(testFile, table), "0") << table.toStdString();
    EXPECT_EQ(sha256(window.mainFile), mainBefore);

    // And back: the main file, with its row; the page lists the switch and "Show again".
    ASSERT_NE(window.reopened(), nullptr);
    ASSERT_TRUE(window.clickAndAwaitRebuild(window.shown<ToggleSwitch>("testDatabaseToggle")));
    ASSERT_NE(window.reopened(), nullptr);
    EXPECT_NE(window.shown<ToggleSwitch>("testDatabaseToggle"), nullptr);
    EXPECT_EQ(window.shown<PillButton>("clearTestDatabase"), nullptr);
    EXPECT_EQ(window.openFile(), window.mainFile);
    EXPECT_EQ(jq(window.preferencesFile(), ".testDatabase.value"), "false");
    EXPECT_EQ(count(window.mainFile, "d_b_folder_items"), "1");
}

TEST(DevelopmentSection, ShowAgainWritesBothFirstRunFlagsFalse)
{
    DevelopmentWindow window;
    ASSERT_TRUE(window.isReady());
    PreferencesAccess &preferences = window.home.container().resolve<PreferencesAccess>();
    preferences.setBool(onboardingIntroKey, true);
    preferences.setBool(onboardingGuideKey, true);
    ASSERT_NE(window.openDevelopment(), nullptr);
    auto *again = window.shown<PillButton>("showOnboardingAgain");
    ASSERT_NE(again, nullptr);
    const QPointer<SettingsPageLayer> page = window.layer;
    QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
    ASSERT_TRUE(spinUntil([&] {
        return jq(window.preferencesFile(), "[.onboardingIntro.value, .onboardingGuide.value]") == "[false,false]";
    })) << jq(window.preferencesFile(), ".").toStdString();
    // The page goes first: the intro comes over the app, not under the page, and the
    // page does not keep the keyboard from it.
    EXPECT_TRUE(spinUntil([&] { return page.isNull() || !page->isVisible(); })) << "the settings page stayed open";
    EXPECT_EQ(currentServices().value(), window.home.sharedContainer()) << "Show again rebuilt the services";
}

TEST(DevelopmentSection, FillAndClearAreListedOnlyWhileTheTestDatabaseIsInUse)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    const texts::Translations &texts = texts::TranslationSettings::instance().englishTable();
    struct Case
    {
        const char *name;
        std::optional<bool> stored;
        QStringList entries;
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt, {"dev.testDatabase", "dev.onboarding"}},
        {"off", false, {"dev.testDatabase", "dev.onboarding"}},
        {"on", true, {"dev.testDatabase", "dev.onboarding", "dev.fill", "dev.clear"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            home.container().resolve<PreferencesAccess>().setBool(testDatabaseKey, *c.stored);
        SettingsPageContext context;
        context.texts = &texts;
        context.services = &home.container();
        const SettingsSection section = developmentSection(context);
        EXPECT_EQ(section.id, ESettingsSection::development);
        EXPECT_EQ(section.title, "Development");
        QStringList ids;
        for (const SettingsGroup &group : section.groups())
            for (const SettingsEntry &entry : group.entries)
                ids.append(entry.key);
        EXPECT_EQ(ids, c.entries);
    }
}

} // namespace
