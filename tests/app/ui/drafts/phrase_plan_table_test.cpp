// The phrase plan table offscreen: the order of its rows under every sort, the header
// taps, its width W and the sideways scroll below it, chances and marks drawn in their
// colours, the 42-high rows with their hover fill, the tooltips where each piece stands,
// the rows as a screen reader reads them and the few widgets however many rows, in both
// themes and both languages.
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include "app/keywords/drafts/draft_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/phrase_plan_table.h"
#include "app/ui/keywords/keyword_view_helpers.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The text is decoded into a string of the row's own, so a caller may pass a pointer into a
// temporary byte array that dies at the end of the call's statement.
PhrasePlanRow phrase(const char *text, std::optional<int> volume, std::optional<int> difficulty,
                     std::optional<int> rank)
{
    PhrasePlanRow row;
    row.phrase = QString::fromUtf8(text);
    row.volume = volume;
    row.difficulty = difficulty;
    row.rank = rank;
    return row;
}

// The values give a different order for each sort, so a mixed-up column shows. Bravo has no
// difficulty and no rank, charlie has no volume, and these gaps test where rows without a value
// go.
std::vector<PhrasePlanRow> fourPhrases()
{
    return {phrase("alpha", 50, 20, 3), phrase("bravo", 80, std::nullopt, std::nullopt),
            phrase("charlie", std::nullopt, 70, 1), phrase("delta", 10, 40, 12)};
}

QStringList phrasesOf(const std::vector<PhrasePlanRow> &rows)
{
    QStringList phrases;
    for (const PhrasePlanRow &row : rows)
        phrases.append(row.phrase);
    return phrases;
}

// The evidence is taken by value and moved into the draft, so a caller's own vector stays usable
// when it is passed by name.
ListingDraft draftOf(std::vector<PhrasePlanRow> evidence)
{
    ListingDraft draft;
    draft.appId = QStringLiteral("app-1");
    draft.marketCode = QStringLiteral("us");
    draft.evidence = std::move(evidence);
    return draft;
}

// The listing now holds alpha whole and delta by words; variant v1 holds bravo whole.
DraftEvaluation evaluationOfFour()
{
    DraftEvaluation evaluation;
    ListingCoverage now;
    now.places.insert(QStringLiteral("alpha"), PhrasePlace::name);
    now.places.insert(QStringLiteral("delta"), PhrasePlace::field);
    evaluation.listingCoverage = now;
    // Bravo in the subtitle counts as held whole, alpha in the lines only as held by words.
    // Together with the listing's places this covers the three kinds of mark.
    VariantAssessment first;
    first.coverage.places.insert(QStringLiteral("bravo"), PhrasePlace::subtitle);
    first.coverage.places.insert(QStringLiteral("alpha"), PhrasePlace::lines);
    evaluation.variants.emplace(QStringLiteral("v1"), first);
    evaluation.strongMissing = {QStringLiteral("charlie")};
    // The chances sit on rounding edges: 0.125 is shown as 13%, 0.005 as 1% and 0.0 as 0%, which
    // is a real chance and not a missing one.
    evaluation.chances = {{QStringLiteral("alpha"), 0.125},
                          {QStringLiteral("bravo"), 0.005},
                          {QStringLiteral("charlie"), 0.0},
                          {QStringLiteral("delta"), 0.9}};
    return evaluation;
}

// The row of the phrase as shown, or -1.
int rowOf(const PlanPhraseTable &table, const QString &text)
{
    // The index is a position in the current order, so it has to be looked up again after a sort
    // or new values that move the rows.
    return int(table.shownPhrases().indexOf(text));
}

// The mark glyphs of a row, left to right (the now column first).
QStringList marksOf(const PlanPhraseTable &table, int row)
{
    QStringList marks;
    for (const PlanMark &mark : table.body()->shownMarks(row))
        marks.append(mark.glyph);
    return marks;
}

// Whether some pixel of the area of the widget, in the window as drawn, is near the colour.
bool paintedIn(const QImage &window, const QWidget *widget, const QRect &area, const QColor &colour, int tolerance = 40)
{
    // The image is in device pixels while widget coordinates are logical. At a ratio of 2 the
    // logical point 10, 20 is read from pixel 20, 40.
    const double scale = window.devicePixelRatio();
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QPoint at = widget->mapTo(widget->window(), QPoint(x, y));
            // One near pixel is enough, since a glyph covers just part of its area. The tolerance
            // allows for edges blended with the background.
            if (nearColour(window.pixel(int(at.x() * scale), int(at.y() * scale)), colour.rgb(), tolerance))
                return true;
        }
    return false;
}

} // namespace

