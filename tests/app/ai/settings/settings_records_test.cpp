// The settings page's records: heading rows, dividers, the search over entries, the
// saver, and the AI section built from them.

#include "ai_settings_fixture.h"

#include "app/ai/settings/ai_section_entries.h"
#include "app/ai/settings/settings_records.h"
#include "tests/support/await_task.h"

#include <QWidget>

using namespace quorvel;
using namespace quorvel::test;

namespace {

SettingsEntry entry(const char *key, const char *title, bool iconDivider = false, bool noDivider = false)
{
    return SettingsEntry{
        QString::fromUtf8(key), QString::fromUtf8(title), QString(), ScreenPiece(), iconDivider, noDivider};
}

TEST(SettingsRecords, AHeadingRowNeedsAHeadingOrATrailingPiece)
{
    SettingsGroup bare;
    EXPECT_FALSE(drawsHeadingRow(bare));
    SettingsGroup trailing;
    trailing.trailing = [](QWidget *parent) { return new QWidget(parent); };
    EXPECT_TRUE(drawsHeadingRow(trailing));
    SettingsGroup headed;
    headed.heading = QStringLiteral("Roles");
    EXPECT_TRUE(drawsHeadingRow(headed));
}

TEST(SettingsRecords, DividersRunUnderEveryEntryButTheLastAndThoseWithout)
{
    SettingsGroup group;
    group.entries = {entry("a", "A"), entry("b", "B", true), entry("c", "C", false, true), entry("d", "D")};
    EXPECT_EQ(dividerInset(group, 0), 18);
    EXPECT_EQ(dividerInset(group, 1), 62);
    EXPECT_EQ(dividerInset(group, 2), std::nullopt) << "noDivider, though another entry follows";
    EXPECT_EQ(dividerInset(group, 3), std::nullopt) << "the last entry";
}

TEST(SettingsRecords, TheSearchLooksAtTitlesAndDescriptions)
{
    SettingsGroup group;
    group.entries = {entry("ai/role/smart", "Smart"), entry("ai/add", "Add a connection"), entry("note", "")};
    group.entries[2].description = QStringLiteral("Keywords are typed in by hand");
    std::vector<QString> keys;
    for (const SettingsEntry *found : searchSettingsEntries({group}, QStringLiteral(" CONNECTION ")))
        keys.push_back(found->key);
    EXPECT_EQ(keys, std::vector<QString>{QStringLiteral("ai/add")});
    EXPECT_EQ(searchSettingsEntries({group}, QStringLiteral("by hand")).size(), 1u);
    EXPECT_TRUE(searchSettingsEntries({group}, QStringLiteral("  ")).empty());
}

class AiSectionRecordsTest : public AiSettingsFixture
{
protected:
    AiSettingsState state{&settings, &gateway, {}};
};

TEST_F(AiSectionRecordsTest, TheSectionFollowsTheSettingsEachTimeItIsBuilt)
{
    QStringList rowsMade;
    const SettingsSection section = buildAiSection(
        state,
        [&rowsMade](const AiSectionEntry &made) {
            rowsMade << made.key;
            return ScreenPiece([](QWidget *parent) { return new QWidget(parent); });
        },
        ScreenPiece());
    EXPECT_EQ(section.id, ESettingsSection::ai);
    EXPECT_EQ(section.title, QStringLiteral("AI"));
    EXPECT_TRUE(section.intro.startsWith(QStringLiteral("Keyword search")));

    const auto before = section.groups();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].entries.size(), 1u);
    EXPECT_FALSE(before[0].entries[0].iconDivider) << "a note has no icon";
    EXPECT_TRUE(before[1].entries.back().iconDivider) << "the add tile has";
    EXPECT_TRUE(before[1].entries.back().row);

    AppSettings next = settings.current();
    next.aiMode = EAiMode::ai;
    next.aiConnections = {aiConnection(QStringLiteral("a"), EAiService::groq)};
    awaitTask(settings.saveSettings(next));
    const auto after = section.groups();
    EXPECT_EQ(after[0].entries.size(), 3u);
    EXPECT_EQ(after[1].entries.size(), 2u);
    EXPECT_TRUE(rowsMade.contains(QStringLiteral("ai/connection/a")));
}

TEST_F(AiSectionRecordsTest, TheSaverStoresTheRecord)
{
    AppSettings next = settings.current();
    next.aiMode = EAiMode::ai;
    awaitTask(settingsSaverOf(settings)(next));
    EXPECT_EQ(SettingsStore(preferences, &notices).current().aiMode, EAiMode::ai);
}

} // namespace
