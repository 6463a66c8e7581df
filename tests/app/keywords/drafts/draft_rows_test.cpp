// The listing drafts' rows of the container: each at its place and each use case, taken
// from the real container, changing real rows one at a time.

#include "app/core/db/apps_repository.h"
#include "app/core/services/registration_list.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_rows.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::awaitTask;

TEST(DraftRows, EachRowIsFilledAtItsPlaceWithItsKind)
{
    ServiceSeeds seeds;
    addDraftRows(seeds);
    const int rows[] = {118, 165, 213, 214, 231, 232, 233, 234, 235, 236, 239, 292};
    // The positions listed are distinct, so the same size plus each one found means the same set,
    // with no row missing and none extra.
    EXPECT_EQ(seeds.areaRows.size(), std::size(rows));
    const auto &list = registrationList();
    for (const int row : rows) {
        EXPECT_TRUE(seeds.areaRows.contains(row)) << row;
        // Looked up by the row's own position field, not by its index in the list. The ASSERT
        // keeps a missing row from being dereferenced.
        const auto entry =
            std::find_if(list.begin(), list.end(), [row](const RegistrationRow &r) { return r.position == row; });
        ASSERT_NE(entry, list.end());
        EXPECT_TRUE(entry->waitsFor) << row;
    }

    test::DraftsPageWorld w;
    auto &c = *w.container;
    EXPECT_EQ(c.kindOf<DraftStore>(), ServiceKind::singleton);
    EXPECT_EQ(c.kindOf<DraftsPageController>(ServiceContainer::parameterInstanceName), ServiceKind::parameterFactory);
    for (const std::optional<ServiceKind> kind :
         {c.kindOf<DraftEvaluator>(), c.kindOf<ReadSavedDraftUseCase>(), c.kindOf<SavedDraftsUseCase>(),
          c.kindOf<DraftRowsOfAppUseCase>(), c.kindOf<AppDraftsUseCase>(), c.kindOf<ApplyFixUseCase>(),
          c.kindOf<ChooseVariantUseCase>(), c.kindOf<SaveEditedVariantUseCase>(), c.kindOf<RemoveOwnVariantUseCase>(),
          c.kindOf<AddOwnVariantFromListingUseCase>()})
        EXPECT_EQ(kind, ServiceKind::factory);
    // One store for the whole process.
    EXPECT_EQ(c.make<ReadSavedDraftUseCase>()->store, &c.resolve<DraftStore>());
    // Two use cases made separately must hold the one store; with a store each, the draftSaved
    // signal of one would not reach listeners of the other.
    EXPECT_EQ(c.make<ChooseVariantUseCase>()->store, &c.resolve<DraftStore>());
}

TEST(DraftRows, TheUseCasesReadAndChangeTheSharedDraftOfALanguage)
{
    test::DraftsPageWorld w;
    auto &c = *w.container;
    // Two markets of one language share a listing key, so a draft saved for the first is read
    // through the second. Three markets therefore give two rows and two map entries below.
    const QStringList markets = test::twoMarketsOfOneLanguage();
    const QString other = test::marketOfAnotherLanguage(markets[0]);
    const TrackedApp app = w.addApp(QStringLiteral("app"), {markets[0], markets[1], other});
    const ListingDraft draft = test::pageDraft(app.id, markets[0]);
    w.save(draft);
    w.save(test::pageDraft(app.id, other, QStringLiteral("other language")));

    // Both markets of the language read the one draft; the rows and the drafts by key.
    EXPECT_EQ(awaitTask((*c.make<ReadSavedDraftUseCase>())(app.id, markets[1])), draft);
    const std::vector<DBProposalItem> rows = awaitTask((*c.make<DraftRowsOfAppUseCase>())(app.id));
    ASSERT_EQ(rows.size(), 2u);
    const std::map<QString, ListingDraft> byKey = awaitTask((*c.make<AppDraftsUseCase>())(app.id));
    ASSERT_EQ(byKey.size(), 2u);
    EXPECT_EQ(byKey.at(listingKeyOfMarket(markets[1])), draft);
    EXPECT_EQ(byKey.at(listingKeyOfMarket(other)).critique, QStringLiteral("other language"));

    // The evaluator under the settings in force weighs every variant.
    const DraftEvaluation evaluation = (*c.make<DraftEvaluator>())(draft, app, std::nullopt);
    EXPECT_EQ(evaluation.variants.size(), 3u);
    ASSERT_EQ(evaluation.variants.at(QStringLiteral("v2")).fixes.size(), 1u);
    EXPECT_EQ(evaluation.variants.at(QStringLiteral("v2")).fixes[0].state, EFixState::open);

    // Set up after the two saves above, so it counts only what follows. The use case holds the
    // shared store, so changes made through the other use cases are counted too.
    QSignalSpy saved(c.make<SavedDraftsUseCase>()->store, &DraftStore::draftSaved);
    const ListingDraft chosen = awaitTask((*c.make<ChooseVariantUseCase>())(draft, QStringLiteral("v3")));
    EXPECT_EQ(chosen.chosen, QStringLiteral("v3"));

    // Each step passes on the draft returned by the step before, so the changes add up. This one
    // applies fix 0 of v2: the subtitle takes the new text, and both the fix and the variant are
    // marked.
    const ListingDraft fixed = awaitTask((*c.make<ApplyFixUseCase>())(app, chosen, QStringLiteral("v2"), 0, true));
    EXPECT_EQ(fixed.variants[1].subtitle, QStringLiteral("Daily planner"));
    EXPECT_TRUE(fixed.variants[1].fixes[0].applied);
    EXPECT_TRUE(fixed.variants[1].edited);

    DraftVariant edit = fixed.variants[0];
    edit.name = QStringLiteral("  Habit Garden: Streaks  ");
    const ListingDraft edited = awaitTask((*c.make<SaveEditedVariantUseCase>())(fixed, edit));
    EXPECT_EQ(edited.variants[0].name, QStringLiteral("Habit Garden: Streaks"));
    EXPECT_TRUE(edited.variants[0].edited);

    // The new variant goes to the end of the list, and its id is returned beside the draft, since
    // the removal below needs it.
    const auto [withOwn, ownId] = awaitTask((*c.make<AddOwnVariantFromListingUseCase>())(app, edited));
    ASSERT_EQ(withOwn.variants.size(), 4u);
    EXPECT_EQ(withOwn.variants.back().id, ownId);
    EXPECT_EQ(withOwn.variants.back().goal, EDraftGoal::own);
    EXPECT_EQ(QUuid::fromString(ownId).version(), QUuid::Random);

    const ListingDraft removed = awaitTask((*c.make<RemoveOwnVariantUseCase>())(withOwn, ownId));
    EXPECT_EQ(removed.variants.size(), 3u);
    try {
        // Only own variants may be removed. Reaching the next line means no exception came, which
        // fails the test.
        awaitTask((*c.make<RemoveOwnVariantUseCase>())(removed, QStringLiteral("v1")));
        ADD_FAILURE() << "the AI's variant was removed";
    } catch (const DraftStateError &error) {
        EXPECT_EQ(error.message(), texts::currentTranslations().errors().drafts().notOwn());
    }

    // Each change was announced and stored in turn; the other language's draft is untouched.
    EXPECT_EQ(saved.count(), 5);
    // Choice, fix, edit, addition and removal make the five signals; the refused removal of v1
    // adds none and leaves the stored draft as it was.
    EXPECT_EQ(awaitTask((*c.make<ReadSavedDraftUseCase>())(app.id, markets[0])), removed);
    EXPECT_EQ(awaitTask((*c.make<ReadSavedDraftUseCase>())(app.id, other))->critique, QStringLiteral("other language"));
}

