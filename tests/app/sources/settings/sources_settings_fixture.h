#pragma once

// A fresh support folder with a settings store over its real settings file, and the
// credential store of the test session's keyring.

#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/modules/module_manifest.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"
#include "tests/support/test_support.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// A manifest that reads the stores and does the kinds in one mode.
inline std::shared_ptr<const ModuleManifest> manifestOf(const QString &id, std::set<EStore> stores,
                                                        std::set<DataKind> kinds)
{
    auto manifest = std::make_shared<ModuleManifest>();
    manifest->id = id;
    manifest->name = QStringLiteral("Module ") + id;
    manifest->readsStores = std::move(stores);
    manifest->operations = kinds;
    ModuleMode mode;
    mode.operations = kinds;
    manifest->modes.push_back(mode);
    return manifest;
}

class SourcesSettingsFixture : public ::testing::Test
{
protected:
    // An id of its own per test, so keyring entries never meet in the shared keyring.
    static QString freshId() { return QStringLiteral("m-") + QUuid::createUuid().toString(QUuid::Id128); }

    static std::optional<QByteArray> keyringEntry(const QString &name)
    {
        QByteArray output;
        if (KeyringSession::secretTool({QStringLiteral("lookup"), QStringLiteral("target"),
                                        CredentialStore::productName + QLatin1Char('/') + name},
                                       &output) != 0)
            return std::nullopt;
        return output;
    }

    void save(const AppSettings &next) { awaitTask(settings.saveSettings(next)); }

    ScopedHome home;
    std::shared_ptr<PreferencesAccess> preferences =
        std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    NoticeService notices;
    SettingsStore settings{preferences, &notices};
    CredentialStore credentials;
};

} // namespace quorvel::test
