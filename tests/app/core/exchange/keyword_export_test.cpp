/*
 * Writes one small app's keywords as CSV, zipped CSV, a workbook and JSON, and has python read the
 * files back, so their form is judged by a reader other than the code that wrote them. appData
 * builds the shared input, writtenExport runs the export to its end and returns the path to open,
 * and the tests then look cells up by position. A column added or moved in the export therefore
 * shifts the indexes used here. The remaining tests cover stopped and failed writes, the row limit
 * of a sheet and the exact JSON text.
 */
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/xlsx_workbook.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/export/keyword_export_table.h"
#include "app/texts/translation_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/app/core/exchange/python_reader.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

using test::readByPython;

// The row has no scan: rank, volume and difficulty are left unset, and the caller adds what its
// case needs. The number becomes the uid, 1 giving k1, so rows of one export need different
// numbers.
KeywordRow keywordRow(const QString &phrase, const QString &market, int uid)
{
    KeywordRow row;
    row.keyword.uid = QStringLiteral("k%1").arg(uid);
    row.keyword.appId = QStringLiteral("a1");
    row.keyword.marketCode = market;
    row.keyword.phrase = phrase;
    row.keyword.proof = enumName(EKeywordProof::confirmed);
    // 10:00 UTC falls on the same calendar day in zones from UTC-10 to just short of UTC+14, so
    // the expected 2026-11-02 holds there even if the time is turned into local time.
    row.keyword.since = QDateTime(QDate(2026, 11, 2), QTime(10, 0), Qt::UTC);
    row.verdict = EStance::push;
    row.spot = EListingSpot::none;
    return row;
}

// An app with a rival, an extra source and a led volume; rows with the awkward phrases.
KeywordExportData appData(EAppKind kind = EAppKind::mine)
{
    KeywordExportData data;
    data.app.id = QStringLiteral("a1");
    data.app.name = QStringLiteral("Notes");
    data.app.kind = kind;
    data.app.storeId = QStringLiteral("111");
    data.app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    AppCard rival;
    rival.id = QStringLiteral("999");
    rival.name = QStringLiteral("Rival");
    data.competitors = {rival};
    // The id given here must match the key in numbersBySource below, or the column would find no
    // number; the same id follows the colon in the CSV head.
    data.extraColumns = {
        ExtraNumberColumn{QStringLiteral("astro"), QStringLiteral("Astro"), QStringLiteral("A"), NumberKind::volume}};
    data.volumeLabel = QStringLiteral("Astro");

    KeywordRow scanned = keywordRow(QStringLiteral("say \"hi\", ok"), QStringLiteral("us"), 1);
    scanned.editSearch().day = QStringLiteral("2026-12-30");
    scanned.editSearch().dayBefore = QStringLiteral("2026-12-29");
    // From these two ranks the CSV must derive a change of 5 - 3 = 2 and the move "up".
    scanned.editSearch().rank = 3;
    scanned.editSearch().rankBefore = 5;
    scanned.answerSize = 50;
    // The rival's id 999 stands second, so the rival column must read 2. The app's own id 111
    // stands third, in agreement with rank 3.
    scanned.editSearch().ranking = {QStringLiteral("1"), QStringLiteral("999"), QStringLiteral("111")};
    // The built-in volume is 40 and the extra source's is 1200, so an export that took one for the
    // other would show it.
    scanned.builtIn.volume = 40;
    scanned.builtIn.difficulty = 61;
    scanned.keyword.favorite = true;
    scanned.keyword.note = QStringLiteral("line one\nline two");
    scanned.keyword.meaning = QStringLiteral("greeting");
    scanned.keyword.meaningLang = QStringLiteral("en");
    PhraseNumber astro;
    astro.source = QStringLiteral("astro");
    astro.volume = 1200;
    scanned.numbersBySource[QStringLiteral("astro")] = astro;
    // A day is written as day, rank, volume, difficulty. The later day repeats the rank 3, volume
    // 40 and difficulty 61 of the row itself.
    KeywordWithHistory first{scanned,
                             {{QStringLiteral("2026-12-29"), 5, 38, 60}, {QStringLiteral("2026-12-30"), 3, 40, 61}}};

    // This row and the next have neither scan nor history; they carry the phrases that are hard to
    // write and one mark each, brand here and muted there.
    KeywordRow formula = keywordRow(QStringLiteral("=1+1"), QStringLiteral("de"), 2);
    formula.keyword.brand = true;
    KeywordRow world = keywordRow(QStringLiteral("🍕 pizza מתכון"), QStringLiteral("us"), 3);
    world.keyword.muted = true;
    data.entries = {first, KeywordWithHistory{formula, {}}, KeywordWithHistory{world, {}}};
    return data;
}

