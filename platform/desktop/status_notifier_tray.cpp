#include "platform/desktop/status_notifier_tray.h"

#include "platform/desktop/app_icon.h"
#include "platform/desktop/freedesktop_notices.h"
#include "platform/desktop/status_notifier_item_adaptor.h"
#include "platform/desktop/tray_menu.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace quorvel::desktop {

namespace {

const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int busWaitMs = 2000;

QAtomicInt g_itemCounter;

} // namespace

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierTray *tray)
    : QDBusAbstractAdaptor(tray)
    , m_tray(tray)
    , m_icon(dbusImagesOf(appIcon(), {16, 22, 32, 48}))
{
    setAutoRelaySignals(false);
}

DBusToolTip StatusNotifierItemAdaptor::toolTip() const
{
    DBusToolTip tip;
    tip.title = QStringLiteral("Quorvel");
    return tip;
}

void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    m_tray->onActivate(x, y);
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    m_tray->onContextMenu(x, y);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}

void StatusNotifierItemAdaptor::Scroll(int, const QString &) {}

StatusNotifierTray::StatusNotifierTray(const QDBusConnection &bus, QObject *parent) : TrayIcon(parent), m_bus(bus)
{
    registerDBusImageTypes();
    m_notices = new FreedesktopNotices(m_bus, this);
    connect(m_notices, &FreedesktopNotices::clicked, this, &TrayIcon::noticeClicked);
    if (m_bus.isConnected()) {
        m_watcher = new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayIcon::hostRestarted);
    }
}

StatusNotifierTray::~StatusNotifierTray()
{
    remove();
    if (m_objectRegistered)
        m_bus.unregisterObject(itemPath);
}

bool StatusNotifierTray::add()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    if (!m_bus.interface()->isServiceRegistered(watcherService))
        return false;

    // A watcher without any host shows nothing: that is no tray.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage hostAnswer = m_bus.call(ask, QDBus::Block, busWaitMs);
    if (hostAnswer.type() != QDBusMessage::ReplyMessage || hostAnswer.arguments().isEmpty() ||
        !hostAnswer.arguments().constFirst().value<QDBusVariant>().variant().toBool())
        return false;

    if (!m_objectRegistered) {
        if (!m_adaptor)
            m_adaptor = new StatusNotifierItemAdaptor(this);
        m_objectRegistered = m_bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors);
        if (!m_objectRegistered)
            return false;
    }
    if (m_serviceName.isEmpty()) {
        const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(g_itemCounter.fetchAndAddRelaxed(1) + 1);
        if (!m_bus.registerService(name))
            return false;
        m_serviceName = name;
    }

    QDBusMessage announce = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherInterface,
                                                           QStringLiteral("RegisterStatusNotifierItem"));
    announce << m_serviceName;
    const QDBusMessage answer = m_bus.call(announce, QDBus::Block, busWaitMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        m_bus.unregisterService(m_serviceName);
        m_serviceName.clear();
        m_shown = false;
        return false;
    }
    m_shown = true;
    return true;
}

void StatusNotifierTray::remove()
{
    // Giving up the bus name is what tells the watcher the item is gone.
    if (!m_serviceName.isEmpty()) {
        m_bus.unregisterService(m_serviceName);
        m_serviceName.clear();
    }
    m_shown = false;
}

void StatusNotifierTray::setNoticeAction(const QString &label)
{
    m_notices->setActionLabel(label);
}

void StatusNotifierTray::showNotice(const QString &title, const QString &text)
{
    m_notices->show(title, text);
}

std::optional<int> StatusNotifierTray::execMenu(const QList<TrayMenuEntry> &entries)
{
    // Hosts on some desktops send no position (0, 0): the cursor is the best guess.
    const QPoint position = m_haveMenuPosition ? m_menuPosition : QCursor::pos();
    m_haveMenuPosition = false;
    return execTrayMenu(entries, position);
}

void StatusNotifierTray::onActivate(int, int)
{
    // Answer the host's call first; what the click does runs after.
    QMetaObject::invokeMethod(this, &TrayIcon::activated, Qt::QueuedConnection);
}

void StatusNotifierTray::onContextMenu(int x, int y)
{
    m_haveMenuPosition = x != 0 || y != 0;
    m_menuPosition = QPoint(x, y);
    QMetaObject::invokeMethod(this, &TrayIcon::contextMenuRequested, Qt::QueuedConnection);
}

} // namespace quorvel::desktop
