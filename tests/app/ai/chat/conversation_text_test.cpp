// What a request tells the model of the conversation and the window: the cut of the
// earlier messages from the newest, the heads of answers by their mode, proposals by
// their index with their states, and the screen in words.
#include "app/ai/chat/chat_round_request.h"
#include "app/ai/chat/conversation_text.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// An empty context is written as "no app is open". The id depends on the length of the text only,
// so "a" and "b" both get "u-1".
ChatMessage owner(const QString &text, Json context = Json::object())
{
    ChatMessage m;
    m.id = QStringLiteral("u-") + QString::number(text.size());
    m.role = EChatRole::user;
    m.content = text;
    m.context = std::move(context);
    return m;
}

ChatMessage failure()
{
    ChatMessage m;
    m.id = QStringLiteral("f");
    m.role = EChatRole::failure;
    // Has words of its own, so a failure that slipped into the conversation would show in the
    // compared text.
    m.content = QStringLiteral("The AI did not answer");
    return m;
}

// An owner message whose written form is exactly `length` characters long.
ChatMessage ownerOfLength(int length)
{
    // An empty message is written as its head alone, "Owner (window: no app is open):" and a line
    // break, which is 32 characters. A length of 5000 is then filled up with 4968 letters.
    const QString head = chatMessageText(owner(QString()), {});
    // For a length below the head the count is negative and QString gives an empty string, so the
    // 10 in the cases below yields the bare head.
    return owner(QString(length - int(head.size()), QLatin1Char('x')));
}

} // namespace

TEST(ConversationText, TheCutCountsFromTheNewest)
{
    const QString cutLine = QStringLiteral("[Earlier messages are left out.]");
    // The written messages may add up to 12,000 characters: 5,000, 5,000 and 2,000 pass, while
    // 12,001 drops the oldest message whole instead of shortening it. The blank lines between
    // messages are not in these sums. The newest goes in uncut even at 15,000.
    const struct
    {
        const char *name;
        std::vector<int> lengths; // oldest first
        int kept; // the newest this many
        // Set when an older message was dropped, not when the newest is over the limit by itself,
        // as the last two cases show.
        bool cut;
    } cases[] = {
        {"5,000, 5,000 and 2,000 fit", {5000, 5000, 2000}, 3, false},
        {"one more character drops the oldest", {5001, 5000, 2000}, 2, true},
        {"one more in the newest drops the oldest", {5000, 5000, 2001}, 2, true},
        {"a newest of 15,000 goes in alone", {10, 15000}, 1, true},
        {"a newest of 15,000 with nothing before", {15000}, 1, false},
    };
    for (const auto &c : cases) {
        std::vector<ChatMessage> messages;
        for (int length : c.lengths)
            messages.push_back(ownerOfLength(length));
        const QString text = conversationText(messages, {});
        QStringList expected;
        // The notice stands first, in the place of the dropped messages, and is joined with a
        // blank line as a message would be.
        if (c.cut)
            expected << cutLine;
        // With three messages and two kept, i takes 1 and 2. kept must not exceed the number of
        // messages, or the unsigned subtraction wraps around.
        for (std::size_t i = messages.size() - std::size_t(c.kept); i < messages.size(); ++i)
            expected << chatMessageText(messages[i], {});
        EXPECT_EQ(text, expected.join(QStringLiteral("\n\n"))) << c.name;
    }
    // A failure between two questions leaves no trace.
    EXPECT_EQ(conversationText({owner("a"), failure(), owner("b")}, {}),
              QStringLiteral("Owner (window: no app is open):\na\n\nOwner (window: no app is open):\nb"));
    // With nothing but failures the text is empty: a skipped failure does not bring the notice
    // about earlier messages.
    EXPECT_EQ(conversationText({failure()}, {}), QString());
}

