// The switch to the test database, "Fill" and "Clear" over the real services in a fresh
// home: the switch rebuilds the services only when the preference changes and then opens
// the file it names; "Fill" and "Clear" write the test file alone, the main file keeps its
// bytes, and neither does anything while the main database is in use.
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/development/test_database_actions.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Hex digest of the whole file. One that cannot be opened gives an empty array, which never equals
// the 64 digits of a real digest.
QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Kept small because each DevelopmentHome writes this data twice, once for each file. Fill does
// not use these sizes: its 30 days, checked below, set its data apart from the 3 days here.
seed::HeavyUserSizes smallUser()
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 20;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    sizes.days = 3;
    sizes.rankingLength = 10;
    sizes.recipePhrases = 4;
    sizes.hiddenRecipePhrases = 1;
    return sizes;
}

// Gives the count as text, so callers compare it with "0" and not with a number.
QString count(const QString &file, const QString &table)
{
    return sqliteShell(file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).trimmed();
}

// A fresh home whose main and test files hold a small heavy user, the real services over
// it published as the app's, and the preference "testDatabase" as given (none: absent).
struct DevelopmentHome
{
    // The order matters. Both files are written before any service opens one, and the preference
    // is stored before the rebuild that acts on it. The digest is taken after the services are up,
    // so whatever opening does to the main file is already part of the baseline. Listening comes
    // last because a rebuild replaces the NoticeService.
    explicit DevelopmentHome(std::optional<bool> testDatabase)
    {
        setDesktopShell(nullptr);
        mainFile = appDatabaseFilePath(false);
        testFile = appDatabaseFilePath(true);
        seed::writeHeavyUser(mainFile, smallUser());
        seed::writeHeavyUser(testFile, smallUser());
        std::shared_ptr<ServiceContainer> services = awaitTask(registerServices({}));
        if (testDatabase)
            services->resolve<PreferencesAccess>().setBool(testDatabaseKey, *testDatabase);
        // Published before the rebuild, which takes no argument and works on the app's current
        // services.
        currentServices().set(services);
        if (testDatabase.value_or(false)) {
            // Reopen on the test file, as the app does after the switch.
            awaitTask(rebuildServices());
        }
        mainBefore = sha256(mainFile);
        listen();
    }
    // Disposes whichever services are current at the end, which after a switch are not the ones
    // the constructor made. The body runs before the members are destroyed, so the files are let
    // go while the home still exists.
    ~DevelopmentHome()
    {
        if (std::shared_ptr<ServiceContainer> left = currentServices().value(); left && !left->isDisposed())
            awaitTask(left->disposeAll());
        currentServices().set(nullptr);
    }
    // Looks the container up on each call. A reference kept across a rebuild would point to the
    // old services, so tests call this again instead.
    ServiceContainer &services() { return *currentServices().value(); }
    QString openFile() { return services().resolve<LocalDatabase>().filePath(); }
    void listen()
    {
        // Connects to the NoticeService of this moment only; notices from services built later are
        // not collected. The handler holds this, so the struct has to stay where it was built.
        QObject::connect(&services().resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [this](const Notice &notice) { notices.push_back(notice); });
    }
    // Built from the current services on each call. The temporary lives until the end of the full
    // expression, and so through the awaitTask around it.
    SwitchTestDatabaseUseCase switchUseCase()
    {
        return SwitchTestDatabaseUseCase{services().resolve<PreferencesAccess>(), services().resolve<NoticeService>()};
    }
    TestDatabaseDataUseCase dataUseCase() { return TestDatabaseDataUseCase{services().resolve<PreferencesAccess>()}; }

    // The first member, so it is in place before the constructor asks for the file paths and is
    // destroyed after the others.
    ScopedHome home;
    QString mainFile;
    QString testFile;
    QByteArray mainBefore;
    std::vector<Notice> notices;
};

