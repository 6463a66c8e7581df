/*
 * Works out what the numbers settings show: a row for each source, the summary line of a formula,
 * the choices for a main source and whether a column is visible. The choices, the leads and the
 * tallies meet by source id; a lead is turned into its id before it is compared. The functions
 * change no settings, so callers build the rows anew after a change.
 */
#include "app/keywords/numbers/numbers_section_rows.h"

#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/numbers/formula_script.h"
#include "app/keywords/numbers/number_results.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

// The order here is the order in which store names appear in a formula's summary. A store missing
// from the list is not looked at for main kinds either.
const std::vector<EStore> &allStores()
{
    static const std::vector<EStore> stores{EStore::appStore, EStore::googlePlay, EStore::ruStore};
    return stores;
}

NumberLead leadOfKind(const NumberLeads &leads, EStore store, NumberKind kind)
{
    return kind == NumberKind::volume ? volumeSourceFor(leads, store) : difficultySourceFor(leads, store);
}

const Formula *formulaOfId(const AppSettings &settings, const QString &id)
{
    for (const Formula &formula : settings.formulas)
        if (formula.id == id)
            return &formula;
    return nullptr;
}

// Gives null both when the tallies are not there and when the source has none. The pointer leads
// into the given vector.
const SourceTally *tallyOf(const std::optional<std::vector<SourceTally>> &tallies, const QString &id)
{
    if (!tallies)
        return nullptr;
    for (const SourceTally &tally : *tallies)
        if (tally.source == id)
            return &tally;
    return nullptr;
}

} // namespace

// Collects the kinds for which the source leads in at least one store. If it leads volume in
// appStore and difficulty in googlePlay, both are given; with a coverage of appStore alone,
// googlePlay is skipped and only volume is left.
std::set<NumberKind> mainKindsOf(const QString &sourceId, const std::optional<StoreScope> &coverage,
                                 const NumberLeads &leads)
{
    std::set<NumberKind> kinds;
    for (EStore store : allStores()) {
        if (coverage && !coverage->stores.contains(store))
            continue;
        // Comparing ids and not leads means a source counts as main whether or not its lead falls
        // back to the built-in numbers, as long as numberSourceId gives the same id for both.
        for (NumberKind kind : {NumberKind::volume, NumberKind::difficulty})
            if (numberSourceId(leadOfKind(leads, store, kind)) == sourceId)
                kinds.insert(kind);
    }
    return kinds;
}

