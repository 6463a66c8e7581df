/*
 * Checks the arguments built for a formula module from one keyword row, first as JSON alone and
 * then sent through a module. Both tests use the same row, which has more leaders than the request
 * carries and a number from another source that must not show up. The module in the second test
 * echoes what it got, so a loss or change on the way shows as a difference.
 */
#include "app/keywords/numbers/formula_request.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/runtime/command_module_instance.h"
#include "app/sources/runtime/module_manager.h"
#include "platform/desktop/launch/program_search.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include "tests/support/await_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

KeywordRow rowWithTwelveLeaders()
{
    KeywordRow row;
    row.keyword.phrase = "chess clock";
    row.keyword.marketCode = "gp-us";
    row.keyword.proof = "unconfirmed";
    row.editSearch().day = "2026-12-30";
    row.editSearch().rank = 2;
    // Twelve leaders are two more than are sent. Odd ones have installs and even ones have none,
    // so app 9 carries 9000 and app 0 null.
    for (int i = 0; i < 12; ++i) {
        AppCard card = test::cardOf(QString::number(i), QStringLiteral("Chess Clock %1").arg(i), 10 * i,
                                    i % 2 ? std::optional<qint64>(1000 * i) : std::nullopt);
        card.developer = "Maker";
        if (i == 0) {
            card.stars = 4.5;
            card.genre = "Board";
        }
        row.editSearch().leaders.push_back(card);
    }
    PhraseNumber astro;
    astro.volume = 80;
    row.numbersBySource["astro"] = astro;
    return row;
}

TEST(FormulaRequest, TheInputsLessOtherSourcesAndTheFirstTenApps)
{
    const ordered_json arguments = formulaRequestArguments(rowWithTwelveLeaders(), 0.3);
    QStringList keys;
    for (const auto &[key, value] : arguments.items())
        keys << QString::fromStdString(key);
    // The order counts too, as ordered_json keeps its keys as they were inserted. The astro volume
    // of 80 in the row has no key here.
    EXPECT_EQ(keys,
              (QStringList{"ours", "hints", "rank", "listing", "spot", "titleShare", "answerSize", "marketScale",
                           "phrase", "words", "day", "apps"}));
    ASSERT_EQ(arguments["apps"].size(), 10u);
    EXPECT_EQ(arguments["apps"][0].dump(),
              R"({"id":"0","name":"Chess Clock 0","subtitle":"","developer":"Maker","ratings":0,"stars":4.5,)"
              R"("installs":null,"installsBelow":null,"genre":"Board"})");
    EXPECT_EQ(arguments["apps"][9]["installs"], 9000);
    EXPECT_EQ(arguments["marketScale"], 0.3);
    EXPECT_EQ(arguments["hints"], 0);
}

// The arguments reach a formula module as they were made.
TEST(FormulaRequest, APythonFormulaModuleReceivesThem)
{
    const QString folder = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/formula-echo");
    const ModuleManifest manifest = readModuleFolder(folder);
    CommandModuleInstance module(
        manifest, folder, launch::searchFolders(qEnvironmentVariable("PATH")), [](const QString &) {},
        [] { return QStringList(); });
    const ordered_json arguments = formulaRequestArguments(rowWithTwelveLeaders(), 1);
    ordered_json request = buildModuleRequest(EModuleCall::formula, "gp-us", arguments);
    const ordered_json answer = test::awaitTask(module.call(EModuleCall::formula, request, nullptr));
    EXPECT_EQ(answer["volume"], 10);
    // The expected echo has no settings, so that key is taken out before the comparison, which for
    // ordered_json also depends on the order of the keys.
    request.erase("settings");
    EXPECT_EQ(ordered_json::parse(answer["why"].get<std::string>()), request);
}

} // namespace
} // namespace quorvel
