#pragma once

// The ground of a control: a glass control surface where glass applies, else a rounded
// fill of the selected fill (on) or the plain fill (off) that moves over 200 ms.

#include "app/ui/core/animation.h"
#include "app/ui/core/surface_shape.h"

#include <QWidget>

namespace quorvel {

class GlassSurface;

class ControlFill : public QWidget
{
    Q_OBJECT

public:
    explicit ControlFill(QWidget *child, SurfaceShape shape, bool on = false, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    bool isGlass() const { return m_glass != nullptr; }
    // The plain fill as it is drawn now.
    QRgb currentFill() const { return m_fill.current(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRgb plainFill() const;
    void updateForm();

    QWidget *m_child;
    SurfaceShape m_shape;
    bool m_on;
    AnimatedColour m_fill;
    GlassSurface *m_glass = nullptr;
};

} // namespace quorvel