TEST(PlanRowOrder, EverySortColumnAndDirection)
{
    const DraftEvaluation evaluation = evaluationOfFour();
    const struct
    {
        const char *name;
        // A default sort, written as empty braces in the cases, is volume descending, the order
        // the table starts with.
        PlanSort sort;
        bool withEvaluation;
        QStringList expected;
    } cases[] = {
        // Phrases without a value come last in either direction.
        {"volume descending (the start)", {}, true, {"bravo", "alpha", "delta", "charlie"}},
        {"volume ascending", {PlanSortColumn::volume, true}, true, {"delta", "alpha", "bravo", "charlie"}},
        {"rank ascending", {PlanSortColumn::rank, true}, true, {"charlie", "alpha", "delta", "bravo"}},
        {"rank descending", {PlanSortColumn::rank, false}, true, {"delta", "alpha", "charlie", "bravo"}},
        {"difficulty descending", {PlanSortColumn::difficulty, false}, true, {"charlie", "delta", "alpha", "bravo"}},
        {"phrase descending", {PlanSortColumn::phrase, false}, true, {"delta", "charlie", "bravo", "alpha"}},
        {"chance descending", {PlanSortColumn::chance, false}, true, {"delta", "alpha", "bravo", "charlie"}},
        {"chance ascending", {PlanSortColumn::chance, true}, true, {"charlie", "bravo", "alpha", "delta"}},
        // Without an evaluation every chance is equal: the larger volume first.
        {"chance without evaluation", {PlanSortColumn::chance, true}, false, {"bravo", "alpha", "delta", "charlie"}},
    };
    for (const auto &c : cases) {
        // The optional type is spelled out because an evaluation and an empty optional have no
        // common type for the conditional to pick.
        const std::optional<DraftEvaluation> given =
            c.withEvaluation ? std::optional<DraftEvaluation>(evaluation) : std::nullopt;
        // With no evaluation the chances tie, and the tie is broken by the larger volume even
        // though the sort asks for ascending: 80, 50, 10, then charlie, which has none.
        EXPECT_EQ(phrasesOf(sortedPlanRows(fourPhrases(), given, c.sort)), c.expected) << c.name;
    }
}

