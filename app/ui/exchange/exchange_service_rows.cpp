#include "app/ui/exchange/exchange_service_rows.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/exchange/data_section.h"
#include "app/ui/exchange/number_columns_ai.h"

namespace quorvel {

namespace {
constexpr int numberColumnReaderRow = 111;
}

void addExchangeRows(ServiceSeeds &seeds)
{
    // None while the AI is not ready: the numbers dialog then offers no AI reading.
    seeds.areaRows[numberColumnReaderRow] = [](ServiceContainer &c) {
        c.registerFactory<NumberColumnReader>([](ServiceContainer &c) -> std::shared_ptr<NumberColumnReader> {
            AiGateway *gateway = c.find<AiGateway>();
            SettingsStore *settings = c.find<SettingsStore>();
            if (!gateway || !settings || !isAiReadyFor(settings->current(), AiPurpose::smart))
                return nullptr;
            return std::make_shared<NumberColumnReader>(
                [gateway](AiJsonRequest request) { return askAiJson(*gateway, std::move(request)); });
        });
    };
    settingsSectionRegistry().registerSection(ESettingsSection::data, &dataSettingsSection);
}

} // namespace quorvel
