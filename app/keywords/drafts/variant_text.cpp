/*
 * Turns chosen variants into plain text for copying and export. chosenVariantsText is the outer
 * path: it has resolveExportPicks settle one variant per localization group, then writes a heading
 * and the variant's lines for each pair. Headings, labels and error texts come from the
 * translations current at the time of the call, so nothing is cached between calls. The store
 * decides which fields get a line and under which label.
 */
#include "app/keywords/drafts/variant_text.h"

#include "app/core/util/operation_error.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

// The braces fill VariantTextLabels by position: name, subtitle, keywords, phrases, description.
// The members share one type, so two swapped entries would still compile and put labels on the
// wrong lines.
VariantTextLabels variantTextLabels(EStore store)
{
    const auto &texts = texts::currentTranslations();
    return {nameFieldLabel(store), subtitleFieldLabel(store), texts.fields().keywords(),
            texts.drafts().forDescription(),
            store == EStore::appStore ? texts.fields().description() : texts.fields().fullDescription()};
}

QString variantTextLines(const DraftVariant &variant, EStore store, const VariantTextLabels &labels)
{
    QStringList lines{labels.name + QStringLiteral(": ") + variant.name,
                      labels.subtitle + QStringLiteral(": ") + variant.subtitle};
    // A description text suppresses the phrases line outside the App Store, and an empty phrase
    // list leaves no bare label. The App Store keywords line is written even when the field is
    // empty.
    if (store == EStore::appStore)
        lines << labels.keywords + QStringLiteral(": ") + variant.keywords;
    else if (!variant.description && !variant.descriptionPhrases.isEmpty())
        lines << labels.phrases + QStringLiteral(": ") + variant.descriptionPhrases.join(QStringLiteral(", "));
    if (variant.description)
        lines << labels.description + QLatin1Char(':') << *variant.description;
    return lines.join(QLatin1Char('\n'));
}

// Keeps first-seen order: options with markets us, ca and then ca, gb give us, ca, gb.
// exportGroupHeading lists its countries in this order.
QStringList groupMarkets(const LocalizationGroup &group)
{
    QStringList markets;
    for (const ChosenVariantOption &option : group.options) {
        for (const QString &market : option.markets) {
            if (!markets.contains(market))
                markets << market;
        }
    }
    return markets;
}

QString exportGroupHeading(const LocalizationGroup &group)
{
    QString language = group.locale;
    // Either list may be empty, and front() on an empty list is undefined, so both are checked
    // before the first market is read.
    const QString first = group.options.empty() || group.options.front().markets.isEmpty()
        ? QString()
        : group.options.front().markets.front();
    // An unknown code or a market without languages leaves the bare locale set above;
    // mainLanguageOfMarket is reached only with at least one language to choose from.
    if (const std::optional<Market> market = marketByCode(first); market && !market->languages.empty()) {
        const MarketLanguage &main = mainLanguageOfMarket(*market);
        language = languageDisplayName(main.locale, main.name) + QStringLiteral(", ") + group.locale;
    }
    QStringList countries;
    for (const QString &market : groupMarkets(group))
        countries << countryDisplayName(market);
    return storeDisplayName(group.store) + QStringLiteral(" · ") + language + QStringLiteral(" — ") +
        countries.join(QStringLiteral(", "));
}

std::vector<ExportPair> resolveExportPicks(const std::vector<LocalizationGroup> &groups, const ExportPicks &picks)
{
    std::vector<ExportPair> pairs;
    pairs.reserve(groups.size());
    // The position in groups is the key into picks, so callers must number their picks by this
    // same order, counting groups with a single option too.
    for (size_t i = 0; i < groups.size(); ++i) {
        const LocalizationGroup &group = groups[i];
        // A lone option needs no pick, and one given for it is ignored, even if it is out of
        // range.
        if (group.options.size() == 1) {
            pairs.push_back({group, group.options.front().variant});
            continue;
        }
        const auto pick = picks.find(int(i));
        // With two options the picks 0 and 1 pass, while 2, -1 or no entry raise. A group without
        // options lands here too and raises whatever the pick. The first such group ends the call,
        // so no partial list is returned.
        if (pick == picks.end() || pick->second < 0 || size_t(pick->second) >= group.options.size()) {
            throw OperationError(EActionFailure::invalid,
                                 texts::currentTranslations().drafts().exportDialog().pickMissing(
                                     {.locale = exportGroupHeading(group)}));
        }
        pairs.push_back({group, group.options[size_t(pick->second)].variant});
    }
    return pairs;
}

QString chosenVariantsText(const std::vector<LocalizationGroup> &groups, const ExportPicks &picks)
{
    QStringList blocks;
    // Labels are built per pair because groups of different stores can stand in one text and name
    // their fields differently.
    for (const ExportPair &pair : resolveExportPicks(groups, picks)) {
        blocks << exportGroupHeading(pair.group) + QLatin1Char('\n') +
                variantTextLines(pair.variant, pair.group.store, variantTextLabels(pair.group.store));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QString findingText(const ListingFinding &finding, EStore store)
{
    return listingIssueText(finding, store);
}

} // namespace quorvel
