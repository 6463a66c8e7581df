// Applying a proposal: the row read again first, the action run once with the chat as
// its origin, its outcome stored; the readiness of the chat; apps found by a reference.
#include "app/ai/chat/chat_readiness.h"
#include "app/ai/chat/listing_preview.h"
#include "app/ai/chat/proposal_apply.h"
#include "app/core/controllers/chat_controller.h"
#include "app/core/util/operation_error.h"
#include "tests/app/ai/chat/answer_world.h"

#include <QCoroSignal>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The tests store a proposal with propose(), run the use case from apply() on the same store, then
// read the row with column() from the database file itself. A state that is right only in the
// returned object is thus still caught.
struct ApplyWorld : AnswerWorld
{
    QStringList ran;
    // Called after the run is noted in ran, so an answer that throws still counts as a run. Tests
    // replace it to make the action fail.
    std::function<Json(const QString &)> answerOf = [](const QString &) { return Json{{"added", 1}}; };

    // The use case points to the store and its action captures this world, so neither it nor its
    // task may outlive the world. Each call makes a new use case, so a second apply has to learn
    // from the stored row what the first one did.
    ApplyChatProposalUseCase apply()
    {
        return ApplyChatProposalUseCase{
            &store, [this](QString name, Json arguments, ActionCallContext context) -> QCoro::Task<Json> {
                EXPECT_EQ(context.origin, EActionOrigin::chat);
                ran << name + QLatin1Char(' ') + QString::fromStdString(arguments.dump());
                // Reported even where the test passes {} for the progress: an action need not ask
                // whether anyone listens.
                context.progress(1, 2, std::nullopt);
                co_return answerOf(name);
            }};
    }
    // One answer holding a proposal of the action in the state.
    void propose(const QString &id, const QString &action, EChatProposalState state)
    {
        ChatProposal p;
        p.id = id;
        p.chatId = chatId;
        p.messageId = QStringLiteral("m-") + id;
        p.actionName = action;
        p.arguments = Json{{"app", "a1"}};
        p.state = state;
        p.updatedAt = QDateTime::currentDateTimeUtc();
        awaitTask(store.storeChatMessage(chatId, p.messageId, EChatRole::assistant, "Do it", {}, {},
                                         ChatMode{true, true}, {p}, std::nullopt, p.updatedAt));
    }
    QString column(const QString &id, const char *name)
    {
        return sqliteShell(database.filePath(),
                           QStringLiteral("SELECT %1 FROM d_b_chat_proposal_items WHERE id = '%2'").arg(name, id));
    }
};

} // namespace

