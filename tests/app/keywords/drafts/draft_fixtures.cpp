/*
 * Builds phrase rows, variants and one full listing draft by hand for the draft tests. The two
 * small builders fill a record from their arguments and leave its other fields at their defaults;
 * the draft builder calls both and then sets the extras itself. Its result is compared with a
 * golden file byte for byte, so a changed text, number or list order here needs a new golden
 * payload.
 */
#include "tests/app/keywords/drafts/draft_fixtures.h"

namespace quorvel::test {

PhrasePlanRow planPhrase(const QString &phrase, std::optional<int> volume, std::optional<int> difficulty,
                         std::optional<int> rank, std::optional<double> sizeRatio)
{
    PhrasePlanRow row;
    row.phrase = phrase;
    row.volume = volume;
    row.difficulty = difficulty;
    row.rank = rank;
    // The stance is push whatever the numbers are; a caller that wants another one overwrites it
    // afterwards, as goldenDraft does with hold and noData.
    row.stance = EStance::push;
    row.sizeRatio = sizeRatio;
    return row;
}

DraftVariant variantOf(const QString &id, EDraftGoal goal, const QString &name, const QString &subtitle,
                       const QString &keywords)
{
    DraftVariant v;
    v.id = id;
    v.goal = goal;
    v.name = name;
    v.subtitle = subtitle;
    v.keywords = keywords;
    return v;
}

ListingDraft goldenDraft()
{
    ListingDraft d;
    d.appId = QStringLiteral("app-1");
    d.marketCode = QStringLiteral("us");
    // A fixed moment keeps two calls equal. It is no part of the payload text, so the reader has
    // to be given it separately.
    d.createdAt = QDateTime::fromSecsSinceEpoch(1772443800, Qt::LocalTime);
    d.baseName = QStringLiteral("Habit Garden");
    d.baseSubtitle = QStringLiteral("Daily habit tracker");
    d.baseKeywords = QStringLiteral("habits,streak,routine");
    PhrasePlanRow first = planPhrase(QStringLiteral("habit tracker"), 62, 48, 7, 1.25);
    first.stance = EStance::hold;
    // Difficulty has to be passed as none: left out, it would become the header's default of 40.
    // Rank and size ratio are none by default.
    PhrasePlanRow second = planPhrase(QStringLiteral("routine planner"), std::nullopt, std::nullopt);
    second.stance = EStance::noData;
    d.evidence = {first, second};
    d.unmeasured = {QStringLiteral("mood journal")};
    d.unmeasuredWhy = QStringLiteral("The store refused: limited");
    d.lists = DraftBrandWords{{QStringLiteral("garden")}, {QStringLiteral("streaks")}, {QStringLiteral("health")}};

    DraftVariant reach = variantOf(QStringLiteral("3f0c7a52-6f1e-4d51-9a52-1c5f0b9e2d11"), EDraftGoal::reach,
                                   QStringLiteral("Habit Garden: Tracker 🌱"), QStringLiteral("Routine planner"),
                                   QStringLiteral("streak,goals"));
    reach.description = QStringLiteral("Grow habits. ازرع عاداتك");
    reach.rationale = QStringLiteral("habit tracker whole in the name");
    reach.removed = {RemovedWord{QStringLiteral("habit"), ERemovedWhy::repeated},
                     RemovedWord{QStringLiteral("app"), ERemovedWhy::filler}};
    reach.review = EDraftReview::done;
    reach.fixes = {DraftChange{EListingField::subtitle, QStringLiteral("Routine planner"),
                               QStringLiteral("Routine & goal planner"), QStringLiteral("adds goal"), false}};
    reach.remarks = {QStringLiteral("The emoji may not show everywhere")};
    // Description and review trouble stay unset here; the JSON test uses this second variant to
    // see both keys written as null.
    DraftVariant top = variantOf(QStringLiteral("8a3d2c1b-0e9f-4a7b-b6c5-d4e3f2a1b0c9"), EDraftGoal::top,
                                 QStringLiteral("Habit Tracker"), QStringLiteral("Garden of routines"));
    top.review = EDraftReview::failed;
    DraftVariant own = variantOf(QStringLiteral("c1d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e5f"), EDraftGoal::own,
                                 QStringLiteral("My garden"), QString());
    own.edited = true;
    // The list holds copies, so later changes to reach, top or own would not get into the draft.
    d.variants = {reach, top, own};
    DraftVariant dropped = variantOf(QStringLiteral("0b1c2d3e-4f5a-4b6c-9d7e-8f9a0b1c2d3e"), EDraftGoal::free,
                                     QStringLiteral("Best Habit Tracker Free"), QStringLiteral("No. 1"));
    d.dropped = {dropped};
    // The pick and the choice name different variants, so mixing up the two keys would fail the
    // round trip.
    d.aiPick = reach.id;
    d.chosen = top.id;
    d.critique = QStringLiteral("The subtitle wastes room");
    d.anchor = ChosenVariant{QStringLiteral("gb"), EDraftGoal::brand, QStringLiteral("Habit Garden"),
                             QStringLiteral("Tracker"), QStringLiteral("habits")};
    d.direction =
        DraftDirection{QStringLiteral("Calm habits"), QStringLiteral("Busy parents"), QStringLiteral("Gentle")};
    return d;
}

} // namespace quorvel::test
