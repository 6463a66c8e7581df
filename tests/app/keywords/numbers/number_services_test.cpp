/*
 * Builds the service container from seeds that carry the keyword number rows, then works through
 * its services: running a formula, listing source choices, saving a formula and forgetting a
 * source's numbers. The three tests share one order: a scoped home, seeds filled by
 * addKeywordNumberRows, an awaited registerServices, and an awaited disposeAll at the end.
 * Settings and stored numbers are shared through the container, so a change made by one service is
 * checked through another, or in the database file itself.
 */
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_services.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/services/registration_list.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

// The app's services built with the keyword numbers' rows: each answers, and
// the formula worker stops when the services go.
TEST(NumberServices, TheKeywordNumbersRowsAreFilledAtTheirPlaces)
{
    test::ScopedHome home;
    ServiceSeeds seeds;
    addKeywordNumberRows(seeds);
    std::vector<int> rows;
    for (const auto &[position, fill] : seeds.areaRows)
        rows.push_back(position);
    // The vectors are compared in order, so areaRows has to give its positions ascending, and a
    // row added to this area needs its position here too.
    EXPECT_EQ(rows, (std::vector<int>{17, 63, 67, 72, 121, 129, 137, 138, 147, 184, 203}));
    // Each is a row the list leaves to this area, made with the kind the list gives.
    const std::vector<RegistrationRow> &list = registrationList();
    // Positions count from 1 and the list from 0, so position 17 is read at index 16.
    for (int position : rows)
        EXPECT_STREQ(list[size_t(position - 1)].waitsFor, "keyword numbers, formulas and verdicts") << position;

    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    FormulaRunner &runner = container->resolve<FormulaRunner>();
    // The access has to lead to the one runner resolved above, so addresses are compared rather
    // than values.
    EXPECT_EQ(&container->make<FormulaRunnerAccess>()->runner, &runner);
    Formula formula;
    formula.id = "f";
    formula.volume = "ours.volume + 1";
    // One input set goes in, with ours.volume at 41, so one outcome is due and ours.volume + 1
    // gives 42.
    const auto outcomes =
        test::awaitTask(runner.runFormulaJob(formula, {}, {ordered_json{{"ours", {{"volume", 41}}}}}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].first.value, 42);
    EXPECT_TRUE(runner.hasWorker());

    EXPECT_EQ(container->make<BuiltInCalibrationSource>()->current(), readShippedBuiltInKit().calibration);
    const VerdictRules rules = (*container->make<CurrentVerdictRules>())();
    EXPECT_EQ(rules.lowDemand, VerdictBars().lowDemand);
    EXPECT_EQ(rules.calibration.volumeDepth, 10);
    // Each registration has the kind its row names.
    const std::pair<int, std::optional<ServiceKind>> made[] = {
        {17, container->kindOf<FormulaRunner>()},
        {137, container->kindOf<MainSourceChoicesUseCase>()},
        {138, container->kindOf<SaveFormulaUseCase>()},
        {147, container->kindOf<ForgetSourceNumbersUseCase>()},
        {184, container->kindOf<NumbersChangeStreamUseCase>()},
        {203, container->kindOf<NumberSourceChoicesUseCase>()},
    };
    for (const auto &[position, kind] : made)
        EXPECT_EQ(kind, list[size_t(position - 1)].kind) << position;
    // No module manager yet: no number sources, no number modules.
    EXPECT_TRUE((*container->make<NumberSourceListUseCase>())().empty());
    EXPECT_TRUE((*container->make<NumberModulesUseCase>())().empty());

    // runner is a reference into the container, which stays in scope after disposeAll, so it can
    // still be asked about its worker.
    test::awaitTask(container->disposeAll());
    EXPECT_FALSE(runner.hasWorker());
}

// The choices follow the settings as they are when asked, not when the use case was made.
TEST(NumberServices, SourceChoicesReadTheSettingsOfEachCall)
{
    test::ScopedHome home;
    ServiceSeeds seeds;
    addKeywordNumberRows(seeds);
    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    // The use case is made once, before the settings change, and called again after it; making a
    // second one would no longer show that the settings are read per call.
    const auto choices = container->make<NumberSourceChoicesUseCase>();
    // A star marks file entries, so one list of strings checks ids, order and the file flag
    // together: the sheet file comes out as "sheet*".
    auto idsOf = [](const std::vector<NumberSourceChoice> &entries) {
        QStringList ids;
        for (const NumberSourceChoice &entry : entries)
            ids << entry.id + (entry.file ? "*" : "");
        return ids;
    };
    EXPECT_EQ(idsOf((*choices)()), QStringList{"ours"});

    test::awaitTask(container->resolve<SettingsStore>().applySettingsChange([](const AppSettings &current) {
        AppSettings next = current;
        next.numberFiles.push_back({"sheet", "Sheet", NumberSourceKind::file});
        Formula formula;
        formula.id = "f1";
        formula.name = "Mix";
        // Difficulty is left empty, which is why this formula is missing from the difficulty
        // choices below.
        formula.volume = "ours.volume";
        next.formulas.push_back(formula);
        return next;
    }));
    const auto entries = (*choices)();
    EXPECT_EQ(idsOf(entries), (QStringList{"ours", "sheet*", "formula:f1"}));
    // A store's main-source choices read the same settings at each call: the file gives
    // no difficulty, the formula only a volume.
    const auto mainChoices = container->make<MainSourceChoicesUseCase>();
    auto choiceIds = [](const std::vector<MainSourceChoice> &choices) {
        QStringList ids;
        for (const MainSourceChoice &choice : choices)
            ids << numberSourceId(choice.source);
        return ids;
    };
    EXPECT_TRUE(choiceIds((*mainChoices)(EStore::appStore, NumberKind::volume)).contains("formula:f1"));
    EXPECT_FALSE(choiceIds((*mainChoices)(EStore::appStore, NumberKind::difficulty)).contains("formula:f1"));
    EXPECT_EQ(entries.back().shortLabel, "M");
    test::awaitTask(container->disposeAll());
}

