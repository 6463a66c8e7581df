#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace quorvel::desktop {

// One icon image as the tray protocol carries it: ARGB32 pixels in network byte
// order, signature (iiay).
struct DBusImage
{
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// A tray tooltip, signature (sa(iiay)ss).
struct DBusToolTip
{
    QString iconName;
    QList<DBusImage> images;
    QString title;
    QString description;
};

// Registers the types above with the D-Bus type system (once per process).
void registerDBusImageTypes();

// The icon at the given square sizes; sizes the icon cannot render are skipped.
QList<DBusImage> dbusImagesOf(const QIcon &icon, const QList<int> &sizes);

// The "image-data" hint of a notice, signature (iiibiiay): RGBA bytes.
// An invalid variant when the icon renders nothing.
QVariant notificationImageOf(const QIcon &icon, int size);

QDBusArgument &operator<<(QDBusArgument &argument, const DBusImage &image);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusImage &image);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusToolTip &toolTip);

} // namespace quorvel::desktop

Q_DECLARE_METATYPE(quorvel::desktop::DBusImage)
Q_DECLARE_METATYPE(quorvel::desktop::DBusToolTip)
