// The idea-naming question, its answer stored over a real database file, and the
// shapeIdea task, with the OpenAI-style stand-in program answering on loopback.

#include "app/ai/clients/ai_gateway.h"
#include "app/keywords/ideas/idea_shaping.h"
#include "tests/app/ai/clients/standin_program.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/app/keywords/meanings/schema_peers.h"
#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/app/ui/core/label_tables.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// The order matters: the question lists the categories, and the schema its allowed ids, in the
// order given here.
const std::vector<CategoryChoice> threeCategories = {
    {QStringLiteral("6013"), QStringLiteral("Health & Fitness")},
    {QStringLiteral("6000"), QStringLiteral("Business")},
    {QStringLiteral("6007"), QStringLiteral("Productivity")},
};

// The description has spaces at both ends on purpose, as the question is expected to carry it
// trimmed. The store can be chosen because the question names it.
TrackedApp nurseIdea(EStore store = EStore::appStore)
{
    TrackedApp idea;
    idea.id = QStringLiteral("idea");
    idea.name = QStringLiteral("A tiny rota tool");
    idea.kind = EAppKind::idea;
    idea.store = store;
    idea.markets = {QStringLiteral("us")};
    idea.about = QStringLiteral("  Plans the shifts of a ward's nurses and swaps them fairly.  ");
    idea.since = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    return idea;
}

// The smallest settings with which the smart role can be asked: AI mode on, one connection of a
// service that needs no key, and a role that points at it by its id. Without the matching id the
// role would name no connection.
AppSettings standInSettings(const QString &address)
{
    AppSettings settings;
    settings.aiMode = EAiMode::ai;
    AiConnection connection;
    connection.id = QStringLiteral("standin");
    connection.service = EAiService::otherService;
    connection.name = QStringLiteral("Stand-in");
    connection.address = address;
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("standin"), QStringLiteral("m-1"), EAiEffort::auto_};
    return settings;
}

// The stand-in answering every question with `answer` as the model's text.
Json scenarioAnswering(const std::string &answer)
{
    // The one model listed is the one standInSettings gives the smart role.
    return {{"service", "openai"}, {"text", answer}, {"models", {"m-1"}}};
}

// The folder is a macro that must expand to a string literal, as it is joined with the "/" while
// compiling.
QString goldenPath(const char *name)
{
    return QStringLiteral(QUORVEL_IDEA_GOLDENS "/") + QString::fromLatin1(name);
}

// The golden's bytes; with QUORVEL_WRITE_GOLDENS set, the given bytes are written first.
QByteArray golden(const char *name, const QByteArray &actual)
{
    // A newline is added when writing and cut off when reading, so the stored file ends in one but
    // the compared bytes do not. While the variable is set, a successful write makes the
    // comparison pass by itself. A golden that cannot be opened reads as empty and so fails
    // against any request body.
    QFile file(goldenPath(name));
    if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDENS") && file.open(QIODevice::WriteOnly)) {
        file.write(actual + '\n');
        file.close();
    }
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().chopped(1);
}

// A real file with the idea stored and a gateway over the stand-in's settings.
struct ShapingFixture : KeywordOpsFixture
{
    AppsRepository apps{db};
    AppSettings settings;
    AiGateway gateway{[this] { return settings; }, nullptr};
    std::vector<AppChangeEvent> events;

    // The idea is stored and its notifications are settled before the listener is connected, so
    // `events` starts without the addition. The listener and the gateway both hold `this`, so a
    // fixture must not be copied or moved.
    explicit ShapingFixture(const TrackedApp &idea = nurseIdea())
    {
        await(apps.addApp(idea));
        settle();
        QObject::connect(&apps, &AppsRepository::changed,
                         [this](const AppChangeEvent &event) { events.push_back(event); });
    }

    // Builds the namer around the real AI call. What is passed as `meanwhile` runs after the
    // answer has arrived but before the namer gets it, which is exactly when a user's change can
    // make the answer outdated. The coroutine reads its captures from the lambda, so the lambda
    // must live until the answer is returned.
    IdeaNamer namer(std::function<QCoro::Task<void>()> meanwhile = {})
    {
        return {apps,
                [this, meanwhile](AiJsonRequest request, std::shared_ptr<CancelToken> cancel) -> QCoro::Task<Json> {
                    auto asking = askAiJson(gateway, std::move(request), std::move(cancel));
                    Json answer = co_await asking;
                    if (meanwhile) {
                        auto happening = meanwhile();
                        co_await happening;
                    }
                    co_return answer;
                }};
    }

