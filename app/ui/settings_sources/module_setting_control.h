#pragma once

// The control of one plain module setting: a switch, a segmented choice (a text choice
// of fewer than five options), a drop-down, or a field for a text or a number.

#include "app/core/settings/app_settings.h"
#include "app/sources/modules/module_manifest.h"

#include <QWidget>

class QLabel;

#include <functional>
#include <optional>

namespace quorvel {

namespace texts {
class Translations;
}

class ServiceContainer;
class TextField;

// Stores a value (none removes it, so the default applies); a failure is the caller's to show.
using SettingStore = std::function<void(std::optional<ModuleSettingValue> value)>;

// None gives the empty text, a whole real 3.0 "3", a truth value "true"/"false".
QString settingValueText(const std::optional<ModuleSettingValue> &value);

// What a committed field stores: nothing to store (unchanged), or the value (none for
// an empty text). A number that does not read ("1e400", "NaN", "--1", letters) gives
// `invalid` and stores nothing.
struct FieldCommit
{
    bool store = false;
    bool invalid = false;
    std::optional<ModuleSettingValue> value;
};
FieldCommit commitSettingText(SettingType type, const QString &typed, const std::optional<ModuleSettingValue> &current);

class ModuleSettingField : public QWidget
{
    Q_OBJECT
public:
    ModuleSettingField(const ManifestSetting &setting, std::optional<ModuleSettingValue> value, SettingStore store,
                       const texts::Translations &texts, QWidget *parent = nullptr);
    TextField *field() const { return m_field; }
    bool isInvalid() const { return m_invalid; }
    void commit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ManifestSetting m_setting;
    std::optional<ModuleSettingValue> m_value;
    SettingStore m_store;
    TextField *m_field;
    QLabel *m_error;
    bool m_invalid = false;
};

// Stores the setting's values in the app's settings through the services; a failure shows
// as an error notice. Nothing once the services are disposed.
SettingStore storeInAppSettings(ServiceContainer *services, const ManifestSetting &setting);

QWidget *moduleSettingControl(const ManifestSetting &setting, const std::optional<ModuleSettingValue> &value,
                              SettingStore store, const texts::Translations &texts, QWidget *parent = nullptr);

} // namespace quorvel
