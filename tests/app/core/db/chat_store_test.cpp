/*
 * Checks how ChatStore keeps chats, their messages and the proposals attached to them. Storing a
 * message writes it with its proposals and the chat's new time in one transaction, so either all
 * of it is in the file or none. Each test builds a Fixture on its own database file, runs the
 * calls with await and reads the result back through the store or by counting rows. Changes are
 * announced by chat id and arrive once the event loop runs.
 */
#include "app/core/db/chat_store.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/core/records/row_samples.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using json = nlohmann::ordered_json;

namespace {

// announced holds the chat ids in the order they were heard, one for each signal, repeats
// included.
struct Fixture
{
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    ChatStore chats{db};
    QStringList announced;
    Fixture()
    {
        QObject::connect(&chats, &ChatStore::changed, [this](const QString &id) { announced << id; });
    }
    qint64 count(const QString &table)
    {
        return await(db.run([table](SqliteSession &s) {
            return std::get<qint64>(s.query("SELECT COUNT(*) FROM " + quoteIdentifier(table)).rows[0][0]);
        }));
    }
};

QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// The argument keys go in as phrase, then market. That order is part of the value: the last test
// swaps them and gets an unequal proposal.
ChatProposal proposal(const QString &id, const QString &chat, const QString &message, qint64 position)
{
    ChatProposal p;
    p.id = id;
    p.chatId = chat;
    p.messageId = message;
    p.position = position;
    p.actionName = "keyword_add";
    p.arguments = json{{"phrase", trickyText(1).toStdString()}, {"market", "us"}};
    p.why = trickyText(2);
    p.updatedAt = at(50);
    return p;
}

} // namespace

TEST(ChatStore, FirstMessageCreatesTheChatAndNextOnesCountOn)
{
    Fixture f;
    const Chat chat{"c1", trickyText(3), at(10), at(10)};
    const json context = {{"appId", "a"}, {"keyword", trickyText(4).toStdString()}};
    // Passing the chat creates it along with its first message. The next call passes nullopt, so
    // the chat must exist by then, and its message gets position 2.
    const auto first =
        await(f.chats.storeChatMessage("c1", "m1", EChatRole::user, trickyText(5), context, {}, {}, {}, chat, at(10)));
    EXPECT_EQ(first.position, 1);
    EXPECT_EQ(first.context, context);
    const std::vector<ToolCall> reads = {{"app_get", json{{"id", "a"}}, std::nullopt},
                                         {"keywords_list", json::object(), QStringLiteral("offline")}};
    const auto second =
        await(f.chats.storeChatMessage("c1", "m2", EChatRole::assistant, "answer", {}, reads, {true, false},
                                       {proposal("p1", "c1", "m2", 1)}, std::nullopt, at(20)));
    EXPECT_EQ(second.position, 2);
    EXPECT_EQ(second.reads, reads);
    EXPECT_EQ(second.mode, (ChatMode{true, false}));
    ASSERT_TRUE(spinUntil([&] { return f.announced.size() == 2; }));

    const auto stored = await(f.chats.chatById("c1"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->title, chat.title);
    // The second message moves the chat's time from 10 to 20 and leaves the title alone.
    EXPECT_EQ(stored->updatedAt, at(20));
    const auto messages = await(f.chats.messagesOf("c1"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], first);
    EXPECT_EQ(messages[1], second);
    const auto proposals = await(f.chats.proposalsOf("c1"));
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0], proposal("p1", "c1", "m2", 1));

    // The payload forms: a read that succeeded has no "error"; a failure is {}.
    const auto payloads = await(
        f.db.run([](SqliteSession &s) { return s.selectRows<DBChatMessageItem>({}, QStringLiteral("\"position\"")); }));
    // Compared as text, so the order of the keys is fixed as well.
    EXPECT_EQ(
        payloads[1].payload.toStdString(),
        R"({"reads":[{"action":"app_get","arguments":{"id":"a"}},{"action":"keywords_list","arguments":{},"error":"offline"}],"mode":{"expert":true,"tools":false}})");
    // A failure drops the context and reads it was given. A user message with an empty context
    // also ends up as {}.
    EXPECT_EQ(chatMessagePayload(EChatRole::failure, context, reads, {}), "{}");
    EXPECT_EQ(chatMessagePayload(EChatRole::user, json::object(), {}, {}), "{}");
}

