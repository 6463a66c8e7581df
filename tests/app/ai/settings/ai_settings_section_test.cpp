// The AI section of the settings: its groups and entries for the settings in force,
// the badges of kept checks, and the tiles that unfold.

#include "ai_settings_fixture.h"

#include "app/ai/settings/ai_section_entries.h"
#include "app/ai/settings/ai_settings_state.h"
#include "app/ai/settings/connection_editor_state.h"
#include "tests/app/ai/clients/ai_test_driver.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Keys come back in entry order, so comparing them with a list checks the order of the tiles as
// well as which ones are there.
QStringList keysOf(const AiSectionGroup &group)
{
    QStringList keys;
    for (const AiSectionEntry &entry : group.entries)
        keys << entry.key;
    return keys;
}

// The returned reference points into the caller's groups. With a temporary, as in
// entryOf(groups(), ...).badge, it holds only until the end of that full expression, so a value
// needed longer has to be copied out. A missing key marks the test as failed but lets it go on
// with an empty entry.
const AiSectionEntry &entryOf(const std::vector<AiSectionGroup> &groups, const QString &key)
{
    for (const AiSectionGroup &group : groups)
        for (const AiSectionEntry &entry : group.entries)
            if (entry.key == key)
                return entry;
    // Static, because the function returns a reference and a local entry would be gone by the time
    // the caller reads it.
    static const AiSectionEntry none;
    ADD_FAILURE() << "no entry " << key.toStdString();
    return none;
}

class AiSettingsSectionTest : public AiSettingsFixture
{
protected:
    // Starts from the settings in force, so successive calls in one test add up: a field that the
    // change does not touch keeps its value. It waits for the save to finish, so the next line
    // already reads the new settings.
    void save(const std::function<void(AppSettings &)> &change)
    {
        AppSettings next = settings.current();
        change(next);
        awaitTask(settings.saveSettings(next));
    }
    // Built anew on each call from the state and the current settings, so a test calls it again
    // after each step. Index 0 is the group of roles or the note in their place, index 1 the
    // connections.
    std::vector<AiSectionGroup> groups() const { return aiSectionGroups(state, settings.current()); }
    // The reference leads into the settings in force. A test that saves afterwards and still needs
    // the old connection copies it first. An index out of range throws.
    const AiConnection &stored(int index) const { return settings.current().aiConnections.at(size_t(index)); }

    // The callback reaches errors through this. That member is constructed after state, so no
    // error may be reported while state is still being constructed.
    AiSettingsState state{&settings, &gateway, [this](const QString &text) { errors << text; }};
    QStringList errors;
};

