/*
 * Checks the variables that a formula can read about a keyword row, and the names under which it
 * reaches the number sources. One test compares the full output for a row without a search, and
 * the next fills in a search and a source number to see the values change. The last covers how a
 * listing spot becomes a presence and how source names become distinct script names. Those names
 * are the keys under volumes and difficulties, so formulas depend on them.
 */
#include "app/keywords/numbers/formula_inputs.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

KeywordRow rowOf(const QString &phrase, const QString &market)
{
    KeywordRow row;
    row.keyword.phrase = phrase;
    row.keyword.marketCode = market;
    row.keyword.proof = "unchecked";
    return row;
}

TEST(FormulaInputs, ANeverSearchedPhrase)
{
    // Maps a source id to its script name. The output uses the name, so file:1 appears as sheet.
    const SourceIdentifiers identifiers{{"astro", "astro"}, {"file:1", "sheet"}};
    const ordered_json inputs = formulaInputsOf(rowOf("chess  clock pro", "gp-us"), identifiers, 1);
    QStringList keys;
    for (const auto &[key, value] : inputs.items())
        keys << QString::fromStdString(key);
    // The names offered for formulas must match the real inputs in order as well as content; a
    // variable added on one side only fails here.
    EXPECT_EQ(keys, formulaVariableNames());
    // Values not known yet are null and not left out, so a formula can still name them. Counts
    // start at 0. Two spaces in the phrase still give 3 words, and the phrase itself is kept as
    // typed. The market prefix decides the store.
    EXPECT_EQ(inputs.dump(),
              R"({"ours":{"volume":null,"volumeWithoutOwn":null,"difficulty":null,"targetingApps":0,"topMedian":null,)"
              R"("volumeTrace":null,"difficultyTrace":null},"volumes":{"astro":null,"sheet":null},)"
              R"("difficulties":{"astro":null,"sheet":null},"hints":null,"rank":null,"listing":"absent","spot":"none",)"
              R"("titleShare":null,"answerSize":0,"marketScale":1.0,"phrase":"chess  clock pro","words":3,)"
              R"("market":"gp-us","store":"googlePlay","day":null})");
}

TEST(FormulaInputs, ASearchedRowWithSources)
{
    KeywordRow row = rowOf("chess", "us");
    row.keyword.proof = "confirmed";
    row.editSearch().day = "2026-12-30";
    row.editSearch().rank = 4;
    row.answerSize = 120;
    row.spot = EListingSpot::field;
    // Two of the four leaders, 0.9 and 0.85, count towards the title share of 0.5. The 0.79 is
    // just too low.
    row.editSearch().leaderRelevance = {0.9, 0.5, 0.85, 0.79};
    PhraseNumber astro;
    astro.volume = 61;
    row.numbersBySource["astro"] = astro;
    const ordered_json inputs = formulaInputsOf(row, {{"astro", "astro"}}, 0.3);
    EXPECT_EQ(inputs["hints"], 1);
    EXPECT_EQ(inputs["titleShare"], 0.5);
    EXPECT_EQ(inputs["listing"], "scattered");
    EXPECT_EQ(inputs["spot"], "field");
    EXPECT_EQ(inputs["volumes"]["astro"], 61);
    EXPECT_TRUE(inputs["difficulties"]["astro"].is_null());
    EXPECT_EQ(inputs["marketScale"], 0.3);
    EXPECT_EQ(inputs["store"], "appStore");
    EXPECT_EQ(inputs["day"], "2026-12-30");
    // The proof has three outcomes: confirmed gives 1, unconfirmed gives 0, and unchecked gives
    // null as in the test before.
    row.keyword.proof = "unconfirmed";
    EXPECT_EQ(formulaInputsOf(row, {}, 1)["hints"], 0);
}

TEST(FormulaInputs, PresenceAndIdentifiers)
{
    const std::pair<EListingSpot, EListingPresence> presences[] = {
        {EListingSpot::name, EListingPresence::whole},      {EListingSpot::subtitle, EListingPresence::whole},
        {EListingSpot::field, EListingPresence::scattered}, {EListingSpot::spread, EListingPresence::scattered},
        {EListingSpot::none, EListingPresence::absent},
    };
    for (const auto &[spot, presence] : presences)
        EXPECT_EQ(listingPresence(spot), presence);
    // Names are lowercased and stripped of signs before they are compared, so three spellings of
    // astro are numbered in order. A reserved word gets a suffix at its first use, as with ours_2
    // and k_2. A leading digit gets a prefix, and a name with nothing left becomes source.
    const SourceIdentifiers identifiers = sourceScriptNames({{"a", "Astro", ENumbersKind::module},
                                                             {"b", "astro", ENumbersKind::module},
                                                             {"c", "Astro!", ENumbersKind::file},
                                                             {"d", "ours", ENumbersKind::module},
                                                             {"e", "2GIS", ENumbersKind::module},
                                                             {"f", "K", ENumbersKind::module},
                                                             {"g", "%%", ENumbersKind::module}});
    const SourceIdentifiers expected{{"a", "astro"},  {"b", "astro_2"}, {"c", "astro_3"}, {"d", "ours_2"},
                                     {"e", "s_2gis"}, {"f", "k_2"},     {"g", "source"}};
    EXPECT_EQ(identifiers, expected);
    // The 15 matches the number of top-level inputs in the full output above, so a new variable
    // changes this sum.
    EXPECT_EQ(formulaReservedWords().size(), 15 + 57);
}

} // namespace
} // namespace quorvel
