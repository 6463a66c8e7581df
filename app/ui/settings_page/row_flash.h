#pragma once

// Marks the row a search result led to: a tint of the text colour behind the child, 10 %
// at first, held for the first 30 % of 1.6 s and then easing out to nothing.

#include "app/ui/core/animation.h"

#include <QWidget>

namespace quorvel {

class RowFlash : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds duration{1600};
    static constexpr double startOpacity = 0.10;
    static constexpr double holdFraction = 0.30;

    // The tint's opacity at a fraction of the duration.
    static double opacityAt(double fraction);

    explicit RowFlash(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    double opacity() const { return opacityAt(m_progress.value()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
    Animation m_progress;
};

} // namespace quorvel
