// Sending in the chat's controller: the message stored, the answer run over the
// answer's world, the unread mark, a stop and a failed send.
#include "app/ai/chat/chat_modes.h"
#include "app/ai/chat/chat_service_rows.h"
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "tests/app/core/secrets/empty_credential_store.h"
#include "tests/app/sources/fake_store.h"
#include "tests/app/ai/chat/answer_world.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct SendingWorld : AnswerWorld
{
    // Uses the base's home, which is ready because a base class is constructed before the members
    // of the class derived from it.
    std::shared_ptr<PreferenceStore> prefsStore = std::make_shared<PreferenceStore>(
        PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName))));
    PreferencesAccess preferences{prefsStore};
    ScreenContextHolder screen;
    QStringList errors;
    int listings = 0;
    // Declared last so that it is destroyed first, while the preferences, the screen context and
    // the error list it points to still exist.
    std::unique_ptr<ChatController> chat;

    SendingWorld()
    {
        // Only the calls named below are replaced; the rest stay as ChatCalls makes them.
        auto calls = std::make_shared<ChatCalls>();
        calls->addUserMessage = AddUserMessageUseCase{&store};
        calls->deleteChat = DeleteChatUseCase{&store};
        // This lambda is a coroutine that uses its captured pointer after a suspension. The
        // capture lives in the lambda object, not in the coroutine's frame, so the stored function
        // has to outlive the task. The count goes up before the read, so it counts reloads begun.
        calls->listChats = [this]() -> QCoro::Task<std::vector<Chat>> {
            ++listings;
            co_return co_await store.listChats();
        };
        calls->watchChanges = [this](QObject *context, std::function<void()> changed) {
            auto *stream = new ChatChangeStream(store, context);
            // With context as the receiver, Qt drops the connection when that object is destroyed,
            // and the callback can't run into a controller that is gone.
            QObject::connect(stream, &ChatChangeStream::chatsChanged, context, [changed] { changed(); });
        };
        calls->rejectProposal = RejectChatProposalUseCase{&store};
        // Not a coroutine itself: it hands on the task of answerChat, and services() is called
        // anew for each answer.
        calls->answer = [this](QString chatId, ChatMode mode, std::shared_ptr<CancelToken> cancel,
                               std::function<void(AnswerProgress)> progress) {
            return answerChat(services(), std::move(chatId), mode, std::move(cancel), std::move(progress));
        };
        ChatController::Services s;
        s.preferences = &preferences;
        s.screenContext = &screen;
        s.showError = [this](const QString &text) { errors << text; };
        s.calls = calls;
        chat = std::make_unique<ChatController>(std::move(s));
    }
    // Waits until the message is stored or refused, not for the answer, which goes on in the
    // background. Tests that need the answer spin for it.
    bool send(const QString &text) { return awaitTask(chat->sendChatMessage(text)); }
    std::vector<ChatMessage> messagesOf(const QString &id) { return awaitTask(store.messagesOf(id)); }
};

} // namespace

TEST(ChatSending, ASentMessageOpensItsChatAndGetsItsAnswer)
{
    SendingWorld w;
    w.chat->setChatPanelOpen(true);
    ScreenContext context;
    context.appId = QStringLiteral("a1");
    context.appName = QStringLiteral("Fitness Pro");
    context.marketCode = QStringLiteral("us");
    w.screen.context().set(context);
    // A held reply keeps the answer in its first round, which gives the test time to look at the
    // running state and then stop it.
    AiStandIn::Reply held;
    held.hold = true;
    w.rounds({held});
    ASSERT_TRUE(w.send(QStringLiteral("How is it doing?")));
    const QString id = w.chat->openChatId.value().value_or(QString());
    ASSERT_FALSE(id.isEmpty());
    // The id of the open chat is also written to the preferences, from where a later start takes
    // it.
    EXPECT_EQ(w.preferences.textValue(QStringLiteral("chat")), id);
    EXPECT_EQ(w.chat->answeringChatId.value(), id);
    ASSERT_TRUE(spinUntil([&] { return w.ai.requests().size() == 1; }));
    EXPECT_EQ(w.chat->answerProgress.value()->round, 1);
    EXPECT_FALSE(w.chat->canSend(QStringLiteral("more"))); // one answer at a time
    EXPECT_EQ(
        sqliteShell(w.database.filePath(), "SELECT payload FROM d_b_chat_message_items WHERE chat_id = '" + id + "'"),
        R"({"appId":"a1","appName":"Fitness Pro","market":"us"})");
    // Stopping ends the held answer and stores nothing.
    w.chat->stopChatAnswer();
    // Stopping is a request; the run is over when its progress has become empty. The one message
    // left is the user's question.
    ASSERT_TRUE(spinUntil([&] { return !w.chat->answerProgress.value().has_value(); }));
    EXPECT_EQ(w.messagesOf(id).size(), 1u);
    EXPECT_TRUE(w.chat->unreadChats.value().isEmpty());

    // Retry answers the same question; the open chat's answer is read at once.
    w.rounds({modelSays(answerWith(Json::array(), "Doing well."))});
    w.chat->retryAnswer();
    // Both conditions are needed: the stored row alone does not say that the controller has
    // finished its own work after it, such as clearing answeringChatId.
    ASSERT_TRUE(spinUntil([&] { return w.messagesOf(id).size() == 2 && !w.chat->answerRunning(); }));
    EXPECT_EQ(w.messagesOf(id)[1].content, "Doing well.");
    EXPECT_TRUE(w.chat->unreadChats.value().isEmpty());
    EXPECT_FALSE(w.chat->answeringChatId.value().has_value());
}