TEST(ConversationText, AnswersSayTheirModeReadsAndProposals)
{
    ChatMessage answer;
    answer.id = QStringLiteral("a1");
    answer.role = EChatRole::assistant;
    answer.content = QStringLiteral("Here.");
    // The last member of a ToolCall is its error. Without one the line ends after the arguments;
    // with one it gets "failed:" and the reason.
    answer.reads = {ToolCall{"keywords_list", Json{{"app", "a1"}}, std::nullopt},
                    ToolCall{"store_hints", Json{{"market", "us"}}, QStringLiteral("offline")}};
    // The position is repeated as "n" in the arguments, so each line of the expected text shows
    // which proposal it came from.
    auto proposal = [](int position, EChatProposalState state, std::optional<QString> result,
                       std::optional<QString> error) {
        ChatProposal p;
        p.messageId = QStringLiteral("a1");
        p.position = position;
        p.actionName = QStringLiteral("keywords_star");
        p.arguments = Json{{"n", position}};
        p.state = state;
        p.result = std::move(result);
        p.error = std::move(error);
        return p;
    };
    // The positions arrive as 2, 0, 1, 3, 4 and are written as 0 to 4, so the order comes from the
    // position and not from the list.
    const std::vector<ChatProposal> proposals = {
        proposal(2, EChatProposalState::rejected, std::nullopt, std::nullopt),
        proposal(0, EChatProposalState::applied, QString(1600, QLatin1Char('r')), std::nullopt),
        proposal(1, EChatProposalState::failed, std::nullopt, QStringLiteral("No app")),
        proposal(3, EChatProposalState::invalid, std::nullopt, QStringLiteral("app is missing.")),
        proposal(4, EChatProposalState::proposed, std::nullopt, std::nullopt),
    };
    const QString written = chatMessageText(answer, proposals);
    // The mode of this answer is left at its default, which gives the plain head "You:". The
    // result of 1600 characters keeps its first 1500, and the note counts the 100 left out.
    EXPECT_EQ(
        written,
        QStringLiteral("You:\nHere.\nYou read for it:\n- keywords_list {\"app\":\"a1\"}\n"
                       "- store_hints {\"market\":\"us\"} — failed: offline\nYou proposed:\n"
                       "- keywords_star {\"n\":0} — applied; it answered ") +
            QString(1500, QLatin1Char('r')) +
            QStringLiteral("… [cut: 100 more characters]\n- keywords_star {\"n\":1} — applied, and it failed: No app\n"
                           "- keywords_star {\"n\":2} — rejected by the owner\n"
                           "- keywords_star {\"n\":3} — could not be used: app is missing.\n"
                           "- keywords_star {\"n\":4} — not applied yet"));
    const struct
    {
        // Expert first, tools second: {true, false} lacks the data, {false, true} lacks the rules
        // of search.
        ChatMode mode;
        const char *head;
    } heads[] = {
        {{true, false}, "You, without the data of Quorvel:"},
        {{false, true}, "You, without its rules of search:"},
        {{false, false}, "You, without the data of Quorvel and its rules of search:"},
    };
    for (const auto &c : heads) {
        ChatMessage m = answer;
        // With the reads cleared and no proposals passed, the mode is all that differs between the
        // cases.
        m.reads.clear();
        m.mode = c.mode;
        EXPECT_TRUE(chatMessageText(m, {}).startsWith(QString::fromUtf8(c.head) + QLatin1Char('\n'))) << c.head;
    }
}

