// The answer run: rounds, reads, proposals and failures, in the answer's world.
#include "app/ai/clients/ai_error.h"
#include "tests/app/ai/chat/answer_world.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// Seven reads are asked for in one round; the two past the fifth are dropped without a trace,
// which is why the stored message holds five reads and not seven with two errors.
TEST(AnswerRun, ARoundRunsItsFirstFiveReadsAndTheAnswerKeepsThemInOrder)
{
    AnswerWorld w;
    Json seven = Json::array({readOf("apps_list"), readOf("apps_list"), readOf("apps_list"), readOf("apps_list"),
                              readOf("apps_list"), readOf("apps_list"), readOf("apps_list")});
    // The second reply asks for no reads, and that ends the run after two requests.
    w.rounds({modelSays(answerWith(seven)), modelSays(answerWith(Json::array(), "All fine."))});
    w.answer();
    // The world's listApps does not write to the list of runs, so the extra one comes through
    // runAction like any read.
    EXPECT_EQ(w.readsRun("apps_list"), 1 + 5); // the app list of the request, then five reads
    const auto messages = w.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].role, EChatRole::assistant);
    EXPECT_EQ(messages[1].content, "All fine.");
    EXPECT_EQ(messages[1].reads.size(), 5u);
    EXPECT_EQ(messages[1].mode, (ChatMode{true, true}));
    EXPECT_EQ(w.ai.requests().size(), 2);
    // The read's progress came between the rounds, with its round.
    ASSERT_GE(w.progress.size(), 3u);
    // The first report comes before any read: round 1 with no action named. The reads of that
    // round follow, and the last report already belongs to round 2.
    EXPECT_EQ(w.progress[0], (AnswerProgress{std::nullopt, Json::object(), std::nullopt, 1}));
    EXPECT_EQ(w.progress[1].action, QStringLiteral("apps_list"));
    EXPECT_EQ(w.progress.back().round, 2);
}

// The limit of ten store reads counts over the whole answer, not per round, and a refused paid
// read uses up none of it: round 1 runs 4, round 2 brings it to 9, round 3 runs one more and
// refuses two.
TEST(AnswerRun, StoreReadsStopAtTenAndAPaidModuleIsNeverAsked)
{
    AnswerWorld w;
    // Matches the term that hints(99) builds, so this one read is reported as asking a paid
    // module.
    w.paidTerms << QStringLiteral("run 99");
    // Round 1: a paid read and four store reads; rounds 2 and 3: five and three more.
    Json round1 = Json::array({hints(99), hints(1), hints(2), hints(3), hints(4)});
    Json round2 = Json::array({hints(5), hints(6), hints(7), hints(8), hints(9)});
    Json round3 = Json::array({hints(10), hints(11), hints(12)});
    w.rounds({modelSays(answerWith(round1)), modelSays(answerWith(round2)), modelSays(answerWith(round3)),
              modelSays(answerWith(Json::array(), "Done."))});
    w.answer();
    EXPECT_EQ(w.readsRun("store_hints"), 10);
    // The refusal has to come before runAction; an error set after the call would still leave the
    // term in this list.
    EXPECT_FALSE(w.ran.join('\n').contains("run 99"));
    const auto reads = w.messages().back().reads;
    // Refused reads are kept in their places beside those that ran: 5 + 5 + 3 = 13. Index 0 is the
    // paid one, 1 to 9 are runs 1 to 9, and 10 to 12 are runs 10 to 12.
    ASSERT_EQ(reads.size(), 13u);
    EXPECT_TRUE(reads[0].error && reads[0].error->startsWith("It would ask Paid Words: a module of a paid service"));
    EXPECT_EQ(reads[10].error, std::nullopt); // the tenth store read, run 10
    EXPECT_EQ(reads[11].error, storeReadsUsedUpText());
    EXPECT_EQ(reads[12].error, storeReadsUsedUpText());
}

