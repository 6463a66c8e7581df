// The AI section of the settings page over the app's real services: the provider picker's
// badges, the connection editor's edges, its key in the keyring and never in
// settings.json, the role editor's model list and check, the question before closing
// with an unsaved key, and answers that arrive after the page has gone.
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/ai_labels.h"
#include "app/ai/registration/ai_settings_rows.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/texts/translation_settings.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/settings/ai/ai_connection_editor.h"
#include "app/ui/settings/ai/ai_model_field.h"
#include "app/ui/settings/ai/ai_provider_picker.h"
#include "app/ui/settings/ai/ai_role_editor.h"
#include "app/ui/settings/ai/ai_section_page.h"
#include "app/ui/settings/ai/ai_tile.h"
#include "app/ui/settings/settings_screen_rows.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/settings_page/settings_search_field.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/ai/clients/ai_test_driver.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A listing of so many models ("model-0" …), the pings answered {"ok": true}.
AiStandIn::Reply modelsAnswer(const AiStandIn::Request &request, int models)
{
    // Any other path is taken for a ping, so one scenario serves both the model list and the
    // checks.
    if (request.path.endsWith("/models")) {
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (int i = 0; i < models; ++i)
            data.push_back({{"id", "model-" + std::to_string(i)}});
        return AiStandIn::json(nlohmann::ordered_json{{"data", data}});
    }
    // The content is itself JSON held in a string: the reply wraps the text {"ok":true} as a chat
    // message.
    return AiStandIn::json(nlohmann::ordered_json{
        {"choices", nlohmann::ordered_json::array({{{"message", {{"content", "{\"ok\":true}"}}}}})}});
}

