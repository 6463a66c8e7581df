/*
 * Filters the enum's members into the list of offered sections and keeps two values for the whole
 * process behind function-local statics: a test's override for the development section and the
 * section shown last. Each list is filtered by the current answer on the development section, so a
 * changed override shows in the next call.
 */
#include "app/core/settings/settings_sections.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>

namespace quorvel {

namespace {

#ifdef QUORVEL_DEVELOPER_SECTION
constexpr bool builtWithDeveloperSection = true;
#else
constexpr bool builtWithDeveloperSection = false;
#endif

std::optional<bool> &offeredByTest()
{
    static std::optional<bool> offered;
    return offered;
}

ESettingsSection &shownLast()
{
    static ESettingsSection section = ESettingsSection::general;
    return section;
}

// A program under test, or a developer's release build, asks for it from its environment.
bool offeredByEnvironment()
{
    return qEnvironmentVariable("QUORVEL_DEVELOPER_SECTION") == QStringLiteral("1");
}

} // namespace

bool developerSectionOffered()
{
    // A set override wins in both directions: false hides the section even in a build that has it.
    return offeredByTest().value_or(builtWithDeveloperSection || offeredByEnvironment());
}

void setDeveloperSectionOffered(std::optional<bool> offered)
{
    offeredByTest() = offered;
}

std::vector<ESettingsSection> settingsSections()
{
    std::vector<ESettingsSection> sections;
    for (const ESettingsSection section : enumMembers<ESettingsSection>()) {
        if (section != ESettingsSection::development || developerSectionOffered())
            sections.push_back(section);
    }
    return sections;
}

ESettingsSection offeredSettingsSection(ESettingsSection section)
{
    const std::vector<ESettingsSection> offered = settingsSections();
    // The front exists because only development is ever left out. Asking for development while it
    // is not offered gives general.
    return std::find(offered.begin(), offered.end(), section) != offered.end() ? section : offered.front();
}

ESettingsSection lastSettingsSection()
{
    return shownLast();
}

void setLastSettingsSection(ESettingsSection section)
{
    shownLast() = section;
}

} // namespace quorvel
