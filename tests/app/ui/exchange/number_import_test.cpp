/*
 * Tests the path from a parsed keyword table to stored demand and difficulty numbers, first as
 * plain functions and then through the dialogs. The first half checks column detection, the
 * reading of an AI's column answer, scaling and market choice on small tables, with no window. The
 * second half opens the dialogs on a fixture that holds a real database, a settings store and a
 * scripted file chooser, types and clicks as a user would, then reads back rows, settings and
 * notices. A dialog runs as a task started in the background, so these tests drive it while it is
 * open and wait for its done flag before they look at what was stored. The services point into the
 * fixture, which therefore has to outlive the task.
 */
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/keyword_import_dialog.h"
#include "app/ui/exchange/number_columns_ai.h"
#include "app/ui/exchange/number_import.h"
#include "app/ui/exchange/number_import_body.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "tests/app/ui/keywords/row_services_fixture.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// The app that the tests import into. Its two markets decide which countries count: "Germany"
// resolves to de, "Atlantis" to nothing. Their order, us before de, is also the order in which a
// table without a country column yields its numbers.
TrackedApp storeApp()
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.store = EStore::appStore;
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    return app;
}

// The part of a planned number that the table of cases compares. Source and day are the same for a
// whole plan and are checked apart from it.
struct PlannedNumber
{
    std::string phrase;
    std::string market;
    // Volume and difficulty are optional one by one: a line with just one of them is still a
    // number, and the other stays empty instead of becoming 0.
    std::optional<qint64> volume;
    std::optional<qint64> difficulty;
    bool operator==(const PlannedNumber &) const = default;
};

// Keeps the plan's order, so the comparison also fixes the order of the numbers and not just their
// set.
std::vector<PlannedNumber> plannedOf(const NumberImportPlan &plan)
{
    std::vector<PlannedNumber> made;
    for (const PhraseNumber &n : plan.numbers)
        made.push_back({n.phrase.toStdString(), n.marketCode.toStdString(), n.volume, n.difficulty});
    return made;
}

} // namespace

