#pragma once

// The outline of text fields with a soft ring just outside it: the focused field shows a
// translucent halo in its outline's colour. The halo is a closed ring even where the
// floating label's gap opens the outline; it lies outside the field's rectangle, so a
// field needs that much free room around it.

#include <QRectF>
#include <QRgb>

#include <optional>

class QPainter;

namespace quorvel {

struct BorderSide
{
    QRgb colour = 0;
    double width = 1;
    bool solid = true;

    bool operator==(const BorderSide &other) const = default;
};

class FocusHaloBorder
{
public:
    FocusHaloBorder(BorderSide side, double cornerRadius, double gapPadding = 4, double haloWidth = 3);

    const BorderSide &side() const { return m_side; }
    double cornerRadius() const { return m_cornerRadius; }
    double gapPadding() const { return m_gapPadding; }
    double haloWidth() const { return m_haloWidth; }
    // The halo's colour: the side's colour at 30 % of its own alpha.
    QRgb haloColour() const;

    // The same border with another side (gap padding 4, halo width 3).
    FocusHaloBorder copyWithSide(const BorderSide &side) const;

    // The halo, then the outline on top; the outline leaves out the label's gap along the
    // top edge (start, length, how far open 0…1).
    void paint(QPainter &painter, const QRectF &rect, std::optional<double> gapStart = std::nullopt,
               double gapExtent = 0, double gapPercentage = 0) const;

    bool operator==(const FocusHaloBorder &other) const = default;

private:
    BorderSide m_side;
    double m_cornerRadius;
    double m_gapPadding;
    double m_haloWidth;
};

// The plain outline the halo border draws on top of its ring (also the border of a field
// that shows an error without focus).
void paintOutline(QPainter &painter, const QRectF &rect, const BorderSide &side, double cornerRadius,
                  std::optional<double> gapStart = std::nullopt, double gapExtent = 0, double gapPercentage = 0,
                  double gapPadding = 4);

} // namespace quorvel