TEST(PlanRowOrder, HeaderTapsFlipTheColumnOrStartItsOwnWay)
{
    const struct
    {
        const char *name;
        // Tapping the column already sorted by flips its direction. Tapping another one ignores
        // the direction before: phrase and rank start ascending, volume, difficulty and chance
        // descending.
        PlanSort before;
        PlanSortColumn tapped;
        PlanSort after;
    } cases[] = {
        {"same column flips", {PlanSortColumn::volume, false}, PlanSortColumn::volume, {PlanSortColumn::volume, true}},
        {"phrase starts ascending", {}, PlanSortColumn::phrase, {PlanSortColumn::phrase, true}},
        {"rank starts ascending", {}, PlanSortColumn::rank, {PlanSortColumn::rank, true}},
        {"difficulty starts descending",
         {PlanSortColumn::rank, true},
         PlanSortColumn::difficulty,
         {PlanSortColumn::difficulty, false}},
        {"chance starts descending",
         {PlanSortColumn::phrase, true},
         PlanSortColumn::chance,
         {PlanSortColumn::chance, false}},
        {"volume starts descending",
         {PlanSortColumn::phrase, true},
         PlanSortColumn::volume,
         {PlanSortColumn::volume, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sortAfterTap(c.before, c.tapped), c.after) << c.name;
}

TEST(PlanPhraseTable, WidthAndTheSidewaysScrollBelowIt)
{
    const struct
    {
        const char *name;
        bool isIdea;
        int variants;
        // Each variant adds 36: three make the 108 in the sums. Ten make 360, so 538 + 60 + 360 +
        // 18 = 976. An idea lacks the 60 of the now column.
        int expectedWidth;
    } cases[] = {
        {"app, three variants", false, 3, 538 + 60 + 108 + 18},
        {"idea, three variants: 60 less", true, 3, 538 + 108 + 18},
        {"app, ten variants", false, 10, 976},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(planTableWidth(c.isIdea, c.variants), c.expectedWidth) << c.name;
        ThemedWindow window(true, false);
        std::vector<VariantColumn> columns;
        // Keys run from v1 upwards, but the evaluation knows v1 alone. The width depends on the
        // number of columns, not on what is known about them.
        for (int i = 0; i < c.variants; ++i)
            columns.push_back({EDraftGoal::reach, QStringLiteral("v%1").arg(i + 1), i + 1});
        PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, c.isIdea, window.widget());
        ASSERT_TRUE(window.show(QSize(1300, 500)));
        // Both sides of the limit are tried. For a needed width of 724 the offers are 924, 724,
        // 723 and 500: the first two fit, and one pixel less already scrolls.
        for (const int offered : {c.expectedWidth + 200, c.expectedWidth, c.expectedWidth - 1, 500}) {
            table.setGeometry(0, 0, offered, table.sizeHint().height());
            ASSERT_TRUE(spinUntil([&] { return table.width() == offered; }));
            const bool narrow = offered < c.expectedWidth;
            EXPECT_EQ(table.scrollsSideways(), narrow) << c.name << " at " << offered;
            // The body grows with the room offered but never shrinks below the needed width: 924
            // at an offer of 924, still 724 at an offer of 500.
            EXPECT_EQ(table.body()->width(), std::max(offered, c.expectedWidth)) << c.name << " at " << offered;
            // The scroll area shows or hides its bar on its next layout pass.
            ASSERT_TRUE(spinUntil([&] { return table.scrollArea()->horizontalScrollBar()->isVisible() == narrow; }));
            if (narrow) {
                // The hidden part is reached by scrolling, not squeezed.
                table.scrollArea()->horizontalScrollBar()->setValue(c.expectedWidth);
                // The value asked for lies past the end, so the scroll bar clamps it to its
                // maximum. At an offer of 500 for a needed 724 that is 224, the part out of sight.
                EXPECT_EQ(table.scrollArea()->horizontalScrollBar()->value(), c.expectedWidth - offered);
            }
        }
    }
}

TEST(PlanPhraseTable, ChancesMarksAndStarsWithTheirColours)
{
    for (const bool dark : {true, false}) {
        // A fresh window for each theme. It is declared before the table, its child, so that the
        // table is destroyed first.
        ThemedWindow window(dark, false);
        // The evaluation has no variant under the key "gone". Such a column still stands in the
        // table and shows each phrase as not held.
        const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1},
                                                 {EDraftGoal::top, QStringLiteral("gone"), 2}};
        PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, false, window.widget());
        ASSERT_TRUE(window.show(QSize(900, 400)));
        table.setGeometry(0, 0, 900, table.sizeHint().height());
        const PlanTableBody *body = table.body();
        // The pixel checks below read this one image, so it is taken after the geometry is set; a
        // later resize would leave it out of step with the rectangles.
        const QImage shot = window.grab();

        const struct
        {
            const char *phrase;
            const char *chance;
            QStringList marks; // now, v1, gone
            bool starred;
        } cases[] = {
            {"alpha", "13%", {"\u25CF", "\u25CB", "\u2013"}, false},
            {"bravo", "1%", {"\u2013", "\u25CF", "\u2013"}, false},
            {"charlie", "0%", {"\u2013", "\u2013", "\u2013"}, true},
            {"delta", "90%", {"\u25CB", "\u2013", "\u2013"}, false},
        };
        for (const auto &c : cases) {
            const int row = rowOf(table, QString::fromUtf8(c.phrase));
            // The row is used as an index below, so a phrase that is not found, which gives -1,
            // has to end the test here.
            ASSERT_GE(row, 0) << c.phrase;
            EXPECT_EQ(body->chanceText(row), QString::fromUtf8(c.chance)) << c.phrase;
            EXPECT_TRUE(paintedIn(shot, body, body->chanceRect(row), body->chanceColour(row)))
                << c.phrase << " chance painted in its colour";
            QStringList expected;
            for (const QString &mark : c.marks)
                expected.append(mark);
            EXPECT_EQ(marksOf(table, row), expected) << c.phrase;
            EXPECT_EQ(body->rows()[size_t(row)].starred, c.starred) << c.phrase;
            // The star is drawn only where it stands.
            EXPECT_EQ(paintedIn(shot, body, body->starRect(row), paletteScoreMid(&table), 30), c.starred) << c.phrase;
        }
        // 0.125, 0.005 and 0 are all low chances; 0.9 is high.
        for (const char *low : {"alpha", "bravo", "charlie"})
            EXPECT_EQ(body->chanceColour(rowOf(table, low)), paletteScoreLow(&table)) << low;
        // The colour follows the chance, not the row: delta's 90% is the one high value among the
        // four.
        EXPECT_EQ(body->chanceColour(rowOf(table, "delta")), paletteScoreHigh(&table));
        EXPECT_EQ(body->starColour(), paletteScoreMid(&table));
        // The mark colours: whole in the high-score colour, by words secondary, none muted;
        // painted where each mark stands, with its tooltip there.
        const int alpha = rowOf(table, "alpha");
        const std::vector<PlanMark> alphaMarks = body->shownMarks(alpha);
        // Now, v1 and gone, in this order. The count is asserted because the loop below indexes
        // three marks.
        ASSERT_EQ(alphaMarks.size(), 3u);
        // In the order of alpha's marks: whole in the listing now, by words in v1, not held in the
        // unknown variant.
        const QColor expected[] = {paletteScoreHigh(&table), paletteTextSecondary(&table), paletteMuted(&table)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(body->colourOf(alphaMarks[size_t(i)]), expected[i]) << i;
            const QRect slot = body->markRect(alpha, i);
            const std::optional<PlanTip> tip = body->tipAt(slot.center());
            ASSERT_TRUE(tip.has_value()) << "mark " << i;
            // The tip is compared with its area as well as its text: it has to cover exactly the
            // slot of its mark.
            EXPECT_EQ(*tip, (PlanTip{alphaMarks[size_t(i)].tooltip, slot})) << "mark " << i;
            EXPECT_TRUE(paintedIn(shot, body, slot, expected[i])) << "mark " << i << " painted in its colour";
        }
        EXPECT_EQ(alphaMarks[0].tooltip, texts::currentTranslations().drafts().marks().whole());
        EXPECT_EQ(alphaMarks[2].tooltip, texts::currentTranslations().drafts().marks().none());
        saveShot(shot, dark ? QStringLiteral("plan_table_dark") : QStringLiteral("plan_table_light"));
    }
}

