// Reading the charts from the charts tab over the real container: the python store
// module asks the fake store on loopback, the task stores the rows, the places follow;
// a second press the same day reads nothing.
#include "tests/app/ui/charts/charts_world.h"

#include "app/core/db/local_database.h"
#include "app/core/tasks/task_queue.h"
#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/charts/charts_page.h"
#include "app/ui/charts/charts_tab_rows.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/app/ui/controls/menu_probes.h"
#include "tests/app/ui/controls/window_input.h"

#include "tests/app/keywords/ops/ops_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Walks the whole list and keeps overwriting the result, so with two charts tasks of one app the
// one later in the list is returned, as a copy. The result is empty while the app has no such
// task.
std::optional<TaskRecord> chartsTaskOf(const ChartsWorld &world, const QString &appId)
{
    std::optional<TaskRecord> last;
    for (const TaskRecord &task : world.container->resolve<TaskQueue>().currentTaskList())
        if (task.kind == ETaskKind::charts && task.appId == appId)
            last = task;
    return last;
}

// True once the app's latest charts task has finished, false if the spinning gives up first.
// Events are delivered before each look, so a task whose end depends on queued calls can get
// there. Finishing says nothing about success, which is why the first test checks the state
// separately.
bool ends(ChartsWorld &world, const QString &appId)
{
    return spinUntil([&] {
        world.waits->advance(50ms);
        world.deliverAnnouncements();
        const auto task = chartsTaskOf(world, appId);
        return task && task->isFinished();
    });
}

} // namespace

TEST(ChartsReading, ReadChartsQueuesOneTaskStoresTheRowsAndShowsThePlaces)
{
    ChartsWorld world(true);
    ASSERT_TRUE(world.store && world.store->isRunning());
    // Global state: the last line of the test sets it back to null before the world goes out of
    // scope and its destructor disposes the container.
    currentServices().set(world.container);
    // Budget Buddy (1006) leads the fake store's finance chart.
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("finance")}, {QStringLiteral("us")},
                                        EAppKind::mine, QStringLiteral("1006"));
    auto workspace = world.openWorkspace(app);
    auto charts = world.openCharts(workspace);
    EXPECT_TRUE(spinUntil([&] { return workspace->chartsState.value() == EChartsState::read; }));
    ASSERT_TRUE(charts->canReadCharts());
    EXPECT_TRUE(charts->rows.value().empty());

    charts->readChartsOfOpenApp();
    ASSERT_TRUE(charts->chartsTask.value());
    const QString id = charts->chartsTask.value()->id;
    // Pressed again while the first task is pending; the test delivers no events in between. The
    // id was kept beforehand, so a replaced task would show as a different id.
    charts->readChartsOfOpenApp();
    EXPECT_EQ(charts->chartsTask.value()->id, id) << "the task already there";
    ASSERT_TRUE(ends(world, app.id));
    // The dereference relies on the assertion above, which passes only when a task was found.
    const TaskRecord done = *chartsTaskOf(world, app.id);
    EXPECT_EQ(done.state, ETaskState::done) << done.error.value_or(QString()).toStdString();
    // The page hears of the task's end on a later turn.
    EXPECT_TRUE(spinUntil([&] { return !charts->chartsTask.value(); })) << "the task still shown";

    // One call for the three kinds of the category, page by page.
    int chartCalls = 0;
    for (const auto &request : world.store->requests())
        if (request.path.startsWith(QStringLiteral("/chart")))
            ++chartCalls;
    // A lower bound, because the number of pages decides how many calls are made.
    EXPECT_GE(chartCalls, 1);
    const QString file = world.container->resolve<LocalDatabase>().filePath();
    // The rows are looked up through the database's file path, so this checks what was stored and
    // not what the page shows. ORDER BY fixes the order for the comparison with the JSON.
    EXPECT_EQ(pythonRows(file, QStringLiteral("SELECT kind FROM d_b_chart_items ORDER BY kind")),
              nlohmann::json::parse(R"([{"kind": "free"}, {"kind": "grossing"}, {"kind": "paid"}])"));
    EXPECT_EQ(pythonRows(file, QStringLiteral("PRAGMA integrity_check")),
              nlohmann::json::parse(R"([{"integrity_check": "ok"}])"));

    // The stored readings reload the places after the pause.
    EXPECT_TRUE(spinUntil([&] {
        world.waits->advance(100ms);
        world.deliverAnnouncements();
        return charts->rows.value().size() == 3;
    }));
    EXPECT_EQ(charts->rows.value().front().place, 1);
    EXPECT_EQ(charts->latestDay(), world.today());

    // Again the same day: a task that reads nothing.
    const int callsBefore = int(world.store->requests().size());
    charts->readChartsOfOpenApp();
    ASSERT_TRUE(ends(world, app.id));
    const TaskRecord again = *chartsTaskOf(world, app.id);
    // Guards the wait above: had it been satisfied by the first, already finished task, the ids
    // would be equal.
    EXPECT_NE(again.id, id);
    EXPECT_EQ(again.state, ETaskState::done);
    EXPECT_EQ(again.total, 0);
    int chartCallsAfter = 0;
    for (const auto &request : world.store->requests().mid(callsBefore))
        if (request.path.startsWith(QStringLiteral("/chart")))
            ++chartCallsAfter;
    EXPECT_EQ(chartCallsAfter, 0);
    charts->dispose();
    currentServices().set(nullptr);
}