TEST(SwitchTestDatabase, RebuildsOnlyWhenThePreferenceChangesAndOpensTheFileItNames)
{
    // An absent preference counts as off: asked on, it rebuilds; asked off, nothing happens.
    struct Case
    {
        const char *name;
        std::optional<bool> stored;
        bool asked;
        bool rebuilt;
        bool testFileOpen;
    };
    const std::vector<Case> cases{
        {"absent, asked on", std::nullopt, true, true, true}, {"absent, asked off", std::nullopt, false, false, false},
        {"off, asked on", false, true, true, true},           {"off, asked off", false, false, false, false},
        {"on, asked off", true, false, true, false},          {"on, asked on", true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DevelopmentHome home(c.stored);
        // Holding the old container keeps the object alive after the switch, so it can still be
        // asked whether it was disposed.
        const std::shared_ptr<ServiceContainer> before = currentServices().value();
        const bool rebuilt = awaitTask(home.switchUseCase()(c.asked));
        EXPECT_EQ(rebuilt, c.rebuilt);
        EXPECT_EQ(before->isDisposed(), c.rebuilt);
        EXPECT_EQ(currentServices().value() != before, c.rebuilt);
        EXPECT_EQ(home.openFile(), c.testFileOpen ? home.testFile : home.mainFile);
        const std::optional<bool> stored = home.services().resolve<PreferencesAccess>().boolValue(testDatabaseKey);
        // Without a rebuild the stored value is left as it was: "absent, asked off" stays absent
        // and is not written as false.
        EXPECT_EQ(stored, c.rebuilt ? std::optional<bool>(c.asked) : c.stored);
        EXPECT_EQ(sha256(home.mainFile), home.mainBefore);
    }
}

TEST(SwitchTestDatabase, AFailedWriteShowsItsTextAndStaysOnTheDatabaseInUse)
{
    DevelopmentHome home(false);
    const std::shared_ptr<ServiceContainer> before = currentServices().value();
    // The writer is replaced after the fixture has stored its false. A returned text stands for a
    // failed write and must reach the user in the notice.
    home.services().resolve<PreferencesAccess>().store().setWriter(
        [](const QString &, const QByteArray &) -> std::optional<QString> {
            return QStringLiteral("The disk is full");
        });
    EXPECT_FALSE(awaitTask(home.switchUseCase()(true)));
    EXPECT_EQ(currentServices().value(), before);
    EXPECT_FALSE(before->isDisposed());
    EXPECT_EQ(home.openFile(), home.mainFile);
    // The value in memory must not run ahead of the failed write, or the preference would name a
    // file other than the open one.
    EXPECT_EQ(home.services().resolve<PreferencesAccess>().boolValue(testDatabaseKey), std::optional<bool>(false));
    ASSERT_EQ(home.notices.size(), 1u);
    EXPECT_EQ(home.notices.front().kind, NoticeKind::error);
    EXPECT_TRUE(home.notices.front().text.contains(QStringLiteral("The disk is full")))
        << home.notices.front().text.toStdString();
}

TEST(TestDatabaseData, ClearEmptiesTheTestFileAndFillWritesItTheMainFileKeepsItsBytes)
{
    DevelopmentHome home(true);
    ASSERT_EQ(home.openFile(), home.testFile);
    ASSERT_NE(count(home.testFile, "d_b_keyword_items"), "0");

    const std::shared_ptr<ServiceContainer> beforeClear = currentServices().value();
    EXPECT_TRUE(awaitTask(home.dataUseCase().clear()));
    // A clear that goes through also replaces the services, so those from before are disposed and
    // the test file is opened anew.
    EXPECT_TRUE(beforeClear->isDisposed());
    ASSERT_EQ(home.openFile(), home.testFile);
    const QStringList tables = sqliteShellLines(home.testFile,
                                                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                "'sqlite_%'");
    // Guards the loop below, which would pass without checking anything if the list came back
    // empty.
    ASSERT_GE(tables.size(), 10);
    for (const QString &table : tables)
        EXPECT_EQ(count(home.testFile, table), "0") << table.toStdString();
    EXPECT_EQ(sha256(home.mainFile), home.mainBefore);

    EXPECT_TRUE(awaitTask(home.dataUseCase().fill()));
    EXPECT_EQ(count(home.testFile, "d_b_app_items"), "3");
    EXPECT_NE(count(home.testFile, "d_b_keyword_items"), "0");
    // The searches end the day before today: today is left for a real scan.
    EXPECT_EQ(sqliteShell(home.testFile, "SELECT count(DISTINCT day) FROM d_b_snapshot_items").trimmed(), "30");
    EXPECT_EQ(sqliteShell(home.testFile, "PRAGMA integrity_check").trimmed(), "ok");
    EXPECT_FALSE(QFileInfo::exists(home.testFile + ".seed")) << "the seed's own file was left behind";
    EXPECT_EQ(sha256(home.mainFile), home.mainBefore);
}

TEST(TestDatabaseData, FillAndClearDoNothingWhileTheMainDatabaseIsInUse)
{
    // With the preference absent the main file is the open one, the case in which the data actions
    // must hold back.
    DevelopmentHome home(std::nullopt);
    const QString keywords = count(home.mainFile, "d_b_keyword_items");
    ASSERT_NE(keywords, "0");
    const std::shared_ptr<ServiceContainer> before = currentServices().value();
    // The use case answers false and keeps the services. The functions beneath it, called directly
    // further down, throw instead.
    EXPECT_FALSE(awaitTask(home.dataUseCase().clear()));
    EXPECT_FALSE(awaitTask(home.dataUseCase().fill()));
    EXPECT_EQ(currentServices().value(), before);
    EXPECT_FALSE(before->isDisposed());
    EXPECT_EQ(count(home.mainFile, "d_b_keyword_items"), keywords);

    // The steps themselves refuse services over the main file.
    EXPECT_THROW(awaitTask(clearTestDatabase(home.services())), std::runtime_error);
    EXPECT_THROW(awaitTask(fillTestDatabase(home.services())), std::runtime_error);
    EXPECT_EQ(count(home.mainFile, "d_b_keyword_items"), keywords);
    EXPECT_EQ(sha256(home.mainFile), home.mainBefore);
}

} // namespace
