#include "app/ai/chat/paid_stores.h"

#include "app/ai/actions/module_lookups.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/source_routing.h"

namespace quorvel {

std::set<EStore> paidSourceStoresOf(const ModuleManager &modules, const AppSettings &settings)
{
    // A store is paid when the source routed for one of its markets and one of the store
    // actions comes from a module that spends. The modules that spend are found once, and
    // the routes are asked with the market itself, not through an action's arguments:
    // the start-up asks this for every market of every store.
    const std::set<QString> spending = paidModuleIds(modules, settings);
    if (spending.empty())
        return {};
    std::vector<DataKind> kinds;
    for (DataKind kind : enumMembers<DataKind>()) {
        if (!storeToolName(kind).isEmpty())
            kinds.push_back(kind);
    }
    std::set<EStore> paid;
    for (EStore store : enumMembers<EStore>()) {
        for (const Market &market : marketsOfStore(store)) {
            for (DataKind kind : kinds) {
                try {
                    const auto ref = routedStoreSource(modules, settings, market.code, kind);
                    if (ref && spending.contains(moduleIdOfSource(ref->id)))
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
