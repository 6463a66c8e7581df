/*
 * Checks the chat controller against a real preference store and a screen context holder, both
 * owned by a fixture. Each test writes preferences or context first, starts a controller from them
 * and then reads its reactive values, so what is picked up at the start is told apart from what is
 * followed later. Calls on the controller are checked on both sides: the value it shows and the
 * entry left in the store.
 */
#include "app/core/controllers/chat_controller.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/tasks/cancel_token.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Fixture
{
    ScopedHome home;
    std::shared_ptr<PreferenceStore> store = std::make_shared<PreferenceStore>(
        PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName))));
    PreferencesAccess preferences{store};
    ScreenContextHolder screen;
    QStringList errors;

    // The error callback captures this fixture and the services point into it, so the fixture has
    // to outlive the controller. The tests declare it first, which destroys it last.
    std::unique_ptr<ChatController> start()
    {
        return std::make_unique<ChatController>(
            ChatController::Services{&preferences, &screen, [this](const QString &text) { errors << text; }, nullptr});
    }
};

} // namespace

TEST(ChatController, StartsFromThePanelPreferences)
{
    Fixture f;
    {
        const auto chat = f.start();
        EXPECT_FALSE(chat->panelOpen.value());
        EXPECT_FALSE(chat->panelWidth.value());
        EXPECT_FALSE(chat->openChatId.value());
    }
    f.store->setBool("chatOpen", true);
    f.store->setReal("chatWidth", 412.0);
    f.store->setText("chat", "c7");
    const auto chat = f.start();
    EXPECT_TRUE(chat->panelOpen.value());
    EXPECT_EQ(chat->panelWidth.value(), 412.0);
    EXPECT_EQ(chat->openChatId.value(), QStringLiteral("c7"));

    // A width of another type or below zero is none.
    for (const auto &bad : {std::function<void()>([&] { f.store->setText("chatWidth", "wide"); }),
                            std::function<void()>([&] { f.store->setReal("chatWidth", -3); })}) {
        bad();
        // A new controller is started for each bad entry so that the stored width is read afresh:
        // neither the text "wide" nor -3 may come through as a width.
        EXPECT_FALSE(f.start()->panelWidth.value());
    }
}

TEST(ChatController, OpeningThePanelReadsTheOpenChatAndStoresTheFlag)
{
    Fixture f;
    f.store->setText("chat", "c1");
    const auto chat = f.start();
    chat->unreadChats.set({"c1", "c2"});
    chat->setChatPanelOpen(true);
    // The open chat is c1, so opening the panel takes c1 out of {c1, c2} and leaves c2 unread.
    EXPECT_EQ(chat->unreadChats.value(), QSet<QString>{"c2"});
    EXPECT_EQ(f.store->boolValue("chatOpen"), true);
    chat->toggleChatPanel();
    EXPECT_FALSE(chat->panelOpen.value());
    EXPECT_EQ(f.store->boolValue("chatOpen"), false);
    chat->markChatRead(std::nullopt);
    chat->markChatRead(QStringLiteral("unknown"));
    EXPECT_EQ(chat->unreadChats.value(), QSet<QString>{"c2"});
    chat->setChatPanelWidth(380.5);
    EXPECT_EQ(f.store->realValue("chatWidth"), 380.5);
    // None takes the key away (the default width); the same width again is still stored.
    chat->setChatPanelWidth(std::nullopt);
    EXPECT_FALSE(f.store->contains("chatWidth"));
    EXPECT_FALSE(chat->panelWidth.value());
    // Setting the value directly does not go through setChatPanelWidth, so the call below gets a
    // width equal to the current one while the key is still absent.
    chat->panelWidth.set(400.0);
    chat->setChatPanelWidth(400.0);
    EXPECT_EQ(f.store->realValue("chatWidth"), 400.0);

    // A failed write: one error, the panel stays open as asked.
    f.store->setWriter([](const QString &, const QByteArray &) { return std::optional<QString>("read-only"); });
    chat->setChatPanelOpen(true);
    EXPECT_TRUE(chat->panelOpen.value());
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].contains("read-only"));
    // The toggle above stored false, and the failed write leaves that in place although the panel
    // shows as open.
    EXPECT_EQ(f.store->boolValue("chatOpen"), false);
}

TEST(ChatController, FollowsTheScreenContextAndStopsItsAnswerWhenDisposed)
{
    Fixture f;
    ScreenContext context;
    context.appId = QStringLiteral("a");
    context.appName = QStringLiteral("Tally");
    f.screen.context().set(context);
    auto chat = f.start();
    EXPECT_EQ(chat->screenContext.value(), context);
    context.appName = QStringLiteral("Tally 2");
    f.screen.context().set(context);
    EXPECT_EQ(chat->screenContext.value().appName, QStringLiteral("Tally 2"));

    auto token = std::make_shared<CancelToken>();
    chat->setRunningAnswer(token);
    EXPECT_TRUE(chat->answerRunning());
    chat->dispose();
    EXPECT_TRUE(token->isCancelled());
    // A controller still listening would take over this empty context and lose the name "Tally 2".
    f.screen.context().set(ScreenContext{});
    EXPECT_EQ(chat->screenContext.value().appName, QStringLiteral("Tally 2"));
}