TEST(ConversationText, TheWindowInWords)
{
    // The parts come in a fixed order, joined by semicolons: the app, its section, the market,
    // then an open keyword, the picked ones or a chart. Without a market the text says "all its
    // markets".
    const struct
    {
        // Without an appId the other keys are passed over, so a section and a pickedCount still
        // read as no open app. The store and the kind are optional, and their words drop out when
        // they are absent.
        Json context;
        const char *text;
    } cases[] = {
        {Json::object(), "no app is open"},
        {Json{{"section", "keywords"}, {"pickedCount", 3}}, "no app is open"},
        {Json{{"appId", "a1"}, {"appName", "Fit"}, {"store", "googlePlay"}, {"kind", "competitor"}},
         "the app \"Fit\" (id a1, Google Play, a competitor); all its markets"},
        {Json{{"appId", "i1"}, {"appName", "Dream"}, {"kind", "idea"}, {"section", "directions"}, {"market", "us"}},
         "the app \"Dream\" (id i1, an idea, in no store yet); section Directions (the AI report of an idea); market "
         "us"},
        {Json{{"appId", "a1"},
              {"appName", "Fit"},
              {"section", "keywords"},
              {"market", "us"},
              {"keyword", {{"keyword", "run"}, {"market", "us"}}},
              {"picked",
               Json::array({{{"keyword", "a"}, {"market", "us"}},
                            {{"keyword", "b"}, {"market", "us"}},
                            {{"keyword", "c"}, {"market", "gb"}}})},
              {"pickedCount", 120}},
         "the app \"Fit\" (id a1); section Keywords; market us; keyword \"run\" (us) open in its card; 120 keywords "
         "picked: \"a\" (us), \"b\" (us), \"c\" (gb)…"},
        {Json{{"appId", "a1"},
              {"appName", "Fit"},
              {"section", "charts"},
              {"chart", {{"market", "us"}, {"category", "6013"}, {"kind", "free"}}}},
         "the app \"Fit\" (id a1); section Tops (the charts of its categories); all its markets; chart free of "
         "category 6013 (us) chosen"},
    };
    // pickedCount is the full number, while picked may list fewer: 120 with three listed gives the
    // three keywords and an ellipsis.
    for (const auto &c : cases)
        EXPECT_EQ(screenContextText(c.context), QString::fromUtf8(c.text)) << c.context.dump();
}

TEST(ConversationText, TheRequestOfARound)
{
    // The one input serves both requests. What is set for the first, such as lastRound and the
    // question, still holds for the second.
    ChatRoundInput input;
    input.mode = ChatMode{true, false};
    input.question = owner(QStringLiteral("How is it?"));
    input.lastRound = true;
    // Without tools a one-round answer has no last-round line.
    EXPECT_EQ(chatRoundRequest(input).user,
              QStringLiteral("The question now — the owner (window: no app is open):\nHow is it?"));
    // Turning tools on is what brings out the last-round line, as lastRound is still true.
    input.mode = ChatMode{true, true};
    input.appsText = QStringLiteral("{\"apps\":[]}");
    input.earlier = {owner(QStringLiteral("Hi"))};
    // A read without an error is written with "gave:" and its text. The second one has an error,
    // so "failed:" and the reason take the place of the text.
    input.reads = {
        ReadResult{QStringLiteral("{\"rows\":[]}"), ToolCall{"keywords_list", Json{{"app", "a1"}}, std::nullopt}},
        ReadResult{QString(), ToolCall{"backup_restore", Json::object(), QStringLiteral("There is no such read.")}}};
    input.problems = {QStringLiteral("keywords_star {}: app is missing.")};
    // The order of the parts is fixed, with a blank line between them. The question has a heading
    // of its own and is not repeated in the conversation so far.
    EXPECT_EQ(chatRoundRequest(input).user,
              QStringLiteral("The apps Quorvel tracks (apps_list):\n{\"apps\":[]}\n\nThe conversation so far:\n"
                             "Owner (window: no app is open):\nHi\n\n"
                             "The question now — the owner (window: no app is open):\nHow is it?\n\n"
                             "What you read for this answer:\n- keywords_list {\"app\":\"a1\"} gave:\n{\"rows\":[]}\n"
                             "- backup_restore {} failed: There is no such read.\n\n"
                             "Your proposals cannot be used as they are; put them right or leave them out:\n"
                             "- keywords_star {}: app is missing.\n\n"
                             "This is the last round: read nothing more, answer with what you have."));
}
