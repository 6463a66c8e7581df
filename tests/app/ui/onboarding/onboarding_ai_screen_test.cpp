// The guide's AI step on screen over the real step: the search line, the tiles, the key
// card of a service, a found agent checked at once, and the way on without AI.
#include "tests/app/ai/settings/ai_settings_fixture.h"

#include "app/ai/settings/ai_connection_actions.h"
#include "app/ui/onboarding/guide_ai_step.h"
#include "app/ui/onboarding/onboarding_ai_link.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/shared/translation_provider.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"

#include <qcoro/qcorosignal.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::test;

namespace {

class AnsweringAgent : public AiClient
{
public:
    QCoro::Task<AiAnswer> answer(AiRequest, CancelHandle, EAiEffort, QString) override
    {
        co_return AiAnswer{AiJson{{"ok", true}}, {}};
    }
    QCoro::Task<std::vector<AiModelEntry>> listModels() override { co_return std::vector<AiModelEntry>{}; }
};

class OnboardingAiScreenTest : public AiSettingsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KeyringSession::isReady());
        gateway.setAgentClientFactory([](const AiConnection &) { return std::make_shared<AnsweringAgent>(); });
        // The search ends only when the test lets it.
        auto link = std::make_shared<OnboardingAiLink>(
            gateway, settings,
            [this]() -> QCoro::Task<std::vector<EAiService>> {
                co_await qCoro(&searchDone, &QObject::objectNameChanged);
                co_return std::vector<EAiService>(found);
            },
            [this](const QString &text) { notices.showErrorNotice(text); });
        OnboardingServices services;
        services.currentSettings = [this] { return settings.current(); };
        services.saveSettings = [this](AppSettings next) { return settings.saveSettings(std::move(next)); };
        services.watchSettings = [this](QObject *context, std::function<void(const AppSettings &)> changed) {
            QObject::connect(&settings, &SettingsStore::settingsChanged, context, std::move(changed));
        };
        services.writeBool = [this](const QString &key, bool value) { preferences->setBool(key, value); };
        services.readBool = [this](const QString &key) { return preferences->boolValue(key); };
        services.ai = link;
        controller = std::make_unique<OnboardingController>(std::move(services), &notices);
        link->setProgressListener([this] { controller->refreshOnboardingProgress(); });
        this->link = link.get();
        auto *provider = new texts::TranslationProvider(window.widget());
        provider->setContentBuilder([this](const texts::Translations &) { return host = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        step = new AiChoiceStep(controller.get(), 1, host);
        auto *column = new QVBoxLayout(host);
        column->addWidget(step);
        ASSERT_TRUE(window.show(QSize(900, 800)));
        link->startSearch();
    }

    void endSearch(std::vector<EAiService> services)
    {
        found = std::move(services);
        searchDone.setObjectName(searchDone.objectName() + QLatin1Char('+'));
        ASSERT_TRUE(spinUntil([&] { return !link->searching.value(); }));
    }

    template <typename T>
    T *shown(const QString &name) const
    {
        // Pieces of an earlier build wait hidden for their deletion.
        for (T *child : step->findChildren<T *>(name))
            if (child->isVisibleTo(step))
                return child;
        return nullptr;
    }

    QStringList tileNames() const
    {
        QStringList names;
        for (AiChoiceTile *tile : step->tiles())
            names << tile->label() + (tile->subLabel().isEmpty() ? QString() : " (" + tile->subLabel() + ")");
        return names;
    }

    QObject searchDone;
    std::vector<EAiService> found;
    std::unique_ptr<OnboardingController> controller;
    OnboardingAiLink *link = nullptr;
    ThemedWindow window{false, false};
    QWidget *host = nullptr;
    AiChoiceStep *step = nullptr;
};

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
    ASSERT_TRUE(spinUntil([&] { return !shown<OnboardingText>(QStringLiteral("guide/ai/looking")); }));
    EXPECT_FALSE(shown<OnboardingText>(QStringLiteral("guide/ai/nothingHere")));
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
    awaitTask(saveAiConnection(gateway, settings, connection, QStringLiteral("sk-or-guide")));
    endSearch({});
    step->chooseAiProvider(EAiService::openRouter);
    QComboBox *models = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return step->serviceCard() && (models = step->findChild<QComboBox *>(QStringLiteral("models/openRouter")));
    }));
    ASSERT_EQ(models->count(), 2);
    EXPECT_EQ(models->itemText(0), QStringLiteral("gpt-a"));
    EXPECT_EQ(models->currentIndex(), -1) << "no smart model yet";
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
    ASSERT_TRUE(spinUntil([&] {
        const auto tiles = step->tiles();
        return !tiles.isEmpty() && tiles.first()->subLabel() == QStringLiteral("connected");
    }));
}

TEST_F(OnboardingAiScreenTest, goingOnWithoutAiStoresManualAndMovesOn)
{
    endSearch({});
    SettingsPatch on;
    on.aiMode = EAiMode::ai;
    awaitTask(settings.saveSettings(copySettings(settings.current(), on)));
    awaitTask(step->goOnWithoutAi());
    EXPECT_EQ(settings.current().aiMode, EAiMode::manual);
    EXPECT_TRUE(link->step().state.value().doneWithoutAi);
    EXPECT_TRUE(controller->progress.value().aiReady);
    EXPECT_EQ(controller->guideStep.value(), EGuideStep::daily);
    ASSERT_TRUE(spinUntil([&] { return shown<OnboardingText>(QStringLiteral("guide/ai/chosenWithout")) != nullptr; }));
}

} // namespace
