/*
 * Carries an AI request from the settings to a provider's client and back. askAi picks the
 * connection for the request's purpose, askAiRole gets its client from the gateway, and an AiError
 * on the first choice may lead to one more try on the fallback. The gateway keeps keys, clients,
 * model lists and check results by connection id, and dropConnectionCaches clears them together.
 * The free functions in the middle only read AppSettings and decide which connection applies and
 * whether it is usable.
 */
#include "app/ai/clients/ai_gateway.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/clients/anthropic_client.h"
#include "app/ai/clients/gemini_client.h"
#include "app/ai/clients/lm_studio_client.h"
#include "app/ai/clients/ollama_client.h"
#include "app/ai/clients/openai_style_client.h"
#include "app/core/secrets/credential_store.h"

#include <QPromise>
#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

AiError offError()
{
    return AiError(AiErrorKind::off, aiText("errors.ai.off"));
}

} // namespace

AiGateway::AiGateway(SettingsSource settings, CredentialStore *credentials, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_credentials(credentials)
{
    // Qt then follows no redirect by itself: the client gets the redirect response as the reply,
    // and no second request goes to the new address.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

AiGateway::~AiGateway() = default;

// The cheap answers come first: a connection without keySavedAt never touches the credential
// store, and a key read once is served from memory. A key the store does not have is not
// remembered, so the next call reads again.
QCoro::Task<std::optional<QString>> AiGateway::savedConnectionKey(AiConnection connection)
{
    if (!connection.keySavedAt)
        co_return std::nullopt;
    if (const auto cached = m_keys.constFind(connection.id); cached != m_keys.constEnd())
        co_return *cached;
    if (!m_credentials)
        co_return std::nullopt;
    std::optional<QString> key;
    QString failure;
    try {
        key = co_await m_credentials->readSplitSecret(CredentialStore::aiKeyName(connection.id));
    } catch (const CredentialStoreError &error) {
        failure = error.message();
    }
    // The store's error is turned into an AiError, the type that askAi catches, so an unreadable
    // key can still lead to the fallback connection.
    if (!failure.isEmpty())
        throw AiError(AiErrorKind::noKey, failure);
    if (key)
        m_keys.insert(connection.id, *key);
    co_return key;
}

// A cached client is reused only while the whole connection compares equal to the one it was built
// from. Editing its address, name or context therefore builds a new client under the same id.
QCoro::Task<std::shared_ptr<AiClient>> AiGateway::aiClientFor(AiConnection connection)
{
    if (const auto cached = m_clients.constFind(connection.id);
        cached != m_clients.constEnd() && cached->connection == connection)
        co_return cached->client;
    const std::optional<QString> key = co_await savedConnectionKey(connection);
    auto client = createAiClient(connection, key);
    m_clients.insert(connection.id, {connection, client});
    co_return client;
}

// The checks run before the switch, so a missing key or address is reported without any request
// being made.
std::shared_ptr<AiClient> AiGateway::createAiClient(const AiConnection &connection, const std::optional<QString> &key)
{
    const QString base = connectionBaseAddress(connection);
    const EAiKind kind = aiKindOf(connection.service);
    const std::pair<QString, QString> name{QStringLiteral("connection"), connection.name};
    // Only hosted services must have a key. otherService is exempt, and local services and agents
    // pass with none.
    if (kind == EAiKind::service && connection.service != EAiService::otherService && (!key || key->isEmpty()))
        throw AiError(AiErrorKind::noKey, aiText("errors.ai.noKey", {name}));
    // Agents are exempt because they are not built from a base address.
    if (kind != EAiKind::agent && base.isEmpty())
        throw AiError(AiErrorKind::offline, aiText("errors.ai.noAddress", {name}));
    switch (connection.service) {
    case EAiService::anthropic:
        return std::make_shared<AnthropicClient>(&m_network, connection.name, base, key);
    case EAiService::gemini:
        return std::make_shared<GeminiClient>(&m_network, connection.name, base, key);
    case EAiService::ollama:
        return std::make_shared<OllamaClient>(&m_network, connection.name, base, connection.context);
    case EAiService::lmStudio:
        return std::make_shared<LmStudioClient>(&m_network, connection.name, base, connection.context, key);
    case EAiService::otherLocal:
        return std::make_shared<OpenAiStyleClient>(&m_network, connection.name, base, key,
                                                   OpenAiStyleClient::Options{false, AiJsonMode::schema, 600});
    case EAiService::openAi:
    case EAiService::openRouter:
    case EAiService::groq:
    case EAiService::deepSeek:
    case EAiService::xAi:
    case EAiService::otherService:
        return std::make_shared<OpenAiStyleClient>(
            &m_network, connection.name, base, key,
            OpenAiStyleClient::Options{
                connection.service == EAiService::openRouter,
                connection.service == EAiService::deepSeek ? AiJsonMode::object : AiJsonMode::schema, 300});
    // Services not named above are left to the agent factory, and count as not installed when no
    // factory is set.
    default:
        if (m_agentClients)
            return m_agentClients(connection);
        throw AiError(AiErrorKind::notInstalled, aiText("errors.ai.notInstalled", {name}));
    }
}

// The store is written first: if that throws, the cached key and client stay as they were.
// Removing the client makes the next aiClientFor build one with the new key. Without a credential
// store the key lives only in memory.
QCoro::Task<void> AiGateway::saveConnectionKey(QString connectionId, QString key)
{
    if (m_credentials)
        co_await m_credentials->storeSecret(CredentialStore::aiKeyName(connectionId), key);
    m_keys.insert(connectionId, key);
    m_clients.remove(connectionId);
}

// The caches are dropped only after the store has deleted the key; an exception there leaves them
// in place.
QCoro::Task<void> AiGateway::deleteConnectionKey(QString connectionId)
{
    if (m_credentials)
        co_await m_credentials->deleteSecret(CredentialStore::aiKeyName(connectionId));
    dropConnectionCaches(connectionId);
}

QCoro::Task<std::vector<AiModelEntry>> AiGateway::listModelsOf(AiConnection connection)
{
    auto client = co_await aiClientFor(connection);
    co_return co_await client->listModels();
}

// Callers asking for the same unchanged connection share one listing: the first starts it, the
// others await its future. The list is then kept until the connection changes, its caches are
// dropped or the listing fails. An AiError becomes an empty list, so callers cannot tell it from a
// service without models.
QCoro::Task<std::vector<AiModelEntry>> AiGateway::modelsOfConnection(AiConnection connection)
{
    if (const auto kept = m_models.constFind(connection.id);
        kept != m_models.constEnd() && kept->connection == connection)
        co_return co_await kept->models;
    auto promise = std::make_shared<QPromise<std::vector<AiModelEntry>>>();
    QFuture<std::vector<AiModelEntry>> future = promise->future();
    promise->start();
    const quint64 listing = ++m_listings;
    // The entry must be in place before the first co_await below, or a second caller arriving
    // meanwhile would start its own listing.
    m_models.insert(connection.id, {connection, future, listing});
    std::vector<AiModelEntry> models;
    bool listed = false;
    try {
        models = co_await listModelsOf(connection);
        listed = true;
    } catch (const AiError &) {
    }
    // A failure is not kept, so the next caller asks again.
    if (!listed) {
        // The entry is looked up again because the map may have changed during the wait. The
        // listing number protects a newer entry: if listing 1 fails after an edited connection
        // started listing 2, the numbers differ and entry 2 stays.
        if (const auto kept = m_models.constFind(connection.id);
            kept != m_models.constEnd() && kept->listing == listing)
            m_models.remove(connection.id);
    }
    // Finishing the promise releases the callers waiting on the shared future, and it happens
    // after a failed listing too.
    promise->addResult(models);
    promise->finish();
    co_return models;
}

void AiGateway::recordConnectionCheck(const AiConnection &connection, const AiCheckResult &result)
{
    m_connectionChecks.insert(connection.id, {result, connection});
    emit checksChanged();
}

// The connection and choice are stored beside the result, so a reader can compare them with the
// current settings and see whether the check still applies.
void AiGateway::recordRoleCheck(EAiRole role, const AiCheckResult &result, const AiConnection &connection,
                                const AiRoleChoice &choice)
{
    m_roleChecks[role] = {result, connection, choice};
    emit checksChanged();
}

std::optional<AiGateway::ConnectionCheck> AiGateway::connectionCheck(const QString &connectionId) const
{
    const auto found = m_connectionChecks.constFind(connectionId);
    return found == m_connectionChecks.constEnd() ? std::nullopt : std::optional<ConnectionCheck>(*found);
}

std::optional<AiGateway::RoleCheck> AiGateway::roleCheck(EAiRole role) const
{
    const auto found = m_roleChecks.find(role);
    return found == m_roleChecks.end() ? std::nullopt : std::optional<RoleCheck>(found->second);
}

// Forgets what is held in memory for this id, leaving the credential store alone. Role checks are
// kept by role, so they stay.
void AiGateway::dropConnectionCaches(const QString &connectionId)
{
    m_keys.remove(connectionId);
    m_clients.remove(connectionId);
    m_models.remove(connectionId);
    m_failing.remove(connectionId);
    // remove() returns how many entries went, so listeners are notified only if a check result
    // really disappeared.
    if (m_connectionChecks.remove(connectionId) > 0)
        emit checksChanged();
}

// The notice is shown once per failing connection: while its id is in m_failing, further failures
// stay silent. Dropping the connection's caches also clears the id.
void AiGateway::markFailing(const AiConnection &connection, const AiConnection &fallback, const QString &error)
{
    if (m_failing.contains(connection.id))
        return;
    m_failing.insert(connection.id);
    emit notice(aiText("tasks.aiFallback",
                       {{QStringLiteral("fallback"), fallback.name},
                        {QStringLiteral("main"), connection.name},
                        {QStringLiteral("error"), error}}));
}

// Returns a copy, so the result does not depend on the settings object staying alive.
std::optional<AiConnection> findAiConnection(const AppSettings &settings, const QString &id)
{
    for (const AiConnection &connection : settings.aiConnections)
        if (connection.id == id)
            return connection;
    return std::nullopt;
}

// Gives nullopt when AI is off for this purpose. A choice counts only if its connection still
// exists in the settings, so a returned choice can be resolved with findAiConnection on the same
// settings.
std::optional<AiRoleChoice> aiConnectionFor(const AppSettings &settings, AiPurpose purpose)
{
    if (settings.aiMode == EAiMode::manual)
        return std::nullopt;
    const auto usable = [&settings](const std::optional<AiRoleChoice> &choice) {
        return choice && findAiConnection(settings, choice->connectionId);
    };
    // The smart choice is required for translation as well: a valid translation choice alone still
    // gives nullopt.
    if (!usable(settings.aiSmart))
        return std::nullopt;
    // A translation choice that is unset or points to a removed connection falls through to the
    // smart one.
    if (purpose == AiPurpose::translation && usable(settings.aiTranslation))
        return settings.aiTranslation;
    return settings.aiSmart;
}

bool hasSmartAiConnection(const AppSettings &settings)
{
    return aiConnectionFor(settings, AiPurpose::smart).has_value();
}

// Judges from the settings alone and contacts nothing: for hosted services it looks at keySavedAt,
// not at the key. The exemption of otherService must match the key check in createAiClient.
bool isAiReadyFor(const AppSettings &settings, AiPurpose purpose)
{
    const auto choice = aiConnectionFor(settings, purpose);
    if (!choice)
        return false;
    const auto connection = findAiConnection(settings, choice->connectionId);
    if (!connection)
        return false;
    const bool needsKey =
        aiKindOf(connection->service) == EAiKind::service && connection->service != EAiService::otherService;
    return !needsKey || connection->keySavedAt.has_value();
}

// False also when there is no usable choice, so true means precisely that a connection is there
// and its model is missing. A name made of spaces counts as missing.
bool lacksNeededModel(const AppSettings &settings, AiPurpose purpose)
{
    const auto choice = aiConnectionFor(settings, purpose);
    const auto connection = choice ? findAiConnection(settings, choice->connectionId) : std::nullopt;
    return connection && serviceNeedsModel(connection->service) && choice->model.trimmed().isEmpty();
}

// Every role other than translation is asked as smart.
AiRequest aiRequestOf(const AiJsonRequest &request)
{
    AiRequest asked;
    asked.purpose = request.role == EAiRole::translation ? AiPurpose::translation : AiPurpose::smart;
    asked.system = request.systemText;
    asked.user = request.userText;
    asked.schemaName = request.schemaName;
    asked.schema = request.schema;
    return asked;
}

QCoro::Task<AiJson> askAiJson(AiGateway &gateway, AiJsonRequest request, CancelHandle cancel)
{
    AiRequest asked = aiRequestOf(request);
    auto asking = askAi(gateway, std::move(asked), std::move(cancel));
    co_return co_await asking;
}

// Makes a single attempt with exactly the given choice; the fallback is the business of askAi. The
// connection is looked up again and may be gone when a caller passes a choice that was not
// resolved first.
QCoro::Task<AiAnswer> askAiRole(AiGateway &gateway, AppSettings settings, AiRoleChoice choice, AiRequest request,
                                CancelHandle cancel)
{
    const auto connection = findAiConnection(settings, choice.connectionId);
    if (!connection)
        throw offError();
    auto client = co_await gateway.aiClientFor(*connection);
    co_return co_await client->answer(std::move(request), std::move(cancel),
                                      effortForProvider(connection->service, choice.effort), choice.model);
}

// One copy of the settings serves both attempts, so a change made during the wait cannot mix old
// and new choices. Only an AiError leads to the fallback; other exceptions go straight to the
// caller.
QCoro::Task<AiJson> askAi(AiGateway &gateway, AiRequest request, CancelHandle cancel)
{
    const AppSettings settings = gateway.settings();
    const auto choice = aiConnectionFor(settings, request.purpose);
    if (!choice)
        throw offError();
    // The error is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the fallback has to be awaited.
    std::optional<AiError> first;
    try {
        // The request is passed as a copy, not moved, since the fallback may need it again.
        AiAnswer answer = co_await askAiRole(gateway, settings, *choice, request, cancel);
        gateway.markAnswering(choice->connectionId);
        co_return std::move(answer.reply);
    } catch (const AiError &error) {
        first = error;
    }
    // A cancelled token counts as a stop even when the client reported another kind of error, so
    // no second request starts after the user gave up.
    const bool stopped = first->kind() == AiErrorKind::stopped || (cancel && cancel->isCancelled());
    const auto fallback = settings.aiFallback;
    const auto fallbackConnection = fallback ? findAiConnection(settings, fallback->connectionId) : std::nullopt;
    // Without a fallback, or with one equal to the first choice, the original error goes out
    // unchanged. The same connection with a different model or effort is still worth a try if the
    // choices compare unequal.
    if (stopped || !fallbackConnection || *fallback == *choice)
        throw *first;
    // The dereference holds because aiConnectionFor returned this choice only after finding its
    // connection in the same settings.
    gateway.markFailing(*findAiConnection(settings, choice->connectionId), *fallbackConnection, first->message());
    std::optional<AiError> second;
    try {
        AiAnswer answer = co_await askAiRole(gateway, settings, *fallback, request, cancel);
        co_return std::move(answer.reply);
    } catch (const AiError &error) {
        second = error;
    }
    // A stop during the fallback is passed on as it is, not wrapped as a double failure.
    if (second->kind() == AiErrorKind::stopped)
        throw *second;
    // The error takes its kind from the fallback's failure, while the text names both. If the
    // first timed out and the second was limited, the kind is limited.
    throw AiError(
        second->kind(),
        aiText("errors.ai.fallbackFailed",
               {{QStringLiteral("error"), first->message()}, {QStringLiteral("fallbackError"), second->message()}}));
}

} // namespace quorvel
