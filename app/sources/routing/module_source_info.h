#pragma once

#include "app/core/settings/app_settings.h"
#include "app/sources/modules/module_manifest.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// One data source a module offers, as the source_info action and the module runtime
// describe it: one per mode of its manifest.
struct ModuleSourceInfo
{
    QString id; // the module id, or "<module>/<mode>"
    QString title; // the module's name, or "<name> · <mode title>"
    std::set<EStore> stores;
    std::optional<QStringList> markets; // none: every market of its stores
    std::set<DataKind> dataKinds;
    int resultsDepth = 0;
    CardsMode resultsCards = CardsMode::all;
    CardsMode chartCards = CardsMode::all;
    bool chartTogether = false;
    int cardsPerRequest = 1;
    ModulePauses pause; // under the user's values of the module's settings

    bool operator==(const ModuleSourceInfo &) const = default;
};

ModuleSourceInfo moduleSourceInfoOf(const ModuleManifest &manifest, const ModuleMode &mode,
                                    const ModuleSettingsMap &values);
// In the manifest's order of modes.
std::vector<ModuleSourceInfo> moduleSourceInfos(const ModuleManifest &manifest, const ModuleSettingsMap &values);
// The manifest's name, or the module id when it has none.
QString moduleDisplayName(const QString &moduleId, const ModuleManifest *manifest);

} // namespace quorvel
