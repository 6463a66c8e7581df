#include "app/ai/chat/paid_stores.h"

#include "app/ai/actions/module_lookups.h"
#include "app/sources/markets/market_tables.h"

#include <nlohmann/json.hpp>

namespace quorvel {

std::set<EStore> paidSourceStoresOf(const ModuleManager &modules, const AppSettings &settings)
{
    const std::vector<DataKind> kinds = enumMembers<DataKind>();
    const QStringList tools = storeToolNames(std::set<DataKind>(kinds.begin(), kinds.end()));
    std::set<EStore> paid;
    for (EStore store : enumMembers<EStore>()) {
        for (const Market &market : marketsOfStore(store)) {
            const ToolArgs arguments{{"market", market.code.toStdString()}, {"store", enumName(store).toStdString()}};
            for (const QString &tool : tools) {
                try {
                    if (!paidSourcesOfCall(modules, settings, tool, arguments).isEmpty())
                        paid.insert(store);
                } catch (const std::exception &) {
                    // A market a reader refuses asks no source.
                }
                if (paid.contains(store))
                    break;
            }
            if (paid.contains(store))
                break;
        }
    }
    return paid;
}

} // namespace quorvel
