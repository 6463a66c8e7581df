// The task list over the window: its sections and their order, the clear button, what
// Stop and "Clear finished" do through the real task queue, and a list that changes in
// place (the same rows, the scroll position and focus kept).
#include "app/core/tasks/task_json.h"
#include "app/core/tasks/task_queue.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/tasks/task_list_dialog.h"
#include "app/ui/tasks/task_row.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TaskRecord taskOf(const QString &id, ETaskState state, int minute = 0)
{
    TaskRecord task;
    task.id = id;
    task.kind = ETaskKind::scan;
    task.appId = QStringLiteral("app-") + id;
    task.app = QStringLiteral("Tally ") + id;
    task.state = state;
    task.createdAt = QDateTime(QDate(2026, 12, 30), QTime(8, 0), Qt::LocalTime);
    if (task.isFinished())
        task.endedAt = QDateTime(QDate(2026, 12, 30), QTime(9, minute), Qt::LocalTime);
    return task;
}

QStringList idsOf(const QList<TaskRow *> &rows)
{
    QStringList ids;
    for (const TaskRow *row : rows)
        ids << row->task().id;
    return ids;
}

// The task list of a list value in a shown window.
struct ListWindow
{
    explicit ListWindow(bool dark = false) : window(dark, false) { window.show(QSize(1200, 800)); }

    TaskListView *open(TaskListActions actions = {})
    {
        layer = openTaskList(window.widget(), list, std::move(actions));
        QCoreApplication::processEvents();
        return layer ? layer->findChild<TaskListView *>() : nullptr;
    }
    PillButton *clearButton() const { return layer->findChild<PillButton *>(QStringLiteral("clearFinishedTasks")); }

    ThemedWindow window;
    ReactiveValue<QList<TaskRecord>> list;
    DialogLayer *layer = nullptr;
};

// A field of the task as the agent actions read it, picked out by jq.
QString jqOf(const TaskRecord &task, const QString &filter)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(QByteArray::fromStdString(taskToJson(task).dump()));
    file.flush();
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-r"), filter, file.fileName()});
    EXPECT_TRUE(jq.waitForFinished(30000));
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

QCoro::Task<TaskOutcome> workUntilStopped(TaskHandle handle)
{
    co_await handle.stopped();
    co_return TaskOutcome{};
}

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject
{
    QHash<QObject *, int> counts;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
    }
};

} // namespace

TEST(TaskList, OpensAsA580By540DialogWithTheEmptyStateAndNoClearButton)
{
    for (const bool dark : {false, true}) {
        ListWindow w(dark);
        TaskListView *view = w.open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(w.layer->dialog()->title(), "Activity");
        EXPECT_EQ(w.layer->panelRect().size(), QSize(580, 540));
        EXPECT_TRUE(view->emptyState()->isVisible());
        EXPECT_TRUE(view->emptyState()->titleLabel()->text().contains("Nothing is running"));
        EXPECT_TRUE(view->rows().isEmpty());
        EXPECT_EQ(view->activeHeader(), nullptr);
        EXPECT_EQ(view->finishedHeader(), nullptr);
        EXPECT_FALSE(w.clearButton()->isVisible());
        // A second tap brings back the same list.
        EXPECT_EQ(openTaskList(w.window.widget(), w.list, {}), w.layer);
        saveShot(w.window.grab(), dark ? QStringLiteral("task_list_empty_dark") : QStringLiteral("task_list_empty"));
    }
}

