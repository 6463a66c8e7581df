/*
 * Builds the activity list from a shared value of tasks and puts it in a dialog. A change of that
 * value or a scroll near the end marks the view for building; build() then splits the tasks into
 * active and finished, finds their rows by key and records them in m_order. The row getters and
 * hasFinished() read that record, so they describe the last build and not the source at this
 * moment. The clear button stands outside the view and follows it through finishedPresenceChanged.
 */
#include "app/ui/tasks/task_list_dialog.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/tasks/task_row.h"
#include "app/ui/tasks/task_sections.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace quorvel {

namespace {

QLabel *sectionHeader(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LogicalFont(12, 600).font());
    label->setContentsMargins(8, 10, 8, 4);
    followTextColour(label, paletteMuted);
    return label;
}

} // namespace

TaskListView::TaskListView(const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions, QWidget *parent)
    : ValueBuilder(parent)
    , m_tasks(tasks)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("taskList"));
}

TaskListView::~TaskListView()
{
    // The base destructor could no longer reach this class's override, so the connections are
    // ended here.
    cancelWatches();
}

void TaskListView::watchSources()
{
    m_watch = connect(&m_tasks, &SharedValueBase::changed, this, [this] { markNeedsBuild(); });
    // Finds the nearest scroll area above, so the view must already stand inside it when this
    // runs. Without one the finished rows stay at the first page.
    for (QWidget *above = parentWidget(); above; above = above->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(above)) {
            m_scrollWatch =
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &TaskListView::showMoreNearTheEnd);
            break;
        }
}

void TaskListView::cancelWatches()
{
    // Disconnecting an empty or already ended connection just returns false, so this may run more
    // than once.
    disconnect(m_watch);
    disconnect(m_scrollWatch);
}

void TaskListView::showMoreNearTheEnd()
{
    // sender() is the scroll bar only when its signal calls this slot; a direct call gets null and
    // returns. With 120 finished tasks the limit goes 50, 100, 150, and then there is nothing more
    // to add.
    auto *bar = qobject_cast<QScrollBar *>(sender());
    if (!bar || m_finishedLimit >= m_finishedCount)
        return;
    // Within a page's height of the end: the next finished tasks get their rows.
    if (bar->value() >= bar->maximum() - bar->pageStep()) {
        // With a maximum of 1000 and a page step of 400, this is reached from 600 on. The raised
        // limit stays for later builds, so rows once shown do not vanish at the next change.
        m_finishedLimit += finishedPage;
        markNeedsBuild();
    }
}

EmptyState *TaskListView::emptyState() const
{
    return qobject_cast<EmptyState *>(childByKey(QStringLiteral("empty")));
}

QLabel *TaskListView::activeHeader() const
{
    return qobject_cast<QLabel *>(childByKey(QStringLiteral("activeHeader")));
}

QLabel *TaskListView::finishedHeader() const
{
    return qobject_cast<QLabel *>(childByKey(QStringLiteral("finishedHeader")));
}

TaskRow *TaskListView::row(const QString &taskId) const
{
    // The "task/" prefix keeps task ids apart from the fixed keys such as "empty" and "end";
    // build() must use the same form.
    return qobject_cast<TaskRow *>(childByKey(QStringLiteral("task/") + taskId));
}

QList<TaskRow *> TaskListView::activeRows() const
{
    return m_order.mid(0, m_activeCount);
}

QList<TaskRow *> TaskListView::finishedRows() const
{
    return m_order.mid(m_activeCount);
}

