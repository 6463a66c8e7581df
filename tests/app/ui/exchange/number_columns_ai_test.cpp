// The AI's reading of a numbers table's columns through the app's own AI rows, on the AI
// stand-in: the question names the columns and the first lines; the answer sets the
// numbers dialog's columns, or names back what the table does not have.
#include "app/ai/registration/ai_service_rows.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/numbers/number_services.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/exchange_service_rows.h"
#include "app/ui/exchange/number_columns_ai.h"
#include "app/ui/exchange/number_import_body.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

AiStandIn::Reply modelSays(const Json &content)
{
    return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", content.dump()}}}}})}});
}

struct AiColumnsFixture
{
    ScopedHome home;
    AiStandIn ai;
    std::shared_ptr<ServiceContainer> services;
    QList<QString> asked; // the user texts the stand-in was sent

    explicit AiColumnsFixture(bool withAi = true)
    {
        AppSettings settings;
        if (withAi) {
            AiConnection connection;
            connection.id = QStringLiteral("main");
            connection.service = EAiService::otherService;
            connection.name = QStringLiteral("Stand-in");
            connection.address = ai.address();
            connection.context = 16384;
            settings.aiMode = EAiMode::ai;
            settings.aiConnections = {connection};
            settings.aiSmart = AiRoleChoice{QStringLiteral("main"), QStringLiteral("m1"), EAiEffort::auto_};
        }
        QFile file(home.filePath(QStringLiteral("settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        file.close();
        ServiceSeeds seeds;
        addExchangeRows(seeds);
        addAiRows(seeds);
        addKeywordNumberRows(seeds);
        seeds.makeCredentialStore = [] {
            CredentialEntryOps ops;
            ops.read = [](const QString &) { return std::optional<CredentialEntryOps::Entry>(); };
            ops.write = [](const QString &, const QByteArray &, const QString &) {};
            ops.remove = [](const QString &) { return false; };
            return std::make_shared<CredentialStore>(ops);
        };
        services = awaitTask(registerServices(std::move(seeds)));
    }
    ~AiColumnsFixture() { awaitTask(services->disposeAll()); }
    void answer(Json content)
    {
        ai.setScenario([this, content](const AiStandIn::Request &request) {
            asked << QString::fromStdString(request.json().at("messages").at(1).at("content").get<std::string>());
            return modelSays(content);
        });
    }
};

const QStringList astroHeads{"Term", "Region", "Popularity", "Difficulty"};
const std::vector<QStringList> astroLines{{"budget app", "US", "1,2k", "45%"}, {"haushalt", "Germany", "300", "7"}};

} // namespace

TEST(NumberColumnsOnTheStandIn, TheAnswerNamesTheColumnsAndTheirScales)
{
    AiColumnsFixture f;
    const std::shared_ptr<NumberColumnReader> reader = f.services->make<NumberColumnReader>();
    ASSERT_NE(reader, nullptr);
    f.answer(Json{{"phrase", "Term"},
                  {"country", "Region"},
                  {"volume", "Popularity"},
                  {"difficulty", "Difficulty"},
                  {"volumeScale", {{"from", 1}, {"to", 100000}, {"logarithmic", true}}},
                  {"difficultyScale", {{"from", 0}, {"to", 100}, {"logarithmic", false}}}});
    const AiNumberColumns read = awaitTask((*reader)(astroHeads, astroLines));
    EXPECT_EQ(read.columns, (NumberImportColumns{0, 1, 2, 3, {1, 100000, true}, {0, 100, false}}));
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_TRUE(f.asked[0].contains("\"Popularity\"")) << f.asked[0].toStdString();
    EXPECT_TRUE(f.asked[0].contains("\"budget app\", \"US\", \"1,2k\", \"45%\"")) << f.asked[0].toStdString();

    f.answer(Json{{"phrase", "Keyword"}, {"country", nullptr}, {"volume", "Searches"}, {"difficulty", nullptr}});
    const AiNumberColumns wrong = awaitTask((*reader)(astroHeads, astroLines));
    EXPECT_EQ(wrong.columns, std::nullopt);
    EXPECT_EQ(wrong.wrong, QStringList({"Keyword", "Searches"}));
}

TEST(NumberColumnsOnTheStandIn, WithoutAReadyAiThereIsNoReading)
{
    AiColumnsFixture f(false);
    EXPECT_EQ(f.services->make<NumberColumnReader>(), nullptr);
}

// In the numbers dialog: the button asks, the columns follow the answer; an answer that
// names what the table lacks leaves them and says so.
TEST(NumberColumnsOnTheStandIn, TheDialogsButtonSetsTheColumnsOrTellsWhatIsWrong)
{
    AiColumnsFixture f;
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(700, 900)));
    TrackedApp app;
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    ParsedKeywordFile file{astroHeads, astroLines, 0, std::nullopt, false};
    auto *body = new NumberImportBody(app, file, QStringLiteral("astro.csv"), QStringLiteral("Astro"), {},
                                      f.services->make<NumberColumnReader>(), window.widget());
    body->resize(640, 880);
    body->show();
    auto *button = body->findChild<PillButton *>("aiReadButton");
    ASSERT_NE(button, nullptr);
    const auto press = [&] { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); };

    f.answer(Json{{"phrase", "Term"}, {"country", nullptr}, {"volume", "Searches"}, {"difficulty", nullptr}});
    press();
    auto *trouble = body->findChild<QLabel *>("aiTrouble");
    ASSERT_TRUE(spinUntil([&] { return trouble->isVisible(); }));
    EXPECT_EQ(trouble->text(), "The AI named what the table does not have: “Searches”. Set the columns by hand.");
    EXPECT_EQ(body->columns().volume, std::nullopt);

    f.answer(Json{{"phrase", "Term"},
                  {"country", "Region"},
                  {"volume", "Popularity"},
                  {"difficulty", "Difficulty"},
                  {"volumeScale", {{"from", 1}, {"to", 1000}, {"logarithmic", true}}},
                  {"difficultyScale", nullptr}});
    ASSERT_TRUE(spinUntil([&] { return button->isEnabled(); }));
    press();
    ASSERT_TRUE(spinUntil([&] { return body->columns().volume == 2; }));
    EXPECT_EQ(body->columns(), (NumberImportColumns{0, 1, 2, 3, {1, 1000, true}, {0, 100, false}}));
    EXPECT_FALSE(trouble->isVisible());
    EXPECT_EQ(body->summaryLines().value(0), "Demand and difficulty: 2 numbers, source “Astro”");
    // The volume's scale row is the new column's, with the scale the AI gave.
    ASSERT_NE(body->findChild<QWidget *>("volume:2"), nullptr);
}
