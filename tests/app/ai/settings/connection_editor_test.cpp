// The connection editor: which actions its fields allow, and its check, save, key
// deletion and removal against the real keyring, settings and a loopback service.

#include "ai_settings_fixture.h"

#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/ai_section_entries.h"
#include "app/ai/settings/ai_settings_state.h"
#include "app/ai/settings/connection_editor_state.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class ConnectionEditorTest : public AiSettingsFixture
{
protected:
    // A fatal failure here keeps the test bodies from running, as they write to and read from a
    // real keyring.
    void SetUp() override { ASSERT_TRUE(KeyringSession::isReady()); }

    // Puts a connection in place without an editor and returns it as the settings now hold it,
    // including what the save itself filled in, such as the time of the key. Tests compare with
    // this copy, not with the one they passed in.
    AiConnection storeConnection(AiConnection connection, const QString &key = {})
    {
        awaitTask(saveAiConnection(gateway, settings, connection, key));
        return *findAiConnection(settings.current(), connection.id);
    }
    // The editor keeps working on the fixture's state, so it must go first; as a local of the test
    // body it does.
    std::unique_ptr<ConnectionEditorState> editorOf(const AiConnection &connection, bool isDraft = false)
    {
        return std::make_unique<ConnectionEditorState>(&state, connection, isDraft);
    }
    // Looks only in the second group, that of the connections. An unknown id gives an empty entry
    // without failing the test, so the caller's comparison has to notice it.
    AiSectionEntry tileOf(const QString &id) const
    {
        const auto groups = aiSectionGroups(state, settings.current());
        for (const AiSectionEntry &entry : groups[1].entries)
            if (entry.key == QStringLiteral("ai/connection/") + id)
                return entry;
        return {};
    }

    AiSettingsState state{&settings, &gateway, [this](const QString &text) { errors << text; }};
    QStringList errors;
};

// Saving needs two things, a real change and fields that can be stored. The steps break one at a
// time, first on a stored connection and then on drafts, where being new is change enough.
TEST_F(ConnectionEditorTest, SaveIsOfferedOnlyForChangesThatCanBeStored)
{
    const AiConnection stored = storeConnection(aiConnection(freshId(), EAiService::openAi));
    auto editor = editorOf(stored);
    EXPECT_FALSE(editor->canSave()) << "nothing changed";
    // A typed key counts as a change on its own, with the other fields untouched.
    editor->editKey(QStringLiteral("sk-typed"));
    EXPECT_TRUE(editor->canSave());
    editor->editKey(QStringLiteral("   "));
    EXPECT_FALSE(editor->canSave()) << "a key of blanks is no change";

    // A draft of another service without an address can neither be checked nor saved.
    auto other = editorOf(aiConnection(freshId(), EAiService::otherService), true);
    EXPECT_FALSE(other->canCheck());
    EXPECT_FALSE(other->canSave());
    other->editAddress(QStringLiteral("https://models.example/v1"));
    EXPECT_TRUE(other->canCheck());
    EXPECT_TRUE(other->canSave());

    // The context length of a local server: at least 4096, letters count as 0.
    auto local = editorOf(aiConnection(freshId(), EAiService::ollama), true);
    struct Case
    {
        const char *text;
        bool valid;
    };
    // The same editor takes the four texts in turn, so a bad value must not stick. 4095 is one
    // below the limit, "lots" becomes 0 and fails with it, and " 4096 " passes because it is
    // trimmed and the limit itself is allowed.
    for (const Case c : {Case{"4095", false}, Case{"lots", false}, Case{" 4096 ", true}, Case{"32768", true}}) {
        local->editContext(QString::fromUtf8(c.text));
        EXPECT_EQ(local->contextValid(), c.valid) << c.text;
        EXPECT_EQ(local->canSave(), c.valid) << c.text;
    }
    EXPECT_EQ(local->edited().context, 32768);
    // Other services keep their context length whatever the field holds.
    auto remote = editorOf(stored);
    // 12 would be far too small for a local server. Here it neither blocks the save nor reaches
    // the connection.
    remote->editContext(QStringLiteral("12"));
    EXPECT_TRUE(remote->contextValid());
    EXPECT_EQ(remote->edited().context, stored.context);
}