void TaskListView::build(BuildScope &scope)
{
    const QList<TaskRecord> &all = m_tasks.value();
    const QList<TaskRecord> active = activeTasksInOrder(all);
    const QList<TaskRecord> finished = finishedTasksNewestFirst(all);
    // Read before m_order is cleared, because hasFinished() is worked out from the rows of the
    // previous build.
    const bool hadFinished = hasFinished();
    const auto &texts = texts::currentTranslations().tasks();
    m_order.clear();
    m_activeCount = int(active.size());
    if (all.isEmpty()) {
        auto *empty = scope.child<EmptyState>(QStringLiteral("empty"), [&texts] {
            auto *made = new EmptyState(AppIcon::bolt, texts.emptyTitle(), texts.emptyNote());
            made->setObjectName(QStringLiteral("taskListEmpty"));
            return made;
        });
        empty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    // Each task keeps its row: a change of progress only redraws it.
    const auto place = [&](const TaskRecord &task, bool withStop) {
        std::function<void(const QString &)> stop;
        // A row shows its stop button when it gets a function, so an active task without a stop
        // action gets one that does nothing and keeps the button.
        if (withStop)
            stop = m_actions.stopTask ? m_actions.stopTask : [](const QString &) {};
        TaskRow *row =
            scope.child<TaskRow>(QStringLiteral("task/") + task.id, [&task, &stop] { return new TaskRow(task, stop); });
        // Brings a kept row up to date. A row just made already has this task, and the call
        // returns early. The maker copies the function, so it is still there to be moved here.
        row->setTask(task, std::move(stop));
        m_order << row;
    };
    const auto header = [&](const QString &key, const QString &text) {
        scope.child<QLabel>(key, [this, &key, &text] {
            QLabel *made = sectionHeader(text, this);
            made->setObjectName(key);
            return made;
        });
    };
    if (!active.isEmpty())
        header(QStringLiteral("activeHeader"), texts.now());
    for (const TaskRecord &task : active)
        place(task, true);
    if (!finished.isEmpty())
        header(QStringLiteral("finishedHeader"), texts.finished());
    m_finishedCount = int(finished.size());
    for (int i = 0; i < std::min(m_finishedCount, m_finishedLimit); ++i)
        place(finished.at(i), false);
    if (!all.isEmpty()) {
        // Takes the height the rows leave, so they stand at the top.
        scope.child<QWidget>(QStringLiteral("end"), [] {
            auto *end = new QWidget;
            end->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            return end;
        });
    }
    // Compared after the rows are recorded, so the signal goes out when finished tasks appear or
    // disappear and not on each build.
    if (hadFinished != hasFinished())
        emit finishedPresenceChanged(hasFinished());
}

DialogLayer *openTaskList(QWidget *context, const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions)
{
    if (!context)
        return nullptr;
    // A task list already open is given back as it is; the tasks and actions of this call are then
    // not used.
    if (DialogLayer *open = DialogLayer::openIn(context))
        if (open->dialog()->body()->objectName() == QLatin1String("taskList"))
            return open;
    const auto &texts = texts::currentTranslations();
    // Copied before actions is moved into the view, so the clear button has a function of its own.
    const std::function<void()> clear = actions.clearFinishedTasks;
    auto *view = new TaskListView(tasks, std::move(actions));
    auto *dialog = new AppDialog(texts.tasks().activity(), view, TaskListView::dialogWidth, TaskListView::dialogHeight);
    dialog->setObjectName(QStringLiteral("taskListDialog"));
    auto *layer = new DialogLayer(context, dialog);
    auto *clearButton = new PillButton(texts.tasks().clearFinished(), [clear] {
        if (clear)
            clear();
    });
    clearButton->setObjectName(QStringLiteral("clearFinishedTasks"));
    dialog->addAction(clearButton);
    // The view has no rows before its first build, so the button starts hidden. The connection
    // below has to exist before the layer is shown, or the signal from that build would be missed.
    clearButton->setVisible(view->hasFinished());
    QObject::connect(view, &TaskListView::finishedPresenceChanged, clearButton, &QWidget::setVisible);
    auto *close = new PillButton(
        texts.common().close(), [layer] { layer->finish(std::nullopt); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    close->setObjectName(QStringLiteral("closeTaskList"));
    dialog->addAction(close);
    layer->relayout();
    layer->show();
    return layer;
}

} // namespace quorvel
