#include "app/core/controllers/chat_controller.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/tasks/cancel_token.h"

#include <cmath>

namespace quorvel {

namespace {
const QString chatKey = QStringLiteral("chat");
const QString chatOpenKey = QStringLiteral("chatOpen");
const QString chatWidthKey = QStringLiteral("chatWidth");
} // namespace

ChatPanelPrefs readChatPanelPrefs(const PreferencesAccess &preferences)
{
    ChatPanelPrefs prefs;
    prefs.chatId = preferences.textValue(chatKey);
    prefs.open = preferences.boolValue(chatOpenKey).value_or(false);
    const auto width = preferences.realValue(chatWidthKey);
    // Another type, a negative or endless width is no width: the frame's default.
    if (width && std::isfinite(*width) && *width > 0)
        prefs.width = width;
    return prefs;
}

ChatController::ChatController(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    m_registry.registerReactiveFields(
        {&panelOpen, &panelWidth, &openChatId, &unreadChats, &answeringChatId, &screenContext});
    if (m_services.preferences) {
        const ChatPanelPrefs prefs = readChatPanelPrefs(*m_services.preferences);
        panelOpen.set(prefs.open);
        openChatId.set(prefs.chatId);
        panelWidth.set(prefs.width);
    }
    if (ScreenContextHolder *holder = m_services.screenContext) {
        screenContext.set(holder->context().value());
        m_registry.add(
            watchSharedValue(holder->context(), [this](const ScreenContext &context) { screenContext.set(context); }));
    }
}

ChatController::~ChatController()
{
    dispose();
}

void ChatController::dispose()
{
    if (m_registry.isDisposed())
        return;
    stopChatAnswer();
    m_registry.dispose();
}

bool ChatController::answerRunning() const
{
    return m_runningAnswer && !m_runningAnswer->isCancelled();
}

void ChatController::setRunningAnswer(std::shared_ptr<CancelToken> token, std::optional<QString> chatId)
{
    m_runningAnswer = std::move(token);
    if (!m_runningAnswer)
        answeringChatId.set(std::nullopt);
    else if (chatId)
        answeringChatId.set(chatId);
    else // a chat not yet stored has no id: the empty one
        answeringChatId.set(openChatId.value().value_or(QString()));
}

void ChatController::stopChatAnswer()
{
    if (auto token = std::exchange(m_runningAnswer, nullptr))
        token->cancel();
    if (!m_registry.isDisposed())
        answeringChatId.set(std::nullopt);
}

void ChatController::markChatRead(const std::optional<QString> &chatId)
{
    if (!chatId || !unreadChats.value().contains(*chatId))
        return;
    QSet<QString> unread = unreadChats.value();
    unread.remove(*chatId);
    unreadChats.set(unread);
}

void ChatController::write(const std::function<void(PreferencesAccess &)> &step) const
{
    if (!m_services.preferences)
        return;
    try {
        step(*m_services.preferences);
    } catch (const std::exception &error) {
        if (m_services.showError)
            m_services.showError(QString::fromUtf8(error.what()));
    }
}

void ChatController::setChatPanelOpen(bool open)
{
    if (!panelOpen.set(open))
        return;
    if (open)
        markChatRead(openChatId.value());
    write([open](PreferencesAccess &preferences) { preferences.setBool(chatOpenKey, open); });
}

void ChatController::setChatPanelWidth(std::optional<double> width)
{
    panelWidth.set(width);
    write([width](PreferencesAccess &preferences) {
        if (width)
            preferences.setReal(chatWidthKey, *width);
        else
            preferences.remove(chatWidthKey);
    });
}

} // namespace quorvel