// Pages the scroll area the widget lies in by clicks on its scroll bar's track until the
// widget is in sight whole; false when it never is.
bool scrollIntoView(QWidget *widget)
{
    QScrollArea *area = nullptr;
    // Climbs from the parent and stops at the nearest scroll area, so with nested areas the inner
    // one is paged.
    for (QWidget *up = widget->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    if (!area)
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    // The limit ends the search for a widget that can never fit, such as one taller than the
    // viewport.
    for (int click = 0; click < 40; ++click) {
        // Both rectangles are in window coordinates, so they can be compared directly. The
        // widget's whole box has to lie inside the sight; a partly visible one is paged further.
        const QRect sight(area->viewport()->mapTo(widget->window(), QPoint()), area->viewport()->size());
        const QRect box(widget->mapTo(widget->window(), QPoint()), widget->size());
        if (sight.contains(box))
            return true;
        const bool below = box.bottom() > sight.bottom();
        // A click near the lower end of the bar pages down, one at its top pages up. The events
        // are then processed so the next round measures the new position.
        clickInWindow(bar, QPoint(bar->width() / 2, below ? bar->height() - 2 : 1));
        QCoreApplication::processEvents();
    }
    return false;
}

// A window width and a language the page is looked at in.
struct WidthAndLanguage
{
    int width; // the window's
    texts::AppLocale language;
};

class AiSectionTest : public ::testing::Test
{
protected:
    AiSectionTest()
    {
        ServiceSeeds seeds;
        addAiRows(seeds);
        addAiSettingsRows(seeds);
        addSettingsScreenRows(seeds);
        // Blocks until the services are ready, since the lines below install the container.
        container = awaitTask(registerServices(std::move(seeds)));
        auto *provider = new texts::TranslationProvider(window.widget());
        // Installed before the content is built, so a page made under the provider can already
        // find the container by climbing its parents.
        ServiceScope::install(provider, container);
        provider->setContentBuilder([this](const texts::Translations &) { return page = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(QSize(1200, 900));
        // The usual answer is two models and a good ping; tests that need another one replace the
        // scenario.
        service.setScenario([](const AiStandIn::Request &request) { return modelsAnswer(request, 2); });
    }
    // Takes the page down before the services it uses. When a test has already closed the page the
    // pointer is null, and deleting null does nothing.
    ~AiSectionTest() override
    {
        // A model typed into a field is committed when the page goes: the save ends first.
        delete layer.data();
        // Saves have to finish before the container is disposed, because they still run on its
        // services.
        if (container && !container->isDisposed()) {
            awaitTask(settings().waitForSaves());
            awaitTask(container->disposeAll());
        }
    }
    // The check sits here and not in the constructor because a fatal failure in SetUp makes the
    // framework skip the test's body.
    void SetUp() override { ASSERT_TRUE(KeyringSession::isReady()); }

    SettingsStore &settings() { return container->resolve<SettingsStore>(); }
    AiGateway &gateway() { return container->resolve<AiGateway>(); }
    // Edits a copy of the current settings and returns only once it is saved, so a page opened
    // next reads the new values.
    void save(const std::function<void(AppSettings &)> &edit)
    {
        AppSettings next = settings().current();
        edit(next);
        awaitTask(settings().saveSettings(next));
    }
    AiConnection connectionOf(EAiService service, const QString &name)
    {
        AiConnection connection;
        connection.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        connection.service = service;
        connection.name = name;
        connection.address = this->service.address();
        connection.context = 16384;
        return connection;
    }

    void open()
    {
        // A failed assertion in a helper ends the helper alone. Callers that must not go on
        // without a page wrap the call in ASSERT_NO_FATAL_FAILURE or check the layer themselves.
        layer = openSettingsAt(page, ESettingsSection::ai);
        ASSERT_TRUE(layer);
        layer->frame()->rebuildNow();
    }
    // The page opened at the AI section in the language, the window `width` wide, settled
    // once its frame took the width the window leaves it.
    void openAt(int width, texts::AppLocale language)
    {
        // The language belongs to the whole app and not to this page, which is why the tests that
        // call openAt set English again at their end.
        awaitTask(texts::TranslationSettings::instance().setAppLanguage(language));
        window.widget()->resize(width, 900);
        open();
        // The frame leaves 48 pixels of the window free and stops growing at 1040: a window of
        // 1280 gives 1040, 940 gives 892 and 768 gives 720. The new width arrives through the
        // event loop, so it is waited for.
        ASSERT_TRUE(spinUntil([&] { return layer->frame()->width() == std::min(1040, width - 48); }));
        settle();
    }
    // The tile opened by a click on its head; the page is rebuilt with it open.
    void openTile(const QString &key)
    {
        // This pointer serves for the click only; after settle() the tile has to be looked up
        // again.
        AiTile *opened = tile(key);
        ASSERT_TRUE(opened && scrollIntoView(opened->head()));
        ASSERT_TRUE(clickInWindowOnceShown(opened->head()));
        settle();
    }
    // Reads through the layer, so it may be called only while the page is open.
    AiSectionPage &sectionPage() { return *AiSectionPage::of(&layer->controller(), container.get()); }
    // Runs the page's queued rebuild, as the next turn of the loop would.
    void settle()
    {
        // The events may close the page, so the layer is tested after them and not before.
        QCoreApplication::processEvents();
        if (layer)
            layer->frame()->rebuildNow();
    }
    // Returns the first match that is not hidden within the page, or null when there is none or
    // the page is closed. Without a name, widgets of the type match whatever they are called.
    template <typename W>
    W *shown(const QString &name = {})
    {
        if (!layer)
            return nullptr;
        for (W *widget : layer->findChildren<W *>(name))
            if (widget->isVisibleTo(layer))
                return widget;
        return nullptr;
    }
    AiTile *tile(const QString &key) { return shown<AiTile>(QStringLiteral("aiTile:") + key); }
    // The open role editor's model field once its list is in. The section may rebuild
    // while the list loads (a save is told from the event loop), so the field is found
    // again on each look rather than held.
    AiModelField *loadedModelField()
    {
        // Null when the list never arrives in time, so callers assert on it. The field found is
        // good until the next rebuild.
        AiModelField *loaded = nullptr;
        spinUntil([&] {
            auto *editor = shown<AiRoleEditor>();
            loaded =
                editor && editor->modelField() && editor->modelField()->modelsLoaded() ? editor->modelField() : nullptr;
            return loaded != nullptr;
        });
        return loaded;
    }
    void typeInto(QLineEdit *field, const QString &text)
    {
        // Selecting everything first makes the typed text replace the old one. Empty text would
        // send no keys at all, so the selection is erased with Backspace instead.
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
    // Null when no modal layer is open and also when the top one is not a dialog, so a test can
    // wait on it for a question to appear or go.
    DialogLayer *question() { return qobject_cast<DialogLayer *>(AppOverlay::of(window.widget())->topModalLayer()); }

    // Declared first, so it is in place before the constructor's body registers the services and
    // is destroyed after the other members.
    ScopedHome home;
    ThemedWindow window{true, false};
    std::shared_ptr<ServiceContainer> container;
    // Guarded pointers: they turn null when the widget is deleted, which is how the tests see that
    // the page has closed.
    QPointer<QWidget> page;
    QPointer<SettingsPageLayer> layer;
    AiStandIn service;
};

// Covers the three badge texts and the case of no badge, then follows a pick into the editor of a
// new connection.
TEST_F(AiSectionTest, ThePickerMarksWhatIsConnectedAndWhatRunsHere)
{
    save([this](AppSettings &s) { s.aiConnections = {connectionOf(EAiService::lmStudio, QStringLiteral("Studio"))}; });
    open();
    // What this computer has is set once its own search has ended.
    ASSERT_TRUE(spinUntil([&] { return !sectionPage().isDetecting(); }));
    // Written over the search's own result, so the badges do not depend on what is installed on
    // the computer running the test.
    sectionPage().state().foundLocal.set({EAiService::ollama, EAiService::lmStudio, EAiService::codex});
    settle();
    tile(QStringLiteral("ai/add"))->tap();
    settle();
    auto *picker = shown<AiProviderPicker>();
    ASSERT_TRUE(picker);
    // Has to change whenever the picker gains or loses a provider.
    ASSERT_EQ(picker->tiles().size(), 15);
    struct Case
    {
        EAiService service;
        std::optional<ProviderBadge> badge;
    };
    // LM Studio is both found and connected and shows the connection. Ollama and Codex are only
    // found, one as a server that runs and the other as an installed program. The last two are
    // neither, so they carry no badge.
    const std::vector<Case> cases{
        {EAiService::lmStudio, ProviderBadge{QStringLiteral("connected"), false}}, // found and used: used wins
        {EAiService::ollama, ProviderBadge{QStringLiteral("running"), true}},
        {EAiService::codex, ProviderBadge{QStringLiteral("installed"), true}},
        {EAiService::openAi, std::nullopt},
        {EAiService::otherLocal, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.service).toStdString());
        AiProviderTile *found = nullptr;
        for (AiProviderTile *each : picker->tiles())
            if (each->service() == c.service)
                found = each;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->badge(), c.badge);
    }

    // A pick closes the picker and opens the new connection's editor, named by its provider.
    QTest::mouseClick(picker->tiles()[0], Qt::LeftButton);
    // The picker and its tiles may be gone after this, so none of the pointers taken above are
    // used again.
    settle();
    EXPECT_FALSE(shown<AiProviderPicker>());
    auto *editor = shown<AiConnectionEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("OpenAI"));
    // The draft is not stored yet, so the button that removes a connection offers to cancel
    // instead.
    EXPECT_EQ(editor->removeButton()->text(), QStringLiteral("Cancel"));
}

// The steps build on one another: one without a setUp goes on in the editor the previous step
// left, so their order matters.
TEST_F(AiSectionTest, TheEditorOffersOnlyWhatItsFieldsAllow)
{
    const AiConnection stored = connectionOf(EAiService::openAi, QStringLiteral("Work"));
    save([&](AppSettings &s) { s.aiConnections = {stored}; });
    open();
    struct Step
    {
        const char *label;
        std::function<void()> setUp; // opens the editor of a connection
        const char *field; // the field typed into
        QString text;
        bool canCheck;
        bool canSave;
        bool contextError;
    };
    // Both helpers act on the section's state directly; the clicks that lead there are covered by
    // other tests.
    const auto openStored = [&] {
        toggleConnectionTile(sectionPage().state(), stored.id);
        settle();
    };
    const auto openDraft = [&](EAiService kind) {
        return [this, kind] {
            startDraftConnection(sectionPage().state(), kind);
            settle();
        };
    };
    // Saving needs a change and valid fields, and erasing the typed key brings back the unchanged
    // state. Checking needs an address but not a valid context: at 4095, one below the accepted
    // 4096, the error shows and saving is off while the check stays on. Letters count as the same
    // error.
    const std::vector<Step> steps{
        {"stored, nothing changed", openStored, nullptr, {}, true, false, false},
        {"a key typed", nullptr, "connectionKey", QStringLiteral("sk-typed"), true, true, false},
        {"the key erased", nullptr, "connectionKey", QString(), true, false, false},
        {"another service without an address", openDraft(EAiService::otherService), nullptr, {}, false, false, false},
        {"its address typed", nullptr, "connectionAddress", QStringLiteral("https://models.example/v1"), true, true,
         false},
        {"a local server at 4095", openDraft(EAiService::ollama), "connectionContext", QStringLiteral("4095"), true,
         false, true},
        {"letters", nullptr, "connectionContext", QStringLiteral("lots"), true, false, true},
        {"4096", nullptr, "connectionContext", QStringLiteral("4096"), true, true, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        if (step.setUp)
            step.setUp();
        // Looked up on each step, since opening another connection builds another editor.
        auto *editor = shown<AiConnectionEditor>();
        ASSERT_TRUE(editor);
        if (step.field) {
            auto *field = editor->findChild<QLineEdit *>(QString::fromUtf8(step.field));
            ASSERT_TRUE(field);
            typeInto(field, step.text);
        }
        EXPECT_EQ(editor->checkButton()->isEnabled(), step.canCheck);
        EXPECT_EQ(editor->saveButton()->isEnabled(), step.canSave);
        // Not every editor has a context field. Where the label is missing, the row must not
        // expect an error.
        if (editor->contextError())
            EXPECT_EQ(editor->contextError()->isVisibleTo(editor), step.contextError);
        else
            EXPECT_FALSE(step.contextError);
    }
}

// An answer belongs to the fields as they were when the check began. The first check is overtaken
// by an edit and must leave no result; the second runs undisturbed on the edited address and must
// show one.
TEST_F(AiSectionTest, ACheckOvertakenByAnEditShowsNothingAndAnUntouchedOneShowsItsAnswer)
{
    const AiConnection stored = connectionOf(EAiService::otherService, QStringLiteral("Box"));
    save([&](AppSettings &s) { s.aiConnections = {stored}; });
    open();
    toggleConnectionTile(sectionPage().state(), stored.id);
    settle();

    auto *editor = shown<AiConnectionEditor>();
    QTest::mouseClick(editor->checkButton(), Qt::LeftButton);
    // Read straight after the click, without settle(): the button has to change at once.
    EXPECT_EQ(editor->checkButton()->text(), QStringLiteral("Checking…"));
    // The address changes before the answer has come.
    typeInto(editor->addressField(), service.address() + QStringLiteral("/"));
    // The check also ends when its answer is dropped, so this wait finishes in both rounds. The
    // added slash changes the field's text, which is enough to make the running check stale.
    ASSERT_TRUE(spinUntil([&] { return !sectionPage().editorOf(stored, false).checking; }));
    settle();
    editor = shown<AiConnectionEditor>();
    EXPECT_FALSE(editor->resultLabel());

    QTest::mouseClick(editor->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !sectionPage().editorOf(stored, false).checking; }));
    settle();
    editor = shown<AiConnectionEditor>();
    ASSERT_TRUE(editor->resultLabel());
    // The outcome is told by the label's object name, which does not depend on the wording or the
    // language.
    EXPECT_EQ(editor->resultLabel()->objectName(), QStringLiteral("connectionWorked"));
}

