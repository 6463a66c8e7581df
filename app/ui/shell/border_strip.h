#pragma once
// The 8-wide strip over a border between two regions of the frame. It reports a drag's
// start, each move (the pointer's horizontal distance from where it was pressed) and end,
// and a double click as the reset gesture. The pointer shape says which ways the border
// can still move; while a drag lasts the same shape is kept over the whole window. A
// 3-pixel line shows while dragging, or once the pointer has rested on the strip 300 ms.
#include "app/ui/shell/frame_layout.h"

#include <QCursor>
#include <QWidget>

namespace quorvel {

class Animation;
class ClockWait;

class BorderStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int restBeforeLine = 300; // ms
    static constexpr int lineFade = 100; // ms
    static constexpr int lineWidth = 3;

    // lineOffset: where the line starts inside the strip, so that it is centred on the border.
    explicit BorderStrip(int lineOffset, QWidget *parent = nullptr);
    ~BorderStrip() override;

    void setDirections(BorderDirections directions);
    BorderDirections directions() const { return m_directions; }
    // The pointer shape for these directions.
    static QCursor cursorFor(BorderDirections directions);

    bool isDragging() const { return m_dragging; }
    // How much of the line shows now (0 hidden, 1 shown).
    double lineOpacity() const;
    bool lineWanted() const;

signals:
    void dragStarted();
    void dragMoved(double dx);
    void dragEnded();
    void resetRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void endDrag();
    void updateLine();

    int m_lineOffset;
    BorderDirections m_directions;
    bool m_hovered = false;
    bool m_rested = false;
    bool m_dragging = false;
    double m_pressX = 0;
    ClockWait *m_rest;
    Animation *m_line;
};

} // namespace quorvel
