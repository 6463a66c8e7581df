/*
 * Reads the JSON arguments of a tool call into checked values and throws an OperationError when
 * one does not fit. The plain readers for numbers, booleans, texts and lists go through argOf,
 * which decides what counts as not given. The readers for stores, markets and apps build on them
 * and compare the text with the market tables, the settings or the tracked apps. Nothing is kept
 * between calls.
 */
#include "app/ai/actions/tool_arguments.h"

#include "app/core/util/operation_error.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <cmath>
#include <limits>

#include <stdexcept>

namespace quorvel {

namespace {

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

// An explicit null reads like an absent argument, and so does anything asked of arguments that are
// not an object. The pointer leads into args and is good only while args lives unchanged.
const ToolArgs *argOf(const ToolArgs &args, const QString &name)
{
    if (!args.is_object())
        return nullptr;
    const auto found = args.find(name.toStdString());
    if (found == args.end() || found->is_null())
        return nullptr;
    return &*found;
}

[[noreturn]] void wrongValue(const QString &name)
{
    throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = name}));
}

[[noreturn]] void missingValue(const QString &name)
{
    throw OperationError(EActionFailure::invalid, agentTexts().missing({.argument = name}));
}

std::optional<qint64> wholeNumberOf(const ToolArgs &value)
{
    // The unsigned test has to come first: nlohmann counts unsigned numbers as integers too, and
    // reading 9223372036854775808 as qint64 would wrap to a negative number instead of being
    // refused.
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Accepts 20.0 as 20 and refuses 2.5. The bound of 9.0e18 lies just under the largest
        // qint64, about 9.22e18, so the cast stays in range.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e18)
            return qint64(number);
    }
    return std::nullopt;
}

} // namespace

// Both bounds are inclusive, and no maximum means no upper limit. An absent argument gives none
// without being held against the minimum; the default is up to the caller.
std::optional<qint64> toolArgInt(const ToolArgs &args, const QString &name, qint64 minimum,
                                 std::optional<qint64> maximum)
{
    const ToolArgs *value = argOf(args, name);
    if (!value)
        return std::nullopt;
    const auto number = wholeNumberOf(*value);
    if (!number || *number < minimum || (maximum && *number > *maximum))
        wrongValue(name);
    return number;
}

bool toolArgBool(const ToolArgs &args, const QString &name, bool defaultValue)
{
    const ToolArgs *value = argOf(args, name);
    if (!value)
        return defaultValue;
    // No conversion is tried: the text "true" or the number 1 is an error, not a yes.
    if (!value->is_boolean())
        wrongValue(name);
    return value->get<bool>();
}

// One item that is not a string fails the whole list. Blank items are dropped, so [" "] gives an
// empty list, which differs from the none of an absent argument.
std::optional<QStringList> toolArgStringList(const ToolArgs &args, const QString &name)
{
    const ToolArgs *value = argOf(args, name);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        wrongValue(name);
    QStringList texts;
    for (const auto &item : *value) {
        if (!item.is_string())
            wrongValue(name);
        const QString text = QString::fromStdString(item.get<std::string>()).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

QString toolArgText(const ToolArgs &args, const QString &name)
{
    const auto text = toolArgOptionalText(args, name);
    // A blank text counts as missing. A value of another type has already been refused as wrong by
    // toolArgOptionalText.
    if (!text || text->isEmpty())
        missingValue(name);
    return *text;
}

// The result is a position in memberNames, so the caller must read it against the same list in the
// same order. The match is case-sensitive, and the error lists the names that would do.
std::optional<int> toolArgChoiceIndex(const QStringList &memberNames, const QString &name, const ToolArgs &args)
{
    const auto text = toolArgOptionalText(args, name);
    if (!text || text->isEmpty())
        return std::nullopt;
    const int index = memberNames.indexOf(*text);
    if (index < 0)
        throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = name}),
                             QStringLiteral("One of: ") + memberNames.join(QStringLiteral(", ")) + QLatin1Char('.'));
    return index;
}

QString exampleMarketOf(EStore store)
{
    switch (store) {
    case EStore::googlePlay:
        return QStringLiteral("gp-us");
    case EStore::ruStore:
        return QStringLiteral("rs-ru");
    case EStore::appStore:
        break;
    }
    return QStringLiteral("us");
}

EStore storeArg(const ToolArgs &args)
{
    const QString name = QStringLiteral("store");
    const auto store = toolArgChoice(enumMembers<EStore>(), name, args);
    if (!store)
        missingValue(name);
    return *store;
}

