#pragma once
// The chosen variants as plain text for a store console, and the pieces the export
// dialog, the copied text and the table share: the group heading and the picks.
#include "app/keywords/drafts/chosen_export.h"

#include <QString>

#include <map>
#include <vector>

namespace quorvel {

// The field labels of one store in the current language.
struct VariantTextLabels
{
    QString name;
    QString subtitle;
    QString keywords;
    QString phrases;
    QString description;
};

VariantTextLabels variantTextLabels(EStore store);

// Name, subtitle, the keyword field (App Store) or the description phrases (other
// stores, only without a description), then the description under its label.
QString variantTextLines(const DraftVariant &variant, EStore store, const VariantTextLabels &labels);

// "App Store · English, en-US — United States, Canada": the store, the main language
// of the first market (the locale alone for an unknown market) and every country.
QString exportGroupHeading(const LocalizationGroup &group);

// A group's position to the position of the option picked for it.
using ExportPicks = std::map<int, int>;

struct ExportPair
{
    LocalizationGroup group;
    DraftVariant variant;
};

// The (group, variant) pairs in group order. A group of several options needs a pick
// naming one of them; otherwise raises OperationError (invalid) with a translated text.
std::vector<ExportPair> resolveExportPicks(const std::vector<LocalizationGroup> &groups, const ExportPicks &picks);

// One block per pair, heading and variant lines, the blocks apart by one empty line.
// Raises what resolveExportPicks raises.
QString chosenVariantsText(const std::vector<LocalizationGroup> &groups, const ExportPicks &picks);

// The market codes of all options of the group, in order, each once.
QStringList groupMarkets(const LocalizationGroup &group);

// A listing check finding in words of the current language for the store.
QString findingText(const ListingFinding &finding, EStore store);

} // namespace quorvel
