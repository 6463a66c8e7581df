/*
 * Runs number tasks from start to end against a scripted module and checks what was asked, how
 * long the task waited, how it ended and what was stored. A table of cases is run by one
 * parameterised test; the tests after it cover a module that is not loaded, formula items that
 * cannot be built, progress, batched writes and past days. A run follows one path: install the
 * module, add keywords, store earlier rows, queue the task and let drive() follow it to its end.
 * Each test builds its own world, so the tests do not depend on their order.
 */
#include "app/core/tasks/task_outcome_line.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/history/keyword_row_history.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "tests/app/keywords/numbers/numbers_task_world.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

namespace {

// Without retryAfter the field is absent from the error, and the task takes the wait from its own
// steps. A wait named by the module still uses up a step: in the case with 30 s the first wait is
// 30 s, and the second limit, which names none, waits 180 s and not 60 s.
json limited(std::optional<double> retryAfter = std::nullopt)
{
    json error{{"kind", "limited"}, {"message", "too many requests today"}};
    if (retryAfter)
        error["retryAfter"] = *retryAfter;
    return json{{"error", error}};
}

// Unrolls pairs of a count and a step into the flat list the module works through, one step a
// request: 3 with limited() gives three limits. Past the end of the list the module answers
// normally, which is why an empty array is a script without trouble.
json steps(std::initializer_list<std::pair<int, json>> runs)
{
    json list = json::array();
    for (const auto &[times, step] : runs)
        for (int i = 0; i < times; ++i)
            list.push_back(step);
    return list;
}

// One request as the module saw it: "us,de: a b".
QString requestText(const json &request)
{
    // The order of markets and phrases is kept as sent, so a batch in the wrong order fails the
    // comparison too.
    QStringList markets, phrases;
    for (const auto &market : request["markets"])
        markets << QString::fromStdString(market.get<std::string>());
    // A formula request carries one phrase and a numbers request a list, so the two are read from
    // different fields.
    if (request["operation"] == "formula")
        return QStringLiteral("formula ") + markets.join(',') + QStringLiteral(": ") +
            QString::fromStdString(request["phrase"].get<std::string>());
    for (const auto &phrase : request["phrases"])
        phrases << QString::fromStdString(phrase.get<std::string>());
    return markets.join(',') + QStringLiteral(": ") + phrases.join(' ');
}

// A row of the table: the first part sets up the world and the request, the second says what must
// come out. The fields have defaults, so a case names just those that matter to it, in the order
// of their declaration, as designated initializers require.
struct TaskCase
{
    const char *name = "";
    std::function<void(json &)> manifest = {}; // changes to the numbers module's manifest
    // Taken one step a request; an empty object is a normal answer.
    json script = {};
    std::vector<std::tuple<QString, QString, bool>> keywords = {}; // phrase, market, hidden
    std::vector<PhraseNumber> stored = {}; // numbers stored before the task
    std::vector<FormulaResult> storedResults = {};
    // Left at its default this is a plain run, which skips what is still fresh.
    NumbersTaskRequest request = {};
    // The two stops are fired from the callback given to drive(): this one as soon as the task
    // shows a retryAfter, the next once the module has been asked twice.
    bool stopAtFirstWait = false;
    bool stopInSlowAnswer = false;
    // What must come out.
    QStringList asked = {};
    // Compared in full, so an extra wait fails a case like a missing one. The eleven back-off
    // steps add up to 13,500 s, so the waits have to be recorded and not sat out.
    std::vector<std::chrono::seconds> waits = {};
    ETaskState state = ETaskState::done;
    // Pairs of phrase and market that were stored, or formula results: a request for two phrases
    // in two markets can add four.
    int count = 0;
    // Failed pairs, not failed requests: one unreadable answer for a and b gives 2.
    int issues = 0;
    QString issuePart = {}; // the first failure holds it
    QString errorPart = {}; // the task's own error holds it
    // Set when the task gave up on rate limits, as after the twelfth in a row; a wrong key fails
    // the task without it.
    bool refused = false;
    QStringList storedNumbers = {}; // phrase|market|volume|difficulty of today's rows
    QStringList storedResultKeys = {}; // phrase|market|version of the results
};

// The limits are captured by value, because the returned function runs after this one has
// returned.
std::function<void(json &)> numbersWith(int perRequest, int marketsPerRequest)
{
    return [=](json &m) {
        m["numbers"]["perRequest"] = perRequest;
        m["numbers"]["marketsPerRequest"] = marketsPerRequest;
    };
}

// Turns the module into one that has a formula and no numbers, so the task has the formula phase
// alone. The pointer is captured and not the text, so version must outlive the function; the
// callers pass literals.
std::function<void(json &)> formulaOnly(const char *version)
{
    return [=](json &m) {
        m.erase("numbers");
        m["module"]["version"] = version;
        m["formula"] = json{{"stores", json::array({"appStore"})}};
    };
}

// The volume 7 without a difficulty cannot be mistaken for an answer, since the module's numbers
// for a are 10 and 1. A row that still reads a|us|7| was left alone, and one that reads a|us|10|1
// was written anew.
PhraseNumber storedNumber(const QString &phrase, const QString &market, const QString &day)
{
    PhraseNumber number;
    number.source = QStringLiteral("nums");
    number.marketCode = market;
    number.phrase = phrase;
    number.day = day;
    number.volume = 7;
    number.readAt = QDateTime::fromSecsSinceEpoch(1);
    return number;
}

// The fields are given by position, so a change to the order of FormulaResult's members must be
// followed here. app-1 is the app these tasks run for.
FormulaResult storedResult(const QString &phrase, const QString &version)
{
    return FormulaResult{"nums", version, "app-1",      "us",         phrase,       "2026-03-09",
                         1,      1,       std::nullopt, std::nullopt, std::nullopt, QDateTime::fromSecsSinceEpoch(1)};
}

// The flags are separate, so a case can ask one phase anew and leave the other at its plain run.
NumbersTaskRequest anew(bool numbers, bool formula)
{
    NumbersTaskRequest request;
    request.numbersAnew = numbers;
    request.formulaAnew = formula;
    return request;
}

// An id has the form phrase@market, as in hid@us. A request with ids brings in a hidden keyword
// that is named and leaves out those that are not.
NumbersTaskRequest onlyKeywords(QStringList ids)
{
    NumbersTaskRequest request;
    request.keywordIds = std::move(ids);
    return request;
}

// Six pairs of phrase and market. With two phrases and one market a request, the first case splits
// them into us: a b, us: c, de: a b and de: c.
const std::vector<std::tuple<QString, QString, bool>> abcInUsAndDe{{"a", "us", false}, {"b", "us", false},
                                                                   {"c", "us", false}, {"a", "de", false},
                                                                   {"b", "de", false}, {"c", "de", false}};
const std::vector<std::tuple<QString, QString, bool>> abInUs{{"a", "us", false}, {"b", "us", false}};
// Eleven limits in a row of every back-off step.
const std::vector<std::chrono::seconds> backOff{60s, 180s, 360s, 600s, 900s, 1200s, 1500s, 1800s, 2100s, 2400s, 2400s};

// Serves the case where an answer between two series of limits makes the steps start again from 60
// s.
std::vector<std::chrono::seconds> twice(const std::vector<std::chrono::seconds> &list)
{
    std::vector<std::chrono::seconds> both = list;
    both.insert(both.end(), list.begin(), list.end());
    return both;
}

// The table is built on the first call and then kept, so the reference a test takes to its case
// stays valid for the whole run.
const std::vector<TaskCase> &taskCases()
{
    // In the second case a and b are tracked in us and de, c in us alone. The list us begins the
    // list us,de, so c goes out first and a and b follow with both markets: five pairs in two
    // requests. In the case with extreme numbers -5 becomes 0, while 1e300 and 5000 become 100,
    // and the difficulty b was not given stays unset. 1e400 is different: a double cannot hold it,
    // so the answer as a whole is unreadable.
    static const std::vector<TaskCase> cases{
        {.name = "one market a request: runs of P per market, markets in the app's order",
         .manifest = numbersWith(2, 1),
         .script = json::array(),
         .keywords = abcInUsAndDe,
         .asked = {"us: a b", "us: c", "de: a b", "de: c"},
         .count = 6,
         .storedNumbers = {"a|de|10|1", "a|us|10|1", "b|de|10|1", "b|us|10|1", "c|de|10|1", "c|us|10|1"}},
        {.name = "several markets a request: a market list that begins another comes first",
         .manifest = numbersWith(2, 2),
         .script = json::array(),
         .keywords =
             {{"a", "us", false}, {"b", "us", false}, {"c", "us", false}, {"a", "de", false}, {"b", "de", false}},
         .asked = {"us: c", "us,de: a b"},
         .count = 5,
         .storedNumbers = {"a|de|10|1", "a|us|10|1", "b|de|10|1", "b|us|10|1", "c|us|10|1"}},
        {.name = "one market of two fails: its phrases count failed, the other's are stored",
         .manifest = numbersWith(5, 2),
         .script = json::array({json{{"failMarkets", {{"de", {{"kind", "failed"}, {"message", "no data for de"}}}}}}}),
         .keywords = {{"a", "us", false}, {"a", "de", false}, {"b", "us", false}, {"b", "de", false}},
         .asked = {"us,de: a b"},
         .count = 2,
         .issues = 2,
         .issuePart = "no data for de",
         .storedNumbers = {"a|us|10|1", "b|us|10|1"}},
        {.name = "numbers stored today are fresh: a plain run leaves them out",
         .manifest = numbersWith(5, 1),
         .script = json::array(),
         .keywords = abInUs,
         .stored = {storedNumber("a", "us", NumbersTaskWorld::today), storedNumber("b", "us", "2026-03-09")},
         .asked = {"us: b"},
         .count = 1,
         .storedNumbers = {"a|us|7|", "b|us|10|1"}},
        {.name = "numbers asked anew: the fresh ones are asked again",
         .manifest = numbersWith(5, 1),
         .script = json::array(),
         .keywords = abInUs,
         .stored = {storedNumber("a", "us", NumbersTaskWorld::today)},
         .request = anew(true, false),
         .asked = {"us: a b"},
         .count = 2,
         .storedNumbers = {"a|us|10|1", "b|us|10|1"}},
        {.name = "a hidden keyword is left out unless its id is given",
         .manifest = numbersWith(5, 1),
         .script = json::array(),
         .keywords = {{"a", "us", false}, {"hid", "us", true}},
         .asked = {"us: a"},
         .count = 1,
         .storedNumbers = {"a|us|10|1"}},
        {.name = "a hidden keyword given by id is asked",
         .manifest = numbersWith(5, 1),
         .script = json::array(),
         .keywords = {{"a", "us", false}, {"hid", "us", true}},
         .request = onlyKeywords({"hid@us"}),
         .asked = {"us: hid"},
         .count = 1,
         .storedNumbers = {"hid|us|30|1"}},
        {.name = "rate limits without a retry-after wait 60, 180, 360 s, then the same batch answers",
         .manifest = numbersWith(5, 1),
         .script = steps({{3, limited()}}),
         .keywords = abInUs,
         .asked = {"us: a b", "us: a b", "us: a b", "us: a b"},
         .waits = {60s, 180s, 360s},
         .count = 2,
         .storedNumbers = {"a|us|10|1", "b|us|10|1"}},
        {.name = "a rate limit naming 30 s waits 30 s",
         .manifest = numbersWith(5, 1),
         .script = steps({{1, limited(30)}, {1, limited()}}),
         .keywords = abInUs,
         .asked = {"us: a b", "us: a b", "us: a b"},
         .waits = {30s, 180s},
         .count = 2,
         .storedNumbers = {"a|us|10|1", "b|us|10|1"}},
        {.name = "twelve limits in a row: the task gives up after the eleventh wait",
         .manifest = numbersWith(5, 1),
         .script = steps({{12, limited()}}),
         .keywords = abInUs,
         .asked = QStringList(12, "us: a b"),
         .waits = backOff,
         .state = ETaskState::failed,
         .errorPart = "too many requests today",
         .refused = true},
        {.name = "11 waits, one answer, 11 more waits: the count starts again after the answer",
         .manifest = numbersWith(1, 1),
         .script = steps({{11, limited()}, {1, json::object()}, {11, limited()}}),
         .keywords = abInUs,
         .asked = QStringList(12, "us: a") + QStringList(12, "us: b"),
         .waits = twice(backOff),
         .count = 2,
         .storedNumbers = {"a|us|10|1", "b|us|10|1"}},
        {.name = "a stop during a wait: the batch is not asked again",
         .manifest = numbersWith(5, 1),
         .script = steps({{1, limited()}}),
         .keywords = abInUs,
         .stopAtFirstWait = true,
         .asked = {"us: a b"},
         .state = ETaskState::stopped},
        {.name = "a stop during a slow answer ends the task and stores nothing of the batch",
         .manifest = numbersWith(1, 1),
         .script = json::array({json::object(), json{{"slow", true}}}),
         .keywords = abInUs,
         .stopInSlowAnswer = true,
         .asked = {"us: a", "us: b"},
         .state = ETaskState::stopped,
         .storedNumbers = {"a|us|10|1"}},
        {.name = "a wrong key ends the task with the module's message",
         .manifest = numbersWith(1, 1),
         .script = json::array({json{{"error", {{"kind", "badKey"}, {"message", "key expired"}}}}}),
         .keywords = abInUs,
         .asked = {"us: a"},
         .state = ETaskState::failed,
         .errorPart = "key expired"},
        {.name = "a module that does not start is unusable: the task ends with its message",
         .manifest = [](json &m) { m["run"]["command"] = json::array({"quorvel-no-such-program"}); },
         .script = json::array(),
         .keywords = abInUs,
         .state = ETaskState::failed,
         .errorPart = "does not start"},
        {.name = "numbers as text fail the batch; the next batch is stored",
         .manifest = numbersWith(1, 1),
         .script = json::array({json{{"numbers", {{"a", {{"volume", "12"}}}}}}}),
         .keywords = abInUs,
         .asked = {"us: a", "us: b"},
         .count = 1,
         .issues = 1,
         .issuePart = "not a number",
         .storedNumbers = {"b|us|10|1"}},
        {.name = "negative, overflowing and unasked numbers: held within 0..100, unasked ignored",
         .manifest = numbersWith(5, 1),
         .script = json::array({json{{"text", R"({"numbers": {"a": {"volume": -5, "difficulty": 1e300},
                                                  "b": {"volume": 5000}, "never": {"volume": 10}}})"}}}),
         .keywords = abInUs,
         .asked = {"us: a b"},
         .count = 2,
         .storedNumbers = {"a|us|0|100", "b|us|100|"}},
        {.name = "a raw number past what a double holds makes the answer unreadable: the batch fails",
         .manifest = numbersWith(5, 1),
         .script = json::array({json{{"text", R"({"numbers": {"a": {"volume": 1e400, "difficulty": 20000}}})"}}}),
         .keywords = {{"a", "us", false}},
         .stored = {storedNumber("a", "us", "2026-03-01")},
         .asked = {"us: a"},
         .issues = 1,
         .issuePart = "Numbers nums"},
        {.name = "NaN is no JSON: the batch fails with a clear first failure, nothing stored is lost",
         .manifest = numbersWith(5, 1),
         .script = json::array({json{{"text", R"({"numbers": {"a": {"volume": NaN}}})"}}}),
         .keywords = abInUs,
         .stored = {storedNumber("a", "us", "2026-03-01")},
         .asked = {"us: a b"},
         .issues = 2,
         .issuePart = "Numbers nums",
         .storedNumbers = {}},
        {.name = "a 50 MB answer is refused by the bounded reader",
         .manifest = numbersWith(1, 1),
         .script = json::array({json{{"bigAnswer", 50}}}),
         .keywords = abInUs,
         .asked = {"us: a", "us: b"},
         .count = 1,
         .issues = 1,
         .issuePart = "Numbers nums",
         .storedNumbers = {"b|us|10|1"}},
        {.name = "formula results: an older version is asked again, the current one is skipped",
         .manifest = formulaOnly("2.0"),
         .script = json::array(),
         .keywords = abInUs,
         .storedResults = {storedResult("a", "1.0"), storedResult("b", "2.0")},
         .asked = {"formula us: a"},
         .count = 1,
         .storedResultKeys = {"a|us|1.0", "a|us|2.0", "b|us|2.0"}},
        {.name = "formula results asked anew: the current version's are asked again",
         .manifest = formulaOnly("2.0"),
         .script = json::array(),
         .keywords = abInUs,
         .storedResults = {storedResult("b", "2.0")},
         .request = anew(false, true),
         .asked = {"formula us: a", "formula us: b"},
         .count = 2,
         .storedResultKeys = {"a|us|2.0", "b|us|2.0"}},
        {.name = "a rate limit in the formula phase keeps the results before it",
         .manifest = formulaOnly("2.0"),
         .script = json::array({json::object(), limited(), json{{"error", {{"kind", "badKey"}, {"message", "no"}}}}}),
         .keywords = abInUs,
         .asked = {"formula us: a", "formula us: b", "formula us: b"},
         .waits = {60s},
         .state = ETaskState::failed,
         .count = 1,
         .errorPart = "no",
         .storedResultKeys = {"a|us|2.0"}},
    };
    return cases;
}

// The parameter is the index of a row in taskCases().
class NumbersTaskCases : public ::testing::TestWithParam<size_t>
{};

TEST_P(NumbersTaskCases, AsksStoresAndEnds)
{
    const TaskCase &c = taskCases()[GetParam()];
    SCOPED_TRACE(c.name);
    NumbersTaskWorld world;
    // The module must be there before the task runs; a task whose module is not loaded ends at
    // once, as a later test shows.
    world.installOne(NumbersTaskWorld::manifestOf(QStringLiteral("nums"), c.manifest), c.script);
    std::vector<TrackedKeyword> keywords;
    for (const auto &[phrase, market, hidden] : c.keywords)
        keywords.push_back(world.keyword(phrase, market, hidden));
    world.addKeywords(keywords);
    if (!c.stored.empty())
        awaitTask(world.numbers.savePhraseNumbers(c.stored));
    if (!c.storedResults.empty())
        awaitTask(world.numbers.saveFormulaResults(c.storedResults));
    int changes = 0;
    // Connected after the earlier rows are saved, so that the counter is kept for the task's own
    // writes.
    QObject::connect(&world.numbers, &NumbersStore::numbersChanged, [&changes] { ++changes; });

    NumbersTaskQueue tasks(world.queue, world.services());
    const TaskRecord queued = tasks.queueNumbersTask(world.app, QStringLiteral("nums"), c.request);
    // drive() calls back while the task runs, which is where a case can stop it at a known point.
    // In the slow case the first request has its answer by the time the second starts, so the row
    // of a must survive the stop and nothing of b may appear.
    const auto run = world.drive(queued.id, [&](const TaskRecord &task, const NumbersTaskWorld::Run &) {
        // retryAfter is set on the task while it waits out a rate limit.
        if ((c.stopAtFirstWait && task.retryAfter) ||
            (c.stopInSlowAnswer && world.requestsStarted(QStringLiteral("nums")) == 2)) {
            world.queue.stopTask(task.id);
            return true;
        }
        return false;
    });

    QStringList asked;
    for (const json &request : world.asked(QStringLiteral("nums")))
        asked << requestText(request);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(run.waits, c.waits);
    EXPECT_EQ(run.task.state, c.state) << run.task.error.value_or(QString()).toStdString();
    // For a stopped task the counts, the refused mark and the error are not compared; the
    // requests, the waits and the stored rows still are.
    if (c.state != ETaskState::stopped) {
        EXPECT_EQ(run.task.count, c.count);
        EXPECT_EQ(run.task.issues, c.issues);
        EXPECT_EQ(run.task.refused, c.refused);
    }
    // Presence and text are checked as a pair: a case without an issuePart demands that there is
    // no issue at all.
    EXPECT_EQ(run.task.issue.has_value(), !c.issuePart.isEmpty());
    EXPECT_TRUE(run.task.issue.value_or(QString()).contains(c.issuePart))
        << run.task.issue.value_or(QString()).toStdString();
    if (c.state != ETaskState::stopped) {
        // The same pairing for the error that ended the task: a case that names no errorPart must
        // end without one.
        EXPECT_EQ(run.task.error.has_value(), !c.errorPart.isEmpty());
        EXPECT_TRUE(run.task.error.value_or(QString()).contains(c.errorPart))
            << run.task.error.value_or(QString()).toStdString();
    }
    // ifnull leaves nothing after the bar for an unset number, so an unset difficulty reads
    // b|us|100| and is told apart from 0. The filter on the day leaves earlier rows out; the loop
    // after this query looks for those.
    EXPECT_EQ(world.sql(QStringLiteral("SELECT phrase || '|' || market_code || '|' || ifnull(volume, '') || '|' || "
                                       "ifnull(difficulty, '') FROM d_b_phrase_number_items WHERE day = '%1' "
                                       "ORDER BY phrase, market_code")
                            .arg(NumbersTaskWorld::today)),
              c.storedNumbers);
    // Nothing stored before the task is lost.
    for (const PhraseNumber &before : c.stored)
        EXPECT_EQ(world
                      .sql(QStringLiteral("SELECT count(*) FROM d_b_phrase_number_items WHERE phrase = '%1' AND "
                                          "market_code = '%2' AND day = '%3'")
                               .arg(before.phrase, before.marketCode, before.day))
                      .value(0),
                  "1");
    // There is no filter on the version: a result of an older version stays beside the new one, as
    // a|us|1.0 does next to a|us|2.0.
    EXPECT_EQ(world.sql(QStringLiteral("SELECT phrase || '|' || market_code || '|' || version FROM "
                                       "d_b_formula_result_items ORDER BY phrase, version")),
              c.storedResultKeys);
    // Each stored batch tells the open tables.
    if (!c.storedNumbers.empty() || !c.storedResultKeys.empty()) {
        // The number of writes is left open here; the test with sixty formula results counts them.
        EXPECT_GT(changes, 0);
    }
}

// Makes one test for each row, numbered from 0. The size is read from the table, so a case added
// there is run without a change here.
INSTANTIATE_TEST_SUITE_P(Table, NumbersTaskCases, ::testing::Range<size_t>(0, taskCases().size()));

TEST(NumbersTask, AModuleNotLoadedEndsAtOnceWithTheNotAddedText)
{
    NumbersTaskWorld world;
    NumbersTaskQueue tasks(world.queue, world.services());
    // Queueing an unknown module does not fail by itself. The task is made, with the bare id as
    // its source name, and the failure shows when it runs.
    const TaskRecord queued = tasks.queueNumbersTask(world.app, QStringLiteral("gone-module"));
    EXPECT_EQ(queued.sourceName, QStringLiteral("gone-module"));
    const auto run = world.drive(queued.id);
    EXPECT_EQ(run.task.state, ETaskState::failed);
    EXPECT_EQ(run.task.error,
              QStringLiteral("This module is not added: choose another module in Settings → Data sources."));
    // The task ended before it had anything to ask, so the total is 0.
    EXPECT_EQ(run.task.total, 0);
}

// A formula module whose items cannot be built (no list of keywords, or one that fails
// to read): the task fails with the reason, in the task list too, instead of ending done
// with nothing counted.
TEST(NumbersTask, FormulaItemsThatCannotBeBuiltFailTheTaskWithTheReason)
{
    struct Case
    {
        const char *name;
        bool withTable; // a list of keywords that fails, or none at all
        QString error;
    };
    const std::vector<Case> cases{
        {"no list of keywords", false, "The formula was not asked: the list of keywords cannot be read here"},
        {"the list fails", true, "The formula was not asked: the database is busy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NumbersTaskWorld world;
        world.installOne(NumbersTaskWorld::manifestOf(QStringLiteral("nums"), formulaOnly("2.0")), json::array());
        world.addKeywords({world.keyword("a", "us"), world.keyword("b", "us")});
        // The services are changed before the queue is built from them, since the queue takes them
        // in its constructor.
        NumbersTaskServices services = world.services();
        services.keywordTable = nullptr;
        if (c.withTable)
            services.keywordTable = [](QString) -> QCoro::Task<KeywordTable> {
                throw OperationError(EActionFailure::failed, QStringLiteral("the database is busy"));
                // Never reached, but it makes the lambda a coroutine. The exception is then held
                // by the returned task and thrown where that is awaited; without this line it
                // would leave the call itself.
                co_return KeywordTable{};
            };
        NumbersTaskQueue tasks(world.queue, services);
        const auto run = world.drive(tasks.queueNumbersTask(world.app, QStringLiteral("nums")).id);
        EXPECT_EQ(run.task.state, ETaskState::failed);
        EXPECT_EQ(run.task.error.value_or(QString()).toStdString(), c.error.toStdString());
        EXPECT_EQ(taskOutcomeLine(run.task).toStdString(), c.error.toStdString()) << "the task list's line";
        // The failure must come before the module is asked for anything.
        EXPECT_TRUE(world.asked(QStringLiteral("nums")).empty());
    }
}

TEST(NumbersTask, TheProgressTotalIsThePairsOfTheBatches)
{
    NumbersTaskWorld world;
    world.installOne(NumbersTaskWorld::manifestOf(QStringLiteral("nums"), numbersWith(2, 1)), json::array());
    std::vector<TrackedKeyword> keywords;
    for (const auto &[phrase, market, hidden] : abcInUsAndDe)
        keywords.push_back(world.keyword(phrase, market, hidden));
    world.addKeywords(keywords);
    NumbersTaskQueue tasks(world.queue, world.services());
    const auto run = world.drive(tasks.queueNumbersTask(world.app, QStringLiteral("nums")).id);
    // Three phrases in two markets make six pairs, while the requests are just four: progress
    // counts pairs.
    EXPECT_EQ(run.task.total, 6);
    EXPECT_EQ(run.task.done, 6);
}

} // namespace

namespace {

TEST(NumbersTask, FormulaResultsAreWrittenFiftyAtATimeAndAtTheEnd)
{
    NumbersTaskWorld world;
    world.installOne(NumbersTaskWorld::manifestOf(QStringLiteral("nums"), formulaOnly("2.0")), json::array());
    std::vector<TrackedKeyword> keywords;
    // The padding gives phrase 00 to phrase 59, so the texts sort like their numbers and min(why)
    // below has a known answer.
    for (int i = 0; i < 60; ++i)
        keywords.push_back(world.keyword(QStringLiteral("phrase %1").arg(i, 2, 10, QLatin1Char('0')), "us"));
    world.addKeywords(keywords);
    int writes = 0;
    // A write is counted by the signal the store sends for it.
    QObject::connect(&world.numbers, &NumbersStore::numbersChanged, [&writes] { ++writes; });
    NumbersTaskQueue tasks(world.queue, world.services());
    const auto run = world.drive(tasks.queueNumbersTask(world.app, QStringLiteral("nums")).id);
    EXPECT_EQ(run.task.state, ETaskState::done);
    EXPECT_EQ(run.task.count, 60);
    // One row holds the count, the smallest verdict and the smallest reason. The module's reason
    // is the word phrase followed by the phrase itself, hence the doubled word.
    EXPECT_EQ(world.sql(QStringLiteral("SELECT count(*), min(verdict), min(why) FROM d_b_formula_result_items "
                                       "WHERE module = 'nums' AND version = '2.0' AND app_id = 'app-1'")),
              QStringList{"60|hold|phrase phrase 00"});
    // Lets signals that may still be pending arrive before they are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 2); // 50, then the last 10
}

} // namespace

namespace quorvel {
namespace {

DBSnapshotItem searchOf(const QString &phrase, const QString &market, const QString &day)
{
    // The fields are given by position and must follow the order of DBSnapshotItem. day has to be
    // an ISO date, because it is stored as text and also parsed for the time of the search, 06:00
    // UTC on that day.
    return DBSnapshotItem{phrase,
                          market,
                          day,
                          QStringLiteral("apple"),
                          stringListToJson({QStringLiteral("x"), QStringLiteral("y")}),
                          QStringLiteral("[]"),
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC),
                          0};
}

// A plain run works out the table's row, the latest search; asking anew works out every
// day the keyword's phrase was searched in its market, each day's result kept beside the
// others and the latest one written again in its place.
TEST(NumbersTask, AskingTheFormulaAnewWorksOutEveryPastSearchDay)
{
    NumbersTaskWorld world;
    world.installOne(NumbersTaskWorld::manifestOf(QStringLiteral("nums"), formulaOnly("2.0")), json::array());
    world.addKeywords({world.keyword(QStringLiteral("step"), "us"), world.keyword(QStringLiteral("walk"), "de")});
    SnapshotsStore snapshots{world.database};
    std::vector<DBSnapshotItem> searches;
    for (const char *day : {"2026-03-01", "2026-03-05", "2026-03-09"})
        searches.push_back(searchOf(QStringLiteral("step"), "us", QString::fromLatin1(day)));
    searches.push_back(searchOf(QStringLiteral("walk"), "de", QStringLiteral("2026-03-09")));
    // step was searched in de as well, but it is tracked in us alone, so this day must not show up
    // after either run.
    searches.push_back(searchOf(QStringLiteral("step"), "de", QStringLiteral("2026-02-01")));
    test::awaitTask(snapshots.storeSnapshotRows(searches));

    NumbersTaskServices services = world.services();
    const VerdictRules rules = verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
    // Gives the task a way to turn a keyword's row into the rows of its past days. rules is
    // captured by value and world by reference, so world must outlive the queue, which it does by
    // being declared first.
    services.historyRows = [&world, rules](KeywordTable table, KeywordRow row) {
        return keywordRowsOfPastDays(&world.database, &world.numbers, rules, std::move(table), std::move(row));
    };
    NumbersTaskQueue tasks(world.queue, services);
    // The same query is read after both runs, so the second list shows which days were added and
    // that the latest one was not doubled.
    const QString results = QStringLiteral("SELECT phrase, market_code, day FROM d_b_formula_result_items "
                                           "WHERE module = 'nums' AND version = '2.0' AND app_id = 'app-1' "
                                           "ORDER BY phrase, day");
    EXPECT_EQ(world.drive(tasks.queueNumbersTask(world.app, QStringLiteral("nums")).id).task.state, ETaskState::done);
    // Two keywords give two results, both dated with the latest search; the earlier days of step
    // are not touched.
    EXPECT_EQ(world.sql(results), (QStringList{"step|us|2026-03-09", "walk|de|2026-03-09"}));

    // The count is 4: three days of step and one of walk. Two of them were stored by the plain run
    // and are written over, so the table ends with four rows and not six.
    const auto run = world.drive(tasks.queueNumbersTask(world.app, QStringLiteral("nums"), anew(false, true)).id);
    EXPECT_EQ(run.task.state, ETaskState::done);
    EXPECT_EQ(run.task.count, 4);
    EXPECT_EQ(world.sql(results),
              (QStringList{"step|us|2026-03-01", "step|us|2026-03-05", "step|us|2026-03-09", "walk|de|2026-03-09"}));
}

} // namespace
} // namespace quorvel