// The path is given without an extension and the writer settles the name, such as export.csv for
// CSV without history, so callers must open the returned path and not the one passed in.
QString writtenExport(const QTemporaryDir &dir, const KeywordExportData &data, EExportFormat format, bool history)
{
    const QString path = dir.filePath(QStringLiteral("export"));
    return test::awaitTask(writeKeywordExport(data, format, history, path, std::make_shared<CancelToken>()));
}

// get<std::string>() throws on a cell of another type, so this suits only rows whose cells python
// hands over as text, as it does for CSV.
std::vector<std::string> cellTexts(const Json &row)
{
    std::vector<std::string> out;
    for (const Json &cell : row)
        out.push_back(cell.get<std::string>());
    return out;
}

// The language setting is one instance for the whole process, so it is put to English on both
// sides of each test; the workbook test ends in Russian and would otherwise pass that on to the
// tests after it.
class KeywordExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    }
    // Runs even when an ASSERT has left the test early.
    void TearDown() override
    {
        test::awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(KeywordExport, CsvZipHoldsTheMachineFormAsOtherProgramsReadIt)
{
    // With history there are two tables, and a CSV file holds one, so they arrive together in a
    // zip.
    const QString path = writtenExport(m_dir, appData(), EExportFormat::csv, true);
    EXPECT_TRUE(path.endsWith(QLatin1String(".zip")));
    const Json files = readByPython("csvzip", path);
    for (const char *name : {"keywords.csv", "history.csv"}) {
        EXPECT_TRUE(files.at(name).at("bom").get<bool>()) << name;
        // 420 is octal 0644: the owner may write, others may only read. The mask drops the bits
        // above the permissions, such as the file type.
        EXPECT_EQ(files.at("@modes").at(name).get<int>() & 0777, 420) << name;
    }
    const Json &keywords = files.at("keywords.csv").at("rows");
    // Heads are the identifiers; the volume a named source leads is still "volume".
    EXPECT_EQ(
        cellTexts(keywords.at(0)),
        (std::vector<std::string>{"keyword",          "market", "country", "store",      "rank",      "rank_before",
                                  "change",           "move",   "volume",  "difficulty", "verdict",   "listing",
                                  "favorite",         "brand",  "proof",   "hidden",     "note",      "meaning",
                                  "meaning_language", "added",  "scanned", "results",    "rival:999", "volume:astro"}));
    // One row of heads and the three entries of appData, in their order.
    ASSERT_EQ(keywords.size(), 4u);
    // CSV has no types, so numbers and flags are compared as text; the flags are "true" and
    // "false" here, where the workbook has a word of the interface language.
    EXPECT_EQ(cellTexts(keywords.at(1)),
              (std::vector<std::string>{"say \"hi\", ok",
                                        "us",
                                        "us",
                                        "appStore",
                                        "3",
                                        "5",
                                        "2",
                                        "up",
                                        "40",
                                        "61",
                                        "push",
                                        "none",
                                        "true",
                                        "false",
                                        "confirmed",
                                        "false",
                                        "line one\nline two",
                                        "greeting",
                                        "en",
                                        "2026-11-02",
                                        "2026-12-30",
                                        "50",
                                        "2",
                                        "1200"}));
    // A phrase a spreadsheet would run keeps its guard; values stay untranslated.
    EXPECT_EQ(keywords.at(2).at(0), "'=1+1");
    EXPECT_EQ(keywords.at(2).at(1), "de");
    // Counted from zero, column 13 is "brand" and column 15, checked below, is "hidden", which the
    // muted row fills.
    EXPECT_EQ(keywords.at(2).at(13), "true");
    EXPECT_EQ(keywords.at(3).at(0), "🍕 pizza מתכון");
    EXPECT_EQ(keywords.at(3).at(15), "true");

    const Json &history = files.at("history.csv").at("rows");
    EXPECT_EQ(cellTexts(history.at(0)),
              (std::vector<std::string>{"keyword", "market", "country", "day", "rank", "volume", "difficulty"}));
    // The heads and the two days of the first entry; the entries without history add no line.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(cellTexts(history.at(2)),
              (std::vector<std::string>{"say \"hi\", ok", "us", "us", "2026-12-30", "3", "40", "61"}));
}

