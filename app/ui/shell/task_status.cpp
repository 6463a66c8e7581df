/*
 * Boils the shell's task list down to a title, an optional detail and a busy flag, and shows them
 * in two pressable widgets, a sidebar row and a rail button. Both listen to the shell's shared
 * task value; a change runs refresh, which recomputes the cached lines, shows or hides the child
 * spinner and schedules a repaint. Painting then reads the cached lines and not the task list. A
 * press on either widget goes through one opener, which hands the dialog callbacks that reach the
 * task queue for as long as it exists.
 */
#include "app/ui/shell/task_status.h"

#include "app/core/tasks/task_lines.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/tasks/task_list_dialog.h"

#include "app/core/tasks/task_queue.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace quorvel {

namespace {
constexpr int iconSide = 18;
constexpr int iconLeft = 8;
// 8 + 18 + 10 puts the text at x = 36. The spinner and the bolt fill the same square, so swapping
// one for the other does not shift the text.
constexpr int textLeft = iconLeft + iconSide + 10;
} // namespace

TaskStatusLines taskStatusLines(const QList<TaskRecord> &tasks, const texts::Translations &texts)
{
    // The first task of this order supplies the detail, not the first of the list passed in. With
    // three active tasks the title counts 3 while the detail describes one.
    const QList<TaskRecord> active = activeTasksInOrder(tasks);
    TaskStatusLines lines;
    // Without active tasks busy stays false and detail stays unset; the painting code picks its
    // idle form from these two.
    if (active.isEmpty()) {
        lines.title = texts.tasks().activity();
        return lines;
    }
    lines.busy = true;
    lines.title = texts.tasks().running({.count = qint64(active.size())});
    const TaskRecord &first = active.first();
    const auto country = [&texts](const QString &code) { return marketCountryName(texts, code); };
    lines.detail = storeLineText(first, texts) + QStringLiteral(" · ") + taskTitleLine(first, texts, country);
    return lines;
}

void openShellTaskList(QWidget *context, ShellController *shell)
{
    // The pointer is checked before it is asked for its state, so a null or disposed shell opens
    // nothing.
    if (!shell || shell->isDisposed())
        return;
    // The callbacks are stored in the dialog's actions, so they hold a guarded pointer: once the
    // queue is destroyed it reads as null and a stop or clear does nothing.
    QPointer<TaskQueue> queue(shell->services().tasks);
    TaskListActions actions;
    actions.stopTask = [queue](const QString &id) {
        if (queue)
            queue->stopTask(id);
    };
    actions.clearFinishedTasks = [queue] {
        if (queue)
            queue->clearFinishedTasks();
    };
    openTaskList(context, shell->tasks, std::move(actions));
}

// The shell must not be null, since its tasks are connected to and read here.
SidebarTasksEntry::SidebarTasksEntry(ShellController *shell, QWidget *parent)
    : PressableControl({}, parent)
    , m_shell(shell)
    , m_spinner(new BusySpinner(iconSide, this))
    , m_hint(new HoverHint(this))
{
    setObjectName(QStringLiteral("tasksEntry"));
    setFixedHeight(rowHeight);
    m_spinner->move(iconLeft, (rowHeight - iconSide) / 2);
    m_hint->setText(texts::uiTextsOf(this).tasks().activityHint());
    setAction([this] { openShellTaskList(this, m_shell); });
    connect(&shell->tasks, &SharedValueBase::changed, this, &SidebarTasksEntry::refresh);
    // The connection reports later changes only, so the present state is taken once by hand.
    refresh();
}

SurfaceShape SidebarTasksEntry::boxShape() const
{
    return SurfaceShape::rounded(8);
}

void SidebarTasksEntry::refresh()
{
    // A disposed shell's values are not read; the row keeps its last lines.
    if (m_shell->isDisposed())
        return;
    m_lines = taskStatusLines(m_shell->tasks.value(), texts::uiTextsOf(this));
    m_spinner->setVisible(m_lines.busy);
    // The text is painted and not held by a label, so assistive tools get it from here, as "title,
    // detail" when there is a detail.
    setAccessibleName(m_lines.detail ? m_lines.title + QStringLiteral(", ") + *m_lines.detail : m_lines.title);
    update();
}

void SidebarTasksEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // While busy the spinner child occupies this square, so the bolt is left out beneath it.
    if (!m_lines.busy)
        paintIconFromCache(painter, AppIcon::bolt, QRectF(iconLeft, (rowHeight - iconSide) / 2, iconSide, iconSide),
                           paletteTextSecondary(this));
    // At a width of 200 the text gets 200 - 36 - 6 = 158; below 42 the result is held at 0 and not
    // negative.
    const int textWidth = std::max(0, width() - textLeft - 6);
    QFont titleFont(appFontFamily);
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(paletteText(this));
    // With a detail the title takes y 5 to 23 and the detail 23 to 39 of the 44; alone, the title
    // is centred in the full height.
    const QRect titleBox =
        m_lines.detail ? QRect(textLeft, 5, textWidth, 18) : QRect(textLeft, 0, textWidth, rowHeight);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_lines.title, Qt::ElideRight, textWidth));
    if (!m_lines.detail)
        return;
    // Digits of equal width, so a moving count does not shake the line.
    QFont detailFont(tabularFontFamily);
    detailFont.setPixelSize(11);
    painter.setFont(detailFont);
    painter.setPen(paletteTextSecondary(this));
    painter.drawText(QRect(textLeft, 23, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(*m_lines.detail, Qt::ElideRight, textWidth));
}

RailTasksButton::RailTasksButton(ShellController *shell, QWidget *parent)
    : PressableControl({}, parent)
    , m_shell(shell)
    , m_spinner(new BusySpinner(iconSide, this))
    , m_hint(new HoverHint(this))
{
    setObjectName(QStringLiteral("tasksButton"));
    setFixedSize(sizeHint());
    // Centring reads width() and height(), so the fixed size has to be set first.
    m_spinner->move((width() - iconSide) / 2, (height() - iconSide) / 2);
    setAction([this] { openShellTaskList(this, m_shell); });
    connect(&shell->tasks, &SharedValueBase::changed, this, &RailTasksButton::refresh);
    refresh();
}

QSize RailTasksButton::sizeHint() const
{
    // The side is rounded up to whole pixels, then given the halo margin on both edges.
    const int length = int(std::ceil(side)) + 2 * haloMargin;
    return QSize(length, length);
}

SurfaceShape RailTasksButton::boxShape() const
{
    return SurfaceShape::rounded(0.3 * side);
}

void RailTasksButton::refresh()
{
    if (m_shell->isDisposed())
        return;
    const texts::Translations &texts = texts::uiTextsOf(this);
    m_lines = taskStatusLines(m_shell->tasks.value(), texts);
    m_spinner->setVisible(m_lines.busy);
    // The button paints no text, so the hint and the accessible name carry the title.
    m_hint->setText(m_lines.title);
    setAccessibleName(m_lines.title);
    update();
}

void RailTasksButton::paintEvent(QPaintEvent *)
{
    if (m_lines.busy)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, AppIcon::bolt,
              QRectF((width() - iconSide) / 2.0, (height() - iconSide) / 2.0, iconSide, iconSide),
              paletteTextSecondary(this));
}

} // namespace quorvel
