/*
 * Checks the label of a draft goal and the one-line summary of rule violations over several
 * variants. The expected texts are put together from the current translations and the same label
 * and issue functions, so the tests hold in whichever language is set and fix only the choice of
 * wording, the order and the separators.
 */
#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/listings/listing_issue_text.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(DraftLabels, TheBrandGoalHasItsOwnWordingForAnIdea)
{
    const auto &goals = texts::currentTranslations().drafts().goals();
    EXPECT_EQ(draftGoalLabel(EDraftGoal::brand, false), goals.brand());
    EXPECT_EQ(draftGoalLabel(EDraftGoal::brand, true), goals.brandIdea());
    // If both wordings were the same text, the two checks above would pass even with the flag
    // ignored.
    EXPECT_NE(goals.brand(), goals.brandIdea());
    EXPECT_EQ(draftGoalLabel(EDraftGoal::own, true), goals.own());
}

TEST(DraftLabels, TheSummaryJoinsEachVariantsViolationsUnderItsLabel)
{
    VariantCheckContext context;
    context.app.id = QStringLiteral("app");
    context.app.name = QStringLiteral("Habit Garden");
    context.app.store = EStore::appStore;
    context.marketCode = QStringLiteral("us");
    // A name and a subtitle over their limits: two violations of the first variant.
    const DraftVariant broken = test::variantOf(QStringLiteral("v1"), EDraftGoal::reach, QString(31, QLatin1Char('n')),
                                                QString(31, QLatin1Char('s')));
    const DraftVariant clean =
        test::variantOf(QStringLiteral("v2"), EDraftGoal::top, QStringLiteral("Habit Garden"), QStringLiteral("Daily"));
    const QList<ListingFinding> violations = variantViolations(context, broken);
    // Fatal on purpose: the expected text below reads the elements 0 and 1.
    ASSERT_EQ(violations.size(), 2);
    EXPECT_TRUE(variantViolations(context, clean).isEmpty());
    for (const ListingFinding &finding : violations)
        EXPECT_EQ(finding.severity, EListingSeverity::violation);

    // Violations of one variant are joined by "; " and variants by " | ". The clean variant is not
    // skipped: its label stands there with nothing after the colon and space.
    const QString expected = draftGoalLabel(EDraftGoal::reach, false) + QStringLiteral(": ") +
        listingIssueText(violations[0], EStore::appStore) + QStringLiteral("; ") +
        listingIssueText(violations[1], EStore::appStore) + QStringLiteral(" | ") +
        draftGoalLabel(EDraftGoal::top, false) + QStringLiteral(": ");
    EXPECT_EQ(violationSummary(context, {broken, clean}), expected);
    EXPECT_EQ(violationSummary(context, {}), QString());
}

} // namespace
} // namespace quorvel
