/*
 * Turns an edited formula into the form the settings keep and saves it, and builds settings with a
 * formula or an imported number file taken out. A formula that is refused throws before the
 * settings are read. The two removals work on a copy and save nothing, so the caller has to store
 * what they return.
 */
#include "app/keywords/numbers/formula_save.h"

#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/formula_script.h"
#include "app/sources/settings/module_removal.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

const NumberLead &leadOf(const NumberLeadPair &pair, NumberKind kind)
{
    return kind == NumberKind::volume ? pair.volume : pair.difficulty;
}

} // namespace

Formula storedFormulaOf(const Formula &edited, const BuiltInFormula &builtIn)
{
    const auto &numbers = texts::currentTranslations().settings().numbers();
    // Starts empty, so only the fields of the formula's own form are filled: a script formula
    // drops expressions left in the editor, and an expression formula drops its code.
    Formula stored;
    stored.id = edited.id;
    stored.name = edited.name.trimmed();
    stored.script = edited.script;
    if (edited.script) {
        // ownScriptPart returns nothing for a script that does not parse, without saying where, so
        // the split comes first to get the line and message for the user.
        const ScriptSplit split = splitFormulaScript(edited.code);
        if (split.error)
            throw OperationError(EActionFailure::invalid, numbers.scriptBroken({.line = *split.error}));
        stored.code = ownScriptPart(edited.code, builtIn).value_or(QString());
        if (stored.code.trimmed().isEmpty())
            throw OperationError(EActionFailure::invalid, numbers.sameAsBuiltIn());
    } else {
        stored.volume = edited.volume.trimmed();
        stored.difficulty = edited.difficulty.trimmed();
        // One blank expression is allowed and leaves that number built in; only two blank ones are
        // refused.
        if (stored.volume.isEmpty() && stored.difficulty.isEmpty())
            throw OperationError(EActionFailure::invalid, numbers.sameAsBuiltIn());
    }
    return stored;
}

// The formulas are taken by value so that the coroutine owns them while the save is awaited;
// settings is a reference and must outlive the task.
QCoro::Task<void> saveFormula(SettingsStore &settings, Formula edited, BuiltInFormula builtIn)
{
    const Formula stored = storedFormulaOf(edited, builtIn);
    AppSettings next = settings.current();
    auto same = std::find_if(next.formulas.begin(), next.formulas.end(),
                             [&](const Formula &formula) { return formula.id == stored.id; });
    if (same != next.formulas.end())
        *same = stored;
    else
        next.formulas.push_back(stored);
    co_await settings.saveSettings(next);
}

QStringList formulaLeadPlaces(const NumberLeads &leads, const QString &formulaId)
{
    const auto &columns = texts::currentTranslations().keywords().columns();
    const NumberLead lead = NumberLead::formula(formulaId);
    QStringList places;
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore}) {
        const NumberLeadPair pair = leads.of(store);
        for (NumberKind kind : {NumberKind::volume, NumberKind::difficulty})
            if (leadOf(pair, kind) == lead)
                places.append(storeDisplayName(store) + QStringLiteral(" — ") +
                              (kind == NumberKind::volume ? columns.volume() : columns.difficulty()));
    }
    return places;
}

AppSettings settingsWithoutFormula(const AppSettings &settings, const QString &formulaId)
{
    AppSettings next = settings;
    std::erase_if(next.formulas, [&](const Formula &formula) { return formula.id == formulaId; });
    const NumberLead lead = NumberLead::formula(formulaId);
    next.leads = resetLeadsOf(settings.leads, [&](const NumberLead &each) { return each == lead; });
    // In numbersShown a formula goes under its id with a prefix, a file under the bare id.
    next.numbersShown.erase(QStringLiteral("formula:") + formulaId);
    return next;
}

AppSettings settingsWithoutNumberFile(const AppSettings &settings, const QString &fileId)
{
    AppSettings next = settings;
    std::erase_if(next.numberFiles, [&](const NumberSourceEntry &file) { return file.id == fileId; });
    next.leads = resetLeadsOf(settings.leads, [&](const NumberLead &each) {
        // The kind is checked too, so a formula's lead with the same id stays.
        return (each.kind == NumberLead::Kind::source || each.kind == NumberLead::Kind::sourceThenOurs) &&
            each.id == fileId;
    });
    next.numbersShown.erase(fileId);
    return next;
}

} // namespace quorvel
