#pragma once

// The texts a module row shows beside its name: the icon of its kind, what it gives
// besides the stores' data, the detail lines of what it does, and where it came from.

#include "app/sources/catalog/module_catalog_store.h"
#include "app/sources/modules/module_manifest.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/palette.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <optional>

namespace quorvel {

namespace texts {
class Translations;
}

// The icon before a module's name and its colour: a crossed-out piece when the module
// has no description, else a hub, a terminal or code for an MCP server, a program or a
// script.
struct ModuleKindIconLook
{
    AppIcon icon = AppIcon::code;
    PaletteRole role = PaletteRole::textSecondary;
};
ModuleKindIconLook moduleKindIconOf(const ModuleManifest *manifest);

// "all countries" for no list, the country's name for one market, else "3 countries".
QString moduleCountriesText(const std::optional<QStringList> &markets, const texts::Translations &texts);
// One line each for the numbers, the ideas and the formula the module gives.
QStringList moduleGivesLines(const ModuleManifest &manifest, const texts::Translations &texts);
// The lines of what the module does with the stores' data: "Does: …", its countries with
// the depth of its search results and its cards per request, and one line per pause.
// None when it declares no data kind.
QStringList moduleDetailLines(const ModuleManifest &manifest, const texts::Translations &texts);
// Where a module installed from GitHub came from and what the AI found in it; none for a
// module added from a folder.
QStringList moduleOriginLines(const InstalledModule &installed, const ModuleManifest *manifest,
                              const texts::Translations &texts);

// The line under a GitHub module's origin that tells of its repository now: a newer
// version than the one installed, or why that is not known. By module id; a module whose
// version is the latest has none.
std::map<QString, QString> githubStateLines(const AppSettings &settings,
                                            const std::map<QString, ModuleGithubState> &states,
                                            const texts::Translations &texts);

// The repository's page a module installed from GitHub came from: the page recorded when
// it is a web address, else the repository's address on github.com.
QUrl githubPageOf(const GithubModuleSource &origin);

} // namespace quorvel
