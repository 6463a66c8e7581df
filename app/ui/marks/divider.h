#pragma once

// The divider between groups of rows: a one-pixel line in the border colour, inset by 4 on
// both sides and with 5 of space above and below.

#include <QWidget>

namespace quorvel {

class Divider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int horizontalInset = 4;
    static constexpr int verticalInset = 5;

    explicit Divider(QWidget *parent = nullptr);
    // Where the line lies.
    QRect lineRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
