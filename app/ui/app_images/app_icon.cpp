#include "app/ui/app_images/app_icon.h"

#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::app_images {

bool isAllowedIconAddress(const QUrl &address)
{
    return address.isValid() && address.scheme() == QLatin1String("https") && !address.host().isEmpty();
}

std::optional<QImage> decodeAppIcon(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > appIconByteLimit)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(appIconDecodeLimitMiB);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

AppIconStore &AppIconStore::instance()
{
    static auto *store = new AppIconStore;
    return *store;
}

AppIconStore::AppIconStore(QObject *parent) : QObject(parent) {}

std::optional<QImage> AppIconStore::iconFor(const QUrl &address)
{
    if (const auto found = m_icons.constFind(address); found != m_icons.constEnd())
        return *found;
    if (!isAllowedIconAddress(address) || m_failed.contains(address) || m_reading.value(address))
        return std::nullopt;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    ++m_started;
    m_reading.insert(address, reply);
    // A file past the limit is dropped as soon as it says so or goes past it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > appIconByteLimit || total > appIconByteLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    return std::nullopt;
}

void AppIconStore::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    const QUrl address = m_reading.key(reply);
    m_reading.remove(address);
    std::optional<QImage> image;
    if (reply->error() == QNetworkReply::NoError)
        image = decodeAppIcon(reply->read(appIconByteLimit + 1));
    if (!image) {
        m_failed.insert(address, true);
        return;
    }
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

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath corners;
    corners.addRoundedRect(box, m_side * 0.22, m_side * 0.22);
    if (m_image) {
        painter.setClipPath(corners);
        painter.drawImage(box, *m_image);
        return;
    }
    painter.fillPath(corners, paletteFill(this));
    // Drawn in every row of the sidebar: from the cached picture.
    paintIconFromCache(painter, quorvel::AppIcon::genericApp,
                       box.adjusted(m_side * 0.2, m_side * 0.2, -m_side * 0.2, -m_side * 0.2),
                       paletteTextSecondary(this));
}

} // namespace quorvel::app_images
