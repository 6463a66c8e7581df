/*
 * Callable objects that each carry out one operation on the gateway, the settings store or the
 * network, keeping only the references or shared pointer they were built with. Most just forward
 * their arguments and hand back the inner task, so results and failures reach the caller
 * unchanged. The gateway and store are held by reference and must outlive these objects.
 */
#include "app/ai/settings/ai_use_cases.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/local_ai_detection.h"
#include "app/ai/settings/onboarding_ai.h"
#include "app/core/settings/settings_store.h"

#include <QNetworkAccessManager>

namespace quorvel {

QCoro::Task<void> SaveAiConnectionUseCase::operator()(AiConnection connection, QString key,
                                                      std::optional<AiCheckResult> check) const
{
    return saveAiConnection(gateway, settings, std::move(connection), std::move(key), std::move(check));
}

QCoro::Task<std::vector<AiModelEntry>> AiConnectionModelsUseCase::operator()(AiConnection connection) const
{
    return gateway.modelsOfConnection(std::move(connection));
}

QCoro::Task<std::vector<EAiService>> DetectLocalAiUseCase::operator()() const
{
    // The pointer is dereferenced here, so the object must be built with a network manager.
    return detectLocalAiProviders(*network);
}

QMetaObject::Connection AiServiceStreamUseCase::operator()(QObject *context, std::function<void()> onChange) const
{
    // Passing context as the receiver makes Qt drop the connection when that object is destroyed;
    // the returned handle allows an earlier disconnect.
    return QObject::connect(&gateway, &AiGateway::checksChanged, context, std::move(onChange));
}

bool SmartRoleReadinessUseCase::operator()() const
{
    return aiConnectionFor(settings.current(), AiPurpose::smart).has_value();
}

QCoro::Task<AiConnection> ConnectAiWithKeyUseCase::operator()(EAiService service, QString key) const
{
    return connectSmartAiService(gateway, settings, service, std::move(key));
}

void MarkAiConnectionUseCase::operator()(const AiConnection &connection, const AiCheckResult &result) const
{
    gateway.recordConnectionCheck(connection, result);
}

QCoro::Task<void> RemoveAiConnectionUseCase::operator()(AiConnection connection) const
{
    return removeAiConnection(gateway, settings, std::move(connection));
}

QCoro::Task<AiCheckResult> TestAiConnectionUseCase::operator()(AiConnection connection, QString typedKey) const
{
    return checkAiConnection(gateway, std::move(connection), std::move(typedKey));
}

QCoro::Task<AiCheckResult> CheckAiRoleUseCase::operator()(EAiRole role) const
{
    return checkRoleConnection(gateway, role);
}

QCoro::Task<void> AiOffChoiceUseCase::operator()() const
{
    // Changing only the mode on a copy keeps the connections and role choices for a later return
    // to AI.
    AppSettings next = settings.current();
    next.aiMode = EAiMode::manual;
    co_await settings.saveSettings(next);
}

} // namespace quorvel
