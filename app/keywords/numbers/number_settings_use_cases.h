#pragma once
// What the numbers settings change through the services: a formula saved against the
// shipped built-in one, and a source's stored numbers forgotten (an imported file's
// entry with them).
#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <QString>

namespace quorvel {

class LocalDatabase;
class NumbersStore;
class SettingsStore;

class SaveFormulaUseCase
{
public:
    explicit SaveFormulaUseCase(SettingsStore &settings) : m_settings(settings) {}
    // Throws as saveFormula: a script that does not parse, nothing of its own, a failed save.
    QCoro::Task<void> operator()(Formula edited) const;

private:
    SettingsStore &m_settings;
};

class ForgetSourceNumbersUseCase
{
public:
    ForgetSourceNumbersUseCase(LocalDatabase &database, SettingsStore &settings, NumbersStore *numbers)
        : m_database(database)
        , m_settings(settings)
        , m_numbers(numbers)
    {}
    // Deletes the source's stored numbers and tells the numbers' listeners; a source
    // that is an imported file then leaves the settings with its leads and columns.
    QCoro::Task<void> operator()(QString sourceId) const;

private:
    LocalDatabase &m_database;
    SettingsStore &m_settings;
    NumbersStore *m_numbers;
};

} // namespace quorvel
