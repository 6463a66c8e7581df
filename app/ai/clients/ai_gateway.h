#pragma once

#include "app/ai/clients/ai_request.h"
#include "app/core/settings/app_settings.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>

#include <functional>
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
    // Stores the key (an empty one deletes it) and drops the connection's client.
    QCoro::Task<void> saveConnectionKey(QString connectionId, QString key);
    QCoro::Task<std::vector<AiModelEntry>> listModelsOf(AiConnection connection);

    // Connections whose failure the fallback answered; one notice each until they answer again.
    bool isFailing(const QString &connectionId) const { return m_failing.contains(connectionId); }
    void markFailing(const AiConnection &connection, const AiConnection &fallback, const QString &error);
    void markAnswering(const QString &connectionId) { m_failing.remove(connectionId); }

signals:
    void notice(const QString &text);

private:
    QCoro::Task<std::optional<QString>> keyOfConnection(const AiConnection &connection);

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
    AgentClientFactory m_agentClients;
};

std::optional<AiConnection> findAiConnection(const AppSettings &settings, const QString &id);
// The role that serves a purpose: none in the manual mode or without a usable smart role.
std::optional<AiRoleChoice> aiConnectionFor(const AppSettings &settings, AiPurpose purpose);
// Asks one role's connection with its model and the effort the service offers.
QCoro::Task<AiAnswer> askAiRole(AiGateway &gateway, AppSettings settings, AiRoleChoice choice, AiRequest request,
                                CancelHandle cancel = nullptr);
// Asks the role of the request's purpose, the fallback role once when it fails.
QCoro::Task<AiJson> askAi(AiGateway &gateway, AiRequest request, CancelHandle cancel = nullptr);

} // namespace quorvel
