#pragma once
// Plans of chosen variants for the export tests, in the records the drafts keep.
#include "app/keywords/drafts/chosen_export.h"

namespace quorvel::test {

DraftVariant exportVariant(const QString &id, const QString &name, const QString &subtitle,
                           const QString &keywords = {}, std::optional<QString> description = std::nullopt,
                           QStringList phrases = {});
LocalizationGroup exportGroup(EStore store, const QString &locale, std::vector<ChosenVariantOption> options);
// Two App Store markets whose store locale is the same.
std::pair<QString, QString> twoMarketsOfOneLocale();

// An App Store plan of two groups: "en-US" for "us" without a conflict, and one
// locale read by two markets that chose different variants; "de" chose nothing,
// "fr" breaks a rule and "zz" has no localization.
ChosenExportPlan twoGroupPlan();

// Switches the interface's language for the scope.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(bool russian);
    ~ScopedLanguage();
};

} // namespace quorvel::test