// What edited() returns is not a plain copy of the fields: blanks are cut, an empty name is filled
// in, and an option is kept only where the service has it.
TEST_F(ConnectionEditorTest, TheFieldsMakeTheConnection)
{
    AiConnection codex = aiConnection(freshId(), EAiService::codex);
    auto editor = editorOf(codex, true);
    editor->editName(QStringLiteral("   "));
    editor->editAddress(QStringLiteral("  /opt/codex/bin/codex "));
    editor->setIgnoreUserConfig(true);
    const AiConnection edited = editor->edited();
    EXPECT_EQ(edited.name, QStringLiteral("Codex")) << "an empty name is the service's";
    EXPECT_EQ(edited.address, QStringLiteral("/opt/codex/bin/codex"));
    EXPECT_TRUE(edited.ignoreUserConfig);
    // Only codex runs without the user's configuration.
    auto claude = editorOf(aiConnection(freshId(), EAiService::claudeCode), true);
    claude->setIgnoreUserConfig(true);
    // The setter accepts the value for this service too; it is dropped when the connection is put
    // together.
    EXPECT_FALSE(claude->edited().ignoreUserConfig);
}

// Saving gives the key its time, and a new key time normally ends a kept check. The result
// therefore has to be kept for the connection as stored, or the tile would fall back to "Not
// checked" right after a good check.
TEST_F(ConnectionEditorTest, ACheckedKeySavedShowsItsResultOnTheTileAtOnce)
{
    const AiConnection draft = aiConnection(freshId(), EAiService::openRouter, service.address());
    // Draft and selection are set by hand, as picking a service in the add panel would do, so that
    // the save has something to clear.
    state.draftConnection.set(draft);
    state.selectedConnectionId.set(draft.id);
    auto editor = editorOf(draft, true);
    editor->editKey(QStringLiteral("sk-or-checked"));
    awaitTask(editor->check());
    ASSERT_TRUE(editor->result);
    EXPECT_FALSE(editor->result->failed) << editor->result->message.toStdString();
    // With the fields unchanged since the check, the editor still shows its result.
    EXPECT_EQ(editor->shownResult(), editor->result);

    awaitTask(editor->save());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(state.draftConnection.value()) << "the stored connection replaces the draft";
    EXPECT_FALSE(state.selectedConnectionId.value()) << "the tile closes";
    EXPECT_EQ(tileOf(draft.id).badge, (ConnectionStatus{"Works", ConnectionStatusKind::good}));
    EXPECT_EQ(awaitTask(gateway.savedConnectionKey(*findAiConnection(settings.current(), draft.id))),
              QStringLiteral("sk-or-checked"));
}

// The mode is set first because the role entries exist only in mode ai. The second half saves the
// same connection without typing a key, which must not be taken as a wish to remove the one
// stored.
TEST_F(ConnectionEditorTest, TheFirstSavedConnectionBringsTheRolesAndARenameKeepsTheKey)
{
    AppSettings withAi = settings.current();
    withAi.aiMode = EAiMode::ai;
    awaitTask(settings.saveSettings(withAi));
    const AiConnection draft = aiConnection(freshId(), EAiService::xAi);
    state.draftConnection.set(draft);
    auto editor = editorOf(draft, true);
    editor->editKey(QStringLiteral("xai-key-kept"));
    awaitTask(editor->save());
    const auto roles = aiSectionGroups(state, settings.current())[0].entries;
    ASSERT_EQ(roles.size(), 3u);
    // Nobody chose a role: the first saved connection became the Smart one by itself, and without
    // a model only its name is shown.
    EXPECT_EQ(roles[0].trailing, QStringLiteral("Conn ") + draft.id);

    // Saved again without a key: the stored key and its time stay.
    const AiConnection stored = *findAiConnection(settings.current(), draft.id);
    auto again = editorOf(stored);
    again->editName(QStringLiteral("Grok"));
    ASSERT_TRUE(again->canSave());
    awaitTask(again->save());
    const AiConnection renamed = *findAiConnection(settings.current(), draft.id);
    EXPECT_EQ(renamed.name, QStringLiteral("Grok"));
    // An unchanged time matters beyond the display, since a kept check counts only while the key
    // time stays the same.
    EXPECT_EQ(renamed.keySavedAt, stored.keySavedAt);
    QByteArray key;
    // Asks the keyring through a separate program and not through the gateway, so the key is
    // proved to be really stored there. Exit code 0 means that an entry was found.
    ASSERT_EQ(KeyringSession::secretTool(
                  {QStringLiteral("lookup"), QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + draft.id}, &key),
              0);
    EXPECT_EQ(key, QByteArray("xai-key-kept"));
}