// Running before queued whatever their order in the list; finished ones newest first.
TEST(TaskList, SectionsByTheTasksStates)
{
    using S = ETaskState;
    const struct
    {
        const char *name;
        QList<TaskRecord> tasks;
        QStringList active;
        QStringList finished;
    } cases[] = {
        {"a queued task added before a running one", {taskOf("q", S::queued), taskOf("r", S::running)}, {"r", "q"}, {}},
        {"two of each, interleaved",
         {taskOf("q1", S::queued), taskOf("r1", S::running), taskOf("q2", S::queued), taskOf("r2", S::running)},
         {"r1", "r2", "q1", "q2"},
         {}},
        {"only finished tasks, newest last in the list",
         {taskOf("old", S::done, 1), taskOf("mid", S::failed, 2), taskOf("new", S::stopped, 3)},
         {},
         {"new", "mid", "old"}},
        {"both sections",
         {taskOf("d", S::done, 4), taskOf("q", S::queued), taskOf("r", S::running)},
         {"r", "q"},
         {"d"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ListWindow w;
        w.list.set(c.tasks);
        TaskListView *view = w.open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(idsOf(view->activeRows()), c.active);
        EXPECT_EQ(idsOf(view->finishedRows()), c.finished);
        EXPECT_EQ(view->emptyState(), nullptr);
        EXPECT_EQ(view->activeHeader() != nullptr, !c.active.isEmpty());
        EXPECT_EQ(view->finishedHeader() != nullptr, !c.finished.isEmpty());
        EXPECT_EQ(w.clearButton()->isVisible(), !c.finished.isEmpty());
        // Active rows carry Stop; finished ones do not.
        for (TaskRow *row : view->activeRows())
            EXPECT_NE(row->stopButton(), nullptr);
        for (TaskRow *row : view->finishedRows())
            EXPECT_EQ(row->stopButton(), nullptr);
        // The sections stand one under the other: headers above their rows.
        if (!c.active.isEmpty() && !c.finished.isEmpty()) {
            EXPECT_LT(view->activeRows().last()->geometry().bottom(), view->finishedHeader()->geometry().top());
            saveShot(w.window.grab(), QStringLiteral("task_list_sections"));
        }
    }
}

// A progress change redraws the running row in place: the same row, no new layout, the
// scroll position and the focus where they were.
TEST(TaskList, AProgressChangeMovesTheBarOfTheSameRow)
{
    ListWindow w;
    QList<TaskRecord> tasks;
    TaskRecord running = taskOf("run", ETaskState::running);
    running.done = 1;
    running.total = 10;
    tasks << running;
    for (int i = 0; i < 40; ++i)
        tasks << taskOf(QStringLiteral("f%1").arg(i), ETaskState::done, i % 60);
    w.list.set(tasks);
    TaskListView *view = w.open();
    ASSERT_NE(view, nullptr);
    TaskRow *row = view->row("run");
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->bar()->fraction().value_or(-1), 0.1);
    QScrollBar *scroll = w.layer->dialog()->bodyScroll()->verticalScrollBar();
    ASSERT_TRUE(spinUntil([&] { return scroll->maximum() > 300; }));
    // Scrolled a little: the running row is still partly in view.
    scroll->setValue(20);
    row->stopButton()->setFocus();
    ASSERT_TRUE(row->stopButton()->hasFocus());
    const QList<TaskRow *> shown = view->rows();

    // Paints of the rows in view are counted: a progress change repaints only its own row.
    PaintCounter paints;
    for (TaskRow *each : view->rows())
        each->installEventFilter(&paints);
    QCoreApplication::processEvents();
    for (const int done : {4, 7}) {
        paints.counts.clear();
        tasks[0].done = done;
        w.list.set(tasks);
        // The list is built again a turn after the change; the row repaints after that.
        ASSERT_TRUE(spinUntil([&] { return paints.counts.value(row) >= 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(paints.counts.size(), 1) << "rows repainted: " << paints.counts.size();
        EXPECT_EQ(view->row("run"), row);
        EXPECT_DOUBLE_EQ(row->bar()->fraction().value_or(-1), done / 10.0);
        EXPECT_EQ(view->rows(), shown);
        EXPECT_EQ(scroll->value(), 20);
        EXPECT_TRUE(row->stopButton()->hasFocus());
    }
    // A new task reorders the list: the rows stay the same widgets.
    TaskRow *first = view->row("f0");
    tasks << taskOf("q", ETaskState::queued);
    w.list.set(tasks);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->row("f0"), first);
    EXPECT_EQ(idsOf(view->activeRows()), QStringList({"run", "q"}));
    EXPECT_TRUE(row->stopButton()->hasFocus());
}

// Stop on a queued row ends it at once as stopped, and the row moves to the finished
// section; the running task goes on.
TEST(TaskList, StopOnAQueuedRowFinishesItAtOnce)
{
    ListWindow w;
    TaskQueue queue;
    QObject::connect(&queue, &TaskQueue::taskListChanged, &queue,
                     [&w](const QList<TaskRecord> &tasks) { w.list.set(tasks); });
    TrackedApp first;
    first.id = "first";
    first.name = "First";
    TrackedApp second = first;
    second.id = "second";
    second.name = "Second";
    const TaskRecord running =
        queue.enqueueTask(ETaskKind::meanings, first, [](TaskHandle h) { return workUntilStopped(h); });
    const TaskRecord waiting =
        queue.enqueueTask(ETaskKind::meanings, second, [](TaskHandle h) { return workUntilStopped(h); });
    ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(running.id)->state == ETaskState::running; }));
    TaskListView *view =
        w.open({[&queue](const QString &id) { queue.stopTask(id); }, [&queue] { queue.clearFinishedTasks(); }});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return idsOf(view->activeRows()) == QStringList({running.id, waiting.id}); }));
    EXPECT_EQ(jqOf(*queue.findTaskById(waiting.id), ".state"), "queued");

    TaskRow *row = view->row(waiting.id);
    QTest::mouseClick(row->stopButton(), Qt::LeftButton, {}, row->stopButton()->rect().center());
    EXPECT_EQ(jqOf(*queue.findTaskById(waiting.id), ".state"), "stopped");
    ASSERT_TRUE(spinUntil([&] { return idsOf(view->finishedRows()) == QStringList({waiting.id}); }));
    EXPECT_EQ(idsOf(view->activeRows()), QStringList({running.id}));
    EXPECT_EQ(view->row(waiting.id)->endMark(), TaskEndMark::stopped);
    EXPECT_EQ(view->row(waiting.id)->stopButton(), nullptr);
    EXPECT_EQ(jqOf(*queue.findTaskById(running.id), ".state"), "running");
    EXPECT_TRUE(w.clearButton()->isVisible());

    // "Clear finished" empties that section only; the button goes with it.
    PillButton *clear = w.clearButton();
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    ASSERT_TRUE(spinUntil([&] { return view->finishedRows().isEmpty(); }));
    EXPECT_FALSE(queue.findTaskById(waiting.id));
    EXPECT_EQ(idsOf(view->activeRows()), QStringList({running.id}));
    EXPECT_EQ(view->finishedHeader(), nullptr);
    EXPECT_FALSE(w.clearButton()->isVisible());
    queue.stopAllTasks();
    ASSERT_TRUE(spinUntil([&] { return queue.runningCount() == 0; }));
}

