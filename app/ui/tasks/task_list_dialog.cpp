#include "app/ui/tasks/task_list_dialog.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/tasks/task_row.h"
#include "app/ui/tasks/task_sections.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel *sectionHeader(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LogicalFont(12, 600).font());
    label->setContentsMargins(8, 10, 8, 4);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, paletteMuted(parent));
    label->setPalette(colours);
    return label;
}

} // namespace

TaskListView::TaskListView(const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions, QWidget *parent)
    : QWidget(parent)
    , m_tasks(tasks)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("taskList"));
    const auto &texts = texts::currentTranslations().tasks();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_empty = new EmptyState(AppIcon::bolt, texts.emptyTitle(), texts.emptyNote(), nullptr, this);
    m_empty->setObjectName(QStringLiteral("taskListEmpty"));
    m_activeHeader = sectionHeader(texts.now(), this);
    m_activeHeader->setObjectName(QStringLiteral("activeTasksHeader"));
    m_finishedHeader = sectionHeader(texts.finished(), this);
    m_finishedHeader->setObjectName(QStringLiteral("finishedTasksHeader"));
    connect(&tasks, &SharedValueBase::changed, this, &TaskListView::refresh);
    refresh();
}

QList<TaskRow *> TaskListView::activeRows() const
{
    return m_order.mid(0, m_activeCount);
}

QList<TaskRow *> TaskListView::finishedRows() const
{
    return m_order.mid(m_activeCount);
}

void TaskListView::refresh()
{
    const QList<TaskRecord> &all = m_tasks.value();
    const QList<TaskRecord> active = activeTasksInOrder(all);
    const QList<TaskRecord> finished = finishedTasksNewestFirst(all);
    const bool hadFinished = hasFinished();

    // Each task keeps its row: a change of progress only redraws it.
    QHash<QString, TaskRow *> kept;
    QList<TaskRow *> order;
    const auto place = [&](const TaskRecord &task, bool withStop) {
        std::function<void(const QString &)> stop;
        if (withStop)
            stop = m_actions.stopTask ? m_actions.stopTask : [](const QString &) {};
        TaskRow *row = m_rows.take(task.id);
        if (row)
            row->setTask(task, std::move(stop));
        else
            row = new TaskRow(task, std::move(stop), this);
        kept.insert(task.id, row);
        order << row;
    };
    for (const TaskRecord &task : active)
        place(task, true);
    for (const TaskRecord &task : finished)
        place(task, false);
    // Rows of tasks that left the list (cleared) go.
    for (TaskRow *gone : std::as_const(m_rows))
        gone->deleteLater();
    for (TaskRow *gone : std::as_const(m_rows))
        gone->hide();
    const bool sameLayout = m_relayouts > 0 && order == m_order && m_activeCount == active.size() && m_rows.isEmpty();
    m_rows = kept;
    m_activeCount = int(active.size());
    if (!sameLayout) {
        m_order = order;
        ++m_relayouts;
        // The widgets stay; only their places in the column change.
        while (QLayoutItem *item = m_column->takeAt(0))
            delete item;
        const bool empty = all.isEmpty();
        m_empty->setVisible(empty);
        if (empty)
            m_column->addWidget(m_empty, 1);
        m_activeHeader->setVisible(!active.isEmpty());
        if (!active.isEmpty())
            m_column->addWidget(m_activeHeader);
        for (int i = 0; i < m_activeCount; ++i)
            m_column->addWidget(m_order.at(i));
        m_finishedHeader->setVisible(!finished.isEmpty());
        if (!finished.isEmpty())
            m_column->addWidget(m_finishedHeader);
        for (int i = m_activeCount; i < m_order.size(); ++i)
            m_column->addWidget(m_order.at(i));
        if (!empty)
            m_column->addStretch(1);
        for (TaskRow *row : std::as_const(m_order))
            row->show();
    }
    if (hadFinished != hasFinished())
        emit finishedPresenceChanged(hasFinished());
}

DialogLayer *openTaskList(QWidget *context, const ReactiveValue<QList<TaskRecord>> &tasks, TaskListActions actions)
{
    if (!context)
        return nullptr;
    if (DialogLayer *open = DialogLayer::openIn(context))
        if (open->dialog()->body()->objectName() == QLatin1String("taskList"))
            return open;
    const auto &texts = texts::currentTranslations();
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
