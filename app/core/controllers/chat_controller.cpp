/*
 * Keeps the state of the chat panel in reactive fields and changes it through a set of optional
 * calls that store, load and answer chats. The constructor takes over the stored panel choices,
 * reads the present values and then subscribes to changes. A question goes from sendChatMessage
 * through addUserMessage to startAnswer, while stored messages reach the panel through
 * reloadChatList and loadChatMessages. The coroutines of the controller copy what they need before
 * they suspend and test afterwards that it still lives and is not disposed. Two generation
 * counters mark loads and listing checks that a newer choice has overtaken.
 */
#include "app/core/controllers/chat_controller.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/tasks/cancel_token.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// The reads and writes of the panel's choices share these preference keys; with another spelling,
// values stored earlier would no longer be found.
const QString chatKey = QStringLiteral("chat");
const QString chatOpenKey = QStringLiteral("chatOpen");
const QString chatWidthKey = QStringLiteral("chatWidth");
using Json = nlohmann::ordered_json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The screen as a user message keeps it: only the keys that are set.
Json screenContextForChat(const ScreenContext &context)
{
    // Starts as an object so that a screen with nothing set gives {} and not null.
    Json json = Json::object();
    if (context.appId)
        json["appId"] = utf8(*context.appId);
    if (!context.appName.isEmpty())
        json["appName"] = utf8(context.appName);
    if (context.store)
        json["store"] = utf8(enumName(*context.store));
    if (context.kind)
        json["kind"] = utf8(enumName(*context.kind));
    if (context.section)
        json["section"] = utf8(*context.section);
    if (context.marketCode)
        json["market"] = utf8(*context.marketCode);
    // A keyword is stored together with its market, and a missing market becomes an empty text
    // instead of a missing key: "notes" in "us" gives {"keyword":"notes","market":"us"}.
    if (context.keyword)
        json["keyword"] = Json{{"keyword", utf8(*context.keyword)}, {"market", utf8(context.marketCode.value_or(""))}};
    if (!context.pickedKeywords.isEmpty()) {
        Json picked = Json::array();
        for (const QString &phrase : context.pickedKeywords)
            picked.push_back(Json{{"keyword", utf8(phrase)}, {"market", utf8(context.marketCode.value_or(""))}});
        json["picked"] = picked;
    }
    // The count is a field of its own in the context, not the size of the array above; 0 leaves
    // the key out.
    if (context.pickedCount > 0)
        json["pickedCount"] = context.pickedCount;
    if (context.chart)
        json["chart"] = utf8(*context.chart);
    return json;
}

