/*
 * Runs the chat's queries against a real database file and checks both what they return and what
 * the rows hold. Each database test builds a ChatWorld, sends messages through its queries, and
 * then reads the file with plain SQL, so an error shared by the write and read paths would still
 * show. Triggers and the store's before-add hook make a write fail at a chosen moment.
 * Announcements of changes arrive later, from the event loop, so the tests spin until they come.
 */
#include "app/ai/chat/chat_queries.h"
#include "app/ai/chat/chat_service_rows.h"
#include "app/ai/chat/chat_title.h"
#include "app/core/util/clock.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using json = nlohmann::ordered_json;

namespace {

// The real container over a fresh home, its chat rows filled, on a manual clock.
struct ChatWorld
{
    // The home and the manual clock are in place before the constructor's body registers the
    // services, as members are initialized in the order of their declaration. Moving the
    // container's set-up into an initializer above them would break that.
    ScopedHome home;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC));
    // setAppClock hands back the clock it replaces. It is kept here so that the destructor can put
    // it back and the tests that follow don't run on this one's frozen time.
    std::shared_ptr<Clock> previousClock = setAppClock(clock);
    std::shared_ptr<ServiceContainer> container;
    std::shared_ptr<ChatQueries> queries;
    QString file;

    ChatWorld()
    {
        ServiceSeeds seeds;
        addChatRows(seeds);
        container = awaitTask(registerServices(seeds));
        queries = container->make<ChatQueries>();
        file = container->resolve<LocalDatabase>().filePath();
    }
    ~ChatWorld()
    {
        // The services are shut down while the manual clock is still the app's clock, and the
        // clock is restored after that.
        awaitTask(container->disposeAll());
        setAppClock(previousClock);
    }
    // Tests set hooks and emit signals on this store and expect the queries to feel them, so both
    // must reach the same instance.
    ChatStore &store() { return container->resolve<ChatStore>(); }
    QString sql(const QString &statement) const { return sqliteShell(file, statement); }
    // An empty chatId asks for a new chat; the id the message ended up under is read from the
    // returned chatId, which can differ from the one passed in.
    ChatMessage send(std::optional<QString> chatId, const QString &text, json context = json::object())
    {
        return awaitTask(queries->addUserMessage(std::move(chatId), text, std::move(context)));
    }
};

// Upper case, because SQLite's hex() writes its digits that way and the two are compared as text.
QString hexOf(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

} // namespace

TEST(ChatQueries, TheFirstMessageMakesAChatAndTheNextOnesCountOn)
{
    ChatWorld w;
    const json context = {{"appId", "a1"}, {"section", "keywords"}};
    // The spaces inside tell two rules apart: the content loses only its outer white space, while
    // the title also has each inner run squeezed to one space.
    const ChatMessage first = w.send(std::nullopt, "  How do my   keywords do?\n", context);
    EXPECT_EQ(first.position, 1);
    EXPECT_EQ(first.content, "How do my   keywords do?");
    EXPECT_EQ(first.context, context);
    // SQLite gives 1 for a true comparison, so the part after the bar says that a new chat's two
    // times are equal.
    EXPECT_EQ(w.sql("SELECT title, created_at = updated_at FROM d_b_chat_items WHERE id = '" + first.chatId + "'"),
              "How do my keywords do?|1");
    EXPECT_EQ(w.sql("SELECT role, payload FROM d_b_chat_message_items WHERE id = '" + first.id + "'"),
              "user|{\"appId\":\"a1\",\"section\":\"keywords\"}");

    // Another chat's messages leave no gap in this one's positions.
    w.send(std::nullopt, "other chat");
    // Without this step both chats would carry the same time of change, and the order of the list
    // below would prove nothing.
    w.clock->advance(60'000);
    const ChatMessage second = w.send(first.chatId, "and now?");
    EXPECT_EQ(second.chatId, first.chatId);
    EXPECT_EQ(second.position, 2);
    EXPECT_EQ(w.sql("SELECT payload FROM d_b_chat_message_items WHERE id = '" + second.id + "'"), "{}");
    EXPECT_EQ(w.sql("SELECT COUNT(*) FROM d_b_chat_message_items WHERE chat_id = '" + first.chatId + "'"), "2");

    // The chat moved to the top of the list with its new time of change.
    const std::vector<Chat> chats = awaitTask(w.queries->listChats());
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].id, first.chatId);
    EXPECT_EQ(chats[0].updatedAt, w.clock->now());

    const std::optional<ChatWithMessages> loaded = awaitTask(w.queries->chatWithMessages(first.chatId));
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->messages.size(), 2u);
    EXPECT_EQ(loaded->messages[0], first);
    EXPECT_EQ(loaded->messages[1], second);
    // An unknown id is an empty result, not an exception.
    EXPECT_FALSE(awaitTask(w.queries->chatWithMessages(QStringLiteral("no-such-chat"))).has_value());
}

