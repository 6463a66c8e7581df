// The guide's AI step on screen over the real step: the search line, the tiles, the key
// card of a service, a found agent checked at once, the way on without AI, and when the
// step is ready however the AI was set up.
#include "tests/app/ai/settings/ai_settings_fixture.h"

#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/guide_ai_step.h"
#include "app/ui/onboarding/guide_page.h"
#include "app/ui/onboarding/onboarding_canvas.h"
#include "app/ui/onboarding/onboarding_ai_link.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/shared/translation_provider.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"

#include <qcoro/qcorosignal.h>

#include <QComboBox>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Takes the part of an installed agent: it answers any request at once with {"ok": true} and lists
// no models. That lets the check of a found agent succeed with no program started, and shows that
// an agent can be ready without a model name.
class AnsweringAgent : public AiClient
{
public:
    QCoro::Task<AiAnswer> answer(AiRequest, CancelHandle, EAiEffort, QString) override
    {
        co_return AiAnswer{AiJson{{"ok", true}}, {}};
    }
    QCoro::Task<std::vector<AiModelEntry>> listModels() override { co_return std::vector<AiModelEntry>{}; }
};

// Builds the AI step over a real link, controller and settings store, and leaves the computer
// search hanging. A test first looks at the searching state if it wants to, then calls endSearch
// with what should be found, and after that waits for the step to follow.
class OnboardingAiScreenTest : public AiSettingsFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-built step.
        ASSERT_TRUE(KeyringSession::isReady());
        // Set before any search can end, so that the check of a found agent gets this client.
        gateway.setAgentClientFactory([](const AiConnection &) { return std::make_shared<AnsweringAgent>(); });
        // The search ends only when the test lets it.
        auto link = std::make_shared<OnboardingAiLink>(
            gateway, settings,
            [this]() -> QCoro::Task<std::vector<EAiService>> {
                // The search suspends here until the object is renamed, which endSearch does. The
                // result is copied from the member after the wait, so it is what the member holds
                // at that moment, not when the search began.
                co_await qCoro(&searchDone, &QObject::objectNameChanged);
                co_return std::vector<EAiService>(found);
            },
            [this](const QString &text) { notices.showErrorNotice(text); });
        OnboardingServices services;
        services.currentSettings = [this] { return settings.current(); };
        services.saveSettings = [this](AppSettings next) { return settings.saveSettings(std::move(next)); };
        // The context object bounds the subscription: Qt drops the connection when that object is
        // destroyed, so the callback is not run for a widget that has gone.
        services.watchSettings = [this](QObject *context, std::function<void(const AppSettings &)> changed) {
            QObject::connect(&settings, &SettingsStore::settingsChanged, context, std::move(changed));
        };
        services.writeBool = [this](const QString &key, bool value) { preferences->setBool(key, value); };
        services.readBool = [this](const QString &key) { return preferences->boolValue(key); };
        services.ai = link;
        controller = std::make_unique<OnboardingController>(std::move(services), &notices);
        // Attached once the controller exists, since the callback uses it. This is how a change in
        // the link reaches the controller's progress and its aiReady flag, which many tests wait
        // on.
        link->setProgressListener([this] { controller->refreshOnboardingProgress(); });
        // The local shared pointer ends with this function. The raw member relies on the shared
        // copy that went into the controller with the services, so it must not be used after the
        // controller is gone.
        this->link = link.get();
        auto *provider = new texts::TranslationProvider(window.widget());
        // The host is set as a side effect of the builder, which has to have run by the time the
        // step below takes the host as its parent.
        provider->setContentBuilder([this](const texts::Translations &) { return host = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        step = new AiChoiceStep(controller.get(), 1, host);
        auto *column = new QVBoxLayout(host);
        column->addWidget(step);
        ASSERT_TRUE(window.show(QSize(900, 800)));
        // Comes last, so each test begins with the window on screen and the search still waiting.
        link->startSearch();
    }

    // Finishes the waiting search with the given services. The list is stored before the rename
    // because the resumed search copies it. May be called again for a later search.
    void endSearch(std::vector<EAiService> services)
    {
        found = std::move(services);
        // Qt emits objectNameChanged only when the name really changes. Adding a plus each time
        // ("+", then "++") gives a new name on every call, where a fixed name would wake the first
        // search alone.
        searchDone.setObjectName(searchDone.objectName() + QLatin1Char('+'));
        ASSERT_TRUE(spinUntil([&] { return !link->searching.value(); }));
    }

    // Finds a piece by object name and gives null if there is none. Visibility is asked relative
    // to the step, so what counts is whether the piece or a parent below the step is hidden, not
    // whether the window is on screen.
    template <typename T>
    T *shown(const QString &name) const
    {
        // Pieces of an earlier build wait hidden for their deletion.
        for (T *child : step->findChildren<T *>(name))
            if (child->isVisibleTo(step))
                return child;
        return nullptr;
    }

    // Gives one string for each tile in the step's order, with the sub-label in brackets, as in
    // "Ollama (running)". Comparing the whole list therefore checks order, wording and the absence
    // of extra tiles together.
    QStringList tileNames() const
    {
        QStringList names;
        for (AiChoiceTile *tile : step->tiles())
            names << tile->label() + (tile->subLabel().isEmpty() ? QString() : " (" + tile->subLabel() + ")");
        return names;
    }

    // Looks once, without waiting, so the tile must already be on screen. A tile is known by its
    // object name, which ends in the service's enum name, and not by its translated label.
    AiChoiceTile *tileOfService(EAiService service) const
    {
        for (AiChoiceTile *tile : step->tiles())
            if (tile->objectName() == QStringLiteral("guide/ai/tile/") + enumName(service) && tile->isVisible())
                return tile;
        return nullptr;
    }

    // Serves purely as a signal source for the waiting search. It is declared before the
    // controller and so destroyed after it, which keeps it alive for a link that is still waiting.
    QObject searchDone;
    std::vector<EAiService> found;
    std::unique_ptr<OnboardingController> controller;
    OnboardingAiLink *link = nullptr;
    // Declared after the controller so that it is destroyed first: the widgets in it hold a plain
    // pointer to the controller.
    ThemedWindow window{false, false};
    QWidget *host = nullptr;
    AiChoiceStep *step = nullptr;
};

