#pragma once
// The 16 px mark of a background task working on a keyword: a clock while it waits in the
// queue, a progress ring while it runs (turning without end while its total is unknown),
// a pause mark while it is held after a refusal.
#include "app/core/tasks/task_record.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class Animation;

// done / total clamped to 0…1; none while the total is not known.
std::optional<double> progressFraction(const TaskRecord &task);

class TaskStateIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 16;
    enum class Form { clock, ring, endlessRing, pause };

    explicit TaskStateIcon(const TaskRecord &task, QWidget *parent = nullptr);

    void setTask(const TaskRecord &task);
    Form form() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTurning();

    TaskRecord m_task;
    Animation *m_turn = nullptr;
};

} // namespace quorvel
