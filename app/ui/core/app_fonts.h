#pragma once

// The app's fonts: Montserrat at 400, 500 and 600 and its tabular-figure copy, bundled as
// resources and registered at start; the flag and monospace names mapped to the desktop's
// faces; and fonts of fractional logical pixel sizes.

#include <QFont>
#include <QPointF>
#include <QStringList>

class QPainter;
class QPaintDevice;

namespace quorvel {

inline const QString appFontFamily = QStringLiteral("Montserrat");
// Montserrat whose digits all have one advance, for numbers in columns.
inline const QString tabularFontFamily = QStringLiteral("Quorvel Tabular");

struct FontRegistration
{
    QStringList loaded; // resource names registered
    QStringList failures; // one diagnostic line each
};

// Registers the bundled font files (once per process; later calls give the first result)
// and the substitutions of the flag and monospace families. A missing or damaged file is
// one diagnostic line naming it; the system sans then serves.
const FontRegistration &registerAppFonts();

// Registers the given font files; exposed so damaged files can be tried.
FontRegistration registerFontFiles(const QStringList &paths);

// The resource paths of the bundled files.
QStringList bundledFontFiles();

// A font of a logical pixel size with its fraction kept. Qt 6.4 rounds a font's pixel size
// to whole pixels, so a fractional size is a whole-pixel font a small factor larger, drawn
// and measured scaled down by that factor. Pixel sizes do not depend on the DPI.
class LogicalFont
{
public:
    LogicalFont(double pixels, int weight = 400, const QString &family = appFontFamily);

    double pixelSize() const { return m_pixels; }
    // The whole-pixel font and the factor it is drawn at.
    const QFont &font() const { return m_font; }
    double scale() const { return m_scale; }

    // Logical width of a text on the given device (or the screen).
    double horizontalAdvance(const QString &text, const QPaintDevice *device = nullptr) const;
    double ascent(const QPaintDevice *device = nullptr) const;
    double height(const QPaintDevice *device = nullptr) const;
    // Draws the text with its baseline starting at the given point.
    void drawText(QPainter &painter, const QPointF &baseline, const QString &text) const;

private:
    double m_pixels;
    double m_scale = 1;
    QFont m_font;
};

} // namespace quorvel
