#pragma once

// The label that follows the pointer while a folder or an app is dragged: a small raised
// box with the leading piece (a folder icon or the app's icon) and one line of text. It
// keeps room for its shadows around the box.

#include <QWidget>

namespace quorvel {

class DragLabel : public QWidget
{
    Q_OBJECT

public:
    // The box's corner from the pointer: 12 to the right and 14 up.
    static constexpr QPoint pointerOffset{12, -14};
    static constexpr int maximumBoxWidth = 220;
    static constexpr double radius = 10;

    DragLabel(QWidget *leading, QString text, QWidget *parent = nullptr);

    // Moves the box to its place beside the pointer (in the parent's coordinates).
    void followPointer(const QPoint &pointer);
    // The box within the widget (the rest is room for the shadows).
    QRectF boxRect() const;
    QString shownText() const;
    QWidget *leading() const { return m_leading; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int shadowRoom() const;
    QSize leadingSize() const;
    double textWidthLimit() const;

    QWidget *m_leading;
    QString m_text;
};

} // namespace quorvel
