// The sidebar's link of an idea over the real container, the Python store module and the
// fake store: the add-app dialog asks for the app the idea became, a typed name and a
// click on the found row link it, and the linked dialog's scan button queues its scan.
#include "app/core/db/local_database.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/shell/link_idea_flow.h"
#include "app/ui/shell/shell_controller.h"
#include "tests/app/ui/adding/store_home.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"

#include "tests/support/test_support.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {} // namespace

// Runs linkIdeaFlow on services resolved from the container, with no callbacks from the test. The
// services are registered first, then the idea is stored and the sidebar reloaded, and last a
// window that carries the services shows a page for the flow to start from. One dialog searches
// the store and a second offers the scan; the test tells them apart by title, then reads the
// database file, the controller and the queue.
TEST(LinkIdeaWindow, TheAppTheIdeaBecameIsFoundLinkedAndScanned)
{
    StoreHome home;
    ASSERT_TRUE(home.isReady());
    ServiceContainer &c = home.container();
    // The two add calls only fill this object; an entry reaches the container when it is called
    // with c, as below.
    ServiceSeeds rows;
    addScanRows(rows);
    addIdeaOperationRows(rows);
    rows.areaRows.at(131)(c); // the rivals store the scans use
    registerScanServices(c);
    rows.areaRows.at(207)(c);
    rows.areaRows.at(273)(c);

    TrackedApp idea;
    idea.id = QStringLiteral("idea");
    idea.name = QStringLiteral("Budget idea");
    idea.kind = EAppKind::idea;
    idea.markets = {QStringLiteral("us")};
    idea.since = QDateTime::currentDateTime();
    // Awaited so that the row exists before the sidebar is loaded from the store.
    awaitTask(c.resolve<AppsRepository>().addApp(idea));
    auto shell = c.make<ShellController>();
    awaitTask(shell->reloadSidebar());

    ThemedWindow window(false, false);
    // Installed before the content is built, so that the page and the dialogs in this window can
    // find the services.
    ServiceScope::install(window.widget(), home.sharedContainer());
    // Filled by the content builder, so it stays null until the provider has built its content;
    // the flow needs it as its starting widget.
    QWidget *page = nullptr;
    auto *provider = new texts::TranslationProvider(window.widget());
    provider->setContentBuilder([&page](const texts::Translations &) { return page = new QWidget; });
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    window.show(QSize(900, 720));
    ASSERT_NE(page, nullptr);

    linkIdeaFlow(page, shell.get(), idea);
    // No wait here: the flow has to open its first dialog before it returns.
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "The app the idea became");
    auto *body = layer->findChild<AddAppDialogBody *>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->searchRow()->kindChoice(), nullptr) << "the kind is asked";
    TextField *field = body->searchRow()->field();
    QTest::keyClicks(field, QStringLiteral("budget"));
    QTest::keyClick(field, Qt::Key_Return);
    // The answer to the search arrives through the event loop, so the rows are not there right
    // after Return.
    ASSERT_TRUE(spinUntil([&] { return !layer->findChildren<FoundAppRow *>().isEmpty(); }));
    FoundAppRow *row = layer->findChildren<FoundAppRow *>().first();
    // Copied before the click, since the row may go away with its dialog.
    const QString picked = row->nameText();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());

    // The layer is looked up again each time and its title compared, because the search dialog may
    // still be open, or none at all, while the link is written.
    ASSERT_TRUE(spinUntil([&] {
        DialogLayer *open = DialogLayer::openIn(window.widget());
        return open && open->dialog()->title() == "The idea is an app now";
    }));
    const QString file = c.resolve<LocalDatabase>().filePath();
    // The kind choice was left untouched, so "mine" is what the dialog gives by default.
    EXPECT_EQ(sqliteShell(file, "SELECT kind || '|' || name FROM d_b_app_items WHERE id = 'idea'"), "mine|" + picked);
    // The id depends on which row came first, so only its presence is checked.
    EXPECT_FALSE(sqliteShell(file, "SELECT store_id FROM d_b_app_items WHERE id = 'idea'").isEmpty());
    EXPECT_EQ(shell->openAppId.value(), QStringLiteral("idea"));

    auto *scan = DialogLayer::openIn(window.widget())->findChild<PillButton *>(QStringLiteral("confirmButton"));
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->text(), "Scan");
    QTest::mouseClick(scan, Qt::LeftButton, {}, scan->rect().center());
    TaskQueue &queue = c.resolve<TaskQueue>();
    // The click may queue the scan later, so the list is polled; app and kind must both match.
    ASSERT_TRUE(spinUntil([&] {
        const auto tasks = queue.currentTaskList();
        return std::any_of(tasks.cbegin(), tasks.cend(),
                           [](const TaskRecord &task) { return task.appId == "idea" && task.kind == ETaskKind::scan; });
    }));
    // The queue empties before the controller is disposed of and the services go.
    awaitTask(queue.drainTaskQueue());
    shell->dispose();
}
