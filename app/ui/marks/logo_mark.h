#pragma once

// The app's mark on a rounded square of the inverted fill: the program icon's mark (the
// magnifier over a rising line) in one colour, the colour on the inverted fill.

#include <QWidget>

namespace quorvel {

class LogoMark : public QWidget
{
    Q_OBJECT

public:
    explicit LogoMark(int side, QWidget *parent = nullptr);

    // The box the mark is fitted into: 2d/3 wide and d high, d = 18/22 of the side, centred.
    QRectF markBox() const;
    double cornerRadius() const { return 6.0 * width() / 22; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
