/*
 * Turns the arguments of a listing action into a merged listing and a verdict on it.
 * checkListingArguments resolves the app and its market, has listingFromArgs lay the given fields
 * over the stored listing, then collects the market's keyword rows that are not muted, ordered by
 * listingRowVolume. The merged listing, the measured phrases and a listing to compare with then go
 * to checkListing. The merged listing is only returned; this code does not save it.
 */
#include "app/ai/actions/listing_arguments.h"

#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/util/operation_error.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

QCoro::Task<ListingFromArgs> listingFromArgs(const ActionRegistry &registry, TrackedApp app, QString marketCode,
                                             ToolArgs args)
{
    // Every argument is read before the store is asked, so that a wrong one changes nothing.
    const std::optional<QString> name = toolArgOptionalText(args, QStringLiteral("name"));
    const std::optional<QString> subtitle = toolArgOptionalText(args, QStringLiteral("subtitle"));
    const std::optional<QString> keywords = toolArgOptionalText(args, QStringLiteral("keywords"));
    const std::optional<QString> description = toolArgOptionalText(args, QStringLiteral("description"));
    if (keywords && app.store != EStore::appStore)
        throw OperationError(
            EActionFailure::invalid,
            texts::currentTranslations().agent().noKeywordField({.store = storeDisplayName(app.store)}));

    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    auto finding = services->resolve<ListingsStore>().findListingForMarket(app.id, marketCode);
    std::optional<StoreListing> stored = co_await finding;
    ListingFromArgs result;
    result.listing = stored.value_or(StoreListing{app.id, marketCode, {}, {}, {}, std::nullopt, {}, std::nullopt});
    // A listing shared by markets of one language is read back under the market asked.
    result.listing.marketCode = marketCode;
    // A field the call did not give keeps its stored text, so giving only a subtitle leaves name,
    // keywords and description as they were.
    if (name)
        result.listing.name = *name;
    if (subtitle)
        result.listing.subtitle = *subtitle;
    if (keywords)
        result.listing.keywords = *keywords;
    if (description)
        result.listing.description = *description;
    // Moved last, because the merge above starts from a copy of it. The stored listing keeps its
    // own market code, which can differ from the one asked.
    result.stored = std::move(stored);
    co_return result;
}

std::optional<int> listingRowVolume(const KeywordRow &row)
{
    // A chosen source that has a row but no volume falls through to the built-in number, so one
    // table can mix both.
    if (row.numberResults && row.numberResults->volume.value)
        return row.numberResults->volume.value;
    return row.builtIn.volume;
}

QCoro::Task<ListingArgumentsCheck> checkListingArguments(const ActionRegistry &registry, ToolArgs args)
{
    ListingArgumentsCheck check;
    check.app = co_await registry.toolAppArg(args);
    const QString market = appMarketArg(check.app, toolArgText(args, QStringLiteral("market")));
    ListingFromArgs merged = co_await listingFromArgs(registry, check.app, market, args);
    check.listing = std::move(merged.listing);
    check.saved = merged.stored.has_value();

    KeywordTable table = co_await readAppKeywordTable(registry, check.app, market);
    for (KeywordRow &row : table.rows)
        if (!row.keyword.muted)
            check.rows.push_back(std::move(row));
    // A missing volume counts as -1 and sorts below a real 0: volumes 40, none, 0, 40 become 40,
    // 40, 0, none, and the two 40s keep their table order.
    std::stable_sort(check.rows.begin(), check.rows.end(), [](const KeywordRow &a, const KeywordRow &b) {
        return listingRowVolume(a).value_or(-1) > listingRowVolume(b).value_or(-1);
    });

    ListingCheckInput input;
    // Rows without a day stay in check.rows but are not passed as measured phrases; a row with a
    // day and no volume is passed with an empty volume.
    for (const KeywordRow &row : check.rows)
        if (row.day()) {
            const std::optional<int> volume = listingRowVolume(row);
            input.measuredPhrases.append({row.keyword.phrase, volume ? std::optional<qint64>(*volume) : std::nullopt});
        }
    // With nothing stored, an existing app is compared with a listing that holds just its name,
    // while an idea gets no current listing at all.
    if (merged.stored)
        input.currentListing = merged.stored;
    else if (check.app.kind != EAppKind::idea)
        input.currentListing =
            StoreListing{check.app.id, market, check.app.name, {}, {}, std::nullopt, {}, std::nullopt};
    check.issues = checkListing(check.listing, input);
    co_return check;
}

} // namespace quorvel