// The service tiles in the order they are expected on screen. Tests compare against the full list,
// so a new or moved service has to be entered here too.
const QStringList serviceTiles = {QStringLiteral("OpenAI"),     QStringLiteral("Anthropic"), QStringLiteral("Gemini"),
                                  QStringLiteral("OpenRouter"), QStringLiteral("Groq"),      QStringLiteral("DeepSeek"),
                                  QStringLiteral("xAI")};

TEST_F(OnboardingAiScreenTest, theSearchLineGivesWayToWhatWasFound)
{
    struct Case
    {
        std::vector<EAiService> found;
        QStringList localTiles;
        bool nothingHere;
    };
    EXPECT_TRUE(link->searching.value());
    ASSERT_TRUE(shown<OnboardingText>(QStringLiteral("guide/ai/looking")));
    EXPECT_EQ(tileNames(), serviceTiles) << "the services show while the search runs";
    endSearch({EAiService::claudeCode, EAiService::ollama});
    // The link has already reported the end of the search, but the step may rebuild its pieces a
    // little later, so the line's disappearance is waited for.
    ASSERT_TRUE(spinUntil([&] { return !shown<OnboardingText>(QStringLiteral("guide/ai/looking")); }));
    EXPECT_FALSE(shown<OnboardingText>(QStringLiteral("guide/ai/nothingHere")));
    // What was found on the computer comes first, in the order found, and the services keep their
    // places after it.
    EXPECT_EQ(tileNames(),
              QStringList({QStringLiteral("Claude Code (installed)"), QStringLiteral("Ollama (running)")}) +
                  serviceTiles);
    EXPECT_FALSE(tileNames().join(',').contains(QStringLiteral("Other")));
}

TEST_F(OnboardingAiScreenTest, nothingFoundSaysSo)
{
    endSearch({});
    ASSERT_TRUE(spinUntil([&] { return shown<OnboardingText>(QStringLiteral("guide/ai/nothingHere")) != nullptr; }));
    EXPECT_EQ(tileNames(), serviceTiles);
}

