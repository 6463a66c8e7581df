#pragma once

// Keeping a formula of the editor in the settings, and the settings changes of the
// numbers section's menus: a formula deleted, an imported file's numbers forgotten.

#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/builtin_kit.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

namespace quorvel {

class SettingsStore;

// The formula as the settings keep it: a script as its own part only, an expression
// formula with its expressions trimmed. Throws OperationError (invalid) with the
// user's text when the script does not parse or the formula gives nothing of its own.
Formula storedFormulaOf(const Formula &edited, const BuiltInFormula &builtIn);

// The formula replaces the one of its id in the settings, or is appended, and the
// settings are saved. Throws as storedFormulaOf, and when the save fails.
QCoro::Task<void> saveFormula(SettingsStore &settings, Formula edited, BuiltInFormula builtIn);

// "App Store — Volume", … for each store and number the formula leads, stores in
// their order, volume before difficulty.
QStringList formulaLeadPlaces(const NumberLeads &leads, const QString &formulaId);

// Without the formula: its leads back to the built-in numbers, its columns gone.
AppSettings settingsWithoutFormula(const AppSettings &settings, const QString &formulaId);
// Without the imported file of that id: its entry, its leads and its columns.
AppSettings settingsWithoutNumberFile(const AppSettings &settings, const QString &fileId);

} // namespace quorvel