PhraseNumber numberOf(const QString &source, const QString &phrase)
{
    PhraseNumber number;
    number.source = source;
    number.marketCode = "us";
    number.phrase = phrase;
    number.day = "2026-12-01";
    number.volume = 40;
    number.readAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    return number;
}

// Gives the message of a refused save, or nullopt when the formula was saved. An exception other
// than OperationError passes on to the caller. The use case is held by reference, so it must
// outlive the task; the formula is the coroutine's own copy.
QCoro::Task<std::optional<QString>> saveFailure(const SaveFormulaUseCase &save, Formula formula)
{
    try {
        co_await save(std::move(formula));
    } catch (const OperationError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

// The formula is saved and a source's numbers forgotten through the services, as the
// numbers settings ask them.
TEST(NumberServices, FormulasAreSavedAndSourcesForgottenThroughTheRows)
{
    test::ScopedHome home;
    ServiceSeeds seeds;
    addKeywordNumberRows(seeds);
    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    SettingsStore &settings = container->resolve<SettingsStore>();

    Formula formula;
    formula.id = "f1";
    formula.name = "Mix";
    formula.volume = "  ours.volume * 2 ";
    test::awaitTask((*container->make<SaveFormulaUseCase>())(formula));
    ASSERT_EQ(settings.current().formulas.size(), 1u);
    EXPECT_EQ(settings.current().formulas[0].volume, "ours.volume * 2") << "kept trimmed";
    // A formula with nothing of its own is refused and the saved one stays.
    Formula empty;
    empty.id = "f2";
    empty.name = "Nothing";
    EXPECT_TRUE(test::awaitTask(saveFailure(*container->make<SaveFormulaUseCase>(), empty)).has_value());
    EXPECT_EQ(settings.current().formulas.size(), 1u);

    test::awaitTask(settings.applySettingsChange([](const AppSettings &current) {
        AppSettings next = current;
        next.numberFiles.push_back({"sheet", "Sheet", NumberSourceKind::file});
        return next;
    }));
    NumbersStore &numbers = container->resolve<NumbersStore>();
    // The stream has to hold the container's own store, as numbersChanged reaches just the
    // listeners of the object that emits it.
    EXPECT_EQ(container->make<NumbersChangeStreamUseCase>()->store, &numbers);
    // Two rows per source, with chess under both, so a removal that went by phrase would show in
    // the other source's count.
    test::awaitTask(numbers.savePhraseNumbers(
        {numberOf("sheet", "chess"), numberOf("sheet", "clock"), numberOf("astro", "chess"), numberOf("astro", "go")}));
    const QString file = container->resolve<LocalDatabase>().filePath();
    auto countOf = [&](const char *source) {
        return test::sqliteShell(
            file, QStringLiteral("SELECT count(*) FROM d_b_phrase_number_items WHERE source = '") + source + "'");
    };
    ASSERT_EQ(countOf("sheet"), "2");
    ASSERT_EQ(countOf("astro"), "2");

    struct Case
    {
        const char *source;
        QString sheetLeft, astroLeft;
        size_t filesLeft;
    };
    // The cases run in turn on the same database, so the second row expects the sheet numbers and
    // the file entry already gone from the first.
    const Case cases[] = {
        {"sheet", "0", "2", 0}, // a file: its numbers and its entry go
        {"astro", "0", "0", 0}, // a module: its numbers go, the settings stay
    };
    for (const Case &c : cases) {
        // A new spy for each case, set up before the call, counts only that case's signals.
        QSignalSpy changed(&numbers, &NumbersStore::numbersChanged);
        test::awaitTask((*container->make<ForgetSourceNumbersUseCase>())(c.source));
        EXPECT_EQ(countOf("sheet"), c.sheetLeft) << c.source;
        EXPECT_EQ(countOf("astro"), c.astroLeft) << c.source;
        EXPECT_EQ(settings.current().numberFiles.size(), c.filesLeft) << c.source;
        EXPECT_EQ(settings.current().formulas.size(), 1u) << c.source;
        // The signal may come after the awaited call is over, so the event loop is given time for
        // it.
        EXPECT_TRUE(test::spinUntil([&] { return changed.count() >= 1; })) << c.source;
    }
    test::awaitTask(container->disposeAll());
}

} // namespace
} // namespace quorvel