// An error status and a reply that never comes have to end the same way: the check stops and a
// failed result with some text is shown.
TEST_F(AiSectionTest, AFailingOrSilentServiceGivesAFailedResult)
{
    struct Case
    {
        const char *label;
        AiStandIn::Reply reply;
    };
    const std::vector<Case> cases{
        {"500", AiStandIn::json(nlohmann::ordered_json{{"error", {{"message", "down"}}}}, 500)},
        {"hanging", AiStandIn::Reply{.hold = true}},
    };
    const AiConnection stored = connectionOf(EAiService::otherService, QStringLiteral("Box"));
    save([&](AppSettings &s) { s.aiConnections = {stored}; });
    open();
    toggleConnectionTile(sectionPage().state(), stored.id);
    settle();
    // Made after the page has opened, so the opening runs on the usual clock and only the checks
    // run on the manual one.
    ManualClockScope clocks;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        service.setScenario([reply = c.reply](const AiStandIn::Request &) { return reply; });
        // The count before the click tells when this round's request has reached the server. Only
        // then may the clock move; if it jumped earlier, the waiting time would pass before the
        // request had begun.
        const qsizetype asked = service.requests().size();
        auto *editor = shown<AiConnectionEditor>();
        QTest::mouseClick(editor->checkButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return service.requests().size() > asked; }));
        if (c.reply.hold)
            clocks.clock->advance(std::chrono::seconds(301));
        // Taken before the wait and read in it, so the loop sees the moment the check ends.
        ConnectionEditorState &state = sectionPage().editorOf(stored, false);
        ASSERT_TRUE(runUntil(*clocks.clock, [&] { return !state.checking; }));
        settle();
        editor = shown<AiConnectionEditor>();
        ASSERT_TRUE(editor->resultLabel());
        EXPECT_EQ(editor->resultLabel()->objectName(), QStringLiteral("connectionFailed"));
        EXPECT_FALSE(editor->resultLabel()->text().isEmpty());
    }
}

// Follows a key from the field through check and save, then looks for it in both places: it must
// be in the keyring under the connection's id and absent from the settings file.
TEST_F(AiSectionTest, ASavedKeyGoesToTheKeyringAndNeverIntoTheSettingsFile)
{
    open();
    startDraftConnection(sectionPage().state(), EAiService::otherService);
    settle();
    auto *editor = shown<AiConnectionEditor>();
    // 207 characters in all: three before the run of 200 and four after it. The length shows that
    // a long key is kept whole, and the run gives the file search below something unmistakable to
    // look for.
    const QString key = QStringLiteral("sk-") + QString(200, QLatin1Char('k')) + QStringLiteral("-end");
    typeInto(editor->addressField(), service.address());
    typeInto(editor->keyField(), key);
    // The outer value is the reactive one and the inner the optional it holds. The id is read now
    // because saving clears the selection.
    const QString id = sectionPage().state().selectedConnectionId.value().value();
    // Checked with the typed key, then saved: the tile shows the check at once.
    QTest::mouseClick(editor->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !sectionPage().openEditor()->checking; }));
    settle();
    editor = shown<AiConnectionEditor>();
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // A finished save clears the selected connection, and that closes the editor.
    ASSERT_TRUE(spinUntil([&] { return !sectionPage().state().selectedConnectionId.value(); }));
    settle();
    EXPECT_FALSE(shown<AiConnectionEditor>());
    AiTile *saved = tile(QStringLiteral("ai/connection/") + id);
    ASSERT_TRUE(saved && saved->badge());
    // The badge comes from the check made before saving, so that result must carry over to the
    // stored connection.
    EXPECT_EQ(saved->badge()->status().label, QStringLiteral("Works"));

    QByteArray stored;
    // Reads the key back with a tool outside the app, so the test does not rely on the app's own
    // keyring code.
    ASSERT_EQ(KeyringSession::secretTool(
                  {QStringLiteral("lookup"), QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + id}, &stored),
              0);
    EXPECT_EQ(QString::fromUtf8(stored), key);
    QFile file(home.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The id proves that the connection was written to this very file. Eight letters of the run
    // are searched for and not the whole key, so a shortened copy would be found too.
    EXPECT_TRUE(text.contains(id.toUtf8()));
    EXPECT_FALSE(text.contains("kkkkkkkk"));
    // The settings hold only the time the key was saved; this is how the app knows that one
    // exists.
    EXPECT_TRUE(findAiConnection(settings().current(), id)->keySavedAt);
}

