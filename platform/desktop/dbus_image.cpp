#include "platform/desktop/dbus_image.h"

#include <QDBusMetaType>
#include <QImage>
#include <QtEndian>

namespace quorvel::desktop {

void registerDBusImageTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusImage>();
        qDBusRegisterMetaType<QList<DBusImage>>();
        qDBusRegisterMetaType<DBusToolTip>();
        return true;
    }();
    Q_UNUSED(registered);
}

QList<DBusImage> dbusImagesOf(const QIcon &icon, const QList<int> &sizes)
{
    QList<DBusImage> images;
    for (int size : sizes) {
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        DBusImage out;
        out.width = image.width();
        out.height = image.height();
        out.pixels.resize(qsizetype(out.width) * out.height * 4);
        auto *target = reinterpret_cast<uchar *>(out.pixels.data());
        for (int y = 0; y < out.height; ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < out.width; ++x) {
                qToBigEndian<quint32>(line[x], target);
                target += 4;
            }
        }
        images.append(out);
    }
    return images;
}

QVariant notificationImageOf(const QIcon &icon, int size)
{
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    QByteArray bytes;
    bytes.reserve(image.bytesPerLine() * image.height());
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.bytesPerLine());
    QDBusArgument argument;
    argument.beginStructure();
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4 << bytes;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusImage &image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.images << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.images >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

} // namespace quorvel::desktop