TEST(ChatSending, AnAnswerThatComesWhileThePanelIsShutIsUnread)
{
    SendingWorld w;
    w.rounds({modelSays(answerWith(Json::array(), "Here it is."))});
    w.chat->setChatPanelOpen(true);
    ASSERT_TRUE(w.send(QStringLiteral("Question")));
    // The panel is open for the send and shut before the answer is waited for. Whether an answer
    // counts as read is decided by the panel at the time it comes, not at the time of the
    // question.
    w.chat->setChatPanelOpen(false);
    const QString id = *w.chat->openChatId.value();
    ASSERT_TRUE(spinUntil([&] { return w.chat->unreadChats.value().contains(id); }));
    EXPECT_EQ(w.messagesOf(id).size(), 2u);
    // Opening the panel on the chat that is already open is enough to mark it as read.
    w.chat->setChatPanelOpen(true);
    EXPECT_TRUE(w.chat->unreadChats.value().isEmpty());
}

TEST(ChatSending, AFailedSendStoresNothingAndKeepsTheOpenChat)
{
    SendingWorld w;
    // The refusal comes from the database itself, and its text has to reach the notice. The last
    // check joins two counts as text, so "11" means one chat and one message, not eleven.
    sqliteShell(w.database.filePath(),
                "CREATE TRIGGER refuse BEFORE INSERT ON d_b_chat_message_items BEGIN SELECT RAISE(ABORT, 'disk full'); "
                "END");
    // Taken before the send, so the check compares with the state as it was and does not assume
    // which chat, if any, is open.
    const auto before = w.chat->openChatId.value();
    EXPECT_FALSE(w.send(QStringLiteral("Will it stay?")));
    EXPECT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.value(0).contains("disk full"));
    EXPECT_EQ(w.chat->openChatId.value(), before);
    EXPECT_FALSE(w.chat->answerRunning());
    // No request may go out for a question that was not stored.
    EXPECT_TRUE(w.ai.requests().isEmpty());
    // Only the world's own first chat and message are in the file.
    EXPECT_EQ(sqliteShell(w.database.filePath(),
                          "SELECT (SELECT COUNT(*) FROM d_b_chat_items) || "
                          "(SELECT COUNT(*) FROM d_b_chat_message_items)"),
              "11");
}

TEST(ChatSending, BlankTextIsNotSent)
{
    SendingWorld w;
    // canSend and the send itself are both checked, because a caller can reach sendChatMessage
    // without asking canSend first.
    for (const QString &text : {QString(), QStringLiteral("   "), QStringLiteral("\n\t")}) {
        EXPECT_FALSE(w.chat->canSend(text));
        EXPECT_FALSE(w.send(text));
    }
    EXPECT_EQ(sqliteShell(w.database.filePath(), "SELECT COUNT(*) FROM d_b_chat_message_items"), "1");
}