    // Reads the row from the file, past the repository's cache. A deleted idea gives a null value,
    // not an empty object.
    nlohmann::json ideaRow()
    {
        const auto rows = pythonRows(path, "SELECT name, categories FROM d_b_app_items WHERE id = 'idea'");
        return rows.empty() ? nlohmann::json() : rows.front();
    }
};

} // namespace

TEST(IdeaShapeRequest, TheQuestionWordForWord)
{
    // An idea of the RuStore, so both texts must name that store. The title, a category list and a
    // pattern app are all asked for, which brings in every optional part of the question at once.
    TrackedApp idea = nurseIdea(EStore::ruStore);
    const auto request = ideaShapeRequest(threeCategories, idea, true, QStringLiteral("Shift Days"));
    EXPECT_EQ(request.role, EAiRole::smart);
    EXPECT_EQ(request.schemaName, "idea");
    EXPECT_EQ(request.systemText.toStdString(),
              "You name app ideas and place them in a store category. Answer with JSON only, following the schema.\n"
              "- \"title\": a name for the idea in 2 to 4 words, in the language its description is written in, "
              "capitalised like a title in that language (\"Nurse Shift Planner\"). Not the name of an app that "
              "exists.\n"
              "- \"category\": the id of the RuStore category the app would be listed in, from the list below: the "
              "one its main job belongs to; a game goes in the kind of game it is. Never a list of all apps or of all "
              "games when a narrower category fits.");
    // The description appears without its outer spaces, and the categories keep the order of the
    // list.
    EXPECT_EQ(request.userText.toStdString(),
              "An app idea, not in any store yet: A tiny rota tool\n"
              "What the app would do: Plans the shifts of a ward's nurses and swaps them fairly.\n"
              "A store app the idea is patterned on: Shift Days\n"
              "\n"
              "Categories of the RuStore (id: name):\n"
              "- 6013: Health & Fitness\n"
              "- 6000: Business\n"
              "- 6007: Productivity");
    // The dump is compared as text, so the order of the properties counts too. The enum limits the
    // answer to the offered ids, and both properties are required.
    EXPECT_EQ(request.schema.dump(),
              R"({"type":"object","additionalProperties":false,"required":["title","category"],"properties":)"
              R"({"title":{"type":"string"},"category":{"type":"string","enum":["6013","6000","6007"]}}})");
}

