/*
 * Turns JSON arguments into a keyword find and queues it. The helpers check the types and throw an
 * error with the path of the bad value. The whole reading comes before the app lookup, and the
 * queueing comes last, so a bad argument or an unknown app leaves the queue untouched.
 */
#include "app/keywords/scans/find_keywords_entry.h"

#include "app/core/util/enum_names.h"
#include "app/core/util/json_reader.h"
#include "app/core/util/operation_error.h"

namespace quorvel {

namespace {

bool flagOr(const JsonReader &reader, const QString &key, bool fallback)
{
    // Only a missing value takes the fallback; a present one of another type, such as 1 or "yes",
    // throws.
    if (!jsonHas(reader, key))
        return fallback;
    const nlohmann::ordered_json &value = jsonRequired(reader, key);
    if (!value.is_boolean())
        throw JsonReadError(jsonPath(reader, key), QStringLiteral("not a flag"));
    return value.get<bool>();
}

// Absent (or null) reads as empty unless required.
QStringList textList(const JsonReader &reader, const QString &key, bool required)
{
    if (!required && !jsonHas(reader, key))
        return {};
    const nlohmann::ordered_json &value = jsonRequired(reader, key);
    if (!value.is_array())
        throw JsonReadError(jsonPath(reader, key), QStringLiteral("not a list"));
    QStringList texts;
    for (size_t i = 0; i < value.size(); ++i) {
        // The index goes into the path, so a number as the second market is reported at
        // "markets[1]".
        if (!value[i].is_string())
            throw JsonReadError(jsonPath(reader, key) + QStringLiteral("[%1]").arg(i), QStringLiteral("not a text"));
        texts << QString::fromStdString(value[i].get<std::string>());
    }
    return texts;
}

std::optional<EActionOrigin> originOf(const JsonReader &reader)
{
    const std::optional<QString> name = jsonOptionalText(reader, QStringLiteral("origin"));
    if (!name)
        return std::nullopt;
    // An absent origin is allowed, but a name that matches no enum value is an error and is not
    // treated as absent.
    if (const auto origin = tryEnumFromName<EActionOrigin>(*name))
        return origin;
    throw JsonReadError(jsonPath(reader, QStringLiteral("origin")), QStringLiteral("not an origin"));
}

} // namespace

// The finder and the arguments are taken by value and live in the coroutine; the repository and
// the queue are references and must outlive the wait for the lookup.
QCoro::Task<std::optional<TaskRecord>> queueFindKeywordsFromJson(AppsRepository &apps, TaskQueue &queue,
                                                                 std::shared_ptr<KeywordFinder> finder,
                                                                 nlohmann::ordered_json arguments)
{
    if (!arguments.is_object())
        throw JsonReadError(QStringLiteral("arguments"), QStringLiteral("not an object"));
    const JsonReader reader = jsonObject(QString(), arguments);
    const QString appId = jsonText(reader, QStringLiteral("app"));
    const QStringList markets = textList(reader, QStringLiteral("markets"), true);
    const JsonReader brands = jsonChild(reader, QStringLiteral("brands"));
    FindKeywordsOptions options;
    // An empty "brands" object gives false for both flags.
    options.brands.own = flagOr(brands, QStringLiteral("own"), false);
    options.brands.others = flagOr(brands, QStringLiteral("others"), false);
    // Hints stay on unless the caller turns them off, unlike the brand flags.
    options.useStoreHints = flagOr(reader, QStringLiteral("useHints"), true);
    options.seedText = jsonTextOr(reader, QStringLiteral("seedText"), QString());
    options.origin = originOf(reader);
    options.moduleSources = textList(reader, QStringLiteral("sources"), false);

    const std::optional<TrackedApp> app = co_await apps.findAppById(appId);
    if (!app)
        throw OperationError(EActionFailure::notFound, QStringLiteral("No tracked app has the id \"%1\".").arg(appId));
    // The app is the record just loaded, not data from the caller; the result can be empty even
    // though nothing failed.
    co_return queueFindKeywords(queue, std::move(finder), *app, markets, std::move(options));
}

} // namespace quorvel