// A proposal that is proposed, failed or rejected may run; applied and invalid ones are given back
// as they are. An action the chat cannot propose, whether unknown or only reading, ends as failed
// without a call, and both get the same message.
TEST(ProposalApply, EachStateAndFailureEndsAsTheCardSaysIt)
{
    const struct
    {
        const char *name;
        const char *action;
        EChatProposalState before;
        int throws; // 0 answers, 1 an OperationError, 2 another failure
        const char *state;
        const char *error;
        // Tells apart two failures that both leave the row failed: the unknown keywords_fly has 0
        // runs, the refusing keywords_star has 1.
        int runs;
    } cases[] = {
        {"a proposal applies", "keywords_star", EChatProposalState::proposed, 0, "applied", "", 1},
        {"a failed one applies again", "keywords_star", EChatProposalState::failed, 0, "applied", "", 1},
        {"a rejected one still applies", "keywords_star", EChatProposalState::rejected, 0, "applied", "", 1},
        {"an applied one never runs twice", "keywords_star", EChatProposalState::applied, 0, "applied", "", 0},
        {"an invalid one never runs", "keywords_star", EChatProposalState::invalid, 0, "invalid", "", 0},
        {"no such action", "keywords_fly", EChatProposalState::proposed, 0, "failed",
         "The chat has no action “keywords_fly”.", 0},
        {"a read is not proposed", "keywords_list", EChatProposalState::proposed, 0, "failed",
         "The chat has no action “keywords_list”.", 0},
        {"the action refuses", "keywords_star", EChatProposalState::proposed, 1, "failed", "No app “a1” is tracked", 1},
    };
    for (const auto &c : cases) {
        ApplyWorld w;
        w.propose("p1", c.action, c.before);
        if (c.throws == 1)
            w.answerOf = [](const QString &) -> Json {
                // An OperationError counts as an outcome: its text goes to the error column, and
                // the task still returns the proposal, now failed, instead of throwing.
                throw OperationError(EActionFailure::notFound, QStringLiteral("No app “a1” is tracked"));
            };
        // Keep the use case and the wait in one expression. The temporary from apply() lives until
        // awaitTask returns, so a task that still reads its members stays valid.
        const std::optional<ChatProposal> saved = awaitTask(w.apply()(QStringLiteral("p1"), {}));
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(w.ran.size(), c.runs) << c.name;
        EXPECT_EQ(w.column("p1", "state"), QString::fromLatin1(c.state)) << c.name;
        // The messages hold curly quotes, so both sides are compared as UTF-8 bytes; fromLatin1,
        // which is enough for the plain state names, would garble them.
        EXPECT_EQ(w.column("p1", "error").toStdString(), std::string(c.error)) << c.name;
        EXPECT_EQ(enumName(saved->state), QString::fromLatin1(c.state)) << c.name;
        if (c.runs == 1 && c.throws == 0)
            EXPECT_EQ(w.column("p1", "result"), QStringLiteral("{\"added\":1}")) << c.name;
    }
}

TEST(ProposalApply, AnUnknownIdAndAFailureOfItsOwnChangeNothing)
{
    ApplyWorld w;
    EXPECT_FALSE(awaitTask(w.apply()(QStringLiteral("nothing"), {})).has_value());
    w.propose("p1", "keywords_star", EChatProposalState::proposed);
    // Not an OperationError, so it leaves the task unchanged and the row stays proposed; the card
    // does not end as failed over it.
    w.answerOf = [](const QString &) -> Json { throw std::runtime_error("disk on fire"); };
    EXPECT_THROW(awaitTask(w.apply()(QStringLiteral("p1"), {})), std::runtime_error);
    EXPECT_EQ(w.column("p1", "state"), QStringLiteral("proposed"));
}

TEST(ProposalApply, TheControllerRunsOneApplyAtATimeAndShowsItsProgress)
{
    ApplyWorld w;
    w.propose("p1", "keywords_star", EChatProposalState::proposed);
    // The action waits until the test lets it end.
    QTimer gate;
    gate.setSingleShot(true);
    std::vector<QMap<QString, QString>> seen;
    auto calls = std::make_shared<ChatCalls>();
    calls->applyProposal = [&](QString id,
                               ActionCallContext::Progress progress) -> QCoro::Task<std::optional<ChatProposal>> {
        ApplyChatProposalUseCase use{&w.store, [&](QString name, Json, ActionCallContext context) -> QCoro::Task<Json> {
                                         w.ran << name;
                                         context.progress(3, 10, std::nullopt);
                                         // Nothing suspends between the entry in ran and this
                                         // wait. Once the test sees one run, the action is already
                                         // waiting here, so the timeout it triggers afterwards
                                         // cannot be missed.
                                         co_await qCoro(&gate, &QTimer::timeout);
                                         co_return Json{{"added", 2}};
                                     }};
        // The use case lives in this coroutine's frame and must last until its task ends; handing
        // the task on without co_await would destroy it too early.
        co_return co_await use(std::move(id), std::move(progress));
    };
    QStringList errors;
    ChatController::Services s;
    s.showError = [&](const QString &text) { errors << text; };
    s.calls = calls;
    ChatController chat(std::move(s));
    QObject::connect(&chat.applyingProposals, &SharedValueBase::changed,
                     [&] { seen.push_back(chat.applyingProposals.value()); });
    // Kept instead of awaited: a wait here would never end, because the gate is started only
    // further down.
    auto first = chat.applyChatProposal(QStringLiteral("p1"));
    ASSERT_TRUE(spinUntil([&] { return w.ran.size() == 1; }));
    EXPECT_EQ(chat.applyingProposals.value().value(QStringLiteral("p1")), QStringLiteral("3/10"));
    // This returns while the gate is still shut. Had it begun a second run, that run would wait at
    // the gate with nothing to open it.
    awaitTask(chat.applyChatProposal(QStringLiteral("p1"))); // the second press does nothing
    gate.start(0);
    awaitTask(std::move(first));
    EXPECT_EQ(w.ran.size(), 1);
    EXPECT_TRUE(chat.applyingProposals.value().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w.column("p1", "state"), QStringLiteral("applied"));
    // At least three changes: p1 appears, its progress becomes 3/10, and p1 is taken out again.
    ASSERT_GE(seen.size(), 3u);
    // The default "none" tells a missing entry from an empty one: the first change already lists
    // p1, with no progress text yet.
    EXPECT_EQ(seen.front().value(QStringLiteral("p1"), QStringLiteral("none")), QString());
}