TEST(AnswerRun, ReadsOutsideTheChatsReadsAreRefused)
{
    // An action that changes something is pointed to the proposals, while backup_restore gets the
    // same words as a name that does not exist. For the arguments, "[]" parses but is no object
    // and "x" does not parse; both end in one error.
    const struct
    {
        Json read;
        QString error;
    } cases[] = {
        {readOf("keywords_add", Json{{"app", "a"}}), readOnlyInProposalsText()},
        {readOf("backup_restore"), noSuchReadText()},
        {readOf("no_such_action"), noSuchReadText()},
        {Json{{"action", "apps_list"}, {"arguments", "[]"}}, QStringLiteral("its arguments are not a JSON object")},
        {Json{{"action", "apps_list"}, {"arguments", "x"}}, QStringLiteral("its arguments are not a JSON object")},
    };
    for (const auto &c : cases) {
        AnswerWorld w;
        // The second reply is needed because a refused read does not end the run: the model gets
        // another round, and the refusal is stored with the final answer.
        w.rounds({modelSays(answerWith(Json::array({c.read}))), modelSays(answerWith(Json::array(), "ok"))});
        w.answer();
        const auto reads = w.messages().back().reads;
        ASSERT_EQ(reads.size(), 1u) << c.read.dump();
        EXPECT_EQ(reads[0].error, c.error) << c.read.dump();
        EXPECT_EQ(w.ran.size(), 1) << c.read.dump(); // only the app list of the request
    }
}

TEST(AnswerRun, WithToolsOffThereIsOneRoundAndNoRead)
{
    AnswerWorld w;
    // This reply would be served again for a second request, so the single request counted below
    // shows that the run itself stopped, although the model asked for a read.
    w.rounds({modelSays(
        answerWith(Json::array({readOf("apps_list")}), "From what you said: fine.",
                   Json::array({{{"action", "keywords_star"}, {"arguments", Json::object()}, {"why", "w"}}})))});
    w.answer(ChatMode{true, false});
    // Not even the app list is fetched with tools off. The read and the proposal in the reply are
    // dropped as well, and just its text is kept.
    EXPECT_TRUE(w.ran.isEmpty());
    EXPECT_EQ(w.ai.requests().size(), 1);
    const auto last = w.messages().back();
    EXPECT_EQ(last.content, "From what you said: fine.");
    EXPECT_TRUE(last.reads.empty());
    EXPECT_TRUE(awaitTask(w.store.proposalsOf(w.chatId)).empty());
    EXPECT_EQ(last.mode, (ChatMode{true, false}));
}

TEST(AnswerRun, TheLastRoundsReadsAreNotRunAndItsAnswerIsKept)
{
    AnswerWorld w;
    // The one reply repeats, so the model asks for a read in every round and would go on without
    // end if the run had no limit of its own.
    w.rounds({modelSays(answerWith(Json::array({readOf("apps_list")}), "Reading on."))});
    w.answer();
    EXPECT_EQ(w.ai.requests().size(), chatRoundsWithTools);
    // One for the request's app list, then one read for each round but the last: there would be no
    // later round to show its result to.
    EXPECT_EQ(w.readsRun("apps_list"), 1 + chatRoundsWithTools - 1);
    EXPECT_EQ(w.messages().back().content, "Reading on.");
    // The round's prompt is the second message of the request. It has to tell the model that no
    // round follows, so that it answers with what it has.
    const std::string lastUser = w.ai.requests().back().json().at("messages").at(1).at("content").get<std::string>();
    EXPECT_NE(lastUser.find("This is the last round"), std::string::npos);
}

TEST(AnswerRun, AWrongProposalIsHandedBackOnceThenStoredInvalid)
{
    AnswerWorld w;
    // A read offered as a proposal is what makes this wrong: apps_list changes nothing, so there
    // is nothing to approve.
    const Json wrong = Json::array({{{"action", "apps_list"}, {"arguments", Json::object()}, {"why", "look"}}});
    w.rounds({modelSays(answerWith(Json::array(), "Here.", wrong))});
    w.answer();
    // The same wrong proposal comes back both times. The first is returned to the model with the
    // complaint, the second is accepted as it stands, so a stubborn model costs one extra request
    // and no endless loop.
    ASSERT_EQ(w.ai.requests().size(), 2);
    const std::string second = w.ai.requests()[1].json().at("messages").at(1).at("content").get<std::string>();
    EXPECT_NE(second.find("Your proposals cannot be used as they are"), std::string::npos);
    const auto proposals = awaitTask(w.store.proposalsOf(w.chatId));
    ASSERT_EQ(proposals.size(), 1u);
    // The proposal is kept with its error and tied to the answer's message, not silently dropped.
    EXPECT_EQ(proposals[0].state, EChatProposalState::invalid);
    EXPECT_TRUE(proposals[0].error.has_value());
    EXPECT_EQ(proposals[0].messageId, w.messages().back().id);
}

