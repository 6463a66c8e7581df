/*
 * Drives the keyword export and import dialogs in a real window, from the clicks to the file on
 * disk or the rows in the database. The fixture seeds three keywords of one app in two countries
 * and builds the bundle of services around a file chooser and a clipboard that answer as the test
 * sets them. A test starts the dialog's task, finds the open dialog through its layer, presses the
 * controls and spins the event loop until the task's flag is true; the results are looked at after
 * that. Controls are found by object name and texts are compared word for word, so a change of
 * either in the dialogs shows here.
 */
#include "app/keywords/export/exchange_use_cases.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/keyword_export_dialog.h"
#include "app/ui/exchange/keyword_import_dialog.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>

#include <set>

#include "tests/app/core/exchange/python_reader.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/app/keywords/export/seeded_export.h"
#include "tests/app/ui/keywords/row_services_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Answers the file dialogs as the test says and counts the questions.
class AnsweringChooser : public FileChooserService
{
public:
    // Empty unless a test sets it, which stands for a file dialog closed without a choice.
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
    // A failed check leaves just this helper: the failure is recorded and the calling test goes
    // on.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

struct ExchangeFixture : RowServicesFixture
{
    AnsweringChooser chooser;
    QString clipboard;

    ExchangeFixture()
    {
        // The order counts: the pasted-table test presses the second country button and expects
        // Germany.
        app.markets = {QStringLiteral("us"), QStringLiteral("de")};
        // k3 begins with an equals sign, which a spreadsheet would read as a formula; the export
        // test expects it in the file as '=sum.
        db.seed({storedKeyword("k1", "a", "us", "budget"), storedKeyword("k2", "a", "de", "haushalt"),
                 storedKeyword("k3", "a", "us", "=sum")});
    }
    // Builds a new bundle at each call. It points into the fixture, so the fixture has to outlive
    // the tasks that use it.
    KeywordExchangeServices exchange()
    {
        KeywordExchangeServices made;
        made.keywords = &db.keywords;
        made.notices = &notices;
        made.files = &chooser;
        made.history.database = &db.db;
        // Reads the member at the time of the call, so a test can change the text between two
        // imports.
        made.clipboardText = [this] { return clipboard; };
        // The rows use case is initialised from made.history, so the database has to be set before
        // this. A test that swaps the history later sets it in both places, as the progress test
        // does.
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
        // One picked row tells this choice apart from the three rows of all; front() relies on the
        // seeded keywords.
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
    // The chosen path has no extension: the export adds the one that fits, here .csv.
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
    // The switch starts on, so one click turns the history off and the result is a plain .csv. The
    // next test leaves the switch alone and gets a .zip for the same format.
    f.click(layer->findChild<QWidget *>("historySwitch"));
    EXPECT_EQ(body->rows(), ExportRows::all);
    EXPECT_EQ(body->format(), EExportFormat::csv);
    EXPECT_FALSE(body->withHistory());
    f.click(layer->findChild<PillButton *>("saveButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));

    ASSERT_TRUE(QFile::exists(path + ".csv"));
    const auto file = readByPython("csv", path + ".csv");
    // One row of headings and three of keywords. The phrases are compared as a set, so their order
    // in the file is free.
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

// The working dialog tells how far the history read is while it reads, in words that fit
// it: five groups of 40 phrases, each told once read and worked out.
TEST(ExportDialog, TellsHowFarTheHistoryReadIs)
{
    seed::HeavyUserSizes sizes = exportSeedSizes();
    // 200 phrases in one market make the 200 keywords of the label's text; with groups of 40, the
    // counts that may show are 40, 80, 120 and 160.
    sizes.phrases = 200;
    sizes.markets = {QStringLiteral("us")};
    sizes.days = 10;
    SeededExport seeded(sizes);
    ExchangeFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    const QString path = f.db.home.filePath(QStringLiteral("history"));
    f.chooser.answer = path;
    KeywordExchangeServices services = f.exchange();
    services.history = seeded.sources();
    services.exportKeywords->rows->history = services.history;
    KeywordExportRequest request;
    const KeywordExportData keywords = seeded.keywords();
    request.app = keywords.app;
    for (const KeywordWithHistory &entry : keywords.entries)
        request.all.push_back(entry.row);
    request.shown = request.all;

    const auto done = started(openKeywordExportDialog(f.window.widget(), request, services));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    // Clicked where the user clicks: a radio button on its mark, the button at its centre.
    for (const char *name : {"rowsAll", "formatCsv"}) {
        auto *button = layer->findChild<QRadioButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(f.spinUntil([&] { return button->isVisible(); })) << name;
        clickInWindow(button, QPoint(8, button->height() / 2));
        ASSERT_TRUE(button->isChecked()) << name;
    }
    ASSERT_TRUE(clickInWindowOnceShown(layer->findChild<PillButton *>("saveButton")));

    // Each wake of the event loop is looked at: what the working dialog shows then.
    const QRegularExpression reading(QStringLiteral("^Reading the history: (\\d+) of 200 keywords$"));
    QList<int> told;
    QStringList clipped;
    const QDeadlineTimer deadline(30000);
    while (!*done && !deadline.hasExpired()) {
        // Sleeps until there are events and handles them, so the label is read after each batch;
        // looking at fixed intervals could miss a text that stands briefly.
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
        // Searched for anew after each wake, as the working dialog comes and goes while events run
        // and a kept pointer could dangle.
        const auto *said = f.window.widget()->findChild<QLabel *>(QStringLiteral("exportWorking"));
        if (!said || !said->isVisible())
            continue;
        const QRegularExpressionMatch match = reading.match(said->text());
        // A count equal to the last one is not added again: 40, 40, 80 is kept as 40, 80, which
        // the check for strict growth below needs.
        if (match.hasMatch() && (told.isEmpty() || told.back() != match.captured(1).toInt()))
            told << match.captured(1).toInt();
        // A label narrower than its size hint cuts its text; this is checked for whatever it says,
        // not just for the counts.
        if (said->width() < said->sizeHint().width())
            clipped << said->text();
    }
    ASSERT_TRUE(*done);
    ASSERT_FALSE(told.isEmpty());
    // Not all groups have to be caught: 40, 120, 160 passes, while 40, 80, 40 fails on the growth
    // and 200 on the upper bound.
    for (qsizetype i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i] % 40, 0) << told[i];
        EXPECT_GT(told[i], i ? told[i - 1] : 0);
        EXPECT_LT(told[i], 200);
    }
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "Saved: " + path + ".zip");
}

// The chooser's answer is left empty. The one title asked proves that the save got as far as the
// chooser; the task still has to end, without a notice.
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
    // A country may be given by name or by code: United States and us are counted together. Budget
    // differs from the seeded phrase in its capital letter alone.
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
    // A second press on Germany takes the choice back, so the file's countries count again. The
    // notice shows it: note taking is added, Budget is already tracked and the phrase for France
    // is left out, where Germany would have taken all three.
    f.click(body->findChild<QWidget *>("importMarkets")->findChildren<QAbstractButton *>().at(1));
    f.click(layer->findChild<PillButton *>("importButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done && !f.shown.empty(); }));
    EXPECT_EQ(f.shown[0].text, "Added: 1 · already tracked: 1 · left out: 1");
    // In rowid order the last row is the newest, the phrase just added.
    const auto rows = pythonRows(f.db.path, "SELECT market_code, phrase FROM d_b_keyword_items ORDER BY rowid");
    EXPECT_EQ(rows.back(), nlohmann::json::parse(R"({"market_code": "us", "phrase": "note taking"})"));
}

TEST(ImportDialog, TextItCannotUseIsToldAndOpensNothing)
{
    ExchangeFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    for (const QString &text : {QString(), QStringLiteral("{\"format\": \"other\"}")}) {
        // Both passes share one fixture, so the notices are cleared for the count of one to hold
        // in the second.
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
