#pragma once

// One installed module on the data-sources page: what it is and does, whether it works,
// the settings it lacks and those of its own, the lines of its last check; its check,
// keys, page, folder and removal.

#include "app/sources/settings/shared_module_settings.h"
#include "app/ui/core/palette.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>

class QVBoxLayout;

namespace quorvel {

namespace texts {
class Translations;
}

class PillButton;
class ServiceContainer;
class SettingsPageController;
class ModuleTitles;

// "App Store · 2 operations …": the module's stores, its kinds, countries and pauses.
QString moduleDoesLine(const ModuleManifest &manifest, const texts::Translations &texts);
QString moduleStateText(ModuleState state, const texts::Translations &texts);
// "Dava", "program" or "MCP".
QString moduleKindLabel(EModuleKind kind, const texts::Translations &texts);
// The check key of a module and store: "id/appStore".
QString moduleCheckKey(const QString &moduleId, EStore store);

// Starts a check of the module's stores one after another, its lines going into the
// controller's results; nothing when one of them runs already.
void startModuleCheck(QPointer<SettingsPageController> controller, std::shared_ptr<ServiceContainer> services,
                      const QString &moduleId, std::vector<EStore> stores);

class ModuleRow : public QWidget
{
    Q_OBJECT
public:
    ModuleRow(ModuleSetupView setup, std::set<QString> sharedKeys, QPointer<SettingsPageController> controller,
              std::shared_ptr<ServiceContainer> services, const texts::Translations &texts, QWidget *parent = nullptr);

    PillButton *checkButton() const { return m_check; }
    PillButton *keysButton() const { return m_keys; }
    ModuleTitles *titles() const { return m_titles; }
    // The texts of the body's lines, in order (for the page's probes).
    QStringList lines() const;
    void chooseMenuItem(const QString &item);

private:
    // A line of the details the menu shows and hides.
    struct DetailLine
    {
        QString text;
        PaletteRole role;
        QString objectName;
    };

    void confirmRemoval();
    void makeDetails();

    ModuleSetupView m_setup;
    QPointer<SettingsPageController> m_controller;
    std::shared_ptr<ServiceContainer> m_services;
    PillButton *m_check = nullptr;
    PillButton *m_keys = nullptr;
    ModuleTitles *m_titles = nullptr;
    std::vector<DetailLine> m_detailLines;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_details = nullptr; // made when first shown
};

} // namespace quorvel
