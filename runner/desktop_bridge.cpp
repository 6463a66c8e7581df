#include "runner/desktop_bridge.h"

#include "platform/diagnostics/log.h"
#include "runner/host_window.h"
#include "runner/launch_mode.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace quorvel::runner {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// The text under `key` of a map, or an empty text when it is missing or not a text.
QString mapStringValue(const EncodableValue &map, const std::string &key)
{
    return QString::fromStdString(map.at(key).text().value_or(std::string()));
}

bool mapBoolValue(const EncodableValue &map, const std::string &key, bool fallback)
{
    return map.at(key).boolean().value_or(fallback);
}

EncodableValue textOrNull(const std::optional<QString> &text)
{
    if (!text)
        return EncodableValue();
    return EncodableValue(text->toStdString());
}

// A reply of the daily scan job as the app reads it: its state and its error text.
EncodableValue scanTaskReplyMap(const desktop::ScanTaskReply &reply)
{
    EncodableMap map;
    map[EncodableValue("state")] = textOrNull(reply.state);
    map[EncodableValue("error")] = textOrNull(reply.error && !reply.error->isEmpty() ? reply.error : std::nullopt);
    return EncodableValue(map);
}

} // namespace

DesktopBridge::DesktopBridge(engine::BinaryMessenger &messenger, HostWindow *window,
                             std::unique_ptr<desktop::TrayIcon> tray, desktop::DailyScanTask::Config dailyTask,
                             QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_tray(std::move(tray))
    , m_dailyTask(std::move(dailyTask))
{
    // Requests of later starts to come forward reach the app, which owns their
    // socket once it holds the instance lock, and arrive here as "showWindow".
    // The tray host coming back (a restarted panel) needs the icon again.
    if (m_tray) {
        connect(m_tray.get(), &desktop::TrayIcon::activated, this, &DesktopBridge::showMainWindow);
        connect(m_tray.get(), &desktop::TrayIcon::contextMenuRequested, this, &DesktopBridge::showTrayMenu);
        connect(m_tray.get(), &desktop::TrayIcon::noticeClicked, this, &DesktopBridge::onNoticeClicked);
        connect(m_tray.get(), &desktop::TrayIcon::hostRestarted, this, [this] {
            if (m_iconShown)
                m_tray->add();
        });
    }

    m_channel = std::make_unique<engine::MethodChannel>(messenger, channelName);
    m_channel->setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
        handleMethodCall(call, std::move(result));
    });
}

DesktopBridge::~DesktopBridge()
{
    removeTrayIcon();
    if (m_channel)
        m_channel->setMethodCallHandler(nullptr);
}

void DesktopBridge::handleMethodCall(const engine::MethodCall &call, engine::MethodResult result)
{
    const std::string &method = call.method;
    if (method == "launchMode") {
        result.success(EncodableValue(readLaunchMode(processArguments())));
    } else if (method == "showWindow") {
        // The event goes out first, so the app sees windowShown before the reply.
        showMainWindow();
        result.success();
    } else if (method == "showStatusItem") {
        addTrayIcon();
        result.success();
    } else if (method == "setMenu") {
        if (const auto *items = call.arguments.getIf<EncodableList>())
            setTrayMenu(*items);
        result.success();
    } else if (method == "notify") {
        if (!call.arguments.is<EncodableMap>()) {
            result.error("bad_arguments", "notify takes a map");
            return;
        }
        showNotice(call.arguments);
        result.success();
    } else if (method == "syncScanJob") {
        result.success(syncScanJob(call.arguments));
    } else if (method == "openTaskScheduler") {
        result.success(scanTaskReplyMap(m_dailyTask.enableDisabledJob()));
    } else if (method == "listenQuit") {
        m_quitListening = true;
        result.success();
    } else if (method == "quit") {
        result.success();
        quitApp();
    } else {
        result.notImplemented();
    }
}

void DesktopBridge::addTrayIcon()
{
    if (m_iconShown || !m_tray)
        return;
    // A failed add leaves the flag down, so the next request tries again.
    m_iconShown = m_tray->add();
    if (!m_iconShown)
        logEvent("DesktopBridge", "the tray icon could not be added");
}

void DesktopBridge::removeTrayIcon()
{
    if (m_iconShown && m_tray)
        m_tray->remove();
    m_iconShown = false;
}