// Returns the code from the market table, not the text as typed, so later comparisons see one
// spelling.
QString marketArg(const ToolArgs &args)
{
    const QString name = QStringLiteral("market");
    const auto market = marketByCode(toolArgText(args, name).toLower());
    if (!market)
        throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = name}),
                             QStringLiteral("A market looks like us, gp-us, rs-ru."));
    return market->code;
}

QString marketOfStore(EStore store, const QString &text)
{
    const QString code = text.trimmed().toLower();
    // A full code is taken only if it belongs to this store. "US" given for Google Play becomes
    // "us", which is an App Store code, so it fails here and is tried as a country below.
    if (const auto market = marketByCode(code); market && storeOfMarketCode(code) == store)
        return market->code;
    const QStringList sameCountry = marketCodesFor(store, {code});
    // Exactly one market must come back: with none or several there is no single answer, and the
    // call fails with an example code for the store.
    if (sameCountry.size() == 1)
        return sameCountry.first();
    throw OperationError(EActionFailure::invalid,
                         agentTexts().marketNotOfStore({.market = text, .store = storeDisplayName(store)}),
                         QStringLiteral("Markets of ") + storeDisplayName(store) + QStringLiteral(" look like ") +
                             exampleMarketOf(store) + QLatin1Char('.'));
}

// The first starter market that has a counterpart in this store, else the fixed example.
QString defaultMarketOf(EStore store, const AppSettings &settings)
{
    const QStringList codes = marketCodesFor(store, settings.starterMarkets);
    return codes.isEmpty() ? exampleMarketOf(store) : codes.first();
}

// The pair belongs together: the market is either checked against the store or derived from it. A
// blank market counts as none given.
std::pair<EStore, QString> storeMarketArg(const ToolArgs &args, const AppSettings &settings)
{
    const EStore store = storeArg(args);
    const auto market = toolArgOptionalText(args, QStringLiteral("market"));
    if (market && !market->isEmpty())
        return {store, marketOfStore(store, *market)};
    return {store, defaultMarketOf(store, settings)};
}

QStringList toolArgMarkets(const TrackedApp &app, const ToolArgs &args, const QString &name)
{
    const auto texts = toolArgStringList(args, name);
    // No list and an empty one both mean every market of the app. As blank items are dropped
    // earlier, [""] means the same.
    if (!texts || texts->isEmpty())
        return app.markets;
    QStringList markets;
    for (const QString &text : *texts) {
        const QString market = appMarketArg(app, text);
        // Compared after resolving, so "us" and "US" for one market give a single entry, at the
        // place of the first.
        if (!markets.contains(market))
            markets.append(market);
    }
    return markets;
}

// Lowers every name for this one call. A caller with many lookups over the same apps can keep the
// lowered names and use the overload below.
TrackedApp resolveAppArg(const std::vector<TrackedApp> &apps, const ToolArgs &args, AppArgRules rules,
                         const QString &name)
{
    std::vector<QString> lowered;
    lowered.reserve(apps.size());
    for (const auto &app : apps)
        lowered.push_back(app.name.toLower());
    return resolveAppArg(apps, lowered, args, rules, name);
}