TEST(PlanPhraseTable, TooltipsWhereEachPieceStands)
{
    ThemedWindow window(true, false);
    const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1}};
    std::vector<PhrasePlanRow> rows = fourPhrases();
    // A phrase that looks like markup, to prove that it is shown as plain text. Evaluations are
    // keyed by the phrase, so the renamed row no longer finds alpha's entries and gets a chance of
    // its own below.
    rows[0].phrase = QStringLiteral("<b>alpha</b> & co");
    DraftEvaluation evaluation = evaluationOfFour();
    evaluation.chances.insert(rows[0].phrase, 0.5);
    PlanPhraseTable table(draftOf(rows), evaluation, columns, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    table.setGeometry(0, 0, 900, table.sizeHint().height());
    PlanTableBody *body = table.body();
    const auto &marks = texts::currentTranslations().drafts().marks();
    // The rows are looked up because the table has sorted them by volume; their positions are not
    // those of the vector above.
    const int charlie = rowOf(table, "charlie");
    const int bravo = rowOf(table, "bravo");
    const int phrase = rowOf(table, rows[0].phrase);
    const struct
    {
        const char *name;
        QPoint point;
        // Empty where no tooltip may appear, such as the place of a star on a row that has none.
        std::optional<QString> tip;
    } cases[] = {
        {"a star", body->starRect(charlie).center(), marks.strongMissing()},
        {"no star", body->starRect(bravo).center(), std::nullopt},
        {"a phrase, as stored", body->phraseRect(phrase).center(), rows[0].phrase},
        {"the listing now's mark", body->markRect(bravo, 0).center(), marks.none()},
        {"a variant's mark", body->markRect(bravo, 1).center(), marks.whole()},
        {"a chance", body->chanceRect(bravo).center(), std::nullopt},
        {"a variant's header", body->markHeaderRect(1).center(), draftGoalLabel(EDraftGoal::reach, false)},
        {"the now header", body->markHeaderRect(0).center(), std::nullopt},
        {"the legend", body->legendRect().center(), std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<PlanTip> tip = body->tipAt(c.point);
        // An empty optional equals another empty one, so a tip that should be missing is checked
        // by the same line as a text.
        EXPECT_EQ(tip ? std::optional(tip->text) : std::nullopt, c.tip) << c.name;
        // Where there is a tip, its area has to contain the point that asked for it.
        EXPECT_TRUE(!tip || tip->area.contains(c.point)) << c.name;
    }
    // The tooltip event shows the text at the point, never read as markup.
    QHelpEvent help(QEvent::ToolTip, body->phraseRect(phrase).center(),
                    body->mapToGlobal(body->phraseRect(phrase).center()));
    QApplication::sendEvent(body, &help);
    ASSERT_TRUE(spinUntil([&] { return QToolTip::isVisible(); }));
    // The text handed to the tooltip is escaped, so the angle brackets and the ampersand appear as
    // typed instead of turning the word bold.
    EXPECT_EQ(QToolTip::text(), rows[0].phrase.toHtmlEscaped());
    // The tooltip belongs to the whole application and would otherwise stay up into the tests that
    // follow.
    QToolTip::hideText();
    EXPECT_EQ(table.header(PlanSortColumn::chance)->toolTip(),
              texts::currentTranslations().drafts().columns().chanceHint());
}

TEST(PlanPhraseTable, WithoutEvaluationOrEvidence)
{
    ThemedWindow window(true, false);
    // A draft can be shown before it has an evaluation: the rows and columns stand, with dashes
    // for what is not known yet.
    PlanPhraseTable table(draftOf(fourPhrases()), std::nullopt, {{EDraftGoal::reach, QStringLiteral("v1"), 1}}, false,
                          window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    EXPECT_EQ(table.shownPhrases(), (QStringList{"bravo", "alpha", "delta", "charlie"}));
    const PlanTableBody *body = table.body();
    for (int row = 0; row < body->rowCount(); ++row) {
        EXPECT_EQ(body->chanceText(row), QStringLiteral("\u2013"));
        EXPECT_EQ(body->chanceColour(row), paletteMuted(&table));
        // Two dashes, one for the listing now and one for v1: unknown places look the same as
        // places not held.
        EXPECT_EQ(marksOf(table, row), (QStringList{"\u2013", "\u2013"}));
        EXPECT_FALSE(body->rows()[size_t(row)].starred);
    }

    // The same table emptied in place. The header and the legend have to stay when there are no
    // rows between them.
    table.setValues(draftOf({}), std::nullopt, {}, false);
    EXPECT_EQ(body->rowCount(), 0);
    EXPECT_NE(table.header(PlanSortColumn::phrase), nullptr);
    EXPECT_TRUE(body->legendText().contains(QStringLiteral("not held")));
    // The header, its divider, the divider above the legend and the legend.
    EXPECT_EQ(body->legendRect().top(), PlanTableBody::headerHeight + 2);
    // The bottom of a QRect is its last pixel, top + height - 1, so the height of the table is one
    // more. This also proves that nothing follows the legend.
    EXPECT_EQ(table.height(), body->legendRect().bottom() + 1);
}

TEST(PlanPhraseTable, HeaderClicksSortTheRowsAndKeepTheSortOnNewValues)
{
    ThemedWindow window(false, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {}, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    table.setGeometry(0, 0, 900, table.sizeHint().height());
    // A failed assertion in here leaves the lambda alone, not the test; it keeps the click from
    // using a null header. The fatal form needs a function that returns nothing, as this one does.
    const auto click = [&](PlanSortColumn column) {
        SortableHeader *header = table.header(column);
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
    };
    click(PlanSortColumn::rank);
    // The table starts sorted by volume, so the first click on rank changes the column and takes
    // rank's own starting direction. The click after that flips it.
    EXPECT_EQ(table.sort(), (PlanSort{PlanSortColumn::rank, true}));
    EXPECT_EQ(table.shownPhrases(), (QStringList{"charlie", "alpha", "delta", "bravo"}));
    EXPECT_TRUE(table.header(PlanSortColumn::rank)->isActive());
    EXPECT_TRUE(table.header(PlanSortColumn::rank)->isAscending());
    EXPECT_FALSE(table.header(PlanSortColumn::volume)->isActive());
    click(PlanSortColumn::rank);
    EXPECT_EQ(table.shownPhrases(), (QStringList{"delta", "alpha", "charlie", "bravo"}));
    EXPECT_FALSE(table.header(PlanSortColumn::rank)->isAscending());
    click(PlanSortColumn::phrase);
    EXPECT_EQ(table.shownPhrases(), (QStringList{"alpha", "bravo", "charlie", "delta"}));

    std::vector<PhrasePlanRow> more = fourPhrases();
    more.push_back(phrase("able", 5, 5, 5));
    table.setValues(draftOf(more), evaluationOfFour(), {}, false);
    // Able comes first only by phrase. With its volume of 5 the starting sort would place it
    // fourth, ahead of charlie alone, so this shows that new values kept the chosen sort.
    EXPECT_EQ(table.shownPhrases().first(), QStringLiteral("able"));
    EXPECT_EQ(table.sort(), (PlanSort{PlanSortColumn::phrase, true}));
}

TEST(PlanPhraseTable, HeadersStandOverTheirColumns)
{
    ThemedWindow window(true, false);
    const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1}};
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, false, window.widget());
    ASSERT_TRUE(window.show(QSize(1000, 400)));
    // One width with room to spare and the narrowest that needs no scrolling: the headers must
    // follow their columns in both.
    for (const int width : {1000, planTableWidth(false, 1)}) {
        table.setGeometry(0, 0, width, table.sizeHint().height());
        const PlanTableBody *body = table.body();
        // The phrase's header at the start of its column, the numbers' at the end of theirs.
        const QRect phrase = table.header(PlanSortColumn::phrase)->geometry();
        EXPECT_EQ(phrase.left(), body->phraseRect(0).left()) << width;
        const struct
        {
            PlanSortColumn column;
            QRect cell;
        } numbers[] = {
            {PlanSortColumn::volume, body->volumeRect(0)},
            {PlanSortColumn::difficulty, body->difficultyRect(0)},
            {PlanSortColumn::chance, body->chanceRect(0)},
            {PlanSortColumn::rank, body->rankRect(0)},
        };
        for (const auto &n : numbers) {
            // A widget's geometry is relative to its parent, so comparing it directly with the
            // body's rectangles holds only while the headers share the body's origin.
            const QRect header = table.header(n.column)->geometry();
            EXPECT_EQ(header.right(), n.cell.right()) << int(n.column) << " at " << width;
            EXPECT_LE(header.bottom(), PlanTableBody::headerHeight) << int(n.column);
        }
        // The mark headers over their marks, the last ending at the right inset.
        EXPECT_EQ(body->markHeaders(), (QStringList{QStringLiteral("Now"), QStringLiteral("1")}));
        // Mark column 0 is the listing now and 1 the first variant, which is also the last column
        // here.
        EXPECT_EQ(body->markHeaderRect(1).right(), body->markRect(0, 1).right());
        // The right edge of a QRect is its last pixel, left + width - 1, hence the extra 1 taken
        // off.
        EXPECT_EQ(body->markRect(0, 1).right(), body->width() - PlanTableBody::sideInset - 1) << width;
    }
}

