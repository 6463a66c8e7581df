#pragma once
// A quarter-open ring turning once a second on the app's clock, in the secondary text
// colour; still under reduced motion. It only turns while shown.
#include "app/ui/core/animation.h"

#include <QWidget>

namespace quorvel {

class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int side, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ClockWait m_frame;
};

} // namespace quorvel
