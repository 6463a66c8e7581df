/*
 * Checks, as exact English text, the two lines that describe a task: taskDetailLine says what it
 * does, taskTitleLine how far it has got. Both tests walk a table. Each row's shape edits a fresh
 * running record from taskOf, and the loop compares the finished line with the expected words. The
 * builders get the English table and the country function below, so the wording of that table and
 * the names from marketCountryName are part of what is checked. No queue takes part, which lets a
 * row combine fields freely.
 */
#include "app/core/tasks/task_lines.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {
namespace {

// Hands out a reference to the table held by the TranslationSettings singleton, so nothing is
// copied and the expected texts follow that table's wording.
const texts::Translations &english()
{
    return texts::TranslationSettings::instance().englishTable();
}

// Passed to both line builders as their way to turn a market code into a name. It closes over the
// English table, so "gp-de" comes out as "Germany" inside a longer line.
QString country(const QString &code)
{
    return marketCountryName(english(), code);
}

// One table row without its kind. The text in line is a plain char literal holding "·" and curly
// quotes, so it has to be decoded as UTF-8 before the comparison.
struct LineCase
{
    const char *name;
    // Runs after taskOf has filled the record, so it may overwrite any default, the running state
    // included.
    std::function<void(TaskRecord &)> shape;
    const char *line;
};

// The default state matters to the title cases: a row with an empty shape is a running task and
// reads "Starting", while a queued one would read "In the queue".
TaskRecord taskOf(ETaskKind kind, ETaskState state = ETaskState::running)
{
    TaskRecord task;
    task.id = QStringLiteral("t");
    task.kind = kind;
    task.state = state;
    return task;
}

TEST(TaskLinesTest, MarketCodesNameTheirCountries)
{
    // A bare code and a code with a prefix both resolve, by the part after the dash: "gp-de" gives
    // Germany and "rs-ru" gives Russia.
    EXPECT_EQ(country(QStringLiteral("us")), QStringLiteral("United States"));
    EXPECT_EQ(country(QStringLiteral("gp-de")), QStringLiteral("Germany"));
    EXPECT_EQ(country(QStringLiteral("rs-ru")), QStringLiteral("Russia"));
    // When the country part is unknown the whole code comes back, prefix included, so a line still
    // shows something that can be traced to its market.
    EXPECT_EQ(country(QStringLiteral("gp-zz")), QStringLiteral("gp-zz"));
}

TEST(TaskLinesTest, TheDetailLineSaysWhatTheTaskDoes)
{
    // Rows for one kind differ by how many markets or keywords they carry, because those counts
    // choose the wording: one market is named, several are counted or left out.
    const std::vector<std::pair<ETaskKind, LineCase>> cases = {
        {ETaskKind::scan,
         {"chosen keywords",
          [](TaskRecord &t) {
              // Chosen keywords win over the market: three ids and one market give "3 keywords",
              // with no mention of the United States.
              t.keywordIds = {"k1", "k2", "k3"};
              t.markets = {"us"};
          },
          "Scan · 3 keywords"}},
        {ETaskKind::scan, {"one chosen keyword", [](TaskRecord &t) { t.keywordIds = {"k1"}; }, "Scan · 1 keyword"}},
        {ETaskKind::scan,
         {"the whole app in one market", [](TaskRecord &t) { t.markets = {"us"}; }, "Scan · United States"}},
        {ETaskKind::scan,
         {"the whole app in two markets",
          [](TaskRecord &t) {
              // Two markets leave a scan with the bare word, the same as no markets. A scan does
              // not count its countries, unlike the keyword search further down.
              t.markets = {"us", "kz"};
          },
          "Scan"}},
        {ETaskKind::scan, {"the whole app everywhere", [](TaskRecord &) {}, "Scan"}},
        {ETaskKind::charts, {"charts", [](TaskRecord &t) { t.markets = {"us"}; }, "Charts"}},
        {ETaskKind::findKeywords,
         {"finding in one market", [](TaskRecord &t) { t.markets = {"gp-de"}; }, "Keywords for Germany"}},
        {ETaskKind::findKeywords,
         {"finding in two markets",
          [](TaskRecord &t) {
              // From the second market on the name gives way to a number, so two codes read "2
              // countries".
              t.markets = {"us", "kz"};
          },
          "Keywords for 2 countries"}},
        {ETaskKind::bringKeywords,
         {"picked keywords to one market",
          [](TaskRecord &t) {
              // Without fromMarket the keywords count as picked: the two ids become "(2)" and the
              // single market is named as the target.
              t.markets = {"kz"};
              t.keywordIds = {"k1", "k2"};
          },
          "Keywords: picked (2) to Kazakhstan"}},
        {ETaskKind::bringKeywords,
         {"picked keywords to three markets",
          [](TaskRecord &t) {
              t.markets = {"kz", "by", "us"};
              t.keywordIds = {"k1", "k2"};
          },
          "Keywords: picked (2) to 3 countries"}},
        {ETaskKind::bringKeywords,
         {"from a market to one market",
          [](TaskRecord &t) {
              // A set fromMarket switches to the "from … to …" form, where both ends go through
              // the country function and no keyword count appears.
              t.fromMarket = QStringLiteral("us");
              t.markets = {"kz"};
          },
          "Keywords from United States to Kazakhstan"}},
        {ETaskKind::bringKeywords,
         {"from a market to two markets",
          [](TaskRecord &t) {
              // The source market is still named when the targets are only counted: "us" stays
              // "United States" while "kz" and "by" become "2 countries".
              t.fromMarket = QStringLiteral("us");
              t.markets = {"kz", "by"};
          },
          "Keywords from United States to 2 countries"}},
        {ETaskKind::meanings, {"meanings", [](TaskRecord &) {}, "Meanings of keywords"}},
        {ETaskKind::draftListing,
         {"drafts for one market", [](TaskRecord &t) { t.markets = {"rs-ru"}; }, "Listing drafts for Russia"}},
        {ETaskKind::draftListing,
         {"drafts for two markets",
          [](TaskRecord &t) {
              t.markets = {"us", "kz"};
          },
          "Listing drafts for 2 countries"}},
        {ETaskKind::draftVariant, {"a variant without a market", [](TaskRecord &) {}, "One more variant for "}},
        {ETaskKind::draftVariant,
         {"a variant names the first market",
          [](TaskRecord &t) {
              // Order matters here: a variant belongs to one market, so the first entry is named
              // and the second is ignored. Swapping the two codes would change the line.
              t.markets = {"kz", "us"};
          },
          "One more variant for Kazakhstan"}},
        {ETaskKind::draftDescription,
         {"a description", [](TaskRecord &t) { t.markets = {"us"}; }, "Description for United States"}},
        {ETaskKind::directions, {"directions", [](TaskRecord &t) { t.markets = {"us"}; }, "Directions: United States"}},
        {ETaskKind::shapeIdea, {"shaping an idea", [](TaskRecord &) {}, "Naming the idea"}},
        {ETaskKind::checkKeywords,
         {"checking keywords",
          [](TaskRecord &t) {
              t.keywordIds = {"a", "b", "c", "d"};
          },
          "Store hints check · 4 keywords"}},
        {ETaskKind::numbers,
         {"numbers name their source",
          [](TaskRecord &t) {
              // The source name is preferred over the id. The next row leaves the name out and
              // falls back to "mod-7"; with neither, the quotes stay empty.
              t.sourceId = QStringLiteral("mod-7");
              t.sourceName = QStringLiteral("Volume module");
          },
          "Numbers of “Volume module”"}},
        {ETaskKind::numbers,
         {"numbers without a source name", [](TaskRecord &t) { t.sourceId = QStringLiteral("mod-7"); },
          "Numbers of “mod-7”"}},
        {ETaskKind::numbers, {"numbers without any source", [](TaskRecord &) {}, "Numbers of “”"}},
    };
    for (const auto &[kind, c] : cases) {
        // The rows share one expectation, so this name is what tells a failing row from its
        // neighbours.
        SCOPED_TRACE(c.name);
        TaskRecord task = taskOf(kind);
        c.shape(task);
        EXPECT_EQ(taskDetailLine(task, english(), country), QString::fromUtf8(c.line));
    }
}

// The rows show an order of precedence: the queued state comes first, then a wait until
// retryAfter, and only then the progress wording of the kind.
TEST(TaskLinesTest, TheTitleLineSaysWhereAnActiveTaskStands)
{
    // The 40 seconds show that the time is cut to the minute, not rounded: 09:15:40 reads "09:15".
    // Some shapes capture this value by reference, so it has to stay alive until the loop is over.
    const QDateTime quarterPast(QDate(2026, 3, 2), QTime(9, 15, 40));
    const std::vector<std::pair<ETaskKind, LineCase>> cases = {
        {ETaskKind::scan,
         {"queued, whatever it carries",
          [&](TaskRecord &t) {
              // A queued task ignores what else it carries: neither 3 of 9 nor the retry time
              // reaches the line.
              t.state = ETaskState::queued;
              t.done = 3;
              t.total = 9;
              t.retryAfter = quarterPast;
          },
          "In the queue"}},
        {ETaskKind::draftListing,
         {"queued, any kind", [](TaskRecord &t) { t.state = ETaskState::queued; }, "In the queue"}},
        {ETaskKind::scan,
         {"waiting out a refusal",
          [&](TaskRecord &t) {
              // For a scan the wait hides both total and step, and the reason is the general
              // "Request limit".
              t.retryAfter = quarterPast;
              t.total = 40;
              t.step = QStringLiteral("Searching");
          },
          "Request limit · goes on at 09:15"}},
        {ETaskKind::numbers,
         {"numbers waiting with a step",
          [&](TaskRecord &t) {
              // A numbers task puts its own step in place of "Request limit", since the module
              // gives the reason itself. The row after this one shows the general words coming
              // back when the step is empty.
              t.retryAfter = quarterPast;
              t.step = QStringLiteral("The module is busy");
          },
          "The module is busy · goes on at 09:15"}},
        {ETaskKind::numbers,
         {"numbers waiting without a step", [&](TaskRecord &t) { t.retryAfter = quarterPast; },
          "Request limit · goes on at 09:15"}},
        {ETaskKind::scan, {"a scan that has not reported yet", [](TaskRecord &) {}, "Starting"}},
        {ETaskKind::scan,
         {"a scan with progress and a step",
          [](TaskRecord &t) {
              // Progress and step are joined by " · " only when both are there. The next two rows
              // drop one half each and expect no stray separator.
              t.done = 12;
              t.total = 40;
              t.step = QStringLiteral("Reading cards");
          },
          "12 of 40 · Reading cards"}},
        {ETaskKind::scan,
         {"a scan with progress only",
          [](TaskRecord &t) {
              t.done = 12;
              t.total = 40;
          },
          "12 of 40"}},
        {ETaskKind::scan,
         {"a scan with a step only", [](TaskRecord &t) { t.step = QStringLiteral("Waiting"); }, "Waiting"}},
        {ETaskKind::charts,
         {"charts name the country of their step",
          [](TaskRecord &t) {
              // For charts the step holds a market code, not words, so it goes through the country
              // function: "gp-de" is shown as "Germany". With total still 0, as in the next row,
              // the step is not shown at all.
              t.done = 1;
              t.total = 3;
              t.step = QStringLiteral("gp-de");
          },
          "1 of 3 · Germany"}},
        {ETaskKind::charts,
         {"charts before their first chart", [](TaskRecord &t) { t.step = QStringLiteral("us"); }, "Starting"}},
        {ETaskKind::findKeywords,
         {"the last round is the last, not one more",
          [](TaskRecord &t) {
              // done counts finished rounds, so the current round is done + 1, held at total. Here
              // 3 + 1 would be 4, and the cap keeps it at "step 3 of 3".
              t.markets = {"us"};
              t.done = 3;
              t.total = 3;
              t.searchStep = ESearchStep::asking;
          },
          "Asking the store's search box · step 3 of 3"}},
        {ETaskKind::findKeywords,
         {"a round in progress",
          [](TaskRecord &t) {
              // With no round finished the line already says "step 1 of 3", because 0 + 1 is the
              // round under way.
              t.markets = {"us"};
              t.done = 0;
              t.total = 3;
              t.searchStep = ESearchStep::thinking;
          },
          "The AI thinks of phrases · step 1 of 3"}},
        {ETaskKind::findKeywords,
         {"a round without a step",
          [](TaskRecord &t) {
              // Without a searchStep the words fall back to "Starting", but the round is still
              // counted: 1 + 1 gives step 2.
              t.done = 1;
              t.total = 3;
          },
          "Starting · step 2 of 3"}},
        {ETaskKind::findKeywords,
         {"one round only", [](TaskRecord &t) { t.total = 1; }, "Asking the store what people search there"}},
        {ETaskKind::findKeywords,
         {"several markets",
          [](TaskRecord &t) {
              // With several markets the position comes from marketIndex, which counts from one
              // and is shown as it stands. total equals the three markets, so a count of steps
              // would add nothing and is left out.
              t.markets = {"us", "kz", "by"};
              t.marketIndex = 2;
              t.total = 3;
          },
          "2 of 3 countries"}},
        {ETaskKind::findKeywords,
         {"several markets with more steps than markets",
          [](TaskRecord &t) {
              // Here total is 9 for 3 markets, so the steps are told apart from the countries.
              // done is shown plainly as 4, without the added one that a single market's rounds
              // get.
              t.markets = {"us", "kz", "by"};
              t.marketIndex = 2;
              t.done = 4;
              t.total = 9;
          },
          "2 of 3 countries · 4 of 9 steps"}},
        {ETaskKind::bringKeywords,
         {"bringing to one market", [](TaskRecord &t) { t.total = 1; }, "Bringing the keywords"}},
        {ETaskKind::bringKeywords,
         {"bringing to several markets",
          [](TaskRecord &t) {
              // The record carries no markets, so "2 of 4 countries" can come only from done and
              // total.
              t.done = 2;
              t.total = 4;
          },
          "2 of 4 countries"}},
        {ETaskKind::meanings, {"meanings before a batch", [](TaskRecord &) {}, "Starting"}},
        {ETaskKind::meanings,
         {"meanings with progress",
          [](TaskRecord &t) {
              t.done = 3;
              t.total = 10;
          },
          "3 of 10"}},
        {ETaskKind::draftListing,
         {"drafts in one market show the step alone",
          [](TaskRecord &t) {
              // For drafts step holds the market code and draftStep the stage of the work. With a
              // single market its name and position are left out.
              t.markets = {"us"};
              t.step = QStringLiteral("us");
              t.draftStep = EDraftStep::writing;
          },
          "The AI writes the variants"}},
        {ETaskKind::draftListing,
         {"drafts at the second of three markets",
          [](TaskRecord &t) {
              // The position is found by looking up step in markets: "kz" is at index 1 of three,
              // which reads "2 of 3". Neither done nor marketIndex is set.
              t.markets = {"us", "kz", "by"};
              t.step = QStringLiteral("kz");
              t.draftStep = EDraftStep::writing;
          },
          "Kazakhstan (2 of 3) · The AI writes the variants"}},
        {ETaskKind::draftVariant,
         {"a variant measuring phrases",
          [](TaskRecord &t) {
              // While measuring, done and total count phrases, not markets, and done is not raised
              // by one.
              t.draftStep = EDraftStep::measuring;
              t.done = 2;
              t.total = 5;
          },
          "Measuring phrases: 2 of 5"}},
        {ETaskKind::draftListing,
         {"a step outside the markets",
          [](TaskRecord &t) {
              // "by" is not among the markets, so it has no position. The line drops the country
              // and keeps the stage alone.
              t.markets = {"us", "kz"};
              t.step = QStringLiteral("by");
              t.draftStep = EDraftStep::checking;
          },
          "Checking the variants against the store's rules"}},
        {ETaskKind::draftVariant, {"a draft without a step", [](TaskRecord &) {}, "Starting"}},
        {ETaskKind::draftDescription,
         {"a description", [](TaskRecord &t) { t.total = 4; }, "The AI writes the description"}},
        {ETaskKind::directions,
         {"directions searching",
          [](TaskRecord &t) {
              // For directions done and total cover only the search. Once they are equal, as in
              // the next row with 5 and 5, the wording moves on to the writing.
              t.done = 2;
              t.total = 5;
          },
          "Searching phrases: 2 of 5"}},
        {ETaskKind::directions,
         {"directions after the search",
          [](TaskRecord &t) {
              t.done = 5;
              t.total = 5;
          },
          "The AI writes the directions"}},
        {ETaskKind::shapeIdea, {"shaping an idea", [](TaskRecord &) {}, "The AI names the idea"}},
        {ETaskKind::checkKeywords,
         {"a check before its first answer", [](TaskRecord &t) { t.step = QStringLiteral("x"); }, "Starting"}},
        {ETaskKind::checkKeywords,
         {"a check with progress",
          [](TaskRecord &t) {
              // A check shows its step only along with progress. In the row above, step is set but
              // total is 0, and the line stays at "Starting", where a scan would have shown the
              // step.
              t.done = 2;
              t.total = 6;
              t.step = QStringLiteral("cat food");
          },
          "2 of 6 · cat food"}},
    };
    for (const auto &[kind, c] : cases) {
        SCOPED_TRACE(c.name);
        TaskRecord task = taskOf(kind);
        // The shape has to run before the line is built and after taskOf, or a row such as the
        // queued one would lose its state to the default.
        c.shape(task);
        EXPECT_EQ(taskTitleLine(task, english(), country), QString::fromUtf8(c.line));
    }
}

} // namespace
} // namespace quorvel::test