// The address changes between question and answer, so the answer would describe a connection that
// the fields no longer hold.
TEST_F(ConnectionEditorTest, AnAnswerToEditsChangedMeanwhileIsDropped)
{
    const AiConnection stored = storeConnection(aiConnection(freshId(), EAiService::otherService, service.address()));
    auto editor = editorOf(stored);
    // The task is already running before it is awaited. Keeping it in a variable leaves room to
    // edit the address while the check is open.
    auto check = editor->check();
    EXPECT_TRUE(editor->checking);
    EXPECT_FALSE(editor->canCheck()) << "one check at a time";
    editor->editAddress(service.address(QStringLiteral("/elsewhere")));
    awaitTask(std::move(check));
    // Dropping the answer must still end the check, or the editor would refuse to start another
    // one.
    EXPECT_FALSE(editor->checking);
    EXPECT_FALSE(editor->result);
}

// Deletion has to reach three places: the editor's own key time, the stored connection behind the
// badge, and the keyring.
TEST_F(ConnectionEditorTest, DeletingTheKeyTurnsTheTileToNoKey)
{
    const AiConnection stored =
        storeConnection(aiConnection(freshId(), EAiService::gemini), QStringLiteral("gem-key-to-delete"));
    auto editor = editorOf(stored);
    ASSERT_TRUE(editor->savedKeyTime);
    awaitTask(editor->deleteKey());
    EXPECT_FALSE(editor->savedKeyTime) << "the key hint goes back to \"Paste the key\"";
    EXPECT_EQ(tileOf(stored.id).badge, (ConnectionStatus{"No key", ConnectionStatusKind::warn}));
    // Any exit code but 0 means that the lookup found no entry.
    EXPECT_NE(KeyringSession::secretTool(
                  {QStringLiteral("lookup"), QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + stored.id}),
              0);
}

TEST_F(ConnectionEditorTest, RemovingTheConnectionOfTwoRolesLeavesBothWithout)
{
    const AiConnection stored =
        storeConnection(aiConnection(freshId(), EAiService::deepSeek), QStringLiteral("ds-key-removed"));
    // Copied after the connection was stored, so a Smart choice that came with the first save is
    // kept while translation is added.
    AppSettings next = settings.current();
    next.aiMode = EAiMode::ai;
    next.aiTranslation = AiRoleChoice{stored.id, QString(), EAiEffort::auto_};
    awaitTask(settings.saveSettings(next));
    // With no connection left, the first group would show only its hint and no roles to look at.
    // The spare also shows that the freed role is not passed on to another connection.
    const AiConnection spare = storeConnection(aiConnection(freshId(), EAiService::groq));
    state.selectedConnectionId.set(stored.id);

    auto editor = editorOf(stored);
    awaitTask(editor->remove());
    EXPECT_FALSE(findAiConnection(settings.current(), stored.id));
    EXPECT_FALSE(state.selectedConnectionId.value());
    const auto roles = aiSectionGroups(state, settings.current())[0].entries;
    ASSERT_EQ(roles.size(), 3u);
    EXPECT_EQ(roles[0].trailing, QStringLiteral("None"));
    // "Same as Smart" is how translation reads without a choice of its own, so this is the empty
    // state and not a link to the removed connection.
    EXPECT_EQ(roles[1].trailing, QStringLiteral("Same as Smart"));
    EXPECT_NE(KeyringSession::secretTool(
                  {QStringLiteral("lookup"), QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + stored.id}),
              0);
    EXPECT_TRUE(findAiConnection(settings.current(), spare.id));
}

TEST_F(ConnectionEditorTest, AFailedSaveIsANoticeAndTheEditsStay)
{
    const AiConnection draft = aiConnection(freshId(), EAiService::openAi);
    auto editor = editorOf(draft, true);
    editor->editName(QStringLiteral("Kept name"));
    editor->editKey(QStringLiteral("sk-never-stored"));
    // The disk refuses the settings document.
    preferences->store().setWriter([](const QString &, const QByteArray &) -> std::optional<QString> {
        // A returned text tells the store that writing failed; an empty optional would mean
        // success.
        return QStringLiteral("No space left on device");
    });
    awaitTask(editor->save());
    // Exactly one notice, so the same failure is not reported twice on its way up.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].isEmpty());
    EXPECT_FALSE(editor->saving) << "the editor stays usable";
    EXPECT_EQ(editor->nameField, QStringLiteral("Kept name"));
    EXPECT_FALSE(findAiConnection(settings.current(), draft.id));
    // The typed key stays in the field, so the user can try again without pasting it a second
    // time.
    EXPECT_EQ(editor->keyField, QStringLiteral("sk-never-stored"));
    // The key of a connection that was not stored is not left in the keyring.
    EXPECT_NE(KeyringSession::secretTool(
                  {QStringLiteral("lookup"), QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + draft.id}),
              0);
}

} // namespace
