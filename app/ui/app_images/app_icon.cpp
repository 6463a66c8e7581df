/*
 * Fetches app icons over the network, keeps them in memory and paints them, with a generic picture
 * where there is none. An AppIcon asks the shared AppIconStore for its address and paints what it
 * has; when the read ends well, iconReady makes each widget with that address ask again and find
 * the image in the store. An address is in at most one of three states: read, failed or being
 * read. TrackedAppIcon chooses between such a widget and the idea icon.
 */
#include "app/ui/app_images/app_icon.h"

#include "app/ui/app_images/idea_icon.h"

#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel::app_images {

bool isAllowedIconAddress(const QUrl &address)
{
    return address.isValid() && address.scheme() == QLatin1String("https") && !address.host().isEmpty();
}

std::optional<QImage> decodeAppIcon(const QByteArray &bytes)
{
    // The size is checked before any decoding, so an oversized body costs no decoder work.
    if (bytes.isEmpty() || bytes.size() > appIconByteLimit)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Bounds the decoded size too: a small compressed file can unfold into a very large picture.
    reader.setAllocationLimit(appIconDecodeLimitMiB);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

AppIconStore &AppIconStore::instance()
{
    // Created on first use and never deleted, so it does not depend on the order in which statics
    // are destroyed at exit.
    static auto *store = new AppIconStore;
    return *store;
}

AppIconStore::AppIconStore(QObject *parent) : QObject(parent) {}

std::optional<QImage> AppIconStore::iconFor(const QUrl &address)
{
    if (const auto found = m_icons.constFind(address); found != m_icons.constEnd())
        return *found;
    // A failed address stays failed for the life of the store, and one being read is not requested
    // twice, so many rows with the same icon share one request.
    if (!isAllowedIconAddress(address) || m_failed.contains(address) || m_reading.value(address))
        return std::nullopt;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // Redirects are followed, but not from https down to http, which keeps the scheme check above
    // true for the final address as well.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    ++m_started;
    m_reading.insert(address, reply);
    // A file past the limit is dropped as soon as it says so or goes past it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server has not told the size, so the received count has to be
        // checked as well. Aborting still leads to finished, and finish then records the address
        // as failed.
        if (received > appIconByteLimit || total > appIconByteLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    return std::nullopt;
}

void AppIconStore::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    // The reply is looked up by value because after a redirect its own url may differ from the
    // address that was asked for.
    const QUrl address = m_reading.key(reply);
    m_reading.remove(address);
    std::optional<QImage> image;
    // Reads one byte past the limit so that a body that is too long is still seen as too long by
    // decodeAppIcon instead of being cut to a size it accepts.
    if (reply->error() == QNetworkReply::NoError)
        image = decodeAppIcon(reply->read(appIconByteLimit + 1));
    if (!image) {
        m_failed.insert(address, true);
        return;
    }
    // The image has to be stored before the signal, because the listening widgets call iconFor
    // again from it.
    m_icons.insert(address, *image);
    emit iconReady(address);
}

AppIcon::AppIcon(std::optional<QString> address, int side, QWidget *parent)
    : QWidget(parent)
    , m_address(address ? QUrl(*address) : QUrl())
    , m_side(side)
{
    setFixedSize(side, side);
    if (!m_address.isEmpty()) {
        // The signal goes to every icon widget, so each one compares the address with its own.
        connect(&AppIconStore::instance(), &AppIconStore::iconReady, this, [this](const QUrl &ready) {
            if (ready == m_address)
                take();
        });
        take();
    }
}

void AppIcon::take()
{
    m_image = AppIconStore::instance().iconFor(m_address);
    update();
}

void paintAppIcon(QPainter &painter, const QRectF &box, const std::optional<QImage> &image, const QWidget *themed)
{
    const double side = std::min(box.width(), box.height());
    if (image) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath corners;
        corners.addRoundedRect(box, side * 0.22, side * 0.22);
        painter.setClipPath(corners, Qt::IntersectClip);
        painter.drawImage(box, *image);
        painter.restore();
        return;
    }
    // The generic icon is the same in every row of a long list: drawn once per size and
    // colours, then copied.
    const Palette &palette = paletteOf(themed);
    const QColor fill = palette.colour(PaletteRole::fill);
    const QColor ink = palette.colour(PaletteRole::textSecondary);
    const int whole = int(std::lround(side));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The key holds everything that changes the pixels, so a theme change or a screen with another
    // ratio gets a picture of its own.
    const QString key =
        QStringLiteral("%1 %2 %3 %4").arg(whole).arg(fill.rgba(), 0, 16).arg(ink.rgba(), 0, 16).arg(ratio);
    static QHash<QString, QPixmap> generic;
    auto found = generic.constFind(key);
    if (found == generic.constEnd()) {
        // A 40 wide icon at ratio 1.5 gets 60 by 60 real pixels. With the ratio set before the
        // painter opens, the drawing below still uses coordinates from 0 to 40.
        QPixmap picture(QSize(whole, whole) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        onPicture.setRenderHint(QPainter::Antialiasing);
        const QRectF area(0, 0, whole, whole);
        QPainterPath corners;
        corners.addRoundedRect(area, whole * 0.22, whole * 0.22);
        onPicture.fillPath(corners, fill);
        // At 40 the inset is 8 on each side, which leaves a glyph area of 24.
        paintIcon(onPicture, quorvel::AppIcon::genericApp,
                  area.adjusted(whole * 0.2, whole * 0.2, -whole * 0.2, -whole * 0.2), ink);
        // Painting ends before the pixmap is copied into the hash, since a pixmap should not be
        // shared while a painter is open on it.
        onPicture.end();
        found = generic.insert(key, picture);
    }
    painter.drawPixmap(box.topLeft().toPoint(), *found);
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAppIcon(painter, QRectF(rect()), m_image, this);
}

TrackedAppIcon::TrackedAppIcon(const TrackedApp &app, int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
    , m_isIdea(app.kind == EAppKind::idea)
{
    setFixedSize(side, side);
    if (m_isIdea)
        m_icon = new IdeaIcon(side, this);
    else
        m_icon = new AppIcon(app.iconUrl, side, this);
    m_icon->move(0, 0);
}

} // namespace quorvel::app_images
