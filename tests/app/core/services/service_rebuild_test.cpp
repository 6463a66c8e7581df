// Building the services anew while the app runs: the published container goes to none,
// the old one is disposed before the new one is built, the step runs on the new services
// before they are published, and what failed on the way is reported on the new services
// (or, for the build, as the build error with nothing published).
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <qcoro/qcorofuture.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Publishes a container for the test and withdraws whatever is published at its end.
struct PublishedServices
{
    explicit PublishedServices(std::shared_ptr<ServiceContainer> services)
    {
        currentServices().set(std::move(services));
    }
    // Also runs when an ASSERT leaves the test early, so the process-wide values do not reach the
    // next test. A container that is still published is disposed before it is withdrawn, and one
    // already disposed is only withdrawn. The build error and the loading text are reset too,
    // since a failed build leaves both set.
    ~PublishedServices()
    {
        if (std::shared_ptr<ServiceContainer> left = currentServices().value(); left && !left->isDisposed())
            awaitTask(left->disposeAll());
        currentServices().set(nullptr);
        servicesRebuildState().buildError.set(std::nullopt);
        servicesRebuildState().loadingText.set(std::nullopt);
    }
};

// A service whose disposal fails.
struct StubbornService
{};

// Makes containers that fail where the flags say. Each one carries a ServicesRecipe that calls
// back into this object, which is how rebuildServices() gets to build(). The containers and their
// notice connections hold a plain this, so a Recipe has to outlive every container it made.
struct Recipe
{
    bool disposalFails = false;
    bool buildFails = false;
    int built = 0;
    std::vector<Notice> notices; // shown on any container this recipe made

    std::shared_ptr<ServiceContainer> make()
    {
        auto services = std::make_shared<ServiceContainer>();
        auto &notices = services->add<NoticeService>(std::make_shared<NoticeService>());
        // The local reference hides the member of the same name, hence this->notices in the
        // lambda. Notices of old and new containers end up in the same list.
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { this->notices.push_back(notice); });
        // The flag counts only at the moment a container is made; changing it later leaves that
        // container as it is.
        if (disposalFails)
            services->add<StubbornService>(std::make_shared<StubbornService>(),
                                           [](StubbornService &) -> QCoro::Task<void> {
                                               throw std::runtime_error("The old file stayed locked");
                                               co_return;
                                           });
        // Containers from build() come through here as well, so rebuilt services carry the recipe
        // too and can be rebuilt in turn.
        services->add<ServicesRecipe>(std::make_shared<ServicesRecipe>(ServicesRecipe{[this]() { return build(); }}));
        return services;
    }
    QCoro::Task<std::shared_ptr<ServiceContainer>> build()
    {
        // Counted before the failure is raised, so a build that fails also counts as one.
        ++built;
        if (buildFails)
            throw std::runtime_error("The database file is not a database");
        co_return make();
    }
};

