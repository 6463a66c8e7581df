/*
 * Runs applyFix on a draft whose four fixes are in different states, and checks both the draft it
 * returns and the one the store holds afterwards. fixDraft supplies the draft and fixedRules the
 * evaluator, while each case gets its own DraftStoreWorld, so no case sees what another saved. The
 * draft is saved before the fix runs: after a success the store has to hold the returned draft,
 * after a refusal the unchanged one. The second test feeds the applied draft into an undo.
 */
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_state_error.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"
#include "tests/app/keywords/drafts/draft_store_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::awaitTask;

// The evaluator takes functions, not values. These return constants, so the outcome does not
// depend on any settings.
DraftEvaluator fixedRules()
{
    return DraftEvaluator(
        [] {
            VerdictRules rules;
            rules.topRank = 10;
            rules.hardDifficulty = 60;
            rules.calibration.nearDifficulty = 20;
            rules.calibration.reachNear = 1.0;
            rules.calibration.reachFar = 0.25;
            return rules;
        },
        [] { return 10; });
}

// A variant whose four fixes stand open, applied, stale and refused, in that order.
ListingDraft fixDraft()
{
    ListingDraft d;
    d.appId = QStringLiteral("app-1");
    d.marketCode = QStringLiteral("us");
    // A time in whole seconds has no fraction to lose on the way through the store, which matters
    // because drafts are compared for equality.
    d.createdAt = QDateTime::fromSecsSinceEpoch(1772443800, Qt::LocalTime);
    d.evidence = {test::planPhrase(QStringLiteral("habit"), 100, 30)};
    DraftVariant v = test::variantOf(QStringLiteral("v1"), EDraftGoal::reach, QStringLiteral("Habit Garden"),
                                     QStringLiteral("Daily"), QStringLiteral("streak"));
    v.review = EDraftReview::done;
    // The state follows from the variant's text and the applied flag. The subtitle "Daily" equals
    // the first fix's earlier text, so that one is open; the keywords "streak" equal the second's
    // new text. The name is not "Another name", so the third is stale. The fourth matches the
    // name, but its 40 letters are refused.
    v.fixes = {
        DraftChange{EListingField::subtitle, QStringLiteral("Daily"), QStringLiteral("Daily habits"), {}, false},
        DraftChange{EListingField::keywords, QStringLiteral("old"), QStringLiteral("streak"), {}, true},
        DraftChange{EListingField::name, QStringLiteral("Another name"), QStringLiteral("x"), {}, false},
        DraftChange{EListingField::name, QStringLiteral("Habit Garden"), QString(40, QLatin1Char('n')), {}, false},
    };
    d.variants = {v};
    return d;
}

TEST(ApplyFix, EveryStateTimesApplyAndUndoAndTheIndexBounds)
{
    const auto &errors = texts::currentTranslations().errors().drafts();
    struct Case
    {
        const char *name;
        int index;
        bool apply;
        QString error; // empty: it succeeds
    };
    // Undo works only on an applied fix; for the other three states it reports a stale one. The
    // draft has four fixes, so -1 and 4 are out of bounds, while 3 is still looked up and fails
    // for its state.
    const std::vector<Case> cases{
        {"apply an open fix", 0, true, {}},
        {"undo an open fix", 0, false, errors.fixStale()},
        {"apply an applied fix", 1, true, errors.fixStale()},
        {"undo an applied fix", 1, false, {}},
        {"apply a stale fix", 2, true, errors.fixStale()},
        {"undo a stale fix", 2, false, errors.fixStale()},
        {"apply a refused fix", 3, true, errors.fixBreaks()},
        {"undo a refused fix", 3, false, errors.fixStale()},
        {"index -1", -1, true, errors.noVariant()},
        {"the last index", 3, false, errors.fixStale()},
        {"index equal to the count", 4, true, errors.noVariant()},
    };
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.name = QStringLiteral("Habit Garden");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::DraftStoreWorld world;
        const ListingDraft draft = fixDraft();
        awaitTask(world.drafts.saveDraft(draft));
        // The evaluator passed here is a temporary that is gone when the task is awaited, so the
        // task cannot rely on a reference to it. The call stands outside the try block: a refusal
        // has to arrive through the task.
        auto run =
            applyFix(world.drafts, world.listings, fixedRules(), app, draft, QStringLiteral("v1"), c.index, c.apply);
        if (!c.error.isEmpty()) {
            try {
                awaitTask(std::move(run));
                ADD_FAILURE() << "the fix went through";
            } catch (const DraftStateError &error) {
                EXPECT_EQ(error.message(), c.error);
            }
            EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), draft);
            continue;
        }
        const ListingDraft result = awaitTask(std::move(run));
        const DraftVariant &v = result.variants[0];
        // Taken from the draft that went in, so the result is held against the texts known before
        // the run.
        const DraftChange &fix = draft.variants[0].fixes[size_t(c.index)];
        EXPECT_TRUE(v.edited);
        EXPECT_EQ(v.fixes[size_t(c.index)].applied, c.apply);
        EXPECT_EQ(variantFieldText(v, fix.field), c.apply ? fix.after : fix.before);
        // Applying or undoing flips the flag and keeps the fix in the list, so indexes stay valid
        // for a later undo.
        EXPECT_EQ(v.fixes.size(), draft.variants[0].fixes.size());
        EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), result);
    }
}

TEST(ApplyFix, AnUndoAfterTheApplyRestoresTheFieldAndStaysEdited)
{
    test::DraftStoreWorld world;
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.name = QStringLiteral("Habit Garden");
    const ListingDraft draft = fixDraft();
    awaitTask(world.drafts.saveDraft(draft));
    const ListingDraft applied =
        awaitTask(applyFix(world.drafts, world.listings, fixedRules(), app, draft, QStringLiteral("v1"), 0, true));
    EXPECT_EQ(applied.variants[0].subtitle, QStringLiteral("Daily habits"));
    // The undo gets the applied draft. In the first one fix 0 is still open, and undoing an open
    // fix is refused as stale.
    const ListingDraft undone =
        awaitTask(applyFix(world.drafts, world.listings, fixedRules(), app, applied, QStringLiteral("v1"), 0, false));
    EXPECT_EQ(undone.variants[0].subtitle, QStringLiteral("Daily"));
    EXPECT_FALSE(undone.variants[0].fixes[0].applied);
    // The subtitle is back to what it was, but the variant still counts as edited.
    EXPECT_TRUE(undone.variants[0].edited);
}

} // namespace
} // namespace quorvel
