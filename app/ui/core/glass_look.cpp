/*
 * Holds the colours, shadows and saturation of glass surfaces for the light and dark themes, and
 * blends between them. light and dark build their look once and hand out the same object; tint and
 * shadows pick the part for a glass kind. interpolated makes a new look by blending colours,
 * shadow lists and saturation, while values that cannot be blended switch halfway. The shadow
 * lists at the end stand apart from any look and are shared by every caller.
 */
#include "app/ui/core/glass_look.h"

#include "app/ui/core/blur.h"
#include "app/ui/core/palette.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double BoxShadow::sigma() const
{
    return sigmaOfBlurRadius(blurRadius);
}

double BoxShadow::reach() const
{
    // The sum covers the worst direction, so a negative spread counts by its size: blur 15, spread
    // -3 and offset (0, 10) give 30 + 3 + 10 = 43.
    return 2 * blurRadius + std::abs(spread) + std::hypot(offset.x(), offset.y());
}

const char *glassKindText(QvGlassKind kind)
{
    switch (kind) {
    case QvGlassKind::panel:
        return "QvGlassKind.panel";
    case QvGlassKind::control:
        return "QvGlassKind.control";
    case QvGlassKind::controlOn:
        return "QvGlassKind.controlOn";
    case QvGlassKind::bar:
        return "QvGlassKind.bar";
    }
    // Reached only by a value outside the enum, which reads as a panel here, as it does in tint
    // and shadows.
    return "QvGlassKind.panel";
}

const GlassLook &GlassLook::light()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Colours are QRgb values with alpha in the top byte: 0x80F4F4F4 is about half opaque.
    static const GlassLook look = [] {
        GlassLook l;
        l.panelTint = 0xDBF9F9F9;
        l.controlTint = 0xFFF6F6F6;
        l.controlOnTint = 0xFFEAEAEA;
        l.barTint = 0x80F4F4F4;
        l.rimTop = 0x13000000;
        l.rimMiddle = 0x17000000;
        l.rimBottom = 0x21000000;
        l.glassBorder = 0x1A000000;
        l.sheen = 0x8CFFFFFF;
        l.sheenFromBelow = true;
        l.edgeGlow = 0xF2FFFFFF;
        l.tooltipFill = 0xFFFFFFFF;
        l.controlShadows = {{0x0D000000, {0, 1}, 1.5, 0}, {0x11000000, {0, 4}, 12, 0}};
        l.panelShadows = {{0x0A000000, {0, 1}, 2, 0}, {0x12000000, {0, 12}, 32, 0}};
        l.barShadows = {{0x14000000, {0, 1}, 2, 0}, {0x2B000000, {0, 10}, 28, 0}};
        l.scrim = 0x1F000000;
        l.saturation = 2.4;
        return l;
    }();
    return look;
}

const GlassLook &GlassLook::dark()
{
    static const GlassLook look = [] {
        // Fields not set here, such as edgeGlow, controlShadows and panelShadows, keep the
        // defaults of GlassLook.
        GlassLook d;
        d.panelTint = 0x9E323232;
        d.controlTint = 0x14FFFFFF;
        d.controlOnTint = 0x29FFFFFF;
        d.barTint = 0x753E3E3E;
        d.rimTop = 0x52FFFFFF;
        d.rimMiddle = 0x12FFFFFF;
        d.rimBottom = 0x30FFFFFF;
        d.glassBorder = 0x1FFFFFFF;
        d.sheen = 0x0BFFFFFF;
        d.sheenFromBelow = false;
        d.tooltipFill = 0xFF262626;
        d.barShadows = {{0x8C000000, {0, 10}, 28, 0}};
        d.scrim = 0x4D000000;
        d.saturation = 1.8;
        return d;
    }();
    return look;
}

QRgb GlassLook::tint(QvGlassKind kind) const
{
    switch (kind) {
    case QvGlassKind::panel:
        return panelTint;
    case QvGlassKind::control:
        return controlTint;
    case QvGlassKind::controlOn:
        return controlOnTint;
    case QvGlassKind::bar:
        return barTint;
    }
    return panelTint;
}

const ShadowList &GlassLook::shadows(QvGlassKind kind) const
{
    // The reference points into this look, so the look must outlive it; take care with the
    // temporary that interpolated returns.
    switch (kind) {
    case QvGlassKind::panel:
        return panelShadows;
    case QvGlassKind::control:
    // Switching a control on changes its tint but not its shadows.
    case QvGlassKind::controlOn:
        return controlShadows;
    case QvGlassKind::bar:
        return barShadows;
    }
    return panelShadows;
}

