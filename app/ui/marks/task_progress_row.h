#pragma once

// The row of a queued or running task: a 32 high pill with a leading icon (or a busy
// spinner while the progress is unknown), the label, the progress filling the row from its
// start, and a round stop button at the end.

#include "app/ui/core/app_icons.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class ControlFill;
class HoverHint;

class TaskProgressRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 32;
    static constexpr int stopSide = 24;

    TaskProgressRow(QString label, QString labelHint, std::optional<double> fraction,
                    std::optional<AppIcon> leadingIcon, QString stopHint, std::function<void()> stopAction,
                    QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setFraction(std::optional<double> fraction);
    // The part of the row the progress fills, 0 to 1; none while unknown (a non-finite
    // fraction counts as unknown).
    std::optional<double> shownFraction() const;
    bool showsSpinner() const;

    // Where the parts lie, in the row's coordinates.
    QRectF progressRect() const;
    QRect leadingRect() const;
    QRect labelRect() const;
    QWidget *stopButton() const { return m_stop; }
    // The label's hover hint; null when the hint text is empty.
    HoverHint *labelHint() const { return m_labelHint; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TaskRowBody;

    bool hasLeading() const;
    void layOut();

    QString m_label;
    std::optional<double> m_fraction;
    std::optional<AppIcon> m_icon;
    QWidget *m_body;
    QWidget *m_spinner;
    QWidget *m_labelBox;
    HoverHint *m_labelHint = nullptr;
    QWidget *m_stop;
    ControlFill *m_fill;
};

} // namespace quorvel
