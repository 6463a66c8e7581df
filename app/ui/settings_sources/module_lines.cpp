/*
 * Turns a module's manifest, its installation record and what is known of its repository into the
 * translated lines a row shows; it draws nothing and keeps no state. Callers pass the manifest
 * with the translations and get finished strings back, where an empty list means there is nothing
 * to tell. Data kinds are named in the table's order, countries go through one shared function,
 * and an optional part the manifest lacks leaves its line out.
 */
#include "app/ui/settings_sources/module_lines.h"

#include "app/core/util/enum_names.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translations.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/settings_sources/store_table.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

QString secondsText(Micros pause, const texts::Translations &texts)
{
    // The pause counts microseconds, so 1500000 is formatted from 1.5. Trimming turns a text of
    // "1.50" into "1.5" and "2,00" into "2", whichever decimal mark the language uses; a bare "0"
    // would be trimmed to nothing, hence the fallback in the return.
    QString seconds = formatDecimal(2, double(pause.count()) / 1e6, texts);
    seconds.remove(QRegularExpression(QStringLiteral("[.,]?0+$")));
    return seconds.isEmpty() ? QStringLiteral("0") : seconds;
}

// The names of the kinds, in the table's order, joined by ", ".
QString operationNames(const std::set<DataKind> &kinds, const texts::Translations &texts)
{
    QStringList names;
    // Walking the table instead of the set is what gives the order; a kind the table lacks is not
    // named.
    for (DataKind kind : tableKinds())
        if (kinds.contains(kind))
            names.append(operationName(texts, kind));
    return names.join(QStringLiteral(", "));
}

QString dateText(const QDateTime &moment)
{
    // The day is the user's own: 23:30 UTC reads as the next day at UTC+3.
    return moment.toLocalTime().date().toString(Qt::ISODate);
}

} // namespace

ModuleKindIconLook moduleKindIconOf(const ModuleManifest *manifest)
{
    if (!manifest)
        return {AppIcon::extensionOff, PaletteRole::scoreLow};
    switch (manifest->run.kind) {
    case EModuleKind::mcp:
        return {AppIcon::hub, PaletteRole::textSecondary};
    case EModuleKind::program:
        return {AppIcon::terminal, PaletteRole::textSecondary};
    case EModuleKind::dava:
        break;
    }
    return {AppIcon::code, PaletteRole::textSecondary};
}

QString moduleCountriesText(const std::optional<QStringList> &markets, const texts::Translations &texts)
{
    const auto &sources = texts.settings().sources();
    // No list and an empty list differ: the first means everywhere, the second falls through to
    // the counted text with 0.
    if (!markets)
        return sources.allCountries();
    if (markets->size() == 1)
        return countryDisplayName(markets->front());
    return sources.markets({.count = int(markets->size())});
}

QStringList moduleGivesLines(const ModuleManifest &manifest, const texts::Translations &texts)
{
    const auto &sources = texts.settings().sources();
    QStringList lines;
    if (manifest.numbers) {
        QStringList kinds;
        if (manifest.numbers->volume)
            kinds.append(sources.numberKinds().volume());
        if (manifest.numbers->difficulty)
            kinds.append(sources.numberKinds().difficulty());
        lines.append(sources.givesNumbers({.count = manifest.numbers->perRequest,
                                           .kinds = kinds.join(QStringLiteral(", ")),
                                           .scope = moduleCountriesText(manifest.numbers->scope.markets, texts)}));
    }
    if (manifest.ideas)
        lines.append(sources.givesIdeas({.scope = moduleCountriesText(manifest.ideas->markets, texts)}));
    if (manifest.formula)
        lines.append(sources.givesFormula({.scope = moduleCountriesText(manifest.formula->markets, texts)}));
    return lines;
}

QStringList moduleDetailLines(const ModuleManifest &manifest, const texts::Translations &texts)
{
    const auto &sources = texts.settings().sources();
    QStringList lines;
    // Without a data kind the pauses of the modes are left out too, not just the first two lines.
    if (manifest.operations.empty())
        return lines;
    lines.append(sources.does({.operations = operationNames(manifest.operations, texts)}));
    QStringList reach{moduleCountriesText(manifest.readsMarkets, texts)};
    if (manifest.operations.contains(DataKind::results))
        reach.append(sources.depth({.count = manifest.resultsDepth}) + QStringLiteral(": ") +
                     enumName(manifest.resultsCards));
    if (manifest.operations.contains(DataKind::cards))
        reach.append(sources.cardsPerRequest({.count = manifest.cardsPerRequest}));
    lines.append(reach.join(QStringLiteral(" · ")));
    for (const ModuleMode &mode : manifest.modes) {
        // A single mode needs no name; with two or more, the title tells whose pause each line
        // gives.
        const QString prefix = manifest.modes.size() > 1 ? mode.title + QStringLiteral(": ") : QString();
        lines.append(prefix + sources.every({.seconds = secondsText(mode.pauses.every, texts)}));
        // Only the kinds with a pause of their own are named, not how long those pauses are.
        std::set<DataKind> apart;
        for (const auto &[kind, pause] : mode.pauses.apart)
            apart.insert(kind);
        if (!apart.empty())
            lines.append(prefix + sources.apart({.operations = operationNames(apart, texts)}));
    }
    return lines;
}

QStringList moduleOriginLines(const InstalledModule &installed, const ModuleManifest *manifest,
                              const texts::Translations &texts)
{
    QStringList lines;
    if (!installed.origin)
        return lines;
    const GithubModuleSource &origin = *installed.origin;
    const auto &catalog = texts.catalog();
    // A module without a manifest or a version is told by the first 7 characters of its installed
    // commit.
    QString version = manifest ? manifest->version : QString();
    if (version.isEmpty())
        version = origin.commit.left(7);
    lines.append(
        catalog.installedFrom({.repository = origin.repo, .version = version, .date = dateText(origin.installedAt)}));
    // A verdict is shown only together with its date; if either is missing, the module counts as
    // not checked.
    if (origin.risk && origin.checkedAt) {
        const QString date = dateText(*origin.checkedAt);
        lines.append(*origin.risk == ECodeRisk::high ? catalog.checkedHigh({.date = date})
                                                     : catalog.checkedNormal({.date = date}));
    } else {
        lines.append(catalog.notCheckedByAi());
    }
    return lines;
}

std::map<QString, QString> githubStateLines(const AppSettings &settings,
                                            const std::map<QString, ModuleGithubState> &states,
                                            const texts::Translations &texts)
{
    std::map<QString, QString> lines;
    for (const InstalledModule &module : settings.modules) {
        const auto state = states.find(module.id);
        if (!module.origin || state == states.end())
            continue;
        // An error wins over a version that may also be there, since the line can say just one of
        // the two.
        if (!state->second.error.isEmpty())
            lines[module.id] = texts.catalog().updateUnknown({.error = state->second.error});
        else if (state->second.version && state->second.version->commit != module.origin->commit)
            lines[module.id] = texts.catalog().newVersion({.version = state->second.latestVersion});
    }
    return lines;
}

QUrl githubPageOf(const GithubModuleSource &origin)
{
    const QUrl page(origin.page, QUrl::StrictMode);
    // Strict parsing, the https scheme and a host are all required; an http page or a bare path
    // falls back to the address built from the repository's name.
    if (page.isValid() && page.scheme() == QStringLiteral("https") && !page.host().isEmpty())
        return page;
    return QUrl(QStringLiteral("https://github.com/") + origin.repo);
}

} // namespace quorvel