TEST_F(OnboardingAiScreenTest, aServiceWithoutAKeyOnlyShowsItsCard)
{
    endSearch({});
    step->chooseAiProvider(EAiService::groq);
    ASSERT_TRUE(spinUntil([&] { return step->serviceCard() != nullptr; }));
    EXPECT_EQ(step->serviceCard()->service(), EAiService::groq);
    EXPECT_TRUE(step->serviceCard()->keyField()->text().isEmpty());
    EXPECT_FALSE(link->step().state.value().work) << "nothing is connected before a key";
    EXPECT_FALSE(controller->progress.value().aiReady);
    // Enter in an empty key field does nothing.
    QTest::keyClick(step->serviceCard()->keyField(), Qt::Key_Return);
    EXPECT_FALSE(link->step().state.value().work);
}

TEST_F(OnboardingAiScreenTest, aServiceWithASavedKeyReadsItsModelsIntoTheCard)
{
    AiConnection connection = aiConnection(freshId(), EAiService::openRouter, service.address());
    // The key is saved before the service is chosen, so that choosing it finds a key and can read
    // the models straight away. The connection's address is that of the local test server, which
    // lists two models.
    awaitTask(saveAiConnection(gateway, settings, connection, QStringLiteral("sk-or-guide")));
    endSearch({});
    step->chooseAiProvider(EAiService::openRouter);
    QComboBox *models = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return step->serviceCard() && (models = step->findChild<QComboBox *>(QStringLiteral("models/openRouter")));
    }));
    ASSERT_EQ(models->count(), 2);
    EXPECT_EQ(models->itemText(0), QStringLiteral("gpt-a"));
    // An index of -1 means nothing is selected. With two models the choice is left to the user,
    // whereas the one-model case further down expects the single model to be taken by itself.
    EXPECT_EQ(models->currentIndex(), -1) << "no smart model yet";
    // Picking the model is the last thing missing: after it the step becomes ready and the
    // settings switch to AI mode.
    link->step().chooseOnboardingModel(QStringLiteral("gpt-b"));
    ASSERT_TRUE(spinUntil([&] { return controller->progress.value().aiReady; }));
    EXPECT_EQ(settings.current().aiMode, EAiMode::ai);
}

TEST_F(OnboardingAiScreenTest, aFoundAgentIsCheckedAtOnceAndMakesTheStepReady)
{
    endSearch({EAiService::claudeCode});
    step->chooseAiProvider(EAiService::claudeCode);
    ASSERT_TRUE(spinUntil([&] { return controller->progress.value().aiReady; }));
    EXPECT_FALSE(step->serviceCard()) << "an agent takes no key";
    // The first tile is the agent's, as found tiles come before the services. Its sub-label
    // changes to "connected" once the check has passed, and the list is fetched anew on each turn
    // because the tiles may be rebuilt.
    ASSERT_TRUE(spinUntil([&] {
        const auto tiles = step->tiles();
        return !tiles.isEmpty() && tiles.first()->subLabel() == QStringLiteral("connected");
    }));
}

TEST_F(OnboardingAiScreenTest, goingOnWithoutAiStoresManualAndMovesOn)
{
    endSearch({});
    // AI mode is switched on first, so that finding manual afterwards proves the step stored it
    // and did not merely leave an earlier value.
    SettingsPatch on;
    on.aiMode = EAiMode::ai;
    awaitTask(settings.saveSettings(copySettings(settings.current(), on)));
    awaitTask(step->goOnWithoutAi());
    EXPECT_EQ(settings.current().aiMode, EAiMode::manual);
    EXPECT_TRUE(link->step().state.value().doneWithoutAi);
    // Being ready means the step is settled, which includes the decision to go on without AI. It
    // does not by itself say that an AI works.
    EXPECT_TRUE(controller->progress.value().aiReady);
    EXPECT_EQ(controller->guideStep.value(), EGuideStep::daily);
    ASSERT_TRUE(spinUntil([&] { return shown<OnboardingText>(QStringLiteral("guide/ai/chosenWithout")) != nullptr; }));
}

