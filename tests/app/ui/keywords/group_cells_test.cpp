// The cells of a phrase group's line over hand-made market rows: ranges of ranks and
// numbers, the group's move, the verdict with its "2/3" count, the per-market hints, and
// the idea's counts and entry bars.
#include "app/core/util/enum_names.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/ui/keywords/keyword_cell_texts.h"
#include "app/ui/keywords/keyword_group_texts.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/score_gauge.h"
#include "tests/app/ui/controls/control_probes.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

// Turns hand-made market rows into the cells and texts of a phrase group's line and compares them
// with literal results. marketRow() builds one row per market, KeywordListColumns makes the cells
// from a list of such rows, and pieceIn() and hintOf() dig out the widget or hint to be read. The
// group cells are made anew for each list of rows and deleted by the test once read. The last test
// skips the widgets and calls the range and verdict helpers directly, including with no rows at
// all.
KeywordRow marketRow(const QString &market, std::optional<int> rank, std::optional<int> rankBefore,
                     std::optional<int> volume, EStance verdict, bool searched = true)
{
    KeywordRow row;
    row.keyword.uid = QStringLiteral("k-") + market;
    row.keyword.phrase = QStringLiteral("meal planner");
    row.keyword.marketCode = market;
    // Without this block the search part stays untouched, which is how a row never searched
    // differs from one searched without finding a rank.
    if (searched) {
        row.editSearch().day = QStringLiteral("2026-12-31");
        row.editSearch().rank = rank;
        // A day before is noted when either rank is known. A row with a rank now and none before
        // thus counts as searched on both days, while a row with neither has only the later day.
        if (rankBefore || rank) {
            row.editSearch().dayBefore = QStringLiteral("2026-12-30");
            row.editSearch().rankBefore = rankBefore;
        }
    }
    row.builtIn.volume = volume;
    // Derived so that a case needs one number only: volume 40 gives difficulty 60. No volume means
    // no difficulty either.
    row.builtIn.difficulty = volume ? std::optional<int>(100 - *volume) : std::nullopt;
    row.verdict = verdict;
    return row;
}

// Finds the first piece of that type at any depth inside the cell. Gives null when the column or
// the piece is missing, so callers check it before use.
template <typename Piece>
Piece *pieceIn(const QList<QWidget *> &cells, int column)
{
    return column < cells.size() ? cells[column]->findChild<Piece *>() : nullptr;
}

// A missing piece and a missing hint both give an empty text. Split into lines that is a single
// line, so it fails the line count for a group of two or more rows.
QString hintOf(const QWidget *piece)
{
    const HoverHint *hint = piece ? piece->findChild<HoverHint *>() : nullptr;
    return hint ? hint->text() : QString();
}

