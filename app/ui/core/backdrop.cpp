#include "app/ui/core/backdrop.h"

#include "app/ui/core/blur.h"
#include "app/ui/core/blur_reduced.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace quorvel {

QImage readDevicePixels(QPainter &painter, const QRect &deviceArea)
{
    QImage out(deviceArea.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device)
        return out;
    // The device's own pixels, whatever its pixel ratio.
    QRect have;
    QImage source;
    if (device->devType() == QInternal::Image) {
        const QImage *image = static_cast<const QImage *>(device);
        have = deviceArea.intersected(image->rect());
        if (!have.isEmpty())
            source = image->copy(have);
    } else if (device->devType() == QInternal::Pixmap) {
        const QPixmap *pixmap = static_cast<const QPixmap *>(device);
        have = deviceArea.intersected(pixmap->rect());
        if (!have.isEmpty())
            source = pixmap->copy(have).toImage();
    }
    if (source.isNull())
        return out;
    source.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Edges repeat: each pixel of the area reads the nearest pixel the device has.
    for (int y = 0; y < out.height(); ++y) {
        const int sy = std::clamp(deviceArea.top() + y, have.top(), have.bottom()) - have.top();
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = in[std::clamp(deviceArea.left() + x, have.left(), have.right()) - have.left()];
    }
    return out;
}

const QImage &FrostedBackdrop::frost(QPainter &painter, const QRectF &area, double sigma, double saturation)
{
    const double margin = 3 * std::max(sigma, 0.0);
    const QRectF grown = area.adjusted(-margin, -margin, margin, margin);
    const QRect deviceArea = painter.deviceTransform().mapRect(grown).toAlignedRect();
    if (m_valid && deviceArea == m_deviceArea && sigma == m_sigma && saturation == m_saturation)
        return m_frosted;
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    const double deviceSigma = sigma * scale;
    // Wide blurs run on a smaller copy averaged straight from the device, then brought back
    // up to device pixels once, so each later paint only copies them.
    m_factor = blurReduction(deviceSigma);
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QImage *image =
        device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
    const bool direct =
        image && (image->format() == QImage::Format_ARGB32_Premultiplied || image->format() == QImage::Format_RGB32);
    if (m_factor > 1 && direct) {
        m_frosted = averageDown(*image, deviceArea, m_factor);
    } else if (m_factor > 1) {
        const QImage read = readDevicePixels(painter, deviceArea);
        m_frosted = averageDown(read, read.rect(), m_factor);
    } else {
        m_frosted = readDevicePixels(painter, deviceArea);
    }
    frostBackdrop(m_frosted, reducedSigma(deviceSigma, m_factor), saturation);
    // Only the area itself is shown (the margin only feeds the blur), so only it comes back.
    const QRect shown = painter.deviceTransform().mapRect(area).toAlignedRect().intersected(deviceArea);
    if (m_factor > 1) {
        QImage full(shown.size(), QImage::Format_ARGB32_Premultiplied);
        interpolateUp(m_frosted, full, m_factor, shown.topLeft() - deviceArea.topLeft());
        m_frosted = full;
    } else {
        m_frosted = m_frosted.copy(shown.translated(-deviceArea.topLeft()));
    }
    m_shownArea = shown;
    m_deviceArea = deviceArea;
    m_sigma = sigma;
    m_saturation = saturation;
    m_valid = true;
    ++m_frosts;
    return m_frosted;
}

void FrostedBackdrop::draw(QPainter &painter) const
{
    if (!m_valid)
        return;
    // Back from device pixels to the painter's coordinates (the device transform also
    // holds the offset of a widget painted into its window).
    const QRectF target = painter.deviceTransform().inverted().mapRect(QRectF(m_shownArea));
    painter.drawImage(target, m_frosted);
}

} // namespace quorvel
