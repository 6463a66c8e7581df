#pragma once

// The app's panel. In the glass look, with no colour of its own and not already inside
// glass, it is a glass panel whose content lies inside glass; otherwise an opaque rounded
// box. A panel that would be glass but lies inside glass, or a light-theme panel asked for
// its border, gets a one-pixel border and two soft shadows instead. Either form fills the
// whole panel: shadows fall outside it, on a layer of their own.

#include "app/ui/core/glass_look.h"
#include "app/ui/glass/shadow_layer.h"

#include <QMargins>
#include <QPointer>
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
};

class SurfacePanel : public QWidget
{
    Q_OBJECT

public:
    using Options = SurfacePanelOptions;

    explicit SurfacePanel(QWidget *child, Options options = {}, QWidget *parent = nullptr);
    ~SurfacePanel() override;

    QWidget *child() const { return m_child; }
    // Whether the panel is drawn as glass now (decided again whenever it moves or the
    // theme changes).
    bool isGlass() const { return m_glass != nullptr; }
    double cornerRadius() const;
    // The border and shadows of the plain form, when it has them.
    bool hasOutline() const;
    // The glass surface of the glass form; null in the plain form.
    GlassSurface *glass() const { return m_glass; }
    // The layer of the plain form's shadows.
    ShadowLayer *shadowLayer() const { return m_shadowLayer; }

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
    QPointer<ShadowLayer> m_shadowLayer;
};

} // namespace quorvel