TEST(AnswerRun, FailuresAreStoredAndRetryAnswersAgain)
{
    // Three ways to get no answer: a well-formed one with nothing in it, JSON of the wrong kind,
    // and an error status from the service.
    const struct
    {
        const char *name;
        AiStandIn::Reply reply;
    } cases[] = {
        {"empty", modelSays(answerWith(Json::array(), ""))},
        {"not an object", modelSays(Json::array({1, 2}))},
        {"503", AiStandIn::json(Json{{"error", {{"message", "overloaded"}}}}, 503)},
    };
    for (const auto &c : cases) {
        AnswerWorld w;
        w.rounds({c.reply});
        w.answer();
        auto messages = w.messages();
        ASSERT_EQ(messages.size(), 2u) << c.name;
        EXPECT_EQ(messages[1].role, EChatRole::failure) << c.name;
        EXPECT_FALSE(messages[1].content.isEmpty()) << c.name;
        // A failure does not answer the question: asking again answers it.
        w.rounds({modelSays(answerWith(Json::array(), "Now it works."))});
        w.answer();
        messages = w.messages();
        // The failure stays in the chat as the second message and the new answer is added after
        // it.
        ASSERT_EQ(messages.size(), 3u) << c.name;
        EXPECT_EQ(messages[2].content, "Now it works.") << c.name;
        // And an answered question is left alone.
        const auto asked = w.ai.requests().size();
        w.answer();
        EXPECT_EQ(w.ai.requests().size(), asked) << c.name;
    }
}

TEST(AnswerRun, AStopWhileTheModelThinksStoresNothing)
{
    AnswerWorld w;
    AiStandIn::Reply held;
    held.hold = true;
    w.rounds({held});
    auto cancel = std::make_shared<CancelToken>();
    bool done = false;
    // Everything comes in as a parameter and nothing is captured: a coroutine's parameters live in
    // its frame, while captures would live in the lambda object. The two references point at
    // locals of the test, which outlive the run.
    auto run = [](AnswerWorld &w, std::shared_ptr<CancelToken> cancel, bool &done) -> QCoro::Task<void> {
        const ChatMode mode{true, true};
        co_await answerChat(w.services(), w.chatId, mode, cancel, [](AnswerProgress) {});
        done = true;
    };
    auto task = run(w, cancel, done);
    // The stop must come after the request has reached the service; cancelled earlier, the run
    // would not be waiting on the model at all.
    ASSERT_TRUE(spinUntil([&] { return w.ai.requests().size() == 1; }));
    cancel->cancel();
    // The flag is set only when answerChat returns normally, so a stop that came out as an
    // exception would time out here.
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // Just the user's question is left: a stop is not stored as a failure either.
    EXPECT_EQ(w.messages().size(), 1u);
}