// A press and release of the left button on the window, at the centre of the control.
void clickOnWindow(QWidget *control, QPoint at = {})
{
    QWidget *top = control->window();
    // A null point means the centre. QPoint(0, 0) is null as well, so passing the top left corner
    // also clicks the centre.
    const QPoint local = at.isNull() ? control->rect().center() : at;
    // The click goes to the native window and not to the control, so Qt finds the target itself as
    // it does for a user. A control that is covered would not receive it. The window must have
    // been shown, as its handle is needed.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, local));
}

// How the AI came to be set up before the step is looked at.
enum class SetUp {
    agentTile, // the found agent's tile, checked at once
    settingsLink, // a connection checked and saved in the settings, its role's model picked and checked there
    localServer, // a found local server's tile, then a model picked in its card
    oneModel, // a connection of one model checked and saved in the settings, nothing more
    withoutAfterChecked, // the agent's tile, then the way on without AI
};

// One way of setting up the AI and what the step must show afterwards. Agent cases leave the
// models and the smart model empty, because an agent is ready with no model named.
struct ReadinessCase
{
    const char *name;
    SetUp setUp;
    std::vector<const char *> models; // what the local service lists
    QString smartModel; // the smart role's model afterwards
    QString readyLine; // the step's line that names the AI
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const ReadinessCase &c, std::ostream *out)
{
    *out << c.name;
}

class AiStepReadinessTest : public OnboardingAiScreenTest, public ::testing::WithParamInterface<ReadinessCase>
{
protected:
    void serveModels(std::vector<const char *> ids)
    {
        // The ids are captured by value because the handler outlives this call. The copied
        // pointers stay good as the cases pass string literals, which last for the whole run.
        service.setScenario([ids](const AiStandIn::Request &request) {
            // Just the model list is replaced. Other requests, such as those a check makes to try
            // a model, keep the usual answers.
            if (!request.path.endsWith("/models"))
                return openAiStyleAnswer(request);
            nlohmann::ordered_json data = nlohmann::ordered_json::array();
            for (const char *id : ids)
                data.push_back({{"id", id}});
            return AiStandIn::json(nlohmann::ordered_json{{"data", data}});
        });
    }

    // A local server's connection as the settings page keeps it: at the stand-in's address.
    AiConnection localConnection()
    {
        AiConnection connection = aiConnection(freshId(), EAiService::otherLocal, service.address());
        // The name is what the step's ready line shows: "Desk server · gpt-b" joins it with the
        // smart role's model.
        connection.name = QStringLiteral("Desk server");
        return connection;
    }

    // What the settings page's editor does on "Check" and then "Save".
    void checkAndSaveInSettings(const AiConnection &connection)
    {
        const AiCheckResult check = awaitTask(checkAiConnection(gateway, connection, QString()));
        ASSERT_FALSE(check.failed) << check.message.toStdString();
        // The result of the check is saved along with the connection. The one-model case depends
        // on this: nothing else in it picks a model, yet the smart role must end up with "solo".
        awaitTask(saveAiConnection(gateway, settings, connection, QString(), check));
    }

    // Waits for the tile, unlike tileOfService, since the step may build it only after the search
    // has ended. It compares just the last part of the object name, and gives null if no such tile
    // appears in time.
    AiChoiceTile *tileOf(EAiService service)
    {
        AiChoiceTile *found = nullptr;
        spinUntil([&] {
            for (AiChoiceTile *tile : step->tiles())
                if (tile->objectName().endsWith(QStringLiteral("/") + enumName(service)) && tile->isVisible())
                    found = tile;
            return found != nullptr;
        });
        return found;
    }

    void pickModelInCard(const QString &model)
    {
        QComboBox *box = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            // The box is looked up again on each turn, because the card may be rebuilt while the
            // models load, and it must be enabled before a click can open it.
            box = shown<QComboBox>(QStringLiteral("models/otherLocal"));
            return box && box->isEnabled();
        })) << "a found server shows its models";
        clickOnWindow(box);
        ASSERT_TRUE(spinUntil([&] { return box->view()->isVisible(); }));
        // findText gives -1 for a model that is not listed, so the fatal check below stops before
        // an invalid row is clicked.
        const int row = box->findText(model);
        ASSERT_GE(row, 0);
        QAbstractItemView *view = box->view();
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        // The open list lives in a popup window of its own, so the click is sent to that window's
        // handle and not to the main one. The row's rectangle is in viewport coordinates and is
        // mapped to the popup first.
        QTest::mouseClick(view->viewport()->window()->windowHandle(), Qt::LeftButton, {},
                          view->viewport()->mapTo(view->viewport()->window(), at));
    }
};