TEST_F(KeywordExport, CsvWithoutHistoryIsOneFileAndAnIdeaHasNoRanks)
{
    // The entries still hold ranks and a rival, so the heads missing below are missing because of
    // the app's kind and not for want of values.
    const QString path = writtenExport(m_dir, appData(EAppKind::idea), EExportFormat::csv, false);
    EXPECT_TRUE(path.endsWith(QLatin1String("export.csv")));
    const Json file = readByPython("csv", path);
    EXPECT_TRUE(file.at("bom").get<bool>());
    const std::vector<std::string> heads = cellTexts(file.at("rows").at(0));
    for (const char *absent : {"rank", "rank_before", "move", "listing", "rival:999"})
        EXPECT_EQ(std::count(heads.begin(), heads.end(), absent), 0) << absent;
    // A count of exactly 1 also catches a head that is written twice.
    for (const char *present : {"in_titles", "entry_floor", "volume", "volume:astro"})
        EXPECT_EQ(std::count(heads.begin(), heads.end(), present), 1) << present;
}

TEST_F(KeywordExport, WorkbookIsInTheInterfaceLanguageWithTypedCells)
{
    struct Case
    {
        texts::AppLocale locale;
        std::vector<std::string> sheets;
        std::string yes;
        std::string no;
        std::string keywordHead;
        std::string volumeHead;
    };
    // The same data is written once for each language: sheet names, heads and yes or no must
    // change, while positions, numbers and dates stay.
    for (const Case &c : {Case{texts::AppLocale::en, {"Keywords", "History"}, "Yes", "No", "Keyword", "Volume (Astro)"},
                          Case{texts::AppLocale::ru, {"Ключи", "История"}, "Да", "Нет", "Ключ", "Спрос (Astro)"}}) {
        test::awaitTask(texts::TranslationSettings::instance().setAppLanguage(c.locale));
        const QString path = writtenExport(m_dir, appData(), EExportFormat::xlsx, true);
        const Json book = readByPython("xlsx", path);
        ASSERT_EQ(book.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(book[i].at("name"), c.sheets[i]);
            // Frozen at A2 means that row 1, the heads, stays in view while the rows scroll.
            EXPECT_EQ(book[i].at("frozen"), "A2");
            EXPECT_EQ(book[i].at("formulas"), 0);
        }
        const Json &rows = book[0].at("rows");
        // V is the 22nd letter, so the filter spans 22 heads, while the CSV of the same data has
        // 24. Indexes cannot be carried over from the CSV test: rank is 3 here and 4 there.
        EXPECT_EQ(book[0].at("filter"), "A1:V1");
        EXPECT_EQ(rows[0][0].at("text"), c.keywordHead);
        EXPECT_EQ(rows[0][7].at("text"), c.volumeHead);
        EXPECT_EQ(rows[1][3].at("number"), 3); // rank
        EXPECT_EQ(rows[1][11].at("text"), c.yes); // starred
        EXPECT_EQ(rows[1][12].at("text"), c.no); // brand
        EXPECT_EQ(rows[1][17].at("date"), "2026-11-02"); // added
        EXPECT_EQ(rows[1][18].at("date"), "2026-12-30"); // scanned
        // The text stands without the apostrophe the CSV puts before it, since the cell's type
        // already says that it is text.
        EXPECT_EQ(rows[2][0].at("text"), "=1+1"); // a text, never a formula
        EXPECT_EQ(rows[3][0].at("text"), "🍕 pizza מתכון");
        EXPECT_EQ(book[1].at("rows")[1][2].at("date"), "2026-12-29");
    }
}

