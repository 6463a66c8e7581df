/*
 * Checks the single line that sums up a task once it is over, in English and in Russian. Each row
 * names a kind and edits a finished record; lineOf builds that record and asks taskOutcomeLine for
 * the text. The first test covers the kinds in English, and the others cover plural forms, a scan
 * that searched nothing, and the words about added keywords. The Russian tables are built inside
 * the tests, so the shared setting keeps its language. One test also holds scanNeedLine to the
 * same wording.
 */
#include "app/core/tasks/task_outcome_line.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {
namespace {

// Stands in for real country names and keeps the code visible, so a row shows both where the name
// lands and which code was asked for: "us" gives "Country(us)".
QString countryOf(const QString &code)
{
    return QStringLiteral("Country(%1)").arg(code);
}

// One expected outcome line with the record that leads to it. The test name is printed on failure,
// because rows are compared in a plain loop.
struct OutcomeCase
{
    const char *name;
    ETaskKind kind;
    // May be empty: rows give nullptr when the plain finished record is already the case they
    // want.
    std::function<void(TaskRecord &)> shape;
    const char *line;
};

// Builds a record that ended well but already carries the issue text "timeout". Rows with issues
// above 0 must show it, and rows without them prove that it stays out of a clean line.
TaskRecord finished(ETaskKind kind)
{
    TaskRecord task;
    task.kind = kind;
    task.state = ETaskState::done;
    task.issue = QStringLiteral("timeout");
    return task;
}

QString lineOf(const texts::Translations &texts, const OutcomeCase &c)
{
    TaskRecord task = finished(c.kind);
    // Calling an empty std::function throws std::bad_function_call, so rows with nullptr skip this
    // step.
    if (c.shape)
        c.shape(task);
    return taskOutcomeLine(task, texts, &countryOf);
}

// One market and two markets pick different sentences: with one the country is named, with two it
// is dropped or counted.
const QStringList one = {"us"};
const QStringList two = {"us", "de"};

} // namespace