// The rows fix the order of the checks: the AI being off wins, then a missing choice or
// connection, then a missing key, and last a blank model. A connection's name is expected only
// with noKey and ready; noModel leaves it empty.
TEST(ChatReadiness, FromTheSettingsOfTheSmartRole)
{
    auto connection = [](EAiService service, bool key) {
        AiConnection c;
        c.id = QStringLiteral("c1");
        c.name = QStringLiteral("Work");
        c.service = service;
        c.address = QStringLiteral("http://127.0.0.1:9");
        // The settings never hold the key itself; the date it was saved is what tells
        // computeChatReadiness that there is one.
        if (key)
            c.keySavedAt = QDateTime::currentDateTime();
        return c;
    };
    const struct
    {
        const char *name;
        EAiMode mode;
        std::optional<AiConnection> connection;
        bool smart;
        EChatReadiness state;
        const char *connectionName;
        // Rows that leave it out get m1; the last rows set it to an empty or blank text, and both
        // count as no model.
        const char *model = "m1";
    } cases[] = {
        {"the AI off, a connection chosen", EAiMode::manual, connection(EAiService::openAi, true), true,
         EChatReadiness::off, ""},
        {"no smart choice", EAiMode::ai, connection(EAiService::openAi, true), false, EChatReadiness::noModel, ""},
        {"the chosen connection is gone", EAiMode::ai, std::nullopt, true, EChatReadiness::noModel, ""},
        {"a service without its key", EAiMode::ai, connection(EAiService::openAi, false), true, EChatReadiness::noKey,
         "Work"},
        {"a service with its key", EAiMode::ai, connection(EAiService::anthropic, true), true, EChatReadiness::ready,
         "Work"},
        {"another service needs no key", EAiMode::ai, connection(EAiService::otherService, false), true,
         EChatReadiness::ready, "Work"},
        {"a local server needs no key", EAiMode::ai, connection(EAiService::ollama, false), true, EChatReadiness::ready,
         "Work"},
        {"an agent program needs no key", EAiMode::ai, connection(EAiService::codex, false), true,
         EChatReadiness::ready, "Work"},
        {"a service with its key and no model", EAiMode::ai, connection(EAiService::openAi, true), true,
         EChatReadiness::noModel, "", ""},
        {"a local server and a blank model", EAiMode::ai, connection(EAiService::ollama, false), true,
         EChatReadiness::noModel, "", " "},
        {"an agent program needs no model", EAiMode::ai, connection(EAiService::codex, false), true,
         EChatReadiness::ready, "Work", ""},
        {"no key comes before no model", EAiMode::ai, connection(EAiService::openAi, false), true,
         EChatReadiness::noKey, "Work", ""},
    };
    for (const auto &c : cases) {
        AppSettings settings;
        settings.aiMode = c.mode;
        if (c.connection)
            settings.aiConnections = {*c.connection};
        if (c.smart)
            settings.aiSmart = AiRoleChoice{QStringLiteral("c1"), QString::fromUtf8(c.model), EAiEffort::auto_};
        const ChatReadiness readiness = computeChatReadiness(settings);
        EXPECT_EQ(readiness.state, c.state) << c.name;
        EXPECT_EQ(readiness.connectionName, QString::fromUtf8(c.connectionName)) << c.name;
    }
}

