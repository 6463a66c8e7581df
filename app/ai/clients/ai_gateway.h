#pragma once

#include "app/ai/clients/ai_check_result.h"
#include "app/ai/clients/ai_request.h"
#include "app/core/records/ai_json_request.h"
#include "app/core/settings/app_settings.h"

#include <QFuture>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

namespace quorvel {

class CredentialStore;

// The one way of the app to its AI connections: a client per connection,
// rebuilt when the connection or its key changes.
class AiGateway : public QObject
{
    Q_OBJECT

public:
    using SettingsSource = std::function<AppSettings()>;
    // The credential store is not owned; none reads no keys.
    AiGateway(SettingsSource settings, CredentialStore *credentials, QObject *parent = nullptr);
    ~AiGateway() override;

    AppSettings settings() const { return m_settings(); }

    // Makes the clients of agent connections (the agents stand above this layer).
    using AgentClientFactory = std::function<std::shared_ptr<AiClient>(const AiConnection &)>;
    void setAgentClientFactory(AgentClientFactory factory) { m_agentClients = std::move(factory); }

    // The cached client while the connection is unchanged, else a new one. Fails with AiError.
    QCoro::Task<std::shared_ptr<AiClient>> aiClientFor(AiConnection connection);
    // A new client for the connection with that key; AiError when it cannot work.
    std::shared_ptr<AiClient> createAiClient(const AiConnection &connection, const std::optional<QString> &key);
    // The connection's saved key, read once from the credential store and kept; none
    // without a key time or when the store has no entry (a miss is not kept). A failing
    // store is AiError noKey.
    QCoro::Task<std::optional<QString>> savedConnectionKey(AiConnection connection);
    // Stores the key (an empty one deletes it) and drops the connection's client.
    QCoro::Task<void> saveConnectionKey(QString connectionId, QString key);
    // Deletes the stored key and everything kept for the connection.
    QCoro::Task<void> deleteConnectionKey(QString connectionId);
    // The client's list, uncached.
    QCoro::Task<std::vector<AiModelEntry>> listModelsOf(AiConnection connection);
    // The list kept while the connection is unchanged; callers asking at once share one
    // listing. A failed listing gives an empty list and is not kept.
    QCoro::Task<std::vector<AiModelEntry>> modelsOfConnection(AiConnection connection);

    // The last checks, for the screens' badges.
    struct ConnectionCheck
    {
        AiCheckResult result;
        AiConnection connection; // as it was checked
    };
    struct RoleCheck
    {
        AiCheckResult result;
        AiConnection connection;
        AiRoleChoice choice;
    };
    void recordConnectionCheck(const AiConnection &connection, const AiCheckResult &result);
    void recordRoleCheck(EAiRole role, const AiCheckResult &result, const AiConnection &connection,
                         const AiRoleChoice &choice);
    std::optional<ConnectionCheck> connectionCheck(const QString &connectionId) const;
    std::optional<RoleCheck> roleCheck(EAiRole role) const;
    // Forgets the connection's key, client, model list, failure mark and check result.
    void dropConnectionCaches(const QString &connectionId);

    // Connections whose failure the fallback answered; one notice each until they answer again.
    bool isFailing(const QString &connectionId) const { return m_failing.contains(connectionId); }
    void markFailing(const AiConnection &connection, const AiConnection &fallback, const QString &error);
    void markAnswering(const QString &connectionId) { m_failing.remove(connectionId); }

signals:
    void notice(const QString &text);
    // A check result was stored or dropped.
    void checksChanged();

private:
    struct CachedClient
    {
        AiConnection connection;
        std::shared_ptr<AiClient> client;
    };
    SettingsSource m_settings;
    CredentialStore *m_credentials;
    QNetworkAccessManager m_network;
    QHash<QString, CachedClient> m_clients;
    QHash<QString, QString> m_keys;
    QSet<QString> m_failing;
    struct ModelListing
    {
        AiConnection connection;
        QFuture<std::vector<AiModelEntry>> models;
        quint64 listing = 0;
    };
    quint64 m_listings = 0;
    QHash<QString, ModelListing> m_models;
    QHash<QString, ConnectionCheck> m_connectionChecks;
    std::map<EAiRole, RoleCheck> m_roleChecks;
    AgentClientFactory m_agentClients;
};

std::optional<AiConnection> findAiConnection(const AppSettings &settings, const QString &id);
// The role that serves a purpose: none in the manual mode or without a usable smart role.
std::optional<AiRoleChoice> aiConnectionFor(const AppSettings &settings, AiPurpose purpose);
// Whether the settings give the smart role a connection.
bool hasSmartAiConnection(const AppSettings &settings);
// Whether AI can be used for the purpose: AI is on, the purpose has a connection, and it
// needs no key (local services, agents, another service) or has one saved.
bool isAiReadyFor(const AppSettings &settings, AiPurpose purpose);
// The purpose has a connection that answers only for a named model, and its role names
// none: asking would be refused before any request, so callers say so instead.
bool lacksNeededModel(const AppSettings &settings, AiPurpose purpose);
// The question of the keyword and idea work as the gateway sends it; the fallback role
// asks as the smart one.
AiRequest aiRequestOf(const AiJsonRequest &request);
// Asks the role of the request's purpose, the fallback role once when it fails.
QCoro::Task<AiJson> askAiJson(AiGateway &gateway, AiJsonRequest request, CancelHandle cancel = nullptr);
// Asks one role's connection with its model and the effort the service offers.
QCoro::Task<AiAnswer> askAiRole(AiGateway &gateway, AppSettings settings, AiRoleChoice choice, AiRequest request,
                                CancelHandle cancel = nullptr);
// Asks the role of the request's purpose, the fallback role once when it fails.
QCoro::Task<AiJson> askAi(AiGateway &gateway, AiRequest request, CancelHandle cancel = nullptr);

} // namespace quorvel