TEST_P(AiStepReadinessTest, theStepIsReadyAndNamesTheAiHoweverItWasSetUp)
{
    const ReadinessCase &c = GetParam();
    serveModels(c.models);
    switch (c.setUp) {
    case SetUp::agentTile:
    // Both cases start alike, with the agent's tile clicked and checked. They part after the
    // common readiness checks below.
    case SetUp::withoutAfterChecked:
        endSearch({EAiService::claudeCode});
        clickOnWindow(tileOf(EAiService::claudeCode));
        break;
    case SetUp::settingsLink: {
        endSearch({});
        const AiConnection connection = localConnection();
        checkAndSaveInSettings(connection);
        auto smart = settings.current().aiSmart;
        ASSERT_TRUE(smart);
        // The saved connection already fills the smart role, but with two models on offer the
        // model is still to be picked. The other fields of the role are kept as they were.
        smart->model = c.smartModel;
        awaitTask(settings.saveSettings(withRoleChoice(settings.current(), EAiRole::smart, smart)));
        // The connection was checked before this model was picked, so the role is checked again
        // with it.
        ASSERT_FALSE(awaitTask(checkRoleConnection(gateway, EAiRole::smart)).failed);
        break;
    }
    case SetUp::localServer: {
        // Found on the computer: its connection is known, no role uses it yet.
        awaitTask(settings.saveSettings(withConnection(settings.current(), localConnection())));
        endSearch({EAiService::otherLocal});
        clickOnWindow(tileOf(EAiService::otherLocal));
        pickModelInCard(c.smartModel);
        break;
    }
    case SetUp::oneModel:
        endSearch({});
        checkAndSaveInSettings(localConnection());
        break;
    }
    // From here on the cases share their checks: whichever way the AI was set up, the step must
    // become ready, AI mode must be on and the smart role must hold the expected model.
    ASSERT_TRUE(spinUntil([&] { return controller->progress.value().aiReady; })) << c.name;
    EXPECT_EQ(settings.current().aiMode, EAiMode::ai) << c.name;
    ASSERT_TRUE(settings.current().aiSmart) << c.name;
    EXPECT_EQ(settings.current().aiSmart->model, c.smartModel) << c.name;
    // Going on without AI acts differently once an AI works. It still moves the guide to the daily
    // step but leaves AI mode on, while the earlier test without a working AI expects manual to be
    // stored.
    if (c.setUp == SetUp::withoutAfterChecked) {
        EXPECT_FALSE(shown<OnboardingButton>(QStringLiteral("guide/ai/without")))
            << "no way on without AI is offered beside one that works";
        awaitTask(step->goOnWithoutAi());
        EXPECT_EQ(settings.current().aiMode, EAiMode::ai) << "the AI that works stays on";
        EXPECT_EQ(controller->guideStep.value(), EGuideStep::daily);
        EXPECT_TRUE(controller->progress.value().aiReady);
    }
    OnboardingText *line = nullptr;
    // The assignment inside the condition keeps the line that was found, so the text check below
    // reads the same piece the wait ended on.
    ASSERT_TRUE(spinUntil([&] { return (line = shown<OnboardingText>(QStringLiteral("guide/ai/readyWith"))); }))
        << c.name << ": the step names the AI it found working";
    EXPECT_EQ(line->plainText(), c.readyLine) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Ways, AiStepReadinessTest,
                         ::testing::Values(ReadinessCase{"own tile",
                                                         SetUp::agentTile,
                                                         {},
                                                         QString(),
                                                         QStringLiteral("Connected and checked: Claude Code")},
                                           ReadinessCase{"settings link",
                                                         SetUp::settingsLink,
                                                         {"gpt-a", "gpt-b"},
                                                         QStringLiteral("gpt-b"),
                                                         QStringLiteral("Connected and checked: Desk server · gpt-b")},
                                           ReadinessCase{"local server",
                                                         SetUp::localServer,
                                                         {"gpt-a", "gpt-b"},
                                                         QStringLiteral("gpt-b"),
                                                         QStringLiteral("Connected and checked: Desk server · gpt-b")},
                                           ReadinessCase{"one-model connection",
                                                         SetUp::oneModel,
                                                         {"solo"},
                                                         QStringLiteral("solo"),
                                                         QStringLiteral("Connected and checked: Desk server · solo")},
                                           ReadinessCase{"without after a checked AI",
                                                         SetUp::withoutAfterChecked,
                                                         {},
                                                         QString(),
                                                         QStringLiteral("Connected and checked: Claude Code")}),
                         [](const ::testing::TestParamInfo<ReadinessCase> &info) {
                             QString name = QString::fromUtf8(info.param.name);
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "one-model connection" becomes "onemodelconnection". Case
                             // names must still differ when reduced to their letters, or two tests
                             // would clash.
                             name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                             return name.toStdString();
                         });