// A connection tile shows a shortened result, not the message itself: "boom" becomes "Failed", and
// "Works · 3 models" loses its count. Only a time adds a second part, in seconds with one decimal,
// so 1240 ms reads "1.2 s".
TEST(ConnectionStatusOfAResult, LabelAndKindPerResult)
{
    using std::chrono::milliseconds;
    struct Case
    {
        // Empty means that no check has been made, which is a state of its own and neither good
        // nor bad.
        std::optional<AiCheckResult> result;
        ConnectionStatus expected;
    };
    const Case cases[] = {
        {std::nullopt, {"Not checked", ConnectionStatusKind::none}},
        {AiCheckResult{"boom", true, std::nullopt}, {"Failed", ConnectionStatusKind::bad}},
        {AiCheckResult{"Works · 3 models", false, std::nullopt}, {"Works", ConnectionStatusKind::good}},
        {AiCheckResult{"Works", false, milliseconds(1240)}, {"Works · 1.2 s", ConnectionStatusKind::good}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(connectionStatus(c.result), c.expected) << c.expected.label.toStdString();
}

// In manual mode no role entry may show even though connections exist. The connections keep their
// stored order, and the entry for adding one comes last.
TEST_F(AiSettingsSectionTest, ByHandTheRolesGiveWayToANoteAndTheConnectionsStay)
{
    save([](AppSettings &s) {
        s.aiMode = EAiMode::manual;
        s.aiConnections = {aiConnection("a", EAiService::openAi), aiConnection("b", EAiService::ollama),
                           aiConnection("c", EAiService::claudeCode)};
    });
    const auto all = groups();
    // An assertion that ends the test, since the lines below index both groups.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(keysOf(all[0]), QStringList{"ai/manual"});
    EXPECT_FALSE(all[0].foot);
    EXPECT_EQ(keysOf(all[1]), (QStringList{"ai/connection/a", "ai/connection/b", "ai/connection/c", "ai/add"}));
    EXPECT_EQ(*all[1].foot, QStringLiteral("The keys are kept in the system keyring and do not go into backups."));
}

// Mode ai alone is not enough for the roles: without a connection the first group holds a single
// hint and no foot. The second save keeps the mode from the first and adds only the connection and
// the Smart choice.
TEST_F(AiSettingsSectionTest, WithAiTheRolesAppearOnceAConnectionIsThere)
{
    save([](AppSettings &s) { s.aiMode = EAiMode::ai; });
    EXPECT_EQ(keysOf(groups()[0]), QStringList{"ai/noConnections"});
    EXPECT_FALSE(groups()[0].foot);

    save([](AppSettings &s) {
        s.aiConnections = {aiConnection("a", EAiService::otherService)};
        s.aiSmart = AiRoleChoice{"a", "gpt-a", EAiEffort::auto_};
    });
    const auto all = groups();
    EXPECT_EQ(keysOf(all[0]), (QStringList{"ai/role/smart", "ai/role/translation", "ai/role/fallback"}));
    EXPECT_TRUE(all[0].foot);
    // Connection name and model joined by a dot. The two roles below have no choice of their own
    // and show what applies instead: translation follows Smart, while fallback has nothing to
    // follow.
    EXPECT_EQ(entryOf(all, "ai/role/smart").trailing, QStringLiteral("Conn a · gpt-a"));
    EXPECT_EQ(entryOf(all, "ai/role/translation").trailing, QStringLiteral("Same as Smart"));
    EXPECT_EQ(entryOf(all, "ai/role/fallback").trailing, QStringLiteral("None"));
    EXPECT_EQ(entryOf(all, "ai/connection/a").description, QStringLiteral("Another OpenAI-compatible service · Smart"));
}

// A description is put together from optional parts: service, address, saved key, then the roles
// or "not used". Each of the three connections leaves out different parts, so a part shown without
// reason would be noticed.
TEST_F(AiSettingsSectionTest, DescriptionsNameTheServiceAddressKeyAndRoles)
{
    // Any valid time would do here: the description says only that a key is saved, not when.
    const QDateTime saved(QDate(2026, 1, 1), QTime(9, 0));
    save([&saved](AppSettings &s) {
        s.aiMode = EAiMode::ai;
        AiConnection named = aiConnection("a", EAiService::openAi);
        named.name = QStringLiteral("OpenAI"); // as the service: no label part
        named.keySavedAt = saved;
        // The blanks around the address must not reach the tile; the expected text below has it
        // trimmed.
        AiConnection local = aiConnection("b", EAiService::lmStudio, QStringLiteral(" http://127.0.0.1:1234 "));
        local.keySavedAt = saved;
        AiConnection agent = aiConnection("c", EAiService::claudeCode);
        agent.keySavedAt = saved; // an agent takes no key: not said
        s.aiConnections = {named, local, agent};
        // An empty model is allowed in a choice. The role still counts as using the connection.
        s.aiSmart = AiRoleChoice{"a", QString(), EAiEffort::auto_};
        s.aiFallback = AiRoleChoice{"a", QString(), EAiEffort::auto_};
        // No stored connection has this id, so the choice has to be treated as if it were not
        // made.
        s.aiTranslation = AiRoleChoice{"gone", QString(), EAiEffort::auto_};
    });
    const auto all = groups();
    // The name equals the service's and no address was given, so the text starts at the key.
    // Translation follows Smart here but is not listed, because only roles that name the
    // connection themselves count.
    EXPECT_EQ(entryOf(all, "ai/connection/a").description, QStringLiteral("key saved · Smart · Fallback"));
    EXPECT_EQ(entryOf(all, "ai/connection/b").description,
              QStringLiteral("LM Studio · http://127.0.0.1:1234 · key saved · not used"));
    EXPECT_EQ(entryOf(all, "ai/connection/c").description, QStringLiteral("Claude Code · not used"));
    // The translation role names a removed connection: no choice.
    EXPECT_EQ(entryOf(all, "ai/role/translation").trailing, QStringLiteral("Same as Smart"));
}

// A missing key outranks a kept good result, but only for a service that cannot do without one.
// Both connections get the same check, so the difference between the badges comes from the service
// alone.
TEST_F(AiSettingsSectionTest, ARemoteServiceWithoutAKeyShowsNoKeyWhateverItsOldCheck)
{
    save([](AppSettings &s) {
        s.aiConnections = {aiConnection("a", EAiService::anthropic), aiConnection("b", EAiService::otherService)};
    });
    gateway.recordConnectionCheck(stored(0), {QStringLiteral("Works"), false, std::nullopt});
    gateway.recordConnectionCheck(stored(1), {QStringLiteral("Works"), false, std::nullopt});
    EXPECT_EQ(entryOf(groups(), "ai/connection/a").badge, (ConnectionStatus{"No key", ConnectionStatusKind::warn}));
    EXPECT_EQ(entryOf(groups(), "ai/connection/b").badge, (ConnectionStatus{"Works", ConnectionStatusKind::good}));
}

// A kept check belongs to the connection as it was when checked. One result is recorded, and each
// case then saves an edited connection under the same id to see whether the result still applies.
TEST_F(AiSettingsSectionTest, AKeptCheckCountsWhileServiceAddressContextAndKeyTimeStay)
{
    save([](AppSettings &s) { s.aiConnections = {aiConnection("a", EAiService::ollama)}; });
    // A copy, because the saves in the loop replace the stored connection while each case still
    // needs the one that was checked.
    const AiConnection checked = stored(0);
    gateway.recordConnectionCheck(checked, {QStringLiteral("Works · 2 models"), false, std::nullopt});
    struct Case
    {
        const char *change;
        std::function<void(AiConnection &)> edit;
        // True for edits that do not alter what was checked: the name is only a label, and
        // Ollama's usual address written out means the same as leaving the field empty.
        bool stillCounts;
    };
    const Case cases[] = {
        {"a new name", [](AiConnection &c) { c.name = QStringLiteral("Renamed"); }, true},
        {"the default address written out",
         [](AiConnection &c) { c.address = QStringLiteral("http://127.0.0.1:11434"); }, true},
        {"another address", [](AiConnection &c) { c.address = QStringLiteral("http://127.0.0.1:9"); }, false},
        {"another context length", [](AiConnection &c) { c.context = 8192; }, false},
        {"a new key", [](AiConnection &c) { c.keySavedAt = QDateTime(QDate(2026, 2, 2), QTime(2, 2)); }, false},
    };
    for (const Case &c : cases) {
        save([&](AppSettings &s) {
            // Each case edits a new copy of the checked connection, so the edits do not pile up
            // and a lost badge can be put down to one field.
            AiConnection changed = checked;
            c.edit(changed);
            s.aiConnections = {changed};
        });
        // Copies the badge out, since the groups it is read from are a temporary that ends with
        // this line.
        const auto badge = entryOf(groups(), "ai/connection/a").badge;
        EXPECT_EQ(badge->label, QString::fromUtf8(c.stillCounts ? "Works" : "Not checked")) << c.change;
    }
}

// A role's result is tied to the model as well as the connection. The badge goes through three
// stages: the kept result, "Checking…" while a check runs, and "Not checked" once the choice no
// longer matches.
TEST_F(AiSettingsSectionTest, ARoleBadgeFollowsItsCheckUntilTheChoiceChanges)
{
    save([](AppSettings &s) {
        s.aiMode = EAiMode::ai;
        s.aiConnections = {aiConnection("a", EAiService::otherService)};
        s.aiSmart = AiRoleChoice{"a", "m1", EAiEffort::auto_};
    });
    // The connection and the choice are handed over with the result, so that a later change of
    // either can be told from what was checked.
    gateway.recordRoleCheck(EAiRole::smart, {"Works: m1", false, std::chrono::milliseconds(1240)}, stored(0),
                            *settings.current().aiSmart);
    // Only the outcome and the time are shown. The model name in the message "Works: m1" is
    // dropped.
    EXPECT_EQ(entryOf(groups(), "ai/role/smart").badge->label, QStringLiteral("Works · 1.2 s"));
    // A running check hides the kept result without deleting it.
    state.rolesChecking.set({EAiRole::smart});
    EXPECT_EQ(entryOf(groups(), "ai/role/smart").badge->label, QStringLiteral("Checking…"));
    // Emptied before the model changes, since otherwise "Checking…" would cover the badge that the
    // last line looks at.
    state.rolesChecking.set({});
    save([](AppSettings &s) { s.aiSmart->model = QStringLiteral("m2"); });
    EXPECT_EQ(entryOf(groups(), "ai/role/smart").badge->label, QStringLiteral("Not checked"));
}

// Follows the selection through a chain of taps, each starting from the state the last one left,
// so the order of the steps matters.
TEST_F(AiSettingsSectionTest, TilesUnfoldOneAtATimeAndADraftLivesOnlyWhileItsTileIsOpen)
{
    save([](AppSettings &s) { s.aiConnections = {aiConnection("a", EAiService::openAi)}; });
    toggleAddPanel(state);
    EXPECT_TRUE(state.addPanelOpen.value());
    startDraftConnection(state, EAiService::groq);
    ASSERT_TRUE(state.draftConnection.value());
    // A copy, because the draft in the state is dropped further down while its id is still needed
    // for the keys.
    const AiConnection draft = *state.draftConnection.value();
    EXPECT_EQ(draft.name, QStringLiteral("Groq"));
    EXPECT_EQ(draft.context, 16384);
    EXPECT_FALSE(draft.keySavedAt);
    EXPECT_FALSE(state.addPanelOpen.value());
    // Starting a draft does three things at once: it creates the connection with the service's
    // name, closes the add panel and opens the draft's own tile.
    EXPECT_EQ(state.selectedConnectionId.value(), draft.id);
    const auto withDraft = groups();
    // The draft is listed after the stored connections and before the add entry, although the
    // settings do not contain it yet.
    EXPECT_EQ(keysOf(withDraft[1]), (QStringList{"ai/connection/a", "ai/connection/" + draft.id, "ai/add"}));
    EXPECT_TRUE(entryOf(withDraft, "ai/connection/" + draft.id).isNew);
    // A draft has no badge at all, not even "Not checked".
    EXPECT_FALSE(entryOf(withDraft, "ai/connection/" + draft.id).badge);
    EXPECT_TRUE(entryOf(withDraft, "ai/connection/" + draft.id).unfolded);

    // Opening a stored connection drops the draft.
    toggleConnectionTile(state, QStringLiteral("a"));
    EXPECT_FALSE(state.draftConnection.value());
    EXPECT_EQ(state.selectedConnectionId.value(), QStringLiteral("a"));
    // The second tap on an open tile closes it, so nothing is selected afterwards.
    toggleConnectionTile(state, QStringLiteral("a"));
    EXPECT_FALSE(state.selectedConnectionId.value());

    // The draft's own tile tapped again closes it and drops it.
    startDraftConnection(state, EAiService::xAi);
    toggleConnectionTile(state, state.draftConnection.value()->id);
    EXPECT_FALSE(state.draftConnection.value());
    EXPECT_FALSE(state.selectedConnectionId.value());

    // Role tiles are apart from connection tiles; one at a time.
    toggleConnectionTile(state, QStringLiteral("a"));
    toggleRoleTile(state, EAiRole::smart);
    toggleRoleTile(state, EAiRole::fallback);
    // Opening the fallback role closed the smart one, while the connection tile from before stayed
    // open: the two selections are kept apart.
    EXPECT_EQ(state.selectedRole.value(), EAiRole::fallback);
    EXPECT_EQ(state.selectedConnectionId.value(), QStringLiteral("a"));
    // The add panel does share its place with the connection tiles, so opening it closes the one
    // that is open.
    toggleAddPanel(state);
    EXPECT_FALSE(state.selectedConnectionId.value());
}

// The page redraws on this signal, so a change without it would leave an old tile on screen. The
// counts also catch a signal sent twice for one change.
TEST_F(AiSettingsSectionTest, TheSectionIsToldOfEveryChangeItShows)
{
    QSignalSpy changed(&state, &AiSettingsState::sectionChanged);
    toggleAddPanel(state);
    EXPECT_EQ(changed.count(), 1);
    save([](AppSettings &s) { s.aiConnections = {aiConnection("a", EAiService::openAi)}; });
    // The number of signals from a save is not fixed here: at least one more must come, and the
    // count reached then is the base for the exact checks below.
    ASSERT_TRUE(spinUntil([&] { return changed.count() >= 2; })) << "a save tells the section";
    const int afterSave = changed.count();
    gateway.recordConnectionCheck(stored(0), {QStringLiteral("Works"), false, std::nullopt});
    EXPECT_EQ(changed.count(), afterSave + 1);
    toggleAddPanel(state);
    toggleAddPanel(state);
    // One signal for the recorded check and one for each of the two taps. With a base of 2 the
    // count goes to 3 and then to 5.
    EXPECT_EQ(changed.count(), afterSave + 3);
}

TEST_F(AiSettingsSectionTest, TheModeSwitchSavesTheMode)
{
    save([](AppSettings &s) { s.aiMode = EAiMode::manual; });
    awaitTask(setAiMode(state, EAiMode::ai));
    EXPECT_EQ(settings.current().aiMode, EAiMode::ai);
    // A second store on the same preferences reads the mode back, which shows that it was written
    // there and not only changed in memory.
    EXPECT_EQ(SettingsStore(preferences, &notices).current().aiMode, EAiMode::ai);
}

// The service takes the request but holds its answer, so the check stays in progress for as long
// as the test needs and can only end by the clock.
TEST_F(AiSettingsSectionTest, ARoleCheckShowsCheckingUntilItsAnswerAndThenItsResult)
{
    save([this](AppSettings &s) {
        s.aiMode = EAiMode::ai;
        s.aiConnections = {aiConnection("a", EAiService::otherService, service.address())};
        s.aiSmart = AiRoleChoice{"a", "gpt-a", EAiEffort::auto_};
    });
    service.setScenario([](const AiStandIn::Request &request) {
        AiStandIn::Reply reply = openAiStyleAnswer(request);
        reply.hold = true;
        return reply;
    });
    // Set up before the check starts, so that the check's waiting time runs on the clock that the
    // test moves.
    ManualClockScope clocks;
    auto check = startAi(checkRoleOfSection(state, EAiRole::smart));
    // Waits until the request has arrived. Before that the request count below would prove nothing
    // about the second tap.
    ASSERT_TRUE(spinUntil([&] { return service.requests().size() == 1; }));
    EXPECT_EQ(entryOf(groups(), "ai/role/smart").badge->label, QStringLiteral("Checking…"));
    // A second tap while it runs starts nothing.
    EXPECT_FALSE(awaitTask(checkRoleOfSection(state, EAiRole::smart)));
    EXPECT_EQ(service.requests().size(), 1);

    // No answer ever comes, so it is this jump of 301 seconds that ends the check, without any
    // real waiting.
    clocks.clock->advance(std::chrono::seconds(301));
    ASSERT_TRUE(spinUntil([&] { return check->done; }));
    // Two layers of optional: the outer one says that the task delivered something, the inner one
    // that a check was really made. The second tap above came back with the inner one empty.
    ASSERT_TRUE(check->value && *check->value);
    EXPECT_TRUE((*check->value)->failed);
    EXPECT_EQ(entryOf(groups(), "ai/role/smart").badge->label, QStringLiteral("Failed"));
}

// The two questions use different names. The one about unsaved edits takes the typed name,
// trimmed, while the one about deletion takes the stored name, since that is the connection that
// would go.
TEST_F(AiSettingsSectionTest, TheEditorsQuestionsNameTheConnection)
{
    save([](AppSettings &s) { s.aiConnections = {aiConnection("a", EAiService::openAi)}; });
    ConnectionEditorState editor(&state, settings.current().aiConnections[0], false);
    editor.editName(QStringLiteral("  Work  "));
    EXPECT_EQ(editor.unsavedQuestion(), QStringLiteral("“Work” is not saved"));
    EXPECT_EQ(
        editor.deleteQuestion(),
        QStringLiteral("“Conn a” and its key will be deleted. The roles that use it will be left without a model."));
}

// The set is replaced by each successful search. A search that throws leaves the last result
// standing, and so does one that ends after the page was closed.
TEST_F(AiSettingsSectionTest, TheFoundSetFollowsADetectionAndAFailureKeepsIt)
{
    std::function<QCoro::Task<std::vector<EAiService>>()> found = []() -> QCoro::Task<std::vector<EAiService>> {
        co_return std::vector<EAiService>{EAiService::ollama, EAiService::codex};
    };
    awaitTask(refreshFoundLocal(state, found));
    EXPECT_EQ(state.foundLocal.value(), (std::set<EAiService>{EAiService::codex, EAiService::ollama}));

    const auto failing = []() -> QCoro::Task<std::vector<EAiService>> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine.
        // Without it the exception would leave the call itself instead of travelling inside the
        // task that is awaited.
        throw std::runtime_error("the search failed");
        co_return std::vector<EAiService>{};
    };
    awaitTask(refreshFoundLocal(state, failing));
    EXPECT_EQ(state.foundLocal.value().size(), 2u);

    // The next search succeeds and finds nothing, which would empty the set if the page were still
    // open. Two entries left therefore show that the result was ignored.
    state.closed.set(true);
    const auto nothing = []() -> QCoro::Task<std::vector<EAiService>> { co_return std::vector<EAiService>{}; };
    awaitTask(refreshFoundLocal(state, nothing));
    EXPECT_EQ(state.foundLocal.value().size(), 2u) << "the page has gone";
}

} // namespace