TEST(ChatStore, MessageForAGoneChatWritesNothing)
{
    Fixture f;
    DBChatMessageItemsCompanion message;
    message.set<&DBChatMessageItem::id>(QStringLiteral("m"));
    // addChatMessage reports a missing chat with nullopt, while storeChatMessage throws when there
    // is neither a stored chat nor one to create.
    EXPECT_EQ(await(f.chats.addChatMessage("nobody", message, {}, std::nullopt, at(1))), std::nullopt);
    EXPECT_EQ(f.count("d_b_chat_message_items"), 0);
    try {
        await(f.chats.storeChatMessage("nobody", "m", EChatRole::user, "x", {}, {}, {}, {}, std::nullopt, at(1)));
        FAIL();
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "The chat nobody is gone");
    }
    // Runs events that may be queued, so that an empty list means none was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.announced.isEmpty());
}

TEST(ChatStore, FailingProposalRollsTheWholeMessageBack)
{
    Fixture f;
    const Chat chat{"c1", "t", at(10), at(10)};
    await(f.chats.storeChatMessage("c1", "m1", EChatRole::user, "hi", {}, {}, {}, {}, chat, at(10)));
    // Two proposals with one id: the second insert fails inside the transaction.
    EXPECT_THROW(await(f.chats.storeChatMessage("c1", "m2", EChatRole::assistant, "a", {}, {}, {},
                                                {proposal("p", "c1", "m2", 1), proposal("p", "c1", "m2", 2)},
                                                std::nullopt, at(30))),
                 DatabaseError);
    // The first of the two proposals was valid and is gone as well, and the chat's time is still
    // 10, not 30.
    EXPECT_EQ(f.count("d_b_chat_message_items"), 1);
    EXPECT_EQ(f.count("d_b_chat_proposal_items"), 0);
    EXPECT_EQ(await(f.chats.chatById("c1"))->updatedAt, at(10));
}

TEST(ChatStore, DeleteRemovesEverythingAndStillAnnounces)
{
    Fixture f;
    await(f.chats.storeChatMessage("c1", "m1", EChatRole::assistant, "a", {}, {}, {}, {proposal("p1", "c1", "m1", 1)},
                                   Chat{"c1", "t", at(1), at(1)}, at(1)));
    await(f.chats.storeChatMessage("c2", "m2", EChatRole::user, "b", {}, {}, {}, {}, Chat{"c2", "u", at(2), at(2)},
                                   at(5)));
    const auto list = await(f.chats.listChats());
    ASSERT_EQ(list.size(), 2u);
    // The most recently updated chat comes first: c2 at 5, then c1 at 1.
    EXPECT_EQ(list[0].id, "c2");
    await(f.chats.deleteChat("c1"));
    await(f.chats.deleteChat("never"));
    // Two stored messages and two deletes make four. Deleting an unknown id is no error and is
    // announced like any other.
    ASSERT_TRUE(spinUntil([&] { return f.announced.size() == 4; }));
    EXPECT_EQ(f.announced.mid(2), (QStringList{"c1", "never"}));
    EXPECT_EQ(f.count("d_b_chat_items"), 1);
    EXPECT_EQ(f.count("d_b_chat_message_items"), 1);
    EXPECT_EQ(f.count("d_b_chat_proposal_items"), 0);
}

TEST(ChatStore, ProposalUpdatesTouchOnlyTheirState)
{
    Fixture f;
    auto p = proposal("p1", "c1", "m1", 1);
    await(f.chats.storeChatMessage("c1", "m1", EChatRole::assistant, "a", {}, {}, {}, {p},
                                   Chat{"c1", "t", at(1), at(1)}, at(1)));
    auto changed = p;
    changed.state = EChatProposalState::failed;
    changed.error = trickyText(9);
    changed.updatedAt = at(99);
    // An update writes the state and error but not the reason, so this text must not reach the
    // file and the stored why is still that of p.
    changed.why = "not written";
    await(f.chats.updateChatProposal(changed));
    const auto stored = await(f.chats.proposalsOf("c1"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].state, EChatProposalState::failed);
    EXPECT_EQ(stored[0].error, trickyText(9));
    EXPECT_EQ(stored[0].why, p.why);

    // Argument maps compare by their JSON text: key order counts.
    auto reordered = p;
    reordered.arguments = json{{"market", "us"}, {"phrase", trickyText(1).toStdString()}};
    EXPECT_NE(reordered, p);
}
