// A module's keys in the test session's keyring: typed keys are saved trimmed, the
// record lists the saved ones sorted, an empty text deletes one, a replaced key reloads
// the module instead of saving, and a module that is not added is refused.
#include "sources_settings_fixture.h"

#include "app/core/util/operation_error.h"
#include "app/sources/settings/module_keys.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class ModuleKeysTest : public SourcesSettingsFixture
{
protected:
    void SetUp() override
    {
        // Stops the test before it touches a keyring when the test session has none ready.
        ASSERT_TRUE(KeyringSession::isReady());
        AppSettings start = settings.current();
        // Added without keys, as the first module of the list, which is where savedKeys looks.
        start.modules = {InstalledModule{id, home.filePath("m"), {}, std::nullopt}};
        save(start);
    }

    void saveKeys(std::map<QString, QString> typed) { awaitTask(saveModuleKeys(context(), id, std::move(typed))); }
    ModuleKeysContext context()
    {
        // Reloading is replaced by noting the id, so a test can tell a reload from a settings
        // save. The callback holds the fixture by pointer, which is valid as saveKeys waits for
        // the task.
        return {settings, credentials, [this](QString moduleId) -> QCoro::Task<void> {
                    reloaded << moduleId;
                    co_return;
                }};
    }
    QStringList savedKeys() const { return settings.current().modules.front().keys; }

    // GoogleTest builds a new fixture for each test, so each starts with an empty list of reloads.
    QString id = freshId();
    QStringList reloaded;
};

} // namespace

TEST_F(ModuleKeysTest, TypedKeysAreSavedTrimmedAndListedSorted)
{
    int saves = 0;
    QObject::connect(&settings, &SettingsStore::settingsChanged, [&] { ++saves; });
    saveKeys({{"zeta", "  z-secret \t"}, {"alpha", "a-secret"}, {"blank", "   "}});
    EXPECT_EQ(savedKeys(), (QStringList{"alpha", "zeta"}));
    EXPECT_EQ(keyringEntry(moduleSecretName(id, "zeta")), QByteArray("z-secret"));
    EXPECT_EQ(keyringEntry(moduleSecretName(id, "alpha")), QByteArray("a-secret"));
    EXPECT_FALSE(keyringEntry(moduleSecretName(id, "blank"))) << "blanks count as empty";
    EXPECT_TRUE(reloaded.isEmpty());
    // One save for the whole map, not one for each key typed.
    ASSERT_TRUE(spinUntil([&] { return saves == 1; }));
    // The settings file holds the names of the keys, never their values.
    QFile file(home.filePath("settings.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        EXPECT_FALSE(text.contains("z-secret"));
        EXPECT_FALSE(text.contains("a-secret"));
    }
}

TEST_F(ModuleKeysTest, ReplacingASavedKeyReloadsTheModuleAndSavesNoSettings)
{
    saveKeys({{"apiKey", "first"}});
    const AppSettings before = settings.current();
    saveKeys({{"apiKey", "second"}});
    EXPECT_EQ(settings.current(), before);
    // The list of names already held apiKey, so the settings stay equal and cannot announce the
    // new value; the module has to be reloaded explicitly. The single entry shows that the first
    // save, which added the name, did not reload.
    EXPECT_EQ(reloaded, QStringList{id});
    EXPECT_EQ(keyringEntry(moduleSecretName(id, "apiKey")), QByteArray("second"));
}

TEST_F(ModuleKeysTest, AnEmptyMapWritesNothingAndAnEmptyTextDeletesTheKey)
{
    saveKeys({{"apiKey", "first"}, {"other", "kept"}});
    saveKeys({});
    EXPECT_TRUE(reloaded.isEmpty()) << "nothing typed, nothing to reload";
    saveKeys({{"apiKey", ""}});
    EXPECT_EQ(savedKeys(), QStringList{"other"});
    EXPECT_FALSE(keyringEntry(moduleSecretName(id, "apiKey")));
    // A key missing from the typed map is left as it was; only a key typed with empty text goes.
    EXPECT_EQ(keyringEntry(moduleSecretName(id, "other")), QByteArray("kept"));
}

TEST_F(ModuleKeysTest, AModuleThatIsNotAddedIsRefusedWithItsText)
{
    try {
        awaitTask(saveModuleKeys(context(), "not-there", {{"apiKey", "x"}}));
        FAIL() << "no failure";
    } catch (const OperationError &error) {
        EXPECT_EQ(error.message(), "This module is not added: choose another module in Settings → Data sources.");
    }
    // The refusal must leave no trace: a key stored for an unknown id would be listed by no
    // module.
    EXPECT_FALSE(keyringEntry(moduleSecretName("not-there", "apiKey")));
}
