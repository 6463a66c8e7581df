/*
 * Puts a factory for each small AI settings service at a fixed row of the seeds. addAiSettingsRows
 * only stores lambdas; the gateway and the settings store are resolved when a factory runs,
 * through gatewayOf and settingsOf, so both must be in the container by then.
 */
#include "app/ai/registration/ai_settings_rows.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/settings/ai_use_cases.h"

#include <QNetworkAccessManager>

namespace quorvel {

namespace {

// Rows of the list, by position.
enum Row {
    // The enum is unscoped so that its names convert to factoryRow's int. Values must differ:
    // factoryRow assigns to areaRows[row], and a second assignment to a row would replace the
    // first.
    aiSettingsRow = 23,
    aiServiceRow = 112,
    connectionModelsRow = 113,
    detectLocalRow = 114,
    serviceStreamRow = 115,
    smartReadinessRow = 130,
    connectWithKeyRow = 139,
    connectionMarkRow = 140,
    connectionRemoveRow = 141,
    connectionTestRow = 142,
    roleCheckRow = 143,
    aiOffRow = 170,
    connectionBundleRow = 181,
};

using Container = ServiceContainer;

// Both lambdas capture make by value, because they are kept after factoryRow has returned. make
// gives a T by value and make_shared moves it to the heap, so T must be movable or copyable.
template <typename T, typename Make>
void factoryRow(ServiceSeeds &seeds, int row, Make make)
{
    seeds.areaRows[row] = [make](Container &c) {
        c.registerFactory<T>([make](Container &c) { return std::make_shared<T>(make(c)); });
    };
}

AiGateway &gatewayOf(Container &c)
{
    return c.resolve<AiGateway>();
}

SettingsStore &settingsOf(Container &c)
{
    return c.resolve<SettingsStore>();
}

// Takes a container it does not use so that it fits as the make function of its own row; the
// bundle calls it too. Each call creates a separate network manager.
DetectLocalAiUseCase detectOf(Container &)
{
    return DetectLocalAiUseCase{std::make_shared<QNetworkAccessManager>()};
}

} // namespace

void addAiSettingsRows(ServiceSeeds &seeds)
{
    factoryRow<SaveAiConnectionUseCase>(seeds, aiSettingsRow, [](Container &c) {
        return SaveAiConnectionUseCase{gatewayOf(c), settingsOf(c)};
    });
    factoryRow<AiServiceUseCase>(seeds, aiServiceRow, [](Container &c) { return AiServiceUseCase{gatewayOf(c)}; });
    factoryRow<AiConnectionModelsUseCase>(seeds, connectionModelsRow,
                                          [](Container &c) { return AiConnectionModelsUseCase{gatewayOf(c)}; });
    factoryRow<DetectLocalAiUseCase>(seeds, detectLocalRow, &detectOf);
    factoryRow<AiServiceStreamUseCase>(seeds, serviceStreamRow,
                                       [](Container &c) { return AiServiceStreamUseCase{gatewayOf(c)}; });
    factoryRow<SmartRoleReadinessUseCase>(seeds, smartReadinessRow,
                                          [](Container &c) { return SmartRoleReadinessUseCase{settingsOf(c)}; });
    factoryRow<ConnectAiWithKeyUseCase>(seeds, connectWithKeyRow, [](Container &c) {
        return ConnectAiWithKeyUseCase{gatewayOf(c), settingsOf(c)};
    });
    factoryRow<MarkAiConnectionUseCase>(seeds, connectionMarkRow,
                                        [](Container &c) { return MarkAiConnectionUseCase{gatewayOf(c)}; });
    factoryRow<RemoveAiConnectionUseCase>(seeds, connectionRemoveRow, [](Container &c) {
        return RemoveAiConnectionUseCase{gatewayOf(c), settingsOf(c)};
    });
    factoryRow<TestAiConnectionUseCase>(seeds, connectionTestRow,
                                        [](Container &c) { return TestAiConnectionUseCase{gatewayOf(c)}; });
    factoryRow<CheckAiRoleUseCase>(seeds, roleCheckRow, [](Container &c) { return CheckAiRoleUseCase{gatewayOf(c)}; });
    factoryRow<AiOffChoiceUseCase>(seeds, aiOffRow, [](Container &c) { return AiOffChoiceUseCase{settingsOf(c)}; });
    // The bundle is built directly from the gateway and the settings, not from the rows above, so
    // a constructor change there must be repeated here. The inner braces follow the order of the
    // bundle's members.
    factoryRow<AiConnectionUseCases>(seeds, connectionBundleRow, [](Container &c) {
        AiGateway &gateway = gatewayOf(c);
        SettingsStore &settings = settingsOf(c);
        return AiConnectionUseCases{{gateway, settings}, {gateway}, {gateway, settings}, {gateway}, {gateway},
                                    detectOf(c),         {gateway}};
    });
}

} // namespace quorvel
