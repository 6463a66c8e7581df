// A keyword line's main numbers name the sources they came through in a caption after the
// gauge, made with the line's cells and kept up when the line shows another row.
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/number_caption.h"
#include "app/ui/marks/score_gauge.h"
#include "tests/app/ui/controls/control_probes.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

NumberResult chosen(std::optional<int> value, QStringList trace)
{
    NumberResult result;
    result.value = value;
    result.trace = std::move(trace);
    if (!value)
        result.gap = ESourceGap::noNumber;
    return result;
}

KeywordRow rowWith(NumberResult volume, NumberResult difficulty)
{
    KeywordRow row;
    row.keyword.uid = QStringLiteral("k-us");
    row.keyword.phrase = QStringLiteral("meal planner");
    row.keyword.marketCode = QStringLiteral("us");
    row.editSearch().day = QStringLiteral("2026-12-31");
    row.numberResults = NumberResults{std::move(volume), std::move(difficulty)};
    return row;
}

// The captions of the cells, by the column they sit in: volume first, then difficulty.
QStringList captionsOf(const QList<QWidget *> &cells)
{
    QStringList captions;
    for (QWidget *cell : cells)
        if (cell->findChild<NumberCell *>()) {
            const NumberCaption *caption = cell->findChild<NumberCaption *>();
            captions << (caption ? caption->text() : QStringLiteral("(none)"));
        }
    return captions;
}

} // namespace

TEST(NumberCaptionCells, TheSourcesOfAMainNumberShowAsItsCaptionAndFollowTheRow)
{
    ThemedWindow window(false, false);
    KeywordListColumnsInputs inputs;
    inputs.context = window.widget();
    const KeywordListColumns columns(window.widget(), inputs);
    const struct
    {
        const char *name;
        KeywordRow row;
        QStringList captions; // volume, difficulty
    } cases[] = {
        {"a module's volume through two sources",
         rowWith(chosen(54, {QStringLiteral("volumes"), QStringLiteral("apple")}), chosen(31, {})),
         {QStringLiteral("VA"), QStringLiteral("(none)")}},
        {"no value: no caption, whatever the trace",
         rowWith(chosen(std::nullopt, {QStringLiteral("volumes")}), chosen(12, {QStringLiteral("words")})),
         {QStringLiteral("(none)"), QStringLiteral("W")}},
        {"the built-in numbers: no caption",
         rowWith(chosen(40, {}), chosen(60, {})),
         {QStringLiteral("(none)"), QStringLiteral("(none)")}},
        {"markup in a source id shows as typed",
         rowWith(chosen(7, {QStringLiteral("<b>x")}), chosen(8, {})),
         {QStringLiteral("<"), QStringLiteral("(none)")}},
    };
    // Made for each row, and shown in the cells of every other row's line.
    for (const auto &made : cases) {
        SCOPED_TRACE(made.name);
        QList<QWidget *> cells = columns.cells(made.row);
        EXPECT_EQ(captionsOf(cells), made.captions);
        for (const auto &shown : cases) {
            SCOPED_TRACE(std::string("then ") + shown.name);
            ASSERT_TRUE(columns.refillCells(cells, shown.row));
            EXPECT_EQ(captionsOf(cells), shown.captions);
        }
        qDeleteAll(cells);
    }
}
