/*
 * Checks how a number source is turned into the text shown for it, given the list of choices. A
 * source is looked up by its id, a formula under its "formula:" prefix, and the id itself is shown
 * when the lookup finds nothing. The fixed list from choices() serves both tests.
 */
#include "app/keywords/numbers/number_source_names.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::vector<NumberSourceChoice> choices()
{
    const std::set<NumberKind> both{NumberKind::volume, NumberKind::difficulty};
    return {
        {both, "ours", false, "B", "Built-in", std::nullopt},
        {both, "astro", false, "A", "Astro", std::nullopt},
        {both, "sheet", true, "S", "My sheet", std::nullopt},
        {both, "formula:f1", false, "M", "Mix", std::nullopt},
        // A second entry under a taken id: the first one names it.
        {both, "astro", false, "A2", "Astro again", std::nullopt},
    };
}

TEST(NumberSourceNames, NamesAndLabelsOfEveryKindOfSource)
{
    struct Case
    {
        NumberLead source;
        std::optional<NumberKind> kind;
        QString label;
        std::optional<QString> caption; // of the main column of that kind
    };
    const QString orOurs = QStringLiteral(" where it has one, else built-in");
    // A null caption means the built-in source needs no name of its own over the column. The flag
    // set to true on a source adds the fallback text, for known and lost sources alike. f1 is
    // found as formula:f1 and shows Mix; f9 has no entry and shows formula:f9.
    const Case cases[] = {
        {NumberLead::ours(), std::nullopt, "Built-in", std::nullopt},
        {NumberLead::ours(), NumberKind::volume, "Built-in", std::nullopt},
        {NumberLead::ours(), NumberKind::difficulty, "Built-in", std::nullopt},
        {NumberLead::source("astro"), std::nullopt, "Astro", QString("Astro")},
        {NumberLead::source("sheet"), NumberKind::volume, "My sheet", QString("My sheet")},
        {NumberLead::source("astro", true), std::nullopt, "Astro" + orOurs, "Astro" + orOurs},
        {NumberLead::source("astro", true), NumberKind::difficulty, "Astro" + orOurs, "Astro" + orOurs},
        {NumberLead::formula("f1"), NumberKind::volume, "Mix", QString("Mix")},
        // Sources that went away are shown by their ids.
        {NumberLead::source("gone"), NumberKind::volume, "gone", QString("gone")},
        {NumberLead::source("gone", true), NumberKind::volume, "gone" + orOurs, "gone" + orOurs},
        {NumberLead::formula("f9"), NumberKind::difficulty, "formula:f9", QString("formula:f9")},
    };
    const auto entries = choices();
    for (const Case &c : cases) {
        const std::string name = numberLeadText(c.source).toStdString();
        EXPECT_EQ(numberSourceLabel(c.source, entries, c.kind), c.label) << name;
        // The caption needs a definite kind, so the cases without one are asked for volume.
        EXPECT_EQ(customNumberSourceLabel(entries, c.source, c.kind.value_or(NumberKind::volume)), c.caption) << name;
    }
}

TEST(NumberSourceNames, UnknownIdsAndTheFirstOfTwoEntries)
{
    const auto entries = choices();
    EXPECT_EQ(numberSourceName(entries, "astro"), "Astro");
    // Addresses are compared, so entries must be one kept vector; a new call of choices() would
    // give other addresses.
    EXPECT_EQ(sourceEntryById(entries, "astro"), &entries[1]);
    EXPECT_EQ(sourceEntryById(entries, "nothing"), nullptr);
    // The built-in name doesn't depend on the list, while another id without an entry is given
    // back unchanged.
    EXPECT_EQ(numberSourceName({}, "ours"), "Built-in");
    EXPECT_EQ(numberSourceName({}, "lost"), "lost");
}

} // namespace
} // namespace quorvel
