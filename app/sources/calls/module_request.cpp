/*
 * Builds the JSON request for a module from an operation, one or several markets and the caller's
 * arguments, and turns a module's "error" object into a SourceError with masked text. Both request
 * builders describe a market through marketObject. On the failure side answerErrorOf finds the
 * envelope, readAnswerError checks its fields, and describeSourceFailure words it, masking a list
 * of secrets such as secretSettingValues gives.
 */
#include "app/sources/calls/module_request.h"

#include "app/core/util/json_reader.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/secret_mask.h"
#include "app/sources/markets/market_tables.h"

#include <cmath>

namespace quorvel {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

QString storefrontText(const Market &market)
{
    // Storefront 143441 with language number 1 gives "143441-1,29".
    return market.storefront + QLatin1Char('-') + QString::number(mainLanguageOfMarket(market).storeLanguageId) +
        QStringLiteral(",29");
}

nlohmann::ordered_json marketObject(const QString &marketCode)
{
    const Market market = marketOrFail(marketCode);
    nlohmann::ordered_json object{{"code", utf8(market.code)},
                                  {"store", utf8(enumName(market.store))},
                                  {"country", utf8(market.country)},
                                  {"language", utf8(mainLanguageOfMarket(market).locale)}};
    if (market.store == EStore::appStore)
        object["storefront"] = utf8(storefrontText(market));
    return object;
}

nlohmann::ordered_json buildModuleRequest(EModuleCall operation, const QString &marketCode,
                                          const nlohmann::ordered_json &arguments, const nlohmann::ordered_json &extra)
{
    nlohmann::ordered_json request{{"format", "quorvel-request"},
                                   {"version", 1},
                                   {"operation", utf8(enumName(operation))},
                                   {"market", marketObject(marketCode)}};
    // Keys are assigned in turn, so extra wins over arguments, and either can replace a field set
    // above, such as "version". A part that is not an object, null included, adds nothing.
    for (const auto *part : {&arguments, &extra}) {
        if (!part->is_object())
            continue;
        for (auto it = part->begin(); it != part->end(); ++it)
            request[it.key()] = it.value();
    }
    return request;
}

nlohmann::ordered_json buildManyMarketsRequest(EModuleCall operation, const QStringList &marketCodes,
                                               const nlohmann::ordered_json &arguments,
                                               const nlohmann::ordered_json &extra)
{
    // Made as an array from the start, so an empty list of codes is sent as [] and not as null.
    // Repeated codes stay repeated.
    nlohmann::ordered_json markets = nlohmann::ordered_json::array();
    for (const QString &code : marketCodes)
        markets.push_back(marketObject(code));
    nlohmann::ordered_json request{
        {"format", "quorvel-request"}, {"version", 1}, {"operation", utf8(enumName(operation))}, {"markets", markets}};
    for (const auto *part : {&arguments, &extra}) {
        if (!part->is_object())
            continue;
        for (auto it = part->begin(); it != part->end(); ++it)
            request[it.key()] = it.value();
    }
    return request;
}

AnswerError readAnswerError(const QString &path, const nlohmann::ordered_json &error)
{
    if (!error.is_object())
        throw JsonReadError(path, QStringLiteral("not an object"));
    AnswerError result;
    // A field holding null is treated like a missing one, so it keeps its default and never fails
    // the type checks below.
    auto at = [&](const char *key) -> const nlohmann::ordered_json * {
        auto found = error.find(key);
        return found == error.end() || found->is_null() ? nullptr : &*found;
    };
    auto keyPath = [&](const char *key) { return path.isEmpty() ? QString::fromLatin1(key) : path + "." + key; };
    if (const auto *kind = at("kind")) {
        if (!kind->is_string())
            throw JsonReadError(keyPath("kind"), QStringLiteral("not a text"));
        // A name outside the list below is no error: the kind just stays failed.
        const QString name = QString::fromStdString(kind->get<std::string>());
        // Only the kinds a source may claim; the app's own (unusable) count as failed.
        for (StoreFailure claimed : {StoreFailure::limited, StoreFailure::badKey, StoreFailure::notFound,
                                     StoreFailure::unreadable, StoreFailure::offline}) {
            if (name == enumName(claimed))
                result.kind = claimed;
        }
    }
    if (const auto *message = at("message")) {
        if (message->is_string())
            result.message = QString::fromStdString(message->get<std::string>());
        else if (message->is_number())
            result.message = QString::fromStdString(message->dump());
        else
            throw JsonReadError(keyPath("message"), QStringLiteral("not a text"));
    }
    if (const auto *retry = at("retryAfter")) {
        if (!retry->is_number())
            throw JsonReadError(keyPath("retryAfter"), QStringLiteral("not a number"));
        // Zero and negative waits leave retryAfter empty. 1.5 gives 1500 ms, and 100000 is cut to
        // 86400 s; the cut comes before the rounding, so a huge number cannot overflow it.
        const double seconds = retry->get<double>();
        // A day at most: a longer wait is no advice a scan can follow.
        if (seconds > 0 && std::isfinite(seconds))
            result.retryAfter = std::chrono::milliseconds(std::llround(std::min(seconds, 86400.0) * 1000.0));
    }
    return result;
}

std::optional<AnswerError> answerErrorOf(const nlohmann::ordered_json &answer)
{
    if (!answer.is_object())
        return std::nullopt;
    // Unlike the fields inside it, an "error" that is null counts as present, and readAnswerError
    // then throws for it.
    auto found = answer.find("error");
    if (found == answer.end())
        return std::nullopt;
    return readAnswerError(QStringLiteral("error"), *found);
}

SourceError describeSourceFailure(const QString &name, const AnswerError &failure, const QStringList &secrets)
{
    // Masked before a text is chosen, so every branch below uses only the masked words.
    const QString details = maskSecrets(failure.message, secrets);
    QString text;
    if (failure.kind == StoreFailure::badKey)
        text = moduleText(
            "errors.modules.badKey",
            {{"name", name}, {"problem", details.isEmpty() ? moduleText("errors.modules.wrongKey") : details}});
    else if (failure.kind == StoreFailure::limited && details.isEmpty())
        text = moduleText("errors.modules.limited", {{"name", name}});
    else
        text = moduleText("errors.modules.failed", {{"name", name}, {"error", details}});
    // The kind and the wait are passed on whatever text was chosen. A limited failure with its own
    // message reads like a general one but still reaches the caller as limited.
    return SourceError(failure.kind, text, failure.retryAfter);
}

QStringList secretSettingValues(const ModuleManifest &manifest, const ModuleSettingsMap &values)
{
    QStringList secrets;
    for (const ManifestSetting &setting : manifest.settings) {
        if (!setting.secret)
            continue;
        // A secret setting with no stored value, or with one that is not text, is skipped, so the
        // list can be shorter than the manifest's secret settings.
        if (const auto *value = values.find(setting.key); value && std::holds_alternative<QString>(*value))
            secrets.append(std::get<QString>(*value));
    }
    return secrets;
}

std::optional<DataKind> dataKindOfOperation(EModuleCall operation)
{
    // The two enums are matched by name, so an operation must be spelled like its data kind; one
    // without a namesake gives nothing, which ModulePacer puts on the shared schedule.
    return tryEnumFromName<DataKind>(enumName(operation));
}

} // namespace quorvel
