/*
 * Builds the list of sources to choose from: one fixed built-in entry, then modules and files,
 * then formulas. Both public overloads end in choicesOf; the one taking a pointer goes on with the
 * files alone while there is no module manager. Short labels are filled in last, over all the
 * names together, because they have to differ from each other.
 */
#include "app/keywords/numbers/number_source_choices.h"

#include "app/keywords/numbers/formula_script.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_sources.h"
#include "app/keywords/numbers/source_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

const std::set<NumberKind> bothKinds{NumberKind::volume, NumberKind::difficulty};

QString builtInName()
{
    const auto entry = texts::currentTranslations().translationByKey("numbers.ours");
    return entry.isText() ? entry.text() : QStringLiteral("Built-in");
}

using Manifests = std::vector<std::shared_ptr<const ModuleManifest>>;

std::shared_ptr<const ModuleManifest> manifestOf(const Manifests &manifests, const QString &id)
{
    for (const auto &manifest : manifests) {
        if (manifest->id == id)
            return manifest;
    }
    return nullptr;
}

// A module that works out a formula can give either kind; one that only reads
// numbers gives the kinds its manifest has a scale for.
std::set<NumberKind> kindsOfModule(const ModuleManifest *manifest)
{
    // A file has no manifest, so nothing narrows its kinds and both are offered. A manifest with a
    // formula gives both too, even when it also has a scale for only one of them.
    if (!manifest || manifest->formula || !manifest->numbers)
        return bothKinds;
    std::set<NumberKind> kinds;
    if (manifest->numbers->volume)
        kinds.insert(NumberKind::volume);
    if (manifest->numbers->difficulty)
        kinds.insert(NumberKind::difficulty);
    return kinds;
}

std::optional<StoreScope> coverageOfModule(const ModuleManifest *manifest)
{
    if (!manifest)
        return std::nullopt;
    // When a manifest has numbers as well as a formula, the scope of the numbers wins. An empty
    // result is read by mainSourceChoices as no limit on the stores.
    if (manifest->numbers)
        return manifest->numbers->scope;
    return manifest->formula;
}

std::vector<NumberSourceChoice> choicesOf(const std::vector<NumberSource> &sources, const Manifests &manifests,
                                          const AppSettings &settings, const BuiltInFormula &builtIn)
{
    std::vector<NumberSourceChoice> choices;
    choices.push_back({bothKinds, QStringLiteral("ours"), false, {}, builtInName(), std::nullopt});
    for (const NumberSource &source : sources) {
        const bool file = source.kind == ENumbersKind::file;
        // A file skips the lookup, so one whose id equals a module's does not take on that
        // module's kinds or coverage.
        const auto manifest = file ? nullptr : manifestOf(manifests, source.id);
        // The values are matched to the struct's fields by position, so the order here must follow
        // the declaration; the empty one is the short label, set below.
        choices.push_back(
            {kindsOfModule(manifest.get()), source.id, file, {}, source.name, coverageOfModule(manifest.get())});
    }
    for (const Formula &formula : settings.formulas) {
        choices.push_back({formulaNumberKinds(formula, builtIn),
                           formulaNumberSourceId(formula.id),
                           false,
                           {},
                           formula.name,
                           std::nullopt});
    }

    // Labels are matched to choices by index alone: names must keep the order of choices and leave
    // none out, even when two names are equal.
    QStringList names;
    for (const NumberSourceChoice &choice : choices)
        names.append(choice.name);
    const QStringList labels = shortSourceLabels(names);
    for (std::size_t i = 0; i < choices.size(); ++i)
        choices[i].shortLabel = labels.at(static_cast<qsizetype>(i));
    return choices;
}

} // namespace

std::vector<NumberSourceChoice> numberSourceChoices(const ModuleManager &modules, const AppSettings &settings,
                                                    const BuiltInFormula &builtIn)
{
    return choicesOf(numberSourceList(modules, settings), numberModules(modules), settings, builtIn);
}

std::vector<NumberSourceChoice> numberSourceChoices(const ModuleManager *modules, const AppSettings &settings,
                                                    const BuiltInFormula &builtIn)
{
    if (modules)
        return numberSourceChoices(*modules, settings, builtIn);
    std::vector<NumberSource> files;
    for (const NumberSourceEntry &file : settings.numberFiles)
        files.push_back({file.id, file.name, ENumbersKind::file});
    return choicesOf(files, {}, settings, builtIn);
}

} // namespace quorvel
