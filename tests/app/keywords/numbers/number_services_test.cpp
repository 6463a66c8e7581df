#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/number_services.h"
#include "app/core/settings/settings_store.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(rows, (std::vector<int>{17, 63, 67, 72, 121, 129, 203}));

    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    FormulaRunner &runner = container->resolve<FormulaRunner>();
    EXPECT_EQ(&container->make<FormulaRunnerAccess>()->runner, &runner);
    Formula formula;
    formula.id = "f";
    formula.volume = "ours.volume + 1";
    const auto outcomes =
        test::awaitTask(runner.runFormulaJob(formula, {}, {ordered_json{{"ours", {{"volume", 41}}}}}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].first.value, 42);
    EXPECT_TRUE(runner.hasWorker());

    EXPECT_EQ(container->make<BuiltInCalibrationSource>()->current(), readShippedBuiltInKit().calibration);
    const VerdictRules rules = (*container->make<CurrentVerdictRules>())();
    EXPECT_EQ(rules.lowDemand, VerdictBars().lowDemand);
    EXPECT_EQ(rules.calibration.volumeDepth, 10);
    // No module manager yet: no number sources, no number modules.
    EXPECT_TRUE((*container->make<NumberSourceListUseCase>())().empty());
    EXPECT_TRUE((*container->make<NumberModulesUseCase>())().empty());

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
    const auto choices = container->make<NumberSourceChoicesUseCase>();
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
        formula.volume = "ours.volume";
        next.formulas.push_back(formula);
        return next;
    }));
    const auto entries = (*choices)();
    EXPECT_EQ(idsOf(entries), (QStringList{"ours", "sheet*", "formula:f1"}));
    EXPECT_EQ(entries.back().shortLabel, "M");
    test::awaitTask(container->disposeAll());
}

} // namespace
} // namespace quorvel