TEST(GroupCells, RangesMovesVerdictCountsAndPerMarketLines)
{
    ThemedWindow window(false, false);
    KeywordListColumnsInputs inputs;
    inputs.context = window.widget();
    const KeywordListColumns columns(window.widget(), inputs);
    // Columns: rank, move, volume, difficulty, verdict.
    struct Case
    {
        const char *name;
        std::vector<KeywordRow> rows;
        QString rank;
        // Only the sign is compared with the badge. In the first case us climbs from 5 to 3 while
        // gb stays at 7, giving 2; in the second gb falls from 2 to 4, giving -2.
        std::optional<int> move;
        QString volume;
        QString verdict;
        QString count; // before the chip; empty when every row holds the verdict
    };
    // The first case also shows that a market without a rank is left out of the range: ranks 3, 7
    // and none give "#3–7". Its volumes 40, 62 and 55 give "40–62", by lowest and highest and not
    // by row order. Equal values shrink to one number.
    const Case cases[] = {
        {"two of three hold target",
         {marketRow("us", 3, 5, 40, EStance::target), marketRow("gb", 7, 7, 62, EStance::target),
          marketRow("de", std::nullopt, std::nullopt, 55, EStance::maybe)},
         "#3–7",
         2,
         "40–62",
         "target",
         "2/3"},
        {"one verdict for all, equal numbers",
         {marketRow("us", 4, 4, 50, EStance::hard), marketRow("gb", 4, 2, 50, EStance::hard)},
         "#4",
         -2,
         "50",
         "hard",
         ""},
        {"never searched anywhere",
         {marketRow("us", std::nullopt, std::nullopt, std::nullopt, EStance::unchecked, false),
          marketRow("gb", std::nullopt, std::nullopt, std::nullopt, EStance::unchecked, false)},
         "···",
         std::nullopt,
         "",
         "unchecked",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QWidget *> cells = columns.groupCells(c.rows);
        ASSERT_EQ(cells.size(), 5);
        for (int i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(i);
            // Equal minimum and maximum widths mean the cell cannot stretch, which keeps group
            // lines in step with the columns.
            EXPECT_EQ(cells[i]->minimumWidth(), cells[i]->maximumWidth()) << "a column cell of fixed width";
        }
        EXPECT_EQ(cells[0]->width(), columns.rankWidth());
        EXPECT_EQ(cells[4]->width(), columns.verdictWidth());

        auto *rank = pieceIn<RankBadge>(cells, 0);
        ASSERT_NE(rank, nullptr);
        EXPECT_EQ(rank->text(), c.rank);
        auto *move = pieceIn<RankChangeCell>(cells, 1);
        ASSERT_NE(move, nullptr);
        if (c.move) {
            ASSERT_NE(move->badge(), nullptr);
            EXPECT_EQ(move->badge()->isRise(), *c.move > 0);
        } else {
            EXPECT_EQ(move->badge(), nullptr);
        }
        auto *volume = pieceIn<NumberCell>(cells, 2);
        ASSERT_NE(volume, nullptr);
        if (!c.volume.isEmpty())
            EXPECT_EQ(volume->gauge()->text(), c.volume);
        else
            EXPECT_FALSE(volume->middleScore().has_value());
        auto *chip = pieceIn<VerdictChip>(cells, 4);
        ASSERT_NE(chip, nullptr);
        // The label is compared with the shared lookup and the verdict itself with the literal
        // name, so a changed wording does not break the case but a different verdict does.
        EXPECT_EQ(chip->label(), verdictIconAndLabel(groupVerdictOf(c.rows).verdict).label);
        EXPECT_EQ(enumName(groupVerdictOf(c.rows).verdict), c.verdict);
        // Gathers all figures in the verdict cell, so an unwanted second one would show up after a
        // comma.
        QStringList counts;
        for (ColumnFigure *figure : cells[4]->findChildren<ColumnFigure *>())
            counts << figure->text();
        EXPECT_EQ(counts.join(','), c.count);

        // Per-market lines in the group's order: flag, code, three blanks, the text.
        const QStringList rankLines = hintOf(rank).split('\n');
        ASSERT_EQ(rankLines.size(), qsizetype(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_TRUE(
                rankLines[qsizetype(i)].endsWith(c.rows[i].keyword.marketCode.toUpper() + "   " + rankText(c.rows[i])))
                << rankLines[qsizetype(i)].toStdString();
        // The cells were made for this pass only; without this they would pile up under the window
        // from case to case.
        qDeleteAll(cells);
    }
}

TEST(GroupCells, AnIdeasCountsAndEntryBars)
{
    ThemedWindow window(false, false);
    KeywordListColumnsInputs inputs;
    inputs.context = window.widget();
    inputs.idea = true;
    const KeywordListColumns columns(window.widget(), inputs);
    // Reads the first two columns of an idea's line, the count and the entry bar. A column without
    // a figure is skipped, so the list gets shorter and the comparison fails.
    const auto texts = [&](const std::vector<KeywordRow> &rows) {
        const QList<QWidget *> cells = columns.groupCells(rows);
        QStringList shown;
        for (int i = 0; i < 2; ++i)
            if (ColumnFigure *figure = pieceIn<ColumnFigure>(cells, i))
                shown << figure->text();
        qDeleteAll(cells);
        return shown;
    };
    const KeywordRow unsearched = marketRow("us", std::nullopt, std::nullopt, std::nullopt, EStance::unchecked, false);
    EXPECT_EQ(texts({unsearched, unsearched}), QStringList({"···", "···"}));
    // Searched without top apps: no one holds the phrase, and there is no floor.
    const KeywordRow searched = marketRow("gb", std::nullopt, std::nullopt, std::nullopt, EStance::unchecked);
    // One searched market is enough to turn "···" into real values, even with another still
    // unsearched.
    EXPECT_EQ(texts({unsearched, searched}), QStringList({"0", "–"}));
    // One market row: its own short entry bar, not a range.
    EXPECT_EQ(texts({searched}).value(1), entryFloorShortText(searched));
}

TEST(GroupCells, RangeAndVerdictTexts)
{
    const auto number = [](qint64 v) { return QString::number(v); };
    EXPECT_EQ(rangeText({3, 3}, number), "3");
    EXPECT_EQ(rangeText({3, 7}, number), "3–7");
    // The getter would return 1 for any row, so the missing range can only come from the empty
    // list.
    EXPECT_EQ(valueRangeOf({}, [](const KeywordRow &) { return std::optional<qint64>(1); }), std::nullopt);
    const GroupVerdict none = groupVerdictOf({});
    // A group without rows falls back to unchecked and shows no count, not "0/0".
    EXPECT_EQ(none.verdict, EStance::unchecked);
    EXPECT_EQ(none.countText(), "");
}

} // namespace
