/*
 * Answers the calls on store listings: reading what is saved for an app in a market, checking a
 * draft, saving it, and fetching the listing from the store. The handlers settle app and market
 * first, then go through ListingsStore or the listing checks and shape the outcome as JSON.
 * Reading and fetching both end in listingReadAnswer, so their answers have the same form. The
 * keyword field is given for the App Store alone, a rule kept in fieldsJson and again in the loops
 * that walk the fields themselves.
 */
#include "app/ai/actions/handlers/listing_actions.h"

#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/ai/actions/listing_arguments.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/listings/listing_save.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/notices/keyword_store_ops.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The fields of a listing by name, the keyword field for the App Store only.
ActionAnswer fieldsJson(EStore store, const std::function<ActionAnswer(EListingField)> &valueOf)
{
    // Walks the enum's members instead of a fixed list, so a field added to the enum turns up here
    // by itself; fieldText and fieldLimit then need a case for it.
    ActionAnswer fields = ActionAnswer::object();
    for (const EListingField field : enumMembers<EListingField>())
        if (field != EListingField::keywords || store == EStore::appStore)
            fields[utf8(enumName(field))] = valueOf(field);
    return fields;
}

QString fieldText(const StoreListing &listing, EListingField field)
{
    switch (field) {
    case EListingField::name:
        return listing.name;
    case EListingField::subtitle:
        return listing.subtitle;
    case EListingField::keywords:
        return listing.keywords;
    case EListingField::description:
        return listing.description;
    }
    // Reached when no case matched. Leaving out a default lets compilers that check enum switches
    // point out a field missing here.
    return {};
}

int fieldLimit(const StoreFieldLimits &limits, EListingField field)
{
    switch (field) {
    case EListingField::name:
        return limits.name;
    case EListingField::subtitle:
        return limits.subtitle;
    case EListingField::keywords:
        return limits.keywords;
    case EListingField::description:
        return limits.description;
    }
    // A field without a case gets the limit 0, so listingSaveAction would report any non-empty
    // text in it as too long.
    return 0;
}

ActionAnswer findingJson(const ListingFinding &finding, EStore store)
{
    ActionAnswer object = ActionAnswer::object();
    object["code"] = utf8(listingFindingCode(finding));
    object["text"] = utf8(listingIssueText(finding, store));
    return object;
}

// listing_read's answer for the app in the market, read afresh.
QCoro::Task<ActionAnswer> listingReadAnswer(const ActionRegistry &registry, TrackedApp app, QString market)
{
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    auto finding = services->resolve<ListingsStore>().findListingForMarket(app.id, market);
    const std::optional<StoreListing> stored = co_await finding;
    const KeywordTable table = co_await readAppKeywordTable(registry, app, market);

    // With nothing saved, a blank listing for the app and market takes its place, so the field
    // loop below needs no special case.
    const StoreListing shown =
        stored.value_or(StoreListing{app.id, market, {}, {}, {}, std::nullopt, {}, std::nullopt});
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["market"] = utf8(market);
    for (const EListingField field : enumMembers<EListingField>())
        if (field != EListingField::keywords || app.store == EStore::appStore)
            answer[utf8(enumName(field))] = utf8(fieldText(shown, field));
    // Null covers two states: no saved listing, and a saved one without a reading time. A known
    // time is given in UTC with milliseconds.
    answer["readFromStore"] = stored && stored->readAt
        ? ActionAnswer(utf8(stored->readAt->toUTC().toString(Qt::ISODateWithMs)))
        : ActionAnswer(nullptr);
    answer["limits"] = listingLimitsJson(app.store);
    ActionAnswer spots = ActionAnswer::array();
    for (const KeywordRow &row : table.rows) {
        // Muted keywords get no spot in the answer, though the table still carries their rows.
        if (row.keyword.muted)
            continue;
        ActionAnswer spot = ActionAnswer::object();
        spot["keyword"] = utf8(row.keyword.phrase);
        spot["spot"] = utf8(enumName(row.spot));
        spots.push_back(std::move(spot));
    }
    answer["keywordSpots"] = std::move(spots);
    answer["spots"] = utf8(listingSpotsLegend(app.store));
    co_return answer;
}

