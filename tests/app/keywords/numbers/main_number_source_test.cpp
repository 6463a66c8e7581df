/*
 * Chooses the main source of volume and difficulty for an app store, then checks the settings in
 * memory and those read back from disk. The fixture ties a settings store to a real preferences
 * file and collects the notices it raises. Each choice is awaited before the next, so later steps
 * build on the saved state of earlier ones.
 */
#include "app/keywords/numbers/main_number_source.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A settings store over real preferences in a fresh support folder.
class MainNumberSource : public ::testing::Test
{
protected:
    SettingsStore &open()
    {
        // The old store goes first, as it was built on the preferences replaced next. References
        // returned by an earlier call are dead from here on.
        store.reset();
        preferences = std::make_shared<PreferencesAccess>(
            std::make_shared<PreferenceStore>(PreferenceStore::load(home.filePath("preferences.json"))));
        store = std::make_unique<SettingsStore>(preferences, &notices);
        QObject::connect(&notices, &NoticeService::noticeRequested, &notices,
                         [this](const Notice &n) { shown.push_back(n); });
        return *store;
    }

    // Members are destroyed from the bottom up, so the store goes before the preferences it shares
    // and the notice service it points to, and the home folder goes last.
    test::ScopedHome home;
    NoticeService notices;
    std::shared_ptr<PreferencesAccess> preferences;
    std::unique_ptr<SettingsStore> store;
    std::vector<Notice> shown;
};

TEST_F(MainNumberSource, EachChoiceSetsOneKindOfOneStoreAndIsSaved)
{
    struct Step
    {
        EStore store;
        NumberKind kind;
        NumberLead source;
    };
    // The last step sets volume for Google Play again and overwrites astro, but must leave the
    // formula chosen for difficulty. An app store without a choice stays at the default pair.
    const Step steps[] = {
        {EStore::googlePlay, NumberKind::volume, NumberLead::source("astro", true)},
        {EStore::googlePlay, NumberKind::difficulty, NumberLead::formula("f1")},
        {EStore::appStore, NumberKind::difficulty, NumberLead::source("mint")},
        {EStore::googlePlay, NumberKind::volume, NumberLead::ours()},
    };
    SettingsStore &settings = open();
    for (const Step &step : steps)
        test::awaitTask(chooseMainNumberSource(settings, step.store, step.kind, step.source));
    EXPECT_TRUE(shown.empty());

    const NumberLeadPair play{NumberLead::ours(), NumberLead::formula("f1")};
    const NumberLeadPair apple{NumberLead::ours(), NumberLead::source("mint")};
    EXPECT_EQ(settings.current().leads.of(EStore::googlePlay), play);
    EXPECT_EQ(settings.current().leads.of(EStore::appStore), apple);
    EXPECT_EQ(settings.current().leads.of(EStore::ruStore), NumberLeadPair{});

    // Read back from the file by a store opened afresh.
    const SettingsStore &reopened = open();
    EXPECT_EQ(reopened.current().leads.of(EStore::googlePlay), play);
    EXPECT_EQ(reopened.current().leads.of(EStore::appStore), apple);
}

TEST_F(MainNumberSource, AFailedSaveIsAnErrorNoticeAndKeepsTheChoiceInForce)
{
    SettingsStore &settings = open();
    test::awaitTask(chooseMainNumberSource(settings, EStore::appStore, NumberKind::volume, NumberLead::source("mint")));
    // The writer is swapped after the first choice is on disk. The text it returns stands for a
    // failed write.
    preferences->store().setWriter([](const QString &, const QByteArray &) -> std::optional<QString> {
        return QStringLiteral("No space left on device");
    });
    test::awaitTask(chooseMainNumberSource(settings, EStore::appStore, NumberKind::volume, NumberLead::formula("f1")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().kind, NoticeKind::error);
    EXPECT_TRUE(shown.front().text.contains("No space left on device"));
    // The failed choice is not kept in memory either: volume stays at mint, the last one that was
    // saved.
    EXPECT_EQ(settings.current().leads.of(EStore::appStore).volume, NumberLead::source("mint"));
}

} // namespace
} // namespace quorvel
