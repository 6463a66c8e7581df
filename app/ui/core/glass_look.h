#pragma once

// The second record of the two glass themes: tints, rim, shadows, sheen and blur strength
// of glass surfaces. The plain themes carry none.

#include <QList>
#include <QPointF>
#include <QRgb>

#include <optional>

namespace quorvel {

// One shadow cast by a box: colour, offset, blur radius and spread, all logical pixels.
struct BoxShadow
{
    QRgb colour = 0;
    QPointF offset;
    double blurRadius = 0;
    double spread = 0;

    // The blur radius as a Gaussian sigma; 0 for no blur.
    double sigma() const;
    // How far beyond the box this shadow can reach.
    double reach() const;

    bool operator==(const BoxShadow &other) const = default;
};

using ShadowList = QList<BoxShadow>;

// The kinds of glass surface, in this order.
enum class QvGlassKind { panel, control, controlOn, bar };
const char *glassKindText(QvGlassKind kind);

struct GlassLook
{
    QRgb panelTint = 0;
    QRgb controlTint = 0;
    QRgb controlOnTint = 0;
    QRgb barTint = 0;
    QRgb rimTop = 0;
    QRgb rimMiddle = 0;
    QRgb rimBottom = 0;
    QRgb glassBorder = 0;
    QRgb sheen = 0;
    bool sheenFromBelow = false;
    std::optional<QRgb> edgeGlow;
    QRgb tooltipFill = 0;
    ShadowList controlShadows;
    ShadowList panelShadows;
    ShadowList barShadows;
    QRgb scrim = 0;
    double saturation = 1;
    double radiusControl = 10;
    double radiusPanel = 18;
    double radiusMenu = 14;
    double radiusDialog = 22;

    static const GlassLook &light();
    static const GlassLook &dark();
    static const GlassLook &of(bool dark) { return dark ? GlassLook::dark() : light(); }

    QRgb tint(QvGlassKind kind) const;
    const ShadowList &shadows(QvGlassKind kind) const;

    // A theme switch in progress: colours and shadows linearly, the flags and the glow
    // that one side lacks flip at the half.
    static GlassLook interpolated(const GlassLook &from, const GlassLook &to, double t);

    bool operator==(const GlassLook &other) const = default;
};

BoxShadow interpolateShadow(const BoxShadow &from, const BoxShadow &to, double t);
// Pairs the shadows in order; one that has no partner fades from or to transparent.
ShadowList interpolateShadows(const ShadowList &from, const ShadowList &to, double t);

// Shadows of tooltips, popup menus, popovers and floating messages.
const ShadowList &popoverShadows(bool dark);
// The raised selected segment of a segmented choice on an opaque segment fill.
const ShadowList &raisedSegmentShadows();
// A panel that would be glass but lies inside glass draws these instead.
const ShadowList &insideGlassPanelShadows();

} // namespace quorvel