TEST(PlanPhraseTable, RowsEvery42PixelsWithTheHoverFillUnderThePointer)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {}, false, window.widget());
        ASSERT_TRUE(window.show(QSize(900, 400)));
        table.setGeometry(0, 0, 900, table.sizeHint().height());
        PlanTableBody *body = table.body();
        ASSERT_EQ(body->rowCount(), 4);
        for (int i = 1; i < body->rowCount(); ++i)
            EXPECT_EQ(body->rowRect(i).top() - body->rowRect(i - 1).top(), 42);
        for (int i = 0; i < body->rowCount(); ++i) {
            EXPECT_EQ(body->rowRect(i).height(), 42);
            // The row found at a point has to agree with the rectangle the row is drawn in, or the
            // pointer would light up a neighbour.
            EXPECT_EQ(body->rowAt(body->rowRect(i).center()), i);
        }
        EXPECT_EQ(body->rowAt(QPoint(10, 10)), std::nullopt) << "the header is no row";

        // An empty spot of the row: the star column of a phrase without a star.
        const QPoint spot = body->rowRect(0).topLeft() + QPoint(4, 4);
        // The plain background is checked before the pointer moves, so that the fill seen later
        // can only come from the hover.
        EXPECT_TRUE(nearColour(window.pixelOf(body, spot), paletteBackground(&table).rgb()));
        EXPECT_EQ(body->hoveredRow(), std::nullopt);
        QTest::mouseMove(body, body->rowRect(0).center());
        ASSERT_TRUE(spinUntil([&] { return body->hoveredRow() == std::optional<int>(0); }));
        // The hover colour is laid over the background, so the pixel to expect is the blend of the
        // two and not the palette's colour itself.
        const QRgb hovered = over(paletteHover(&table).rgba(), paletteBackground(&table).rgb());
        EXPECT_TRUE(nearColour(window.pixelOf(body, spot), hovered))
            << colourText(window.pixelOf(body, spot)).toStdString() << " " << colourText(hovered).toStdString();
        // Under the starting sort rows 0 and 2 are bravo and delta. Neither has a star that could
        // cover the sampled spot; charlie, which has one, is row 3.
        QTest::mouseMove(body, body->rowRect(2).center());
        ASSERT_TRUE(spinUntil([&] { return body->hoveredRow() == std::optional<int>(2); }));
        // The row left behind has to be repainted as well, not only the one entered.
        EXPECT_TRUE(nearColour(window.pixelOf(body, spot), paletteBackground(&table).rgb()));
        EXPECT_TRUE(nearColour(window.pixelOf(body, body->rowRect(2).topLeft() + QPoint(4, 4)), hovered));
        // Over a header the rows lose the hover.
        SortableHeader *header = table.header(PlanSortColumn::phrase);
        QTest::mouseMove(header, header->rect().center());
        ASSERT_TRUE(spinUntil([&] { return body->hoveredRow() == std::nullopt; }));
    }
}

