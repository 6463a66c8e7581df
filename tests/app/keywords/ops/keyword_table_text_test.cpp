/*
 * Checks the keyword table as text: the columns an app or an idea gets, what a cell says for a
 * given row, and how a cell is written as tab-separated text. The tests build a row, find a column
 * by its key in the list made for a context and run that column's cell function on the row.
 * Escaping is checked apart from the columns, on tsvCellText directly.
 */
#include "app/keywords/ops/keyword_table_text.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The flag sets the day of an earlier scan, which tells "had no place then" from "was not scanned
// then". Rank 5 without a rank before reads "Came in" with the flag and gives an empty move
// without it.
KeywordRow scannedRow(std::optional<int> rank, std::optional<int> rankBefore, bool earlierScan)
{
    KeywordRow row;
    row.keyword.phrase = QStringLiteral("budget");
    row.keyword.marketCode = QStringLiteral("us");
    row.keyword.proof = QStringLiteral("confirmed");
    row.editSearch().day = QStringLiteral("2026-03-02");
    if (earlierScan)
        row.editSearch().dayBefore = QStringLiteral("2026-03-01");
    row.editSearch().rank = rank;
    row.editSearch().rankBefore = rankBefore;
    return row;
}

// Keeps the order of the columns, so comparing the lists pins their order as well as their
// presence.
QStringList keysOf(const std::vector<KeywordTableColumn> &columns)
{
    QStringList keys;
    for (const auto &column : columns)
        keys << column.key;
    return keys;
}

// Builds the column list anew for the context on each call. An unknown key records a failure
// before the empty string is returned, otherwise a mistyped key would pass wherever an empty cell
// is expected.
QString cellOf(const KeywordTableContext &context, const QString &key, const KeywordRow &row)
{
    for (const auto &column : keywordTableColumns(context))
        if (column.key == key)
            return column.cell(row).text;
    ADD_FAILURE() << "no column " << key.toStdString();
    return {};
}

} // namespace

TEST(KeywordTableText, AnAppAndAnIdeaHaveTheirOwnColumns)
{
    KeywordTableContext app;
    AppCard rival;
    rival.id = QStringLiteral("r1");
    rival.name = QStringLiteral("Rival");
    app.rivals = {rival};
    // The key of an extra column joins its kind and source id, here "difficulty:astro", and a
    // rival's column is keyed by the rival's id, "rival:r1".
    app.extraColumns = {
        {.sourceId = QStringLiteral("astro"), .sourceName = QStringLiteral("Astro"), .kind = NumberKind::difficulty}};
    EXPECT_EQ(keysOf(keywordTableColumns(app)),
              QStringList({"keyword",         "country",    "store",   "rank",    "rank_before", "change",  "move",
                           "volume",          "difficulty", "verdict", "listing", "favorite",    "brand",   "proof",
                           "hidden",          "note",       "meaning", "added",   "scanned",     "results", "rival:r1",
                           "difficulty:astro"}));

    // The copy still carries the rival, yet the idea shows no rival column. It also loses the
    // rank, change, move and listing columns and gains in_titles and entry_floor after the
    // verdict.
    KeywordTableContext idea = app;
    idea.app.kind = EAppKind::idea;
    EXPECT_EQ(keysOf(keywordTableColumns(idea)),
              QStringList({"keyword", "country", "store", "volume", "difficulty", "verdict", "in_titles", "entry_floor",
                           "favorite", "brand", "proof", "hidden", "note", "meaning", "added", "scanned", "results",
                           "difficulty:astro"}));
}

TEST(KeywordTableText, RanksChangesAndMoves)
{
    struct Case
    {
        const char *name;
        KeywordRow row;
        const char *rankBefore;
        const char *change;
        const char *move;
    };
    // The change is the rank before minus the rank now, so a climb is positive: 7 - 3 = 4 and 2 -
    // 9 = -7. If either rank is missing there is no number to give, and the move alone tells what
    // happened.
    const std::vector<Case> cases = {
        {"up", scannedRow(3, 7, true), "7", "4", "Up"},
        {"down", scannedRow(9, 2, true), "2", "-7", "Down"},
        {"same", scannedRow(4, 4, true), "4", "0", "Same"},
        {"came in", scannedRow(5, std::nullopt, true), "", "", "Came in"},
        {"fell out", scannedRow(std::nullopt, 6, true), "6", "", "Fell out"},
        {"no place either time", scannedRow(std::nullopt, std::nullopt, true), "", "", "Same"},
        {"no earlier scan", scannedRow(5, std::nullopt, false), "", "", ""},
    };
    const KeywordTableContext context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cellOf(context, "rank_before", c.row), c.rankBefore);
        EXPECT_EQ(cellOf(context, "change", c.row), c.change);
        EXPECT_EQ(cellOf(context, "move", c.row), c.move);
    }
    // A number cell is never guarded: "-7" stays a number for the spreadsheet.
    EXPECT_EQ(tsvCellText({QStringLiteral("-7"), true}), "-7");
}