// One answer to its end, giving the text of a failure the answer could not store; the
// controller may be gone by then.
QCoro::Task<std::optional<QString>> runAnswer(std::shared_ptr<ChatCalls> calls, QString chatId, ChatMode mode,
                                              std::shared_ptr<CancelToken> token,
                                              std::function<void(AnswerProgress)> progress)
{
    // The parameters are taken by value, so the coroutine's frame keeps the calls and the token
    // alive while it waits. A thrown failure becomes a returned text, which the continuation in
    // startAnswer handles along with the normal end.
    try {
        co_await calls->answer(std::move(chatId), mode, std::move(token), std::move(progress));
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

} // namespace

// Ids go before names: the reference is first compared exactly with the app's id and store id, and
// only if no app matches is it taken as a name. Trimming and lower case apply to that second pass
// alone, so " NOTES " finds an app named "Notes", while an id with a space around it matches no
// id.
std::optional<TrackedApp> findAppByRef(const QHash<QString, TrackedApp> &apps, const QString &reference)
{
    for (const TrackedApp &app : apps)
        if (app.id == reference || (app.storeId && *app.storeId == reference))
            return app;
    const QString wanted = reference.trimmed().toLower();
    std::optional<TrackedApp> named;
    for (const TrackedApp &app : apps) {
        if (app.name.toLower() != wanted)
            continue;
        if (named)
            return std::nullopt; // two of that name: neither is meant
        named = app;
    }
    return named;
}

// Falls back to the reference itself, so the caller has a text to show for an unknown app and also
// for a name that two apps share.
QString appNameByRef(const QHash<QString, TrackedApp> &apps, const QString &reference)
{
    const auto app = findAppByRef(apps, reference);
    return app ? app->name : reference;
}

ChatPanelPrefs readChatPanelPrefs(const PreferencesAccess &preferences)
{
    ChatPanelPrefs prefs;
    prefs.chatId = preferences.textValue(chatKey);
    prefs.open = preferences.boolValue(chatOpenKey).value_or(false);
    // Zero and NaN are turned away too: 0, -20 and infinity leave the width unset, 360.5 is kept.
    const auto width = preferences.realValue(chatWidthKey);
    // Another type, a negative or endless width is no width: the frame's default.
    if (width && std::isfinite(*width) && *width > 0)
        prefs.width = width;
    return prefs;
}

// Each call may be missing, so each is tested before use and a controller without calls can still
// be built. Present values are read as well as watched, because the watchers report only later
// changes.
ChatController::ChatController(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    m_registry.registerReactiveFields({&panelOpen, &panelWidth, &openChatId, &unreadChats, &answeringChatId,
                                       &answerProgress, &chats, &chatMode, &screenContext, &messages, &proposals,
                                       &readiness, &applyingProposals, &appsById, &modeCost, &listingChecks,
                                       &servedStores});
    // A default ChatReadiness is off, which canSend and retryAnswer refuse. Without a readiness
    // call nothing here would replace it, so the state is set to ready.
    if (!m_services.calls || !m_services.calls->readiness)
        readiness.set(ChatReadiness{QString(), EChatReadiness::ready});
    // The fields are set directly, since openChat and setChatPanelOpen would write back the values
    // just read. The chat's messages are not loaded here; the first reloadChatList does that, or
    // moves to the newest chat if the stored one is gone.
    if (m_services.preferences) {
        const ChatPanelPrefs prefs = readChatPanelPrefs(*m_services.preferences);
        panelOpen.set(prefs.open);
        openChatId.set(prefs.chatId);
        panelWidth.set(prefs.width);
    }
    refreshChatMode();
    refreshReadiness();
    refreshServedStores();
    // The controller is the context, so the callbacks end with it; the isDisposed test covers the
    // time between dispose and destruction.
    if (m_services.calls && m_services.calls->watchSettings)
        m_services.calls->watchSettings(this, [this] {
            if (isDisposed())
                return;
            refreshChatMode();
            refreshReadiness();
            refreshServedStores();
        });
    if (m_services.calls && m_services.calls->watchSources)
        m_services.calls->watchSources(this, [this] {
            if (!isDisposed())
                refreshServedStores();
        });
    // The empty continuation lets the reload run on without being awaited; reloadApps reports its
    // own failures.
    if (m_services.calls && m_services.calls->watchApps)
        m_services.calls->watchApps(this, [this] {
            if (!isDisposed())
                QCoro::connect(reloadApps(), this, [] {});
        });
    if (m_services.calls && m_services.calls->listApps)
        QCoro::connect(reloadApps(), this, [] {});
    if (m_services.calls && m_services.calls->currentTasks)
        tasks.set(m_services.calls->currentTasks());
    if (m_services.calls && m_services.calls->watchTasks)
        m_services.calls->watchTasks(this, [this](QList<TaskRecord> list) {
            if (!isDisposed())
                tasks.set(std::move(list));
        });
    if (m_services.calls && m_services.calls->watchChanges)
        m_services.calls->watchChanges(this, [this] {
            if (!isDisposed())
                QCoro::connect(reloadChatList(), this, [] {});
        });
    if (m_services.calls && m_services.calls->listChats)
        QCoro::connect(reloadChatList(), this, [] {});
    // Takes the present screen first and follows it from then on. sendChatMessage reads this field
    // for the context stored with a question.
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

// May be called more than once, as the destructor calls it again. The answer is stopped before the
// registry is disposed, because stopChatAnswer resets answeringChatId only while the registry
// still lives.
void ChatController::dispose()
{
    if (m_registry.isDisposed())
        return;
    stopChatAnswer();
    m_registry.dispose();
}

// A token that is held but already cancelled counts as not running, so a new question need not
// wait until the old answer has wound down.
bool ChatController::answerRunning() const
{
    return m_runningAnswer && !m_runningAnswer->isCancelled();
}

// The token decides: a null one clears the running state whatever chatId says. With a token, the
// given id is used, then the open chat's, then the empty text, so answeringChatId is left with a
// value.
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
    // The member is emptied before the cancel, so code that the cancel sets off already finds no
    // answer running. The answer itself is not awaited; its continuation in startAnswer still runs
    // later and recognises by the token that it is no longer the current one.
    if (auto token = std::exchange(m_runningAnswer, nullptr))
        token->cancel();
    if (!m_registry.isDisposed())
        answeringChatId.set(std::nullopt);
}

// Works on a copy and sets the whole set back; an id that is not unread leaves the field
// untouched.
void ChatController::markChatRead(const std::optional<QString> &chatId)
{
    if (!chatId || !unreadChats.value().contains(*chatId))
        return;
    QSet<QString> unread = unreadChats.value();
    unread.remove(*chatId);
    unreadChats.set(unread);
}

// One answer runs at a time for the whole controller, so a question in another chat is refused as
// well while one is running. Text of spaces alone counts as empty.
bool ChatController::canSend(const QString &text) const
{
    return m_services.calls && !text.trimmed().isEmpty() && readiness.value().state == EChatReadiness::ready &&
        !answerRunning() && !isDisposed();
}

void ChatController::showFailure(const QString &text) const
{
    if (m_services.showError && !m_registry.isDisposed())
        m_services.showError(text);
}

// The read finishes before the field is set, so a call that throws leaves the earlier value in
// place and only shows its text. An empty function changes nothing.
template <typename Field, typename Read>
void ChatController::setFromCall(Field &field, const Read &read)
{
    if (!read)
        return;
    try {
        field.set(read());
    } catch (const std::exception &error) {
        showFailure(QString::fromUtf8(error.what()));
    }
}

void ChatController::openChat(const std::optional<QString> &chatId)
{
    // Raising both counters outdates the loads and listing checks still waiting, and the fields
    // are emptied at once so that the previous chat's content does not stand under the new id.
    // Forgetting m_failedChat lets a chat chosen again report its failure again.
    ++m_loadGeneration;
    ++m_checkGeneration;
    m_failedChat.reset();
    messages.set({});
    proposals.set({});
    listingChecks.set({});
    // With the panel closed the chat stays unread, and setChatPanelOpen clears the mark when the
    // user opens it.
    if (panelOpen.value())
        markChatRead(chatId);
    if (openChatId.set(chatId))
        rememberOpenChat(chatId);
    QCoro::connect(loadChatMessages(), this, [] {});
}

// Reads the open chat again without emptying the fields first. It compares m_loadGeneration but
// does not raise it, so a reload of the same chat does not outdate another one; openChat does.
QCoro::Task<void> ChatController::loadChatMessages()
{
    const std::optional<QString> chatId = openChatId.value();
    if (!m_services.calls || !m_services.calls->loadChat || !chatId)
        co_return;
    // Both the counter and the id are compared after the wait. Opening A, B and A again gives the
    // same id but a counter two higher, so the first load of A is dropped; sendChatMessage changes
    // the id without the counter, and there the id tells.
    const quint64 generation = m_loadGeneration;
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    std::optional<ChatWithMessages> loaded;
    // The handler only notes the text, because the controller must be tested before showFailure
    // touches its members.
    std::optional<QString> failure;
    try {
        loaded = co_await calls->loadChat(*chatId);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Another chat was chosen meanwhile: this load is not shown.
    if (!self || self->isDisposed() || m_loadGeneration != generation || openChatId.value() != chatId)
        co_return;
    if (failure) {
        // One notice per chat that does not read, however often it is read again.
        if (m_failedChat != chatId)
            showFailure(*failure);
        m_failedChat = chatId;
        co_return;
    }
    m_failedChat.reset();
    // A chat that does not exist is no failure: the fields stay as they are, and reloadChatList
    // chooses another chat once the list lacks it.
    if (!loaded)
        co_return;
    messages.set(std::move(loaded->messages));
    proposals.set(std::move(loaded->proposals));
    co_await refreshListingChecks();
}

// Checks the open chat's proposed listings one after another and publishes the outcomes together,
// so a failure or a newer run leaves the earlier listingChecks standing.
QCoro::Task<void> ChatController::refreshListingChecks()
{
    if (!m_services.calls || !m_services.calls->checkProposedListing)
        co_return;
    const quint64 generation = ++m_checkGeneration;
    // The proposals are copied out because the field can be replaced during the waits below.
    // Rejected and failed ones are still checked; applied and invalid ones are not.
    std::vector<ChatProposal> checked;
    for (const ChatProposal &proposal : proposals.value())
        if (proposal.actionName == QLatin1String("listing_save") && proposal.state != EChatProposalState::applied &&
            proposal.state != EChatProposalState::invalid)
            checked.push_back(proposal);
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    QMap<QString, ListingCheckOutcome> outcomes;
    for (const ChatProposal &proposal : checked) {
        std::optional<QString> failure;
        try {
            outcomes.insert(proposal.id, co_await calls->checkProposedListing(proposal.arguments));
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self || self->isDisposed() || m_checkGeneration != generation)
            co_return;
        if (failure) {
            showFailure(*failure);
            co_return;
        }
    }
    listingChecks.set(std::move(outcomes));
}

// The entry in applyingProposals is both what the panel shows and the lock: it is set before the
// first wait, so a second call for the same id returns at once. Different proposals may run side
// by side.
QCoro::Task<void> ChatController::applyChatProposal(QString proposalId)
{
    if (!m_services.calls || !m_services.calls->applyProposal || applyingProposals.value().contains(proposalId))
        co_return;
    QMap<QString, QString> applying = applyingProposals.value();
    applying.insert(proposalId, QString());
    applyingProposals.set(applying);
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    // Progress may arrive after the controller is gone or the entry removed; without the contains
    // test a late step would put the entry back and block the proposal.
    auto progress = [self, proposalId](std::optional<int> done, std::optional<int> total, std::optional<QString> text) {
        if (!self || self->isDisposed() || !self->applyingProposals.value().contains(proposalId))
            return;
        // A text goes before the numbers. Without one, 3 of 10 shows "3/10"; a missing number or a
        // total below 1 shows nothing.
        QString shown;
        if (text && !text->isEmpty())
            shown = *text;
        else if (done && total && *total >= 1)
            shown = QString::number(*done) + QLatin1Char('/') + QString::number(*total);
        QMap<QString, QString> now = self->applyingProposals.value();
        now.insert(proposalId, shown);
        self->applyingProposals.set(now);
    };
    std::optional<QString> failure;
    try {
        co_await calls->applyProposal(proposalId, progress);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || self->isDisposed())
        co_return;
    if (failure)
        showFailure(*failure);
    // The map is read again instead of reusing the copy made before the wait, which would undo the
    // entries other proposals added or removed meanwhile.
    QMap<QString, QString> left = applyingProposals.value();
    left.remove(proposalId);
    applyingProposals.set(left);
}

void ChatController::refreshReadiness()
{
    if (!m_services.calls)
        return;
    setFromCall(readiness, m_services.calls->readiness);
    // The cost is refreshed only after watchModeCost has asked for it once.
    if (m_modeCostWatched)
        setFromCall(modeCost, m_services.calls->modeCost);
    setFromCall(paidSourceStores, m_services.calls->paidSourceStores);
}

// The first call reads the cost and turns on its refresh in refreshReadiness; later calls do
// nothing.
void ChatController::watchModeCost()
{
    if (m_modeCostWatched)
        return;
    m_modeCostWatched = true;
    if (m_services.calls)
        setFromCall(modeCost, m_services.calls->modeCost);
}

void ChatController::refreshServedStores()
{
    if (m_services.calls)
        setFromCall(servedStores, m_services.calls->servedStores);
}

// Replaces the whole map after a successful read; on a failure the apps listed before stay.
QCoro::Task<void> ChatController::reloadApps()
{
    if (!m_services.calls || !m_services.calls->listApps)
        co_return;
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    std::optional<std::vector<TrackedApp>> listed;
    std::optional<QString> failure;
    try {
        listed = co_await calls->listApps();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || self->isDisposed())
        co_return;
    if (failure) {
        showFailure(*failure);
        co_return;
    }
    QHash<QString, TrackedApp> byId;
    for (const TrackedApp &app : *listed)
        byId.insert(app.id, app);
    appsById.set(std::move(byId));
}

// Gives true once the question is stored and its answer started, not when the answer is complete.
// If the controller goes during the wait, the result still tells whether the text was stored, but
// no answer starts.
QCoro::Task<bool> ChatController::sendChatMessage(QString text)
{
    if (!canSend(text))
        co_return false;
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    const std::optional<QString> chatId = openChatId.value();
    // Taken before the wait, so the message keeps the screen on which the question was asked.
    const Json context = screenContextForChat(screenContext.value());
    std::optional<ChatMessage> stored;
    std::optional<QString> failure;
    try {
        stored = co_await calls->addUserMessage(chatId, text, context);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || self->isDisposed())
        co_return bool(stored);
    if (failure) {
        if (m_services.showError)
            m_services.showError(*failure);
        co_return false;
    }
    // The stored id differs when no chat was open or the open one was gone. It is set directly, as
    // openChat would empty the messages shown.
    if (openChatId.value() != stored->chatId) {
        openChatId.set(stored->chatId);
        rememberOpenChat(stored->chatId);
    }
    startAnswer(stored->chatId);
    co_return true;
}

// Asks again without storing a new message, under the same conditions as canSend apart from the
// text.
void ChatController::retryAnswer()
{
    if (const auto chatId = openChatId.value();
        chatId && m_services.calls && !answerRunning() && readiness.value().state == EChatReadiness::ready)
        startAnswer(*chatId);
}

void ChatController::startAnswer(const QString &chatId)
{
    auto token = std::make_shared<CancelToken>();
    setRunningAnswer(token, chatId);
    answerProgress.set(AnswerProgress{});
    QPointer<ChatController> self(this);
    // Holding the token lets steps of a stopped answer be dropped, so they do not show as progress
    // of the next one.
    auto progress = [self, token](AnswerProgress step) {
        if (self && !self->isDisposed() && !token->isCancelled())
            self->answerProgress.set(std::move(step));
    };
    // With the controller as context the continuation runs only while it lives, so it may use this
    // directly, unlike the progress callback. The mode is copied here; a later change applies to
    // the next answer.
    QCoro::connect(runAnswer(m_services.calls, chatId, chatMode.value(), token, progress), this,
                   [this, token, chatId](const std::optional<QString> &failure) {
                       if (isDisposed())
                           return;
                       if (failure && m_services.showError)
                           m_services.showError(*failure);
                       const bool stopped = token->isCancelled();
                       // After a stop and a new question the member holds the newer token, and
                       // that answer must stay marked as running.
                       if (m_runningAnswer == token) {
                           m_runningAnswer = nullptr;
                           answeringChatId.set(std::nullopt);
                       }
                       answerProgress.set(std::nullopt);
                       // An answer the user does not see waits with a dot.
                       if (!stopped && (!panelOpen.value() || openChatId.value() != chatId)) {
                           // With the panel open on chat A, an answer ending in chat B marks B; an
                           // answer the user stopped marks nothing.
                           QSet<QString> unread = unreadChats.value();
                           unread.insert(chatId);
                           unreadChats.set(unread);
                       }
                   });
}

// The field changes before the mode is stored, so a failed write is shown but the chosen mode
// still applies to the next answer.
void ChatController::setChatMode(const ChatMode &mode)
{
    if (!chatMode.set(mode) || !m_services.calls || !m_services.calls->storeMode)
        return;
    try {
        m_services.calls->storeMode(mode);
    } catch (const std::exception &error) {
        if (m_services.showError)
            m_services.showError(QString::fromUtf8(error.what()));
    }
}

void ChatController::refreshChatMode()
{
    if (m_services.calls)
        setFromCall(chatMode, m_services.calls->currentMode);
}

QCoro::Task<void> ChatController::reloadChatList()
{
    if (!m_services.calls || !m_services.calls->listChats)
        co_return;
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    // The counter and the open id are noted so that, after the wait, a chat chosen or created
    // meanwhile can be told from one that disappeared.
    const quint64 generation = m_loadGeneration;
    const std::optional<QString> wasOpen = openChatId.value();
    std::optional<std::vector<Chat>> listed;
    std::optional<QString> failure;
    try {
        listed = co_await calls->listChats();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || self->isDisposed())
        co_return;
    if (!listed) {
        if (failure)
            showFailure(*failure);
        co_return;
    }
    chats.set(std::move(*listed));
    // The open chat went (deleted elsewhere): the newest one shows instead. A chat chosen
    // or made while the list was read is kept.
    const auto &list = chats.value();
    // If B was open and the list comes back as C, A, then C is opened; an empty list leaves no
    // chat open. openChat starts its own load, hence the return after it.
    const bool listed_open =
        wasOpen && std::any_of(list.begin(), list.end(), [&](const Chat &chat) { return chat.id == *wasOpen; });
    if (wasOpen && !listed_open && generation == m_loadGeneration && openChatId.value() == wasOpen) {
        openChat(list.empty() ? std::nullopt : std::optional<QString>(list.front().id));
        co_return;
    }
    // A chat opened meanwhile loads by itself.
    if (generation == m_loadGeneration)
        co_await loadChatMessages();
}

QCoro::Task<void> ChatController::deleteChat(QString chatId)
{
    if (!m_services.calls || !m_services.calls->deleteChat)
        co_return;
    // Only an answer in this very chat is stopped; one running in another chat goes on.
    if (answeringChatId.value() == chatId)
        stopChatAnswer();
    markChatRead(chatId);
    // Closed before the deletion, so that a list reload it sets off finds no open chat and does
    // not jump to the newest one.
    if (openChatId.value() == chatId)
        openChat(std::nullopt);
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    std::optional<QString> failure;
    try {
        co_await calls->deleteChat(chatId);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure && self && !self->isDisposed() && m_services.showError)
        m_services.showError(*failure);
}

// The record the call returns is not put into proposals here; the field follows with the next
// loadChatMessages.
QCoro::Task<void> ChatController::rejectChatProposal(QString proposalId)
{
    if (!m_services.calls || !m_services.calls->rejectProposal)
        co_return;
    QPointer<ChatController> self(this);
    std::shared_ptr<ChatCalls> calls = m_services.calls;
    std::optional<QString> failure;
    try {
        co_await calls->rejectProposal(proposalId);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure && self && !self->isDisposed() && m_services.showError)
        m_services.showError(*failure);
}

// With no chat the key is removed, so the next start reads none instead of an old id.
void ChatController::rememberOpenChat(const std::optional<QString> &chatId)
{
    write([chatId](PreferencesAccess &preferences) {
        if (chatId)
            preferences.setText(chatKey, *chatId);
        else
            preferences.remove(chatKey);
    });
}

// A failed write is shown and goes no further, so the fields the callers have already set keep
// their new values. Without preferences the choices last only as long as the controller.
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
    // Opening the panel brings the open chat into view, so its unread mark goes.
    if (open)
        markChatRead(openChatId.value());
    write([open](PreferencesAccess &preferences) { preferences.setBool(chatOpenKey, open); });
}

// No width removes the key, and the next start then falls back to the frame's default.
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