TEST(DraftRows, AnUnknownMarketOrARemovedAppIsRefusedAndNothingIsWritten)
{
    test::DraftsPageWorld w;
    auto &c = *w.container;
    const QStringList markets = test::twoMarketsOfOneLanguage();
    const TrackedApp app = w.addApp(QStringLiteral("app"), {markets[0]});
    const ListingDraft draft = test::pageDraft(app.id, markets[0]);
    w.save(draft);
    // Differs from the stored draft only in its market. The remove case shows the order of checks:
    // v1 is not an own variant, yet the error is about the market, so the market is looked at
    // first.
    ListingDraft unknown = draft;
    unknown.marketCode = QStringLiteral("zz");

    struct Case
    {
        const char *name;
        std::function<QCoro::Task<void>()> run;
    };
    // The use cases return tasks of different types; this awaits one and drops its result, so that
    // they fit one table. The task is taken by value and so lives as long as the wrapper.
    const auto discard = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
    const Case cases[] = {
        {"read", [&] { return discard((*c.make<ReadSavedDraftUseCase>())(app.id, QStringLiteral("zz"))); }},
        {"choose", [&] { return discard((*c.make<ChooseVariantUseCase>())(unknown, QStringLiteral("v1"))); }},
        {"edit", [&] { return discard((*c.make<SaveEditedVariantUseCase>())(unknown, draft.variants[0])); }},
        {"remove", [&] { return discard((*c.make<RemoveOwnVariantUseCase>())(unknown, QStringLiteral("v1"))); }},
        {"fix", [&] { return discard((*c.make<ApplyFixUseCase>())(app, unknown, QStringLiteral("v2"), 0, true)); }},
        {"own", [&] { return discard((*c.make<AddOwnVariantFromListingUseCase>())(app, unknown)); }},
    };
    // The call and the wait are both inside the try, so the refusal counts whether it comes at
    // once or when the task runs.
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        try {
            awaitTask(each.run());
            ADD_FAILURE() << "an unknown market was taken";
        } catch (const OperationError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Unsupported market: zz"));
        }
    }
    EXPECT_EQ(awaitTask(c.resolve<DraftStore>().readSavedDraft(app.id, markets[0])), draft);

    // A removed app takes its drafts with it: a change then finds its draft gone.
    awaitTask(c.resolve<AppsRepository>().deleteApp(app));
    try {
        // The draft in hand is still whole and its market known, but its stored row is gone. The
        // refusal has its own text, changed, not the market's.
        awaitTask((*c.make<ChooseVariantUseCase>())(draft, QStringLiteral("v1")));
        ADD_FAILURE() << "a removed app's draft was changed";
    } catch (const DraftStateError &error) {
        EXPECT_EQ(error.message(), texts::currentTranslations().errors().drafts().changed());
    }
    // For a removed app the list is empty, not an error.
    EXPECT_TRUE(awaitTask((*c.make<DraftRowsOfAppUseCase>())(app.id)).empty());
}

} // namespace
} // namespace quorvel
