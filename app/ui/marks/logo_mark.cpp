/*
 * Paints the icon's mark in a single theme colour on a rounded square. The SVG text is read and
 * recoloured once, then each paint renders it white into an off-screen layer, tints that layer and
 * lays it over the square. Sizes follow from the widget's width, so the mark and the corners scale
 * together.
 */
#include "app/ui/marks/logo_mark.h"

#include "app/ui/core/theme_scope.h"
#include "platform/diagnostics/log.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace quorvel {

namespace {
// The program icon without its coloured square: only the strokes of the mark, in white.
const QByteArray &markSource()
{
    // A failed read is kept as well: the log line appears once, and later paints stop after the
    // square because an empty document is not valid.
    static const QByteArray source = [] {
        QFile file(QStringLiteral(":/logo/quorvel.svg"));
        if (!file.open(QIODevice::ReadOnly)) {
            logEvent("Logo", "the program icon :/logo/quorvel.svg is missing");
            return QByteArray();
        }
        QString svg = QString::fromUtf8(file.readAll());
        svg.remove(QRegularExpression(QStringLiteral("<rect[^>]*/>")));
        svg.replace(QRegularExpression(QStringLiteral("stroke=\"#[0-9a-fA-F]{6}\"")),
                    QStringLiteral("stroke=\"#ffffff\""));
        return svg.toUtf8();
    }();
    return source;
}
} // namespace

LogoMark::LogoMark(int side, QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
}

QRectF LogoMark::markBox() const
{
    // A side of 22 gives d = 18 and w = 12, so the box starts at (5, 2).
    const double d = 18.0 * width() / 22;
    const double w = 2 * d / 3;
    return QRectF((width() - w) / 2, (height() - d) / 2, w, d);
}

void LogoMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    painter.fillPath(square, paletteInvertedFill(this));

    QSvgRenderer renderer(markSource());
    if (!renderer.isValid())
        return;
    // The mark keeps its proportions inside its box; drawn white, then tinted.
    const QRectF box = markBox();
    const QSizeF natural = renderer.viewBoxF().size();
    // The smaller ratio wins, so neither side overflows: a 24 by 24 view box in a 12 by 18 box
    // gets 0.5 and is drawn 12 by 12.
    const double scale = std::min(box.width() / natural.width(), box.height() / natural.height());
    const QSizeF fitted = natural * scale;
    const QRectF target(box.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
    const double ratio = devicePixelRatioF();
    // Allocated in device pixels; setting the ratio on it lets the painter below go on using
    // widget coordinates.
    QImage layer((size() * ratio), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, target);
        // SourceIn keeps the alpha already in the layer and replaces its colour, so the smooth
        // edges of the strokes survive the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(rect()), paletteOnInvertedFill(this));
    }
    painter.drawImage(QPointF(0, 0), layer);
}

} // namespace quorvel
