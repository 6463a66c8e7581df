#pragma once

// Markers a container puts around its content to tell everything inside what surface it
// lies on. A piece asks the nearest marker of a kind at or above it; nested markers of one
// kind answer as one. Markers hold no state, and a lookup does not follow later changes:
// a piece asks again when it is laid out again.

#include <QWidget>

namespace quorvel {

// A container of one child that fills it.
class SurfaceMarker : public QWidget
{
    Q_OBJECT

public:
    QWidget *child() const { return m_child; }
    // Takes the child into the marker (the old one is removed, not deleted).
    void setChild(QWidget *child);

protected:
    explicit SurfaceMarker(QWidget *child, QWidget *parent);

private:
    QWidget *m_child = nullptr;
};

// The content lies under a floating bar that covers its bottom by the bar inset.
class FloatingBarMarker : public SurfaceMarker
{
    Q_OBJECT

public:
    static constexpr double barInset = 64;
    explicit FloatingBarMarker(QWidget *child = nullptr, QWidget *parent = nullptr);
};

// The content lies on the inverted fill of a button group.
class InvertedGroupMarker : public SurfaceMarker
{
    Q_OBJECT

public:
    explicit InvertedGroupMarker(QWidget *child = nullptr, QWidget *parent = nullptr);
};

// The content lies on glass (a frosted layer or a glass panel).
class PanelMarker : public SurfaceMarker
{
    Q_OBJECT

public:
    explicit PanelMarker(QWidget *child = nullptr, QWidget *parent = nullptr);
};

// 64 under a floating bar, else 0.
double floatingBarInset(const QWidget *widget);
bool isOnInvertedGroup(const QWidget *widget);
// True when a glass surface lies at or above the widget.
bool isInsideGlass(const QWidget *widget);
// The glass look is on and the widget is not already inside glass: only the outermost
// layer is glass.
bool glassApplies(const QWidget *widget);

} // namespace quorvel
