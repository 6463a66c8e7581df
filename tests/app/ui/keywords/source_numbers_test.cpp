// The detail panel's block of every number source's numbers: which sources it lists for a
// row (the built-in one always, chosen ones, those that answered), the days and in-use
// marks after the names, the cells' missing-number causes, and when the panel shows it.
#include "app/keywords/numbers/number_results.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/source_numbers_panel.h"
#include "app/ui/marks/hover_hint.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Every source made here offers both numbers, so a missing one in the tests comes from the row and
// not from the source.
NumberSourceChoice entry(const QString &id, const QString &name, bool file = false)
{
    NumberSourceChoice made;
    made.kinds = {NumberKind::volume, NumberKind::difficulty};
    made.id = id;
    made.name = name;
    made.shortLabel = name.left(2);
    made.file = file;
    return made;
}

// The built-in numbers, the modules "Astro" and "Mint", the file "Sheet", the formula "Blend".
std::vector<NumberSourceChoice> sources()
{
    // The tests expect sources listed in this order, and one picks "Mint" by its index 2. The
    // formula's id carries the prefix "formula:", while the row keeps its result under "blend".
    return {entry("ours", "Built-in"), entry("astro", "Astro"), entry("mint", "Mint"), entry("sheet", "Sheet", true),
            entry("formula:blend", "Blend")};
}

// What a source answered for the phrase. An empty volume or difficulty means that it answered
// without that number, which is different from having no entry in the row at all.
PhraseNumber stored(const QString &source, std::optional<qint64> volume, std::optional<qint64> difficulty,
                    const QString &day)
{
    PhraseNumber number;
    number.source = source;
    number.marketCode = "us";
    number.phrase = "chess";
    number.day = day;
    number.volume = volume;
    number.difficulty = difficulty;
    return number;
}

KeywordRow searchedRow()
{
    return fixtureRow({.phrase = "chess", .verdict = EStance::keep, .rank = 5, .volume = 54, .difficulty = 40});
}

// The row's volume and difficulty chosen from a module; the volume has no number there.
KeywordRow chosenWithoutNumber(KeywordRow row, const QString &source)
{
    // Works on its own copy of the row. It marks the source as chosen for both numbers but adds no
    // answer from it, so the source is listed because of the choice alone.
    NumberResults results;
    results.volume.source = NumberLead::source(source);
    results.volume.gap = ESourceGap::noNumber;
    results.difficulty.source = NumberLead::source(source);
    results.difficulty.gap = ESourceGap::noNumber;
    row.numberResults = results;
    return row;
}

} // namespace

