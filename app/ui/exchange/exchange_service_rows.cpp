#include "app/ui/exchange/exchange_service_rows.h"

#include "app/ui/exchange/data_section.h"

namespace quorvel {

void addExchangeRows(ServiceSeeds &)
{
    settingsSectionRegistry().registerSection(ESettingsSection::data, &dataSettingsSection);
}

} // namespace quorvel
