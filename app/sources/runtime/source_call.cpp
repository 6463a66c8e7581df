/*
 * Carries one operation from the source's values to an answer without a failure envelope. The two
 * public calls differ in the request maker they hand to callWithRequest, which checks the
 * settings, waits for the pacer, calls the instance, tallies the call and masks failures. A
 * limited failure slows the pacer here, while speeding up is left to the code that decodes the
 * answer.
 */
#include "app/sources/runtime/source_call.h"

#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/secret_mask.h"
#include "app/sources/calls/source_call_tallies.h"
#include "app/sources/calls/wait_clock.h"

#include <functional>

namespace quorvel {

// Path and problem are joined before masking, so one pass covers both.
SourceError unreadableAnswer(const ModuleSource &source, const JsonReadError &error, const QStringList &secrets)
{
    return SourceError(
        StoreFailure::unreadable,
        moduleText("errors.modules.answer",
                   {{"name", source.manifest().name},
                    {"error", maskSecrets(error.path() + QStringLiteral(": ") + error.problem(), secrets)}}));
}

namespace {

// Builds the request from the settings part the call adds.
using RequestMaker = std::function<nlohmann::ordered_json(const nlohmann::ordered_json &extra)>;

QCoro::Task<SourceAnswer> callWithRequest(ModuleSource &source, EModuleCall operation, RequestMaker makeRequest,
                                          StopSignalPtr stop)
{
    const ModuleManifest &manifest = source.manifest();
    const ModuleValues values = co_await source.values();
    // The titles are collected first, so one error names all the missing settings. This stands
    // before the wait for a slot, so a call that cannot be made takes none.
    QStringList missing;
    for (const ManifestSetting &setting : manifest.settings) {
        if (setting.required && !values.withSecrets.find(setting.key))
            missing.append(setting.title);
    }
    if (!missing.isEmpty())
        throw SourceError(StoreFailure::unusable,
                          moduleText("errors.modules.missing",
                                     {{"name", manifest.name}, {"settings", missing.join(QStringLiteral(", "))}}));

    const auto kind = dataKindOfOperation(operation);
    SourceAnswer got;
    // The masks come from the same read as the settings sent, so they fit this call even if a
    // secret changes meanwhile.
    got.secrets = values.secrets;
    got.waited = co_await source.pacer().waitForSlot(kind, stop);

    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    if (manifest.run.kind != EModuleKind::mcp) {
        nlohmann::ordered_json settings = nlohmann::ordered_json::object();
        for (const auto &[key, value] : values.withSecrets.entries())
            std::visit(
                [&](const auto &v) {
                    // The JSON library does not know QString, so text goes in as UTF-8; other
                    // values keep their own JSON type.
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                        settings[key.toStdString()] = v.toStdString();
                    else
                        settings[key.toStdString()] = v;
                },
                value);
        extra["settings"] = settings;
    }
    const nlohmann::ordered_json request = makeRequest(extra);

    // Every call that got an answer or a failure of the source counts in its tallies
    // (a stopped one does not).
    const qint64 askedAt = waitClock().nowMicros();
    // The clock starts after the pacer's wait, so waiting and answering are counted apart: 2345678
    // microseconds of answering count as 2345 ms. An operation without a data kind is not tallied.
    const auto tally = [&](bool refused) {
        if (!kind)
            return;
        addSourceCall(source.id(), *kind, std::chrono::duration_cast<std::chrono::milliseconds>(got.waited),
                      std::chrono::milliseconds((waitClock().nowMicros() - askedAt) / 1000), refused);
    };
    nlohmann::ordered_json answer;
    try {
        answer = co_await source.instance().call(operation, request, stop);
    } catch (const SourceError &error) {
        tally(error.kind() == StoreFailure::limited);
        if (error.kind() == StoreFailure::limited)
            source.pacer().slowDown();
        // Thrown anew to mask the message; the kind and the retry time are kept.
        throw SourceError(error.kind(), maskSecrets(error.message(), got.secrets), error.retryAfter());
    }
    std::optional<AnswerError> failure;
    try {
        failure = answerErrorOf(answer);
    } catch (const JsonReadError &error) {
        // The source did answer, so the call counts, but not as refused.
        tally(false);
        throw unreadableAnswer(source, error, got.secrets);
    }
    // Counts successes and reported failures alike; only a limited failure counts as refused.
    tally(failure && failure->kind == StoreFailure::limited);
    if (failure) {
        if (failure->kind == StoreFailure::limited)
            source.pacer().slowDown();
        throw describeSourceFailure(manifest.name, *failure, got.secrets);
    }
    got.answer = std::move(answer);
    co_return got;
}

} // namespace

QCoro::Task<SourceAnswer> sourceCallAnswer(ModuleSource &source, EModuleCall operation, QString marketCode,
                                           nlohmann::ordered_json arguments, StopSignalPtr stop)
{
    // The request can be built only when the settings are read and the slot is given, so the maker
    // holds its own copies of the parts until then.
    RequestMaker make = [operation, marketCode, arguments](const nlohmann::ordered_json &extra) {
        return buildModuleRequest(operation, marketCode, arguments, extra);
    };
    co_return co_await callWithRequest(source, operation, std::move(make), std::move(stop));
}

QCoro::Task<SourceAnswer> sourceCallAnswerOverMarkets(ModuleSource &source, EModuleCall operation,
                                                      QStringList marketCodes, nlohmann::ordered_json arguments,
                                                      StopSignalPtr stop)
{
    // All the markets go into one request, so three of them take one slot of the pacer and count
    // as one call.
    RequestMaker make = [operation, marketCodes, arguments](const nlohmann::ordered_json &extra) {
        return buildManyMarketsRequest(operation, marketCodes, arguments, extra);
    };
    co_return co_await callWithRequest(source, operation, std::move(make), std::move(stop));
}

} // namespace quorvel