TEST(SourceNumbersPanel, ListsTheBuiltInTheChosenAndTheAnsweringSources)
{
    // The expected entries hold id, name, whether the source is in use, and its day. The row comes
    // from a function, so each case builds a fresh one.
    struct Case
    {
        const char *name;
        std::function<KeywordRow()> row;
        std::vector<ListedNumberSource> listed;
        bool shownByThePanel;
    };
    // Being listed is not enough for the panel to show the block. That takes another source that
    // is chosen or that has at least one number: the file without numbers, the failed formula and
    // the waiting module are listed, yet the last flag is false.
    const Case cases[] = {
        {"only the built-in numbers", [] { return searchedRow(); }, {{"ours", "Built-in", false, "2026-12-30"}}, false},
        {"never searched, nothing else",
         [] { return fixtureRow({.phrase = "chess"}); },
         {{"ours", "Built-in", false, std::nullopt}},
         false},
        {"a chosen module without a number, no answer of it",
         [] { return chosenWithoutNumber(searchedRow(), "mint"); },
         {{"ours", "Built-in", false, "2026-12-30"}, {"mint", "Mint", true, std::nullopt}},
         true},
        {"a module's answer with its day; the unasked left out",
         [] {
             KeywordRow row = searchedRow();
             // One number is enough: the volume of 61 brings the block up although the difficulty
             // is missing.
             row.numbersBySource["astro"] = stored("astro", 61, std::nullopt, "2026-12-28");
             return row;
         },
         {{"ours", "Built-in", false, "2026-12-30"}, {"astro", "Astro", false, "2026-12-28"}},
         true},
        {"a file that answered without either number",
         [] {
             KeywordRow row = searchedRow();
             row.numbersBySource["sheet"] = stored("sheet", std::nullopt, std::nullopt, "2026-12-20");
             return row;
         },
         {{"ours", "Built-in", false, "2026-12-30"}, {"sheet", "Sheet", false, "2026-12-20"}},
         false},
        {"a formula that failed and one that only leaves the built-in numbers",
         [] {
             KeywordRow row = searchedRow();
             // Both numbers carry a problem instead of a value. The formula is still listed,
             // without a day, since it did give a result.
             FormulaNumbers failed;
             failed.volume.problem = QStringLiteral("ran out of time");
             failed.difficulty.problem = QStringLiteral("ran out of time");
             row.formulaResults["blend"] = failed;
             return row;
         },
         {{"ours", "Built-in", false, "2026-12-30"}, {"formula:blend", "Blend", false, std::nullopt}},
         false},
        {"a module waiting to be worked out again",
         [] {
             KeywordRow row = searchedRow();
             // The mark alone lists the module; there is no stored answer, so there is no day
             // either.
             row.staleModuleFormulas.insert("astro");
             return row;
         },
         {{"ours", "Built-in", false, "2026-12-30"}, {"astro", "Astro", false, std::nullopt}},
         false},
        {"the built-in numbers chosen, a module with a number: in the list's order",
         [] {
             KeywordRow row = searchedRow();
             // The file goes in before the module, yet the module is listed first, as in
             // sources(). The empty day is read as no day.
             row.numbersBySource["sheet"] = stored("sheet", std::nullopt, 12, "");
             row.numbersBySource["astro"] = stored("astro", 61, 30, "2026-12-29");
             // No source is named in these results, which stands for the built-in one, so "ours"
             // gets the in-use mark.
             NumberResults results;
             results.volume.value = 54;
             results.difficulty.value = 40;
             row.numberResults = results;
             return row;
         },
         {{"ours", "Built-in", true, "2026-12-30"},
          {"astro", "Astro", false, "2026-12-29"},
          {"sheet", "Sheet", false, std::nullopt}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KeywordRow row = c.row();
        // Both functions are checked on the plain row, without a window, so a failure here lies in
        // the choice of sources and not in the drawing.
        EXPECT_EQ(listedNumberSources(row, sources()), c.listed);
        EXPECT_EQ(showsOtherSourceNumbers(row, sources()), c.shownByThePanel);
    }
}

TEST(SourceNumbersPanel, NamesDaysMarksAndMissingNumbers)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(440, 300)));
    // Mint is chosen without an answer and astro answered without being chosen, so the panel has
    // three lines with the built-in one.
    KeywordRow row = chosenWithoutNumber(searchedRow(), "mint");
    row.numbersBySource["astro"] = stored("astro", 61, 30, "2026-12-28");
    auto *panel = new SourceNumbersPanel(row, sources(), window.widget());
    panel->setGeometry(0, 0, 372, panel->sizeHint().height());
    panel->show();

    struct Line
    {
        QString id;
        QString additions;
        int weight;
        std::optional<int> volume;
        std::optional<int> difficulty;
        QString volumeHint;
    };
    // The two leading spaces belong to the additions' text and set it off from the name. The
    // heavier weight, 600 against 500, marks the source in use, and the hint explains why its
    // volume is missing.
    const Line lines[] = {
        {"ours", "  30 Dec", 500, 54, 40, ""},
        {"astro", "  28 Dec", 500, 61, 30, ""},
        {"mint", "  in use", 600, std::nullopt, std::nullopt,
         "Mint was not asked about it yet: it is asked after a scan"},
    };
    for (const Line &line : lines) {
        SCOPED_TRACE(line.id.toStdString());
        LineLabel *name = panel->nameOf(line.id);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->logicalFont().font().weight(), line.weight);
        LineLabel *additions = panel->additionsOf(line.id);
        EXPECT_EQ(additions->text(), line.additions);
        // The day and the marker follow the name itself, both whole.
        EXPECT_EQ(name->shownText(), name->text());
        EXPECT_EQ(additions->shownText(), additions->text());
        EXPECT_LE(name->width(), name->sizeHint().width());
        // The name takes no more width than its text needs, so the additions start exactly at its
        // right edge. Positions are mapped to the panel because the labels need not share a
        // parent.
        EXPECT_EQ(additions->mapTo(panel, QPoint()).x(), name->mapTo(panel, QPoint(name->width(), 0)).x());
        NumberCell *volume = panel->cellOf(line.id, NumberKind::volume);
        NumberCell *difficulty = panel->cellOf(line.id, NumberKind::difficulty);
        ASSERT_TRUE(volume && difficulty);
        EXPECT_EQ(volume->middleScore(), line.volume);
        EXPECT_EQ(difficulty->middleScore(), line.difficulty);
        auto *hint = volume->findChild<HoverHint *>();
        // A cell with a number has no hint to find; the null pointer then reads as an empty text,
        // which equals the empty one expected.
        EXPECT_EQ(hint ? hint->text() : QString(), line.volumeHint);
        // Both numbers stand at the end of their 64 px columns, beside each other.
        const int volumeEnd = volume->mapTo(panel, QPoint(volume->width(), 0)).x();
        const int difficultyEnd = difficulty->mapTo(panel, QPoint(difficulty->width(), 0)).x();
        // Comparing right edges checks the alignment whatever the widths of the two cells are: the
        // edges lie one column apart, and the second ends 10 px before the panel's edge.
        EXPECT_EQ(difficultyEnd - volumeEnd, SourceNumbersPanel::numberWidth);
        EXPECT_EQ(difficultyEnd, panel->width() - 10);
    }
    // A long chosen name in a narrow panel is cut; its marker stays whole.
    KeywordRow longRow = chosenWithoutNumber(searchedRow(), "mint");
    std::vector<NumberSourceChoice> named = sources();
    // Index 2 is Mint, the chosen source, so the long name stands on the line that also has the
    // in-use marker. 120 wide letters cannot fit into 300 px.
    named[2].name = QString(120, QLatin1Char('M'));
    auto *narrow = new SourceNumbersPanel(longRow, named, window.widget());
    narrow->setGeometry(0, 0, 300, narrow->sizeHint().height());
    narrow->show();
    // Lets the pending layout run first, since the shown text depends on the width the label is
    // given.
    QCoreApplication::processEvents();
    EXPECT_NE(narrow->nameOf("mint")->shownText(), named[2].name);
    EXPECT_TRUE(narrow->nameOf("mint")->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(narrow->additionsOf("mint")->shownText(), "  in use");
    // The marker has to end before the volume column begins, so the space is taken from the name
    // and not from the numbers.
    EXPECT_LE(narrow->additionsOf("mint")->mapTo(narrow, QPoint(narrow->additionsOf("mint")->width(), 0)).x(),
              narrow->cellOf("mint", NumberKind::volume)->parentWidget()->mapTo(narrow, QPoint()).x());

    // The difficulty's colour is read inverted: 30 is an easy, high-scoring one.
    EXPECT_EQ(panel->cellOf("astro", NumberKind::difficulty)->colourScore(), 70);
    // The file and the formula are neither chosen nor have a result in this row, so they have no
    // line and the lookup gives null.
    EXPECT_EQ(panel->nameOf("sheet"), nullptr);
    EXPECT_EQ(panel->nameOf("formula:blend"), nullptr);
}
