/*
 * Turns a draft goal into its wording in the current language and explains why drafted variants
 * were not kept. For dropped variants, noVariantKeptText goes through violationSummary, which runs
 * variantViolations on each one and puts the goal's label before the messages. With none dropped,
 * it lists the goals asked for instead. The VariantCheckContext carries the app, market, listing,
 * phrases and brand words along that path and is only read.
 */
#include "app/keywords/drafts/draft_labels.h"

#include "app/keywords/listings/listing_issue_text.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

QString draftGoalLabel(EDraftGoal goal, bool isIdea)
{
    const auto &goals = texts::currentTranslations().drafts().goals();
    switch (goal) {
    case EDraftGoal::reach:
        return goals.reach();
    case EDraftGoal::top:
        return goals.top();
    case EDraftGoal::brand:
        return isIdea ? goals.brandIdea() : goals.brand();
    case EDraftGoal::free:
        return goals.free();
    case EDraftGoal::own:
        return goals.own();
    }
    // Reached only by a value outside the enumeration, which then reads as the user's own.
    return goals.own();
}

QString goalDescription(EDraftGoal goal, bool isIdea)
{
    const auto &notes = texts::currentTranslations().drafts().goalNotes();
    switch (goal) {
    case EDraftGoal::reach:
        return notes.reach();
    case EDraftGoal::top:
        return notes.top();
    case EDraftGoal::brand:
        return isIdea ? notes.brandIdea() : notes.brand();
    case EDraftGoal::free:
        return notes.free();
    case EDraftGoal::own:
        break;
    }
    return {};
}

QList<ListingFinding> variantViolations(const VariantCheckContext &context, const DraftVariant &variant)
{
    ListingCheckInput input;
    // A phrase without a volume stays without one here, so an unknown volume is not mistaken for a
    // measured 0.
    for (const PhrasePlanRow &phrase : context.plan)
        input.measuredPhrases.append(
            MeasuredPhrase{phrase.phrase, phrase.volume ? std::optional<qint64>(*phrase.volume) : std::nullopt});
    input.currentListing = context.listing;
    input.brandWords = context.brandWords;
    const bool isIdea = context.app.kind == EAppKind::idea;
    // nameToGuard gives an empty name for a variant the user wrote or edited, and for an idea's
    // variant of a goal other than brand.
    input.referenceName = nameToGuard(variant, listingShownName(context.app, context.listing), isIdea);
    QList<ListingFinding> violations;
    for (const ListingFinding &finding :
         checkListing(listingForCheck(variant, context.app.id, context.marketCode), input)) {
        // Findings of other severities are dropped, so an empty result means no violation, not
        // that the check found nothing.
        if (finding.severity == EListingSeverity::violation)
            violations.append(finding);
    }
    return violations;
}

QString violationSummary(const VariantCheckContext &context, const std::vector<DraftVariant> &variants)
{
    const bool isIdea = context.app.kind == EAppKind::idea;
    QStringList parts;
    for (const DraftVariant &variant : variants) {
        QStringList messages;
        for (const ListingFinding &finding : variantViolations(context, variant))
            messages.append(listingIssueText(finding, context.app.store));
        parts.append(draftGoalLabel(variant.goal, isIdea) + QStringLiteral(": ") + messages.join(QStringLiteral("; ")));
    }
    return parts.join(QStringLiteral(" | "));
}

QString noVariantKeptText(const VariantCheckContext &context, const std::vector<EDraftGoal> &goals,
                          const std::vector<DraftVariant> &dropped)
{
    const auto &ai = texts::currentTranslations().errors().ai();
    // Dropped variants take precedence: their violations are the reason even when other goals
    // asked for got no answer.
    if (!dropped.empty())
        return ai.limits({violationSummary(context, dropped)});
    const bool isIdea = context.app.kind == EAppKind::idea;
    QStringList labels;
    for (const EDraftGoal goal : goals)
        labels.append(draftGoalLabel(goal, isIdea));
    return ai.noVariant({labels.join(QStringLiteral(", "))});
}

} // namespace quorvel
