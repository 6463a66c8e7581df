#pragma once

// A 0–100 score as a shape: a full ring filled clockwise from the top, and the glyph in
// front of volume and difficulty numbers (an open arc, or three rising bars). A value that
// is not finite draws as 0; fractions are clamped to 0…1.

#include <QRectF>
#include <QRgb>
#include <QSizeF>

class QPainter;

namespace quorvel {

struct RingGaugePainter
{
    double value = 0;
    QRgb valueColour = 0;
    QRgb trackColour = 0;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const RingGaugePainter &old) const { return !(*this == old); }
    bool operator==(const RingGaugePainter &other) const = default;
};

enum class QvMetricKind { volume, difficulty };

struct ScoreGlyphPainter
{
    QvMetricKind kind = QvMetricKind::volume;
    double value = 0;
    QRgb filledColour = 0;
    QRgb emptyColour = 0;

    // How many difficulty bars take the filled colour: none at 0, else 1 to 3.
    int filledBars() const;
    // Bar j (0, 1, 2) of the difficulty glyph on an area of that size.
    static QRectF barRect(int index, const QSizeF &size);
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const ScoreGlyphPainter &old) const { return !(*this == old); }
    bool operator==(const ScoreGlyphPainter &other) const = default;
};

} // namespace quorvel
