/*
 * Sends notices to the notification server one at a time and turns a click on the latest into
 * clicked(). show() either sends at once or parks the notice in m_waiting; the reply handler in
 * send() stores the new id, settles an early click and sends the parked notice. While m_inFlight
 * is set no second Notify goes out, so each one can name the id it replaces.
 */
#include "platform/desktop/freedesktop_notices.h"

#include "platform/desktop/app_icon.h"
#include "platform/desktop/dbus_image.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace quorvel::desktop {

namespace {

const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");
constexpr int capabilitiesWaitMs = 1000;

} // namespace

QString cutText(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // With limit 63 and a high surrogate at index 62, the cut moves to 62 and the whole pair is
    // dropped.
    int end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

FreedesktopNotices::FreedesktopNotices(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    m_bus.connect(service, path, notificationsInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
}

void FreedesktopNotices::show(const QString &title, const QString &text)
{
    if (!m_bus.isConnected())
        return;
    if (m_inFlight) {
        // Only the newest notice is parked: if A is in flight and B and C follow, C overwrites B
        // and is sent next.
        m_waiting = std::make_pair(title, text);
        return;
    }
    send(title, text);
}

void FreedesktopNotices::setActionLabel(const QString &label)
{
    if (!label.trimmed().isEmpty())
        m_actionLabel = label;
}

void FreedesktopNotices::send(const QString &title, const QString &text)
{
    if (!m_capabilitiesKnown) {
        // Servers that read markup in the body would take "<" and "&" in a notice as
        // markup; such servers get the text escaped.
        QDBusMessage ask =
            QDBusMessage::createMethodCall(service, path, notificationsInterface, QStringLiteral("GetCapabilities"));
        // Blocks for up to a second. Without a usable answer m_capabilitiesKnown stays false, so
        // the next notice asks again.
        const QDBusMessage answer = m_bus.call(ask, QDBus::Block, capabilitiesWaitMs);
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
            m_bodyMarkup = answer.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
            m_capabilitiesKnown = true;
        }
    }
    // Cut before escaping, so the limit counts the caller's own characters and an entity such as
    // "&amp;" is not split.
    const QString body = cutText(text, textLimit);
    QVariantMap hints;
    const QVariant image = notificationImageOf(appIcon(), 48);
    if (image.isValid())
        hints.insert(QStringLiteral("image-data"), image);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, notificationsInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Quorvel") << m_lastId << QString() << cutText(title, titleLimit)
         << (m_bodyMarkup ? body.toHtmlEscaped() : body) << QStringList{defaultAction, m_actionLabel} << hints
         << int(-1);
    m_inFlight = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError())
            m_lastId = reply.value();
        w->deleteLater();
        // Cleared before the parked notice goes out below, because send() sets it again.
        m_inFlight = false;
        // Emptied with each reply, so a click kept during one call is not compared with a later
        // notice's id.
        const std::optional<uint> earlyClick = std::exchange(m_earlyClick, std::nullopt);
        if (earlyClick && m_lastId != 0 && *earlyClick == m_lastId)
            emit clicked();
        if (m_waiting) {
            const auto [title, text] = *std::exchange(m_waiting, std::nullopt);
            send(title, text);
        }
    });
}

void FreedesktopNotices::onActionInvoked(uint id, const QString &action)
{
    // Id 0 is refused because m_lastId is also 0 while no notice is known, and the two would
    // match.
    if (id == 0 || action != defaultAction)
        return;
    if (id == m_lastId)
        emit clicked();
    else if (m_inFlight)
        m_earlyClick = id;
}

} // namespace quorvel::desktop
