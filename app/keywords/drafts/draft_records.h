#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/prompts/scout_answer.h"
#include "app/keywords/prompts/scout_prompt.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

class Clock;

// A fix the review proposed for one field of a variant.
struct DraftChange
{
    EListingField field = EListingField::name;
    QString before;
    QString after;
    QString reason;
    bool applied = false;
    bool operator==(const DraftChange &) const = default;
};

// A word taken out of the App Store keyword field, and why.
struct RemovedWord
{
    QString word;
    ERemovedWhy why = ERemovedWhy::repeated;
    bool operator==(const RemovedWord &) const = default;
};

// One listing variant of a draft.
struct DraftVariant
{
    QString id;
    EDraftGoal goal = EDraftGoal::reach;
    QString name;
    QString subtitle;
    QString keywords; // App Store only
    QStringList descriptionPhrases; // Google Play and RuStore, most valuable first
    std::optional<QString> description;
    QString rationale;
    std::vector<RemovedWord> removed;
    EDraftReview review = EDraftReview::none;
    std::optional<QString> reviewTrouble;
    std::vector<DraftChange> fixes;
    QStringList remarks;
    bool edited = false;
    bool operator==(const DraftVariant &) const = default;
};

// The idea's direction a draft was written for.
struct DraftDirection
{
    QString title;
    QString audience;
    QString positioning;
    bool operator==(const DraftDirection &) const = default;
};

// The chosen variant of another language's draft that a draft was written from.
struct ChosenVariant
{
    QString marketCode;
    EDraftGoal goal = EDraftGoal::reach;
    QString name;
    QString subtitle;
    QString keywords;
    bool operator==(const ChosenVariant &) const = default;
};

// Everything one drafting of an app's listing for one listing language produced.
// createdAt is also the draft's version: a change checks it before it writes.
struct ListingDraft
{
    QString appId;
    QString marketCode;
    QDateTime createdAt;
    QString baseName;
    QString baseSubtitle;
    QString baseKeywords;
    std::vector<PhrasePlanRow> evidence;
    QStringList unmeasured;
    std::optional<QString> unmeasuredWhy;
    std::optional<DraftBrandWords> lists;
    std::vector<DraftVariant> variants;
    std::vector<DraftVariant> dropped;
    std::optional<QString> aiPick;
    std::optional<QString> chosen;
    QString critique;
    std::optional<ChosenVariant> anchor;
    std::optional<DraftDirection> direction;
    bool operator==(const ListingDraft &) const = default;
};

// The moment a new draft is stamped with: the clock's now in whole seconds, the form
// the row keeps, so the draft a run holds equals the one read back from its row.
QDateTime draftCreatedAtNow(const Clock &clock);

// A copy with chosen and variants replaced; everything else, createdAt included, kept.
ListingDraft draftWithChoiceAndVariants(const ListingDraft &draft, std::optional<QString> chosen,
                                        std::vector<DraftVariant> variants);
// A copy with the new variants; chosen stays only while a variant still has its id.
ListingDraft draftWithVariants(const ListingDraft &draft, std::vector<DraftVariant> variants);
// The draft's variants with `variant` in place of every variant of its id.
std::vector<DraftVariant> variantsWithReplaced(const std::vector<DraftVariant> &variants, const DraftVariant &variant);

// The changes `copyVariant` may make; a field left unset keeps the variant's.
struct VariantChanges
{
    std::optional<QString> name;
    std::optional<QString> subtitle;
    std::optional<QString> keywords;
    std::optional<QString> description;
    std::optional<EDraftReview> review;
    std::optional<QString> reviewTrouble;
    std::optional<std::vector<DraftChange>> fixes;
    std::optional<QStringList> remarks;
    std::optional<bool> edited;
};
DraftVariant copyVariant(const DraftVariant &variant, const VariantChanges &changes);
// The variant with one listing field set.
DraftVariant variantWithField(const DraftVariant &variant, EListingField field, const QString &text);
// The field's text in the variant (the description empty when there is none).
QString variantFieldText(const DraftVariant &variant, EListingField field);
// The user's edit: the texts as given, the description trimmed (none when empty), edited.
DraftVariant editedVariant(const DraftVariant &variant, const QString &name, const QString &subtitle,
                           const QString &keywords, const QStringList &descriptionPhrases,
                           const std::optional<QString> &description);

// The first variant of the draft's variants with the id (dropped ones never count).
const DraftVariant *draftVariantById(const ListingDraft &draft, const std::optional<QString> &id);
// The draft's chosen variant with the draft's market, or none.
std::optional<ChosenVariant> chosenVariantOf(const ListingDraft &draft);

// The variant as a listing for measuring coverage, and as the listing check judges it.
StoreListing listingForCoverage(const DraftVariant &variant, const QString &appId, const QString &marketCode);
StoreListing listingForCheck(const DraftVariant &variant, const QString &appId, const QString &marketCode);
// The name whose own-brand words the check of the variant must keep; empty for none.
QString nameToGuard(const DraftVariant &variant, const QString &currentName, bool isIdea);
// The listing's trimmed name when there is one, else the app's name.
QString listingShownName(const TrackedApp &app, const std::optional<StoreListing> &listing);
// A variant the AI wrote and the user left as it was.
bool isWrittenByAi(const DraftVariant &variant);

// The description phrases of an editor's one text field: split at ",", trimmed, empty
// pieces dropped, order kept.
QStringList descriptionPhrasesOfText(const QString &text);

} // namespace quorvel
