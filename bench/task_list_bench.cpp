// The task list over a 1280 × 800 window with 500 finished tasks, offscreen: opening it
// (the view and its rows made, the dialog laid out over the window's blurred page) to its
// first painted frame, beside a QListView of the same lines (title and details of each
// task) opened in the same dialog frame, and beside that QListView alone in a box of the
// dialog's size (which leaves out the frame's blur of the page).

#include "app/core/tasks/task_lines.h"
#include "app/core/tasks/task_outcome_line.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/tasks/task_list_dialog.h"
#include "bench/bench_reporter.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStringListModel>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr int finishedTasks = 500;

QList<TaskRecord> finishedList()
{
    QList<TaskRecord> tasks;
    for (int i = 0; i < finishedTasks; ++i) {
        TaskRecord task;
        task.id = QStringLiteral("task-%1").arg(i);
        task.kind = i % 3 == 0 ? ETaskKind::meanings : ETaskKind::scan;
        task.appId = QStringLiteral("app-%1").arg(i % 12);
        task.app = QStringLiteral("Tally %1").arg(i % 12);
        task.markets = {QStringLiteral("us")};
        task.state = i % 7 == 0 ? ETaskState::failed : ETaskState::done;
        task.count = i % 40;
        task.issues = i % 11 == 0 ? 2 : 0;
        if (task.state == ETaskState::failed)
            task.error = QStringLiteral("The store did not answer");
        task.createdAt = QDateTime(QDate(2026, 12, 30), QTime(8, 0), Qt::UTC).addSecs(i * 30);
        task.endedAt = task.createdAt.addSecs(20);
        tasks << task;
    }
    return tasks;
}

// The same two lines the rows show, for the reference.
QStringList linesOf(const QList<TaskRecord> &tasks)
{
    const texts::Translations &texts = texts::currentTranslations();
    const auto country = [&texts](const QString &code) { return marketCountryName(texts, code); };
    QStringList lines;
    for (auto it = tasks.crbegin(); it != tasks.crend(); ++it)
        lines << taskDetailLine(*it, texts, country) + QLatin1Char('\n') + storeLineText(*it, texts) +
                QStringLiteral(" · ") + taskOutcomeLine(*it, texts, country);
    return lines;
}

struct Window
{
    Window()
    {
        ThemeScope::install(&window, buildAppTheme(false, false));
        window.setAutoFillBackground(true);
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
};

QImage &target()
{
    static QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// The posted layout work done first, so the frame painted is the finished one.
void paintWindow(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    QPainter painter(&target());
    window.render(&painter);
}

void BM_OpenTaskList(benchmark::State &state)
{
    Window w;
    ReactiveValue<QList<TaskRecord>> tasks(finishedList());
    for (auto _ : state) {
        DialogLayer *layer = openTaskList(&w.window, tasks, {});
        paintWindow(w.window);
        // Opening is measured; closing is not.
        state.PauseTiming();
        delete layer;
        state.ResumeTiming();
    }
}

void BM_ListViewInTheDialog(benchmark::State &state)
{
    Window w;
    const QStringList lines = linesOf(finishedList());
    for (auto _ : state) {
        auto *model = new QStringListModel(lines);
        auto *view = new QListView;
        view->setModel(model);
        auto *dialog =
            new AppDialog(QStringLiteral("Activity"), view, TaskListView::dialogWidth, TaskListView::dialogHeight);
        auto *layer = new DialogLayer(&w.window, dialog);
        layer->relayout();
        layer->show();
        paintWindow(w.window);
        state.PauseTiming();
        delete layer;
        delete model;
        state.ResumeTiming();
    }
}

void BM_ListViewOfTheLines(benchmark::State &state)
{
    Window w;
    const QStringList lines = linesOf(finishedList());
    for (auto _ : state) {
        auto *model = new QStringListModel(lines);
        auto *view = new QListView(&w.window);
        view->setModel(model);
        view->setGeometry((1280 - TaskListView::dialogWidth) / 2, (800 - TaskListView::dialogHeight) / 2,
                          TaskListView::dialogWidth, TaskListView::dialogHeight);
        view->show();
        paintWindow(w.window);
        state.PauseTiming();
        delete view;
        delete model;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenTaskList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewInTheDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewOfTheLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    using quorvel::bench::Ratio;
    std::printf("The task list with %d finished tasks (goal: opening to first paint at most 2x the list view "
                "in the same dialog):\n",
                finishedTasks);
    return quorvel::bench::runPairs(
        argc, argv,
        {{"open the task list vs a QListView of its lines in the dialog", "BM_OpenTaskList", "BM_ListViewInTheDialog",
          Ratio::Time},
         {"open the task list vs the QListView alone", "BM_OpenTaskList", "BM_ListViewOfTheLines", Ratio::Time}});
}
