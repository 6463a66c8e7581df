// What a first start leaves in the support folder is the user's alone, whatever the
// umask the app was started with.

#include "app/core/db/local_database.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "platform/desktop/instance_lock.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFuture>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The permission bits of a path, or -1 when it is not there.
int modeOf(const QString &path)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

class OpenUmask
{
public:
    OpenUmask() : m_previous(::umask(0)) {}
    ~OpenUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST(FirstStart, EverythingTheAppCreatesIsOwnerOnlyUnderAnOpenUmask)
{
    OpenUmask open;
    ScopedHome scoped;
    // A support folder two levels below anything that exists.
    const QString home = scoped.filePath(QStringLiteral("profile/Quorvel"));
    qputenv("QUORVEL_HOME", home.toUtf8());
    setDesktopShell(nullptr);

    ASSERT_TRUE(desktop::acquireInstanceLock());
    auto container = awaitTask(registerServices({}));
    ASSERT_TRUE(container->resolve<PreferenceStore>().setBool(QStringLiteral("sidebarFolded"), true));
    AppSettings next = container->resolve<SettingsStore>().current();
    next.autoScanHour = 11;
    awaitTask(container->resolve<SettingsStore>().saveSettings(next));

    // The journal exists while a write is under way: its mode is read then.
    LocalDatabase &database = container->resolve<LocalDatabase>();
    const QString databaseName = QFileInfo(database.filePath()).fileName();
    const QString journal = database.filePath() + QStringLiteral("-journal");
    QFuture<int> journalMode = database.run([journal](SqliteSession &s) {
        return s.transaction([&] {
            s.execute(QStringLiteral("INSERT INTO \"d_b_folder_items\" VALUES ('f', 'Folder', 0, 0)"));
            return modeOf(journal);
        });
    });
    journalMode.waitForFinished();
    EXPECT_EQ(journalMode.result(), 0600) << "the database's journal";
    awaitTask(container->disposeAll());

    EXPECT_EQ(modeOf(scoped.filePath(QStringLiteral("profile"))), 0700) << "a folder made above the support folder";
    EXPECT_EQ(modeOf(home), 0700) << "the support folder";
    const QDir folder(home);
    const QStringList made = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(made.contains(QStringLiteral("preferences.json"))) << made.join(u' ').toStdString();
    EXPECT_TRUE(made.contains(QStringLiteral("settings.json"))) << made.join(u' ').toStdString();
    EXPECT_TRUE(made.contains(QStringLiteral("app.lock"))) << made.join(u' ').toStdString();
    // The database object went with the container: its name was read before.
    EXPECT_TRUE(made.contains(databaseName)) << made.join(u' ').toStdString();
    for (const QString &name : made)
        EXPECT_EQ(modeOf(folder.filePath(name)), 0600) << name.toStdString();
}

// A home that exists and is wider than the user's alone is narrowed by the app's first
// open of it, before any file goes in, with no action server started (or failing to).
TEST(FirstStart, AWiderHomeIsTheUsersAloneFromTheFirstOpen)
{
    OpenUmask open;
    ScopedHome home;
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    setDesktopShell(nullptr);
    auto container = awaitTask(registerServices({}));
    EXPECT_EQ(modeOf(home.path()), 0700) << "after the database and preferences were opened";
    ASSERT_TRUE(container->resolve<PreferenceStore>().setBool(QStringLiteral("sidebarFolded"), true));
    awaitTask(container->disposeAll());
    EXPECT_EQ(modeOf(home.path()), 0700);
}