TEST(TaskOutcomeLine, EveryLineInEnglish)
{
    using K = ETaskKind;
    const OutcomeCase cases[] = {
        {"stopped wins over the error", K::scan,
         [](TaskRecord &t) {
             // Both the stopped state and an error are set, and only "Stopped" is expected: a stop
             // hides the error.
             t.state = ETaskState::stopped;
             t.error = "boom";
         },
         "Stopped"},
        {"an error alone", K::scan, [](TaskRecord &t) { t.error = "No key"; }, "No key"},
        {"a refused scan", K::scan,
         [](TaskRecord &t) {
             // refused adds a second sentence to the error, and the kind chooses it. The same
             // error on charts, in the next row, ends with words about charts.
             t.error = "Too many requests";
             t.refused = true;
         },
         "Too many requests. The scan gave up: try again later."},
        {"refused charts", K::charts,
         [](TaskRecord &t) {
             t.error = "Too many requests";
             t.refused = true;
         },
         "Too many requests. The reading of the charts has stopped: try again later."},
        {"one search", K::scan,
         [](TaskRecord &t) {
             // total above 0 says there was something to search, and count fills the sentence.
             // With total at 0 the line would give a reason for searching nothing instead.
             t.total = 1;
             t.count = 1;
         },
         "1 search made"},
        {"two searches", K::scan,
         [](TaskRecord &t) {
             t.total = 2;
             t.count = 2;
         },
         "2 searches made"},
        {"scan issues", K::scan,
         [](TaskRecord &t) {
             // With issues set and count still 0 only the failures are told: "1 search did not
             // work out", followed by the issue text, and nothing about searches made.
             t.total = 4;
             t.issues = 1;
         },
         "1 search did not work out: timeout"},
        {"fresh keywords", K::scan, [](TaskRecord &t) { t.keywordIds = {"k"}; },
         "Already fresh: another scan found them while this one waited"},
        {"nothing to scan", K::scan, nullptr, "Everything was already searched today"},
        {"charts read today", K::charts, nullptr, "The charts were already read today"},
        {"charts read", K::charts,
         [](TaskRecord &t) {
             t.total = 3;
             t.count = 3;
         },
         "3 charts read"},
        {"chart issues", K::charts,
         [](TaskRecord &t) {
             t.total = 3;
             t.issues = 2;
         },
         "2 requests for charts did not work out: timeout"},
        {"keywords in one market", K::findKeywords,
         [](TaskRecord &t) {
             t.markets = one;
             t.count = 5;
         },
         "Added to Country(us): 5. Scan to measure them."},
        {"keywords without the AI", K::findKeywords,
         [](TaskRecord &t) {
             // Three parts follow each other in a fixed order: what was added, the AI trouble
             // after its lead-in, then the module's text as it is. The keywords still count
             // although the AI took no part.
             t.markets = one;
             t.count = 5;
             t.aiTrouble = "no key";
             t.moduleTrouble = "Module X failed.";
         },
         "Added to Country(us): 5. Scan to measure them. Found without the AI: no key Module X failed."},
        {"no new keywords", K::findKeywords, [](TaskRecord &t) { t.markets = one; },
         "No new keywords for Country(us) this time"},
        {"keywords in two markets", K::findKeywords,
         [](TaskRecord &t) {
             // Two markets share one total, so the line gives 7 without naming a country.
             t.markets = two;
             t.count = 7;
         },
         "Added: 7. Scan to measure them."},
        {"none in two markets", K::findKeywords, [](TaskRecord &t) { t.markets = two; }, "No new keywords this time"},
        {"keyword issues", K::findKeywords,
         [](TaskRecord &t) {
             // Issues take the place of the advice to scan: 3 added and 1 failed country read as
             // two short sentences. For this kind an issue is counted in countries.
             t.markets = two;
             t.count = 3;
             t.issues = 1;
         },
         "Added: 3. 1 country did not work out: timeout"},
        {"brought", K::bringKeywords, [](TaskRecord &t) { t.count = 4; }, "Added: 4. Scan to measure them."},
        {"nothing brought", K::bringKeywords, nullptr, "Nothing new to bring"},
        {"meanings", K::meanings, [](TaskRecord &t) { t.count = 9; }, "Meanings written: 9"},
        {"drafts", K::draftListing, [](TaskRecord &t) { t.markets = one; }, "The drafts for Country(us) are ready"},
        {"drafts of two", K::draftListing,
         [](TaskRecord &t) {
             t.markets = two;
             t.count = 2;
         },
         "Drafts ready for 2 countries"},
        {"draft issues", K::draftListing,
         [](TaskRecord &t) {
             // One market got its drafts and one did not, so the line changes from "for 2
             // countries" to the number ready plus the number that failed.
             t.markets = two;
             t.count = 1;
             t.issues = 1;
         },
         "Drafts ready: 1. 1 country did not work out: timeout"},
        {"variant", K::draftVariant, [](TaskRecord &t) { t.markets = one; },
         "One more variant for Country(us) is ready"},
        {"description", K::draftDescription, [](TaskRecord &t) { t.markets = one; },
         "The description for Country(us) is ready"},
        {"directions", K::directions, [](TaskRecord &t) { t.count = 1; }, "1 direction written"},
        {"no directions", K::directions, nullptr, "Too little evidence for directions"},
        {"idea named and placed", K::shapeIdea,
         [](TaskRecord &t) {
             // Name and category are separate parts joined by a middle dot. The next rows take
             // away the name and then both, ending in a sentence that says nothing changed.
             t.ideaName = "Tally";
             t.ideaCategory = "Health";
         },
         "The AI named the idea \u201cTally\u201d \u00b7 Charts category: Health"},
        {"idea placed", K::shapeIdea, [](TaskRecord &t) { t.ideaCategory = "Health"; }, "Charts category: Health"},
        {"idea kept", K::shapeIdea, nullptr, "The name and the category stay as they were"},
        {"checked", K::checkKeywords, [](TaskRecord &t) { t.count = 1; }, "1 keyword checked"},
        {"check issues", K::checkKeywords, [](TaskRecord &t) { t.issues = 3; }, "3 checks did not work out: timeout"},
        {"nothing to ask", K::numbers, nullptr, "Nothing new to ask"},
        {"numbers", K::numbers,
         [](TaskRecord &t) {
             t.total = 1;
             t.count = 1;
         },
         "Numbers of 1 phrase"},
        {"number issues", K::numbers,
         [](TaskRecord &t) {
             // count and issues are told side by side, 4 phrases answered and 2 not, out of a
             // total of 6.
             t.total = 6;
             t.count = 4;
             t.issues = 2;
         },
         "Numbers of 4 phrases. 2 did not work out: timeout"},
    };
    const auto &english = texts::TranslationSettings::instance().englishTable();
    for (const auto &c : cases)
        EXPECT_EQ(lineOf(english, c), QString::fromUtf8(c.line)) << c.name;
}

