// The AI's reading of a numbers table's columns through the app's own AI rows, on the AI
// stand-in: the question names the columns and the first lines; the answer sets the
// numbers dialog's columns, or names back what the table does not have.
#include "app/ai/registration/ai_service_rows.h"
#include "app/core/db/local_database.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/numbers/number_services.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/exchange_service_rows.h"
#include "app/ui/exchange/keyword_exchange_services.h"
#include "app/ui/exchange/keyword_import_dialog.h"
#include "app/ui/exchange/number_columns_ai.h"
#include "app/ui/exchange/number_import_body.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "app/ui/settings_page/file_chooser_service.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// Wraps the content as a chat completion's reply. The content travels as a string holding JSON,
// not as a nested object, hence the dump(): {"phrase":"Term"} is sent as "{\"phrase\":\"Term\"}"
// and has to be parsed a second time by the reader.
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

    // Without the AI the settings are written with their defaults, so no connection and no model
    // is set.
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
            // The role finds its connection by id, so this "main" has to equal the id given to the
            // connection above.
            settings.aiSmart = AiRoleChoice{QStringLiteral("main"), QStringLiteral("m1"), EAiEffort::auto_};
        }
        // The settings reach the services through this file alone, so it is written and closed
        // before the rows are registered.
        QFile file(home.filePath(QStringLiteral("settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        file.close();
        ServiceSeeds seeds;
        addExchangeRows(seeds);
        addAiRows(seeds);
        addKeywordNumberRows(seeds);
        // A credential store that finds nothing and drops what it is given, so the tests neither
        // read nor change the credentials kept by the system.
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
    // Sets the reply for the requests that follow, until the next call replaces it. The content is
    // captured by value, so a temporary may be passed. The list of asked texts is not cleared
    // here: it grows over the whole test, and its size tells how many questions were sent.
    void answer(Json content)
    {
        ai.setScenario([this, content](const AiStandIn::Request &request) {
            // The second message of the request is the one with the table; at() throws if the
            // request has another shape.
            asked << QString::fromStdString(request.json().at("messages").at(1).at("content").get<std::string>());
            return modelSays(content);
        });
    }
};

// Answers the file dialog with one path.
class OnePath : public FileChooserService
{
public:
    explicit OnePath(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickOpenFile(QWidget *, QString, QString) override { co_return m_path; }
    QCoro::Task<std::optional<QString>> pickSaveFile(QWidget *, QString, QString, QString) override
    {
        co_return std::nullopt;
    }

private:
    QString m_path;
};

// Runs the task; the flag turns true when it ended.
std::shared_ptr<bool> started(QCoro::Task<void> task)
{
    // The flag is shared with the callback, so it stays valid even if the caller drops its pointer
    // before the task ends.
    auto done = std::make_shared<bool>(false);
    QCoro::connect(std::move(task), qApp, [done] { *done = true; });
    return done;
}

// The widget's place in the viewport of the dialog's body, as scrolled now.
QRect shownPlace(const AppDialog *dialog, const QWidget *widget)
{
    // mapTo() needs the viewport to be an ancestor of the widget. The scroll offset is already in
    // the result: a label 30 pixels down in a body scrolled by 50 gets y = -20, and the viewport's
    // rectangle no longer contains it.
    const QWidget *viewport = dialog->bodyScroll()->viewport();
    return QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
}

// More than one colour in the window's image of the widget: something is drawn there.
bool drawsSomething(ThemedWindow &window, const QWidget *widget)
{
    const QImage shot = window.grab();
    const QRect place(widget->mapTo(window.widget(), QPoint(0, 0)), widget->size());
    // The image is in device pixels and the widget's place in logical ones: at a ratio of 2 the
    // point (10, 20) is read at (20, 40). The place has to lie within the window, or the pixels
    // would be read outside the image.
    const qreal ratio = shot.devicePixelRatio();
    // The top left pixel serves as the background. One pixel of another colour is enough, so the
    // loops stop at the first found; a widget filled with a single colour counts as not drawn.
    const QRgb first = shot.pixel(QPoint(int(place.left() * ratio), int(place.top() * ratio)));
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            if (shot.pixel(QPoint(int(x * ratio), int(y * ratio))) != first)
                return true;
    return false;
}

// The place of a heading in this list is its column's number in the expected results: Term 0,
// Region 1, Popularity 2, Difficulty 3. The cells hold forms such as 1,2k and 45%, which are to
// reach the AI as written.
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
    // The names in the answer come back as column numbers, followed by the scale of the volume and
    // that of the difficulty.
    EXPECT_EQ(read.columns, (NumberImportColumns{0, 1, 2, 3, {1, 100000, true}, {0, 100, false}}));
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_TRUE(f.asked[0].contains("\"Popularity\"")) << f.asked[0].toStdString();
    EXPECT_TRUE(f.asked[0].contains("\"budget app\", \"US\", \"1,2k\", \"45%\"")) << f.asked[0].toStdString();

    // One name the table lacks spoils the whole reading: no columns are given, and the unknown
    // names are listed in the order of the answer. A null is a valid way to say that there is no
    // such column, so the country and the difficulty are not listed.
    f.answer(Json{{"phrase", "Keyword"}, {"country", nullptr}, {"volume", "Searches"}, {"difficulty", nullptr}});
    const AiNumberColumns wrong = awaitTask((*reader)(astroHeads, astroLines));
    EXPECT_EQ(wrong.columns, std::nullopt);
    EXPECT_EQ(wrong.wrong, QStringList({"Keyword", "Searches"}));
}

// The container makes an empty function here, not one that fails when called, so whoever takes the
// reader has to test it before use.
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
    // The body is shown directly in the window, without a dialog around it, and gets the reader
    // made from the container.
    auto *body = new NumberImportBody(app, file, QStringLiteral("astro.csv"), QStringLiteral("Astro"), {},
                                      f.services->make<NumberColumnReader>(), window.widget());
    body->resize(640, 880);
    body->show();
    auto *button = body->findChild<PillButton *>("aiReadButton");
    ASSERT_NE(button, nullptr);
    const auto press = [&] { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); };

    // Term does exist in the table, but Searches does not, and this one wrong name keeps the
    // volume unset.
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
    // The first reading has to be over: a click on a button that is still disabled would be lost
    // and the wait below would run out.
    ASSERT_TRUE(spinUntil([&] { return button->isEnabled(); }));
    press();
    ASSERT_TRUE(spinUntil([&] { return body->columns().volume == 2; }));
    // The null for the difficulty's scale turns into 0 to 100, not logarithmic, while the volume
    // keeps the scale of the answer.
    EXPECT_EQ(body->columns(), (NumberImportColumns{0, 1, 2, 3, {1, 1000, true}, {0, 100, false}}));
    EXPECT_FALSE(trouble->isVisible());
    EXPECT_EQ(body->summaryLines().value(0), "Demand and difficulty: 2 numbers, source “Astro”");
    // The volume's scale row is the new column's, with the scale the AI gave.
    ASSERT_NE(body->findChild<QWidget *>("volume:2"), nullptr);
}