TEST(ChatQueries, AnIdNoChatHasStartsANewChatWithANewId)
{
    ChatWorld w;
    const ChatMessage first = w.send(std::nullopt, "first");
    awaitTask(w.queries->deleteChat(first.chatId));
    // The id of a deleted chat is not brought back to life: the message gets a chat with another
    // id, and its positions start at 1 again.
    const ChatMessage again = w.send(first.chatId, "second");
    EXPECT_NE(again.chatId, first.chatId);
    EXPECT_EQ(again.position, 1);
    // The query has no WHERE, so the single line it must return also shows that the deleted chat
    // left no row.
    EXPECT_EQ(w.sql("SELECT id || ':' || title FROM d_b_chat_items"), again.chatId + ":second");
}

TEST(ChatQueries, AChatGoneBetweenTheLookUpAndTheWriteWritesNothing)
{
    ChatWorld w;
    QStringList announced;
    auto stream = w.queries->changes();
    QObject::connect(stream.get(), &ChatChangeStream::chatsChanged, [&](const QStringList &ids) { announced << ids; });
    const ChatMessage first = w.send(std::nullopt, "first");
    // The first message's own announcement has to arrive before the list is cleared. If it came
    // later, it would put the id back and fail the last check.
    ASSERT_TRUE(spinUntil([&] { return announced.contains(first.chatId); }));
    announced.clear();
    const QString gone = first.chatId;
    // The hook runs after the chat has been looked up and before the message is added, which puts
    // the deletion exactly between the two steps.
    w.store().setBeforeAddHook([gone](SqliteSession &s) {
        s.query(QStringLiteral("DELETE FROM d_b_chat_message_items WHERE chat_id = ?"), {gone});
        s.query(QStringLiteral("DELETE FROM d_b_chat_items WHERE id = ?"), {gone});
    });
    try {
        w.send(gone, "into the void");
        ADD_FAILURE() << "stored into a chat that is gone";
    } catch (const ChatGone &error) {
        EXPECT_EQ(std::string(error.what()), ("The chat " + gone + " is gone").toStdString());
        EXPECT_EQ(error.chatId(), gone);
    }
    w.store().setBeforeAddHook({});
    // Zero counts the first message too: the hook's deletes stand although the send threw, and the
    // refused text was not added.
    EXPECT_EQ(w.sql("SELECT COUNT(*) FROM d_b_chat_message_items"), "0");
    // A later write still announces, so the gone chat's silence is not a lost stream.
    w.send(std::nullopt, "fresh");
    ASSERT_TRUE(spinUntil([&] { return !announced.isEmpty(); }));
    EXPECT_FALSE(announced.contains(gone));
}