QCoro::Task<std::pair<TrackedApp, QString>> appAndMarketOf(const ActionRegistry &registry, ToolArgs args)
{
    TrackedApp app = co_await registry.toolAppArg(args);
    // The market is worked out while `app` is still whole; the next line moves it into the pair.
    QString market = appMarketArg(app, toolArgText(args, QStringLiteral("market")));
    co_return std::pair<TrackedApp, QString>(std::move(app), std::move(market));
}

} // namespace

ActionAnswer listingLimitsJson(EStore store)
{
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    // Capturing `limits` by reference is fine because fieldsJson calls the function before it
    // returns and doesn't keep it.
    return fieldsJson(store, [&](EListingField field) { return ActionAnswer(fieldLimit(limits, field)); });
}

QString listingSpotsLegend(EStore store)
{
    return QStringLiteral("name, subtitle: the whole phrase is there; field: its words are in the ") +
        (store == EStore::appStore ? QStringLiteral("keyword field") : QStringLiteral("full description")) +
        QStringLiteral("; spread: its words are spread over the listing; none: it is not in it.");
}

// Joins the parts a finding has and leaves out the rest. Words a and b with a count of 2 and no
// limit add `(a,b,2)`; a finding without field, words, text or figures is the bare kind.
QString listingFindingCode(const ListingFinding &finding)
{
    QString code = enumName(finding.kind);
    if (finding.field)
        code += QLatin1Char('@') + enumName(*finding.field);
    QStringList parts = finding.words;
    if (!finding.text.isEmpty())
        parts.append(finding.text);
    // A limit of 1 or more makes this a length finding and takes precedence over the count: 35
    // characters against 30 become `35/30`. Without a limit, a count of 0 adds nothing.
    if (finding.limit >= 1)
        parts.append(QString::number(finding.length) + QLatin1Char('/') + QString::number(finding.limit));
    else if (finding.count > 0)
        parts.append(QString::number(finding.count));
    if (!parts.isEmpty())
        code += QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    return code;
}

QCoro::Task<ActionAnswer> listingReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    auto [app, market] = co_await appAndMarketOf(registry, std::move(args));
    co_return co_await listingReadAnswer(registry, std::move(app), std::move(market));
}

QCoro::Task<ActionAnswer> listingCheckAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    // One call yields the app, the listing to check, its issues and the keyword rows. This handler
    // only reports on them and makes no call to save the listing.
    const ListingArgumentsCheck check = co_await checkListingArguments(registry, std::move(args));
    const EStore store = check.app.store;
    // Lives outside the loop over the keyword rows, so that what is worked out for one phrase is
    // at hand for the next.
    PhraseMatchCache cache = initPhraseMatchCache();

    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(check.app);
    answer["market"] = utf8(check.listing.marketCode);
    if (!check.saved)
        answer["note"] = "No listing is saved for this market: the fields not given are checked as empty.";
    ActionAnswer violations = ActionAnswer::array();
    ActionAnswer warnings = ActionAnswer::array();
    // Whatever is not a violation goes to the warnings. Within both lists the findings keep the
    // order the check gave them.
    for (const ListingFinding &finding : check.issues)
        (finding.severity == EListingSeverity::violation ? violations : warnings)
            .push_back(findingJson(finding, store));
    answer["violations"] = std::move(violations);
    answer["warnings"] = std::move(warnings);
    answer["lengths"] = fieldsJson(
        store, [&](EListingField field) { return ActionAnswer(codePointLength(fieldText(check.listing, field))); });
    answer["limits"] = listingLimitsJson(store);
    if (store == EStore::appStore)
        answer["keywordFieldRoom"] = keywordFieldRoom(check.listing);
    ActionAnswer spots = ActionAnswer::array();
    // Wrapped in an optional once, ahead of the loop, instead of again for every keyword.
    const std::optional<StoreListing> listing = check.listing;
    for (const KeywordRow &row : check.rows) {
        ActionAnswer spot = ActionAnswer::object();
        spot["keyword"] = utf8(row.keyword.phrase);
        // A row without a volume gets no `volume` key, so that an unknown number isn't taken for
        // 0.
        if (const std::optional<int> volume = listingRowVolume(row))
            spot["volume"] = *volume;
        spot["spot"] = utf8(enumName(phraseSpotInListing(listing, row.keyword.phrase, &cache)));
        spots.push_back(std::move(spot));
    }
    answer["keywordSpots"] = std::move(spots);
    answer["spots"] = utf8(listingSpotsLegend(store));
    answer["notChecked"] = "Names of other apps, companies and products, and the words of the category: the program "
                           "cannot tell them from other words, so look for them yourself.";
    co_return answer;
}