// What is not asked leaves no trace: no rule, no lines, no property; every form's
// schema compiles under Ajv's strict mode and judges answers as expected.
TEST(IdeaShapeRequest, OnlyWhatIsAskedAppears)
{
    // A case says what is asked; `verdicts` then tells, sample by sample, which answers its schema
    // accepts. Only the sample with exactly the asked properties passes: {"title"} alone fits
    // "title only" but fails "both", where the category is required too.
    struct Case
    {
        const char *name;
        bool title;
        bool categories;
        const char *pattern;
        std::vector<bool> verdicts; // {"title","category"}, {"title"}, {"category"}, {"title","x"}, {"category":"9"}
    };
    const std::vector<Case> cases = {
        {"both", true, true, "", {true, false, false, false, false}},
        {"title only", true, false, "", {false, true, false, false, false}},
        {"category only", false, true, "Shift Days", {false, false, true, false, false}},
        {"neither", false, false, "", {false, false, false, false, false}},
    };
    // The order must match that of the verdicts. The fourth sample adds an unknown property, and
    // the fifth gives an id that was not offered.
    const std::vector<nlohmann::json> samples = {{{"title", "Rota"}, {"category", "6013"}},
                                                 {{"title", "Rota"}},
                                                 {{"category", "6000"}},
                                                 {{"title", "Rota"}, {"x", 1}},
                                                 {{"category", "9"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // There is no flag for the category: an empty list is how a caller leaves it out.
        const auto request = ideaShapeRequest(c.categories ? threeCategories : std::vector<CategoryChoice>{},
                                              nurseIdea(), c.title, QString::fromLatin1(c.pattern));
        // The names are searched with their quotation marks, which finds the rules themselves. The
        // plain words also occur in the running text, such as "capitalised like a title".
        EXPECT_EQ(request.systemText.contains("\"title\""), c.title);
        EXPECT_EQ(request.systemText.contains("\"category\""), c.categories);
        EXPECT_EQ(request.userText.contains("Categories of the App Store (id: name):"), c.categories);
        EXPECT_EQ(request.userText.contains("- 6000: Business"), c.categories);
        // An empty pattern must leave out the whole line, not print it without a name.
        EXPECT_EQ(request.userText.contains("patterned on: Shift Days"), *c.pattern != 0);
        EXPECT_EQ(request.schema["properties"].contains("title"), c.title);
        EXPECT_EQ(request.schema["properties"].contains("category"), c.categories);
        const auto ajv = ajvVerdicts(request.schema, samples);
        // Verdicts mean nothing when the schema did not compile, so the test stops here and shows
        // Ajv's reason.
        ASSERT_TRUE(ajv.compiled) << ajv.error;
        // The empty object is all that "neither" lets through.
        EXPECT_EQ(ajv.verdicts, c.verdicts);
    }
    // With nothing asked the schema still has to accept an answer, and {} is the one that fits.
    const auto bare = ideaShapeRequest({}, nurseIdea(), false);
    EXPECT_EQ(ajvVerdicts(bare.schema, {nlohmann::json::object()}).verdicts, std::vector<bool>{true});
}

// The request that reaches the service, as the stand-in logged it, against the goldens.
TEST(IdeaShapeRequest, TheRequestReachingTheServiceMatchesTheGoldens)
{
    // A case picks the store and the parts asked for, and names the file that holds the expected
    // request body.
    struct Case
    {
        const char *golden;
        EStore store;
        bool title;
        bool categories;
        const char *pattern;
    };
    const std::vector<Case> cases = {
        {"name_and_app_store_category.json", EStore::appStore, true, true, ""},
        {"rustore_category_of_a_pattern.json", EStore::ruStore, false, true, "Shift Days"},
        {"name_only.json", EStore::googlePlay, true, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        // The answer is the same for each case, as only the request is compared and the result of
        // the call is dropped.
        StandInProgram standIn(scenarioAnswering(R"({"title":"Rota","category":"6013"})"));
        ASSERT_TRUE(standIn.isRunning());
        ShapingFixture f;
        f.settings = standInSettings(standIn.address("/v1"));
        const TrackedApp idea = nurseIdea(c.store);
        // The store's real category list with English labels is used here, so a change to that
        // list or its labels changes the goldens too.
        const auto categories =
            c.categories ? storeCategories(c.store, labelTable(texts::AppLocale::en)) : std::vector<CategoryChoice>{};
        auto request = ideaShapeRequest(categories, idea, c.title, QString::fromLatin1(c.pattern));
        // Copied before the request is moved into the call, because the schema is still needed for
        // Ajv below.
        const auto schema = request.schema;
        await(askAiJson(f.gateway, std::move(request)));
        const auto requests = standIn.requests();
        // Exactly one request may arrive, and the check has to stop the test before the first one
        // is read.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["path"], "/v1/chat/completions");
        const QByteArray body = QByteArray::fromStdString(requests[0]["body"].dump());
        // The body is passed to golden() as well, since those are the bytes it writes when the
        // goldens are renewed.
        EXPECT_EQ(body, golden(c.golden, body));
        // No samples are judged; this only shows that the schema of a full store list compiles
        // too.
        const auto ajv = ajvVerdicts(schema, {});
        EXPECT_TRUE(ajv.compiled) << ajv.error;
    }
}

// The answer as stored: a cleaned title and an offered category, each only while the
// idea still wants it; a deleted idea gets nothing.
TEST(NameIdeaWithAi, StoresWhatStillFitsOnceTheAiAnswered)
{
    // What the user does to the idea between the AI's answer and its being stored.
    enum class Meanwhile { nothing, renamed, filed, deleted };
    struct Case
    {
        const char *name;
        bool title;
        const char *answer;
        Meanwhile meanwhile;
        // The category's name comes first, then the title. A part that was not kept is empty.
        IdeaNaming expected;
        const char *storedName; // null: the idea is gone
        // The categories as the column holds them, a JSON array in text form.
        const char *storedCategories;
    };
    const auto some = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    // The answers are well-formed here, so a part that does not fit is dropped without an error
    // and the other part is still kept. An unknown "6099" leaves the category out but stores the
    // title, and "«!!!»" has nothing left after cleaning, so the old name stays. The long title is
    // cut to "Nurse Shift Planner for Busy Hospital", 37 characters; with " Wards" it would have
    // 43, and the word is dropped whole.
    const std::vector<Case> cases = {
        {"renamed and filed",
         true,
         R"({"title":"  «Nurse  Shift Planner!»","category":"6013"})",
         Meanwhile::nothing,
         {some("Health & Fitness"), some("Nurse Shift Planner")},
         "Nurse Shift Planner",
         R"(["6013"])"},
        {"renamed by the user meanwhile",
         true,
         R"({"title":"Nurse Shift Planner","category":"6000"})",
         Meanwhile::renamed,
         {some("Business"), std::nullopt},
         "Ward Rota",
         R"(["6000"])"},
        {"filed by the user meanwhile",
         true,
         R"({"title":"Nurse Shift Planner","category":"6000"})",
         Meanwhile::filed,
         {std::nullopt, some("Nurse Shift Planner")},
         "Nurse Shift Planner",
         R"(["6007"])"},
        {"a category the list lacks",
         true,
         R"({"title":"Nurse Shift Planner","category":"6099"})",
         Meanwhile::nothing,
         {std::nullopt, some("Nurse Shift Planner")},
         "Nurse Shift Planner",
         "[]"},
        {"punctuation is no title",
         true,
         R"({"title":"«!!!»","category":"6099"})",
         Meanwhile::nothing,
         {},
         "A tiny rota tool",
         "[]"},
        {"a title not asked for",
         false,
         R"({"title":"Nurse Shift Planner","category":"6000"})",
         Meanwhile::nothing,
         {some("Business"), std::nullopt},
         "A tiny rota tool",
         R"(["6000"])"},
        {"a long title cut at a word",
         true,
         R"({"title":"Nurse Shift Planner for Busy Hospital Wards and Night Teams","category":"6013"})",
         Meanwhile::nothing,
         {some("Health & Fitness"), some("Nurse Shift Planner for Busy Hospital")},
         "Nurse Shift Planner for Busy Hospital",
         R"(["6013"])"},
        {"a repeated id names its last choice",
         false,
         R"({"category":"6007"})",
         Meanwhile::nothing,
         {some("Planning"), std::nullopt},
         "A tiny rota tool",
         R"(["6007"])"},
        {"deleted meanwhile",
         true,
         R"({"title":"Nurse Shift Planner","category":"6013"})",
         Meanwhile::deleted,
         {},
         nullptr,
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandInProgram standIn(scenarioAnswering(c.answer));
        ASSERT_TRUE(standIn.isRunning());
        ShapingFixture f;
        f.settings = standInSettings(standIn.address("/v1"));
        // This copy is taken before the change and is handed to the naming as it is. For the
        // user's change to win, the naming has to look at the stored idea again and not trust the
        // copy.
        const TrackedApp idea = *f.apps.cached("idea");
        // Left empty for the cases without a change, and the namer then returns the answer at
        // once.
        std::function<QCoro::Task<void>()> meanwhile;
        if (c.meanwhile == Meanwhile::renamed)
            meanwhile = [&f, idea] { return f.apps.updateApp(idea.withName(QStringLiteral("Ward Rota"))); };
        if (c.meanwhile == Meanwhile::filed)
            meanwhile = [&f, idea] {
                // Only the categories differ from the copy, so the name is still the old one and
                // the AI's title may replace it.
                TrackedApp filed = idea;
                filed.categories = {QStringLiteral("6007")};
                return f.apps.updateApp(filed);
            };
        if (c.meanwhile == Meanwhile::deleted)
            meanwhile = [&f, idea] { return f.apps.deleteApp(idea); };
        // Settled and cleared here so that the count at the end covers only what happens from the
        // naming on.
        f.settle();
        f.events.clear();
        // The list repeats an id with another name: the later one counts.
        std::vector<CategoryChoice> offered = threeCategories;
        // "6007" now stands for both "Productivity" and "Planning", and the case with the repeated
        // id expects "Planning".
        offered.push_back({QStringLiteral("6007"), QStringLiteral("Planning")});
        const auto naming = await(nameIdeaWithAi(f.namer(meanwhile), idea, c.title, offered));
        EXPECT_EQ(naming, c.expected);
        const auto row = f.ideaRow();
        if (!c.storedName) {
            // Storing the answer must not bring a deleted idea back.
            EXPECT_TRUE(row.is_null());
            continue;
        }
        EXPECT_EQ(row["name"], c.storedName);
        EXPECT_EQ(row["categories"], c.storedCategories);
        // The cached idea has to agree with the row read from the file.
        EXPECT_EQ(f.apps.cached("idea")->name, QString::fromUtf8(c.storedName));
        // Nothing kept, nothing written: only the user's own change is announced.
        f.settle();
        // Name and category are stored in one change, so a naming adds one event even when it
        // keeps both. "renamed by the user meanwhile" gives 1 + 1 = 2 events, "renamed and filed"
        // 1 + 0, and "punctuation is no title" none.
        const std::size_t ours = c.expected == IdeaNaming{} ? 0 : 1;
        const std::size_t theirs = c.meanwhile == Meanwhile::nothing ? 0 : 1;
        EXPECT_EQ(f.events.size(), ours + theirs);
    }
}

// An answer of another shape than the one asked for fails the naming with its reason,
// whatever part of it would still read, and the idea stays as it was.
TEST(NameIdeaWithAi, AnAnswerOfAnotherShapeFailsAndChangesNothing)
{
    // Both parts are asked for in each case, so an answer with one part missing or of the wrong
    // type does not fit, even where the other part could be used by itself. This differs from a
    // well-formed answer with an unknown id, which only loses its category.
    const struct
    {
        const char *name;
        const char *answer;
    } cases[] = {
        {"the category missing", R"({"title":"Nurse Shift Planner"})"},
        {"the title missing", R"({"category":"6013"})"},
        {"a number for the title", R"({"title":42,"category":"6013"})"},
        {"a number for the category", R"({"title":"Nurse Shift Planner","category":6013})"},
        {"text around the answer without its category", R"(Sure! {"title":"Nurse Shift Planner"} Good luck.)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandInProgram standIn(scenarioAnswering(c.answer));
        ASSERT_TRUE(standIn.isRunning());
        ShapingFixture f;
        f.settings = standInSettings(standIn.address("/v1"));
        // Declared after the fixture, so the queue is destroyed before the repository and the
        // gateway its task uses.
        TaskQueue queue;
        const TrackedApp idea = *f.apps.cached("idea");
        // Run as a task and not called directly, because the failure has to show in the task's
        // record.
        const auto task = queueShapeIdea(queue, f.namer(), true, idea, IdeaShapeRequest{threeCategories, true});
        ASSERT_TRUE(task);
        ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(task->id)->isFinished(); }));
        const TaskRecord ended = *queue.findTaskById(task->id);
        EXPECT_EQ(ended.state, ETaskState::failed);
        // The same sentence for every wrong shape; the details of the answer are not part of it.
        EXPECT_EQ(ended.error, QStringLiteral("The AI's answer did not fit what was asked."));
        EXPECT_EQ(ended.ideaName, std::nullopt);
        // The title was readable in some of these answers, yet neither the name nor the categories
        // may change.
        EXPECT_EQ(f.ideaRow()["name"], "A tiny rota tool");
        EXPECT_EQ(f.ideaRow()["categories"], "[]");
        await(queue.drainTaskQueue());
    }
}

// Where the AI can be asked: a smart role whose connection exists and needs no key or
// has one.
TEST(IsAiReadyFor, ASmartRoleWithAUsableConnection)
{
    struct Case
    {
        const char *name;
        EAiMode mode;
        EAiService service;
        bool keySaved;
        bool roleNamesConnection;
        bool ready;
    };
    // Among the cases with a usable role only OpenAI depends on a saved key; the other service,
    // the local model and the agent program are ready without one. Manual mode and a role without
    // its connection are refused although the service itself would need no key.
    const std::vector<Case> cases = {
        {"another service, no key", EAiMode::ai, EAiService::otherService, false, true, true},
        {"OpenAI without a key", EAiMode::ai, EAiService::openAi, false, true, false},
        {"OpenAI with a key", EAiMode::ai, EAiService::openAi, true, true, true},
        {"a local model", EAiMode::ai, EAiService::ollama, false, true, true},
        {"an agent program", EAiMode::ai, EAiService::claudeCode, false, true, true},
        {"manual mode", EAiMode::manual, EAiService::otherService, false, true, false},
        {"a role naming a removed connection", EAiMode::ai, EAiService::otherService, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No program has to listen at this address, since readiness is judged from the settings
        // alone and nothing is sent.
        AppSettings settings = standInSettings(QStringLiteral("http://127.0.0.1:9/v1"));
        settings.aiMode = c.mode;
        settings.aiConnections[0].service = c.service;
        // A saved key shows in the settings only as the time it was saved, and that is enough to
        // count as having one.
        if (c.keySaved)
            settings.aiConnections[0].keySavedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
        // No connection has the id "gone", as if the connection had been removed while the role
        // still named it.
        if (!c.roleNamesConnection)
            settings.aiSmart->connectionId = QStringLiteral("gone");
        EXPECT_EQ(isAiReadyFor(settings, AiPurpose::smart), c.ready);
    }
}

// A shaping task is queued only when it asks something and the AI is ready; the queue's
// limit does not count it, and its outcome carries the new name and category.
TEST(QueueShapeIdea, QueuesOnlyWhatCanRunAndReportsTheNaming)
{
    StandInProgram standIn(scenarioAnswering(R"({"title":"  «Nurse  Shift Planner!»","category":"6013"})"));
    ASSERT_TRUE(standIn.isRunning());
    ShapingFixture f;
    f.settings = standInSettings(standIn.address("/v1"));
    TaskQueue queue;
    const TrackedApp idea = *f.apps.cached("idea");
    const IdeaShapeRequest both{threeCategories, true};

    struct Case
    {
        const char *name;
        IdeaShapeRequest request;
        bool ready;
        bool queued;
    };
    // The first row asks for neither a category nor a title though the AI is ready; the second
    // asks for both while it is not. Either reason alone is enough to refuse.
    const std::vector<Case> refused = {
        {"nothing asked", {{}, false}, true, false},
        {"AI not ready", both, false, false},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        // A refusal is an empty result and not an exception, and no record may be left in the
        // queue.
        EXPECT_EQ(queueShapeIdea(queue, f.namer(), c.ready, idea, c.request), std::nullopt);
        EXPECT_TRUE(queue.currentTaskList().isEmpty());
    }

    // Ten counted tasks fill the queue; a shaping task still goes in and is not counted.
    std::vector<std::shared_ptr<Gate>> gates;
    // Gated scans take all counted places but one. They cannot end before their gates open, so the
    // number of counted tasks stays fixed during the checks below.
    for (int i = 0; i < TaskQueue::limit - 1; ++i) {
        gates.push_back(std::make_shared<Gate>());
        queue.enqueueTask(ETaskKind::scan, trackedApp(QString::number(i)), gatedWork(gates.back()));
    }
    // Besides the request, the caller passes the name of the pattern app and where the action came
    // from. The origin shows in the record, the name only in the question sent.
    const auto task =
        queueShapeIdea(queue, f.namer(), true, idea, both, {QStringLiteral("Shift Days"), EActionOrigin::chat});
    ASSERT_TRUE(task);
    EXPECT_EQ(task->kind, ETaskKind::shapeIdea);
    EXPECT_EQ(task->appId, "idea");
    EXPECT_EQ(task->origin, EActionOrigin::chat);
    gates.push_back(std::make_shared<Gate>());
    // This scan takes the last counted place. Had the shaping task been counted, the queue would
    // be full already and this would throw.
    EXPECT_NO_THROW(queue.enqueueTask(ETaskKind::scan, trackedApp("last"), gatedWork(gates.back())));
    EXPECT_FALSE(queue.canQueueMoreTasks());
    // One scan beyond the limit is refused. Its gate is not kept in `gates`, as the work never
    // gets to wait on it.
    EXPECT_THROW(queue.enqueueTask(ETaskKind::scan, trackedApp("over"), gatedWork(std::make_shared<Gate>())),
                 TaskQueueFullError);

    // The shaping task has to finish while every scan is still held at its gate, so it must not
    // wait for them.
    ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(task->id)->isFinished(); }));
    const auto ended = *queue.findTaskById(task->id);
    EXPECT_EQ(ended.state, ETaskState::done) << ended.error.value_or(QString()).toStdString();
    EXPECT_EQ(ended.ideaName, QStringLiteral("Nurse Shift Planner"));
    // The record carries the category's name for display, although the AI answered with the id
    // "6013".
    EXPECT_EQ(ended.ideaCategory, QStringLiteral("Health & Fitness"));
    EXPECT_EQ(f.ideaRow()["name"], "Nurse Shift Planner");
    const auto requests = standIn.requests();
    // Neither of the refused attempts above may have reached the service: the one request is that
    // of the queued task.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0]["body"].dump().find("patterned on: Shift Days"), std::string::npos);
    // The scans are let go first, so that they can end when the queue is drained.
    for (const auto &gate : gates)
        gate->open();
    await(queue.drainTaskQueue());
}
