#include "platform/desktop/start_failure_notice.h"

#include "platform/desktop/freedesktop_notices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace quorvel::desktop {

bool showStartFailureNotice(const QString &reason)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString interface = QStringLiteral("org.freedesktop.Notifications");
    // A server that reads markup in the body would take "<" or "&" of a path as
    // markup: such a server gets the text escaped.
    const QDBusMessage capabilities =
        bus.call(QDBusMessage::createMethodCall(FreedesktopNotices::service, FreedesktopNotices::path, interface,
                                                QStringLiteral("GetCapabilities")),
                 QDBus::Block, noticeWaitMs);
    const bool markup = capabilities.type() == QDBusMessage::ReplyMessage && !capabilities.arguments().isEmpty() &&
        capabilities.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
    const QString body = cutText(reason, FreedesktopNotices::textLimit);
    QDBusMessage call = QDBusMessage::createMethodCall(FreedesktopNotices::service, FreedesktopNotices::path, interface,
                                                       QStringLiteral("Notify"));
    call << QStringLiteral("Quorvel") << uint(0) << QString() << QStringLiteral("Quorvel could not start")
         << (markup ? body.toHtmlEscaped() : body) << QStringList() << QVariantMap() << int(-1);
    const QDBusMessage answer = bus.call(call, QDBus::Block, noticeWaitMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

} // namespace quorvel::desktop