// Both answers to the question are tried in turn: the first leaves everything as it was, the
// second closes the page and discards the key.
TEST_F(AiSectionTest, ClosingWithAnUnsavedKeyAsksFirst)
{
    const AiConnection stored = connectionOf(EAiService::openAi, QStringLiteral("Work"));
    save([&](AppSettings &s) { s.aiConnections = {stored}; });
    open();
    toggleConnectionTile(sectionPage().state(), stored.id);
    settle();
    typeInto(shown<AiConnectionEditor>()->keyField(), QStringLiteral("sk-unsaved"));

    QTest::keyClick(layer.data(), Qt::Key_Escape);
    // The question opens through the event loop, so it is waited for.
    ASSERT_TRUE(spinUntil([&] { return question() != nullptr; }));
    EXPECT_EQ(question()->dialog()->title(), QStringLiteral("“Work” is not saved"));
    // "Go back" keeps the page, the editor and the key.
    QTest::mouseClick(question()->dialog()->actions().first(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return question() == nullptr; }));
    // Gives a close that was wrongly queued the chance to happen before the page is checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(layer);
    EXPECT_EQ(shown<AiConnectionEditor>()->keyField()->text(), QStringLiteral("sk-unsaved"));

    // "Close without saving" closes it.
    QTest::keyClick(layer.data(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return question() != nullptr; }));
    QTest::mouseClick(question()->dialog()->actions().last(), Qt::LeftButton);
    // The layer is a guarded pointer, so null means that the page was really deleted and not
    // merely hidden.
    ASSERT_TRUE(spinUntil([&] { return layer.isNull(); }));
    EXPECT_FALSE(findAiConnection(settings().current(), stored.id)->keySavedAt);
}

TEST_F(AiSectionTest, TheRoleEditorListsModelsNarrowingAsTypedAndChecksOnce)
{
    service.setScenario([](const AiStandIn::Request &request) { return modelsAnswer(request, 300); });
    const AiConnection connection = connectionOf(EAiService::openAi, QStringLiteral("Models"));
    const AiConnection agent = connectionOf(EAiService::cursor, QStringLiteral("Agent"));
    // Saved together with a key, unlike the agent, which is added to the settings afterwards. That
    // is why the edit below appends to the list and does not replace it.
    awaitTask(saveAiConnection(gateway(), settings(), connection, QStringLiteral("sk-role")));
    save([&](AppSettings &s) {
        s.aiMode = EAiMode::ai;
        s.aiConnections.push_back(agent);
        s.aiSmart = AiRoleChoice{connection.id, QString(), EAiEffort::high};
        s.aiFallback = AiRoleChoice{agent.id, QString(), EAiEffort::high};
    });
    open();
    // Reasoning levels only for a provider that offers them.
    toggleRoleTile(sectionPage().state(), EAiRole::fallback);
    settle();
    ASSERT_TRUE(shown<AiRoleEditor>());
    // The fallback role uses the agent, whose provider has no reasoning levels, so its editor has
    // no such box. The smart role's provider has them.
    EXPECT_FALSE(shown<AiRoleEditor>()->effortBox());
    toggleRoleTile(sectionPage().state(), EAiRole::smart);
    settle();
    auto *editor = shown<AiRoleEditor>();
    ASSERT_TRUE(editor && editor->modelField() && editor->effortBox());
    EXPECT_EQ(editor->effortBox()->label(), QStringLiteral("high"));

    AiModelField *field = loadedModelField();
    ASSERT_TRUE(field);
    // The section may have been rebuilt while the list loaded, so the editor is fetched again
    // along with the field.
    editor = shown<AiRoleEditor>();
    field->field()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->list()->isVisibleTo(field));
    // With nothing typed the list holds all 300 models.
    EXPECT_EQ(field->options().rowCount(), 300);
    // Typed in capitals although the names are in small letters, so the search must ignore case.
    QTest::keyClicks(field->field(), QStringLiteral("MODEL-29"));
    // model-29 itself, then model-290 … model-299.
    EXPECT_EQ(field->options().rowCount(), 11);
    // The exact name comes before the longer ones that merely contain it.
    EXPECT_EQ(field->options().options().front().id, QStringLiteral("model-29"));

    // Two presses while the first runs: one ping.
    const auto pings = [this] {
        // Requests for the model list are left out, so a reload of the list during the check
        // cannot disturb the count.
        return std::count_if(service.requests().begin(), service.requests().end(),
                             [](const AiStandIn::Request &r) { return !r.path.endsWith("/models"); });
    };
    const auto before = pings();
    QTest::mouseClick(editor->checkButton(), Qt::LeftButton);
    settle();
    editor = shown<AiRoleEditor>();
    EXPECT_EQ(editor->checkButton()->text(), QStringLiteral("Checking…"));
    // The disabled button is what stops the second press; the count below confirms that no second
    // ping left.
    EXPECT_FALSE(editor->checkButton()->isEnabled());
    QTest::mouseClick(editor->checkButton(), Qt::LeftButton);
    // The set holds the roles being checked, so empty means that the check is over.
    ASSERT_TRUE(spinUntil([&] { return sectionPage().state().rolesChecking.value().empty(); }));
    settle();
    EXPECT_EQ(pings() - before, 1);
    ASSERT_TRUE(shown<AiRoleEditor>()->resultLabel());
}

// The same narrowing at a size where slow filtering or laying out every row would be felt.
TEST_F(AiSectionTest, FiveThousandModelsNarrowAtEachKeystroke)
{
    service.setScenario([](const AiStandIn::Request &request) { return modelsAnswer(request, 5000); });
    const AiConnection connection = connectionOf(EAiService::otherService, QStringLiteral("Many"));
    save([&](AppSettings &s) {
        s.aiMode = EAiMode::ai;
        s.aiConnections = {connection};
        s.aiSmart = AiRoleChoice{connection.id, QString(), EAiEffort::auto_};
    });
    open();
    toggleRoleTile(sectionPage().state(), EAiRole::smart);
    settle();
    AiModelField *field = loadedModelField();
    ASSERT_TRUE(field);
    field->field()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(field->options().rowCount(), 5000);
    // Each keystroke narrows the list at once, and the list lays out only what it shows.
    const std::vector<std::pair<QString, int>> steps{{"4", 2084}, {"49", 199}, {"499", 15}, {"4999", 1}};
    // The counts follow from the numbers 0 to 4999. Those without a 4 have one of four leading
    // digits and nine choices in each other place, 4·9·9·9 = 2916, which leaves 2084. For 49 it is
    // 100 + 50 + 50 less one, as 4949 holds it twice: 199. For 499 it is 10 + 5 = 15.
    for (const auto &[typed, count] : steps) {
        // Each step adds only its last character, so the field grows from 4 to 4999 one key at a
        // time.
        QTest::keyClick(field->field(), typed.back().toLatin1());
        // Checked with no wait between: the filter must be done by the time the key press returns.
        EXPECT_EQ(field->options().rowCount(), count) << typed.toStdString();
    }
    // With uniform sizes the view measures one row and takes the others to be the same, which
    // keeps a long list cheap.
    EXPECT_TRUE(field->list()->uniformItemSizes());
    EXPECT_LE(field->list()->height(), AiModelField::listHeightMax);
}