TEST(ChatQueries, TitlesAreCutAtSixtyCharactersWithoutSplittingAPair)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two UTF-16 units
    // The limit of sixty counts code points after white space is squeezed. Fifty-nine letters and
    // an emoji are 60 code points but 61 UTF-16 units, and stay uncut. In the third case the text
    // squeezes to 59 letters, a space and more; the cut at 60 ends on the space, which is dropped
    // before the ellipsis, leaving 59 letters.
    const struct
    {
        QString text;
        QString title;
    } cases[] = {
        {QString(60, 'a'), QString(60, 'a')},
        {QString(61, 'a'), QString(60, 'a') + "…"},
        {QString(59, 'a') + "  b" + QString(10, 'c'), QString(59, 'a') + "…"},
        {"  one\t\ttwo \n three ", "one two three"},
        {QString(59, 'a') + emoji + "zz", QString(59, 'a') + emoji + "…"},
        {QString(59, 'a') + emoji, QString(59, 'a') + emoji},
        {QString(30, QChar(0x05D0)) + QString(40, 'x'), QString(30, QChar(0x05D0)) + QString(30, 'x') + "…"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chatTitleOf(c.text), c.title) << c.text.toStdString();
}

TEST(ChatQueries, TextsAreStoredByteForByte)
{
    ChatWorld w;
    // A very long text, multi-byte characters and markup: none may be shortened, normalized or
    // escaped on the way in or out.
    const QString cases[] = {
        QString(100'000, 'x'),
        QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"),
        QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"),
        QStringLiteral("Tom & Jerry <b>bold</b> <script>alert(1)</script>"),
    };
    for (const QString &text : cases) {
        const ChatMessage stored = w.send(std::nullopt, text);
        // Comparing hex digits checks the stored bytes themselves, whatever the shell would do
        // when printing the text.
        EXPECT_EQ(w.sql("SELECT hex(content) FROM d_b_chat_message_items WHERE id = '" + stored.id + "'"), hexOf(text));
        const auto loaded = awaitTask(w.queries->chatWithMessages(stored.chatId));
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->messages.at(0).content, text);
    }
}

TEST(ChatQueries, AFailedWriteLeavesNoRow)
{
    ChatWorld w;
    awaitTask(w.queries->listChats()); // the file and its tables exist from the first use
    // The trigger lets the chat's row through and refuses the message's, so a chat left behind
    // would show that the two were not written together.
    w.sql("CREATE TRIGGER refuse BEFORE INSERT ON d_b_chat_message_items BEGIN SELECT RAISE(ABORT, 'full'); END");
    EXPECT_ANY_THROW(w.send(std::nullopt, "lost?"));
    // The new chat went with the refused message: the transaction wrote nothing.
    EXPECT_EQ(w.sql("SELECT COUNT(*) FROM d_b_chat_items"), "0");
    EXPECT_EQ(w.sql("SELECT COUNT(*) FROM d_b_chat_message_items"), "0");
}

TEST(ChatQueries, RejectingChangesOnlyProposedAndFailedProposals)
{
    // The two states that can still be turned down change to rejected; the other three come back
    // as they were, without an error.
    const struct
    {
        EChatProposalState before;
        EChatProposalState after;
    } cases[] = {
        {EChatProposalState::proposed, EChatProposalState::rejected},
        {EChatProposalState::failed, EChatProposalState::rejected},
        {EChatProposalState::applied, EChatProposalState::applied},
        {EChatProposalState::invalid, EChatProposalState::invalid},
        {EChatProposalState::rejected, EChatProposalState::rejected},
    };
    ChatWorld w;
    const ChatMessage asked = w.send(std::nullopt, "star it");
    std::vector<ChatProposal> proposals;
    // The index ties the arrays together: proposal p0 starts in the state of the first case, p1 in
    // that of the second, and so on.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ChatProposal p;
        p.id = QStringLiteral("p%1").arg(i);
        p.chatId = asked.chatId;
        p.messageId = QStringLiteral("answer");
        p.position = i;
        p.actionName = QStringLiteral("keywords_star");
        p.arguments = json{{"keywords", json::array({"run"})}};
        p.why = QStringLiteral("Strong phrase");
        p.state = cases[i].before;
        p.updatedAt = w.clock->now();
        proposals.push_back(p);
    }
    awaitTask(w.store().storeChatMessage(asked.chatId, QStringLiteral("answer"), EChatRole::assistant,
                                         QStringLiteral("Here"), {}, {}, ChatMode{true, true}, proposals, std::nullopt,
                                         w.clock->now()));
    // Time has to move here, or a rewritten updated_at would look the same as an untouched one.
    w.clock->advance(5'000);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto rejected = awaitTask(w.queries->rejectChatProposal(proposals[i].id));
        ASSERT_TRUE(rejected.has_value());
        EXPECT_EQ(rejected->state, cases[i].after) << i;
        const bool changed = cases[i].before != cases[i].after;
        // The lowest updated_at in the table is the original stamp, since the applied, invalid and
        // already rejected rows keep it to the end. A row that equals it gives 1 and was not
        // written; a changed row gives 0.
        EXPECT_EQ(w.sql("SELECT state || '|' || (updated_at = (SELECT MIN(updated_at) FROM d_b_chat_proposal_items)) "
                        "FROM d_b_chat_proposal_items WHERE id = '" +
                        proposals[i].id + "'"),
                  QString(enumName(cases[i].after)) + (changed ? "|0" : "|1"))
            << i;
    }
    EXPECT_FALSE(awaitTask(w.queries->rejectChatProposal(QStringLiteral("nobody"))).has_value());
}

