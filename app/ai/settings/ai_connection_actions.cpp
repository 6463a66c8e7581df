/*
 * Saves, checks and removes AI connections by pairing two stores: keys go through AiGateway,
 * everything else through SettingsStore. Each save starts from settings.current() read after the
 * key operation, so changes made during that wait are not overwritten. Checks end in an
 * AiCheckResult that the gateway records for a connection or a role; checkRoleConnection wraps
 * pingRoleConnection and turns its AiError into such a result.
 */
#include "app/ai/settings/ai_connection_actions.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"

#include <QElapsedTimer>

#include <exception>

namespace quorvel {

namespace {

// The smallest request that proves a role works: the schema demands an object with the single
// boolean "ok", and pingRoleConnection accepts nothing but true in it.
AiRequest pingRequest()
{
    AiRequest request;
    request.purpose = AiPurpose::smart;
    request.system = QStringLiteral("Answer with JSON only, following the schema.");
    request.user = QStringLiteral("Set \"ok\" to true.");
    request.schemaName = QStringLiteral("ping");
    request.schema = AiJson::parse(R"({"type": "object", "additionalProperties": false, "required": ["ok"],
                                       "properties": {"ok": {"type": "boolean"}}})");
    return request;
}

// A connection that lists a single model serves the smart role with it, rather than with
// no model at all.
QCoro::Task<void> takeOnlyModel(AiGateway &gateway, SettingsStore &settings, AiConnection connection)
{
    const std::vector<AiModelEntry> models = co_await gateway.modelsOfConnection(connection);
    // Read after the model list arrived, because the smart role may have changed meanwhile. The
    // model is filled in only if the role still names this connection and has none; a list of 0 or
    // 2 models leaves it empty.
    auto smart = settings.current().aiSmart;
    if (models.size() != 1 || !smart || smart->connectionId != connection.id || !smart->model.isEmpty())
        co_return;
    smart->model = models.front().id;
    co_await settings.saveSettings(withRoleChoice(settings.current(), EAiRole::smart, smart));
}

} // namespace

QCoro::Task<void> saveAiConnection(AiGateway &gateway, SettingsStore &settings, AiConnection connection, QString key,
                                   std::optional<AiCheckResult> check)
{
    const QString trimmed = key.trimmed();
    const bool isNew = !findAiConnection(settings.current(), connection.id);
    if (!trimmed.isEmpty()) {
        // The key is stored before the settings, so the key time is stamped only once the
        // credential store has taken the key. If storing throws, the settings are untouched.
        co_await gateway.saveConnectionKey(connection.id, trimmed);
        connection.keySavedAt = appClock().now().toLocalTime();
    }
    AppSettings next = withConnection(settings.current(), connection);
    // A connection that becomes the smart role's turns AI on: a saved AI is meant to be used.
    const bool becomesSmart = !aiConnectionForRole(next, EAiRole::smart);
    if (becomesSmart) {
        next.aiSmart = AiRoleChoice{connection.id, QString(), EAiEffort::auto_};
        next.aiMode = EAiMode::ai;
    }
    // Undoing the key needs a co_await, which a catch handler does not allow, so the exception is
    // held and handled after the try block.
    std::exception_ptr failure;
    try {
        co_await settings.saveSettings(next);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A new connection that did not reach the settings leaves no key behind.
        if (isNew && !trimmed.isEmpty()) {
            try {
                co_await gateway.deleteConnectionKey(connection.id);
            } catch (const CredentialStoreError &) {
                // The save's failure is the one to tell.
            }
        }
        std::rethrow_exception(failure);
    }
    // Recorded after the save, so a connection that failed to save gets no result.
    if (check)
        gateway.recordConnectionCheck(connection, *check);
    if (becomesSmart && check && !check->failed && serviceNeedsModel(connection.service))
        co_await takeOnlyModel(gateway, settings, connection);
}

QCoro::Task<AiCheckResult> checkAiConnection(AiGateway &gateway, AiConnection connection, QString typedKey)
{
    const QString typed = typedKey.trimmed();
    AiCheckResult result;
    try {
        std::optional<QString> key = typed;
        if (typed.isEmpty())
            key = co_await gateway.savedConnectionKey(connection);
        const auto client = gateway.createAiClient(connection, key);
        result.message = co_await client->check();
    } catch (const AiError &error) {
        result = {error.message(), true, std::nullopt};
    }
    // The result is recorded only if it describes what is stored. With an address edited but not
    // yet saved, or a key just typed, the caller still gets the result, but the stored
    // connection's badge does not change.
    const auto stored = findAiConnection(gateway.settings(), connection.id);
    if (typed.isEmpty() && stored && *stored == connection)
        gateway.recordConnectionCheck(connection, result);
    co_return result;
}