// The share of the control's pixels drawn near the colour.
double shareOf(ThemedWindow &window, QWidget *control, QColor colour)
{
    const QImage image = window.grab();
    // The control's place in the window is used directly as pixel positions in the grabbed image,
    // so this counts on one image pixel for each window unit and on the control lying wholly
    // inside the window.
    const QRect box(control->mapTo(window.widget(), QPoint(0, 0)), control->size());
    int near = 0;
    // The bounds are inclusive because QRect::bottom() and right() give the last row and column
    // inside: a box 20 wide and 10 high visits 200 pixels, the same number the share is divided
    // by.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            near += nearColour(image.pixel(x, y), colour.rgb(), 12) ? 1 : 0;
    return double(near) / double(box.width() * box.height());
}

TEST_F(OnboardingAiScreenTest, theQuestionWithoutAiLeadsOnByItsAccentButtonAndKeepsTheAiOnConnect)
{
    endSearch({});
    // AI mode is turned on beforehand, so that the last checks can tell a kept setting from one
    // the question has overwritten.
    SettingsPatch on;
    on.aiMode = EAiMode::ai;
    awaitTask(settings.saveSettings(copySettings(settings.current(), on)));
    OnboardingButton *without = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (without = shown<OnboardingButton>(QStringLiteral("guide/ai/without"))); }));
    clickOnWindow(without);
    PillButton *go = nullptr;
    PillButton *connect = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        go = window.widget()->findChild<PillButton *>(QStringLiteral("confirmButton"));
        connect = window.widget()->findChild<PillButton *>(QStringLiteral("cancelButton"));
        return go && connect && go->isVisible();
    }));
    EXPECT_EQ(go->text(), QStringLiteral("Go on without AI"));
    // Moves the window's time on before pixels are read, so that a colour still in transition is
    // not measured.
    window.advance(1000);
    const QColor accent = paletteTarget(go);
    // The label and the corners take up part of a filled button, so 0.4 is asked for and not the
    // whole: of 3000 pixels, more than 1200 must be near the accent. The 0.05 below leaves room
    // for a few stray pixels on the other button.
    EXPECT_GT(shareOf(window, go, accent), 0.4) << "the way on is the filled accent button";
    EXPECT_LT(shareOf(window, connect, accent), 0.05) << "the other answer is not drawn alike";
    clickOnWindow(connect);
    // A search by name also finds hidden children, so this waits until the dialog's button is
    // really gone from the window.
    ASSERT_TRUE(spinUntil([&] { return !window.widget()->findChild<PillButton *>(QStringLiteral("confirmButton")); }));
    EXPECT_EQ(settings.current().aiMode, EAiMode::ai);
    EXPECT_EQ(controller->guideStep.value(), EGuideStep::ai);
}

TEST_F(OnboardingAiScreenTest, theKeyCardOpensThePageWhereTheKeyIsMade)
{
    QList<QUrl> opened;
    const UrlOpener previous = urlOpener();
    // The opener is shared by the whole program. Replacing it records the address instead of
    // starting a browser, and returning true reports the page as opened.
    urlOpener() = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    endSearch({});
    clickOnWindow(tileOfService(EAiService::openRouter));
    OnboardingButton *page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = shown<OnboardingButton>(QStringLiteral("guide/ai/keyPage"))); }));
    EXPECT_EQ(page->text(), QStringLiteral("Where to get a key"));
    clickOnWindow(page);
    // Put back ahead of the checks that follow, as the replacement refers to a list local to this
    // test.
    urlOpener() = previous;
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().host(), QStringLiteral("openrouter.ai"));
}