TEST(ChatQueries, DeletingAChatLeavesNoRowOfIt)
{
    ChatWorld w;
    const ChatMessage kept = w.send(std::nullopt, "kept");
    const ChatMessage doomed = w.send(std::nullopt, "doomed");
    ChatProposal p;
    p.id = QStringLiteral("p");
    p.chatId = doomed.chatId;
    p.messageId = QStringLiteral("a");
    p.actionName = QStringLiteral("keywords_star");
    p.updatedAt = w.clock->now();
    awaitTask(w.store().storeChatMessage(doomed.chatId, QStringLiteral("a"), EChatRole::assistant, "x", {}, {},
                                         ChatMode{}, {p}, std::nullopt, w.clock->now()));
    QStringList announced;
    // The stream is opened after the messages are stored, so the deletion is the one change it
    // should report.
    auto stream = w.queries->changes();
    QObject::connect(stream.get(), &ChatChangeStream::chatsChanged, [&](const QStringList &ids) { announced << ids; });
    awaitTask(w.queries->deleteChat(doomed.chatId));
    ASSERT_TRUE(spinUntil([&] { return !announced.isEmpty(); }));
    EXPECT_EQ(announced, QStringList{doomed.chatId});
    const QString where = " WHERE chat_id = '" + doomed.chatId + "'";
    // Three counts joined as text: chats, messages and proposals, so "000" means that none of the
    // three tables kept a row.
    EXPECT_EQ(w.sql("SELECT (SELECT COUNT(*) FROM d_b_chat_items WHERE id = '" + doomed.chatId +
                    "') || (SELECT COUNT(*) FROM d_b_chat_message_items" + where +
                    ") || (SELECT COUNT(*) FROM d_b_chat_proposal_items" + where + ")"),
              "000");
    // The other chat's message must survive, which catches a delete that is too wide.
    EXPECT_EQ(w.sql("SELECT COUNT(*) FROM d_b_chat_message_items WHERE chat_id = '" + kept.chatId + "'"), "1");
}

TEST(ChatQueries, ChangesOfOneTurnComeAsOneAnnouncement)
{
    ChatWorld w;
    std::vector<QStringList> batches;
    auto stream = w.queries->changes();
    QObject::connect(stream.get(), &ChatChangeStream::chatsChanged,
                     [&](const QStringList &ids) { batches.push_back(ids); });
    // Five signals with two distinct ids must come out as one batch, a then b, with the repeats
    // dropped and the order of first appearance kept.
    for (const char *id : {"a", "b", "a", "a", "b"})
        emit w.store().changed(QString::fromLatin1(id));
    EXPECT_TRUE(batches.empty()); // nothing before the turn ends
    ASSERT_TRUE(spinUntil([&] { return !batches.empty(); }));
    // A change after the first batch was delivered starts a batch of its own, without the earlier
    // ids.
    emit w.store().changed(QStringLiteral("c"));
    ASSERT_TRUE(spinUntil([&] { return batches.size() == 2; }));
    EXPECT_EQ(batches[0], (QStringList{"a", "b"}));
    EXPECT_EQ(batches[1], QStringList{"c"});
}
