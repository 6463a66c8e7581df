#pragma once

// A frosted layer: what lies below it in the window, blurred and saturated, under a tint
// that moves to each new colour over 200 ms, inside a shape, casting shadows outside the
// shape only. Its child lies inside glass (a PanelMarker), so nothing in it blurs again.
// The widget keeps room for its shadows around the shape in its contents margins.

#include "app/ui/core/animation.h"
#include "app/ui/core/backdrop.h"
#include "app/ui/core/glass_look.h"
#include "app/ui/core/surface_shape.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class PanelMarker;

class FrostedGlass : public QWidget
{
    Q_OBJECT

public:
    explicit FrostedGlass(QWidget *child = nullptr, QWidget *parent = nullptr);

    QWidget *child() const;
    PanelMarker *marker() const { return m_marker; }

    SurfaceShape shape() const { return m_shape; }
    void setShape(const SurfaceShape &shape);
    // The colour laid over the frosted backdrop; changes animate over 200 ms.
    QRgb tint() const { return m_tint.target(); }
    QRgb currentTint() const { return m_tint.current(); }
    void setTint(QRgb tint);
    // The backdrop blur as a sigma (the same on both axes); 0 for none.
    double blurSigma() const { return m_sigma; }
    void setBlurSigma(double sigma);
    const ShadowList &shadows() const { return m_shadows; }
    void setShadows(const ShadowList &shadows);
    // A one-pixel border along the shape, drawn over the tint.
    void setBorder(std::optional<QRgb> border);

    // Where the glass itself lies, within the room kept for the shadows.
    QRect glassRect() const { return contentsRect(); }
    // Takes a new backdrop at the next paint: for a change below that the glass cannot see.
    void invalidateBackdrop();
    // How many times this glass frosted its backdrop.
    int frostCount() const { return m_backdrop.frostCount(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A new palette: the page below is drawn in another theme, so its kept frost is stale.
    void changeEvent(QEvent *event) override;

private:
    double saturation() const;
    void keepRoomForShadows();

    PanelMarker *m_marker;
    SurfaceShape m_shape = SurfaceShape::rounded(0);
    AnimatedColour m_tint;
    double m_sigma = 0;
    ShadowList m_shadows;
    std::optional<QRgb> m_border;
    FrostedBackdrop m_backdrop;
};

} // namespace quorvel