TEST(RebuildServices, WhatFailsOnTheWayIsReportedWhereItBelongs)
{
    struct Case
    {
        const char *name;
        bool disposalFails;
        bool stepFails;
        bool buildFails;
        bool published;
        QStringList failures;
    };
    // Failures stand in the order in which they happen, so the disposal's text comes before the
    // step's when both fail. A failed disposal or step still ends with new services published;
    // only a failed build leaves none.
    const std::vector<Case> cases{
        {"nothing fails", false, false, false, true, {}},
        {"the old services' disposal", true, false, false, true, {"The old file stayed locked"}},
        {"the step", false, true, false, true, {"No room for the rows"}},
        {"disposal and step", true, true, false, true, {"The old file stayed locked", "No room for the rows"}},
        {"the build", false, false, true, false, {"The database file is not a database"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recipe recipe;
        recipe.disposalFails = c.disposalFails;
        std::shared_ptr<ServiceContainer> old = recipe.make();
        PublishedServices published(old);
        // The old container already has its stubborn service. Left on, the flag would give the new
        // container one too, and its disposal would then throw out of the guard's destructor,
        // which ends the process.
        recipe.disposalFails = false;
        recipe.buildFails = c.buildFails;
        std::vector<bool> publishedSeen;
        // Gets one entry for each change from here on. The old container was published before the
        // watch began, so a good rebuild gives false for the withdrawal and then true for the new
        // services.
        Subscription watch = watchSharedValue(currentServices(), [&](const std::shared_ptr<ServiceContainer> &now) {
            publishedSeen.push_back(now != nullptr);
        });
        // Starts at the value that fails the check below, so a step that did not run at all is
        // caught as well.
        bool stepSawPublished = true;
        RebuildOptions options;
        options.loadingText = QStringLiteral("Switching to the test database…");
        options.onReady = [&, fails = c.stepFails](ServiceContainer &) -> QCoro::Task<void> {
            stepSawPublished = currentServices().value() != nullptr;
            if (fails)
                throw std::runtime_error("No room for the rows");
            co_return;
        };

        const RebuildOutcome outcome = awaitTask(rebuildServices(std::move(options)));
        // Ends the watch before the guard withdraws the new services, so the list holds only the
        // changes the rebuild made.
        watch.cancel();

        EXPECT_TRUE(old->isDisposed());
        EXPECT_EQ(recipe.built, 1);
        EXPECT_EQ(outcome.failures, c.failures);
        EXPECT_EQ(bool(outcome.services), c.published);
        EXPECT_EQ(currentServices().value(), outcome.services);
        ASSERT_FALSE(publishedSeen.empty());
        EXPECT_FALSE(publishedSeen.front()) << "the old services were not withdrawn first";
        if (c.published) {
            EXPECT_NE(outcome.services, old);
            EXPECT_EQ(publishedSeen, (std::vector<bool>{false, true}));
            EXPECT_FALSE(stepSawPublished) << "the step ran after the new services were published";
            EXPECT_EQ(servicesRebuildState().buildError.value(), std::nullopt);
            EXPECT_EQ(servicesRebuildState().loadingText.value(), std::nullopt);
            // Each failure becomes one short error notice, in the order of the outcome's list.
            // With no failure the expected list stays empty, which also rules out stray notices.
            std::vector<Notice> expected;
            for (const QString &text : c.failures)
                expected.push_back(Notice{NoticeKind::error, text, NoticeLength::shortTime});
            EXPECT_EQ(recipe.notices, expected);
        } else {
            EXPECT_EQ(publishedSeen, std::vector<bool>{false});
            EXPECT_EQ(servicesRebuildState().buildError.value(), c.failures.value(0));
            // The loading screen keeps the caller's text under the error.
            EXPECT_EQ(servicesRebuildState().loadingText.value(), QStringLiteral("Switching to the test database…"));
            // No new container came into being that could show a notice, so the text appears only
            // in the outcome and the build error.
            EXPECT_TRUE(recipe.notices.empty());
        }
    }
}

TEST(RebuildServices, WithoutPublishedServicesNothingIsBuilt)
{
    PublishedServices published(nullptr);
    Recipe recipe;
    // The recipe is a service of the published container, so without one there is nothing to build
    // from. This is reported as one failure in the outcome and not as an exception.
    const RebuildOutcome outcome = awaitTask(rebuildServices());
    EXPECT_EQ(outcome.services, nullptr);
    EXPECT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(recipe.built, 0);
    EXPECT_EQ(currentServices().value(), nullptr);
}

TEST(RebuildServices, TwoRebuildsAtOnceBuildOneContainer)
{
    Recipe recipe;
    PublishedServices published(recipe.make());
    std::optional<RebuildOutcome> first;
    std::optional<RebuildOutcome> second;
    // The target comes in as a parameter and not as a capture: a coroutine keeps its parameters in
    // its own frame, while captures live in the lambda object and would have to outlive every
    // suspension.
    auto run = [](std::optional<RebuildOutcome> &into) -> QCoro::Task<void> { into = co_await rebuildServices(); };
    // QCoro tasks start when they are called, so the first rebuild runs up to its first suspension
    // before the second one begins.
    QCoro::Task<void> one = run(first);
    QCoro::Task<void> two = run(second);
    ASSERT_TRUE(spinUntil([&] { return first && second; }));
    EXPECT_EQ(recipe.built, 1);
    EXPECT_NE(first->services, nullptr);
    EXPECT_EQ(second->services, nullptr) << "the second rebuild took services already withdrawn";
    EXPECT_EQ(currentServices().value(), first->services);
}

// The real services: the preference names the file the new services open, and the old
// services' database is closed before the new one is built.
TEST(RebuildServices, TheNewServicesOpenTheDatabaseThePreferenceNames)
{
    // Declared first and so destroyed last: the guard disposes the services, and with them the
    // open database, while the home still stands.
    ScopedHome home;
    setDesktopShell(nullptr);
    std::shared_ptr<ServiceContainer> first = awaitTask(registerServices({}));
    PublishedServices published(first);
    LocalDatabase &mainDatabase = first->resolve<LocalDatabase>();
    const QString mainFile = mainDatabase.filePath();
    EXPECT_EQ(mainFile, appDatabaseFilePath(false));
    // Puts the old database to real use before the switch, so the rebuild has to close a database
    // that was working.
    mainDatabase.run([](SqliteSession &session) { session.execute(QStringLiteral("SELECT 1")); }).waitForFinished();

    QString fileSeenByStep;
    struct Switch
    {
        bool testDatabase;
        QString file;
    };
    // Goes to the test file and back. The first round sets the preference to true and expects
    // quorvel_app_db_test.sqlite; the second sets it to false and expects the main file again,
    // starting from the container the first round published.
    for (const Switch &to : {Switch{true, home.filePath("quorvel_app_db_test.sqlite")}, Switch{false, mainFile}}) {
        SCOPED_TRACE(to.testDatabase);
        std::shared_ptr<ServiceContainer> before = currentServices().value();
        // Written through the services that are about to be disposed, so the value has to survive
        // them and be there when the new ones choose their file.
        before->resolve<PreferencesAccess>().setBool(testDatabaseKey, to.testDatabase);
        RebuildOptions options;
        // The step uses the container it is given, because currentServices() is still empty while
        // it runs. Its statement shows that the new database already works before publication.
        options.onReady = [&fileSeenByStep](ServiceContainer &services) -> QCoro::Task<void> {
            LocalDatabase &database = services.resolve<LocalDatabase>();
            fileSeenByStep = database.filePath();
            QFuture<void> statement =
                database.run([](SqliteSession &session) { session.execute(QStringLiteral("SELECT 1")); });
            co_await statement;
        };
        const RebuildOutcome outcome = awaitTask(rebuildServices(std::move(options)));
        ASSERT_NE(outcome.services, nullptr) << outcome.failures.join(' ').toStdString();
        EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(' ').toStdString();
        EXPECT_TRUE(before->isDisposed());
        EXPECT_EQ(fileSeenByStep, to.file);
        EXPECT_EQ(outcome.services->resolve<LocalDatabase>().filePath(), to.file);
        EXPECT_TRUE(QFileInfo::exists(to.file));
    }
    EXPECT_NE(appDatabaseFilePath(true), appDatabaseFilePath(false));
}

} // namespace

namespace {

// A database file that cannot be opened fails the build: the loading screen names the
// failure and no services over it are published.
TEST(RebuildServices, ATestFileThatIsNoDatabaseFailsTheBuild)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    {
        // The block closes the file before any service looks at it. An empty file would pass as a
        // new database, so it needs content: 47 bytes written eight times make 376.
        QFile garbage(home.filePath("quorvel_app_db_test.sqlite"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray("these bytes are no database at all, only text; ").repeated(8));
    }
    // This build succeeds beside the bad file, because it opens the main database. The bad one
    // matters only once the preference is set and the services are rebuilt.
    std::shared_ptr<ServiceContainer> first = awaitTask(registerServices({}));
    PublishedServices published(first);
    first->resolve<PreferencesAccess>().setBool(testDatabaseKey, true);
    const RebuildOutcome outcome = awaitTask(rebuildServices());
    EXPECT_EQ(outcome.services, nullptr);
    EXPECT_EQ(currentServices().value(), nullptr);
    // The old services were disposed before the build was tried, so a failed build has nothing to
    // fall back on.
    EXPECT_TRUE(first->isDisposed());
    ASSERT_TRUE(servicesRebuildState().buildError.value().has_value());
    EXPECT_TRUE(servicesRebuildState().buildError.value()->contains("file is not a database"))
        << servicesRebuildState().buildError.value()->toStdString();
}

} // namespace

namespace {

// Keeps running until it is told to stop, then ends in the ordinary way with an outcome. In the
// test below, its end therefore shows that the rebuild stopped it.
QCoro::Task<TaskOutcome> runsUntilStopped(TaskHandle handle)
{
    co_await handle.stopped();
    co_return outcomeOf(1);
}

// The old services' tasks are stopped, and their ends awaited, before the new services
// are built: nothing of the old queue runs over the new database.
TEST(RebuildServices, TheOldServicesTasksEndBeforeTheNewOnesAreBuilt)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    std::shared_ptr<ServiceContainer> first = awaitTask(registerServices({}));
    PublishedServices published(first);
    TaskQueue *oldQueue = first->find<TaskQueue>();
    ASSERT_NE(oldQueue, nullptr);
    QList<TaskRecord> ended;
    QObject::connect(oldQueue, &TaskQueue::taskEnded, [&](const TaskRecord &task) { ended << task; });
    oldQueue->enqueueTask(ETaskKind::meanings, trackedApp("a"), [](TaskHandle h) { return runsUntilStopped(h); });
    // The rebuild has to meet a task that is really running; for one still waiting in the queue
    // there would be no end to await.
    ASSERT_TRUE(spinUntil([&] { return oldQueue->runningCount() == 1; }));

    // Stays at -1 if the step does not run. A 0 would mean that it ran while the old task had not
    // ended yet.
    int endedWhenTheStepRan = -1;
    RebuildOptions options;
    options.onReady = [&](ServiceContainer &) -> QCoro::Task<void> {
        endedWhenTheStepRan = int(ended.size());
        co_return;
    };
    const RebuildOutcome outcome = awaitTask(rebuildServices(std::move(options)));
    ASSERT_NE(outcome.services, nullptr);
    EXPECT_EQ(endedWhenTheStepRan, 1) << "the old task still ran when the new services were ready";
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.front().state, ETaskState::stopped);
    EXPECT_EQ(outcome.services->find<TaskQueue>()->runningCount(), 0);
}

} // namespace