TrackedApp resolveAppArg(const std::vector<TrackedApp> &apps, const std::vector<QString> &loweredNames,
                         const ToolArgs &args, AppArgRules rules, const QString &name)
{
    const QString text = toolArgText(args, name);
    // The two lists are matched by index, so they must have the same length and order. Only the
    // length is tested here, and a mismatch is the calling code's error, not the user's, hence a
    // different exception type.
    if (loweredNames.size() != apps.size())
        throw std::invalid_argument("Every app needs its lower-case name");
    // Names compare in lower case (toLower, never the locale), over names lowered once.
    const QString lowText = text.toLower();
    std::vector<const TrackedApp *> byId, byName, byPart;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const TrackedApp &app = apps[i];
        // Ids and store ids must match exactly, case included, unlike names.
        if (app.id == text || (app.storeId && *app.storeId == text))
            byId.push_back(&app);
        if (loweredNames[i] == lowText)
            byName.push_back(&app);
        // lowText cannot be empty, since toolArgText refuses blank text; an empty one would be
        // contained in every name.
        if (loweredNames[i].contains(lowText))
            byPart.push_back(&app);
    }
    const QString notFoundMessage =
        rules.ideaOnly ? agentTexts().ideaNotFound({.name = text}) : agentTexts().appNotFound({.name = text});
    // The strongest group that has a match wins, and weaker ones are ignored. With apps "Note" and
    // "Notes Pro", "note" picks the first by its whole name, though both contain it; "not" matches
    // both by part only and is ambiguous.
    const std::vector<const TrackedApp *> *fits = !byId.empty() ? &byId : !byName.empty() ? &byName : nullptr;
    if (!fits && !byPart.empty()) {
        // A part of a name is a guess: never good enough to remove data by.
        if (rules.wholeNameOnly)
            throw OperationError(EActionFailure::notFound, notFoundMessage,
                                 QStringLiteral("Give the whole name or the id: apps_list gives them. A part of a "
                                                "name does not do for an action that removes data."));
        fits = &byPart;
    }
    if (!fits)
        throw OperationError(EActionFailure::notFound, notFoundMessage,
                             QStringLiteral("Call apps_list for the names and ids."));
    // Whole names and store ids can be shared by several tracked apps too, so this applies to each
    // group. The choices carry the ids needed to call again.
    if (fits->size() > 1) {
        std::vector<nlohmann::ordered_json> choices;
        for (const TrackedApp *app : *fits)
            choices.push_back(appSummaryJson(*app));
        throw OperationError(EActionFailure::ambiguous, agentTexts().appAmbiguous({.query = text}),
                             QStringLiteral("Call again with the id of one of the choices."), std::nullopt,
                             std::move(choices));
    }
    const TrackedApp &app = *fits->front();
    // The kind is tested on the single match only, so other apps still count towards the ambiguity
    // above.
    if (rules.ideaOnly && app.kind != EAppKind::idea)
        throw OperationError(EActionFailure::invalid, agentTexts().notIdea({.name = app.name}),
                             QStringLiteral("Give an idea: apps_list marks them."));
    // Returned as a copy, because the pointers above lead into the caller's list.
    return app;
}

nlohmann::ordered_json appSummaryJson(const TrackedApp &app)
{
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    summary["id"] = app.id.toStdString();
    summary["name"] = app.name.toStdString();
    summary["store"] = enumName(app.store).toStdString();
    // The key is left out, not set to null, for an app without a store id.
    if (app.storeId)
        summary["storeId"] = app.storeId->toStdString();
    summary["kind"] = enumName(app.kind).toStdString();
    return summary;
}

bool hasToolArg(const ToolArgs &args, const QString &name)
{
    return argOf(args, name) != nullptr;
}

std::optional<QString> toolArgOptionalText(const ToolArgs &args, const QString &name)
{
    const ToolArgs *value = argOf(args, name);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongValue(name);
    return QString::fromStdString(value->get<std::string>()).trimmed();
}

QString appMarketArg(const TrackedApp &app, const QString &value)
{
    const QString code = value.trimmed().toLower();
    if (app.markets.contains(code))
        return code;
    // A country code names the app's market in that country; the app tracking it
    // is what makes it a market.
    const QString sameCountry = marketCodePrefix(app.store) + countryOfMarketCode(code);
    // For a Google Play app that tracks gp-us, "us" is not in its list, but the store's prefix
    // with that country is. Blank text is kept out, as it names no country.
    if (!code.isEmpty() && app.markets.contains(sameCountry))
        return sameCountry;
    throw OperationError(EActionFailure::notFound, agentTexts().marketNotTracked({.app = app.name, .market = value}),
                         QStringLiteral("The markets of this app: ") + app.markets.join(QStringLiteral(", ")) +
                             QLatin1Char('.'));
}

// None means the argument was not given. A market that was given but is not tracked throws, so a
// typing error is not taken for a missing argument.
std::optional<QString> optionalAppMarketArg(const TrackedApp &app, const ToolArgs &args, const QString &name)
{
    const auto text = toolArgOptionalText(args, name);
    if (!text || text->isEmpty())
        return std::nullopt;
    return appMarketArg(app, *text);
}

// The argument itself is required, but an empty array passes and gives no objects. Only the shape
// is checked: the fields inside each object are left to the caller, who gets copies.
std::vector<ToolArgs> keywordsArgObjects(const ToolArgs &args)
{
    const QString name = QStringLiteral("keywords");
    const ToolArgs *value = argOf(args, name);
    if (!value)
        throw OperationError(EActionFailure::invalid, agentTexts().missing({.argument = name}));
    if (!value->is_array())
        wrongValue(name);
    std::vector<ToolArgs> objects;
    for (const auto &item : *value) {
        if (!item.is_object())
            wrongValue(name);
        objects.push_back(item);
    }
    return objects;
}

bool isFindKeywordsTask(const TaskRecord &task)
{
    return task.kind == ETaskKind::findKeywords;
}

} // namespace quorvel