// A pause in typing commits the model, and the save rebuilds the page under the user's hands.
// Focus, text and cursor must pass to the new field so that the next key lands where it would have
// landed before.
TEST_F(AiSectionTest, TypingGoesOnInTheModelFieldAfterItsCommitRebuildsThePage)
{
    // The pause is measured on this clock, so the commit comes when the test moves the time and
    // not in the middle of typing.
    ManualClockScope time;
    const AiConnection connection = connectionOf(EAiService::otherService, QStringLiteral("Typed"));
    save([&](AppSettings &s) {
        s.aiMode = EAiMode::ai;
        s.aiConnections = {connection};
        s.aiSmart = AiRoleChoice{connection.id, QString(), EAiEffort::auto_};
    });
    open();
    toggleRoleTile(sectionPage().state(), EAiRole::smart);
    settle();
    // Guarded, because the rebuild is expected to delete this field.
    QPointer<QLineEdit> before = shown<AiRoleEditor>()->modelField()->field();
    before->setFocus();
    // Keys go to the window, which hands them to whatever has the focus, as the user's do.
    QWindow *keyboard = window.widget()->windowHandle();
    // No field is named here: if the focus were lost in the rebuild, the keys would go elsewhere
    // and the text check would fail.
    const auto typeKeys = [keyboard](const char *keys) {
        for (const char *key = keys; *key; ++key)
            QTest::keyClick(keyboard, *key);
    };
    typeKeys("model-b");
    // Moves the cursor from the end, position 7, to 6, just before the final b. A cursor that
    // merely jumped to the end after the rebuild would be noticed.
    QTest::keyClick(keyboard, Qt::Key_Left);
    const auto storedModel = [this] { return settings().current().aiSmart.value_or(AiRoleChoice{}).model; };

    // The commit saves the model and the page is built afresh around the field.
    time.clock->advance(std::chrono::milliseconds(ModelFieldState::debounceMs + 1));
    // One millisecond past the pause makes the commit due; the save itself still needs the event
    // loop.
    ASSERT_TRUE(spinUntil([&] { return storedModel() == QStringLiteral("model-b"); }));
    const auto fieldShown = [this] { return shown<AiRoleEditor>()->modelField()->field(); };
    // Each look runs the queued rebuild first, then compares the field with the old one.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return fieldShown() != before.data();
    })) << "the rebuild should build the field afresh";
    QLineEdit *after = fieldShown();
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(after->cursorPosition(), 6);

    // Typed at position 6, the 7 lands between the hyphen and the b.
    typeKeys("7");
    EXPECT_EQ(after->text().toStdString(), "model-7b");
    time.clock->advance(std::chrono::milliseconds(ModelFieldState::debounceMs + 1));
    // The second save shows that the new field commits as well, not just that it looks right.
    ASSERT_TRUE(spinUntil([&] { return storedModel() == QStringLiteral("model-7b"); }));
}

// The check is owned by the gateway and the page only listens. Deleting the page in the middle
// must neither stop the check nor let its answer reach the deleted widgets.
TEST_F(AiSectionTest, APageClosedDuringACheckDropsTheAnswer)
{
    const AiConnection connection = connectionOf(EAiService::otherService, QStringLiteral("Box"));
    awaitTask(saveAiConnection(gateway(), settings(), connection, QStringLiteral("sk-stored")));
    open();
    toggleConnectionTile(sectionPage().state(), connection.id);
    settle();
    QTest::mouseClick(shown<AiConnectionEditor>()->checkButton(), Qt::LeftButton);
    // The page goes before the answer comes; the gateway still keeps the result.
    delete layer.data();
    // The gateway files the result under the connection's id, which makes it visible here without
    // a page.
    ASSERT_TRUE(spinUntil([&] { return gateway().connectionCheck(connection.id).has_value(); }));
    // Runs whatever is still queued for the deleted page, so a late delivery would show up inside
    // this test.
    QCoreApplication::processEvents();
    EXPECT_FALSE(gateway().connectionCheck(connection.id)->result.failed);
}

// The texts of a tile's head that may be cut: its title, subtitle and the line at its right.
struct HeadText
{
    const char *name;
    // The size and weight the text is measured with below. They have to match what the tile draws,
    // or the test misjudges which texts are cut.
    double pixels;
    int weight;
    // A factor on the font's own height, not pixels.
    double lineHeight;
    // The tile may wrap the text up to this many lines before it has to cut it.
    int mostLines;
};
const HeadText headTexts[] = {
    {"aiTileTitle", 13, 500, 1.3, 1}, {"aiTileSubtitle", 12, 400, 1.35, 1}, {"aiTileTrailing", 12, 400, 1.35, 2}};

// The hint shown over the window now: its lines joined by spaces, or none.
std::optional<QString> shownHint(QWidget *window)
{
    // Hidden bubbles may still be among the window's children, so only a visible one counts.
    for (HintBubble *bubble : window->findChildren<HintBubble *>())
        if (bubble->isVisible())
            return bubble->plainLines().join(QLatin1Char(' '));
    return std::nullopt;
}

// The first and last rows of a box in which anything but the background at its left is drawn.
std::optional<std::pair<int, int>> inkRows(const QImage &image, const QRect &box)
{
    // Each row is compared with its own leftmost pixel, so a background that changes from top to
    // bottom does no harm, but the box's left column has to be free of text. Differences within 40
    // are taken for background. Ink in rows 12 to 20 gives the pair 12 and 20, and a box without
    // ink gives nothing.
    std::optional<std::pair<int, int>> rows;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (!nearColour(image.pixel(x, y), image.pixel(box.left(), y), 40)) {
                // The first row is kept from the first hit while the last moves down with each
                // further one. One pixel settles a row, hence the break.
                rows = std::pair{rows ? rows->first : y, y};
                break;
            }
    return rows;
}

// Whether anything but the background at the left of a band is drawn in it.
bool inkIn(const QImage &image, const QRect &band)
{
    // The same comparison as in inkRows, but it stops at the first hit, since only a yes or no is
    // needed.
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (!nearColour(image.pixel(x, y), image.pixel(band.left(), y), 40))
                return true;
    return false;
}

// How many lines the text takes, broken where a line may break (after a blank or a
// hyphen) once the next piece no longer fits the width.
int linesNeeded(const LogicalFont &font, const QString &text, int width)
{
    // The text is first split at the places where a line may break, each piece keeping its
    // trailing blank: "one two" becomes "one " and "two".
    QStringList pieces;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype from = 0;
    // The finder returns -1 after the last boundary, which ends the loop. Empty text yields no
    // pieces and counts as one line.
    for (qsizetype at = breaks.toNextBoundary(); at > 0; at = breaks.toNextBoundary()) {
        pieces << text.mid(from, at - from);
        from = at;
    }
    int lines = 1;
    QString current;
    for (const QString &piece : pieces) {
        // Trimmed before measuring, since a blank at the end of a line takes no room. A single
        // piece wider than the line is not split and still counts as one line.
        if (!current.isEmpty() && font.horizontalAdvance((current + piece).trimmed()) > width) {
            ++lines;
            current = piece;
        } else {
            current += piece;
        }
    }
    return lines;
}