QCoro::Task<ActionAnswer> listingSaveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    // `args` is passed as a copy here because listingFromArgs needs it as well; it is moved there,
    // at its last use.
    auto [app, market] = co_await appAndMarketOf(registry, args);
    const ListingFromArgs merged = co_await listingFromArgs(registry, app, market, std::move(args));
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    // The save comes before the lengths are measured, so no limit looked at in this handler holds
    // it back. `tooLong` tells the caller afterwards which fields to shorten.
    co_await saveStoreListing(services->resolve<ListingsStore>(), merged.listing);

    // Lengths in code points, as the check counts them (an emoji is one character).
    const StoreFieldLimits limits = fieldLimitsOfStore(app.store);
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["market"] = utf8(market);
    answer["lengths"] = fieldsJson(app.store, [&](EListingField field) {
        return ActionAnswer(codePointLength(fieldText(merged.listing, field)));
    });
    ActionAnswer tooLong = ActionAnswer::array();
    for (const EListingField field : enumMembers<EListingField>()) {
        if (field == EListingField::keywords && app.store != EStore::appStore)
            continue;
        const int length = codePointLength(fieldText(merged.listing, field));
        // A text exactly at its limit fits: with a limit of 30, a length of 30 is passed over and
        // 31 is listed.
        if (length <= fieldLimit(limits, field))
            continue;
        ActionAnswer entry = ActionAnswer::object();
        entry["field"] = utf8(enumName(field));
        entry["length"] = length;
        entry["limit"] = fieldLimit(limits, field);
        tooLong.push_back(std::move(entry));
    }
    answer["tooLong"] = std::move(tooLong);
    co_return answer;
}

QCoro::Task<ActionAnswer> listingFetchAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    TrackedApp app = co_await registry.toolAppArg(args);
    // An idea has no store page, so it is refused before a market or a source is looked for.
    if (app.kind == EAppKind::idea)
        throw OperationError(EActionFailure::invalid, agentTexts().ideaNoStore({.name = app.name}),
                             QStringLiteral("listing_save keeps a listing typed in."));
    const QString market = appMarketArg(app, toolArgText(args, QStringLiteral("market")));
    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    // The lambda borrows the container as a raw pointer, which stays valid because `services` is
    // held in this coroutine's frame until the fetch is over. The source is resolved inside the
    // lambda, so settings and modules are consulted when it is called, not when it is made.
    ServiceContainer *container = services.get();
    const ListingSourceOf listingSource = [container](const QString &marketCode) {
        return SourceForMarket(container->resolve<SettingsStore>(), container->resolve<ModuleManager>())
            .resolve(marketCode, DataKind::listing);
    };
    auto fetching = fetchStoreListing(services->resolve<ListingsStore>(), listingSource, app, market);
    const std::optional<StoreListing> fetched = co_await fetching;
    // No listing back means the store has no page for the app in that country, which is reported
    // as not found and not as an empty listing.
    if (!fetched)
        throw OperationError(
            EActionFailure::notFound,
            agentTexts().noStorePage({.name = app.name, .country = countryDisplayName(countryOfMarketCode(market))}));
    // `fetched` serves just to tell whether a page was found. The answer is read again through
    // listingReadAnswer, which adds the limits and the keyword spots.
    co_return co_await listingReadAnswer(registry, std::move(app), market);
}

} // namespace quorvel
