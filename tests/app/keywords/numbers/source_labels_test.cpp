/*
 * Checks, case by case, that source names shrink to the shortest prefix, three characters at most,
 * that tells them apart, with numbers where even that fails.
 */
#include "app/keywords/numbers/source_labels.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(SourceLabels, CutAsShortAsKeepsThemApartThenNumbered)
{
    struct Case
    {
        QStringList names;
        QStringList labels;
    };
    // One length serves the whole list: Astro and Astrid still agree at three letters, so Mint
    // becomes "Min" too.
    const Case cases[] = {
        {{"Built-in", "Astro", "mint"}, {"B", "A", "M"}},
        {{"Astro", "Apple"}, {"As", "Ap"}},
        {{"Astro", "Astro"}, {"Ast1", "Ast2"}},
        {{"Astro", "Astrid", "Mint"}, {"Ast1", "Ast2", "Min"}},
        {{"ab", "abc"}, {"Ab", "Abc"}},
        {{"  zeta ", "   ", ""}, {"Zet", "?1", "?2"}},
        {{"Astro", "  ", "Apple"}, {"As", "?", "Ap"}},
        {{"Astro", "Mint", "Astro", "Mint"}, {"Ast1", "Min1", "Ast2", "Min2"}},
        {{"Kompas"}, {"K"}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shortSourceLabels(c.names), c.labels) << c.names.join(',').toStdString();
}

} // namespace
} // namespace quorvel
