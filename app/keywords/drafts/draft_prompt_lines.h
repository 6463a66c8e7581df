#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/drafts/phrase_coverage.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The fixed English pieces the draft prompts describe listings, variants, measured
// phrases and findings with. Callers join lines with line feeds.

QString nameLabelOf(EStore store);
QString subtitleLabelOf(EStore store);
// The text between double quotes.
QString quotedText(const QString &text);
// Each text between double quotes, joined with ", ".
QString quotedList(const QStringList &texts);
// 0.125 -> "13": the chance in whole percent, halves away from zero.
QString percentText(double share);

QString variantFieldsText(const DraftVariant &variant, EStore store);
QStringList currentListingLines(const TrackedApp &app, const std::optional<StoreListing> &listing);
QString currentListingDetails(const StoreListing &listing);
QStringList variantFieldRules(EStore store, bool isIdea);
QString measuredPhraseLine(const PhrasePlanRow &phrase, const VerdictRules &rules);
QString placementText(const std::optional<PhrasePlace> &place, EStore store);
QString findingSentence(const ListingFinding &finding, EStore store);

// The lines on brand words, other names and (App Store) category words; none without lists.
QStringList brandWordLines(const std::optional<DraftBrandWords> &brandWords, EStore store);
// The owner's instructions handed to the model; none when they are blank.
QStringList ownerInstructionsBlock(const QString &instructions);
// The English name of the language the app's screens are shown in.
QString readerLanguageName();

} // namespace quorvel
