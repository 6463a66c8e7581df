#pragma once

// Where a theme is in force: a scope attached to a widget covers it and everything inside
// it (popups included, through their parent). The lookups walk a widget's parents to the
// nearest scope; with none, the dark plain palette and no glass.
//
// The rule for every widget: read colours and fonts from the theme when painting, or
// again on each change (a PaletteChange or ParentChange event, the scope's themeChanged,
// a LanguageChange), never once when the widget is made. The theme switches while the
// app runs and screens are kept across the switch; a widget made before it has a parent
// sees the fallback here, not its window's theme, so it reads them again when shown.
// `followTextColour` and `followColours` (text_colour.h) do this for a label's ink and
// for colours handed to a piece.

#include "app/ui/core/theme.h"

#include <QObject>

class QWidget;

namespace quorvel {

class ThemeScope : public QObject
{
    Q_OBJECT

public:
    // Puts the theme in force at the widget (replacing one set there before) and gives
    // the widget the theme's QPalette.
    static ThemeScope *install(QWidget *widget, const AppTheme &theme);
    // The nearest scope at or above the widget, or null.
    static const ThemeScope *nearest(const QWidget *widget);

    const AppTheme &theme() const { return m_theme; }
    void setTheme(const AppTheme &theme);

signals:
    void themeChanged();

private:
    explicit ThemeScope(QWidget *widget);

    QWidget *m_widget;
    AppTheme m_theme;
};

// The theme in force at the widget; the default (dark plain) theme when none is.
const AppTheme &themeOf(const QWidget *widget);
const Palette &paletteOf(const QWidget *widget);
// The glass record of the theme in force, or null: the glass look is on exactly when
// this gives one.
const GlassLook *themeLookOf(const QWidget *widget);

QColor paletteBackground(const QWidget *widget);
QColor paletteSurface(const QWidget *widget);
QColor paletteFaintFill(const QWidget *widget);
QColor paletteFill(const QWidget *widget);
QColor paletteHover(const QWidget *widget);
QColor paletteSelectedFill(const QWidget *widget);
QColor paletteSegmentFill(const QWidget *widget);
QColor paletteOverlaySurface(const QWidget *widget);
QColor palettePopoverSurface(const QWidget *widget);
QColor paletteBorder(const QWidget *widget);
QColor paletteStrongBorder(const QWidget *widget);
QColor paletteText(const QWidget *widget);
QColor paletteTextSecondary(const QWidget *widget);
QColor paletteMuted(const QWidget *widget);
QColor paletteTarget(const QWidget *widget);
QColor paletteInvertedFill(const QWidget *widget);
QColor paletteOnInvertedFill(const QWidget *widget);
QColor paletteScoreHigh(const QWidget *widget);
QColor paletteScoreMid(const QWidget *widget);
QColor paletteScoreLow(const QWidget *widget);
QColor paletteDanger(const QWidget *widget);
QColor paletteViolet(const QWidget *widget);
QColor paletteStar(const QWidget *widget);

// The ground under a piece: the surface colour inside a panel, else the page background.
QColor paletteGround(const QWidget *widget);
// Fill of small chips: the selected fill in the plain look, the plain fill in glass.
QColor paletteChipFill(const QWidget *widget);

// The decoration of small rounded boxes.
struct BoxDecoration
{
    double radius = 10;
    std::optional<QRgb> border; // one pixel wide when present

    bool operator==(const BoxDecoration &other) const = default;
};
// Radius 10; a one-pixel glass border only when asked and the glass look is on.
BoxDecoration roundedBoxDecoration(const QWidget *widget, bool withBorder);

} // namespace quorvel
