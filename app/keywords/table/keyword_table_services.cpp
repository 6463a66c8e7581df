#include "app/keywords/table/keyword_table_services.h"

#include "app/core/db/local_database.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/table/keyword_workspace_services.h"

#include <QCoroFuture>

namespace quorvel {

namespace {

// One builder per set of services; services built anew (after a restore) get a new one.
// The services are told apart by their keywords store, held weakly: new services may
// live at the address of the old ones, but never share their store.
struct BuilderSlot
{
    std::weak_ptr<KeywordsStore> keywords;
    std::shared_ptr<KeywordTableBuilder> builder;
};

// The connection's own changed rows and the version other connections' writes move.
QCoro::Task<DatabaseStamp> databaseStampOf(LocalDatabase &database)
{
    auto reading = database.run(&readDatabaseStamp);
    co_return co_await reading;
}

// The database is held while it is read; none: every write unknown, so the table is built anew.
QCoro::Task<KeywordTableWrites> writesSinceWhileOpen(std::shared_ptr<LocalDatabase> database, qint64 mark)
{
    if (!database)
        co_return KeywordTableWrites{};
    auto reading = keywordTableWritesSince(*database, mark);
    co_return co_await reading;
}

std::shared_ptr<KeywordTableBuilder> makeBuilder(ServiceContainer &c)
{
    KeywordTableSources sources;
    sources.apps = &c.resolve<AppsRepository>();
    sources.keywords = &c.resolve<KeywordsStore>();
    sources.numbers = &c.resolve<NumbersStore>();
    sources.snapshots = &c.resolve<SnapshotsStore>();
    const SettingsStore *settings = c.find<SettingsStore>();
    sources.settings = [settings] { return settings ? settings->current() : defaultSettings(); };
    sources.rules = [rules = c.make<CurrentVerdictRules>()] { return (*rules)(); };
    sources.numberModules = [modules = c.make<NumberModulesUseCase>()] { return (*modules)(); };
    sources.numberSources = [list = c.make<NumberSourceListUseCase>()] { return (*list)(); };
    sources.builtInFormula = [] { return readShippedBuiltInKit().formula; };
    sources.runner = &c.resolve<FormulaRunner>();
    sources.databaseStamp = [database = &c.resolve<LocalDatabase>()]() { return databaseStampOf(*database); };
    // Read when a remembered table is brought up to date, which may come after the services
    // ended (the session ends): a database gone by then reads nothing.
    const std::weak_ptr<LocalDatabase> database = c.make<LocalDatabase>();
    sources.writesSince = [database](qint64 mark) { return writesSinceWhileOpen(database.lock(), mark); };
    return std::make_shared<KeywordTableBuilder>(std::move(sources));
}

// The slot's builder, made for these services at the first call.
std::shared_ptr<KeywordTableBuilder> builderOf(BuilderSlot &slot, ServiceContainer &c)
{
    const std::shared_ptr<KeywordsStore> keywords = c.make<KeywordsStore>();
    if (!slot.builder || slot.keywords.lock() != keywords) {
        slot.keywords = keywords;
        slot.builder = makeBuilder(c);
    }
    return slot.builder;
}

} // namespace

QCoro::Task<KeywordTable> KeywordTableUseCase::buildKeywordTable(QString appId, std::optional<QStringList> markets,
                                                                 QStringList extraPhrases) const
{
    return m_builder->buildKeywordTable(std::move(appId), std::move(markets), std::move(extraPhrases));
}

QCoro::Task<std::shared_ptr<const KeywordTable>> KeywordTableUseCase::buildSharedKeywordTable(QString appId) const
{
    return m_builder->buildSharedKeywordTable(std::move(appId));
}

std::optional<KeywordTable> KeywordTableUseCase::cachedKeywordTable(const QString &appId) const
{
    return m_builder->rememberedTable(appId);
}

QCoro::Task<std::vector<KeywordRow>> KeywordTableRowsService::rowsOfMarket(QString appId, QString marketCode) const
{
    // Kept alive by the coroutine: the service may go before the table arrives.
    const std::shared_ptr<KeywordTableBuilder> builder = m_builder;
    const QStringList markets{marketCode};
    KeywordTable table = co_await builder->buildKeywordTable(std::move(appId), markets);
    co_return std::move(table.rows);
}

void addKeywordTableRows(ServiceSeeds &seeds)
{
    auto slot = std::make_shared<BuilderSlot>();
    seeds.areaRows[38] = [slot](ServiceContainer &c) {
        c.registerFactory<KeywordTableUseCase>(
            [slot](ServiceContainer &c) { return std::make_shared<KeywordTableUseCase>(builderOf(*slot, c)); });
    };
    seeds.areaRows[199] = [slot](ServiceContainer &c) {
        c.registerFactory<KeywordTableRowsService>(
            [slot](ServiceContainer &c) { return std::make_shared<KeywordTableRowsService>(builderOf(*slot, c)); });
    };
    seeds.areaRows[244] = [slot](ServiceContainer &c) {
        c.registerFactory<KeywordTableBuildUseCase>([slot](ServiceContainer &c) {
            return std::make_shared<KeywordTableBuildUseCase>(KeywordTableBuildUseCase{builderOf(*slot, c)});
        });
    };
    addKeywordWorkspaceServicesRow(seeds);
}

} // namespace quorvel