// A hint breaks its lines differently from the label and may break inside a word, so texts are
// compared with all white space removed.
QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Connections whose names and descriptions outgrow a narrow page, roles that use them.
void seedLongTexts(AppSettings &s, const QString &address)
{
    AiConnection gateway;
    gateway.id = QStringLiteral("gateway");
    gateway.service = EAiService::otherService;
    gateway.name = QStringLiteral("Корпоративный шлюз моделей отдела аналитики и маркетинга");
    gateway.address = address;
    gateway.context = 16384;
    AiConnection cloud;
    cloud.id = QStringLiteral("cloud");
    cloud.service = EAiService::openAi;
    cloud.name = QStringLiteral("OpenAI for the whole marketing department and the analysts");
    cloud.context = 16384;
    s.aiMode = EAiMode::ai;
    s.aiConnections = {gateway, cloud};
    // The smart role has a model of its own while the fallback leaves it empty, so the two role
    // tiles have different texts to show.
    s.aiSmart = AiRoleChoice{gateway.id, QStringLiteral("gpt-4.1-mini"), EAiEffort::auto_};
    s.aiFallback = AiRoleChoice{cloud.id, QString(), EAiEffort::high};
}

// For each visible tile at each width and language, works out from the font whether a text has to
// be cut. A text that fits needs no more than its share of lines; a cut one must fill its box and
// show itself whole on hover.
TEST_F(AiSectionTest, TileTextsStandWholeOrCutWithTheirWholeTextInAHint)
{
    save([this](AppSettings &s) { seedLongTexts(s, service.address()); });
    const std::vector<WidthAndLanguage> cases{{1280, texts::AppLocale::en}, {940, texts::AppLocale::en},
                                              {768, texts::AppLocale::en},  {1280, texts::AppLocale::ru},
                                              {940, texts::AppLocale::ru},  {768, texts::AppLocale::ru}};
    // Counts the cut texts, so the test cannot pass merely because nothing was ever too long.
    int cutSeen = 0;
    for (const WidthAndLanguage &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.language == texts::AppLocale::ru ? " ru" : " en"));
        openAt(c.width, c.language);
        const QList<AiTile *> tiles = layer->findChildren<AiTile *>();
        ASSERT_GE(tiles.size(), 6);
        for (AiTile *tile : tiles) {
            if (!tile->isVisibleTo(layer))
                continue;
            SCOPED_TRACE(tile->objectName().toStdString());
            QWidget *title = tile->findChild<QWidget *>(QStringLiteral("aiTileTitle"));
            QWidget *trailing = tile->findChild<QWidget *>(QStringLiteral("aiTileTrailing"));
            // Beside a line at the right, the title block keeps three fifths of the room.
            if (title && trailing) {
                // Both ends are measured in the tile's coordinates. With 500 pixels from the
                // title's left edge to the right end of the trailing line, that line has to begin
                // 300 from the title, give or take 2.
                const int left = title->mapTo(tile, QPoint()).x();
                const int free = trailing->mapTo(tile, QPoint(trailing->width(), 0)).x() - left;
                EXPECT_NEAR(trailing->mapTo(tile, QPoint()).x() - left, free * 3 / 5, 2);
            }
            for (const HeadText &text : headTexts) {
                auto *label = tile->findChild<QWidget *>(QString::fromUtf8(text.name));
                if (!label)
                    continue;
                SCOPED_TRACE(text.name);
                // The accessible name holds the uncut text where one is set. A label without it is
                // taken to be a WrappedLabel and asked for its text.
                const QString whole = label->accessibleName().isEmpty()
                    ? qobject_cast<WrappedLabel *>(label)->shownText()
                    : label->accessibleName();
                ASSERT_TRUE(scrollIntoView(label));
                const LogicalFont font(text.pixels, text.weight);
                // Rounded up to whole pixels, so the limit on drawn rows is not too tight by a
                // fraction.
                const int line = int(std::ceil(font.height() * text.lineHeight));
                const QRect box(label->mapTo(window.widget(), QPoint()), label->size());
                if (const auto rows = inkRows(window.grab(), box))
                    EXPECT_LE(rows->second - rows->first + 1, line * text.mostLines) << "more lines than it may take";
                // A one-line text is cut once it is wider than its label, with half a pixel
                // allowed for rounding. The two-line text is cut when breaking it by words takes
                // more than two lines.
                const bool cut = text.mostLines == 1 ? font.horizontalAdvance(whole) > label->width() + 0.5
                                                     : linesNeeded(font, whole, label->width()) > text.mostLines;
                if (!cut)
                    continue;
                // Cut: the text runs to the end of its box, and a hover over it shows it whole.
                if (text.mostLines == 1) {
                    // Looks for ink in the last 12 pixels: a text cut too early would leave this
                    // strip empty.
                    const QPoint end = label->mapTo(window.widget(), QPoint(label->width() - 12, 0));
                    EXPECT_TRUE(inkIn(window.grab(), QRect(end, QSize(12, label->height()))));
                }
                moveInWindow(label);
                // The hint waits for the pointer to rest, so the time moves just past that delay.
                window.advance(HoverHint::delay.count() + 10);
                const std::optional<QString> hint = shownHint(window.widget());
                ASSERT_TRUE(hint) << "no hint over the cut " << whole.toStdString();
                // A long word of the hint may break over its lines.
                EXPECT_TRUE(withoutBlanks(*hint).contains(withoutBlanks(whole))) << hint->toStdString();
                ++cutSeen;
                // The pointer leaves for the search field and the hint has to go first; otherwise
                // the next label could be judged by this one's hint.
                moveInWindow(layer->frame()->searchField());
                ASSERT_TRUE(spinUntil([&] { return !shownHint(window.widget()); }));
            }
        }
        // Each case opens a page of its own, so this one is deleted before the next width is set.
        delete layer.data();
    }
    // The narrow pages cut something, or the table shows nothing of it.
    EXPECT_GE(cutSeen, 4);
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

