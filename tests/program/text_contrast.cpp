#include "tests/program/text_contrast.h"

#include <QHash>

#include <cmath>

namespace quorvel::test {

namespace {

double channelLuminance(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channelLuminance(qRed(colour)) + 0.7152 * channelLuminance(qGreen(colour)) +
        0.0722 * channelLuminance(qBlue(colour));
}

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The colours texts are drawn in.
constexpr PaletteRole inkRoles[] = {PaletteRole::text,     PaletteRole::textSecondary, PaletteRole::muted,
                                    PaletteRole::target,   PaletteRole::scoreHigh,     PaletteRole::scoreMid,
                                    PaletteRole::scoreLow, PaletteRole::violet,        PaletteRole::star,
                                    PaletteRole::danger,   PaletteRole::onInvertedFill};

// The nearest distance of the colour to an ink of the palette (opaque roles only: a
// translucent one is never drawn as it is).
int nearestInk(const Palette &palette, QRgb colour)
{
    int nearest = 255;
    for (const PaletteRole role : inkRoles)
        if (qAlpha(palette.rgba(role)) == 255)
            nearest = std::min(nearest, distance(palette.rgba(role), colour));
    return nearest;
}

QString hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

} // namespace

double contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

InkReading readInk(const QImage &shot, QRect box)
{
    box &= shot.rect();
    InkReading reading;
    if (box.isEmpty())
        return reading;
    // The ground: the most frequent colour, counted in steps of 4 so a glass ground's
    // slight grain counts as one.
    QHash<QRgb, int> counts;
    QHash<QRgb, QRgb> sample;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            const QRgb key = qRgb(qRed(pixel) & ~3, qGreen(pixel) & ~3, qBlue(pixel) & ~3);
            ++counts[key];
            sample.insert(key, pixel);
        }
    QRgb groundKey = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            groundKey = it.key();
        }
    reading.ground = sample.value(groundKey);
    reading.ink = reading.ground;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            const double contrast = contrastRatio(pixel, reading.ground);
            if (contrast > reading.contrast) {
                reading.contrast = contrast;
                reading.ink = pixel;
            }
        }
    return reading;
}

QStringList unreadableTexts(const QImage &shot, const QList<TextBox> &texts, const Palette &now, const Palette *before)
{
    QStringList faults;
    for (const TextBox &text : texts) {
        const InkReading reading = readInk(shot, text.box);
        const double least = text.size == TextSize::body ? 4.5 : 3.0;
        const QString seen = QStringLiteral("%1: %2 on %3, %4:1")
                                 .arg(QLatin1String(text.name), hex(reading.ink), hex(reading.ground))
                                 .arg(reading.contrast, 0, 'f', 2);
        if (reading.contrast < least) {
            faults << seen + QStringLiteral(" (below %1:1)").arg(least);
            continue;
        }
        // The ink drawn in a colour of the theme before: near one of its inks, far from
        // every one of the theme now.
        if (before && nearestInk(*before, reading.ink) <= 8 && nearestInk(now, reading.ink) > 24)
            faults << seen + QStringLiteral(" (the previous look's ink)");
    }
    return faults;
}

} // namespace quorvel::test