TEST(ChatApps, AReferenceFindsOneApp)
{
    auto app = [](const char *id, const char *storeId, const char *name) {
        TrackedApp a;
        a.id = QString::fromLatin1(id);
        if (storeId)
            a.storeId = QString::fromLatin1(storeId);
        a.name = QString::fromLatin1(name);
        return a;
    };
    // Chosen to collide: "a1" is the id of Fitness and also the name of a2, and the id must win.
    // Twin and TWIN differ only in case, so "twin" fits two apps and finds none.
    const QHash<QString, TrackedApp> apps{{"a1", app("a1", "com.fit", "Fitness")},
                                          {"a2", app("a2", nullptr, "a1")},
                                          {"t1", app("t1", nullptr, "Twin")},
                                          {"t2", app("t2", nullptr, "TWIN")}};
    const struct
    {
        const char *reference;
        const char *found; // none for no app
    } cases[] = {
        {"a1", "a1"}, // an id before another app's name
        {"com.fit", "a1"}, {"  fitness ", "a1"}, {"twin", nullptr}, {"nobody", nullptr},
    };
    for (const auto &c : cases) {
        const auto found = findAppByRef(apps, QString::fromLatin1(c.reference));
        EXPECT_EQ(found ? found->id.toStdString() : std::string(), std::string(c.found ? c.found : "")) << c.reference;
    }
    EXPECT_EQ(appNameByRef(apps, QStringLiteral("com.fit")), QStringLiteral("Fitness"));
    // A reference that finds no single app comes back as it was given, so there is still a text to
    // show.
    EXPECT_EQ(appNameByRef(apps, QStringLiteral("twin")), QStringLiteral("twin"));
}

TEST(ListingPreview, TheCheckOfAProposedListingOrWhyItCouldNotRun)
{
    const struct
    {
        const char *name;
        std::function<Json()> answer;
        // Unset when the check ran, even with no findings; set to the action's own message when it
        // refused, so an unchecked listing cannot pass for a clean one.
        std::optional<QString> notChecked;
        std::vector<ListingCheckFinding> findings;
    } cases[] = {
        {"violations before warnings",
         [] {
             // Warnings come first here and must come last in the findings. The second violation
             // has a code but no text and is left out, so two violations and one warning give two
             // findings: v1, then w1.
             return Json{{"warnings", {{{"text", "w1"}}}}, {"violations", {{{"text", "v1"}}, {{"code", "no text"}}}}};
         },
         std::nullopt,
         {{true, "v1"}, {false, "w1"}}},
        {"a clean listing",
         [] {
             return Json{{"violations", Json::array()}, {"warnings", Json::array()}};
         },
         std::nullopt,
         {}},
        {"an app it cannot find",
         []() -> Json { throw OperationError(EActionFailure::notFound, QStringLiteral("No app “x” is tracked")); },
         QStringLiteral("No app “x” is tracked"),
         {}},
    };
    for (const auto &c : cases) {
        QStringList asked;
        auto runner = [&](QString name, Json arguments, ActionCallContext context) -> QCoro::Task<Json> {
            EXPECT_EQ(context.origin, EActionOrigin::chat);
            asked << name + QLatin1Char(' ') + QString::fromStdString(arguments.dump());
            co_return c.answer();
        };
        const ListingCheckOutcome outcome =
            awaitTask(previewOfListingProposal(runner, Json{{"app", "x"}, {"market", "us"}, {"name", "N"}}));
        EXPECT_EQ(asked, QStringList{R"(listing_check {"app":"x","market":"us","name":"N"})"}) << c.name;
        EXPECT_EQ(outcome.notChecked, c.notChecked) << c.name;
        EXPECT_EQ(outcome.findings, c.findings) << c.name;
    }
}
