#pragma once

// The app's panel. In the glass look, with no colour of its own and not already inside
// glass, it is a glass panel whose content lies inside glass; otherwise an opaque rounded
// box. A panel that would be glass but lies inside glass, or a light-theme panel asked for
// its border, gets a one-pixel border and two soft shadows instead.

#include "app/ui/core/glass_look.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class GlassSurface;

struct SurfacePanelOptions
{
    QMargins padding;
    std::optional<QRgb> colour;
    std::optional<double> radius;
    std::function<void()> tapAction;
    bool blurred = false;
    bool lightThemeBorder = false; // the border and shadows in the light theme
    // Off: the box fills the panel and its shadows get no room, for a panel placed into a
    // gap narrower than its shadows reach.
    bool shadowRoom = true;
};

class SurfacePanel : public QWidget
{
    Q_OBJECT

public:
    using Options = SurfacePanelOptions;

    explicit SurfacePanel(QWidget *child, Options options = {}, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // Whether the panel is drawn as glass now (decided again whenever it moves or the
    // theme changes).
    bool isGlass() const { return m_glass != nullptr; }
    double cornerRadius() const;
    // The border and shadows of the plain form, when it has them.
    bool hasOutline() const;
    QRect boxRect() const { return contentsRect(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool wantsGlass() const;
    void updateForm();

    QWidget *m_child;
    QWidget *m_holder; // pads the child
    Options m_options;
    GlassSurface *m_glass = nullptr;
};

} // namespace quorvel
