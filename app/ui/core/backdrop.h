#pragma once

// What lies below a glass surface: the pixels its window already painted under it in the
// current paint pass, read back from the device the painter draws on (the window's
// backing store, or the image of a grab), frosted, and kept until the glass asks again.

#include <QImage>
#include <QRectF>

class QPainter;

namespace quorvel {

class FrostedBackdrop
{
public:
    // The frosted backdrop of `area` (painter coordinates), read with a blur margin of
    // three sigmas (deviceArea()) and kept, in device pixels, for the area alone
    // (shownArea()); blurred at the size reduction() divides by. Frosts again only when the area, the device scale,
    // the blur or the saturation changed, or after invalidate(); else gives the kept one.
    const QImage &frost(QPainter &painter, const QRectF &area, double sigma, double saturation);
    // Draws the kept backdrop over the area.
    void draw(QPainter &painter) const;
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }
    QRect deviceArea() const { return m_deviceArea; }
    QRect shownArea() const { return m_shownArea; }
    // By how much the backdrop was reduced to be blurred (1, 2 or 4).
    int reduction() const { return m_factor; }
    // How many times a backdrop was read and frosted.
    int frostCount() const { return m_frosts; }

private:
    QImage m_frosted;
    QRect m_deviceArea;
    QRect m_shownArea;
    int m_factor = 1;
    double m_sigma = -1;
    double m_saturation = -1;
    bool m_valid = false;
    int m_frosts = 0;
};

// The device pixels under `deviceArea`, edges repeated where the area leaves the device;
// a transparent image when the painter's device cannot be read.
QImage readDevicePixels(QPainter &painter, const QRect &deviceArea);

} // namespace quorvel
