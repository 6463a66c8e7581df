/*
 * Turns the keyword arguments of a tool call into stored keyword records. The JSON is first
 * reduced to pairs of normalised phrase and market, which needs no loading, and then keywordsNamed
 * loads the app's keywords and looks the pairs up. The list form and the single form go through
 * the same two steps, so they normalise and fail alike. One pair that is not tracked fails the
 * whole call.
 */
#include "app/ai/actions/handlers/keyword_arguments.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QHash>

#include <QSet>

namespace quorvel {

namespace {

QString itemText(const ToolArgs &item, const char *key)
{
    const auto found = item.find(key);
    // An absent or null field becomes an empty text, left for the later checks to judge. Other
    // values that are not strings are taken as their JSON text, so the number 2048 is read as the
    // phrase "2048".
    if (found == item.end() || found->is_null())
        return {};
    return found->is_string() ? QString::fromStdString(found->get<std::string>())
                              : QString::fromStdString(found->dump());
}

QString matchingKey(const QString &phrase, const QString &market)
{
    // Both sides of the lookup build their key here, for example "water tracker|us", so a change
    // of form has to stay in this one place.
    return phrase + QLatin1Char('|') + market;
}

using NamedKeywords = std::vector<std::pair<QString, QString>>;

// Each item's phrase in normal form and its market, read before anything is loaded: a
// wrong market fails at once.
NamedKeywords namedKeywordsOf(const TrackedApp &app, const ToolArgs &items)
{
    NamedKeywords named;
    named.reserve(items.size());
    for (const auto &item : items)
        named.emplace_back(normalisedPhrase(itemText(item, "keyword")), appMarketArg(app, itemText(item, "market")));
    // An empty array is answered like an absent argument. Callers can thus count on at least one
    // pair.
    if (named.empty())
        throw OperationError(EActionFailure::invalid,
                             texts::currentTranslations().agent().missing({.argument = QStringLiteral("keywords")}));
    return named;
}

QCoro::Task<std::vector<TrackedKeyword>> keywordsNamed(const ActionRegistry &registry, TrackedApp app,
                                                       NamedKeywords named)
{
    const auto services = registry.servicesHandle();
    auto loading = services->resolve<KeywordsStore>().loadAppKeywords(app.id);
    const std::vector<TrackedKeyword> keywords = co_await loading;
    // The map points into the vector above, which is const and lives until the end of the
    // coroutine. Records are copied only when they are wanted.
    QHash<QString, const TrackedKeyword *> byKey;
    for (const auto &keyword : keywords)
        byKey.insert(matchingKey(keyword.phrase, keyword.marketCode), &keyword);

    // A keyword named twice is taken once; its uid tells, without comparing whole records.
    std::vector<TrackedKeyword> found;
    QSet<QString> foundUids;
    QStringList missing;
    for (const auto &[phrase, market] : named) {
        // A pair that is not in the map gives a null pointer, which marks the keyword as not
        // tracked.
        const TrackedKeyword *keyword = byKey.value(matchingKey(phrase, market));
        if (!keyword) {
            // Misses are collected instead of thrown at once, so a single error lists them all, as
            // in "run log (us), step log (de)".
            missing.append(phrase + QStringLiteral(" (") + market + QLatin1Char(')'));
            continue;
        }
        if (!foundUids.contains(keyword->uid)) {
            foundUids.insert(keyword->uid);
            found.push_back(*keyword);
        }
    }
    if (!missing.isEmpty())
        throw OperationError(
            EActionFailure::notFound,
            texts::currentTranslations().agent().keywordsNotFound({.phrases = missing.join(QStringLiteral(", "))}),
            QStringLiteral("Call keywords_list for the keywords of the app."));
    co_return found;
}

} // namespace

QCoro::Task<std::vector<TrackedKeyword>> toolArgKeywords(const ActionRegistry &registry, TrackedApp app,
                                                         const ToolArgs &args)
{
    // The items are checked here and read in place: a list of thousands is not copied.
    const QString name = QStringLiteral("keywords");
    // This is a plain function, not a coroutine, so args only has to live until it returns, and
    // wrong arguments throw at the call rather than at the await.
    const auto found = args.is_object() ? args.find(name.toStdString()) : args.end();
    if (!args.is_object() || found == args.end() || found->is_null())
        throw OperationError(EActionFailure::invalid, texts::currentTranslations().agent().missing({.argument = name}));
    // The check covers all items before one is read, since itemText looks up keys and needs
    // objects.
    if (!found->is_array() ||
        std::any_of(found->begin(), found->end(), [](const ToolArgs &item) { return !item.is_object(); }))
        throw OperationError(EActionFailure::invalid, texts::currentTranslations().agent().wrong({.argument = name}));
    // From here on only copies are used; the load gets the app and the pairs by value.
    NamedKeywords named = namedKeywordsOf(app, *found);
    return keywordsNamed(registry, std::move(app), std::move(named));
}

QCoro::Task<TrackedKeyword> singleKeywordArg(const ActionRegistry &registry, TrackedApp app, ToolArgs args)
{
    ToolArgs item = ToolArgs::object();
    item["keyword"] = toolArgText(args, QStringLiteral("keyword")).toStdString();
    item["market"] = toolArgText(args, QStringLiteral("market")).toStdString();
    // array() makes the wrapping explicit: the result is a list with one object, the shape
    // namedKeywordsOf reads.
    const ToolArgs items = ToolArgs::array({std::move(item)});
    NamedKeywords named = namedKeywordsOf(app, items);
    const std::vector<TrackedKeyword> found = co_await keywordsNamed(registry, app, std::move(named));
    // One pair went in, and a pair that is not found throws, so there is a first element here.
    co_return found.front();
}

} // namespace quorvel