TEST_F(AiSettingsSectionTest, ARoleAndItsConnectionReadOneBadgeRule)
{
    // The smart role's badge beside its connection's, after the role's own check: a role
    // without the model its service needs is not asked, so it never reads "Failed"; any
    // answer, or none, of an asked service reads the same on both.
    struct Case
    {
        const char *name;
        QString model;
        int status; // of every answer of the service
        QString role;
        QString connection;
        // Default for the cases that leave it out; only the last three replace the words to test
        // replies that are delivered but not accepted.
        const char *reply = "{\"ok\":true}"; // the model's words in every answer
    };
    const Case cases[] = {
        {"no model chosen: nothing is asked", QString(), 200, "No model", "Not checked"},
        {"the model answers", "gpt-a", 200, "Works", "Works"},
        {"the service fails", "gpt-a", 500, "Failed", "Failed"},
        {"the key is refused", "gpt-a", 401, "Failed", "Failed"},
        {"the model answers no", "gpt-a", 200, "Failed", "Failed", "{\"ok\":false}"},
        {"a reply that does not fit", "gpt-a", 200, "Failed", "Failed", "{\"fine\":true}"},
        {"words without JSON", "gpt-a", 200, "Failed", "Failed", "I cannot help with that."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, so a result kept from an earlier case cannot show up on this
        // one's badges.
        const QString id = freshId();
        save([&](AppSettings &s) {
            s.aiMode = EAiMode::ai;
            s.aiConnections = {aiConnection(id, EAiService::otherService, service.address())};
            s.aiSmart = AiRoleChoice{id, c.model, EAiEffort::auto_};
        });
        // Copied out so that the scenario captures plain values. The service is a member of the
        // fixture and may hold the scenario longer than one round of the loop lasts.
        const int status = c.status;
        const char *words = c.reply;
        service.setScenario([status, words](const AiStandIn::Request &request) {
            AiStandIn::Reply reply = openAiStyleAnswer(request, words);
            reply.status = status;
            return reply;
        });
        // Requests add up over all cases, so "nothing is asked" can only be seen as no growth from
        // this count.
        const int asked = int(service.requests().size());
        awaitTask(checkRoleOfSection(state, EAiRole::smart));
        // Compares the beginning only, because a good result may carry its time, as in "Works ·
        // 1.2 s", and that differs from run to run.
        EXPECT_TRUE(entryOf(groups(), "ai/role/smart").badge->label.startsWith(c.role))
            << entryOf(groups(), "ai/role/smart").badge->label.toStdString();
        // Only the role was checked, yet the connection's badge must change too: asking a model
        // through a service also says whether the service works.
        EXPECT_TRUE(entryOf(groups(), "ai/connection/" + id).badge->label.startsWith(c.connection))
            << entryOf(groups(), "ai/connection/" + id).badge->label.toStdString();
        if (c.model.isEmpty()) {
            EXPECT_EQ(int(service.requests().size()), asked);
        }
    }
}
