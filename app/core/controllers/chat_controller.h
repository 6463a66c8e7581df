#pragma once

#include "app/core/controllers/chat_calls.h"
#include "app/core/controllers/disposables_registry.h"
#include "app/core/records/screen_context.h"
#include "app/core/util/reactive_value.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class CancelToken;
class PreferencesAccess;
class ScreenContextHolder;

// The chat panel's preferences: "chat", "chatOpen" (false when missing) and "chatWidth".
struct ChatPanelPrefs
{
    std::optional<QString> chatId;
    bool open = false;
    std::optional<double> width;
};

ChatPanelPrefs readChatPanelPrefs(const PreferencesAccess &preferences);

// The app a reference names: an exact id or store id first, else the one app whose name
// equals the trimmed reference in any case; none for no match or several.
std::optional<TrackedApp> findAppByRef(const QHash<QString, TrackedApp> &apps, const QString &reference);
// The found app's name, else the reference itself.
QString appNameByRef(const QHash<QString, TrackedApp> &apps, const QString &reference);

// The start of the assistant chat's controller: the panel's place in the window, the
// open chat, the chats with an unread answer and what the user looks at. The chat's
// own loads and answers build on it.
class ChatController : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        PreferencesAccess *preferences = nullptr;
        ScreenContextHolder *screenContext = nullptr;
        std::function<void(const QString &)> showError;
        // None leaves the chat without stored messages and answers.
        std::shared_ptr<ChatCalls> calls;
    };

    explicit ChatController(Services services, QObject *parent = nullptr);
    ~ChatController() override;

    ReactiveValue<bool> panelOpen{false};
    ReactiveValue<std::optional<double>> panelWidth;
    ReactiveValue<std::optional<QString>> openChatId;
    ReactiveValue<QSet<QString>> unreadChats;
    ReactiveValue<ScreenContext> screenContext;

    // The chat whose answer is being produced, or none.
    ReactiveValue<std::optional<QString>> answeringChatId;
    // Where the running answer is: the round, the read running; none without an answer.
    ReactiveValue<std::optional<AnswerProgress>> answerProgress;
    // The stored chats, newest change first; reloaded after the store's changes.
    ReactiveValue<std::vector<Chat>> chats;
    // The mode the next answer is made in.
    ReactiveValue<ChatMode> chatMode{ChatMode{true, true}};
    // The open chat's messages in stored order, and its proposals.
    ReactiveValue<std::vector<ChatMessage>> messages;
    ReactiveValue<std::vector<ChatProposal>> proposals;
    // Whether the Smart role can be asked.
    ReactiveValue<ChatReadiness> readiness{ChatReadiness{}};
    // The proposals whose apply runs, with its progress text.
    ReactiveValue<QMap<QString, QString>> applyingProposals;
    // Every tracked app and idea by id.
    ReactiveValue<QHash<QString, TrackedApp>> appsById;
    // The tokens each mode adds to a question; none until watchModeCost() asks for it.
    ReactiveValue<std::optional<ModeCost>> modeCost;
    // The task queue's tasks, as the cards of applied proposals show the ones they started.
    ReactiveValue<QList<TaskRecord>> tasks;
    // The stores whose chosen data source is a module of a paid service.
    ReactiveValue<std::set<EStore>> paidSourceStores;
    // The stores a ready data source serves: recomputed on the modules' and the settings'
    // changes.
    ReactiveValue<std::set<EStore>> servedStores;
    // The store rules' checks of the open chat's "listing_save" proposals that are neither
    // applied nor invalid, by proposal id.
    ReactiveValue<QMap<QString, ListingCheckOutcome>> listingChecks;

    // Shows the chat (none: a new, empty one): its messages load, "chat" is stored.
    void openChat(const std::optional<QString> &chatId);
    // Reads the open chat's messages and proposals again; a load overtaken by another
    // choice of chat is dropped, a failure is an error notice.
    QCoro::Task<void> loadChatMessages();
    // Runs the proposal's action, once at a time per proposal; a failure that is not the
    // action's own is an error notice, the proposal as it was.
    QCoro::Task<void> applyChatProposal(QString proposalId);
    void flipExpert() { setChatMode(ChatMode{!chatMode.value().expert, chatMode.value().tools}); }
    void flipTools() { setChatMode(ChatMode{chatMode.value().expert, !chatMode.value().tools}); }
    // Reads the readiness, and the modes' cost once it is watched, again (at start and on
    // settings changes).
    void refreshReadiness();
    // Reads the modes' cost now and with every readiness from now on. Only what shows the
    // cost asks: its first read builds the text of every action, which the start of a
    // window without the chat panel never needs.
    void watchModeCost();
    void refreshServedStores();
    QCoro::Task<void> reloadApps();
    // Checks the proposed listings of the open chat again, one after another; a newer
    // refresh or another chat drops this one, a failure is an error notice.
    QCoro::Task<void> refreshListingChecks();

    // Whether the text can be sent now: not blank, the chat ready, no answer running.
    bool canSend(const QString &text) const;
    // Stores the text in the open chat (a new chat when none is open or it is gone), makes
    // that chat the open one and starts its answer. False when nothing was stored: the
    // failure is an error notice and the caller keeps the text.
    QCoro::Task<bool> sendChatMessage(QString text);
    // Answers the open chat's last question again (after a failure).
    void retryAnswer();
    // Sets the switches of the next answers and keeps them for the Smart role's model; a
    // failed write is an error notice and the switches stay as set.
    void setChatMode(const ChatMode &mode);
    // Reads the mode of the Smart role's model again (at start and when the settings
    // change); stored modes that do not read are an error notice, the switches unchanged.
    void refreshChatMode();
    // Reads the chat list again; a failure is an error notice and keeps the old list.
    QCoro::Task<void> reloadChatList();
    // Stops the chat's answer, takes its unread mark, leaves it when it is open (a new
    // chat shows) and removes it; a failure is an error notice.
    QCoro::Task<void> deleteChat(QString chatId);
    // A failure is an error notice.
    QCoro::Task<void> rejectChatProposal(QString proposalId);
    // Stored as "chat"; none removes the key.
    void rememberOpenChat(const std::optional<QString> &chatId);

    // The answer being produced for a chat (the open one unless named); stopping or
    // disposing cancels it, and none ends it.
    void setRunningAnswer(std::shared_ptr<CancelToken> token, std::optional<QString> chatId = std::nullopt);
    bool answerRunning() const;
    void stopChatAnswer();

    // Takes the chat out of the unread ones; nothing for none or a chat not in the set.
    void markChatRead(const std::optional<QString> &chatId);
    // Opening marks the open chat read; the flag is stored as "chatOpen". A failed write
    // is an error notice and the panel stays as asked.
    void setChatPanelOpen(bool open);
    void toggleChatPanel() { setChatPanelOpen(!panelOpen.value()); }
    // Stored as "chatWidth", even when the value already holds it (a border drag shows the
    // width before it is saved); none removes the key, so the default width applies.
    void setChatPanelWidth(std::optional<double> width);

    bool isDisposed() const { return m_registry.isDisposed(); }
    void dispose();

private:
    void startAnswer(const QString &chatId);
    void write(const std::function<void(PreferencesAccess &)> &step) const;

    void showFailure(const QString &text) const;
    // Sets a field from a call the services offer; a call that throws is shown as a notice
    // and leaves the field as it was.
    template <typename Field, typename Read>
    void setFromCall(Field &field, const Read &read);

    Services m_services;
    DisposablesRegistry m_registry;
    quint64 m_loadGeneration = 0;
    quint64 m_checkGeneration = 0;
    std::optional<QString> m_failedChat;
    std::shared_ptr<CancelToken> m_runningAnswer;
    bool m_modeCostWatched = false;
};

} // namespace quorvel
