#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/numbers/formula_calibration.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/keywords/numbers/number_source_choices.h"
#include "app/keywords/numbers/number_settings_use_cases.h"
#include "app/keywords/numbers/number_sources.h"
#include "app/keywords/numbers/numbers_section_rows.h"
#include "app/keywords/numbers/verdict_rules.h"

namespace quorvel {

class NumbersStore;

// The calibration of the built-in formula now in force: the shipped kit's.
class BuiltInCalibrationSource
{
public:
    FormulaCalibration current() const;
};

// Access to the one formula runner of the app.
struct FormulaRunnerAccess
{
    FormulaRunner &runner;
};

// The number sources and number modules of the loaded modules, read anew each call.
class NumberSourceListUseCase
{
public:
    NumberSourceListUseCase(const ModuleManager *modules, const SettingsStore *settings)
        : m_modules(modules)
        , m_settings(settings)
    {}
    std::vector<NumberSource> operator()() const;

private:
    const ModuleManager *m_modules;
    const SettingsStore *m_settings;
};

// The sources the user can choose or show as columns, read anew each call.
class NumberSourceChoicesUseCase
{
public:
    NumberSourceChoicesUseCase(const ModuleManager *modules, const SettingsStore *settings)
        : m_modules(modules)
        , m_settings(settings)
    {}
    std::vector<NumberSourceChoice> operator()() const;

private:
    const ModuleManager *m_modules;
    const SettingsStore *m_settings;
};

// The main-source choices of one store and kind over the choices of the call.
class MainSourceChoicesUseCase
{
public:
    explicit MainSourceChoicesUseCase(std::shared_ptr<NumberSourceChoicesUseCase> choices)
        : m_choices(std::move(choices))
    {}
    std::vector<MainSourceChoice> operator()(EStore store, NumberKind kind) const;

private:
    std::shared_ptr<NumberSourceChoicesUseCase> m_choices;
};

// The store whose `numbersChanged` tells of every change of the stored numbers.
struct NumbersChangeStreamUseCase
{
    NumbersStore *store = nullptr;
};

class NumberModulesUseCase
{
public:
    explicit NumberModulesUseCase(const ModuleManager *modules) : m_modules(modules) {}
    std::vector<std::shared_ptr<const ModuleManifest>> operator()() const;

private:
    const ModuleManager *m_modules;
};

// Fills the rows of the keyword numbers in the seeds: the formula runner (its
// worker stopped when the services go), the built-in calibration source, the
// number-source list, the verdict rules, the number modules, the runner's access and
// the number-source choices, a store's main-source choices, the formula save, the
// forgetting of a source's numbers and the numbers' change stream.
void addKeywordNumberRows(ServiceSeeds &seeds);

} // namespace quorvel