TEST(ChatSending, AnOpenChatThatIsGoneStartsANewOne)
{
    SendingWorld w;
    w.rounds({modelSays(answerWith(Json::array(), "ok"))});
    // The open chat is set directly and then deleted in the store behind the controller's back, so
    // the controller still holds an id that no row has.
    w.chat->openChatId.set(w.chatId);
    awaitTask(w.store.deleteChat(w.chatId));
    ASSERT_TRUE(w.send(QStringLiteral("Still there?")));
    const QString id = *w.chat->openChatId.value();
    EXPECT_NE(id, w.chatId);
    EXPECT_EQ(w.preferences.textValue(QStringLiteral("chat")), id);
    // The answer is waited out so that it does not run on while the world is being taken down.
    ASSERT_TRUE(spinUntil([&] { return !w.chat->answerRunning(); }));
}

TEST(ChatSending, TheContainersChatCallsStoreAndReportAnAnswerThatCannotRun)
{
    // The chat rows alone: the message is stored, and an answer without the AI's
    // services is one error notice, not a crash.
    ScopedHome home;
    ServiceSeeds seeds;
    addChatRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    // A factory builds its object on request, so the readiness replaced further down belongs to
    // the calls made for this test.
    ASSERT_EQ(container->kindOf<ChatCalls>(), ServiceKind::factory);
    std::shared_ptr<PreferenceStore> prefs = std::make_shared<PreferenceStore>(
        PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName))));
    PreferencesAccess preferences{prefs};
    QStringList errors;
    {
        ChatController::Services s;
        s.preferences = &preferences;
        s.showError = [&errors](const QString &text) { errors << text; };
        s.calls = container->make<ChatCalls>();
        // The fresh settings have the AI off; this answer is to fail later, at its services.
        EXPECT_EQ(s.calls->readiness().state, EChatReadiness::off);
        // With the AI reported as off, the send would not get as far as the answer. Reporting it
        // as ready moves the failure to the point where the answer looks for its services.
        s.calls->readiness = [] { return ChatReadiness{QStringLiteral("Stand-in"), EChatReadiness::ready}; };
        ChatController chat(std::move(s));
        ASSERT_TRUE(awaitTask(chat.sendChatMessage(QStringLiteral("Hello"))));
        ASSERT_TRUE(spinUntil([&] { return !chat.answerRunning(); }));
        EXPECT_EQ(errors.size(), 1);
        const QString file = container->resolve<LocalDatabase>().filePath();
        // The failure of the answer does not take the question with it: the message was stored
        // before the answer began.
        EXPECT_EQ(sqliteShell(file, "SELECT content FROM d_b_chat_message_items"), "Hello");
    }
    // The inner block has ended the controller by now, so it no longer uses services of the
    // container while they are being disposed.
    awaitTask(container->disposeAll());
}

TEST(ChatSending, TheSwitchesComeBackPerModelAndABadStoreIsANotice)
{
    // An unreadable text does not stop the start: the controller falls back to both switches on
    // and shows one notice. An absent text is an ordinary first start and shows none.
    const struct
    {
        const char *name;
        std::optional<QString> stored; // "chatModes" before the start
        ChatMode atStart;
        int notices;
    } cases[] = {
        {"nothing stored", std::nullopt, ChatMode{true, true}, 0},
        {"stored for the model", R"({"main/m1":{"expert":false,"tools":true}})", ChatMode{false, true}, 0},
        {"unreadable", "{oops", ChatMode{true, true}, 1},
    };
    for (const auto &c : cases) {
        ScopedHome home;
        const QString prefsFile = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
        auto prefs = std::make_shared<PreferenceStore>(PreferenceStore::load(prefsFile));
        PreferencesAccess preferences{prefs};
        if (c.stored)
            preferences.setText(QStringLiteral("chatModes"), *c.stored);
        AppSettings settings;
        settings.aiSmart = AiRoleChoice{QStringLiteral("main"), QStringLiteral("m1"), EAiEffort::auto_};
        auto calls = std::make_shared<ChatCalls>();
        // Settings are captured by reference, so changing the model further down changes the key
        // of the next read and the next write. For connection main and model m1 the key is
        // main/m1.
        calls->currentMode = [&] { return chatModeForSmartRole(settings, readChatModes(preferences)); };
        calls->storeMode = [&](const ChatMode &mode) {
            storeChatMode(preferences, chatModesKey(*settings.aiSmart), mode);
        };
        QStringList errors;
        ChatController::Services s;
        s.preferences = &preferences;
        s.showError = [&errors](const QString &text) { errors << text; };
        s.calls = calls;
        ChatController chat(std::move(s));
        EXPECT_EQ(chat.chatMode.value(), c.atStart) << c.name;
        EXPECT_EQ(errors.size(), c.notices) << c.name;
        // The unreadable text stays in the preferences, and the steps below expect that no notice
        // is ever shown.
        if (c.notices)
            continue;
        // Stored under main/m1. The mode differs from every starting mode in the table, so finding
        // it again later can only come from this write.
        chat.setChatMode(ChatMode{true, false});
        // Another model starts from its own default; the first one's mode is kept.
        settings.aiSmart->model = QStringLiteral("m2");
        // The controller does not see the plain assignment above; it reads the mode again only
        // when told to.
        chat.refreshChatMode();
        EXPECT_EQ(chat.chatMode.value(), (ChatMode{true, true})) << c.name;
        settings.aiSmart->model = QStringLiteral("m1");
        chat.refreshChatMode();
        EXPECT_EQ(chat.chatMode.value(), (ChatMode{true, false})) << c.name;
        EXPECT_TRUE(errors.isEmpty()) << c.name;
    }
}

