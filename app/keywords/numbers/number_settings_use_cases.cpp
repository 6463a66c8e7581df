/*
 * Runs two changes of the numbers settings: a formula is saved together with the shipped built-in
 * one, and a forgotten source goes from the database first, then its listeners are told, then its
 * file entry leaves the settings.
 */
#include "app/keywords/numbers/number_settings_use_cases.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/formula_save.h"
#include "app/keywords/numbers/number_tallies.h"

#include <algorithm>

namespace quorvel {

QCoro::Task<void> SaveFormulaUseCase::operator()(Formula edited) const
{
    BuiltInFormula builtIn = readShippedBuiltInKit().formula;
    co_await saveFormula(m_settings, std::move(edited), std::move(builtIn));
}

QCoro::Task<void> ForgetSourceNumbersUseCase::operator()(QString sourceId) const
{
    co_await forgetSourceNumbers(m_database, sourceId);
    // Without a store the delete still counts; only the announcement is left out.
    if (m_numbers)
        m_numbers->announceNumbersChanged();
    // Taken after the delete has finished, so the entry is looked up in the settings as they stand
    // now.
    const AppSettings &current = m_settings.current();
    const bool file = std::any_of(current.numberFiles.begin(), current.numberFiles.end(),
                                  [&](const NumberSourceEntry &entry) { return entry.id == sourceId; });
    if (file)
        co_await m_settings.saveSettings(settingsWithoutNumberFile(current, sourceId));
}

} // namespace quorvel