TEST(ChartsReading, FollowingFromTheBoardStoresTheRivalAndQueuesTheCharts)
{
    ChartsWorld world(true);
    ASSERT_TRUE(world.store && world.store->isRunning());
    currentServices().set(world.container);
    const TrackedApp app = world.addApp(QStringLiteral("a1"), {QStringLiteral("finance")}, {QStringLiteral("us")},
                                        EAppKind::mine, QStringLiteral("1006"));
    // A reading for today with two apps, 1006 first and 1007 second, gives the board its lines
    // before any charts task has run.
    world.storeReading({QStringLiteral("us"), QStringLiteral("finance"), EChartKind::free}, 0, {"1006", "1007"});
    auto workspace = world.openWorkspace(app);
    std::unique_ptr<QWidget> made(makeChartsPage(*world.container, *workspace));
    auto *page = qobject_cast<ChartsPage *>(made.get());
    ASSERT_TRUE(page);
    page->resize(1200, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // The panel may still be null in the first rounds, so it is checked before its list is
    // touched.
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return page->boardPanel() && page->boardPanel()->list()->rowCount() == 2;
    }));
    ChartBoardList *board = page->boardPanel()->list();
    const int rival = board->rowOf(QStringLiteral("1007"));
    // Row numbers start at zero, so second place in the ranking is row 1.
    ASSERT_EQ(rival, 1);
    const auto &common = texts::currentTranslations().common();
    // The open app's own line offers neither following nor leaving.
    ASSERT_TRUE(clickInWindowOnceShown(board->rowMenu(0)));
    // Waiting for a menu with lines matters, since the two negative checks below would also pass
    // on an empty list.
    ASSERT_TRUE(spinUntil([&] { return !openMenuLines(page).isEmpty(); }));
    EXPECT_FALSE(openMenuLines(page).contains(common.follow()));
    EXPECT_FALSE(openMenuLines(page).contains(common.unfollow()));
    QTest::keyClick(page->window()->windowHandle(), Qt::Key_Escape);
    // The first menu has to be gone before the next click, or the lines looked up next could still
    // be those of the app's own row.
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(page) == nullptr; }));
    // The rival's line follows it from its menu.
    ASSERT_TRUE(clickInWindowOnceShown(board->rowMenu(rival)));
    MenuEntryRow *follow = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (follow = openMenuLine(page, common.follow())) != nullptr; }));
    ASSERT_TRUE(clickInWindowOnceShown(follow));
    // One click has two results, the stored rival and a queued charts task, and the wait ends when
    // both are there.
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return workspace->isRivalOfOpenApp(QStringLiteral("1007")) && chartsTaskOf(world, app.id);
    }));
    const QString file = world.container->resolve<LocalDatabase>().filePath();
    EXPECT_EQ(pythonRows(file, QStringLiteral("SELECT for_app_id, app_id, ignored FROM d_b_rival_items")),
              nlohmann::json::parse(R"([{"for_app_id": "a1", "app_id": "1007", "ignored": 0}])"));
    ASSERT_TRUE(ends(world, app.id));
    // Its line is tinted as a competitor's now, and its menu leaves it.
    ASSERT_TRUE(spinUntil(
        [&] { return board->row(rival) && board->row(rival)->inputs().standing == BoardStanding::followed; }));
    ASSERT_TRUE(clickInWindowOnceShown(board->rowMenu(rival)));
    MenuEntryRow *unfollow = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (unfollow = openMenuLine(page, common.unfollow())) != nullptr; }));
    ASSERT_TRUE(clickInWindowOnceShown(unfollow));
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return !workspace->isRivalOfOpenApp(QStringLiteral("1007"));
    }));
    // Counts rows without a filter on the ignored column, so the rival's row must be deleted and
    // not merely marked.
    EXPECT_EQ(pythonRows(file, QStringLiteral("SELECT count(*) AS n FROM d_b_rival_items")),
              nlohmann::json::parse(R"([{"n": 0}])"));
    // The page goes first, while the workspace it was made with and the current services are still
    // there.
    made.reset();
    currentServices().set(nullptr);
}