TEST(AnswerRun, ArgumentsAreTakenAsAnObjectOrNone)
{
    // Missing, null and empty text all mean "no arguments" and become an empty object. Text is
    // parsed and must hold an object. Anything else gives nullopt, which keeps unusable arguments
    // apart from absent ones.
    const struct
    {
        std::optional<Json> raw;
        std::optional<Json> taken;
    } cases[] = {
        {std::nullopt, Json::object()}, {Json(nullptr), Json::object()}, {Json{{"a", 1}}, Json{{"a", 1}}},
        {Json(""), Json::object()},     {Json("{}"), Json::object()},    {Json("{\"a\":1}"), Json{{"a", 1}}},
        {Json("[]"), std::nullopt},     {Json("x"), std::nullopt},       {Json(3), std::nullopt},
        {Json::array(), std::nullopt},  {Json(true), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(argumentsAsJsonObject(c.raw ? &*c.raw : nullptr), c.taken) << (c.raw ? c.raw->dump() : "missing");
}

TEST(AnswerRun, BadRepliesEndInTheirReadingOrTheNoAnswerFailure)
{
    // The brackets balance, so the text is well-formed JSON and its depth alone is what the
    // reading has to withstand.
    std::string deep(100'000, '[');
    deep += std::string(100'000, ']');
    Json twoHundred = Json::array();
    for (int i = 0; i < 200; ++i)
        twoHundred.push_back({{"action", "keywords_star"}, {"arguments", Json::object()}, {"why", "w"}});
    const struct
    {
        const char *name;
        AiStandIn::Reply reply;
        EChatRole role; // of the stored message
    } cases[] = {
        {"not JSON", AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", "hello there"}}}}})}}),
         EChatRole::failure},
        {"an array", modelSays(Json::array({{{"reply", "x"}}})), EChatRole::failure},
        {"reads as a text",
         modelSays(Json{{"reads", "apps_list"}, {"reply", "Read nothing."}, {"proposals", Json::array()}}),
         EChatRole::failure},
        {"a proposal without action",
         modelSays(Json{{"reply", ""}, {"proposals", Json::array({{{"arguments", Json::object()}}})}}),
         EChatRole::failure},
        {"200 proposals", modelSays(answerWith(Json::array(), "Many.", twoHundred)), EChatRole::assistant},
        {"nested 100,000 deep", AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", deep}}}}})}}),
         EChatRole::failure},
        {"bad UTF-8",
         [] {
             // The body is put together from bytes because Json's dump throws on invalid UTF-8.
             // 0xC3 opens a two-byte character, but a backslash follows where the second byte
             // belongs.
             AiStandIn::Reply r;
             r.headers = {{"Content-Type", "application/json"}};
             r.body = QByteArray(R"({"choices":[{"message":{"content":"{\"reply\":\"caf)") + char(0xC3) +
                 QByteArray(R"(\"}"}}]})");
             return r;
         }(),
         EChatRole::failure},
        {"10 MB",
         [] {
             AiStandIn::Reply r;
             r.floodBytes = 10 * 1024 * 1024;
             return r;
         }(),
         EChatRole::failure},
    };
    for (const auto &c : cases) {
        AnswerWorld w;
        w.rounds({c.reply});
        w.answer();
        const auto messages = w.messages();
        ASSERT_EQ(messages.size(), 2u) << c.name;
        EXPECT_EQ(messages[1].role, c.role) << c.name << ": " << messages[1].content.toStdString();
        EXPECT_FALSE(messages[1].content.isEmpty()) << c.name;
    }
}

// An answer of another shape than the one asked for is the answer's failure in its own
// words, with Retry: none of its reply or proposals is kept, and asking again answers.
TEST(AnswerRun, AnAnswerOfAnotherShapeIsAFailureAndKeepsNoProposal)
{
    // Fits the asked shape by itself, so in the cases that use it the fault lies in what surrounds
    // it.
    const Json proposal = {{"action", "keywords_star"}, {"arguments", "{}"}, {"why", "w"}};
    // Takes the content as raw text, unlike modelSays, which can only send a whole JSON value and
    // so cannot put words around one.
    const auto says = [](const std::string &content) {
        return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", content}}}}})}});
    };
    // The run is stricter than parseChatAnswer, which reads a reply of 5 as empty and lets lists
    // be missing. Here each of these ends the answer, even where a usable reply or proposal stands
    // beside the fault.
    const struct
    {
        const char *name;
        AiStandIn::Reply reply;
    } cases[] = {
        {"no reads", modelSays(Json{{"reply", "Star it."}, {"proposals", Json::array({proposal})}})},
        {"no proposals", modelSays(Json{{"reads", Json::array()}, {"reply", "Star it."}})},
        {"proposals as an object",
         modelSays(Json{{"reads", Json::array()}, {"reply", "Star it."}, {"proposals", proposal}})},
        {"a proposal without its reason",
         modelSays(
             answerWith(Json::array(), "Star it.", Json::array({{{"action", "keywords_star"}, {"arguments", "{}"}}})))},
        {"a reply of a wrong type",
         modelSays(Json{{"reads", Json::array()}, {"reply", 5}, {"proposals", Json::array({proposal})}})},
        {"text around an answer without its proposals",
         says(R"(Here: {"reads": [], "reply": "Star it."} That is all.)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AnswerWorld w;
        w.rounds({c.reply});
        w.answer();
        auto messages = w.messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].role, EChatRole::failure);
        EXPECT_EQ(messages[1].content, QStringLiteral("The AI's answer did not fit what was asked."));
        EXPECT_TRUE(awaitTask(w.store.proposalsOf(w.chatId)).empty());
        // Unlike a proposal that fits the shape but cannot be used, a misshapen answer is not
        // handed back to the model; the next request waits for the user.
        EXPECT_EQ(w.ai.requests().size(), 1) << "not asked again by itself";
        w.rounds({modelSays(answerWith(Json::array(), "Now it fits."))});
        w.answer();
        messages = w.messages();
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[2].content, QStringLiteral("Now it fits."));
    }
}
