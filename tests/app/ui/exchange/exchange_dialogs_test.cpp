#include "app/keywords/export/exchange_use_cases.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/keyword_export_dialog.h"
#include "app/ui/exchange/keyword_import_dialog.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRadioButton>
#include <QTest>

#include <set>

#include "tests/app/core/exchange/python_reader.h"
#include "tests/app/ui/keywords/row_services_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Answers the file dialogs as the test says and counts the questions.
class AnsweringChooser : public FileChooserService
{
public:
    std::optional<QString> answer;
    QStringList asked; // titles

    QCoro::Task<std::optional<QString>> pickFolder(QWidget *, QString title) override
    {
        asked << title;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickOpenFile(QWidget *, QString title, QString) override
    {
        asked << title;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickSaveFile(QWidget *, QString title, QString, QString) override
    {
        asked << title;
        co_return answer;
    }
};

// A radio button takes clicks on its mark and its text, at its left.
void pick(QRadioButton *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

struct ExchangeFixture : RowServicesFixture
{
    AnsweringChooser chooser;
    QString clipboard;

    ExchangeFixture()
    {
        app.markets = {QStringLiteral("us"), QStringLiteral("de")};
        db.seed({storedKeyword("k1", "a", "us", "budget"), storedKeyword("k2", "a", "de", "haushalt"),
                 storedKeyword("k3", "a", "us", "=sum")});
    }
    KeywordExchangeServices exchange()
    {
        KeywordExchangeServices made;
        made.keywords = &db.keywords;
        made.notices = &notices;
        made.files = &chooser;
        made.history.database = &db.db;
        made.clipboardText = [this] { return clipboard; };
        made.exportKeywords = std::make_shared<KeywordExportUseCase>(
            KeywordExportUseCase{std::make_shared<ExportRowsUseCase>(ExportRowsUseCase{made.history}),
                                 std::make_shared<ExportFileUseCase>()});
        return made;
    }
    KeywordExportRequest request()
    {
        KeywordExportRequest made;
        made.app = app;
        made.all = rowsOf(await(db.keywords.loadAppKeywords(QStringLiteral("a"))));
        made.shown = made.all;
        made.picked = {made.all.front()};
        return made;
    }
};

} // namespace

TEST(ExportDialog, SavesThePickedOrAllRowsInTheFormatChosen)
{
    ExchangeFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    const QString path = f.db.home.filePath(QStringLiteral("out"));
    f.chooser.answer = path;

    const auto done = started(openKeywordExportDialog(f.window.widget(), f.request(), f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Export keywords");
    auto *body = layer->findChild<KeywordExportBody *>();
    ASSERT_NE(body, nullptr);
    // Picked rows are offered first; the workbook is the first format.
    EXPECT_EQ(body->rows(), ExportRows::picked);
    EXPECT_EQ(body->format(), EExportFormat::xlsx);
    EXPECT_EQ(layer->findChild<QRadioButton *>("rowsAll")->text(), "All keywords of the app — 3");
    pick(layer->findChild<QRadioButton *>("rowsAll"));
    pick(layer->findChild<QRadioButton *>("formatCsv"));
    f.click(layer->findChild<QWidget *>("historySwitch"));
    EXPECT_EQ(body->rows(), ExportRows::all);
    EXPECT_EQ(body->format(), EExportFormat::csv);
    EXPECT_FALSE(body->withHistory());
    f.click(layer->findChild<PillButton *>("saveButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));

    ASSERT_TRUE(QFile::exists(path + ".csv"));
    const auto file = readByPython("csv", path + ".csv");
    ASSERT_EQ(file.at("rows").size(), 4u);
    EXPECT_EQ(file.at("rows")[0][0], "keyword");
    std::set<std::string> phrases;
    for (size_t i = 1; i < 4; ++i)
        phrases.insert(file.at("rows")[i][0].get<std::string>());
    EXPECT_EQ(phrases, (std::set<std::string>{"budget", "haushalt", "'=sum"}));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::success);
    EXPECT_EQ(f.shown[0].text, "Saved: " + path + ".csv");
}

TEST(ExportDialog, CancelledAtTheChooserWritesNothing)
{
    ExchangeFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    const auto done = started(openKeywordExportDialog(f.window.widget(), f.request(), f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    f.click(layer->findChild<PillButton *>("saveButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_EQ(f.chooser.asked.size(), 1);
    EXPECT_TRUE(f.shown.empty());
}

TEST(ImportDialog, APastedTableGoesWhereItsCountriesSay)
{
    ExchangeFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    f.clipboard = QStringLiteral("keyword\tcountry\nnote taking\tUnited States\nBudget\tus\nsomething\tFrance\n");
    const auto done = started(importKeywordsFromClipboard(f.window.widget(), f.app, f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    auto *body = layer->findChild<KeywordImportBody *>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->summaryLines(),
              (QStringList{"United States — 2 phrases", "France — 1: the app does not track this country, left out"}));
    // Into Germany instead: every phrase goes there.
    f.click(body->findChild<QWidget *>("importMarkets")->findChildren<QAbstractButton *>().at(1));
    EXPECT_EQ(body->summaryLines(), (QStringList{"Germany — 3 phrases"}));
    f.click(body->findChild<QWidget *>("importMarkets")->findChildren<QAbstractButton *>().at(1));
    f.click(layer->findChild<PillButton *>("importButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done && !f.shown.empty(); }));
    EXPECT_EQ(f.shown[0].text, "Added: 1 · already tracked: 1 · left out: 1");
    const auto rows = pythonRows(f.db.path, "SELECT market_code, phrase FROM d_b_keyword_items ORDER BY rowid");
    EXPECT_EQ(rows.back(), nlohmann::json::parse(R"({"market_code": "us", "phrase": "note taking"})"));
}

TEST(ImportDialog, TextItCannotUseIsToldAndOpensNothing)
{
    ExchangeFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    for (const QString &text : {QString(), QStringLiteral("{\"format\": \"other\"}")}) {
        f.shown.clear();
        f.clipboard = text;
        const auto done = started(importKeywordsFromClipboard(f.window.widget(), f.app, f.exchange()));
        ASSERT_TRUE(f.spinUntil([&] { return *done; }));
        ASSERT_EQ(f.shown.size(), 1u);
        EXPECT_EQ(f.shown[0].kind, NoticeKind::plain);
        EXPECT_EQ(f.shown[0].text,
                  text.isEmpty() ? "There is nothing to import in the file."
                                 : "This JSON is neither an export of this app nor a list of phrases.");
        EXPECT_EQ(DialogLayer::openIn(f.window.widget()), nullptr);
    }
}