// A Stop that comes after the task has ended (the list had not caught up yet) changes
// nothing and raises nothing.
TEST(TaskList, StoppingATaskThatEndedMeanwhileChangesNothing)
{
    ListWindow w;
    TaskQueue queue;
    TrackedApp app;
    app.id = "a";
    app.name = "A";
    const TaskRecord task = queue.enqueueTask(ETaskKind::meanings, app, [](TaskHandle) -> QCoro::Task<TaskOutcome> {
        TaskOutcome outcome;
        outcome.count = 3;
        co_return outcome;
    });
    ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(task.id)->state == ETaskState::done; }));
    // The list still shows it running.
    TaskRecord shown = task;
    shown.state = ETaskState::running;
    w.list.set({shown});
    TaskListView *view = w.open({[&queue](const QString &id) { queue.stopTask(id); }, {}});
    ASSERT_NE(view, nullptr);
    const TaskRecord before = *queue.findTaskById(task.id);
    int changes = 0;
    QObject::connect(&queue, &TaskQueue::taskListChanged, &queue, [&changes] { ++changes; });
    TaskRow *row = view->row(task.id);
    ASSERT_NE(row->stopButton(), nullptr);
    QTest::mouseClick(row->stopButton(), Qt::LeftButton, {}, row->stopButton()->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(*queue.findTaskById(task.id), before);
    EXPECT_EQ(jqOf(before, ".state"), "done");
    EXPECT_EQ(changes, 0);
}

// A long history of finished tasks gets its rows a page at a time: the newest first, the
// next page once the list is scrolled near its end, until every task has its row.
TEST(TaskList, FinishedRowsComeAPageAtATimeAsTheListScrolls)
{
    ListWindow w;
    QList<TaskRecord> tasks;
    const int count = 2 * TaskListView::finishedPage + 7;
    for (int i = 0; i < count; ++i)
        tasks << taskOf(QStringLiteral("f%1").arg(i), ETaskState::done, i % 60);
    w.list.set(tasks);
    TaskListView *view = w.open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->finishedRows().size(), TaskListView::finishedPage);
    // The newest first: the last of the list heads the section.
    EXPECT_EQ(view->finishedRows().first()->task().id, QStringLiteral("f%1").arg(count - 1));
    QScrollBar *scroll = w.layer->dialog()->bodyScroll()->verticalScrollBar();
    for (const int expected : {2 * TaskListView::finishedPage, count}) {
        ASSERT_TRUE(spinUntil([&] { return scroll->maximum() > 0; }));
        // Scrolled to the end as a user drags there: the range the last page grows may
        // come a turn later on a busy machine, and the end is then further down.
        ASSERT_TRUE(spinUntil([&] {
            scroll->setValue(scroll->maximum());
            return view->finishedRows().size() == expected;
        }));
    }
    EXPECT_EQ(view->finishedRows().last()->task().id, "f0");
    // At the end nothing more comes.
    scroll->setValue(scroll->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->finishedRows().size(), count);
}
