/*
 * Walks a table of verdicts and checks the label, icon and hint that verdictIconAndLabel gives for
 * each, once in the plain wording and once in the wording for ideas. Two hints are then compared
 * word for word.
 */
#include "app/keywords/numbers/verdict_look.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(VerdictLook, EveryVerdictHasItsLabelHintAndIcon)
{
    struct Case
    {
        EStance verdict;
        QString label;
        QString icon;
        bool outlined;
        // True where the idea wording must differ from the plain one; false demands that both
        // hints are identical.
        bool ideaWording;
    };
    const Case cases[] = {
        {EStance::target, "Target", "gps_fixed", false, true},
        {EStance::push, "Push", "north_east", false, false},
        {EStance::hold, "Hold", "shield", true, false},
        {EStance::keep, "Keep", "check", false, false},
        {EStance::maybe, "Maybe", "help_outline", false, true},
        {EStance::hard, "Hard", "landscape", true, true},
        {EStance::swap, "Swap", "swap_horiz", false, false},
        {EStance::review, "Review", "rule", false, true},
        {EStance::dead, "Dead", "block", false, false},
        {EStance::unclear, "Unclear", "question_mark", false, false},
        {EStance::noData, "No data", "remove_circle_outline", false, false},
        {EStance::unchecked, "Not scanned", "hourglass_empty", false, true},
    };
    for (const Case &c : cases) {
        const VerdictLook look = verdictIconAndLabel(c.verdict);
        const VerdictLook ideaLook = verdictIconAndLabel(c.verdict, true);
        EXPECT_EQ(look.label, c.label);
        EXPECT_EQ(look.icon, (VerdictIcon{c.icon, c.outlined})) << c.label.toStdString();
        // A hint that starts with "verdicts." looks like a lookup key, not a sentence, so it fails
        // just as an empty one does.
        EXPECT_FALSE(look.hint.isEmpty() || look.hint.startsWith("verdicts.")) << look.hint.toStdString();
        // Checked both ways: target must change its hint for an idea, push must not.
        EXPECT_EQ(ideaLook.hint != look.hint, c.ideaWording) << c.label.toStdString();
        EXPECT_FALSE(ideaLook.hint.startsWith("verdicts.")) << ideaLook.hint.toStdString();
    }
    EXPECT_EQ(verdictIconAndLabel(EStance::dead).hint, "Nobody searches this. It can go.");
    EXPECT_EQ(verdictIconAndLabel(EStance::review, true).hint,
              "Few people search this: it says little for or against the idea.");
}

} // namespace
} // namespace quorvel
