#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/prompts/scout_answer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class PhraseMatchCache;

// A keyword of the app in the listing's market and its search volume (none
// counts as 0).
struct MeasuredPhrase
{
    QString phrase;
    std::optional<qint64> volume;
    bool operator==(const MeasuredPhrase &) const = default;
};

// What the caller adds to the listing under check.
struct ListingCheckInput
{
    QList<MeasuredPhrase> measuredPhrases;
    // The listing as last read from the store; only the RuStore rename rule reads it.
    std::optional<StoreListing> currentListing;
    // Without them the rules about brands, other names and the category are off.
    std::optional<DraftBrandWords> brandWords;
    // The name whose brand words the checked name must keep; empty for none.
    QString referenceName;
};

// One thing the store would object to (violation) or frown at (warning).
struct ListingFinding
{
    EListingIssueKind kind = EListingIssueKind::overLimit;
    EListingSeverity severity = EListingSeverity::warning;
    std::optional<EListingField> field;
    int length = 0;
    int limit = 0;
    QStringList words;
    QString text;
    int count = 0;
    bool operator==(const ListingFinding &) const = default;
};

// Tests a listing against the limits and wording rules of its store. Pure: it
// reads nothing but its arguments, never fails, and gives the findings in the
// rules' fixed order.
QList<ListingFinding> checkListing(const StoreListing &listing, const ListingCheckInput &input);
// The same over a cache the caller keeps, so that texts checked before (the tracked
// phrases, the fields not changed since) are not split and folded again.
QList<ListingFinding> checkListing(const StoreListing &listing, const ListingCheckInput &input,
                                   PhraseMatchCache &cache);

// App Store: how many of the keyword field's 100 characters are free; 0 elsewhere.
int keywordFieldRoom(const StoreListing &listing);
// The distinct folded words of the keyword field that the name or subtitle
// already carries (compared by their singular forms).
QStringList keywordWordsInNameOrSubtitle(const StoreListing &listing);
// How many code points a text has (a character beyond the basic plane is one).
int codePointLength(const QString &text);

} // namespace quorvel