TEST(PlanPhraseTable, RussianHeadersLegendAndTooltips)
{
    // The language is a setting of the whole process and is changed by a coroutine; waitFor runs
    // the event loop until it is done, so the table below is built with Russian texts.
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru));
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {{EDraftGoal::brand, QStringLiteral("v1"), 1}},
                          true, window.widget());
    const PlanTableBody *body = table.body();
    // The texts are copied out while the app is in Russian, as some of them may be looked up only
    // when asked for.
    const QString legend = body->legendText();
    const QString phraseHeader = table.header(PlanSortColumn::phrase)->shownLabel();
    const std::optional<PlanTip> star = body->tipAt(body->starRect(rowOf(table, "charlie")).center());
    const QStringList headers = body->markHeaders();
    // For an idea index 0 is the first variant, because there is no now column ahead of it.
    const std::optional<PlanTip> headerTip = body->tipAt(body->markHeaderRect(0).center());
    const QString description = body->rowDescription(rowOf(table, "alpha"));
    // English comes back before the first check: a failed ASSERT leaves the test at once and would
    // otherwise pass Russian on to the tests after it.
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));

    EXPECT_EQ(legend, QStringLiteral("\u25CF целиком в названии или подзаголовке   \u25CB словами   \u2013 нет"));
    EXPECT_EQ(phraseHeader, QStringLiteral("Фраза"));
    ASSERT_TRUE(star.has_value());
    EXPECT_TRUE(star->text.contains(QStringLiteral("ни один вариант"))) << star->text.toStdString();
    // An idea has no now column; its brand goal has its own wording.
    EXPECT_EQ(headers, QStringList{QStringLiteral("1")});
    ASSERT_TRUE(headerTip.has_value());
    EXPECT_EQ(headerTip->text, QStringLiteral("С рабочим названием"));
    EXPECT_TRUE(description.startsWith(QStringLiteral("alpha \u2014 "))) << description.toStdString();
    // The evaluation puts alpha in the lines of v1, which reads as held by words.
    EXPECT_TRUE(description.contains(QStringLiteral("1: словами"))) << description.toStdString();
}

TEST(PlanPhraseTable, OutsideTextsShowAsStoredAndNeverWidenTheTable)
{
    // An emoji outside the basic plane, right-to-left text, an ampersand, markup, and a text of
    // 10000 characters far wider than any column.
    const QStringList texts{QStringLiteral("\U0001F680 rocket"),
                            QStringLiteral("\u062A\u0637\u0628\u064A\u0642 \u0646\u062C\u0648\u0645"),
                            QStringLiteral("stars & planets"), QStringLiteral("<b>bold</b> sky"), QString(10000, u'x')};
    std::vector<PhrasePlanRow> rows;
    // Volumes fall from 90 to 50 in steps of 10, so the starting sort keeps the order of the list
    // and a row index is also an index into the texts.
    for (int i = 0; i < texts.size(); ++i)
        rows.push_back(phrase(texts[i].toUtf8().constData(), 90 - i * 10, 20, i + 1));
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(rows), std::nullopt, {}, false, window.widget());
    ASSERT_TRUE(window.show(QSize(1000, 500)));
    const int needed = planTableWidth(false, 0);
    // Exactly the needed width, with no slack: a phrase that widened the table would bring on the
    // sideways scroll at once.
    table.setGeometry(0, 0, needed, table.sizeHint().height());
    EXPECT_EQ(table.shownPhrases(), texts);
    EXPECT_FALSE(table.scrollsSideways());
    const PlanTableBody *body = table.body();
    EXPECT_EQ(body->width(), needed);
    // No outside text becomes a label that might read it as markup.
    EXPECT_TRUE(body->findChildren<QLabel *>().isEmpty());
    // Qt keeps and owns the interface it returns, so the test must not delete it.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(table.body());
    ASSERT_NE(reader, nullptr);
    // The description of the body holds one line for each row, in the order shown.
    const QStringList described = reader->text(QAccessible::Description).split(QLatin1Char('\n'));
    ASSERT_EQ(described.size(), texts.size());
    for (int row = 0; row < body->rowCount(); ++row) {
        EXPECT_LE(body->phraseRect(row).right(), needed);
        // Even the longest phrase has to end before the volume column; the tooltip below still
        // gives it in full.
        EXPECT_LT(body->phraseRect(row).right(), body->volumeRect(row).left()) << row;
        // Read by a screen reader as stored.
        EXPECT_TRUE(described[row].startsWith(texts[row] + QStringLiteral(" \u2014 "))) << row;
        const std::optional<PlanTip> tip = body->tipAt(body->phraseRect(row).center());
        ASSERT_TRUE(tip.has_value());
        EXPECT_EQ(tip->text, texts[row]);
    }
}

