// store_settings HOME MODULE_FOLDER STORE_URL: the settings file of a support folder with
// the module of the folder added and its "storeUrl" set, so that the real app reads the
// store through it.

#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace quorvel;

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: store_settings HOME MODULE_FOLDER STORE_URL\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    try {
        const ModuleManifest manifest = readModuleFolder(folder);
        AppSettings settings = settingsWithModule(AppSettings{}, {manifest.id, folder, {}, std::nullopt}, manifest,
                                                  QDateTime::currentDateTimeUtc());
        ModuleSetting storeUrl;
        storeUrl.key = QStringLiteral("storeUrl");
        settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), QString::fromLocal8Bit(argv[3])}};
        QFile file(QDir(home).filePath(QStringLiteral("settings.json")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write settings.json");
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "store_settings: %s\n", error.what());
        return 1;
    }
    return 0;
}
