#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_save.h"
#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/numbers/keyword_row.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// A draft variant shown in the listing editors for a market, not saved.
struct ShownListingVariant
{
    QString marketCode;
    DraftVariant variant;
    bool operator==(const ShownListingVariant &) const = default;
};

// The variant when it is one of the listing's language, else none.
std::optional<ShownListingVariant> variantCountingFor(const StoreListing &listing,
                                                      const std::optional<ShownListingVariant> &variant);

// What a shown listing page stands for; when it changes the editors start afresh, unless
// the change came from outside the page while the user had typed.
struct ListingViewKey
{
    QString listingKey;
    QString name;
    QString subtitle;
    QString keywords;
    std::optional<QString> keywordsFrom;
    QString description;
    std::optional<QDateTime> readAt;
    std::optional<DraftVariant> variant; // the counting one
    bool operator==(const ListingViewKey &) const = default;
};
ListingViewKey listingViewKey(const StoreListing &listing, const std::optional<ShownListingVariant> &variant);

// The texts the editors start from: the counting variant's where it has them, else the
// listing's. The App Store description is always the listing's; elsewhere the keyword
// field is.
TypedListingTexts editorStartTexts(const StoreListing &listing, const std::optional<ShownListingVariant> &variant);

// The texts of the editors: what they hold, what each started from (a shown variant's
// text or the listing's) and the listing's text each started over, from which Save tells
// a field the user changed.
struct ListingEditorTexts
{
    TypedListingTexts shown;
    TypedListingTexts started;
    TypedListingTexts startedOver;
    bool operator==(const ListingEditorTexts &) const = default;
};
// The editors once the listing changed outside the page while they stood open: a field
// the user has not touched (its text as it started) takes the fresh texts; a touched one
// keeps what was typed and what it started from and over.
ListingEditorTexts followOutsideChange(const ListingEditorTexts &now, const ListingEditorTexts &fresh);

// The listing as the editors show it: in the App Store the keyword field as typed and the
// description as stored; elsewhere the description as typed and the keyword field as stored.
StoreListing editedListing(const StoreListing &listing, const TypedListingTexts &typed);

// A row's demand: its number results' search volume, else the built-in one.
std::optional<int> rowDemand(const KeywordRow &row);
// The rows whose keyword is not hidden, highest demand first (none last).
std::vector<KeywordRow> visibleListingRows(const std::vector<KeywordRow> &rows);
// Of the visible rows, each one scanned at least once with its demand, in their order.
QList<MeasuredPhrase> measuredPhrasesOf(const std::vector<KeywordRow> &visibleRows);

// One editor's count against its store's limit, in code points.
struct FieldCount
{
    int length = 0;
    int limit = 0;
    bool overLimit() const { return length > limit; }
    bool operator==(const FieldCount &) const = default;
};
FieldCount fieldCount(const QString &text, int limit);

// How the tracked keywords stand in the edited listing.
struct TrackedKeywordCoverage
{
    int visible = 0;
    int held = 0; // visible minus not held
    int whole = 0;
    std::vector<KeywordRow> notHeld; // starred first, each group in the rows' order
    bool allHeld() const { return visible > 0 && held == visible; }
};
TrackedKeywordCoverage listingCoverage(const StoreListing &edited, const std::vector<KeywordRow> &visibleRows);
TrackedKeywordCoverage listingCoverage(const StoreListing &edited, const std::vector<KeywordRow> &visibleRows,
                                       PhraseMatchCache &cache);

// Everything the page derives from the typed texts, rebuilt on every keystroke.
struct ListingPageNumbers
{
    StoreListing edited;
    QList<ListingFinding> findings;
    TrackedKeywordCoverage coverage;
    QList<MeasuredPhrase> measured;
};
ListingPageNumbers listingPageNumbers(const StoreListing &listing, const TypedListingTexts &typed,
                                      const std::vector<KeywordRow> &visibleRows);
// The same over the page's cache, kept from keystroke to keystroke: the tracked phrases
// are split and folded once, a field again only when it changed; what the texts typed
// over left behind goes after each pass.
ListingPageNumbers listingPageNumbers(const StoreListing &listing, const TypedListingTexts &typed,
                                      const std::vector<KeywordRow> &visibleRows, PhraseMatchCache &cache);

} // namespace quorvel
