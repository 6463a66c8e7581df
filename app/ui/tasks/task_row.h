#pragma once
// One task of the task list: the app's icon, what the task does (bold, at most two
// lines), the details (its app, where it stands or how it ended, who asked for it; at
// most four lines), a thin progress bar while it runs, and at the end either a stop
// button (active tasks) or the time it ended and a mark of how it ended.
#include "app/core/tasks/task_record.h"
#include "app/ui/core/app_icons.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class Animation;
class PillButton;

// The thin bar under a running task: a part filled, or a moving stretch while the
// progress is not known.
class TaskRowBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 4;

    explicit TaskRowBar(QWidget *parent = nullptr);

    // None runs the bar without a value.
    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return m_fraction; }
    void setColourRole(bool waiting);
    // The colour of the filled part: the middle-score colour while waiting, else the text's.
    QColor fillColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateMotion();

    std::optional<double> m_fraction = 0.0;
    bool m_waiting = false;
    Animation *m_sweep;
};

// How a row's task ended, for its mark.
enum class TaskEndMark { failed, stopped, troubled, done };
TaskEndMark taskEndMark(const TaskRecord &task);
AppIcon taskEndIcon(TaskEndMark mark);

class TaskRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int iconSide = 36;
    static constexpr int titleLines = 2;
    static constexpr int detailLines = 4;

    // `stop` is given for active tasks only; it is called with the task's id.
    TaskRow(const TaskRecord &task, std::function<void(const QString &)> stop, QWidget *parent = nullptr);

    // The task as it stands now; the row changes in place.
    void setTask(const TaskRecord &task, std::function<void(const QString &)> stop);
    const TaskRecord &task() const { return m_task; }

    QString titleText() const { return m_title; }
    QString detailText() const { return m_details; }
    // The lines as drawn at the row's width.
    QStringList titleLinesShown() const { return m_titleShown; }
    QStringList detailLinesShown() const { return m_detailShown; }
    QColor detailColour() const;
    // Null for a finished task.
    PillButton *stopButton() const { return m_stopButton; }
    // Made when the task first runs (null before), shown only while it runs.
    TaskRowBar *bar() const { return m_bar; }
    // "HH:mm" of its end, empty while active or when it has no end time.
    QString endTimeText() const;
    std::optional<TaskEndMark> endMark() const;
    QColor endMarkColour() const;
    QRect endMarkRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Shape
    {
        int width = 0;
        QStringList title;
        QStringList details;
        int height = 0;
    };
    // Made once per width and task: a layout asks for the height of every row many times.
    const Shape &shapeAt(int width) const;
    int trailingWidth() const;
    void layOut();

    TaskRecord m_task;
    bool m_hasTask = false;
    std::function<void(const QString &)> m_stop;
    QString m_title;
    QString m_details;
    mutable QList<Shape> m_shapes;
    mutable int m_titleAdvance = -1;
    mutable int m_detailAdvance = -1;
    QStringList m_titleShown;
    QStringList m_detailShown;
    PillButton *m_stopButton = nullptr;
    TaskRowBar *m_bar = nullptr;
};

} // namespace quorvel
