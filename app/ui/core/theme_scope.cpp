/*
 * Attaches a theme to a widget as a child object and finds it again by climbing from the asking
 * widget through its parents. The colour functions go through role, paletteOf, themeOf and
 * nearest, and nothing is cached on the way, so a reparented widget or a switched theme shows in
 * the next call.
 */
#include "app/ui/core/theme_scope.h"

#include "app/ui/core/surface_markers.h"

#include <QWidget>

namespace quorvel {

// As a child of the widget, the scope can be found by findChild and is deleted with it.
ThemeScope::ThemeScope(QWidget *widget) : QObject(widget), m_widget(widget) {}

ThemeScope *ThemeScope::install(QWidget *widget, const AppTheme &theme)
{
    // Reusing the scope keeps connections to its themeChanged across a switch; a scope deeper down
    // belongs to an inner widget and is not taken.
    auto *scope = widget->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly);
    if (!scope)
        scope = new ThemeScope(widget);
    scope->setTheme(theme);
    return scope;
}

const ThemeScope *ThemeScope::nearest(const QWidget *widget)
{
    // The widget's own scope wins over one further up; a null widget skips the loop.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *scope = w->findChild<const ThemeScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

void ThemeScope::setTheme(const AppTheme &theme)
{
    // Worked out before the theme and palette are replaced, or both comparisons would find no
    // difference.
    const bool changed = !(theme == m_theme) || m_widget->palette() != theme.widgetPalette();
    // Stored before setPalette, whose PaletteChange reaches handlers such as WrappedLabel's that
    // read the colours back through paletteOf.
    m_theme = theme;
    m_widget->setPalette(m_theme.widgetPalette());
    if (changed)
        emit themeChanged();
}

// When a scope is found, the reference is to its own record, which setTheme overwrites in place
// and which goes with the scope, so copy what must last longer.
const AppTheme &themeOf(const QWidget *widget)
{
    static const AppTheme fallback = buildAppTheme(true, false);
    const ThemeScope *scope = ThemeScope::nearest(widget);
    return scope ? scope->theme() : fallback;
}

const Palette &paletteOf(const QWidget *widget)
{
    return themeOf(widget).palette;
}

// Points into the optional of that record, so it must not be kept across a theme change.
const GlassLook *themeLookOf(const QWidget *widget)
{
    const AppTheme &theme = themeOf(widget);
    return theme.look ? &*theme.look : nullptr;
}

namespace {
QColor role(const QWidget *widget, PaletteRole r)
{
    return paletteOf(widget).colour(r);
}
} // namespace

QColor paletteBackground(const QWidget *w)
{
    return role(w, PaletteRole::background);
}
QColor paletteSurface(const QWidget *w)
{
    return role(w, PaletteRole::surface);
}
QColor paletteFaintFill(const QWidget *w)
{
    return role(w, PaletteRole::faintFill);
}
QColor paletteFill(const QWidget *w)
{
    return role(w, PaletteRole::fill);
}
QColor paletteHover(const QWidget *w)
{
    return role(w, PaletteRole::hover);
}
QColor paletteSelectedFill(const QWidget *w)
{
    return role(w, PaletteRole::selectedFill);
}
QColor paletteSegmentFill(const QWidget *w)
{
    return role(w, PaletteRole::segmentFill);
}
QColor paletteOverlaySurface(const QWidget *w)
{
    return role(w, PaletteRole::overlaySurface);
}
QColor palettePopoverSurface(const QWidget *w)
{
    return role(w, PaletteRole::popoverSurface);
}
QColor paletteBorder(const QWidget *w)
{
    return role(w, PaletteRole::border);
}
QColor paletteStrongBorder(const QWidget *w)
{
    return role(w, PaletteRole::strongBorder);
}
QColor paletteText(const QWidget *w)
{
    return role(w, PaletteRole::text);
}
QColor paletteTextSecondary(const QWidget *w)
{
    return role(w, PaletteRole::textSecondary);
}
QColor paletteMuted(const QWidget *w)
{
    return role(w, PaletteRole::muted);
}
QColor paletteTarget(const QWidget *w)
{
    return role(w, PaletteRole::target);
}
QColor paletteInvertedFill(const QWidget *w)
{
    return role(w, PaletteRole::invertedFill);
}
QColor paletteOnInvertedFill(const QWidget *w)
{
    return role(w, PaletteRole::onInvertedFill);
}
QColor paletteScoreHigh(const QWidget *w)
{
    return role(w, PaletteRole::scoreHigh);
}
QColor paletteScoreMid(const QWidget *w)
{
    return role(w, PaletteRole::scoreMid);
}
QColor paletteScoreLow(const QWidget *w)
{
    return role(w, PaletteRole::scoreLow);
}
QColor paletteDanger(const QWidget *w)
{
    return role(w, PaletteRole::danger);
}
QColor paletteViolet(const QWidget *w)
{
    return role(w, PaletteRole::violet);
}
QColor paletteStar(const QWidget *w)
{
    return role(w, PaletteRole::star);
}

QColor paletteGround(const QWidget *widget)
{
    return isInsideGlass(widget) ? paletteSurface(widget) : paletteBackground(widget);
}

QColor paletteChipFill(const QWidget *widget)
{
    return themeLookOf(widget) ? paletteFill(widget) : paletteSelectedFill(widget);
}

BoxDecoration roundedBoxDecoration(const QWidget *widget, bool withBorder)
{
    BoxDecoration decoration;
    const GlassLook *look = themeLookOf(widget);
    // In the plain look the border stays empty even when asked for.
    if (withBorder && look)
        decoration.border = look->glassBorder;
    return decoration;
}

} // namespace quorvel
