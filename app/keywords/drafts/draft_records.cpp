/*
 * Makes changed copies of drafts and variants and turns a variant into the StoreListing that the
 * coverage count or the listing check works on. The functions that change something leave their
 * input alone and return a new value, so a caller has to keep the result. Field changes go through
 * VariantChanges and copyVariant, while editedVariant is the path that also marks a variant as the
 * user's. That mark, together with the goal, later decides in nameToGuard whether the current name
 * is protected.
 */
#include "app/keywords/drafts/draft_records.h"

#include "app/core/records/field_value.h"
#include "app/core/util/clock.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

QDateTime draftCreatedAtNow(const Clock &clock)
{
    // The row keeps whole seconds; a draft holding milliseconds would never equal
    // its stored self, and every change after its save would find it "written anew".
    return dateTimeFromStoredSeconds(storedSecondsOf(clock.now()));
}

// Takes the choice as given, without looking for it among the variants, so the caller must pass an
// id that is in the new list or none.
ListingDraft draftWithChoiceAndVariants(const ListingDraft &draft, std::optional<QString> chosen,
                                        std::vector<DraftVariant> variants)
{
    ListingDraft copy = draft;
    copy.chosen = std::move(chosen);
    copy.variants = std::move(variants);
    return copy;
}

ListingDraft draftWithVariants(const ListingDraft &draft, std::vector<DraftVariant> variants)
{
    ListingDraft copy = draft;
    copy.variants = std::move(variants);
    // The lookup runs on the copy after its variants are replaced, so a choice whose variant is
    // gone is cleared instead of pointing at nothing.
    if (!draftVariantById(copy, copy.chosen))
        copy.chosen.reset();
    return copy;
}

// Matches by id and keeps the order. A variant whose id is not in the list is not added; the
// result then equals the input.
std::vector<DraftVariant> variantsWithReplaced(const std::vector<DraftVariant> &variants, const DraftVariant &variant)
{
    std::vector<DraftVariant> result = variants;
    for (DraftVariant &each : result) {
        if (each.id == variant.id)
            each = variant;
    }
    return result;
}

// An unset change keeps the old value, while a set but empty one replaces it. For description and
// reviewTrouble this means that a value can be overwritten here but not removed; editedVariant can
// remove a description.
DraftVariant copyVariant(const DraftVariant &variant, const VariantChanges &changes)
{
    DraftVariant copy = variant;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.subtitle)
        copy.subtitle = *changes.subtitle;
    if (changes.keywords)
        copy.keywords = *changes.keywords;
    if (changes.description)
        copy.description = changes.description;
    if (changes.review)
        copy.review = *changes.review;
    if (changes.reviewTrouble)
        copy.reviewTrouble = changes.reviewTrouble;
    if (changes.fixes)
        copy.fixes = *changes.fixes;
    if (changes.remarks)
        copy.remarks = *changes.remarks;
    if (changes.edited)
        copy.edited = *changes.edited;
    return copy;
}

// Leaves the edited flag as it was, unlike editedVariant, so isWrittenByAi gives the same answer
// before and after.
DraftVariant variantWithField(const DraftVariant &variant, EListingField field, const QString &text)
{
    VariantChanges changes;
    switch (field) {
    case EListingField::name:
        changes.name = text;
        break;
    case EListingField::subtitle:
        changes.subtitle = text;
        break;
    case EListingField::keywords:
        changes.keywords = text;
        break;
    case EListingField::description:
        changes.description = text;
        break;
    }
    return copyVariant(variant, changes);
}

QString variantFieldText(const DraftVariant &variant, EListingField field)
{
    switch (field) {
    case EListingField::name:
        return variant.name;
    case EListingField::subtitle:
        return variant.subtitle;
    case EListingField::keywords:
        return variant.keywords;
    case EListingField::description:
        // A missing description and an empty one both read as empty text here.
        return variant.description.value_or(QString());
    }
    return {};
}