TEST_F(OnboardingAiScreenTest, aSmallWindowWrapsTheTilesWithoutASidewaysScrollBar)
{
    endSearch({EAiService::claudeCode, EAiService::ollama});
    ThemedWindow small(false, false);
    auto *provider = new texts::TranslationProvider(small.widget());
    provider->setContentBuilder([this](const texts::Translations &) -> QWidget * {
        return new OnboardingCanvas([this](double scale, QSizeF canvas, QWidget *parent) -> QWidget * {
            // The page gets the fixture's controller, so this second window shows the same link,
            // search and settings as the first one.
            return new GuidePage(controller.get(), scale, canvas, parent);
        });
    });
    auto *layout = new QVBoxLayout(small.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    ASSERT_TRUE(small.show(QSize(640, 480)));
    // The guide looks for the AI on this computer again when it opens.
    if (link->searching.value())
        endSearch({EAiService::claudeCode, EAiService::ollama});
    AiChoiceStep *guideStep = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        guideStep = small.widget()->findChild<AiChoiceStep *>();
        // Nine tiles are the two found on the computer plus the seven services. Waiting for that
        // number keeps the layout from being measured while the search line is still up.
        return guideStep && guideStep->isVisible() && guideStep->tiles().size() == 9;
    }));
    QScrollArea *scroll = nullptr;
    // Climbs from the step through its parents to the nearest scroll area, so the test does not
    // depend on how many widgets lie between them.
    for (QWidget *up = guideStep->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea *>(up);
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(spinUntil([&] { return scroll->viewport()->width() > 0; }));
    // Lets layout work that is still queued run first, since the scroll bar's visibility and the
    // tiles' places are settled by it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "no scrolling sideways at 640 x 480";
    for (AiChoiceTile *tile : guideStep->tiles()) {
        // The tile's box is expressed in the viewport's coordinates, which makes its right edge
        // directly comparable with the visible width.
        const QRect box(tile->mapTo(scroll->viewport(), QPoint(0, 0)), tile->size());
        EXPECT_LE(box.right(), scroll->viewport()->width()) << tile->label().toStdString() << " is cut";
    }
}

} // namespace

namespace {

// The lines of the AI's first use, in each language of the app: there, with what they name.
TEST(FirstUseAiTexts, EveryNewLineIsInBothLanguages)
{
    const auto english = texts::makeTranslationTable(texts::AppLocale::en);
    const auto russian = texts::makeTranslationTable(texts::AppLocale::ru);
    ASSERT_TRUE(english && russian);
    // Collects the lines in one fixed order for either language, so that the same index means the
    // same line in both lists. The checks by index below rely on that order.
    const auto lines = [](const texts::Translations &t) {
        return QStringList{t.onboarding().guide().ai().readyWith({.connection = QStringLiteral("Desk")}),
                           t.settings().connections().status().noModel(), t.catalog().uncheckedNoModel(),
                           t.errors().ai().wrongShape(), t.keywords().find().confirmedOnly()};
    };
    const QStringList en = lines(*english);
    const QStringList ru = lines(*russian);
    for (int i = 0; i < en.size(); ++i) {
        // Adds the English wording to a failure message, which tells which of the lines lacks a
        // translation.
        SCOPED_TRACE(en[i].toStdString());
        EXPECT_FALSE(ru[i].isEmpty());
        // A line equal to its English wording counts as untranslated, so a line meant to read the
        // same in both languages does not belong in this list.
        EXPECT_NE(en[i], ru[i]) << "translated";
    }
    // The first line is built with a connection name, and both languages must carry that name into
    // the finished text.
    EXPECT_TRUE(en[0].contains(QStringLiteral("Desk")) && ru[0].contains(QStringLiteral("Desk")));
    EXPECT_EQ(en[3], QStringLiteral("The AI's answer did not fit what was asked."));
}

} // namespace
