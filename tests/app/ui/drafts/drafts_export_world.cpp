/*
 * Builds export plans by hand from fixed texts, so a test knows the values an export has to carry.
 * Two small builders fill one variant and one group, and twoGroupPlan joins them with a pair of
 * markets searched for in the app's own market tables, so that pair follows the tables. The same
 * variants go into the groups and into the ready items, which keeps both views of the plan in
 * agreement. ScopedLanguage changes the shared translation settings and blocks until each change
 * is done.
 */
#include "tests/app/ui/drafts/drafts_export_world.h"

#include "app/sources/markets/listing_locales.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "tests/support/await_task.h"

namespace quorvel::test {

DraftVariant exportVariant(const QString &id, const QString &name, const QString &subtitle, const QString &keywords,
                           std::optional<QString> description, QStringList phrases)
{
    DraftVariant v;
    v.id = id;
    v.goal = EDraftGoal::reach;
    v.name = name;
    v.subtitle = subtitle;
    v.keywords = keywords;
    v.description = std::move(description);
    v.descriptionPhrases = std::move(phrases);
    return v;
}

LocalizationGroup exportGroup(EStore store, const QString &locale, std::vector<ChosenVariantOption> options)
{
    return LocalizationGroup{store, locale, std::move(options)};
}

std::pair<QString, QString> twoMarketsOfOneLocale()
{
    const std::vector<Market> markets = marketsOfStore(EStore::appStore);
    for (size_t i = 0; i < markets.size(); ++i) {
        for (size_t j = i + 1; j < markets.size(); ++j) {
            // The locale is tested before the comparison because two markets without one would
            // also compare equal.
            if (markets[i].code != QLatin1String("us") && listingLocaleOf(markets[i]) &&
                listingLocaleOf(markets[i]) == listingLocaleOf(markets[j]))
                return {markets[i].code, markets[j].code};
        }
    }
    // No match gives two empty codes; twoGroupPlan needs a real pair, since it looks up the first
    // code's market and locale.
    return {};
}

ChosenExportPlan twoGroupPlan()
{
    const auto [a, b] = twoMarketsOfOneLocale();
    const QString shared = *listingLocaleOf(*marketByCode(a));
    ChosenExportPlan plan;
    plan.store = EStore::appStore;
    const DraftVariant us =
        exportVariant(QStringLiteral("v-us"), QStringLiteral("Habit Pal"), QStringLiteral("Daily streaks"),
                      QStringLiteral("habit,streak"), QStringLiteral("Build habits.\nKeep them."));
    const DraftVariant first = exportVariant(QStringLiteral("v-a"), QStringLiteral("Habit One"),
                                             QStringLiteral("Tracker"), QStringLiteral("goals"));
    const DraftVariant second = exportVariant(QStringLiteral("v-b"), QStringLiteral("Habit Two"),
                                              QStringLiteral("Planner"), QStringLiteral("plan"));
    plan.groups = {exportGroup(EStore::appStore, QStringLiteral("en-US"), {{{QStringLiteral("us")}, us}}),
                   exportGroup(EStore::appStore, shared, {{{a}, first}, {{b}, second}})};
    ListingCoverage coverage;
    coverage.reach = 1234.4;
    ListingFinding remark;
    remark.kind = EListingIssueKind::overLimit;
    remark.severity = EListingSeverity::warning;
    remark.field = EListingField::name;
    // One character over the limit: 31 against 30.
    remark.length = 31;
    remark.limit = 30;
    // The three items differ on purpose: "us" has figures and a warning, the first shared market
    // figures only, the second neither.
    plan.readyItems = {{QStringLiteral("us"), us, coverage, {remark}}, {a, first, coverage, {}}, {b, second, {}, {}}};
    plan.unchosen = {QStringLiteral("de")};
    // A copy, so the refused finding keeps the same field, length and limit and differs in
    // severity alone.
    ListingFinding violation = remark;
    violation.severity = EListingSeverity::violation;
    plan.refused = {{{violation}, {QStringLiteral("fr")}}};
    plan.unplaced = {QStringLiteral("zz")};
    return plan;
}

ScopedLanguage::ScopedLanguage(bool russian)
{
    awaitTask(
        texts::TranslationSettings::instance().setAppLanguage(russian ? texts::AppLocale::ru : texts::AppLocale::en));
}

// Goes back to English, not to the language set before, so a nested scope also ends in English.
ScopedLanguage::~ScopedLanguage()
{
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

} // namespace quorvel::test