BoxShadow interpolateShadow(const BoxShadow &from, const BoxShadow &to, double t)
{
    // A t outside the range stops at the nearer end, so blur radii never overshoot below zero
    // between two valid shadows.
    t = std::clamp(t, 0.0, 1.0);
    return {interpolateRgba(from.colour, to.colour, t), from.offset + (to.offset - from.offset) * t,
            from.blurRadius + (to.blurRadius - from.blurRadius) * t, from.spread + (to.spread - from.spread) * t};
}

ShadowList interpolateShadows(const ShadowList &from, const ShadowList &to, double t)
{
    ShadowList result;
    // Shadows pair up by index and the longer list sets the count. From the light bar's two
    // shadows to the dark bar's one, the first pair is at offset (0, 5.5) and blur 15 halfway.
    const qsizetype count = std::max(from.size(), to.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (i < from.size() && i < to.size()) {
            result.append(interpolateShadow(from[i], to[i], t));
        } else if (i < from.size()) {
            // A shadow without a partner fades in place: only its alpha goes to 0, while its
            // offset, blur and spread stay put.
            BoxShadow gone = from[i];
            gone.colour = qRgba(qRed(gone.colour), qGreen(gone.colour), qBlue(gone.colour), 0);
            result.append(interpolateShadow(from[i], gone, t));
        } else {
            // The mirror case: it starts transparent at its final place and gains alpha as t
            // grows.
            BoxShadow coming = to[i];
            coming.colour = qRgba(qRed(coming.colour), qGreen(coming.colour), qBlue(coming.colour), 0);
            result.append(interpolateShadow(coming, to[i], t));
        }
    }
    return result;
}

GlassLook GlassLook::interpolated(const GlassLook &from, const GlassLook &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    GlassLook l;
    l.panelTint = interpolateRgba(from.panelTint, to.panelTint, t);
    l.controlTint = interpolateRgba(from.controlTint, to.controlTint, t);
    l.controlOnTint = interpolateRgba(from.controlOnTint, to.controlOnTint, t);
    l.barTint = interpolateRgba(from.barTint, to.barTint, t);
    l.rimTop = interpolateRgba(from.rimTop, to.rimTop, t);
    l.rimMiddle = interpolateRgba(from.rimMiddle, to.rimMiddle, t);
    l.rimBottom = interpolateRgba(from.rimBottom, to.rimBottom, t);
    l.glassBorder = interpolateRgba(from.glassBorder, to.glassBorder, t);
    l.sheen = interpolateRgba(from.sheen, to.sheen, t);
    // A direction has no middle value, so it flips at t 0.5, which already takes the target's.
    l.sheenFromBelow = t < 0.5 ? from.sheenFromBelow : to.sheenFromBelow;
    // The glow blends only when both looks have one; otherwise it appears or vanishes at the
    // halfway point.
    if (from.edgeGlow && to.edgeGlow)
        l.edgeGlow = interpolateRgba(*from.edgeGlow, *to.edgeGlow, t);
    else
        l.edgeGlow = t < 0.5 ? from.edgeGlow : to.edgeGlow;
    l.tooltipFill = interpolateRgba(from.tooltipFill, to.tooltipFill, t);
    l.controlShadows = interpolateShadows(from.controlShadows, to.controlShadows, t);
    l.panelShadows = interpolateShadows(from.panelShadows, to.panelShadows, t);
    l.barShadows = interpolateShadows(from.barShadows, to.barShadows, t);
    l.scrim = interpolateRgba(from.scrim, to.scrim, t);
    // Halfway from dark (1.8) to light (2.4) this gives 2.1.
    l.saturation = from.saturation + (to.saturation - from.saturation) * t;
    // The radii are the same in every look.
    return l;
}

const ShadowList &popoverShadows(bool dark)
{
    // Both lists are built on the first call, whichever theme is asked for, and the reference
    // stays valid afterwards.
    static const ShadowList darkShadows = {{0x73000000, {0, 14}, 32, 0}};
    static const ShadowList lightShadows = {{0x1A000000, {0, 10}, 15, -3}, {0x1A000000, {0, 4}, 6, -4}};
    return dark ? darkShadows : lightShadows;
}

const ShadowList &raisedSegmentShadows()
{
    // One list serves both themes; its first shadow reaches furthest, 2 * 3 + 0 + 1 = 7.
    static const ShadowList shadows = {{0x1A000000, {0, 1}, 3, 0}, {0x1A000000, {0, 1}, 2, -1}};
    return shadows;
}

const ShadowList &insideGlassPanelShadows()
{
    // Here too the theme plays no part; the first shadow reaches 2 * 6 + 1 + 4 = 17, the second
    // 12.
    static const ShadowList shadows = {{0x1A000000, {0, 4}, 6, -1}, {0x1A000000, {0, 2}, 4, -2}};
    return shadows;
}

} // namespace quorvel