// "From a file…" on a table of raw searches in a window of the program's size: the keyword
// dialog shows its summary without scrolling and offers "Numbers too…"; there the AI reads
// the columns and their scales, the user names the source and imports, and the database
// holds the numbers on the scales the AI gave, beside the phrases.
TEST(NumberColumnsOnTheStandIn, RawVolumesThroughNumbersTooWithTheAisReading)
{
    AiColumnsFixture f;
    const QString path = f.home.filePath(QStringLiteral("tool.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quotes keep 10,000 together as one cell. The difficulties 4.5 and 7 fit a scale of 0 to
    // 10, which the answer below states.
    file.write("Term,Region,Volume,KD\nbudget app,US,\"10,000\",4.5\nhaushalt,Germany,100,7\n");
    file.close();
    OnePath chooser(path);
    NoticeService notices;
    std::vector<Notice> shown;
    QObject::connect(&notices, &NoticeService::noticeRequested, [&](const Notice &notice) { shown.push_back(notice); });
    // The bundle comes from the container as in the app; the chooser and the notices are then
    // replaced by the test's own, which have to live until the task is done.
    KeywordExchangeServices exchange = keywordExchangeServicesOf(*f.services);
    exchange.files = &chooser;
    exchange.notices = &notices;
    ASSERT_TRUE(exchange.keywords && exchange.importNumbers && exchange.settings && exchange.columnReader);

    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(1280, 800)));
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.name = QStringLiteral("Budget Pal");
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    const auto done = started(importKeywordsFromFile(window.widget(), app, exchange));
    DialogLayer *layer = nullptr;
    // The dialog appears while events run, after the file was read, so the layer is looked up
    // again on each pass.
    ASSERT_TRUE(spinUntil([&] {
        layer = DialogLayer::openIn(window.widget());
        return layer && layer->findChild<QLabel *>("importSummary") && layer->isVisible();
    }));
    // Lets pending layout work finish before places are measured.
    QCoreApplication::processEvents();
    AppDialog *dialog = layer->dialog();
    EXPECT_EQ(dialog->title(), "Import keywords");
    ASSERT_NE(layer->findChild<QLabel *>("hasNumbers"), nullptr);
    // The summary under "As the file says" is in sight as the dialog opens.
    const QRect viewport = dialog->bodyScroll()->viewport()->rect();
    for (const char *name : {"byFile", "importSummary"}) {
        auto *label = layer->findChild<QLabel *>(name);
        ASSERT_NE(label, nullptr) << name;
        ASSERT_TRUE(label->isVisible()) << name;
        const QRect place = shownPlace(dialog, label);
        EXPECT_TRUE(viewport.contains(place))
            << name << " at " << place.y() << "+" << place.height() << " in " << viewport.height();
        EXPECT_TRUE(drawsSomething(window, label)) << name;
    }
    // Germany comes first although the file begins with the line for the US.
    EXPECT_EQ(layer->findChild<QLabel *>("importSummary")->text().toStdString(),
              "Germany — 1 phrase\nUnited States — 1 phrase");

    auto *numbersMode = layer->findChild<PillButton *>("numbersModeButton");
    ASSERT_NE(numbersMode, nullptr);
    clickInWindow(numbersMode);
    NumberImportBody *body = nullptr;
    // The numbers form is looked up through the layer open now; the layer and dialog found before
    // the click are not used any more.
    ASSERT_TRUE(spinUntil([&] {
        layer = DialogLayer::openIn(window.widget());
        body = layer ? layer->findChild<NumberImportBody *>() : nullptr;
        return body && body->isVisible();
    }));
    // The form knows the heading Volume by itself, but not KD. That the difficulty is still unset
    // here makes its later value a proof that the AI's answer was applied.
    EXPECT_EQ(body->columns().volume, 2);
    EXPECT_EQ(body->columns().difficulty, std::nullopt);

    f.answer(Json{{"phrase", "Term"},
                  {"country", "Region"},
                  {"volume", "Volume"},
                  {"difficulty", "KD"},
                  {"volumeScale", {{"from", 1}, {"to", 100000}, {"logarithmic", true}}},
                  {"difficultyScale", {{"from", 0}, {"to", 10}, {"logarithmic", false}}}});
    auto *aiRead = layer->findChild<PillButton *>("aiReadButton");
    ASSERT_NE(aiRead, nullptr);
    clickInWindow(aiRead);
    ASSERT_TRUE(spinUntil([&] { return body->columns().difficulty == 3; }));
    ASSERT_EQ(f.asked.size(), 1);
    EXPECT_TRUE(f.asked[0].contains("\"budget app\", \"US\", \"10,000\", \"4.5\"")) << f.asked[0].toStdString();

    // With both scale rows in, the numbers' summary is in sight too.
    ASSERT_TRUE(spinUntil([&] { return body->findChild<QWidget *>("difficulty:3") != nullptr; }));
    // The new scale row makes the body taller, so the layout has to settle before the summary is
    // measured again.
    QCoreApplication::processEvents();
    {
        AppDialog *numbers = layer->dialog();
        auto *summary = layer->findChild<QLabel *>("importSummary");
        const QRect place = shownPlace(numbers, summary);
        EXPECT_TRUE(numbers->bodyScroll()->viewport()->rect().contains(place))
            << "at " << place.y() << "+" << place.height() << " in " << numbers->bodyScroll()->viewport()->height();
        EXPECT_TRUE(drawsSomething(window, summary));
    }

    auto *source = layer->findChild<QWidget *>("sourceField");
    ASSERT_NE(source, nullptr);
    clickInWindow(source);
    // A widget with a focus proxy reports focus when the proxy has it, so the keys are sent to the
    // widget that really holds the focus and not to the field found by name.
    ASSERT_TRUE(spinUntil([&] { return source->hasFocus(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tool"));
    auto *importButton = layer->findChild<PillButton *>("importButton");
    // The import is pressed once the button is enabled; a click before that would do nothing.
    ASSERT_TRUE(spinUntil([&] { return importButton->isEnabled(); }));
    clickInWindow(importButton);
    ASSERT_TRUE(spinUntil([&] { return *done; }));

    const QString database = f.services->resolve<LocalDatabase>().filePath();
    // The raw volume is kept beside the scaled one. On the logarithmic scale from 1 to 100000,
    // 10000 is four of five powers of ten, so 80, and 100 is two of five, so 40. On the plain
    // scale from 0 to 10 the difficulties 4.5 and 7 become 45 and 70. The source typed as Tool is
    // stored as file-tool.
    EXPECT_EQ(sqliteShell(database,
                          QStringLiteral("SELECT source, market_code, phrase, raw_volume, volume, "
                                         "difficulty FROM d_b_phrase_number_items ORDER BY phrase")),
              "file-tool|us|budget app|10000.0|80|45\nfile-tool|de|haushalt|100.0|40|70");
    // The same import adds the phrases to the app's keywords, each in the country of its line.
    EXPECT_EQ(sqliteShell(database,
                          QStringLiteral("SELECT market_code, phrase FROM d_b_keyword_items "
                                         "WHERE app_id = 'a1' ORDER BY phrase")),
              "us|budget app\nde|haushalt");
    // Both results are told in a single notice, the numbers on its first line and the keywords on
    // its second.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Numbers kept: 2, source “Tool”\nAdded: 2 · already tracked: 0 · left out: 0");
}
