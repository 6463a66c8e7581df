#include "app/keywords/table/keyword_table_services.h"

#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/number_services.h"

namespace quorvel {

namespace {

// One builder per set of services; services built anew (after a restore) get a new one.
struct BuilderSlot
{
    const ServiceContainer *container = nullptr;
    std::shared_ptr<KeywordTableBuilder> builder;
};

std::shared_ptr<KeywordTableBuilder> makeBuilder(ServiceContainer &c)
{
    KeywordTableSources sources;
    sources.apps = &c.resolve<AppsRepository>();
    sources.keywords = &c.resolve<KeywordsStore>();
    sources.listings = &c.resolve<ListingsStore>();
    sources.numbers = &c.resolve<NumbersStore>();
    sources.snapshots = &c.resolve<SnapshotsStore>();
    const SettingsStore *settings = c.find<SettingsStore>();
    sources.settings = [settings] { return settings ? settings->current() : defaultSettings(); };
    sources.rules = [rules = c.make<CurrentVerdictRules>()] { return (*rules)(); };
    sources.numberModules = [modules = c.make<NumberModulesUseCase>()] { return (*modules)(); };
    sources.numberSources = [list = c.make<NumberSourceListUseCase>()] { return (*list)(); };
    sources.builtInFormula = [] { return readShippedBuiltInKit().formula; };
    sources.runner = &c.resolve<FormulaRunner>();
    return std::make_shared<KeywordTableBuilder>(std::move(sources));
}

} // namespace

void addKeywordTableRows(ServiceSeeds &seeds)
{
    auto slot = std::make_shared<BuilderSlot>();
    seeds.areaRows[244] = [slot](ServiceContainer &c) {
        c.registerFactory<KeywordTableBuildUseCase>([slot](ServiceContainer &c) {
            if (!slot->builder || slot->container != &c) {
                slot->container = &c;
                slot->builder = makeBuilder(c);
            }
            return std::make_shared<KeywordTableBuildUseCase>(KeywordTableBuildUseCase{slot->builder});
        });
    };
}

} // namespace quorvel
