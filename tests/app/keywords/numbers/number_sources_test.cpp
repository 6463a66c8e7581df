/*
 * Checks that the number sources are the loaded modules that give numbers, followed by the
 * settings' files, and that sources with the same name get different identifiers for use in
 * formulas.
 */
#include "app/keywords/numbers/formula_inputs.h"
#include "app/keywords/numbers/number_sources.h"

#include "tests/support/await_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

QString fixtureModule(const char *name)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/") + QLatin1String(name);
}

TEST(NumberSources, ModulesThatGiveNumbersThenTheFiles)
{
    ModuleManager manager({}, {});
    // Two of the three modules must drop out: python-store gives no numbers, and gone points to a
    // fixture folder that isn't expected to load.
    test::awaitTask(manager.applySettings({{"python-store", fixtureModule("python-store"), {}, std::nullopt},
                                           {"formula-echo", fixtureModule("formula-echo"), {}, std::nullopt},
                                           {"gone", fixtureModule("nowhere"), {}, std::nullopt}},
                                          {}));
    AppSettings settings;
    settings.numberFiles = {{"file:1", "Formula echo", ENumbersKind::file}};
    const std::vector<NumberSource> sources = numberSourceList(manager, settings);
    const std::vector<NumberSource> expected{{"formula-echo", "Formula echo", ENumbersKind::module},
                                             {"file:1", "Formula echo", ENumbersKind::file}};
    EXPECT_EQ(sources, expected);
    // Both named alike: the formulas tell them apart.
    const SourceIdentifiers identifiers{{"formula-echo", "formula_echo"}, {"file:1", "formula_echo_2"}};
    // Both names turn into formula_echo, so the second in list order gets the suffix _2.
    EXPECT_EQ(sourceScriptNames(sources), identifiers);
    test::awaitTask(manager.disposeModules());
}

} // namespace
} // namespace quorvel
