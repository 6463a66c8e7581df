#include "app/core/lifecycle/desktop_shell.h"

#include "app/core/lifecycle/desktop_texts.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/services/service_container.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/async_method_call.h"

#include <QPointer>

namespace quorvel {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::ExitResponse;
using engine::MethodCall;
using engine::MethodResult;

namespace {

DesktopShell *g_shell = nullptr;

QString textArgument(const MethodCall &call)
{
    const auto text = call.arguments.text();
    if (!text)
        throw ShellError(QString::fromStdString(call.method) + QStringLiteral(" takes a text"));
    return QString::fromStdString(*text);
}

} // namespace

QString notifyText(const QString &firstLine, const QString &secondLine)
{
    if (firstLine.isEmpty())
        return secondLine;
    if (secondLine.isEmpty())
        return firstLine;
    return firstLine + QLatin1Char('\n') + secondLine;
}

DesktopShell *desktopShell()
{
    return g_shell;
}

void setDesktopShell(DesktopShell *shell)
{
    g_shell = shell;
}

DesktopShell::DesktopShell(engine::BinaryMessenger &messenger, QObject *parent)
    : QObject(parent)
    , m_channel(messenger, channelName)
{
    m_channel.setMethodCallHandler(
        [this](const MethodCall &call, MethodResult result) { answerRunnerEvent(call, std::move(result)); });
}

DesktopShell::~DesktopShell()
{
    if (!hostIsGone())
        m_channel.setMethodCallHandler(nullptr);
    if (g_shell == this)
        g_shell = nullptr;
}

void DesktopShell::followHost(QObject *host)
{
    m_host = host;
    m_followsHost = true;
}

engine::MethodChannel &DesktopShell::channel()
{
    if (hostIsGone())
        throw ShellError(QStringLiteral("The window is gone"));
    return m_channel;
}

QCoro::Task<void> DesktopShell::answerRunnerEvent(MethodCall call, MethodResult result)
{
    // Every event gets exactly one reply; a failure becomes an error reply.
    std::optional<EncodableValue> reply;
    std::string failure;
    try {
        reply = co_await handleRunnerEvent(call);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (reply) {
        result.success(*reply);
    } else {
        logEvent("DesktopShell", call.method + " failed: " + failure);
        result.error("error", failure);
    }
}

QCoro::Task<EncodableValue> DesktopShell::handleRunnerEvent(MethodCall call)
{
    const std::string &name = call.method;
    if (name == "menuPicked") {
        const QString id = textArgument(call);
        emit menuPicked(id);
        co_return EncodableValue();
    }
    if (name == "windowShown") {
        m_windowSeen = true;
        co_return EncodableValue();
    }
    if (name == "windowHidden") {
        co_await noteStaysInTray();
        co_return EncodableValue();
    }
    if (name == "noticeOpened") {
        const QString payload = textArgument(call);
        emit noticeOpened(payload);
        co_return EncodableValue();
    }
    if (name == "quitRequested") {
        if (!m_quitListener)
            co_return EncodableValue(true);
        const auto sessionEnds = call.arguments.boolean();
        if (!sessionEnds)
            throw ShellError(QStringLiteral("quitRequested takes a truth value"));
        // A copy: the listener must outlive this await even if it were replaced.
        QuitListener listener = m_quitListener;
        const bool mayQuit = co_await listener(*sessionEnds);
        co_return EncodableValue(mayQuit);
    }
    throw ShellError(QString::fromStdString(name) + QStringLiteral(" is not heard here"));
}

QCoro::Task<ELaunchMode> DesktopShell::fetchLaunchMode()
{
    if (m_launchMode)
        co_return *m_launchMode;
    auto asking = engine::callMethod(channel(), "launchMode");
    const EncodableValue answer = co_await asking;
    if (answer.isNull())
        throw ShellError(QStringLiteral("The shell gave no launch mode"));
    const auto text = answer.text();
    if (!text)
        throw ShellError(QStringLiteral("The shell gave a launch mode that is not a text: ") +
                         QString::fromStdString(answer.debugString()));
    const QString name = QString::fromStdString(*text);
    const auto mode = tryEnumFromName<ELaunchMode>(name);
    if (!mode)
        throw ShellError(QStringLiteral("The shell gave an unknown launch mode \"%1\"").arg(name));
    m_launchMode = *mode;
    co_return *mode;
}

QCoro::Task<void> DesktopShell::noteStaysInTray()
{
    const auto services = currentServices().value();
    PreferenceStore *preferences = services ? services->find<PreferenceStore>() : nullptr;
    if (!preferences)
        throw ShellError(QStringLiteral("The preferences are not loaded yet"));
    if (preferences->boolValue(QString::fromLatin1(toldStaysInTrayKey)).value_or(false))
        co_return;
    if (!preferences->setBool(QString::fromLatin1(toldStaysInTrayKey), true))
        throw ShellError(preferences->errorString());
    // Arguments are built before the await: temporaries inside an awaited call are not
    // safe with every compiler this builds on.
    SystemNotice notice{QStringLiteral("Quorvel"), desktopTexts::staysInTray(), QString(), QString()};
    co_await sendSystemNotification(std::move(notice));
}

void DesktopShell::listenForQuit(QuitListener listener, engine::EngineHost *host)
{
    m_quitListener = std::move(listener);
    if (!m_exitHookInstalled && host) {
        m_exitHookInstalled = true;
        QPointer<DesktopShell> self = this;
        host->setExitRequestHandler([self](std::function<void(ExitResponse)> answer) {
            if (!self) {
                answer(ExitResponse::exit);
                return;
            }
            [](QPointer<DesktopShell> shell, std::function<void(ExitResponse)> reply) -> QCoro::Task<void> {
                ExitResponse response = ExitResponse::cancel;
                try {
                    response = co_await shell->decideExit();
                } catch (const std::exception &error) {
                    // A shutdown that failed half-way must not end the app as if it were clean.
                    logEvent("DesktopShell", std::string("The exit request failed, the app stays: ") + error.what());
                }
                reply(response);
            }(self, std::move(answer));
        });
    }
    channel().invokeMethod("listenQuit");
}

QCoro::Task<ExitResponse> DesktopShell::decideExit()
{
    if (m_appQuitting || !m_quitListener)
        co_return ExitResponse::exit;
    QuitListener listener = m_quitListener;
    const bool mayQuit = co_await listener(false);
    co_return mayQuit ? ExitResponse::exit : ExitResponse::cancel;
}

QCoro::Task<void> DesktopShell::showStatusItem()
{
    auto asking = engine::callMethod(channel(), "showStatusItem");
    co_await asking;
}

QCoro::Task<void> DesktopShell::sendSystemNotification(SystemNotice notice)
{
    EncodableMap map;
    map[EncodableValue("title")] = EncodableValue(notice.title.toStdString());
    map[EncodableValue("text")] = EncodableValue(notifyText(notice.firstLine, notice.secondLine).toStdString());
    map[EncodableValue("payload")] = EncodableValue(notice.payload.toStdString());
    map[EncodableValue("action")] = EncodableValue(desktopTexts::noticeOpen().toStdString());
    auto asking = engine::callMethod(channel(), "notify", EncodableValue(std::move(map)));
    co_await asking;
}

QCoro::Task<ScanJobAnswer> DesktopShell::syncDailyScanJob(std::optional<int> hour)
{
    const EncodableValue argument = hour ? EncodableValue(int32_t(*hour)) : EncodableValue();
    auto asking = engine::callMethod(channel(), "syncScanJob", argument);
    const EncodableValue answer = co_await asking;
    if (answer.isNull())
        throw ShellError(QStringLiteral("The shell gave no answer of the task"));
    if (!answer.is<EncodableMap>())
        throw ShellError(QStringLiteral("The shell's answer of the task is not a map"));
    ScanJobAnswer result;
    const EncodableValue &state = answer.at("state");
    if (!state.isNull()) {
        const auto text = state.text();
        if (!text)
            throw ShellError(QStringLiteral("The task's state is not a text"));
        const auto member = tryEnumFromName<EScanJobState>(QString::fromStdString(*text));
        if (!member)
            throw ShellError(QStringLiteral("The task's state \"%1\" is unknown").arg(QString::fromStdString(*text)));
        result.state = *member;
    }
    const EncodableValue &error = answer.at("error");
    if (!error.isNull()) {
        const auto text = error.text();
        if (!text)
            throw ShellError(QStringLiteral("The task's error is not a text"));
        result.error = QString::fromStdString(*text);
    }
    co_return result;
}

QCoro::Task<void> DesktopShell::quitDesktopApp()
{
    m_appQuitting = true;
    auto asking = engine::callMethod(channel(), "quit");
    co_await asking;
}

QCoro::Task<EncodableValue> DesktopShell::call(const std::string &method, EncodableValue arguments)
{
    auto asking = engine::callMethod(channel(), method, std::move(arguments));
    co_return co_await asking;
}

} // namespace quorvel