QCoro::Task<void> removeAiConnection(AiGateway &gateway, SettingsStore &settings, AiConnection connection)
{
    // The key goes first: if deleting it throws, the connection is still in the settings and the
    // removal can be repeated.
    if (connection.keySavedAt)
        co_await gateway.deleteConnectionKey(connection.id);
    gateway.dropConnectionCaches(connection.id);
    co_await settings.saveSettings(removeConnectionFromSettings(settings.current(), connection.id));
}

QCoro::Task<void> deleteAiConnectionKey(AiGateway &gateway, SettingsStore &settings, AiConnection connection)
{
    co_await gateway.deleteConnectionKey(connection.id);
    // The stored connection is the base, not the one passed in, so that unsaved edits in the
    // caller's copy are not saved along with the key's removal.
    const auto stored = findAiConnection(settings.current(), connection.id);
    AiConnection withoutKey = stored.value_or(connection);
    withoutKey.keySavedAt.reset();
    co_await settings.saveSettings(withConnection(settings.current(), withoutKey));
}

// An empty model is shown as the default model's text. 1234 ms becomes "1.23"; QString::number
// writes a decimal point whatever the locale.
QString roleAnswerText(const QString &model, std::chrono::milliseconds elapsed)
{
    return aiText("settings.ai.answers",
                  {{QStringLiteral("model"), model.isEmpty() ? aiText("settings.ai.defaultModel") : model},
                   {QStringLiteral("seconds"), QString::number(double(elapsed.count()) / 1000.0, 'f', 2)}});
}

QCoro::Task<AiCheckResult> pingRoleConnection(AiGateway &gateway, EAiRole role)
{
    const AppSettings settings = gateway.settings();
    const auto choice = aiConnectionForRole(settings, role);
    if (!choice)
        throw AiError(AiErrorKind::off, aiText("errors.ai.off"));
    // Dereferenced without a check: this relies on aiConnectionForRole returning only choices
    // whose connection is in the same settings, hence the one snapshot for both calls.
    const AiConnection connection = *findAiConnection(settings, choice->connectionId);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const AiAnswer answer = co_await askAiRole(gateway, settings, *choice, pingRequest());
    // A missing "ok", one that is not a boolean and a false one all count as a wrong answer. The
    // type is tested before get<bool>(), which throws on other types.
    const auto ok = answer.reply.find("ok");
    if (ok == answer.reply.end() || !ok->is_boolean() || !ok->get<bool>())
        throw AiError(AiErrorKind::badAnswer,
                      aiText("errors.ai.wrongAnswer", {{QStringLiteral("connection"), connection.name}}));
    gateway.markAnswering(connection.id);
    const std::chrono::milliseconds elapsed(stopwatch.elapsed());
    co_return AiCheckResult{roleAnswerText(choice->model, elapsed), false, elapsed};
}

QCoro::Task<AiCheckResult> checkRoleConnection(AiGateway &gateway, EAiRole role)
{
    const AppSettings settings = gateway.settings();
    const auto choice = aiConnectionForRole(settings, role);
    AiCheckResult result;
    // Whatever the service did once asked (answered, answered wrongly, failed) is the
    // connection's result as much as the role's, so the two badges never disagree; a
    // check that asked nothing (no model, AI off, stopped) leaves the connection alone.
    bool asked = true;
    try {
        result = co_await pingRoleConnection(gateway, role);
    } catch (const AiError &error) {
        result = {error.message(), true, std::nullopt};
        asked = error.kind() != AiErrorKind::noModel && error.kind() != AiErrorKind::stopped &&
            error.kind() != AiErrorKind::off;
    }
    // Without a choice the ping ended with the "off" error and there is nothing to record it for.
    // Otherwise the result belongs to the choice read before the ping, even if the settings
    // changed while it ran.
    if (choice) {
        const AiConnection connection = *findAiConnection(settings, choice->connectionId);
        gateway.recordRoleCheck(role, result, connection, *choice);
        if (asked)
            gateway.recordConnectionCheck(connection, result);
    }
    co_return result;
}

} // namespace quorvel
