#pragma once

// The keys of one module (its secret settings): a hidden field per key, "Saved" where a
// key is saved, "Delete the key" under it, and Save once every required key is there.

#include "app/sources/settings/shared_module_settings.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace quorvel {

namespace texts {
class Translations;
}

class DialogLayer;
class PillButton;
class ServiceContainer;
class TextField;

class ModuleKeysBody : public QWidget
{
    Q_OBJECT
public:
    ModuleKeysBody(const ModuleSetupView &setup, const texts::Translations &texts, QWidget *parent = nullptr);

    // The trimmed texts typed, by setting key, blank ones left out.
    std::map<QString, QString> typedKeys() const;
    bool canSave() const;
    const std::set<QString> &saved() const { return m_saved; }
    void forget(const QString &key);
    TextField *field(const QString &key) const;
    PillButton *deleteButton(const QString &key) const;
    void setBusy(bool busy);

signals:
    void changed();
    void deleteAsked(const QString &key);

private:
    std::vector<ManifestSetting> m_secrets;
    std::set<QString> m_saved;
    std::map<QString, TextField *> m_fields;
    std::map<QString, PillButton *> m_deletes;
    bool m_busy = false;
};

// The note over the fields: where the keys are kept and where they go.
QString moduleKeysNote(const ModuleManifest &manifest, const texts::Translations &texts);

// Opens the dialog; its layer, or null when the module has no manifest.
DialogLayer *showModuleKeysDialog(QWidget *context, ServiceContainer &services, const ModuleSetupView &setup);

} // namespace quorvel
