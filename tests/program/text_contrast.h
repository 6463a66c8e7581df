#pragma once
// Reading texts off a screenshot: in a box around one text, the ground is the colour most
// of the box holds and the ink the pixel that stands out from it most; the two give the
// contrast ratio a reader sees. The ink's nearest colour of a palette tells whether the
// text was drawn in the theme in force or in the one before.
#include "app/ui/core/palette.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace quorvel::test {

// The ratio of the lighter colour's relative luminance to the darker's, both plus 0.05:
// 1 for equal colours, 21 for black on white.
double contrastRatio(QRgb a, QRgb b);

struct InkReading
{
    QRgb ground = 0;
    QRgb ink = 0;
    double contrast = 1;
};
InkReading readInk(const QImage &shot, QRect box);

// How much contrast a text needs: body text 4.5:1; large text (18 px, or 14 px bold) 3:1;
// faint text, the palette's secondary and muted inks of notes and headings, 3:1 too (the
// light palettes give them 3.4 to 5:1, by the ground under them).
enum class TextSize { body, large, faint };

// A box around one text on screen.
struct TextBox
{
    const char *name;
    QRect box;
    TextSize size = TextSize::body;
};

// What is wrong with the texts of the shot: each box's ink against its ground below what
// its size needs, or its ink the colour of a text role of `before` and of none of `now`.
// Empty when every text reads.
QStringList unreadableTexts(const QImage &shot, const QList<TextBox> &texts, const Palette &now, const Palette *before);

} // namespace quorvel::test