TEST(PlanPhraseTable, RowsReadByAScreenReader)
{
    ThemedWindow window(true, false);
    const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1},
                                             {EDraftGoal::top, QStringLiteral("gone"), 2}};
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    table.setGeometry(0, 0, 900, table.sizeHint().height());
    const PlanTableBody *body = table.body();
    const struct
    {
        const char *phrase;
        // The numbers come first, then a part for each mark column, and last the star's meaning
        // where there is one. Missing numbers are read as a dash, while a chance of zero is read
        // as 0%.
        QString description;
    } cases[] = {
        {"alpha",
         "alpha \u2014 Volume 50, Difficulty 20, Chance 13%, Place #3, Now: whole in the name or the subtitle, "
         "1: by words, 2: not held"},
        {"charlie",
         "charlie \u2014 Volume \u2013, Difficulty 70, Chance 0%, Place #1, Now: not held, 1: not held, "
         "2: not held, Brings the most by its demand and chance, and no variant holds it"},
        {"bravo",
         "bravo \u2014 Volume 80, Difficulty \u2013, Chance 1%, Place \u2013, Now: not held, "
         "1: whole in the name or the subtitle, 2: not held"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(body->rowDescription(rowOf(table, c.phrase)), c.description) << c.phrase;
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(table.body());
    ASSERT_NE(reader, nullptr);
    const QStringList lines = reader->text(QAccessible::Description).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(lines[row], body->rowDescription(row));
    // Its children: the five sortable headers, then a row for each phrase as shown.
    const auto rowsRead = [&] {
        QStringList names;
        for (int i = 0; i < reader->childCount(); ++i) {
            QAccessibleInterface *child = reader->child(i);
            if (child && child->role() == QAccessible::Row) {
                // The tree has to agree in both directions: a child names the body as its parent,
                // and the body finds the child at the index it was fetched from. Screen readers
                // walk it either way.
                EXPECT_EQ(child->parent(), reader);
                EXPECT_EQ(reader->indexOfChild(child), i);
                names.append(child->text(QAccessible::Name));
            }
        }
        return names;
    };
    // The names of the rows are the phrases in the order on screen, not the order of the draft.
    EXPECT_EQ(rowsRead(), table.shownPhrases());
    QStringList headers;
    for (int i = 0; i < reader->childCount(); ++i)
        if (reader->child(i)->role() == QAccessible::Button)
            headers.append(reader->child(i)->text(QAccessible::Name));
    EXPECT_EQ(headers, (QStringList{"Phrase", "Volume", "Difficulty", "Chance", "Place"}));
    // The rows are the last children. With four of them, childCount - 4 is row 0 and childCount -
    // 3 is row 1.
    const int second = reader->childCount() - 3;
    QAccessibleInterface *row = reader->child(second);
    EXPECT_EQ(row->text(QAccessible::Description), body->rowDescription(1));
    const QRect where = body->rowRect(1);
    // Accessibility rectangles are in screen coordinates, so the top left corner is mapped while
    // the size stays as it is.
    EXPECT_EQ(row->rect(), QRect(body->mapToGlobal(where.topLeft()), where.size()));
    // Looking up the centre of the row must lead back to the very same interface, not to an equal
    // one.
    EXPECT_EQ(reader->childAt(row->rect().center().x(), row->rect().center().y()), row);

    // A new sort reads the rows in their new order; fewer rows, fewer children.
    table.tapHeader(PlanSortColumn::phrase);
    EXPECT_TRUE(reader->text(QAccessible::Description).startsWith(QStringLiteral("alpha \u2014")));
    EXPECT_EQ(rowsRead(), (QStringList{"alpha", "bravo", "charlie", "delta"}));
    std::vector<PhrasePlanRow> two = fourPhrases();
    // This keeps alpha and bravo. The evaluation still speaks of four phrases, but the draft's
    // evidence alone decides which rows there are.
    two.resize(2);
    table.setValues(draftOf(two), evaluationOfFour(), columns, false);
    // The sort by phrase is still in force, and the two rows dropped are no longer among the
    // children.
    EXPECT_EQ(rowsRead(), (QStringList{"alpha", "bravo"}));
}

TEST(PlanPhraseTable, ManyPhrasesAreStillAHandfulOfWidgets)
{
    ThemedWindow window(true, false);
    const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1}};
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    // Counted with four rows, as the number to compare with once there are 70.
    const qsizetype few = table.findChildren<QWidget *>().size();
    std::vector<PhrasePlanRow> many;
    for (int i = 0; i < 70; ++i)
        many.push_back(phrase(QStringLiteral("phrase %1").arg(i).toUtf8().constData(), i, 70 - i, i + 1));
    table.setValues(draftOf(many), evaluationOfFour(), columns, false);
    EXPECT_EQ(table.body()->rowCount(), 70);
    // The body draws its rows itself, so more phrases make the table taller without adding a
    // single widget.
    EXPECT_EQ(table.findChildren<QWidget *>().size(), few);
    EXPECT_EQ(table.height(), table.body()->legendRect().bottom() + 1);
}

