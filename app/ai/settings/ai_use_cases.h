#pragma once

// The small services the container makes for the screens and the first-run guide,
// each one operation over the gateway and the settings store.

#include "app/ai/clients/ai_check_result.h"
#include "app/ai/clients/ai_request.h"
#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <QMetaObject>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QObject;

namespace quorvel {

class AiGateway;
class SettingsStore;

// Stores a connection with its key.
struct SaveAiConnectionUseCase
{
    AiGateway &gateway;
    SettingsStore &settings;
    QCoro::Task<void> operator()(AiConnection connection, QString key = {},
                                 std::optional<AiCheckResult> check = std::nullopt) const;
};

// The gateway itself, for the screens that ask it directly.
struct AiServiceUseCase
{
    AiGateway &gateway;
    AiGateway &operator()() const { return gateway; }
};

// A connection's models, kept while it is unchanged.
struct AiConnectionModelsUseCase
{
    AiGateway &gateway;
    QCoro::Task<std::vector<AiModelEntry>> operator()(AiConnection connection) const;
};

struct DetectLocalAiUseCase
{
    std::shared_ptr<QNetworkAccessManager> network;
    QCoro::Task<std::vector<EAiService>> operator()() const;
};

// Calls back whenever a check result is stored or dropped, while the context lives.
struct AiServiceStreamUseCase
{
    AiGateway &gateway;
    QMetaObject::Connection operator()(QObject *context, std::function<void()> onChange) const;
};

// Whether AI requests have a smart role to go to.
struct SmartRoleReadinessUseCase
{
    SettingsStore &settings;
    bool operator()() const;
};

// The first-run guide's connection of a service as the smart role.
struct ConnectAiWithKeyUseCase
{
    AiGateway &gateway;
    SettingsStore &settings;
    QCoro::Task<AiConnection> operator()(EAiService service, QString key = {}) const;
};

// Keeps a check result for a connection, for its badge.
struct MarkAiConnectionUseCase
{
    AiGateway &gateway;
    void operator()(const AiConnection &connection, const AiCheckResult &result) const;
};

struct RemoveAiConnectionUseCase
{
    AiGateway &gateway;
    SettingsStore &settings;
    QCoro::Task<void> operator()(AiConnection connection) const;
};

// The editor's check with the typed key.
struct TestAiConnectionUseCase
{
    AiGateway &gateway;
    QCoro::Task<AiCheckResult> operator()(AiConnection connection, QString typedKey) const;
};

// The ping of a role.
struct CheckAiRoleUseCase
{
    AiGateway &gateway;
    QCoro::Task<AiCheckResult> operator()(EAiRole role) const;
};

// "Go on without AI": the settings in the manual mode.
struct AiOffChoiceUseCase
{
    SettingsStore &settings;
    QCoro::Task<void> operator()() const;
};

// What the guide's AI step takes, in one.
struct AiConnectionUseCases
{
    ConnectAiWithKeyUseCase connect;
    MarkAiConnectionUseCase mark;
    RemoveAiConnectionUseCase remove;
    TestAiConnectionUseCase test;
    CheckAiRoleUseCase check;
    DetectLocalAiUseCase detect;
    AiConnectionModelsUseCase models;
};

} // namespace quorvel
