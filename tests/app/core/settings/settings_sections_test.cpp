// Which sections the settings page offers: the development section by the build's choice,
// by the environment's QUORVEL_DEVELOPER_SECTION=1 (a program under test, a developer's
// release build) or by a test's own choice, which goes before both.
#include "app/core/settings/settings_sections.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;

namespace {

#ifdef QUORVEL_DEVELOPER_SECTION
// Expected result wherever neither the environment nor a test decides, so the cases hold for
// either build.
constexpr bool builtWith = true;
#else
constexpr bool builtWith = false;
#endif

bool offersDevelopment()
{
    const std::vector<ESettingsSection> sections = settingsSections();
    return std::find(sections.begin(), sections.end(), ESettingsSection::development) != sections.end();
}

// Sets up both overrides for each case, then checks that the flag, the section list and the
// fallback for a single section agree.
TEST(SettingsSections, TheDevelopmentSectionByBuildEnvironmentOrTest)
{
    struct Case
    {
        const char *name;
        // Absent means the variable is unset, which is a different case from set but empty.
        std::optional<QByteArray> environment;
        std::optional<bool> test;
        bool offered;
    };
    // Only "1" switches the section on; "0" doesn't switch it off but leaves the build's choice.
    const std::vector<Case> cases{
        {"the build's choice", std::nullopt, std::nullopt, builtWith},
        {"the environment asks", QByteArray("1"), std::nullopt, true},
        {"the environment says 0", QByteArray("0"), std::nullopt, builtWith},
        {"the environment is empty", QByteArray(""), std::nullopt, builtWith},
        {"a test says no over the environment", QByteArray("1"), false, false},
        {"a test says yes", std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.environment)
            qputenv("QUORVEL_DEVELOPER_SECTION", *c.environment);
        else
            qunsetenv("QUORVEL_DEVELOPER_SECTION");
        // Passing an absent value also withdraws the choice of the case before.
        setDeveloperSectionOffered(c.test);
        EXPECT_EQ(developerSectionOffered(), c.offered);
        EXPECT_EQ(offersDevelopment(), c.offered);
        // A section that isn't offered is replaced by general.
        EXPECT_EQ(offeredSettingsSection(ESettingsSection::development),
                  c.offered ? ESettingsSection::development : ESettingsSection::general);
        EXPECT_EQ(settingsSections().size(), c.offered ? 9u : 8u);
    }
    // Both overrides outlast this test, so they are reset for the tests that follow.
    qunsetenv("QUORVEL_DEVELOPER_SECTION");
    setDeveloperSectionOffered(std::nullopt);
}

} // namespace