TEST(KeywordTableText, NumbersOfAnIdeaAndOfSources)
{
    KeywordTableContext idea;
    idea.app.kind = EAppKind::idea;
    idea.app.store = EStore::appStore;
    idea.extraColumns = {
        {.sourceId = QStringLiteral("ours"), .sourceName = QStringLiteral("Quorvel"), .kind = NumberKind::volume},
        {.sourceId = QStringLiteral("astro"), .sourceName = QStringLiteral("Astro"), .kind = NumberKind::volume}};
    KeywordRow row = scannedRow(std::nullopt, std::nullopt, false);
    row.keyword.phrase = QStringLiteral("budget planner");
    // The phrase "budget planner" is in two of the three names whatever their case, hence 2 for
    // in_titles. The entry floor is the smallest ratings count among these leaders, 35.
    for (const auto &[name, ratings] : std::vector<std::pair<QString, qint64>>{
             {"Budget Planner Pro", 900}, {"Money", 35}, {"The budget planner", 70}}) {
        AppCard card;
        card.name = name;
        card.ratings = ratings;
        row.editSearch().leaders.push_back(card);
    }
    // Three places hold a volume: the built-in 61 is shown under the source "ours", the 12 by
    // source under "astro", and the chosen result fills the plain volume column.
    row.builtIn.volume = 61;
    PhraseNumber astro;
    astro.volume = 12;
    row.numbersBySource[QStringLiteral("astro")] = astro;
    NumberResults chosen;
    chosen.volume.value = 12;
    row.numberResults = chosen;

    EXPECT_EQ(cellOf(idea, "in_titles", row), "2");
    EXPECT_EQ(cellOf(idea, "entry_floor", row), "35");
    EXPECT_EQ(cellOf(idea, "volume", row), "12"); // the chosen source leads
    // The chosen result has no difficulty, and a missing number is an empty cell, not 0.
    EXPECT_EQ(cellOf(idea, "difficulty", row), "");
    EXPECT_EQ(cellOf(idea, "volume:ours", row), "61");
    EXPECT_EQ(cellOf(idea, "volume:astro", row), "12");
    // The leaders stay in this copy and only the scan day goes. Without a day the cells are empty,
    // so a keyword never scanned can't be mistaken for one with a count of 0.
    KeywordRow never = row;
    never.editSearch().day.reset();
    EXPECT_EQ(cellOf(idea, "in_titles", never), "");
    EXPECT_EQ(cellOf(idea, "results", never), "");
}

TEST(KeywordTableText, TextCellsAreGuardedAndQuoted)
{
    // A text that starts with =, +, - or @ gets an apostrophe in front, while "a=b" stays as it is
    // because the sign is not first. A tab, quote or line break puts the cell in quotes with inner
    // quotes doubled. The guard comes before the quoting, so in the cell that needs both the
    // apostrophe stands inside the quotes. Emoji, direction marks, entities and a lone surrogate
    // pass unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"plain", "plain"},
        {"=1+1", "'=1+1"},
        {"+7 ideas", "'+7 ideas"},
        {"-minus", "'-minus"},
        {"@home", "'@home"},
        {"a=b", "a=b"},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=\"x\"\r\n", "\"'=\"\"x\"\"\r\n\""},
        {"", ""},
        {"chess ♟️ 👑", "chess ♟️ 👑"},
        {"שחמט & דמקה\u200F", "שחמט & דמקה\u200F"},
        {"b&w &amp; co", "b&w &amp; co"},
        {QStringLiteral("lone ") + QChar(char16_t(0xDC00)), QStringLiteral("lone ") + QChar(char16_t(0xDC00))},
        {"two\nlines & \"tabs\"\t", "\"two\nlines & \"\"tabs\"\"\t\""},
    };
    for (const auto &[cell, written] : cases)
        EXPECT_EQ(tsvCellText({cell, false}), written) << cell.toStdString();
    // With nothing to write the text is empty, without a header line.
    EXPECT_EQ(keywordRowsAsTsv({}, {}), "");
}

TEST(KeywordTableText, MarksInWords)
{
    const KeywordTableContext context;
    const std::vector<std::tuple<const char *, const char *>> proofs = {
        {"confirmed", "Yes"}, {"unconfirmed", "No"}, {"unchecked", "not checked"}};
    for (const auto &[proof, shown] : proofs) {
        KeywordRow row = scannedRow(1, 1, true);
        row.keyword.proof = QString::fromLatin1(proof);
        EXPECT_EQ(cellOf(context, "proof", row), shown) << proof;
    }
    KeywordRow row = scannedRow(1, 1, true);
    row.keyword.favorite = true;
    row.spot = EListingSpot::subtitle;
    EXPECT_EQ(cellOf(context, "favorite", row), "Yes");
    EXPECT_EQ(cellOf(context, "hidden", row), "No");
    EXPECT_EQ(cellOf(context, "listing", row), "Subtitle");
    EXPECT_EQ(cellOf(context, "country", row), "United States");
    // No country is known for this code, so the cell falls back to the code itself, while the
    // store is still recognised.
    row.keyword.marketCode = QStringLiteral("gp-zz");
    EXPECT_EQ(cellOf(context, "country", row), "gp-zz");
    EXPECT_EQ(cellOf(context, "store", row), "Google Play");
}
