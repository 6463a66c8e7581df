/*
 * Implements small use cases over the module manager and the settings, and registers them with the
 * service container. addKeywordNumberRows runs none of the registrations itself; it stores a
 * function in each of its areaRows slots, and the factories inside look up their dependencies only
 * when called. Dependencies fetched with find are passed as pointers, and the use cases here check
 * the module manager and settings for null before reading them. Settings are read at each call, so
 * a list reflects the choices current at that moment.
 */
#include "app/keywords/numbers/number_services.h"

#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/number_settings_use_cases.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/settings/settings_store.h"

namespace quorvel {

FormulaCalibration BuiltInCalibrationSource::current() const
{
    // Shipped with the app: read once.
    static const FormulaCalibration shipped = readShippedBuiltInKit().calibration;
    // Returns a copy of a function-level static shared by all instances, so even a short-lived
    // BuiltInCalibrationSource does not read the kit again.
    return shipped;
}

std::vector<NumberSource> NumberSourceListUseCase::operator()() const
{
    if (!m_modules)
        return {};
    // The module manager is required for any list, while missing settings are replaced by
    // default-constructed ones.
    return numberSourceList(*m_modules, m_settings ? m_settings->current() : AppSettings());
}

std::vector<NumberSourceChoice> NumberSourceChoicesUseCase::operator()() const
{
    const AppSettings settings = m_settings ? m_settings->current() : defaultSettings();
    // The module pointer is passed on even when null, so this list, unlike the one above, is still
    // built without a module manager.
    return numberSourceChoices(m_modules, settings, readShippedBuiltInKit().formula);
}

std::vector<MainSourceChoice> MainSourceChoicesUseCase::operator()(EStore store, NumberKind kind) const
{
    // The choices are built anew for each call and then narrowed to the store and kind. m_choices
    // is dereferenced unchecked, so it must be set.
    return mainSourceChoices((*m_choices)(), store, kind);
}

std::vector<std::shared_ptr<const ModuleManifest>> NumberModulesUseCase::operator()() const
{
    return m_modules ? numberModules(*m_modules) : std::vector<std::shared_ptr<const ModuleManifest>>();
}

void addKeywordNumberRows(ServiceSeeds &seeds)
{
    using Container = ServiceContainer;
    seeds.areaRows[17] = [](Container &c) {
        // The runner is a singleton because it owns a worker that has to be stopped; the second
        // function does that. The other registrations here are factories without such a step.
        c.registerSingleton<FormulaRunner>([](Container &) { return std::make_shared<FormulaRunner>(); },
                                           [](FormulaRunner &runner) -> QCoro::Task<void> {
                                               runner.stopFormulaWorker();
                                               // Makes the lambda a coroutine; without it, the body
                                               // would end without returning the task it promises.
                                               co_return;
                                           });
    };
    seeds.areaRows[63] = [](Container &c) {
        c.registerFactory<BuiltInCalibrationSource>(
            [](Container &) { return std::make_shared<BuiltInCalibrationSource>(); });
    };
    // The module manager comes with its own area; until then the lists are empty.
    seeds.areaRows[67] = [](Container &c) {
        c.registerFactory<NumberSourceListUseCase>([](Container &c) {
            return std::make_shared<NumberSourceListUseCase>(c.find<ModuleManager>(), c.find<SettingsStore>());
        });
    };
    seeds.areaRows[72] = [](Container &c) {
        c.registerFactory<CurrentVerdictRules>([](Container &c) {
            // The pointer is captured by the lambda below and read whenever that runs, so later
            // changes to the verdict bars are seen. The settings store must therefore outlive the
            // rules object.
            const SettingsStore *settings = c.find<SettingsStore>();
            return std::make_shared<CurrentVerdictRules>(
                [settings] { return settings ? settings->current().verdictBars : VerdictBars(); },
                [] { return BuiltInCalibrationSource().current(); });
        });
    };
    seeds.areaRows[121] = [](Container &c) {
        c.registerFactory<NumberModulesUseCase>(
            [](Container &c) { return std::make_shared<NumberModulesUseCase>(c.find<ModuleManager>()); });
    };
    seeds.areaRows[129] = [](Container &c) {
        // Wraps the runner registered as a singleton above, so that registration must be in place
        // when this factory is called.
        c.registerFactory<FormulaRunnerAccess>([](Container &c) {
            return std::make_shared<FormulaRunnerAccess>(FormulaRunnerAccess{c.resolve<FormulaRunner>()});
        });
    };
    seeds.areaRows[137] = [](Container &c) {
        c.registerFactory<MainSourceChoicesUseCase>([](Container &c) {
            // Builds its own NumberSourceChoicesUseCase instead of resolving one, so it does not
            // depend on the registration further down.
            return std::make_shared<MainSourceChoicesUseCase>(
                std::make_shared<NumberSourceChoicesUseCase>(c.find<ModuleManager>(), c.find<SettingsStore>()));
        });
    };
    seeds.areaRows[138] = [](Container &c) {
        c.registerFactory<SaveFormulaUseCase>(
            [](Container &c) { return std::make_shared<SaveFormulaUseCase>(c.resolve<SettingsStore>()); });
    };
    seeds.areaRows[147] = [](Container &c) {
        c.registerFactory<ForgetSourceNumbersUseCase>([](Container &c) {
            return std::make_shared<ForgetSourceNumbersUseCase>(c.resolve<LocalDatabase>(), c.resolve<SettingsStore>(),
                                                                c.find<NumbersStore>());
        });
    };
    seeds.areaRows[184] = [](Container &c) {
        c.registerFactory<NumbersChangeStreamUseCase>([](Container &c) {
            // Holds only the address of the numbers store, which must outlive the use case.
            return std::make_shared<NumbersChangeStreamUseCase>(NumbersChangeStreamUseCase{&c.resolve<NumbersStore>()});
        });
    };
    seeds.areaRows[203] = [](Container &c) {
        c.registerFactory<NumberSourceChoicesUseCase>([](Container &c) {
            return std::make_shared<NumberSourceChoicesUseCase>(c.find<ModuleManager>(), c.find<SettingsStore>());
        });
    };
}

} // namespace quorvel