TEST(ChatSending, DeletingTheAnsweringOpenChatStopsItAndLeavesNoRow)
{
    SendingWorld w;
    w.chat->setChatPanelOpen(true);
    AiStandIn::Reply held;
    // The reply never comes by itself, so the answer is sure to be running when its chat is
    // deleted.
    held.hold = true;
    w.rounds({held});
    ASSERT_TRUE(w.send(QStringLiteral("A long question")));
    const QString id = *w.chat->openChatId.value();
    ASSERT_TRUE(spinUntil([&] { return w.ai.requests().size() == 1; }));
    awaitTask(w.chat->deleteChat(id));
    EXPECT_FALSE(w.chat->openChatId.value().has_value());
    // The preference is removed, not set to an empty text, so a later start finds no chat to open.
    EXPECT_FALSE(w.preferences.textValue(QStringLiteral("chat")).has_value());
    // The rows are counted only after the run has ended, since a late write of the answer could
    // bring back a row for the deleted chat.
    ASSERT_TRUE(spinUntil([&] { return !w.chat->answerProgress.value().has_value(); }));
    EXPECT_FALSE(w.chat->unreadChats.value().contains(id));
    EXPECT_EQ(
        sqliteShell(w.database.filePath(), "SELECT COUNT(*) FROM d_b_chat_message_items WHERE chat_id = '" + id + "'"),
        "0");
    // A stop caused by the user's own deletion is not an error and shows no notice.
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST(ChatSending, ARejectThatCannotBeWrittenIsANotice)
{
    SendingWorld w;
    // The state is left at its default, which the last check shows to be proposed.
    ChatProposal p;
    p.id = QStringLiteral("p1");
    p.chatId = w.chatId;
    p.messageId = QStringLiteral("a1");
    p.actionName = QStringLiteral("keywords_star");
    p.updatedAt = QDateTime::currentDateTimeUtc();
    awaitTask(w.store.storeChatMessage(w.chatId, QStringLiteral("a1"), EChatRole::assistant, "Star it", {}, {},
                                       ChatMode{}, {p}, std::nullopt, p.updatedAt));
    // The trigger is added after the proposal is stored and refuses updates alone, so the insert
    // above succeeds and the reject fails.
    sqliteShell(w.database.filePath(),
                "CREATE TRIGGER refuse BEFORE UPDATE ON d_b_chat_proposal_items BEGIN "
                "SELECT RAISE(ABORT, 'read-only'); END");
    // The task ends normally although the write failed: the controller catches the error and turns
    // it into a notice, so awaitTask has nothing to throw.
    awaitTask(w.chat->rejectChatProposal(QStringLiteral("p1")));
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("read-only"));
    EXPECT_EQ(sqliteShell(w.database.filePath(), "SELECT state FROM d_b_chat_proposal_items"), "proposed");
}

