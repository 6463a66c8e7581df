// An app's keywords page in the window's root over the real services while a quit runs
// as the desktop session's end asks for it (forced), with a fresh table being taken in
// over several turns: the window's screens go before the services they read are
// disposed, and nothing of the page runs over the disposed services afterwards.
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/services/service_container.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/keywords/filter_chips_row.h"
#include "app/ui/root/root_view.h"
#include "app/ui/root/service_root.h"
#include "app/ui/shell/workspace_page_controller.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <qcoro/qcorotimer.h>

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Leaves no services published, whatever the test did.
struct NoPublishedServices
{
    NoPublishedServices() { currentServices().set(nullptr); }
    ~NoPublishedServices() { currentServices().set(nullptr); }
};

// Registered last, so the disposal reaches it first: it notes which screens still live
// when the services begin to go. Its step lasts while the page's load still runs, as a
// service's slow stop does (the preferences' last write, say): a page still there then
// resumes its work while the services go.
struct ScreensAtDisposal
{
    QPointer<QWidget> keywordsPage;
    QPointer<QWidget> filtersRow;
    QPointer<WorkspaceController> controller;
    bool disposalSeen = false;
    bool pageLived = false;
    bool rowLived = false;
};

QCoro::Task<void> noteScreensAtDisposal(ScreensAtDisposal &probe)
{
    probe.disposalSeen = true;
    probe.pageLived = !probe.keywordsPage.isNull();
    probe.rowLived = !probe.filtersRow.isNull();
    for (int turn = 0; turn < 5000 && probe.controller && probe.controller->keywordsLoadRunning(); ++turn)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// The root over the published services, its page the app's workspace page as the shell
// makes it (its controller held by the page).
RootView *rootWithWorkspacePage(std::shared_ptr<ServiceContainer> services, const TrackedApp &app)
{
    RootParts parts;
    parts.container = std::move(services);
    parts.makePage = [app]() { return workspacePageMaker()(app); };
    return new RootView(std::move(parts));
}

TEST(QuitWithKeywordsPage, TheScreensGoBeforeTheServicesAndNoCountsReachThePageAfter)
{
    NoPublishedServices clean;
    test::WorkspaceWorld w;
    const TrackedApp app = w.addApp("a", {"us", "de"});
    w.track("a", "us", {"chess", "chess clock", "chess puzzles"});
    w.track("a", "de", {"schach"});
    currentServices().set(w.container);

    // Declared before the root, so they outlive the page whose signals count into them.
    const std::shared_ptr<const bool> disposed = w.container->disposedFlag();
    int countsAfterDisposal = 0;
    auto probe = std::make_shared<ScreensAtDisposal>();

    ServiceRoot root(
        [app](std::shared_ptr<ServiceContainer> services) { return rootWithWorkspacePage(std::move(services), app); });
    root.resize(1200, 700);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    auto *workspacePage = root.findChild<WorkspacePage *>();
    ASSERT_NE(workspacePage, nullptr);
    QPointer<WorkspaceController> controller = &workspacePage->controller();
    // The area makes a shown page's controller active; this root has no area.
    controller->setWorkspaceActive(true);
    ASSERT_TRUE(test::spinUntil(
        [&] { return controller && !controller->keywordsLoading.value() && !controller->keywordsLoadRunning(); }));
    // The keywords tab, opened as the user does: a click on its button in the header.
    SegmentTab *keywordsTab = workspacePage->header()->tabButton(EWorkspaceTab::keywords);
    ASSERT_NE(keywordsTab, nullptr);
    QTest::mouseClick(keywordsTab, Qt::LeftButton, {}, keywordsTab->rect().center());
    ASSERT_TRUE(test::spinUntil([&] { return workspacePage->keywordsPage() != nullptr; }));
    probe->keywordsPage = workspacePage->keywordsPage();
    probe->filtersRow = probe->keywordsPage->findChild<FilterChipsRow *>();
    probe->controller = controller;
    ASSERT_FALSE(probe->keywordsPage.isNull());
    ASSERT_FALSE(probe->filtersRow.isNull());
    // The filters row rebuilds when the counts change: a change once the services are
    // disposed would reach the settings it reads through a freed service.
    QObject::connect(&controller->keywords(), &KeywordWorkspace::countsChanged, [&countsAfterDisposal, disposed] {
        if (*disposed)
            ++countsAfterDisposal;
    });
    ServiceContainer::Disposer<ScreensAtDisposal> note = &noteScreensAtDisposal;
    w.container->add<ScreensAtDisposal>(probe, std::move(note));

    // New phrases: the page reloads its table and takes it in over several turns.
    w.track("a", "us", {"chess openings", "chess tactics", "blitz"});
    w.clock->advance(3000ms);
    ASSERT_TRUE(test::spinUntil([&] { return controller && controller->keywordsLoadRunning(); }));

    // What the app answers when the session ends: the quit, forced.
    EXPECT_TRUE(test::awaitTask(confirmAndQuit(true)));
    EXPECT_TRUE(w.container->isDisposed());
    // Whatever of the load was still waiting has its turns now.
    EXPECT_TRUE(test::spinUntil([&] { return !controller || !controller->keywordsLoadRunning(); }));
    QTest::qWait(100);

    EXPECT_TRUE(probe->disposalSeen);
    EXPECT_FALSE(probe->pageLived) << "the keywords page still lived when its services were disposed";
    EXPECT_FALSE(probe->rowLived) << "the filters row still lived when its services were disposed";
    EXPECT_EQ(countsAfterDisposal, 0);
    EXPECT_TRUE(controller.isNull());
    EXPECT_EQ(root.rootView(), nullptr);
}

} // namespace