// Lists the known choices in their order, then the sources that have stored numbers but no choice
// any more. With choices "ours" and "a" and tallies for "a" and "b", the rows are "ours", "a" with
// its tally, and "b" as gone.
std::vector<NumberSourceRow> numberSourceRows(const std::vector<NumberSourceChoice> &entries,
                                              const AppSettings &settings,
                                              const std::optional<std::vector<SourceTally>> &tallies)
{
    std::vector<NumberSourceRow> rows;
    for (const NumberSourceChoice &entry : entries) {
        NumberSourceRow row;
        row.id = entry.id;
        row.name = entry.name;
        row.kinds = entry.kinds;
        if (entry.id == QStringLiteral("ours")) {
            row.kind = SourceRowKind::builtIn;
        } else if (const auto formulaId = formulaIdOf(entry.id)) {
            // The id alone makes it a formula row. If the settings no longer hold that formula,
            // the row keeps its kind and name but gets no formula.
            row.kind = SourceRowKind::formula;
            if (const Formula *formula = formulaOfId(settings, *formulaId))
                row.formula = *formula;
        } else {
            row.kind = entry.file ? SourceRowKind::file : SourceRowKind::module;
        }
        row.mainKinds = mainKindsOf(entry.id, entry.coverage, settings.leads);
        if (const SourceTally *tally = tallyOf(tallies, entry.id)) {
            row.tally = *tally;
            // Forgetting is offered only where at least one phrase is stored; a row without a
            // tally keeps its default.
            row.offersForget = tally->phrases >= 1;
        }
        rows.push_back(std::move(row));
    }
    // Without tallies there is no telling which sources are gone, so only the choices are listed.
    if (!tallies)
        return rows;
    for (const SourceTally &tally : *tallies) {
        const bool listed = std::any_of(entries.begin(), entries.end(),
                                        [&](const NumberSourceChoice &entry) { return entry.id == tally.source; });
        if (listed)
            continue;
        NumberSourceRow row;
        row.kind = SourceRowKind::gone;
        row.id = tally.source;
        // No choice is left to give a name, so the id stands in for it.
        row.name = tally.source;
        // The coverage is not known either, so every listed store is checked; a lead can still
        // point to a source that has gone.
        row.mainKinds = mainKindsOf(tally.source, std::nullopt, settings.leads);
        row.tally = tally;
        row.offersForget = tally.phrases >= 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList ownFormulaFunctions(const Formula &formula, const BuiltInFormula &builtIn)
{
    QStringList names;
    if (!formula.script)
        return names;
    const ScriptSplit split = splitFormulaScript(formula.code);
    for (const ScriptDeclaration &declaration : split.declarations) {
        // Keeps only functions, by a plain text search: a declaration named rate counts when its
        // text contains "fun rate".
        if (!declaration.name || !declaration.text.contains(QStringLiteral("fun ") + *declaration.name))
            continue;
        const bool known = std::any_of(builtIn.begin(), builtIn.end(), [&](const BuiltInDeclaration &declared) {
            return declared.name == *declaration.name;
        });
        // A name the built-in formula declares is not the user's own, even if its code differs. A
        // name declared twice is listed once, at its first place.
        if (!known && !names.contains(*declaration.name))
            names.append(*declaration.name);
    }
    return names;
}

// Joins up to four parts in a fixed order: the type, then own functions or the kinds, then the
// stores where it leads volume, then those where it leads difficulty.
QString formulaSummary(const Formula &formula, const NumberLeads &leads, const BuiltInFormula &builtIn)
{
    const auto &numbers = texts::currentTranslations().settings().numbers();
    QStringList parts{formula.script ? numbers.script() : numbers.simple()};
    if (formula.script) {
        const QStringList own = ownFormulaFunctions(formula, builtIn);
        if (!own.isEmpty())
            parts.append(numbers.ownFunctions({.functions = own.join(QStringLiteral(", "))}));
    } else {
        // The sets are compared whole, so anything other than exactly one kind, an empty set
        // included, is worded as both.
        const std::set<NumberKind> kinds = formulaNumberKinds(formula, builtIn);
        if (kinds == std::set<NumberKind>{NumberKind::volume})
            parts.append(numbers.onlyVolume());
        else if (kinds == std::set<NumberKind>{NumberKind::difficulty})
            parts.append(numbers.onlyDifficulty());
        else
            parts.append(numbers.bothNumbers());
    }
    const QString id = formulaNumberSourceId(formula.id);
    for (NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        QStringList stores;
        // A formula leading volume in two stores gives one part with both store names, not two
        // parts.
        for (EStore store : allStores())
            if (numberSourceId(leadOfKind(leads, store, kind)) == id)
                stores.append(storeDisplayName(store));
        if (stores.isEmpty())
            continue;
        const QString joined = stores.join(QStringLiteral(", "));
        parts.append(kind == NumberKind::volume ? numbers.formulaMainVolume({.store = joined})
                                                : numbers.formulaMainDifficulty({.store = joined}));
    }
    return parts.join(QStringLiteral(" · "));
}

std::vector<MainSourceChoice> mainSourceChoices(const std::vector<NumberSourceChoice> &entries, EStore store,
                                                NumberKind kind)
{
    const auto &numbers = texts::currentTranslations().numbers();
    // The built-in numbers come first for every store and kind, so the list is not empty even
    // without entries.
    std::vector<MainSourceChoice> choices{{NumberLead::ours(), numbers.ours()}};
    for (const NumberSourceChoice &entry : entries) {
        if (entry.id == QStringLiteral("ours") || !entry.kinds.contains(kind))
            continue;
        // Formulas are handled before the coverage test and get a single choice, with no variant
        // that falls back to the built-in numbers.
        if (const auto formulaId = formulaIdOf(entry.id)) {
            choices.push_back({NumberLead::formula(*formulaId), entry.name});
            continue;
        }
        if (entry.coverage && !entry.coverage->stores.contains(store))
            continue;
        // Each module or file is offered twice: alone, and with the built-in numbers where it has
        // none.
        choices.push_back({NumberLead::source(entry.id), entry.name});
        choices.push_back({NumberLead::source(entry.id, true), numbers.orOurs({.source = entry.name})});
    }
    return choices;
}

bool columnShown(const ShownNumbers &shown, const QString &sourceId, NumberKind kind)
{
    // A stored flag wins even when it is false. If only volume has one for this source, difficulty
    // still takes the default.
    if (auto source = shown.find(sourceId); source != shown.end())
        if (auto flag = source->second.find(kind); flag != source->second.end())
            return flag->second;
    return columnShownByDefault(sourceId);
}

} // namespace quorvel