TEST(ChatSending, AChatDeletedWhileTheMessageIsSentIsItsOwnNotice)
{
    SendingWorld w;
    // The first list is in: no reload of it is left to find the chat gone.
    ASSERT_TRUE(spinUntil([&] { return w.chat->chats.value().size() == 1; }));
    // Set directly, without openChat, because the test needs only the id under which the next
    // message is sent.
    w.chat->openChatId.set(w.chatId);
    const QString gone = w.chatId;
    // The chat goes after the look-up found it, inside the message's transaction.
    w.store.setBeforeAddHook([gone](SqliteSession &s) {
        s.query(QStringLiteral("DELETE FROM d_b_chat_message_items WHERE chat_id = ?"), {gone});
        s.query(QStringLiteral("DELETE FROM d_b_chat_items WHERE id = ?"), {gone});
    });
    // The ChatGone exception does not leave the controller: the send returns false and the notice
    // shows the exception's own text, once.
    EXPECT_FALSE(w.send(QStringLiteral("Are you there?")));
    EXPECT_EQ(w.errors, QStringList{"The chat " + gone + " is gone"});
    // Once the list is read again, the gone chat gives way to a new one.
    awaitTask(w.chat->reloadChatList());
    EXPECT_EQ(w.chat->openChatId.value(), std::nullopt);
    EXPECT_FALSE(w.chat->answerRunning());
    // The hook deleted the world's own first message too, so here the table is empty, not at 1.
    EXPECT_EQ(sqliteShell(w.database.filePath(), "SELECT COUNT(*) FROM d_b_chat_message_items"), "0");
}

TEST(ChatSending, TheChatListFollowsTheStoreOnceATurn)
{
    SendingWorld w;
    ASSERT_TRUE(spinUntil([&] { return w.chat->chats.value().size() == 1; }));
    // The listings made so far are the baseline, since the controller has already read the list at
    // least once at its start.
    const int before = w.listings;
    // Five changes in one turn make one reload.
    for (int i = 0; i < 5; ++i)
        emit w.store.changed(w.chatId);
    ASSERT_TRUE(spinUntil([&] { return w.listings == before + 1; }));
    // Gives a second reload that might be queued the chance to run; otherwise the count could be
    // right only because it was read too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.listings, before + 1);
    // A new chat, an hour on, comes first in the list.
    auto previous = setAppClock(std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc().addSecs(3600)));
    w.rounds({modelSays(answerWith(Json::array(), "ok"))});
    const bool sent = w.send(QStringLiteral("A second chat"));
    // The clock goes back before the assertion, because a failed ASSERT leaves the test at once
    // and would leave the moved clock in place for the tests after it.
    setAppClock(previous);
    ASSERT_TRUE(sent);
    const QString second = *w.chat->openChatId.value();
    ASSERT_TRUE(spinUntil([&] { return w.chat->chats.value().size() == 2; }));
    EXPECT_EQ(w.chat->chats.value().front().id, second);
    ASSERT_TRUE(spinUntil([&] { return !w.chat->answerRunning(); }));
}

TEST(ChatSending, TheOpenChatAndThePanelComeBackAfterARestart)
{
    SendingWorld w;
    w.chat->setChatPanelOpen(true);
    w.chat->setChatPanelWidth(420);
    w.chat->openChat(w.chatId);
    const QString file = w.home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    QProcess jq;
    // jq reads the file from outside the program, which shows that the values are on disk and not
    // just in memory. Its join turns true and 420 into text, giving the id, true and 420 with
    // commas between.
    jq.start(
        QStringLiteral("jq"),
        {QStringLiteral("-r"), QStringLiteral("[.chat.value, .chatOpen.value, .chatWidth.value] | join(\",\")"), file});
    ASSERT_TRUE(jq.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(jq.readAllStandardOutput()).trimmed(), w.chatId + QStringLiteral(",true,420"));

    // A new controller over the same home: the same chat, open, at its width.
    auto prefs = std::make_shared<PreferenceStore>(PreferenceStore::load(file));
    // A second store loaded from the same file stands for the restart; sharing w's store would
    // show nothing about what was saved.
    PreferencesAccess again{prefs};
    ChatController::Services s;
    s.preferences = &again;
    auto calls = std::make_shared<ChatCalls>();
    // The list and the messages still come from the first world's store, so only the preferences
    // are read afresh.
    calls->listChats = ListChatsUseCase{&w.store};
    calls->loadChat = ChatWithMessagesUseCase{&w.store};
    s.calls = calls;
    ChatController restarted(std::move(s));
    EXPECT_TRUE(restarted.panelOpen.value());
    EXPECT_EQ(restarted.panelWidth.value(), 420.0);
    EXPECT_EQ(restarted.openChatId.value(), w.chatId);
    // The panel and the id are there as soon as the controller is built, but the messages are
    // loaded by a task and have to be waited for.
    ASSERT_TRUE(spinUntil([&] { return restarted.messages.value().size() == 1; }));
    EXPECT_EQ(restarted.messages.value().front().content, QStringLiteral("How is my app doing?"));
}