// A long connection name must be shortened inside its box and not push the open editor past the
// edge of a narrow page.
TEST_F(AiSectionTest, AnOpenRoleFitsTheNarrowPageItsConnectionBoxCutInstead)
{
    save([this](AppSettings &s) { seedLongTexts(s, service.address()); });
    const std::vector<WidthAndLanguage> cases{
        {768, texts::AppLocale::en}, {768, texts::AppLocale::ru}, {940, texts::AppLocale::ru}};
    for (const WidthAndLanguage &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.language == texts::AppLocale::ru ? " ru" : " en"));
        // Without this wrapper, a failed assertion in the helper would end only the helper and the
        // test would go on with no page.
        ASSERT_NO_FATAL_FAILURE(openAt(c.width, c.language));
        ASSERT_NO_FATAL_FAILURE(openTile(QStringLiteral("ai/role/smart")));
        // The section is built anew with the tile open.
        AiTile *smart = tile(QStringLiteral("ai/role/smart"));
        auto *editor = shown<AiRoleEditor>();
        ASSERT_TRUE(smart && editor);
        auto *area = editor->parentWidget();
        // The loop stops only at a scroll area or at null, so once null is ruled out the static
        // cast below is sound.
        while (area && !qobject_cast<QScrollArea *>(area))
            area = area->parentWidget();
        ASSERT_TRUE(area);
        QWidget *viewport = static_cast<QScrollArea *>(area)->viewport();
        // The right edge of the visible part in window coordinates, the same ones the pieces are
        // measured in below.
        const int sightRight = viewport->mapTo(window.widget(), QPoint(viewport->width(), 0)).x();
        // Every head, the editor and its connection box end inside the page's sight.
        for (QWidget *piece : {smart->head(), static_cast<QWidget *>(editor),
                               editor->findChild<QWidget *>(QStringLiteral("roleConnection"))}) {
            ASSERT_TRUE(piece);
            EXPECT_LE(piece->mapTo(window.widget(), QPoint(piece->width(), 0)).x(), sightRight)
                << piece->objectName().toStdString() << " runs past the page";
        }
        // The box cuts the long name and draws its mark at its end.
        auto *box = editor->findChild<DropdownPill *>(QStringLiteral("roleConnection"));
        ASSERT_TRUE(box);
        // shownLabel() is the text as drawn, with its ellipsis, while label() below is the full
        // name the hint has to contain.
        EXPECT_TRUE(box->shownLabel().endsWith(QStringLiteral("…"))) << box->shownLabel().toStdString();
        // A strip from 40 to 10 pixels before the box's right edge, where its mark is drawn; ink
        // there shows that the name did not push it out.
        const QRect markBand(box->mapTo(window.widget(), QPoint(box->width() - 40, 0)), QSize(30, box->height()));
        EXPECT_TRUE(inkIn(window.grab(), markBand));
        // A hover over the box shows the whole name.
        moveInWindow(box);
        window.advance(HoverHint::delay.count() + 10);
        const std::optional<QString> hint = shownHint(window.widget());
        ASSERT_TRUE(hint) << "no hint over the cut box";
        EXPECT_TRUE(withoutBlanks(*hint).contains(withoutBlanks(box->label()))) << hint->toStdString();
        moveInWindow(layer->frame()->searchField());
        ASSERT_TRUE(spinUntil([&] { return !shownHint(window.widget()); }));
        delete layer.data();
    }
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

// Opening the list makes the model's row much taller. Its label has to stay beside the line being
// typed in and not slide to the middle of the grown row.
TEST_F(AiSectionTest, TheModelLabelStaysLevelWithItsFieldWhileTheListIsOpen)
{
    save([this](AppSettings &s) { seedLongTexts(s, service.address()); });
    // Six models are enough to give the open list the height the wait below asks for.
    service.setScenario([](const AiStandIn::Request &request) { return modelsAnswer(request, 6); });
    const std::vector<WidthAndLanguage> cases{{1280, texts::AppLocale::en},
                                              {940, texts::AppLocale::ru},
                                              {768, texts::AppLocale::en},
                                              {768, texts::AppLocale::ru}};
    for (const WidthAndLanguage &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.language == texts::AppLocale::ru ? " ru" : " en"));
        openAt(c.width, c.language);
        // The smart role opened by a click on its head, then a click into its model field.
        ASSERT_NO_FATAL_FAILURE(openTile(QStringLiteral("ai/role/smart")));
        AiModelField *model = loadedModelField();
        ASSERT_TRUE(model);
        ASSERT_TRUE(scrollIntoView(model->field()));
        ASSERT_TRUE(clickInWindowOnceShown(model->field()));
        ASSERT_TRUE(spinUntil([&] { return model->list()->isVisible() && model->list()->height() > 100; }));
        // Scrolled a second time because the open list has made the field taller, and the picture
        // taken below has to include all of it.
        ASSERT_TRUE(scrollIntoView(model));

        // Each label's ink stands level with the middle of its field's line.
        auto *editor = shown<AiRoleEditor>();
        ASSERT_TRUE(editor);
        auto *connection = editor->findChild<QWidget *>(QStringLiteral("roleConnection"));
        // The first of each pair leads to the row and its label, the second is the line the label
        // should be level with. They differ for the model, whose widget includes the open list;
        // the connection box is its own line.
        const std::pair<QWidget *, QWidget *> rows[] = {{model, model->field()}, {connection, connection}};
        const QImage drawn = window.grab();
        saveShot(drawn, QStringLiteral("model_label_%1_%2").arg(c.width).arg(int(c.language)));
        for (const auto &[field, line] : rows) {
            ASSERT_TRUE(field && line);
            // The field sits two levels below the row that also holds its label, so a change in
            // that nesting has to be followed here.
            QWidget *row = field->parentWidget()->parentWidget();
            auto *label = row->findChild<QWidget *>(QStringLiteral("fieldLabel"));
            ASSERT_TRUE(label);
            SCOPED_TRACE(label->property("text").toString().toStdString());
            const auto ink = inkRows(drawn, QRect(label->mapTo(window.widget(), QPoint()), label->size()));
            ASSERT_TRUE(ink);
            // The drawn letters are measured and not the label's box, which may be taller than its
            // text. Ink in rows 10 to 19 has its middle at 14.5.
            const double inkMiddle = (ink->first + ink->second) / 2.0;
            const double lineMiddle = line->mapTo(window.widget(), QPoint(0, line->height() / 2)).y();
            EXPECT_NEAR(inkMiddle, lineMiddle, 3) << "the label stands away from its field";
        }
        delete layer.data();
    }
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