void DesktopBridge::setTrayMenu(const EncodableList &items)
{
    m_menuItems.clear();
    for (const auto &item : items) {
        if (!item.is<EncodableMap>())
            continue;
        desktop::TrayMenuEntry entry;
        entry.separator = mapBoolValue(item, "separator", false);
        entry.id = mapStringValue(item, "id");
        entry.title = mapStringValue(item, "title");
        entry.enabled = mapBoolValue(item, "enabled", true);
        entry.checked = mapBoolValue(item, "checked", false);
        m_menuItems.append(entry);
    }
}

void DesktopBridge::showNotice(const EncodableValue &notice)
{
    const QString payload = mapStringValue(notice, "payload");
    const QString text = mapStringValue(notice, "text");
    const QString title = mapStringValue(notice, "title");
    const QString action = mapStringValue(notice, "action");
    // Without the icon there is nothing to show the notice from, and a payload kept
    // now could never be handed back.
    if (!m_iconShown)
        return;
    m_lastNoticePayload = payload;
    if (!action.isEmpty())
        m_tray->setNoticeAction(action);
    m_tray->showNotice(title, text);
}

EncodableValue DesktopBridge::syncScanJob(const EncodableValue &argument)
{
    // Only a 32-bit integer is an hour; anything else, null included, means none.
    std::optional<int> hour;
    if (const auto *value = argument.getIf<int32_t>())
        hour = *value;
    return scanTaskReplyMap(m_dailyTask.sync(hour));
}

void DesktopBridge::showTrayMenu()
{
    if (!m_tray)
        return;
    const std::optional<int> chosen = m_tray->execMenu(m_menuItems);
    // The list may have been replaced while the menu was open; look the id up now.
    if (!chosen || *chosen < 0 || *chosen >= m_menuItems.size())
        return;
    const QString id = m_menuItems.at(*chosen).id;
    if (id == QLatin1String("open"))
        showMainWindow();
    else if (id == QLatin1String("quit"))
        requestQuit(false);
    else if (!id.isEmpty())
        sendEvent("menuPicked", EncodableValue(id.toStdString()));
}

void DesktopBridge::showMainWindow()
{
    if (m_window)
        m_window->showAndRaise();
    sendEvent("windowShown");
}

void DesktopBridge::onNoticeClicked()
{
    showMainWindow();
    if (!m_lastNoticePayload.isEmpty())
        sendEvent("noticeOpened", EncodableValue(m_lastNoticePayload.toStdString()));
}

void DesktopBridge::sendEvent(const std::string &event, const EncodableValue &argument)
{
    m_channel->invokeMethod(event, argument);
}

bool DesktopBridge::handleClose()
{
    if (m_iconShown && !m_quitting) {
        if (m_window)
            m_window->hide();
        sendEvent("windowHidden");
        return true;
    }
    return false;
}

void DesktopBridge::quitApp()
{
    if (m_quitting)
        return;
    m_quitting = true;
    removeTrayIcon();
    if (m_window)
        m_window->destroyWindow();
}

void DesktopBridge::requestQuit(bool sessionEnding)
{
    if (!m_quitListening) {
        quitApp();
        return;
    }
    QPointer<DesktopBridge> alive = this;
    engine::MethodResultHandlers handlers;
    handlers.onSuccess = [alive](const EncodableValue &answer) {
        if (!alive)
            return;
        alive->quitAnswered();
        if (answer.boolean() == true)
            alive->quitApp();
    };
    handlers.onError = [alive](const engine::MethodError &error) {
        if (!alive)
            return;
        alive->quitAnswered();
        logEvent("DesktopBridge", "the app refused to quit: " + error.code);
    };
    // An app without a handler cannot object: not implemented counts as consent.
    handlers.onNotImplemented = [alive]() {
        if (!alive)
            return;
        alive->quitAnswered();
        alive->quitApp();
    };
    m_channel->invokeMethod("quitRequested", EncodableValue(sessionEnding), std::move(handlers));
}

void DesktopBridge::handleSessionEnd()
{
    if (!m_quitListening) {
        quitApp();
        return;
    }
    if (m_quitting)
        return;
    m_awaitingQuitAnswer = true;
    // A loop of its own, so the app's answer can arrive; it ends with the answer, at
    // the limit, or when the bridge goes.
    QEventLoop wait;
    QTimer::singleShot(sessionEndWaitMs, &wait, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
    m_quitAnswerWait = &wait;
    QPointer<DesktopBridge> alive = this;
    requestQuit(true);
    if (alive && alive->m_awaitingQuitAnswer)
        wait.exec();
    if (alive)
        alive->m_quitAnswerWait = nullptr;
}

void DesktopBridge::quitAnswered()
{
    m_awaitingQuitAnswer = false;
    if (m_quitAnswerWait)
        m_quitAnswerWait->quit();
}

} // namespace quorvel::runner