// Each line's numbers go to the market its country names in the app's store, scaled as
// the user says; a line without a number, without a country of the store or without a
// phrase is counted, never kept.
TEST(NumberImportPlan, ReadsTheCellsOfEachLineOntoTheScales)
{
    struct Case
    {
        const char *name;
        const char *text;
        NumberImportColumns columns;
        std::vector<PlannedNumber> numbers;
        // The three counters default to 0, so a case that leaves them out also claims that no line
        // was dropped for these reasons.
        int noNumber = 0;
        int unknownCountry = 0;
        int invalid = 0;
    };
    // The first four values are zero-based column indexes for phrase, country, volume and
    // difficulty; then come the volume and difficulty scales as from, to and logarithmic.
    const NumberImportColumns all{0, 1, 2, 3, {0, 100, false}, {0, 100, false}};
    // Only the volume scale differs. On a log scale from 1 to 100,000, "1,2k" reads as 1200, and
    // log10(1200) / 5 is about 0.616, so the volume becomes 62; 100,000 is the top and becomes
    // 100.
    NumberImportColumns searches = all;
    searches.volumeScale = {1, 100000, true};
    // Worth noting in the cases: "1,2k" is quoted because its decimal comma would otherwise split
    // the cell. 250 and -5 on a 0 to 100 scale are held at 100 and 0. In the fourth case each line
    // fails for a different reason, so each counter is 1. A repeated phrase is matched after
    // trimming and without regard to case, and the dropped repeat raises none of the counters.
    const std::vector<Case> cases{
        {"plain numbers by country code and name",
         "phrase,country,volume,difficulty\nbudget,us,40,45%\nhaushalt,Germany,12,7\n",
         all,
         {{"budget", "us", 40, 45}, {"haushalt", "de", 12, 7}}},
        {"a count of searches on a log scale, a shortened number",
         "phrase,country,volume,difficulty\nbudget,US,\"1,2k\",45%\nmoney,us,100000,\n",
         searches,
         {{"budget", "us", 62, 45}, {"money", "us", 100, std::nullopt}}},
        {"a value past the top is held at it",
         "phrase,country,volume,difficulty\nbudget,us,250,-5\n",
         all,
         {{"budget", "us", 100, 0}}},
        {"no number, no country of the store, no phrase",
         "phrase,country,volume,difficulty\nbudget,us,,\nmoney,Atlantis,4,4\n,us,4,4\n",
         all,
         {},
         1,
         1,
         1},
        {"without a country column every market of the app",
         "phrase;volume;difficulty;note\nbudget;30;20;x\n",
         NumberImportColumns{0, std::nullopt, 1, 2, {0, 100, false}, {0, 100, false}},
         {{"budget", "us", 30, 20}, {"budget", "de", 30, 20}}},
        {"a repeated phrase keeps its first numbers",
         "phrase,country,volume,difficulty\nBudget,us,10,10\nbudget ,us,90,90\n",
         all,
         {{"budget", "us", 10, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The separator is found by the parser: the same call reads the comma tables and the one
        // with semicolons.
        const ParsedKeywordFile file = parseKeywordText(QString::fromUtf8(c.text));
        const NumberImportPlan plan = planNumberImport(file, c.columns, storeApp(), QStringLiteral("file-astro"),
                                                       QStringLiteral("2026-03-02"), QDateTime());
        EXPECT_EQ(plannedOf(plan), c.numbers);
        EXPECT_EQ(plan.noNumber, c.noNumber);
        EXPECT_EQ(plan.unknownCountry, c.unknownCountry);
        EXPECT_EQ(plan.invalid, c.invalid);
        // Source and day are passed in by the caller, not read from the file, and have to reach
        // each number unchanged.
        for (const PhraseNumber &number : plan.numbers) {
            EXPECT_EQ(number.source, "file-astro");
            EXPECT_EQ(number.day, "2026-03-02");
        }
    }
}

// The raw values let a number be traced back to its cell once the scale has been applied.
TEST(NumberImportPlan, KeepsTheRawCellsBesideTheScaledNumbers)
{
    const ParsedKeywordFile file =
        parseKeywordText(QStringLiteral("phrase,country,volume,difficulty\nb,us,1.2k,45%\n"));
    // A linear scale up to 2000 sets the raw and the scaled volume apart: "1.2k" is kept as 1200
    // and scaled to 1200 / 2000 = 60. The difficulty scale is 0 to 100, so there 45 stays 45. The
    // point is accepted as the decimal sign here, as the comma is elsewhere.
    const NumberImportPlan plan = planNumberImport(file, NumberImportColumns{0, 1, 2, 3, {0, 2000, false}, {0, 100}},
                                                   storeApp(), QStringLiteral("s"), QString(), QDateTime());
    ASSERT_EQ(plan.numbers.size(), 1u);
    EXPECT_EQ(plan.numbers[0].rawVolume, 1200.0);
    EXPECT_EQ(plan.numbers[0].rawDifficulty, 45.0);
    EXPECT_EQ(plan.numbers[0].volume, 60);
    // The original cell texts are joined by a tab, with their suffix and percent sign left as they
    // were.
    EXPECT_EQ(plan.numbers[0].raw, "1.2k\t45%");
}

// A head names its layout: a saved one by signature (in any order of the columns), else
// our own heads in either language; a narrow head none.
TEST(ImportColumnProfile, IsFoundBySavedSignatureThenByOurOwnHeads)
{
    // A saved layout refers to its columns by head, not by index, which is what lets it fit a file
    // whose columns have moved.
    NumberFileLayout saved;
    saved.source = QStringLiteral("Astro");
    saved.phrase = QStringLiteral("Term");
    saved.country = QStringLiteral("Region");
    saved.volume = QStringLiteral("Popularity");
    // No difficulty column was chosen when this layout was saved, so a match must leave that
    // column empty too.
    saved.difficulty = std::nullopt;
    saved.volumeScale = {5, 95, false};
    saved.difficultyScale = {0, 100, false};
    // The signature covers all the heads of the file, including "Apps", which the layout itself
    // does not use.
    saved.signature = layoutSignature({"Term", "Region", "Popularity", "Apps"});
    const std::vector<NumberFileLayout> layouts{saved};

    struct Case
    {
        const char *name;
        QStringList heads;
        // Empty means that no layout may be found; the columns of such a case are not compared.
        std::optional<QString> profile;
        NumberImportColumns columns;
    };
    // In the second case the heads come in another order, one in lower case with spaces around it,
    // and still match the saved signature; the indexes follow the new places, so Term is 2, Region
    // 3 and Popularity 1. In the machine heads both "market" and "country" are present, and the
    // country column is the one taken, index 2.
    const std::vector<Case> cases{
        {"three columns are too few", {"keyword", "country", "volume"}, std::nullopt, {}},
        {"the saved layout, columns moved",
         {"Apps", " popularity ", "Term", "Region"},
         QStringLiteral("Astro"),
         NumberImportColumns{2, 3, 1, std::nullopt, {5, 95, false}, {0, 100, false}}},
        {"our machine heads",
         {"keyword", "market", "country", "rank", "volume", "difficulty"},
         QStringLiteral("Quorvel"),
         NumberImportColumns{0, 2, 4, 5, {0, 100, false}, {0, 100, false}}},
        {"our Russian workbook heads",
         {"Ключ", "Страна", "Позиция", "Спрос", "Сложность"},
         QStringLiteral("Quorvel"),
         NumberImportColumns{0, 1, 3, 4, {0, 100, false}, {0, 100, false}}},
        {"someone else's heads", {"a", "b", "c", "d"}, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = detectImportColumnProfile(c.heads, layouts);
        // This has to be an assertion that stops the test: the lines below read both optionals,
        // and they may do so only when both are filled or the loop has moved on.
        ASSERT_EQ(found.has_value(), c.profile.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->name, *c.profile);
        EXPECT_EQ(found->columns, c.columns);
    }
}

// Saving the same source twice must update it, not add to it. "  Astro  tool " and "Astro tool"
// both come down to the name "Astro tool" and the id "file-astro-tool", because outer spaces are
// dropped and inner runs become one.
TEST(NumberFileSettings, ListTheSourceOnceAndKeepItsLayoutBySignature)
{
    const QStringList heads{"Term", "Region", "Popularity", "Apps"};
    NumberImportColumns columns{0, 1, 2, std::nullopt, {5, 95, false}, {0, 100, false}};
    AppSettings once = settingsWithNumberFile(defaultSettings(), QStringLiteral("  Astro  tool "), heads, columns);
    // A changed scale with the same heads: the signature stays equal, so the second call has to
    // replace the first layout, and the later scale wins.
    columns.volumeScale = {0, 100, true};
    // The settings are passed in and a new value is returned, so the second call must be given the
    // result of the first for there to be anything to replace.
    const AppSettings twice = settingsWithNumberFile(once, QStringLiteral("Astro tool"), heads, columns);
    ASSERT_EQ(twice.numberFiles.size(), 1u);
    EXPECT_EQ(twice.numberFiles[0], (NumberSourceEntry{"file-astro-tool", "Astro tool", NumberSourceKind::file}));
    ASSERT_EQ(twice.numberLayouts.size(), 1u);
    // The layout stores the head texts that stood at indexes 0, 1 and 2.
    EXPECT_EQ(twice.numberLayouts[0].phrase, "Term");
    EXPECT_EQ(twice.numberLayouts[0].country, "Region");
    EXPECT_EQ(twice.numberLayouts[0].volume, "Popularity");
    EXPECT_EQ(twice.numberLayouts[0].difficulty, std::nullopt);
    EXPECT_EQ(twice.numberLayouts[0].volumeScale, (NumberScale{0, 100, true}));
    EXPECT_EQ(twice.numberLayouts[0].signature, layoutSignature(heads));
    // The id goes into leads and formulas: letters, digits and dashes only.
    EXPECT_EQ(numberFileSourceId(QStringLiteral("A|b:c")), "file-a-b-c");
}

// The AI names columns by their heads ("column N" without heads); a name the table does
// not have is given back, never guessed at.
TEST(NumberColumnsAnswer, TakesOnlyColumnsTheTableHas)
{
    const QStringList heads{"Term", "Region", "Popularity", "Difficulty"};
    struct Case
    {
        const char *name;
        Json answer;
        QStringList heads;
        // Empty when the answer cannot be used as a whole; there are no partly filled columns.
        std::optional<NumberImportColumns> columns;
        // The names the table does not have, in the order phrase then volume, so that the caller
        // can report them.
        QStringList wrong;
    };
    // Heads match without regard to case ("region" finds Region). A log scale from 0 has no
    // logarithm at its lower end, so the default 0 to 100 replaces it while the columns are still
    // taken. In the third case Region exists and is therefore not listed as wrong, yet the two
    // unknown names void the whole answer. Without heads, "column 1" counts from one and becomes
    // index 0.
    const std::vector<Case> cases{
        {"all four with a log scale",
         Json{{"phrase", "Term"},
              {"country", "region"},
              {"volume", "Popularity"},
              {"difficulty", "Difficulty"},
              {"volumeScale", {{"from", 1}, {"to", 1000000}, {"logarithmic", true}}},
              {"difficultyScale", nullptr}},
         heads,
         NumberImportColumns{0, 1, 2, 3, {1, 1000000, true}, {0, 100, false}},
         {}},
        {"an unusable scale is not taken",
         Json{{"phrase", "Term"},
              {"country", nullptr},
              {"volume", "Popularity"},
              {"difficulty", nullptr},
              {"volumeScale", {{"from", 0}, {"to", 100}, {"logarithmic", true}}}},
         heads,
         NumberImportColumns{0, std::nullopt, 2, std::nullopt, {0, 100, false}, {0, 100, false}},
         {}},
        {"a column the table lacks",
         Json{{"phrase", "Keyword"}, {"country", "Region"}, {"volume", "Searches"}, {"difficulty", nullptr}},
         heads,
         std::nullopt,
         {"Keyword", "Searches"}},
        {"no phrase column", Json{{"phrase", nullptr}, {"volume", "Popularity"}}, heads, std::nullopt, {}},
        {"a table without heads",
         Json{{"phrase", "column 1"}, {"volume", "Column 2"}},
         {},
         NumberImportColumns{0, std::nullopt, 1},
         {}},
        {"not an object", Json::array({"Term"}), heads, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The column count, 4, is passed apart from the heads because a table without heads has no
        // other way to tell how many columns it has.
        const AiNumberColumns read = readNumberColumnsAnswer(c.answer, c.heads, 4);
        EXPECT_EQ(read.columns, c.columns);
        EXPECT_EQ(read.wrong, c.wrong);
    }
}

// A quote inside a head is doubled, as in CSV, so that the head cannot end its own quoted text
// early. Cells go out as written: "1,2k" is not turned into a number first.
TEST(NumberColumnsAnswer, TheQuestionListsTheColumnsAndTheFirstLines)
{
    const AiJsonRequest request =
        numberColumnsRequest({"Term", "Pop\"ularity"}, {{"budget app", "1,2k"}, {"money", "40"}});
    EXPECT_TRUE(request.userText.contains("Columns: \"Term\", \"Pop\"\"ularity\""));
    EXPECT_TRUE(request.userText.contains("\"budget app\", \"1,2k\""));
    EXPECT_EQ(request.schemaName, "number_columns");
    // All six keys are required, the same six that the first full answer above gives; a column or
    // scale that is absent is then sent as null.
    EXPECT_EQ(request.schema["required"].size(), 6u);
}

namespace {

// Answers the open-file question with a path, and keeps the titles asked.
class OpenAnswer : public FileChooserService
{
public:
    // Stays in place until a test sets another path, and while it is empty the chooser answers as
    // if no file was picked.
    std::optional<QString> answer;
    QStringList asked;
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickOpenFile(QWidget *, QString title, QString) override
    {
        // The title is noted before the answer is given, so a question is recorded even when the
        // answer is empty.
        asked << title;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickSaveFile(QWidget *, QString, QString, QString) override
    {
        co_return std::nullopt;
    }
};

// Adds to the row fixture what a numbers import needs. The order of the members matters: they are
// built from top to bottom, so the preferences have to stand above the settings store that takes
// them, while the database comes from the base class and is ready before any of them.
struct NumbersDialogFixture : RowServicesFixture
{
    OpenAnswer chooser;
    NumbersStore numbers{db.db};
    std::shared_ptr<PreferencesAccess> preferences =
        std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(db.home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    SettingsStore settings{preferences, &notices};
    // Left null in these tests, so the dialog runs with no AI to read the columns.
    std::shared_ptr<NumberColumnReader> reader;

    // The app belongs to the base class, so it can be set only in the body of the constructor, not
    // in its initializer list.
    NumbersDialogFixture() { app = storeApp(); }
    // Builds a fresh set of services on each call, but over the same stores, which is why a second
    // dialog finds the layout that the first one saved. The pointers and the captured this are not
    // owning: the fixture must live until the dialog's task is done.
    KeywordExchangeServices exchange()
    {
        KeywordExchangeServices made;
        made.keywords = &db.keywords;
        made.notices = &notices;
        made.files = &chooser;
        made.importNumbers = std::make_shared<ImportNumbersFileUseCase>(ImportNumbersFileUseCase{&settings, &numbers});
        made.settings = &settings;
        made.columnReader = [this] { return reader; };
        return made;
    }
    // Reads the rows from the database by its path instead of asking the numbers store, so a
    // result shows what was written. Sorting by phrase and market gives the rows fixed indexes
    // whatever the order of insertion.
    Json storedNumbers()
    {
        return pythonRows(db.path,
                          QStringLiteral("SELECT source, market_code, phrase, day, volume, difficulty, "
                                         "raw_volume FROM d_b_phrase_number_items ORDER BY phrase, market_code"));
    }
};

// Three phrases but two numbers: the last line has neither volume nor difficulty. Its heads match
// no built-in layout, so a dialog opened on it starts without a source of its own.
const char *astroTable = "Term,Region,Popularity,Difficulty\n"
                         "budget app,US,\"1,2k\",45%\n"
                         "haushalt,Germany,300,7\n"
                         "nothing,us,,\n";

// Sends real key events, so the dialog reacts to each key as it does for a user. The old text is
// selected first, since a field may already hold a value, and typing then replaces it.
void typeInto(QLineEdit *field, const QString &text)
{
    // A null field fails the test but leaves only this helper; the calling test goes on with its
    // next line.
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

// The user names the source, says the volume counts searches up to 1,000, imports: the
// rows are in the file, the source is listed with its layout, and a second file with the
// same head finds that layout again.
TEST(NumberImportDialog, KeepsTheNumbersUnderTheNamedSourceAndItsLayout)
{
    NumbersDialogFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 900)));
    // Started and not awaited: the task ends only when the dialog closes, and the test itself has
    // to close it.
    auto done =
        started(showNumberImportDialog(f.window.widget(), f.app, parseKeywordText(QString::fromUtf8(astroTable)),
                                       QStringLiteral("astro.csv"), QString(), f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Import numbers");
    auto *body = layer->findChild<NumberImportBody *>();
    ASSERT_NE(body, nullptr);
    auto *importButton = layer->findChild<PillButton *>("importButton");
    // No layout is known for this head: the columns by hand, the source unnamed.
    EXPECT_TRUE(layer->findChild<QLabel *>("sourceNeeded")->isVisible());
    EXPECT_FALSE(importButton->isEnabled());
    // Starts from the dialog's own columns, so the phrase column it picked is kept and only the
    // other three are set.
    NumberImportColumns columns = body->columns();
    columns.country = 1;
    columns.volume = 2;
    columns.difficulty = 3;
    body->setColumns(columns);
    typeInto(layer->findChild<TextField *>("sourceField"), QStringLiteral("Astro"));
    // A scale row is named after its role and its column index, so it can be found under this name
    // only once column 2 has been set as the volume.
    auto *volumeScale = layer->findChild<QWidget *>("volume:2");
    ASSERT_NE(volumeScale, nullptr);
    typeInto(volumeScale->findChild<QLineEdit *>("fromField"), QStringLiteral("1"));
    // The scale fields accept shortened numbers as the cells do: "1k" is 1000.
    typeInto(volumeScale->findChild<QLineEdit *>("toField"), QStringLiteral("1k"));
    f.click(volumeScale->findChild<QCheckBox *>("logarithmicBox"));
    EXPECT_EQ(body->columns().volumeScale, (NumberScale{1, 1000, true}));
    EXPECT_TRUE(layer->findChild<QLabel *>("sourceNeeded")->isHidden());
    // A number here is one phrase in one market, not one cell: two lines with volume and
    // difficulty make 2, not 4.
    EXPECT_EQ(body->summaryLines(),
              QStringList(
                  {"Demand and difficulty: 2 numbers, source “Astro”", "No number — 1 line, left out of the numbers"}));
    // On the log scale from 1 to 1000, 300 gives log10(300) / 3, about 0.826, so 83; 1200 lies
    // past the top and is held at 100. The preview still shows the line without numbers, though it
    // is not imported.
    EXPECT_EQ(body->firstLines(),
              QStringList({"budget app — demand 100, difficulty 45", "haushalt — demand 83, difficulty 7",
                           "nothing — demand —, difficulty —"}));
    ASSERT_TRUE(importButton->isEnabled());
    EXPECT_EQ(importButton->text(), "Import 2 numbers");
    f.click(importButton);
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));

    // Sorted by phrase, so "budget app" is row 0. The expected day below is computed in the local
    // zone rather than written out, because 7,000 seconds after the epoch can still be the day
    // before in a zone far enough west of UTC.
    const Json rows = f.storedNumbers();
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["phrase"], "budget app");
    EXPECT_EQ(rows[0]["market_code"], "us");
    EXPECT_EQ(rows[0]["source"], "file-astro");
    // The window's clock stands at the first day of 1970, local time.
    EXPECT_EQ(rows[0]["day"],
              QDateTime::fromMSecsSinceEpoch(7'000'000).toLocalTime().date().toString(Qt::ISODate).toStdString());
    EXPECT_EQ(rows[0]["volume"], 100);
    // The raw volume keeps 1200 although the scaled one stops at 100, so the cut at the top loses
    // nothing.
    EXPECT_EQ(rows[0]["raw_volume"], 1200.0);
    EXPECT_EQ(rows[1]["phrase"], "haushalt");
    EXPECT_EQ(rows[1]["market_code"], "de");
    EXPECT_EQ(rows[1]["volume"], 83);
    EXPECT_EQ(rows[1]["difficulty"], 7);
    ASSERT_EQ(f.settings.current().numberFiles.size(), 1u);
    EXPECT_EQ(f.settings.current().numberFiles[0].name, "Astro");
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "Numbers kept: 2, source “Astro”");
    // "Only the numbers": no keyword was added.
    EXPECT_TRUE(await(f.db.keywords.loadAppKeywords(QStringLiteral("a"))).empty());

    // The same head again, its columns moved: the layout and the source come back.
    done = started(
        showNumberImportDialog(f.window.widget(), f.app,
                               parseKeywordText(QStringLiteral("Difficulty,Term,Popularity,Region\n3,chess,10,us\n")),
                               QStringLiteral("astro2.csv"), QString(), f.exchange()));
    layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    body = layer->findChild<NumberImportBody *>();
    EXPECT_EQ(body->sourceName(), "Astro");
    // Term, Region, Popularity and Difficulty are now at 1, 3, 2 and 0, and the log scale typed
    // for the first file comes along with them.
    EXPECT_EQ(body->columns(), (NumberImportColumns{1, 3, 2, 0, {1, 1000, true}, {0, 100, false}}));
    f.click(layer->findChild<PillButton *>("cancelButton"));
    // Cancelling ends the task as well, so waiting for the flag works for either button.
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
}

TEST(NumberImportDialog, UntickedOnlyNumbersAddsThePhrasesToo)
{
    NumbersDialogFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 900)));
    const auto done = started(showNumberImportDialog(
        f.window.widget(), f.app,
        parseKeywordText(QStringLiteral("keyword,country,rank,volume,difficulty\nbudget,us,3,40,50\n")), QString(),
        QStringLiteral(" Old  export "), f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    auto *body = layer->findChild<NumberImportBody *>();
    // Our own heads: the built-in layout names the source, over the name the opener gave.
    EXPECT_EQ(body->sourceName(), "Quorvel");
    // A name typed by the user replaces the one the layout brought.
    typeInto(layer->findChild<TextField *>("sourceField"), QStringLiteral("Old export"));
    // The box starts ticked when the numbers dialog is opened directly, so one click turns it off
    // and the phrases line appears in the summary.
    f.click(layer->findChild<QCheckBox *>("numbersOnlyBox"));
    EXPECT_EQ(body->summaryLines(),
              QStringList(
                  {"Phrases: 1 to the keywords of this app", "Demand and difficulty: 1 number, source “Old export”"}));
    f.click(layer->findChild<PillButton *>("importButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    const auto keywords = await(f.db.keywords.loadAppKeywords(QStringLiteral("a")));
    ASSERT_EQ(keywords.size(), 1u);
    EXPECT_EQ(keywords[0].phrase, "budget");
    EXPECT_EQ(keywords[0].marketCode, "us");
    EXPECT_EQ(f.storedNumbers().size(), 1u);
    ASSERT_EQ(f.shown.size(), 1u);
    // One notice carries both results: the numbers on its first line, the keywords on its second.
    EXPECT_EQ(f.shown[0].text, "Numbers kept: 1, source “Old export”\nAdded: 1 · already tracked: 0 · left out: 0");
}

// Dark and light, the numbers dialog's controls stay inside its panel: the two scale rows
// wrap within its width, and nothing is cut at its right edge.
TEST(NumberImportDialog, ItsControlsStayInsideThePanelInBothThemes)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A new fixture for each theme, so nothing saved in the dark round can shape the light
        // one.
        NumbersDialogFixture f;
        // The dialog opens in this window and not in the fixture's own, so it is looked up below
        // through the themed widget. Declared after the fixture, the window is also destroyed
        // before the services the dialog points to.
        ThemedWindow themed(dark, false);
        ASSERT_TRUE(themed.show(QSize(1000, 900)));
        auto done =
            started(showNumberImportDialog(themed.widget(), f.app, parseKeywordText(QString::fromUtf8(astroTable)),
                                           QStringLiteral("astro.csv"), QStringLiteral("Astro"), f.exchange()));
        DialogLayer *layer = nullptr;
        ASSERT_TRUE(f.spinUntil([&] { return (layer = themed.widget()->findChild<DialogLayer *>()) != nullptr; }));
        auto *body = layer->findChild<NumberImportBody *>();
        NumberImportColumns columns = body->columns();
        columns.country = 1;
        columns.volume = 2;
        columns.difficulty = 3;
        body->setColumns(columns);
        // The scale rows follow from the columns just set, so their geometry can be measured only
        // once they exist.
        ASSERT_TRUE(f.spinUntil([&] { return body->findChild<QWidget *>("difficulty:3") != nullptr; }));
        // Deferred deletes are delivered by hand, because processEvents called outside a running
        // event loop may leave them waiting, and a widget due for deletion could still be found by
        // name. The two rounds after it let layout work that posts further events settle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(layer->dialog()->panelWidth(), 600);
        const QRect inside = body->rect();
        for (const char *name : {"sourceField", "phrasesColumn", "volumeColumn", "volume:2", "difficulty:3",
                                 "numbersOnlyBox", "importSummary", "firstLines"}) {
            auto *widget = body->findChild<QWidget *>(name);
            ASSERT_NE(widget, nullptr) << name;
            ASSERT_TRUE(widget->isVisible()) << name;
            // The widgets sit at different depths, so each rectangle is first mapped into the
            // body's coordinates; comparing plain geometries would mix origins.
            const QRect at(widget->mapTo(body, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(inside.contains(at)) << name << " at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                             << at.height() << " in " << inside.width() << "x" << inside.height();
        }
        // Each scale row shows its two fields and its box whole, on one line.
        for (auto *scale : {body->findChild<QWidget *>("volume:2"), body->findChild<QWidget *>("difficulty:3")})
            for (const char *part : {"fromField", "toField", "logarithmicBox"}) {
                auto *field = scale->findChild<QWidget *>(part);
                ASSERT_NE(field, nullptr) << part;
                EXPECT_TRUE(scale->rect().contains(field->geometry())) << part;
                // Being on one line is tested by height: a part that had wrapped would start below
                // the bottom of the first field.
                EXPECT_LT(field->geometry().top(), scale->findChild<QWidget *>("fromField")->geometry().bottom())
                    << part;
                const QRect at(field->mapTo(body, QPoint(0, 0)), field->size());
                EXPECT_LE(at.right(), inside.right()) << part;
            }
        // Saves a picture of each theme for viewing by eye, only when the variable names a folder;
        // the checks do not depend on it.
        if (qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR"))
            themed.widget()->grab().save(QDir(qEnvironmentVariable("QUORVEL_SHOT_DIR"))
                                             .filePath(dark ? "numbers_dark.png" : "numbers_light.png"));
        f.click(layer->findChild<PillButton *>("cancelButton"));
        ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    }
}

// A write that fails in the database (a trigger refuses the rows): one error notice, no
// number kept and no source listed.
TEST(NumberImportDialog, AFailedWriteKeepsNothingAndListsNoSource)
{
    NumbersDialogFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 900)));
    // The trigger makes SQLite itself refuse the insert, so the failure comes from the database
    // and passes through the same code as a real one. An empty reply means the trigger was
    // created.
    ASSERT_EQ(sqliteShell(f.db.path,
                          QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON d_b_phrase_number_items "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;")),
              "");
    const auto done = started(showNumberImportDialog(
        f.window.widget(), f.app,
        parseKeywordText(QStringLiteral("keyword,country,rank,volume,difficulty\nbudget,us,3,40,50\nmoney,de,1,2,3\n")),
        QStringLiteral("ours.csv"), QString(), f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    // The button can be clicked at once: these heads match the built-in layout, which already
    // names the source.
    f.click(layer->findChild<PillButton *>("importButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::error);
    // The trigger's own word has to reach the user, so the notice carries the database's message
    // and not just a general one.
    EXPECT_TRUE(f.shown[0].text.contains("refused")) << f.shown[0].text.toStdString();
    EXPECT_EQ(f.storedNumbers().size(), 0u);
    // A source listed without numbers would offer the user something empty, so neither the source
    // nor its layout may be saved once the write has failed.
    EXPECT_TRUE(f.settings.current().numberFiles.empty());
    EXPECT_TRUE(f.settings.current().numberLayouts.empty());
}

// The numbers screens' opener: the file chosen is read, the numbers mode opens over it with
// the source name given; a file that is no table is told, and nothing opens.
TEST(NumberImportDialog, TheOpenerReadsTheChosenFileOrTellsItsTrouble)
{
    NumbersDialogFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 900)));
    const QString table = f.db.home.filePath(QStringLiteral("astro.csv"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(astroTable);
    file.close();
    f.chooser.answer = table;
    auto done = started(importNumbersFromFile(f.window.widget(), f.app, QStringLiteral(" Astro "), f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(f.chooser.asked, QStringList{"Import numbers"});
    // Counts phrases, including the one without numbers, hence 3 and not 2.
    EXPECT_EQ(layer->findChild<QLabel *>("importFound")->text(), "astro.csv: 3 phrases");
    // The heads match no layout here, so the name given by the opener stands, with its outer
    // spaces removed.
    EXPECT_EQ(layer->findChild<NumberImportBody *>()->sourceName(), "Astro");
    f.click(layer->findChild<PillButton *>("cancelButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_EQ(f.storedNumbers().size(), 0u);

    const QString binary = f.db.home.filePath(QStringLiteral("sheet.xlsx"));
    QFile workbook(binary);
    ASSERT_TRUE(workbook.open(QIODevice::WriteOnly));
    // The length is passed because the bytes include NUL: without it, the array would end at the
    // first one, after 4 bytes instead of 8.
    workbook.write(QByteArray("PK\x03\x04\x00\x00\xff\xfe", 8));
    workbook.close();
    f.chooser.answer = binary;
    done = started(importNumbersFromFile(f.window.widget(), f.app, QString(), f.exchange()));
    // No button is clicked this time: the task has to end by itself, since an unreadable file
    // opens no dialog.
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_EQ(f.window.widget()->findChild<NumberImportBody *>(), nullptr);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "The file is neither UTF-8 nor UTF-16. In Excel, save it as “CSV UTF-8”.");
}

// "From a file…" on a table with number columns: the keyword dialog says so and offers the
// numbers mode, which finds the columns by their heads and takes the phrases along; the
// numbers are kept under the source the user names. A table of phrases only imports as
// before, with no numbers offered.
TEST(NumberImportDialog, TheKeywordImportOffersTheNumbersOfATableThatHasThem)
{
    NumbersDialogFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 900)));
    const QString table = f.db.home.filePath(QStringLiteral("tool.csv"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("phrase,country,volume,difficulty\nbudget app,US,\"1,2k\",45%\nhaushalt,Germany,300,7\n");
    file.close();
    f.chooser.answer = table;
    // One task covers both dialogs: its flag stays unset when the keyword dialog gives way to the
    // numbers dialog, and is set only after the import.
    auto done = started(importKeywordsFromFile(f.window.widget(), f.app, f.exchange()));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Import keywords");
    ASSERT_NE(layer->findChild<QLabel *>("hasNumbers"), nullptr);
    EXPECT_TRUE(layer->findChild<QLabel *>("hasNumbers")->isVisible());
    auto *numbersMode = layer->findChild<PillButton *>("numbersModeButton");
    ASSERT_NE(numbersMode, nullptr);
    f.click(numbersMode);
    NumberImportBody *body = nullptr;
    ASSERT_TRUE(f.spinUntil([&] { return (body = f.window.widget()->findChild<NumberImportBody *>()) != nullptr; }));
    // The layer is looked up again, because the pointer held so far belongs to the keyword dialog
    // that was just left.
    layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Import numbers");
    EXPECT_EQ(layer->findChild<QLabel *>("importFound")->text(), "tool.csv: 2 phrases");
    EXPECT_EQ(body->columns(), (NumberImportColumns{0, 1, 2, 3, {0, 100, false}, {0, 100, false}}));
    // Coming from the keyword import, the phrases are wanted too, so the box starts unticked here,
    // unlike in the dialog opened directly.
    EXPECT_FALSE(body->onlyNumbers());
    for (const char *name : {"volume:2", "difficulty:3", "numbersOnlyBox", "sourceField"})
        EXPECT_NE(layer->findChild<QWidget *>(name), nullptr) << name;
    auto *importButton = layer->findChild<PillButton *>("importButton");
    EXPECT_FALSE(importButton->isEnabled()); // no source named yet
    typeInto(layer->findChild<TextField *>("sourceField"), QStringLiteral("Tool"));
    // Only the top changes, so the scale is linear from 0 to 1000: 300 becomes 30, where the log
    // scale of the earlier test gave 83, and 1200 is again held at 100.
    typeInto(layer->findChild<QWidget *>("volume:2")->findChild<QLineEdit *>("toField"), QStringLiteral("1k"));
    ASSERT_TRUE(importButton->isEnabled());
    f.click(importButton);
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));

    const Json rows = f.storedNumbers();
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["phrase"], "budget app");
    EXPECT_EQ(rows[0]["market_code"], "us");
    EXPECT_EQ(rows[0]["source"], "file-tool");
    EXPECT_EQ(rows[0]["volume"], 100);
    EXPECT_EQ(rows[0]["difficulty"], 45);
    EXPECT_EQ(rows[1]["phrase"], "haushalt");
    EXPECT_EQ(rows[1]["market_code"], "de");
    EXPECT_EQ(rows[1]["volume"], 30);
    EXPECT_EQ(rows[1]["difficulty"], 7);
    ASSERT_EQ(f.settings.current().numberFiles.size(), 1u);
    EXPECT_EQ(f.settings.current().numberFiles[0].name, "Tool");
    const Json keywords =
        pythonRows(f.db.path, QStringLiteral("SELECT phrase, market_code FROM d_b_keyword_items ORDER BY phrase"));
    ASSERT_EQ(keywords.size(), 2u) << keywords.dump();
    EXPECT_EQ(keywords[0]["phrase"], "budget app");
    EXPECT_EQ(keywords[0]["market_code"], "us");
    EXPECT_EQ(keywords[1]["phrase"], "haushalt");
    EXPECT_EQ(keywords[1]["market_code"], "de");
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "Numbers kept: 2, source “Tool”\nAdded: 2 · already tracked: 0 · left out: 0");

    // Phrases only: the plain import, nothing offered, no number kept.
    file.setFileName(f.db.home.filePath(QStringLiteral("phrases.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("phrase,country\nchess,us\n");
    file.close();
    f.chooser.answer = file.fileName();
    done = started(importKeywordsFromFile(f.window.widget(), f.app, f.exchange()));
    // Waiting for the keyword body, and not just for any layer, makes sure that the dialog found
    // is the new one.
    ASSERT_TRUE(f.spinUntil([&] {
        layer = DialogLayer::openIn(f.window.widget());
        return layer && layer->findChild<KeywordImportBody *>();
    }));
    EXPECT_EQ(layer->findChild<QLabel *>("hasNumbers"), nullptr);
    EXPECT_EQ(layer->findChild<PillButton *>("numbersModeButton"), nullptr);
    f.click(layer->findChild<PillButton *>("importButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_EQ(f.storedNumbers().size(), 2u);
    // Two phrases came with the numbers and one from this file, while the stored numbers stay at
    // 2.
    EXPECT_EQ(await(f.db.keywords.loadAppKeywords(QStringLiteral("a"))).size(), 3u);
    ASSERT_EQ(f.shown.size(), 2u);
    EXPECT_EQ(f.shown[1].text, "Added: 1 · already tracked: 0 · left out: 0");

    // "Paste a table" with a volume column: the same offer, into the numbers mode.
    KeywordExchangeServices pasting = f.exchange();
    pasting.clipboardText = [] { return QStringLiteral("Keyword\tVolume\nbishop\t40\n"); };
    done = started(importKeywordsFromClipboard(f.window.widget(), f.app, pasting));
    ASSERT_TRUE(f.spinUntil([&] {
        layer = DialogLayer::openIn(f.window.widget());
        return layer && layer->findChild<PillButton *>("numbersModeButton");
    }));
    f.click(layer->findChild<PillButton *>("numbersModeButton"));
    ASSERT_TRUE(f.spinUntil([&] { return (body = f.window.widget()->findChild<NumberImportBody *>()) != nullptr; }));
    // Two columns are enough here, though detectImportColumnProfile turns down even three heads:
    // the numbers mode can also place single columns by their heads, without a whole layout. The
    // missing difficulty stays empty.
    EXPECT_EQ(body->columns().volume, 1);
    EXPECT_EQ(body->columns().difficulty, std::nullopt);
    f.click(f.openDialog()->findChild<PillButton *>("cancelButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_EQ(f.storedNumbers().size(), 2u);
}