TEST_F(KeywordExport, JsonIsOurFormatWithTheAgentsKeywordObjects)
{
    const KeywordExportData data = appData();
    for (const bool history : {true, false}) {
        const Json document = readByPython("json", writtenExport(m_dir, data, EExportFormat::json, history));
        EXPECT_EQ(document.at("format"), "quorvel-export");
        EXPECT_EQ(document.at("version"), 1);
        EXPECT_EQ(document.at("app").at("name"), "Notes");
        // The expected objects come from exportKeywordsJson over the same data, so this proves
        // that the file carries them unchanged, not that their content is right.
        const std::vector<Json> expected = exportKeywordsJson(data, history);
        ASSERT_EQ(document.at("keywords").size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Json::parse(document.at("keywords")[i].dump()), Json::parse(expected[i].dump())) << i;
        // Without history the key itself is absent; an empty list would fail.
        EXPECT_EQ(document.at("keywords")[0].contains("history"), history);
    }
}

TEST_F(KeywordExport, AStoppedOrFailedExportLeavesNoFile)
{
    const auto token = std::make_shared<CancelToken>();
    // Cancelled before the first export and used for both, so neither result depends on timing.
    token->cancel();
    const QString path = m_dir.filePath(QStringLiteral("stopped.xlsx"));
    EXPECT_THROW(test::awaitTask(writeKeywordExport(appData(), EExportFormat::xlsx, true, path, token)),
                 ExportCancelled);
    EXPECT_FALSE(QFile::exists(path));

    // An older file at the path stays as it was when the new one cannot be written.
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    // Closed so that the bytes are in the file before the export runs and the same object can be
    // opened again for reading.
    older.close();
    EXPECT_THROW(test::awaitTask(writeKeywordExport(appData(), EExportFormat::xlsx, true, path, token)),
                 ExportCancelled);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older");
    // The folder is new for this test, so a temporary file left by either stopped export would
    // appear as a second name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("stopped.xlsx")});

    // /proc refuses new folders even to root. The token is a fresh one, so the failure comes from
    // the path and not from a stop.
    const QString unwritable = QStringLiteral("/proc/quorvel-export/keywords.xlsx");
    EXPECT_THROW(test::awaitTask(writeKeywordExport(appData(), EExportFormat::xlsx, true, unwritable,
                                                    std::make_shared<CancelToken>())),
                 FileSystemError);
}

TEST(XlsxWorkbook, ASheetPastItsRowsIsRefused)
{
    SheetTable sheet;
    sheet.name = QStringLiteral("long");
    sheet.heads = {QStringLiteral("n")};
    // The heads take a row too: maxSheetRows rows and the heads are one too many, and with one row
    // removed the sheet just fits. The rows stay empty because only their number matters.
    sheet.rows.resize(size_t(maxSheetRows), {});
    EXPECT_THROW(xlsxWorkbookBytes({sheet}), SheetTooLongError);
    sheet.rows.pop_back();
    EXPECT_NO_THROW(xlsxWorkbookBytes({sheet}));
}

// The JSON file's text is the document's dump(2), whatever the entries and their days hold.
TEST_F(KeywordExport, JsonTextIsTheDocumentsDump)
{
    // One fixed moment goes to both sides, so a time in the document cannot make them differ.
    const QDateTime at(QDate(2026, 12, 31), QTime(8, 0), Qt::UTC);
    KeywordExportData odd = appData();
    // Quotes, a backslash, a tab, the control character 0x7f and text beyond ASCII try the
    // escaping; missing values and numbers at the ends of the int range try the rest. 2147483647
    // is the largest 32-bit int, -2147483647 one above the smallest.
    odd.entries[1].history = {{QStringLiteral("say \"x\" \\ y"), -3, std::nullopt, 0},
                              {QStringLiteral("tab\there\x7f"), std::nullopt, 2147483647, -2147483647},
                              {QStringLiteral("день 🍕"), 1, 2, 3},
                              {QString(), std::nullopt, std::nullopt, std::nullopt}};
    KeywordExportData none = appData();
    // A list of none and a list of one are the edges for brackets and commas.
    none.entries.clear();
    KeywordExportData single = appData();
    single.entries.resize(1);
    const std::vector<std::pair<const char *, KeywordExportData>> cases = {
        {"the app", appData()},      {"an idea", appData(EAppKind::idea)},
        {"days of every kind", odd}, {"no keywords", none},
        {"one keyword", single},
    };
    for (const auto &[name, data] : cases) {
        for (const bool history : {true, false}) {
            SCOPED_TRACE(std::string(name) + (history ? ", with history" : ", without"));
            EXPECT_EQ(keywordExportDocumentText(data, history, at).toStdString(),
                      keywordExportDocument(data, history, at).dump(2));
        }
    }
}
