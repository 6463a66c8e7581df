#pragma once
// The texts of a variant's assessment as the drafts page shows them: what it changes,
// its coverage, its verdict against the listing now, the gain of a new name.
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_evaluation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Rounded to a whole number: "+12", "−3" (minus sign U+2212), "0".
QString signedNumberText(double n);
// The lower-case label of where a phrase stands in a listing of the store.
QString spotLabel(PhrasePlace spot, EStore store);
QString quotedPhrase(const QString &phrase);
// Each phrase quoted, joined with ", ".
QString phraseListText(const QStringList &phrases);
QString phraseChangeLine(const PhraseMove &change, EStore store);
// Reach, within reach and phrases held; each with its difference to the listing now when
// that is given.
QString coverageLine(const ListingCoverage &numbers, const std::optional<ListingCoverage> &numbersNow);
QString renameGainLine(const RenameGain &gain);
// The verdict against the listing now with its reasons; empty without a comparison.
QString versusLine(const VariantAssessment &assessment);
// The assessment's findings about the field, in their order; none without an assessment.
QList<ListingFinding> fieldFindings(const std::optional<VariantAssessment> &assessment, EListingField field);
// How often a description phrase stands in the description, by bands: absent, once,
// fit (2 to 4, with " ✓"), many (5, 6), stuffed (7 and more).
QString phraseCountLabel(const QString &phrase, int count);

} // namespace quorvel
