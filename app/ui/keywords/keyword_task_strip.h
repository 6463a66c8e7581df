#pragma once
// Over the keyword table: the banner that tells that keywords are being found or brought
// for the open app, or that meanings are being worked out, with a stop button for the
// keyword task; and the waiting layout that stands in for the page until its rows arrive.
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace quorvel {

class LineLabel;
class PagePill;

struct KeywordTaskInputs
{
    // The open app's find and bring tasks, then the numbers tasks asked for it, that are
    // queued or running, the running first.
    ReactiveValue<QList<TaskRecord>> *keywordTasks = nullptr;
    // Whether a meanings task of the open app is queued or running.
    ReactiveValue<bool> *meaningsRunning = nullptr;
    std::function<void(const QString &taskId)> stopTask;
};

// The banner's line: the current task's detail and title lines and, with more tasks, the
// count of the others, joined by " · "; without a task, the meanings text.
QString keywordTaskLine(const QList<TaskRecord> &tasks);

class KeywordTaskStrip : public QWidget
{
    Q_OBJECT
public:
    explicit KeywordTaskStrip(KeywordTaskInputs inputs, QWidget *parent = nullptr);

    // Shown while there is a current task or meanings are worked out.
    bool isShown() const { return m_shown; }
    QString text() const;
    PagePill *stopButton() const { return m_stop; }
    void rebuild();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeywordTaskInputs m_inputs;
    QHBoxLayout *m_row;
    LineLabel *m_text;
    PagePill *m_stop = nullptr;
    QWidget *m_stopRoom = nullptr;
    bool m_shown = false;
    Subscription m_tasksWatch;
    Subscription m_meaningsWatch;
};

// Three placeholder bars over a placeholder table, while nothing can be shown yet.
class KeywordPageWaiting : public QWidget
{
    Q_OBJECT
public:
    explicit KeywordPageWaiting(QWidget *parent = nullptr);
};

} // namespace quorvel