TEST(PlanPhraseTable, ANewThemeOrFontRepaintsTheRowsAndKeepsTheSort)
{
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {}, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    table.setGeometry(0, 0, 900, table.sizeHint().height());
    // Any sort but the starting one will do; it lets the last row check tell a kept sort from a
    // reset one.
    table.tapHeader(PlanSortColumn::phrase);
    PlanTableBody *body = table.body();
    const QColor darkLow = paletteScoreLow(&table);
    // This index stays good to the end of the test, since neither a theme nor a font moves the
    // rows.
    const int alpha = rowOf(table, "alpha");
    ASSERT_TRUE(paintedIn(window.grab(), body, body->chanceRect(alpha), darkLow, 20));
    ThemeScope::install(window.widget(), buildAppTheme(false, false));
    // If both themes had the same low colour, the checks below could not tell a repaint from a
    // stale picture.
    ASSERT_NE(paletteScoreLow(&table), darkLow);
    EXPECT_EQ(body->chanceColour(alpha), paletteScoreLow(&table));
    const QImage light = window.grab();
    EXPECT_TRUE(paintedIn(light, body, body->chanceRect(alpha), paletteScoreLow(&table), 20));
    // The tolerance is tighter than above, so that a light theme colour merely close to the dark
    // one is not taken for a leftover of it.
    EXPECT_FALSE(paintedIn(light, body, body->chanceRect(alpha), darkLow, 8));
    EXPECT_TRUE(
        nearColour(window.pixelOf(body, body->rowRect(0).topLeft() + QPoint(4, 4)), paletteBackground(&table).rgb()));
    EXPECT_EQ(table.shownPhrases(), (QStringList{"alpha", "bravo", "charlie", "delta"}));

    // Another font: the header labels and the legend are drawn in it, at their own sizes.
    const QImage upright = body->grab(body->legendRect()).toImage();
    const int heightBefore = table.height();
    // A copy of the table's own font with only the slant changed, so a difference in the picture
    // cannot come from another size or family.
    QFont slanted = table.font();
    slanted.setItalic(true);
    table.setFont(slanted);
    // The font is set on the table and has to reach the body, its child, before the legend can be
    // drawn in it.
    ASSERT_TRUE(spinUntil([&] { return body->font().italic(); }));
    EXPECT_NE(body->grab(body->legendRect()).toImage(), upright);
    // The slant alone must not change the layout: the header, the rows and the legend keep their
    // heights.
    EXPECT_EQ(table.height(), heightBefore);
    EXPECT_EQ(table.height(), body->legendRect().bottom() + 1);
}

TEST(PlanPhraseTable, NewValuesChangeTheRowsInPlace)
{
    const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1}};
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    PlanTableBody *body = table.body();
    // The widgets themselves are remembered, not just their number, so one that was deleted and
    // made again would be noticed.
    const QList<QWidget *> widgets = table.findChildren<QWidget *>();

    // Variant 1 now holds delta whole as well, and bravo's chance moved.
    DraftEvaluation moved = evaluationOfFour();
    moved.variants.at(QStringLiteral("v1")).coverage.places.insert(QStringLiteral("delta"), PhrasePlace::name);
    // From 1% to 60%, enough to change both the text and the colour.
    moved.chances[QStringLiteral("bravo")] = 0.6;
    table.setValues(draftOf(fourPhrases()), moved, columns, false);

    EXPECT_EQ(table.body(), body);
    EXPECT_EQ(table.findChildren<QWidget *>(), widgets);
    // The listing still holds delta by words; only the mark of v1 became whole.
    EXPECT_EQ(marksOf(table, rowOf(table, "delta")), (QStringList{QStringLiteral("\u25CB"), QStringLiteral("\u25CF")}));
    // The table is sorted by volume, so the new chance does not move bravo and this index stays
    // good through the calls below.
    const int bravo = rowOf(table, "bravo");
    EXPECT_EQ(body->chanceText(bravo), QStringLiteral("60%"));
    // The colour is taken from the score as a percentage, 60, and not from the fraction 0.6.
    EXPECT_EQ(body->chanceColour(bravo), scoreColour(&table, 60));
    EXPECT_TRUE(paintedIn(window.grab(), body, body->chanceRect(bravo), scoreColour(&table, 60), 20));

    // Another variant column: the same rows with a mark for it, and its header.
    const std::vector<VariantColumn> two{columns[0], {EDraftGoal::brand, QStringLiteral("v2"), 2}};
    // The evaluation knows nothing of v2, yet its column appears at once, with a mark in each row.
    table.setValues(draftOf(fourPhrases()), moved, two, false);
    EXPECT_EQ(table.findChildren<QWidget *>(), widgets);
    for (int row = 0; row < body->rowCount(); ++row)
        EXPECT_EQ(marksOf(table, row).size(), 3) << row;
    EXPECT_EQ(body->markHeaders(), (QStringList{QStringLiteral("Now"), QStringLiteral("1"), QStringLiteral("2")}));
    // The needed width grows with the second variant, and the body takes whichever is larger, that
    // or the width of the table.
    EXPECT_EQ(body->width(), std::max(table.width(), planTableWidth(false, 2)));
    // Taking the column away again has to remove its marks too, back to the listing now and v1.
    table.setValues(draftOf(fourPhrases()), moved, columns, false);
    EXPECT_EQ(marksOf(table, bravo).size(), 2);
}