DraftVariant editedVariant(const DraftVariant &variant, const QString &name, const QString &subtitle,
                           const QString &keywords, const QStringList &descriptionPhrases,
                           const std::optional<QString> &description)
{
    DraftVariant copy = variant;
    copy.name = name;
    copy.subtitle = subtitle;
    copy.keywords = keywords;
    copy.descriptionPhrases = descriptionPhrases;
    // Cleared first, so that an absent or blank description removes the old one instead of keeping
    // it.
    copy.description.reset();
    if (description) {
        const QString trimmed = description->trimmed();
        if (!trimmed.isEmpty())
            copy.description = trimmed;
    }
    // From now on isWrittenByAi is false for this variant, whatever its goal. Its id, goal and
    // earlier review are kept.
    copy.edited = true;
    return copy;
}

// The pointer leads into draft.variants, so it holds only while that draft lives and its list is
// not changed. Null means no id or no match.
const DraftVariant *draftVariantById(const ListingDraft &draft, const std::optional<QString> &id)
{
    if (!id)
        return nullptr;
    for (const DraftVariant &variant : draft.variants) {
        if (variant.id == *id)
            return &variant;
    }
    return nullptr;
}

// Copies the texts, so the result stays valid after the draft changes or goes away.
std::optional<ChosenVariant> chosenVariantOf(const ListingDraft &draft)
{
    const DraftVariant *variant = draftVariantById(draft, draft.chosen);
    if (!variant)
        return std::nullopt;
    return ChosenVariant{draft.marketCode, variant->goal, variant->name, variant->subtitle, variant->keywords};
}

StoreListing listingForCoverage(const DraftVariant &variant, const QString &appId, const QString &marketCode)
{
    const bool appStore = storeOfMarketCode(marketCode) == EStore::appStore;
    StoreListing listing;
    listing.appId = appId;
    listing.marketCode = marketCode;
    listing.name = variant.name;
    listing.subtitle = variant.subtitle;
    listing.keywords = appStore ? variant.keywords : QString();
    // Until a full description is written, the phrases meant for it count as its text: "run log"
    // and "pace" become "run log, pace". A written description replaces them, even an empty one.
    if (!appStore)
        listing.description =
            variant.description ? *variant.description : variant.descriptionPhrases.join(QStringLiteral(", "));
    return listing;
}

StoreListing listingForCheck(const DraftVariant &variant, const QString &appId, const QString &marketCode)
{
    const bool appStore = storeOfMarketCode(marketCode) == EStore::appStore;
    StoreListing listing;
    listing.appId = appId;
    listing.marketCode = marketCode;
    listing.name = variant.name;
    listing.subtitle = variant.subtitle;
    listing.keywords = appStore ? variant.keywords : QString();
    // Unlike listingForCoverage, this takes only a written description, for either store. Planned
    // phrases are not text to be shown, so they are not checked as such.
    listing.description = variant.description.value_or(QString());
    return listing;
}

bool isWrittenByAi(const DraftVariant &variant)
{
    return variant.goal != EDraftGoal::own && !variant.edited;
}

// Gives the name that a variant must not lose, or empty text for none. For an app that is not an
// idea, each variant still as the AI wrote it is guarded; for an idea, only one of the brand goal.
// The user's own or edited variants may change the name freely.
QString nameToGuard(const DraftVariant &variant, const QString &currentName, bool isIdea)
{
    if (isWrittenByAi(variant) && (!isIdea || variant.goal == EDraftGoal::brand))
        return currentName;
    return {};
}

// A blank listing name counts as no name, so the app's own name is used then too.
QString listingShownName(const TrackedApp &app, const std::optional<StoreListing> &listing)
{
    if (listing) {
        const QString name = listing->name.trimmed();
        if (!name.isEmpty())
            return name;
    }
    return app.name;
}

// Empty pieces are skipped, so "run log, , pace," gives "run log" and "pace". Each comma
// separates, so a phrase cannot contain one.
QStringList descriptionPhrasesOfText(const QString &text)
{
    QStringList phrases;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            phrases.append(trimmed);
    }
    return phrases;
}

} // namespace quorvel
