#pragma once

// The one registry of the settings page's sections: each section id maps to the builder
// that makes its record from the page context. The page asks it for every offered
// section at each rebuild; an id nobody registered shows the "coming" section, which
// names itself and what it will hold.

#include "app/ai/settings/settings_records.h"

#include <map>

class QWidget;

namespace quorvel {

namespace texts {
class Translations;
}

class ServiceContainer;
class SettingsPageController;

// What a builder is handed: where the page stands, its texts, its controller and the
// settings record in force.
struct SettingsPageContext
{
    QWidget *screen = nullptr; // the page itself: notices, services and texts are found from it
    const texts::Translations *texts = nullptr;
    SettingsPageController *controller = nullptr;
    ServiceContainer *services = nullptr;
    AppSettings settings;
};

using SettingsSectionBuilder = std::function<SettingsSection(const SettingsPageContext &context)>;

class SettingsSectionRegistry
{
public:
    // A later registration of the same id takes the place of the earlier one.
    void registerSection(ESettingsSection id, SettingsSectionBuilder builder);
    bool hasBuilder(ESettingsSection id) const;

    // The section of one id: its builder's, or the coming section.
    SettingsSection buildSection(const SettingsPageContext &context, ESettingsSection id) const;
    // Every offered section, in the page's order.
    std::vector<SettingsSection> buildSections(const SettingsPageContext &context) const;

private:
    std::map<ESettingsSection, SettingsSectionBuilder> m_builders;
};

// The process's registry, which the app's areas fill at start.
SettingsSectionRegistry &settingsSectionRegistry();

// The section shown for an id without a builder.
SettingsSection comingSettingsSection(const texts::Translations &texts, ESettingsSection id);
// A section's title and icon name as the list shows them.
QString settingsSectionTitle(const texts::Translations &texts, ESettingsSection id);
QString settingsSectionIconName(ESettingsSection id);

} // namespace quorvel
