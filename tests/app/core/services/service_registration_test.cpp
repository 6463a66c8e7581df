/*
 * Builds the app's services with registerServices() in a scoped home and checks what the container
 * then holds, of which kind and in which order, and what its disposal takes down. ServiceSeeds
 * lets a test bring its own parts, such as the idle timer, the credential store or the language
 * switch. The desktop shell comes in through a process-wide pointer: it is either null or a local
 * shell whose calls a FakeRunner answers. A test that sets it clears it again before that shell is
 * destroyed. The registration list is checked as plain data, without a build.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/desktop_use_cases.h"
#include "app/core/lifecycle/scheduled_run_watcher.h"
#include "app/core/lifecycle/idle_quit_watcher.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/db/local_database.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/registration_list.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_json.h"
#include "tests/support/await_task.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/core/lifecycle/port_doubles.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(ServiceRegistration, HoldsThePreferencesTheShellTheWatcherAndWhatOthersBring)
{
    ScopedHome home;
    {
        // This store is gone before the build starts, so the value checked later has to come from
        // the file and not from a shared object.
        PreferenceStore earlier(home.filePath(QString::fromLatin1(PreferenceStore::fileName)));
        ASSERT_TRUE(earlier.setBool(QStringLiteral("sidebarFolded"), true));
    }
    engine::Engine engine{engine::EngineProject{}};
    FakeRunner runner(engine);
    engine::EngineHost *host = startHost(engine);
    // The container only refers to the shell and does not own it. Declared before the container,
    // the shell is also destroyed after it.
    DesktopShell shell(host->messenger());
    setDesktopShell(&shell);

    ServiceSeeds seeds;
    seeds.tasks = std::make_shared<FakeTaskList>();
    seeds.dailyScan = std::make_shared<FakeDailyScanCheck>(true);
    auto timer = std::make_shared<ManualTimerState>();
    seeds.makeIdleTimer = [timer] { return std::make_unique<ManualIdleTimer>(timer); };

    auto container = awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->resolve<PreferenceStore>().boolValue(QStringLiteral("sidebarFolded")), true);
    EXPECT_EQ(container->find<DesktopShell>(), &shell);
    EXPECT_EQ(container->find<TaskListSource>(), seeds.tasks.get());
    EXPECT_EQ(container->find<DailyScanCheck>(), seeds.dailyScan.get());
    // Nothing was brought for these two, so find() gives null, and whoever uses them has to allow
    // for that.
    EXPECT_EQ(container->find<ActionServerHandle>(), nullptr);
    EXPECT_EQ(container->find<RootViewFactory>(), nullptr);
    ASSERT_NE(container->find<IdleQuitWatcher>(), nullptr);

    // Disposal stops the watcher and leaves the shell to the process.
    awaitTask(container->disposeAll());
    EXPECT_EQ(desktopShell(), &shell);
    setDesktopShell(nullptr);
}

TEST(ServiceRegistration, AnUnreadablePreferencesFileStopsTheBuild)
{
    ScopedHome home;
    // A folder under the file's name cannot be read as a file by any user, root included, which
    // taking away permissions would not ensure.
    ASSERT_TRUE(QDir(home.path()).mkdir(QString::fromLatin1(PreferenceStore::fileName)));
    EXPECT_THROW(awaitTask(registerServices({})), PreferenceError);
}

TEST(ServiceRegistration, WithoutAShellNothingIsWatched)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    auto container = awaitTask(registerServices({}));
    EXPECT_EQ(container->find<DesktopShell>(), nullptr);
    // The watcher is there with or without a shell; without one it exists but does not watch.
    ASSERT_NE(container->find<IdleQuitWatcher>(), nullptr);
    EXPECT_FALSE(container->find<IdleQuitWatcher>()->isWatching());
    EXPECT_FALSE(QFile::exists(home.filePath(QString::fromLatin1(PreferenceStore::fileName))))
        << "building the services writes no preferences";
}

TEST(RegistrationList, HoldsEveryPlaceInOrderWithItsKind)
{
    const std::vector<RegistrationRow> &rows = registrationList();
    ASSERT_EQ(rows.size(), 305u);
    std::map<ServiceKind, int> kinds;
    std::map<ServiceKind, int> withDispose;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Positions count from 1 and the vector from 0, so the row at index 266, checked at the
        // end, has position 267.
        EXPECT_EQ(rows[i].position, int(i) + 1);
        ++kinds[rows[i].kind];
        if (rows[i].disposes)
            ++withDispose[rows[i].kind];
    }
    // The five counts add up to all rows: 236 + 8 + 53 + 7 + 1 = 305. A new registration changes
    // the total and the count of its kind, and if it stands before SettingsController it moves
    // that index too.
    EXPECT_EQ(kinds[ServiceKind::factory], 236);
    EXPECT_EQ(kinds[ServiceKind::parameterFactory], 8);
    EXPECT_EQ(kinds[ServiceKind::singleton], 53);
    EXPECT_EQ(kinds[ServiceKind::lazySingleton], 7);
    EXPECT_EQ(kinds[ServiceKind::asyncSingleton], 1);
    EXPECT_EQ(withDispose[ServiceKind::singleton], 11);
    EXPECT_EQ(withDispose[ServiceKind::lazySingleton], 6);
    EXPECT_EQ(rows.front().kind, ServiceKind::asyncSingleton) << "the preferences come first";
    EXPECT_STREQ(rows[266].service, "SettingsController");
}

TEST(ServiceRegistration, RowsMadeNowHaveTheirKindsAndTheSettingsAreReady)
{
    ScopedHome home;
    {
        // The block closes the file, so its content is written out before the build reads it.
        // settingsToJson() gives it the form the settings code itself uses.
        QFile file(home.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        AppSettings stored;
        stored.language = QStringLiteral("ru");
        stored.themeMode = EThemeMode::light;
        file.write(QByteArray::fromStdString(settingsToJson(stored).dump()));
    }
    setDesktopShell(nullptr);
    std::vector<std::optional<QString>> switched;
    ServiceSeeds seeds;
    seeds.languageSwitch = [&switched](std::optional<QString> language) -> QCoro::Task<void> {
        switched.push_back(language);
        co_return;
    };
    auto container = awaitTask(registerServices(seeds));

    // One entry means the switch ran once, with the stored language, and had finished when
    // registerServices() did.
    EXPECT_EQ(switched, (std::vector<std::optional<QString>>{QStringLiteral("ru")}))
        << "the stored language is applied before the services are handed out";
    EXPECT_EQ(container->kindOf<PreferenceStore>(), ServiceKind::asyncSingleton);
    EXPECT_EQ(container->kindOf<NoticeService>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<CredentialStore>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<KeywordFocusHolder>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<PreferencesAccess>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<SettingsStore>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<SettingsAndPreferences>(), ServiceKind::factory);
    EXPECT_EQ(container->kindOf<SettingsController>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<IdleQuitWatcher>(), ServiceKind::lazySingleton);
    EXPECT_TRUE(container->isCreated<IdleQuitWatcher>()) << "made at the build so it listens from the start";
    // Both objects live until the end of the expression, so different pointers really mean two
    // objects and not one address used twice.
    EXPECT_NE(container->make<SettingsAndPreferences>(), container->make<SettingsAndPreferences>());

    // Holds the controller beyond the disposal. With only a reference, isDisposed() below could be
    // asked of an object already destroyed.
    const std::shared_ptr<SettingsController> kept = container->make<SettingsController>();
    SettingsController &controller = *kept;
    EXPECT_EQ(controller.themeMode().value(), EThemeMode::light);
    // Both names lead to one store, so a preference written through PreferencesAccess is the one
    // PreferenceStore reads.
    EXPECT_EQ(&container->resolve<PreferencesAccess>().store(), &container->resolve<PreferenceStore>());

    // Disposal ends the controller and the holder's listeners.
    int focusCalls = 0;
    QObject::connect(&container->resolve<KeywordFocusHolder>().focus(), &SharedValueBase::changed,
                     [&] { ++focusCalls; });
    KeywordFocusHolder *holder = &container->resolve<KeywordFocusHolder>();
    // Keeps the holder alive, so the set() after the disposal reaches a live object. The count of
    // 0 then shows that the listener was cut off, not that the holder was gone.
    std::shared_ptr<KeywordFocusHolder> keep = container->make<KeywordFocusHolder>();
    awaitTask(container->disposeAll());
    EXPECT_TRUE(controller.isDisposed());
    holder->focus().set(KeywordFocus{QStringLiteral("a1"), {QStringLiteral("k")}, QStringLiteral("label")});
    EXPECT_EQ(focusCalls, 0);
}

TEST(ServiceRegistration, AFailedPreferencesLoadIsTriedAgainByTheNextBuild)
{
    ScopedHome home;
    const QString prefs = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    ASSERT_TRUE(QDir(home.path()).mkdir(QString::fromLatin1(PreferenceStore::fileName)));
    EXPECT_THROW(awaitTask(registerServices({})), PreferenceError);
    ASSERT_TRUE(QDir(home.path()).rmdir(QString::fromLatin1(PreferenceStore::fileName)));
    // The same call in the same process now succeeds: the earlier failure is not remembered once
    // the folder under the file's name is gone.
    auto container = awaitTask(registerServices({}));
    EXPECT_NE(container->find<PreferenceStore>(), nullptr);
    awaitTask(container->disposeAll());
}

TEST(ServiceRegistration, AFailingSingletonStopsTheBuild)
{
    ScopedHome home;
    ServiceSeeds seeds;
    // Fails while a singleton is being made. The build stops there and passes on the same
    // exception with its text unchanged.
    seeds.makeCredentialStore = []() -> std::shared_ptr<CredentialStore> {
        throw std::runtime_error("The keyring is locked");
    };
    try {
        awaitTask(registerServices(seeds));
        FAIL() << "the build goes on after a failing singleton";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "The keyring is locked");
    }
}

namespace {

// The descriptors of this process that name the file.
int descriptorsOn(const QString &path)
{
    // The links under /proc/self/fd name the resolved path, so a symbolic link anywhere in the
    // given path would keep the plain text from matching.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // Linux shows each open descriptor of the process here as a symbolic link to what it has open.
    // The System filter keeps entries for sockets, pipes and devices in the list; they do not
    // match the target and add 0.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const auto &name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(fds.filePath(name)).symLinkTarget() == target ? 1 : 0;
    return count;
}

} // namespace

TEST(ServiceRegistration, DisposalClosesTheDatabaseAndCancelsTheIdleQuit)
{
    ScopedHome home;
    engine::Engine engine{engine::EngineProject{}};
    FakeRunner runner(engine);
    // The runner reports a background launch, and in that mode the idle watcher arms its quit
    // timer when there is nothing to do.
    runner.answerValue("launchMode", engine::EncodableValue("background"));
    engine::EngineHost *host = startHost(engine);
    DesktopShell shell(host->messenger());
    setDesktopShell(&shell);
    ServiceSeeds seeds;
    // The test and the timer share this state, so the test can see whether the timer is armed
    // although the watcher owns it.
    auto timer = std::make_shared<ManualTimerState>();
    seeds.makeIdleTimer = [timer] { return std::make_unique<ManualIdleTimer>(timer); };
    auto container = awaitTask(registerServices(seeds));
    // The timer may be armed only after the build has returned, so the test runs the event loop
    // until it is.
    ASSERT_TRUE(spinUntil([&] { return timer->active; })) << "an idle background run waits to quit";

    // A holder that outlives the container keeps the object, not the file.
    std::shared_ptr<LocalDatabase> database = container->make<LocalDatabase>();
    QFuture<void> statement = database->run([](SqliteSession &s) { s.execute(QStringLiteral("SELECT 1")); });
    statement.waitForFinished();
    // Shows that the file is open and that the count finds it. Without this, the 0 after the
    // disposal would prove nothing.
    ASSERT_GT(descriptorsOn(database->filePath()), 0);

    awaitTask(container->disposeAll());
    EXPECT_EQ(descriptorsOn(database->filePath()), 0) << "the database file is still open";
    EXPECT_FALSE(timer->active) << "the idle quit is still armed";
    setDesktopShell(nullptr);
}

TEST(ServiceRegistration, TheRunEndWatchersAreMadeInTheStartUpsOrder)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    auto container = awaitTask(registerServices({}));
    const std::vector<std::string> &made = container->creationOrder();
    const auto scheduled = std::find(made.begin(), made.end(), ServiceContainer::typeName<ScheduledRunWatcher>());
    const auto idle = std::find(made.begin(), made.end(), ServiceContainer::typeName<IdleQuitWatcher>());
    // Both have to be found before they are compared: a missing idle watcher would give end(),
    // which lies behind everything and would pass as the later one.
    ASSERT_NE(scheduled, made.end());
    ASSERT_NE(idle, made.end());
    EXPECT_LT(scheduled, idle) << "the idle quit watcher was made before the scheduled run watcher";
    awaitTask(container->disposeAll());
}

TEST(ServiceRegistration, TheDesktopUseCasesWorkThroughTheShellOfTheProcess)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    auto container = awaitTask(registerServices({}));
    EXPECT_EQ(container->kindOf<DesktopShellPresence>(), ServiceKind::factory);
    EXPECT_NE(container->make<TaskSchedulerOpener>(), container->make<TaskSchedulerOpener>());
    // Without the runner: no shell, no permission, nothing to open, calls fail.
    EXPECT_FALSE(container->make<DesktopShellPresence>()->isPresent());
    EXPECT_EQ(awaitTask(container->make<NoticePermissionRead>()->read()), std::nullopt);
    // Opening the scheduler without a shell finishes quietly, while the raw call below raises
    // ShellError for the same lack.
    awaitTask(container->make<TaskSchedulerOpener>()->open());
    EXPECT_THROW(awaitTask(container->make<DesktopShellCall>()->call("setMenu")), ShellError);

    engine::Engine engine{engine::EngineProject{}};
    FakeRunner runner(engine);
    engine::EngineHost *host = startHost(engine);
    DesktopShell shell(host->messenger());
    // Set after the container was built. The use cases look for the shell when they are used, so
    // the same container now gives other answers without a new build.
    setDesktopShell(&shell);
    runner.answerValue("openTaskScheduler", engine::EncodableValue());
    runner.answerValue("launchMode", engine::EncodableValue("window"));
    EXPECT_TRUE(container->make<DesktopShellPresence>()->isPresent());
    EXPECT_EQ(awaitTask(container->make<NoticePermissionRead>()->read()), ENoticePermission::allowed);
    EXPECT_EQ(awaitTask(container->make<NoticePermissionAsk>()->ask()), ENoticePermission::allowed);
    awaitTask(container->make<TaskSchedulerOpener>()->open());
    // Tells a request that reached the runner from the quiet end seen without a shell. It is
    // exactly 1 because the earlier open() had no runner to reach.
    EXPECT_EQ(runner.count("openTaskScheduler"), 1);
    const engine::EncodableValue mode = awaitTask(container->make<DesktopShellCall>()->call("launchMode"));
    EXPECT_EQ(mode.text(), std::optional<std::string>("window"));
    // The services go while the shell is still set, and the pointer is cleared before the local
    // shell is destroyed, so it does not point to a dead object afterwards.
    awaitTask(container->disposeAll());
    setDesktopShell(nullptr);
}