// Sorts the labels by the lines they need in the room their tile leaves. Up to two lines must be
// drawn without a cut; beyond that, a hover has to show the whole label.
TEST_F(AiSectionTest, PickerTilesShowTheirLabelsOnTwoLinesOrWholeInAHint)
{
    save([this](AppSettings &s) { seedLongTexts(s, service.address()); });
    const std::vector<WidthAndLanguage> cases{{1280, texts::AppLocale::en}, {940, texts::AppLocale::en},
                                              {768, texts::AppLocale::en},  {1280, texts::AppLocale::ru},
                                              {940, texts::AppLocale::ru},  {768, texts::AppLocale::ru}};
    const LogicalFont font(13, 500);
    const int line = int(std::ceil(font.height()));
    // Both counters keep the test honest: unless some label takes two lines and some other needs a
    // hint, the checks for them would never run.
    int hintsSeen = 0;
    int twoLinesSeen = 0;
    for (const WidthAndLanguage &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.language == texts::AppLocale::ru ? " ru" : " en"));
        openAt(c.width, c.language);
        ASSERT_NO_FATAL_FAILURE(openTile(QStringLiteral("ai/add")));
        auto *picker = shown<AiProviderPicker>();
        ASSERT_TRUE(picker);
        for (AiProviderTile *provider : picker->tiles()) {
            const QString label = aiProviderLabel(provider->service());
            SCOPED_TRACE(label.toStdString());
            ASSERT_TRUE(scrollIntoView(provider));
            // The label's room: the tile less its sides and the badge with its gap.
            int room = provider->width() - 24;
            // The badge is measured in its own font, whose weight depends on the highlight. A tile
            // 300 wide with a badge text of 60 leaves 300 - 24 - 60 - 8 = 208 for the label.
            if (provider->badge()) {
                QFont badgeFont = provider->font();
                badgeFont.setPixelSize(12);
                badgeFont.setWeight(provider->badge()->highlighted ? QFont::Medium : QFont::Normal);
                room -= QFontMetrics(badgeFont).horizontalAdvance(provider->badge()->text) + 8;
            }
            const int needed = linesNeeded(font, label, room);
            // Starts at the label's left side and ends before the badge, so the badge's ink is not
            // counted. One pixel is left out at the top and at the bottom.
            const QRect labelBox(provider->mapTo(window.widget(), QPoint(12, 1)), QSize(room, provider->height() - 2));
            const auto ink = inkRows(window.grab(), labelBox);
            ASSERT_TRUE(ink);
            const int inkHeight = ink->second - ink->first + 1;
            EXPECT_LE(inkHeight, 2 * line) << "more than two lines";
            // Ink more than 2 pixels taller than one line can only come from a second line.
            if (needed == 2) {
                EXPECT_GT(inkHeight, line + 2) << "a label that takes two lines is cut to one";
                ++twoLinesSeen;
            }
            if (needed <= 2)
                continue;
            moveInWindow(provider);
            window.advance(HoverHint::delay.count() + 10);
            const std::optional<QString> hint = shownHint(window.widget());
            ASSERT_TRUE(hint) << "no hint over the cut label";
            // Equality and not mere containment: the hint of a picker tile holds the label and
            // nothing else.
            EXPECT_EQ(withoutBlanks(*hint), withoutBlanks(label));
            ++hintsSeen;
            moveInWindow(layer->frame()->searchField());
            ASSERT_TRUE(spinUntil([&] { return !shownHint(window.widget()); }));
        }
        delete layer.data();
    }
    // The narrow pages need both, or the table shows nothing of them.
    EXPECT_GE(twoLinesSeen, 1);
    EXPECT_GE(hintsSeen, 1);
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

// The note is long, so it is tried on the widest page and on the narrowest one in Russian. The
// hint must hold the note exactly, with nothing cut and nothing added.
TEST_F(AiSectionTest, TheReasoningBoxHintHoldsItsWholeNote)
{
    save([this](AppSettings &s) { seedLongTexts(s, service.address()); });
    const std::vector<WidthAndLanguage> cases{{1280, texts::AppLocale::en}, {768, texts::AppLocale::ru}};
    for (const WidthAndLanguage &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.language == texts::AppLocale::ru ? " ru" : " en"));
        ASSERT_NO_FATAL_FAILURE(openAt(c.width, c.language));
        ASSERT_NO_FATAL_FAILURE(openTile(QStringLiteral("ai/role/smart")));
        auto *editor = shown<AiRoleEditor>();
        ASSERT_TRUE(editor && editor->effortBox());
        ASSERT_TRUE(scrollIntoView(editor->effortBox()));
        moveInWindow(editor->effortBox());
        window.advance(HoverHint::delay.count() + 10);
        const std::optional<QString> hint = shownHint(window.widget());
        ASSERT_TRUE(hint) << "no hint over the box";
        // Read after openAt has set the language, so it is the text of the language now on screen.
        const QString note = aiText("settings.ai.effortNote");
        EXPECT_EQ(withoutBlanks(*hint), withoutBlanks(note)) << hint->toStdString();
        moveInWindow(layer->frame()->searchField());
        ASSERT_TRUE(spinUntil([&] { return !shownHint(window.widget()); }));
        delete layer.data();
    }
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

// Takes the addresses the desktop is asked to open with https, as the system's browser
// would, for as long as it lives.
class HttpsCatcher : public QObject
{
    Q_OBJECT

public:
    // The handler is found by its name at run time, so the method has to remain a slot called
    // open.
    HttpsCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler is taken back before the object goes, so later addresses are not sent to it.
    ~HttpsCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

TEST_F(AiSectionTest, GetAKeyOpensTheServicesKeyPage)
{
    // In place before the page is opened, so no click of this test can start a real browser.
    HttpsCatcher browser;
    open();
    struct Case
    {
        EAiService service;
        bool hasPage;
    };
    // The services marked false are the free-form and local ones, which must not offer the link.
    const std::vector<Case> cases{{EAiService::openAi, true},    {EAiService::anthropic, true},
                                  {EAiService::gemini, true},    {EAiService::openRouter, true},
                                  {EAiService::groq, true},      {EAiService::deepSeek, true},
                                  {EAiService::xAi, true},       {EAiService::otherService, false},
                                  {EAiService::lmStudio, false}, {EAiService::otherLocal, false}};
    for (const Case &c : cases) {
        // Each round starts again from the tile that adds a connection, whatever editor the
        // previous round left open.
        SCOPED_TRACE(enumName(c.service).toStdString());
        // A new connection of the service, picked in the picker by a click on its tile.
        ASSERT_NO_FATAL_FAILURE(openTile(QStringLiteral("ai/add")));
        auto *picker = shown<AiProviderPicker>();
        ASSERT_TRUE(picker);
        AiProviderTile *provider = nullptr;
        for (AiProviderTile *each : picker->tiles())
            if (each->service() == c.service)
                provider = each;
        ASSERT_TRUE(provider && scrollIntoView(provider));
        ASSERT_TRUE(clickInWindowOnceShown(provider));
        settle();
        auto *editor = shown<AiConnectionEditor>();
        ASSERT_TRUE(editor);
        auto *keyPage = editor->findChild<QWidget *>(QStringLiteral("keyPage"));
        if (!c.hasPage) {
            // The link may be missing altogether or merely hidden; both are right for a service
            // without a key page.
            EXPECT_FALSE(keyPage && keyPage->isVisibleTo(editor));
            continue;
        }
        ASSERT_TRUE(keyPage) << "no \"Get a key\"";
        ASSERT_TRUE(scrollIntoView(keyPage));
        // Cleared each round, so the count of one below belongs to this click alone.
        browser.opened.clear();
        ASSERT_TRUE(clickInWindowOnceShown(keyPage));
        ASSERT_TRUE(spinUntil([&] { return !browser.opened.isEmpty(); }));
        ASSERT_EQ(browser.opened.size(), 1);
        const QUrl page = browser.opened.front();
        EXPECT_EQ(page, QUrl(aiKeyPageAddress(c.service)));
        // The service's own site, never its interface's address.
        EXPECT_NE(page.toString(), defaultBaseAddress(c.service));
    }
}

} // namespace

#include "ai_section_test.moc"