// Russian has three plural forms, and the last digit alone does not choose: 21 takes the form for
// one, 3 the form for few, and 11 the form for many although it ends in 1. Zero also takes the
// form for many.
TEST(TaskOutcomeLine, RussianPicksEachPluralForm)
{
    const auto ru = texts::makeTranslationTable(texts::AppLocale::ru);
    // The table is dereferenced in the loop, so a failed build has to end the test here.
    ASSERT_TRUE(ru);
    const auto scanned = [](int n) {
        return [n](TaskRecord &t) {
            // total stays at 30 in these rows so that a count of 0 still reads as "0 searches
            // made". With total at 0 the scan would be reported as having had nothing to search.
            t.total = 30;
            t.count = n;
        };
    };
    const OutcomeCase cases[] = {
        {"one", ETaskKind::scan, scanned(21), "Сделан 21 поиск"},
        {"few", ETaskKind::scan, scanned(3), "Сделано 3 поиска"},
        {"many", ETaskKind::scan, scanned(11), "Сделано 11 поисков"},
        {"zero", ETaskKind::scan, scanned(0), "Сделано 0 поисков"},
        {"stopped", ETaskKind::charts, [](TaskRecord &t) { t.state = ETaskState::stopped; }, "Остановлено"},
        {"refused", ETaskKind::scan,
         [](TaskRecord &t) {
             // The error text passes through as given, while the sentence after it comes from the
             // Russian table.
             t.error = "Отказ";
             t.refused = true;
         },
         "Отказ. Скан прекращён: попробуйте позже."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lineOf(*ru, c), QString::fromUtf8(c.line)) << c.name;
}

// A scan that searched nothing says why: "already searched today" only where there was
// something to search; the same words say why "Scan now" queues nothing.
TEST(TaskOutcomeLine, AScanWithNothingToSearchSaysWhyInBothLanguages)
{
    const auto en = texts::makeTranslationTable(texts::AppLocale::en);
    const auto ru = texts::makeTranslationTable(texts::AppLocale::ru);
    ASSERT_TRUE(en);
    ASSERT_TRUE(ru);
    // Returns a shape for each combination. The flags are captured by value because the inner
    // function is called in the loop, long after this call has returned. total stays 0, which is
    // what makes the reason appear.
    const auto scan = [](bool noKeywords, bool limited) {
        return [noKeywords, limited](TaskRecord &t) {
            t.noKeywords = noKeywords;
            if (limited)
                t.keywordIds = {"k"};
        };
    };
    const struct
    {
        OutcomeCase c;
        // Only a reference, so the tables made above have to outlive the rows.
        const texts::Translations &texts;
        std::optional<EScanNeed> need; // the same case before a scan is queued
    } cases[] = {
        {{"no keywords", ETaskKind::scan, scan(true, false), "Nothing to search: the app has no keywords to scan yet"},
         *en,
         EScanNeed::noKeywords},
        {{"searched today", ETaskKind::scan, scan(false, false), "Everything was already searched today"},
         *en,
         EScanNeed::searchedToday},
        {{"chosen keywords fresh", ETaskKind::scan, scan(false, true),
          "Already fresh: another scan found them while this one waited"},
         *en,
         std::nullopt},
        {{"no keywords, in Russian", ETaskKind::scan, scan(true, false),
          "Искать нечего: у приложения ещё нет ключевых слов для скана"},
         *ru,
         EScanNeed::noKeywords},
        {{"searched today, in Russian", ETaskKind::scan, scan(false, false), "Сегодня всё уже искали"},
         *ru,
         EScanNeed::searchedToday},
        {{"chosen keywords fresh, in Russian", ETaskKind::scan, scan(false, true),
          "Уже свежие: пока задача ждала, их нашёл другой скан"},
         *ru,
         std::nullopt},
    };
    for (const auto &each : cases) {
        EXPECT_EQ(lineOf(each.texts, each.c), QString::fromUtf8(each.c.line)) << each.c.name;
        // Rows about chosen keywords hold no need, because "another scan found them" can only be
        // true of a task that waited in the queue. The others must read the same before queueing
        // and after the run.
        if (each.need) {
            EXPECT_EQ(scanNeedLine(*each.need, each.texts), QString::fromUtf8(each.c.line)) << each.c.name;
        }
    }
    // Where there is something to scan there is no reason to give, so the line is empty.
    EXPECT_EQ(scanNeedLine(EScanNeed::something, *en), QString());
}

// The advice to scan has to agree with the number added: one keyword gives "measure it", two give
// "measure them". Russian changes the noun in the same way, with 1 and 5 as its examples.
TEST(TaskOutcomeLine, WhatWasAddedReadsInItsNumberInBothLanguages)
{
    const auto en = texts::makeTranslationTable(texts::AppLocale::en);
    const auto ru = texts::makeTranslationTable(texts::AppLocale::ru);
    ASSERT_TRUE(en);
    ASSERT_TRUE(ru);
    const auto added = [](int n, int markets) {
        return [n, markets](TaskRecord &t) {
            t.count = n;
            // Both branches name QStringList because bare braces cannot stand in a conditional
            // expression. The second market is there only to switch to the wording without a
            // country.
            t.markets = markets == 1 ? QStringList{"us"} : QStringList{"us", "gb"};
        };
    };
    const struct
    {
        OutcomeCase c;
        const texts::Translations &texts;
    } cases[] = {
        {{"one in one market", ETaskKind::findKeywords, added(1, 1), "Added to Country(us): 1. Scan to measure it."},
         *en},
        {{"two in one market", ETaskKind::findKeywords, added(2, 1), "Added to Country(us): 2. Scan to measure them."},
         *en},
        {{"one in two markets", ETaskKind::findKeywords, added(1, 2), "Added: 1. Scan to measure it."}, *en},
        {{"one brought", ETaskKind::bringKeywords, added(1, 1), "Added: 1. Scan to measure it."}, *en},
        {{"one, in Russian", ETaskKind::findKeywords, added(1, 2),
          "Добавлено: 1. Запустите скан, чтобы измерить позицию."},
         *ru},
        {{"five, in Russian", ETaskKind::findKeywords, added(5, 2),
          "Добавлено: 5. Запустите скан, чтобы измерить позиции."},
         *ru},
        {{"one in one market, in Russian", ETaskKind::findKeywords, added(1, 1),
          "Country(us): добавлено 1. Запустите скан, чтобы измерить позицию."},
         *ru},
    };
    for (const auto &each : cases)
        EXPECT_EQ(lineOf(each.texts, each.c), QString::fromUtf8(each.c.line)) << each.c.name;
}

} // namespace quorvel::test