TEST(ChatSending, TheModeCostFollowsTheTrackedApps)
{
    // The store rules of a store come into the cost once an app of it is tracked.
    ScopedHome home;
    ServiceSeeds seeds;
    addChatRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    {
        ChatController::Services s;
        // Neither preferences nor an error callback is given; this test needs only the calls.
        s.calls = container->make<ChatCalls>();
        ChatController chat(std::move(s));
        // The cost is followed only after this call, and it starts with the value for no tracked
        // apps.
        chat.watchModeCost();
        EXPECT_EQ(chat.modeCost.value(), estimateModeCost({}));
        TrackedApp app;
        app.id = QStringLiteral("a1");
        app.store = EStore::googlePlay;
        app.name = QStringLiteral("Fitness Pro");
        app.markets = {QStringLiteral("gp-us")};
        app.since = QDateTime::fromSecsSinceEpoch(100);
        // The app goes in through the container's own repository, so the controller has to learn
        // of it from there; the test never tells it.
        awaitTask(container->resolve<AppsRepository>().addApp(app));
        const ModeCost withApp = estimateModeCost({app});
        // Guards the check after it: if the app added nothing to the cost, the old value would
        // already match and the wait would pass without any update.
        ASSERT_GT(withApp.expertTokens, estimateModeCost({}).expertTokens);
        EXPECT_TRUE(spinUntil([&] { return chat.modeCost.value() == withApp; }));
    }
    awaitTask(container->disposeAll());
}

TEST(ChatSending, TheServedStoresFollowTheModulesAndTheSettings)
{
    // The store module serves App Store and Google Play once it loads; a module that no
    // longer reads leaves nothing served though the settings still route to it, and the
    // settings without the module leave nothing served either.
    ScopedHome home;
    // The module is copied into the test's home because its manifest is overwritten below, and the
    // shared fixture must stay as it is.
    const QString folder = home.filePath(QStringLiteral("python-store"));
    QDir().mkpath(folder);
    const QDir fixture(fixtureModule(QStringLiteral("python-store")));
    for (const char *name : {"quorvel-module.json", "store_module.py"})
        ASSERT_TRUE(QFile::copy(fixture.filePath(name), QDir(folder).filePath(name)));
    AppSettings settings = settingsWithModule(AppSettings{}, {"python-store", folder, {}, std::nullopt},
                                              readModuleFolder(folder), QDateTime::currentDateTimeUtc());
    {
        QFile file(home.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    }
    ServiceSeeds seeds;
    // An empty credential store keeps the test away from the real one of the machine it runs on.
    seeds.makeCredentialStore = [] { return emptyCredentialStore(); };
    addSourceSeeds(seeds);
    addChatRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    {
        ChatController::Services s;
        s.calls = container->make<ChatCalls>();
        ChatController chat(std::move(s));
        const std::set<EStore> both{EStore::appStore, EStore::googlePlay};
        EXPECT_EQ(chat.servedStores.value(), both);

        // The module's folder goes bad and the module loads again: a change of the
        // sources alone, the settings as they were.
        {
            // Again the block matters: the broken text has to be on disk before the module is
            // loaded again.
            QFile manifest(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
            ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
            manifest.write("{ not a manifest");
        }
        // The served stores are already empty when the reload's task is done, so this check needs
        // no spin. The change of settings at the end reaches the controller later and does.
        awaitTask(container->resolve<ModuleManager>().reloadModule(QStringLiteral("python-store")));
        EXPECT_TRUE(chat.servedStores.value().empty());

        // Back again, then taken out of the settings.
        ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("quorvel-module.json"))));
        // QFile::copy does not overwrite an existing file, which is why the broken manifest is
        // removed first.
        ASSERT_TRUE(QFile::copy(fixture.filePath("quorvel-module.json"),
                                QDir(folder).filePath(QStringLiteral("quorvel-module.json"))));
        awaitTask(container->resolve<ModuleManager>().reloadModule(QStringLiteral("python-store")));
        EXPECT_EQ(chat.servedStores.value(), both);
        // A copy is changed and saved, which leaves the module's folder intact: this time the
        // settings are the only thing that differs.
        AppSettings without = settings;
        without.modules.clear();
        awaitTask(container->resolve<SettingsStore>().saveSettings(without));
        EXPECT_TRUE(spinUntil([&] { return chat.servedStores.value().empty(); }));
    }
    awaitTask(container->disposeAll());
}
