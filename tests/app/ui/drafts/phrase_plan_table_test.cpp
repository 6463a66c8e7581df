// The phrase plan table offscreen: the order of its rows under every sort, the header
// taps, its width W and the sideways scroll below it, chances and marks with their
// colours, the 42-high rows with their hover fill, in both themes and both languages.
#include "tests/app/ui/controls/control_probes.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/phrase_plan_table.h"
#include "app/ui/keywords/keyword_view_helpers.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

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
    VariantAssessment first;
    first.coverage.places.insert(QStringLiteral("bravo"), PhrasePlace::subtitle);
    first.coverage.places.insert(QStringLiteral("alpha"), PhrasePlace::lines);
    evaluation.variants.emplace(QStringLiteral("v1"), first);
    evaluation.strongMissing = {QStringLiteral("charlie")};
    evaluation.chances = {{QStringLiteral("alpha"), 0.125},
                          {QStringLiteral("bravo"), 0.005},
                          {QStringLiteral("charlie"), 0.0},
                          {QStringLiteral("delta"), 0.9}};
    return evaluation;
}

// The mark glyphs of a row, left to right (the now column first).
QStringList marksOf(const HoverRow *row)
{
    QStringList marks;
    if (const auto *strip = row->findChild<PlanMarkStrip *>())
        for (const PlanMark &mark : strip->shownMarks())
            marks.append(mark.glyph);
    return marks;
}

template <typename T>
T *childNamed(const QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

HoverRow *rowOf(const PlanPhraseTable &table, const QString &text)
{
    for (HoverRow *row : table.rows())
        if (row->property("phrase").toString() == text)
            return row;
    return nullptr;
}

} // namespace

TEST(PlanRowOrder, EverySortColumnAndDirection)
{
    const DraftEvaluation evaluation = evaluationOfFour();
    const struct
    {
        const char *name;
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
        const std::optional<DraftEvaluation> given =
            c.withEvaluation ? std::optional<DraftEvaluation>(evaluation) : std::nullopt;
        EXPECT_EQ(phrasesOf(sortedPlanRows(fourPhrases(), given, c.sort)), c.expected) << c.name;
    }
}

TEST(PlanRowOrder, HeaderTapsFlipTheColumnOrStartItsOwnWay)
{
    const struct
    {
        const char *name;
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
        for (int i = 0; i < c.variants; ++i)
            columns.push_back({EDraftGoal::reach, QStringLiteral("v%1").arg(i + 1), i + 1});
        PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, c.isIdea, window.widget());
        ASSERT_TRUE(window.show(QSize(1300, 500)));
        for (const int offered : {c.expectedWidth + 200, c.expectedWidth, c.expectedWidth - 1, 500}) {
            table.setGeometry(0, 0, offered, table.sizeHint().height());
            QTRY_COMPARE(table.width(), offered);
            const bool narrow = offered < c.expectedWidth;
            EXPECT_EQ(table.scrollsSideways(), narrow) << c.name << " at " << offered;
            EXPECT_EQ(table.body()->width(), std::max(offered, c.expectedWidth)) << c.name << " at " << offered;
            // The scroll area shows or hides its bar on its next layout pass.
            QTRY_COMPARE(table.scrollArea()->horizontalScrollBar()->isVisible(), narrow);
            if (narrow) {
                // The hidden part is reached by scrolling, not squeezed.
                table.scrollArea()->horizontalScrollBar()->setValue(c.expectedWidth);
                EXPECT_EQ(table.scrollArea()->horizontalScrollBar()->value(), c.expectedWidth - offered);
            }
        }
    }
}

TEST(PlanPhraseTable, ChancesMarksAndStarsWithTheirColours)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1},
                                                 {EDraftGoal::top, QStringLiteral("gone"), 2}};
        PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, false, window.widget());
        ASSERT_TRUE(window.show(QSize(900, 400)));
        table.setGeometry(0, 0, 900, table.sizeHint().height());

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
            HoverRow *row = rowOf(table, QString::fromUtf8(c.phrase));
            ASSERT_NE(row, nullptr) << c.phrase;
            QLabel *chance = childNamed<QLabel>(row, "planChance");
            ASSERT_NE(chance, nullptr);
            EXPECT_EQ(chance->text(), QString::fromUtf8(c.chance)) << c.phrase;
            QStringList expected;
            for (const QString &mark : c.marks)
                expected.append(mark);
            EXPECT_EQ(marksOf(row), expected) << c.phrase;
            EXPECT_EQ(childNamed<QLabel>(row, "planStar") != nullptr, c.starred) << c.phrase;
        }
        // 0.125, 0.005 and 0 are all low chances; 0.9 is high.
        for (const char *low : {"alpha", "bravo", "charlie"})
            EXPECT_EQ(childNamed<QLabel>(rowOf(table, low), "planChance")->palette().color(QPalette::WindowText),
                      paletteScoreLow(&table))
                << low;
        EXPECT_EQ(childNamed<QLabel>(rowOf(table, "delta"), "planChance")->palette().color(QPalette::WindowText),
                  paletteScoreHigh(&table));
        EXPECT_EQ(childNamed<QLabel>(rowOf(table, "charlie"), "planStar")->palette().color(QPalette::WindowText),
                  paletteScoreMid(&table));
        // The mark colours: whole in the high-score colour, by words secondary, none muted;
        // painted where each mark stands, with its tooltip there.
        auto *alpha = rowOf(table, "alpha")->findChild<PlanMarkStrip *>();
        ASSERT_NE(alpha, nullptr);
        const std::vector<PlanMark> alphaMarks = alpha->shownMarks();
        ASSERT_EQ(alphaMarks.size(), 3u);
        const QColor expected[] = {paletteScoreHigh(&table), paletteTextSecondary(&table), paletteMuted(&table)};
        const QImage shot = alpha->grab().toImage();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(alpha->colourOf(alphaMarks[size_t(i)]), expected[i]) << i;
            EXPECT_EQ(alpha->markAt(alpha->markRect(i).center()), i);
            bool painted = false;
            const QRect slot = alpha->markRect(i);
            for (int x = slot.left(); x <= slot.right() && !painted; ++x)
                for (int y = slot.top(); y <= slot.bottom() && !painted; ++y)
                    painted =
                        nearColour(shot.pixel(x * shot.width() / alpha->width(), y * shot.height() / alpha->height()),
                                   expected[i].rgb(), 40);
            EXPECT_TRUE(painted) << "mark " << i << " painted in its colour";
        }
        EXPECT_EQ(alphaMarks[0].tooltip, texts::currentTranslations().drafts().marks().whole());
        EXPECT_EQ(alphaMarks[2].tooltip, texts::currentTranslations().drafts().marks().none());
        saveShot(window.grab(), dark ? QStringLiteral("plan_table_dark") : QStringLiteral("plan_table_light"));
    }
}

TEST(PlanPhraseTable, WithoutEvaluationOrEvidence)
{
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(fourPhrases()), std::nullopt, {{EDraftGoal::reach, QStringLiteral("v1"), 1}}, false,
                          window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    EXPECT_EQ(table.shownPhrases(), (QStringList{"bravo", "alpha", "delta", "charlie"}));
    for (HoverRow *row : table.rows()) {
        EXPECT_EQ(childNamed<QLabel>(row, "planChance")->text(), QStringLiteral("\u2013"));
        EXPECT_EQ(marksOf(row), (QStringList{"\u2013", "\u2013"}));
        EXPECT_EQ(childNamed<QLabel>(row, "planStar"), nullptr);
    }

    table.setValues(draftOf({}), std::nullopt, {}, false);
    EXPECT_TRUE(table.rows().isEmpty());
    EXPECT_NE(table.header(PlanSortColumn::phrase), nullptr);
    EXPECT_TRUE(table.legend()->text().contains(QStringLiteral("not held")));
}

TEST(PlanPhraseTable, HeaderClicksSortTheRowsAndKeepTheSortOnNewValues)
{
    ThemedWindow window(false, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {}, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    table.setGeometry(0, 0, 900, table.sizeHint().height());
    const auto click = [&](PlanSortColumn column) {
        SortableHeader *header = table.header(column);
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
    };
    click(PlanSortColumn::rank);
    EXPECT_EQ(table.sort(), (PlanSort{PlanSortColumn::rank, true}));
    EXPECT_EQ(table.shownPhrases(), (QStringList{"charlie", "alpha", "delta", "bravo"}));
    EXPECT_TRUE(table.header(PlanSortColumn::rank)->isActive());
    EXPECT_FALSE(table.header(PlanSortColumn::volume)->isActive());
    click(PlanSortColumn::rank);
    EXPECT_EQ(table.shownPhrases(), (QStringList{"delta", "alpha", "charlie", "bravo"}));
    click(PlanSortColumn::phrase);
    EXPECT_EQ(table.shownPhrases(), (QStringList{"alpha", "bravo", "charlie", "delta"}));

    std::vector<PhrasePlanRow> more = fourPhrases();
    more.push_back(phrase("able", 5, 5, 5));
    table.setValues(draftOf(more), evaluationOfFour(), {}, false);
    EXPECT_EQ(table.shownPhrases().first(), QStringLiteral("able"));
    EXPECT_EQ(table.sort(), (PlanSort{PlanSortColumn::phrase, true}));
}

TEST(PlanPhraseTable, RowsEvery42PixelsWithTheHoverFillUnderThePointer)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {}, false, window.widget());
        ASSERT_TRUE(window.show(QSize(900, 400)));
        table.setGeometry(0, 0, 900, table.sizeHint().height());
        const QList<HoverRow *> rows = table.rows();
        ASSERT_EQ(rows.size(), 4);
        for (int i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i]->mapTo(&table, QPoint()).y() - rows[i - 1]->mapTo(&table, QPoint()).y(), 42);
        for (const HoverRow *row : rows)
            EXPECT_EQ(row->height(), 42);

        // An empty spot of the row: the star column of a phrase without a star.
        const QPointF spot(4, 4);
        HoverRow *first = rows.first();
        EXPECT_TRUE(nearColour(window.pixelOf(first, spot), paletteBackground(&table).rgb()));
        QTest::mouseMove(first, first->rect().center());
        QTRY_VERIFY(first->isHovered());
        const QRgb hovered = over(paletteHover(&table).rgba(), paletteBackground(&table).rgb());
        EXPECT_TRUE(nearColour(window.pixelOf(first, spot), hovered))
            << colourText(window.pixelOf(first, spot)).toStdString() << " " << colourText(hovered).toStdString();
        QTest::mouseMove(rows[2], rows[2]->rect().center());
        QTRY_VERIFY(!first->isHovered());
        EXPECT_TRUE(rows[2]->isHovered());
    }
}

TEST(PlanPhraseTable, RussianHeadersLegendAndTooltips)
{
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru));
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {{EDraftGoal::brand, QStringLiteral("v1"), 1}},
                          true, window.widget());
    const QString legend = table.legend()->text();
    const QString phraseHeader = table.header(PlanSortColumn::phrase)->shownLabel();
    const QString star = childNamed<QLabel>(rowOf(table, "charlie"), "planStar")->toolTip();
    QStringList headerTooltips;
    for (const QLabel *label : table.body()->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("1"))
            headerTooltips.append(label->toolTip());
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));

    EXPECT_EQ(legend, QStringLiteral("\u25CF целиком в названии или подзаголовке   \u25CB словами   \u2013 нет"));
    EXPECT_EQ(phraseHeader, QStringLiteral("Фраза"));
    EXPECT_TRUE(star.contains(QStringLiteral("ни один вариант"))) << star.toStdString();
    // An idea's brand goal has its own wording.
    EXPECT_EQ(headerTooltips, QStringList{QStringLiteral("С рабочим названием")});
}

TEST(PlanPhraseTable, OutsideTextsShowAsStoredAndNeverWidenTheTable)
{
    const QStringList texts{QStringLiteral("\U0001F680 rocket"),
                            QStringLiteral("\u062A\u0637\u0628\u064A\u0642 \u0646\u062C\u0648\u0645"),
                            QStringLiteral("stars & planets"), QStringLiteral("<b>bold</b> sky"), QString(10000, u'x')};
    std::vector<PhrasePlanRow> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.push_back(phrase(texts[i].toUtf8().constData(), 90 - i * 10, 20, i + 1));
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(rows), std::nullopt, {}, false, window.widget());
    ASSERT_TRUE(window.show(QSize(1000, 500)));
    const int needed = planTableWidth(false, 0);
    table.setGeometry(0, 0, needed, table.sizeHint().height());
    EXPECT_EQ(table.shownPhrases(), texts);
    EXPECT_FALSE(table.scrollsSideways());
    EXPECT_EQ(table.body()->width(), needed);
    for (HoverRow *row : table.rows()) {
        EXPECT_LE(row->width(), needed);
        bool named = false;
        for (const QWidget *piece : row->findChildren<QWidget *>())
            named = named || piece->accessibleName() == row->property("phrase").toString();
        EXPECT_TRUE(named) << row->property("phrase").toString().left(20).toStdString();
        // No outside text becomes a label that might read it as markup.
        for (const QLabel *label : row->findChildren<QLabel *>())
            EXPECT_FALSE(texts.contains(label->text()));
    }
}

TEST(PlanPhraseTable, ANewThemeRecoloursTheRowsAndKeepsTheSort)
{
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), {}, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    table.tapHeader(PlanSortColumn::phrase);
    const QColor darkLow = paletteScoreLow(&table);
    ThemeScope::install(window.widget(), buildAppTheme(false, false));
    ASSERT_NE(paletteScoreLow(&table), darkLow);
    EXPECT_EQ(childNamed<QLabel>(rowOf(table, "alpha"), "planChance")->palette().color(QPalette::WindowText),
              paletteScoreLow(&table));
    EXPECT_EQ(table.shownPhrases(), (QStringList{"alpha", "bravo", "charlie", "delta"}));
}

TEST(PlanPhraseTable, NewValuesChangeTheRowsInPlace)
{
    const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1}};
    ThemedWindow window(true, false);
    PlanPhraseTable table(draftOf(fourPhrases()), evaluationOfFour(), columns, false, window.widget());
    ASSERT_TRUE(window.show(QSize(900, 400)));
    const QList<HoverRow *> rows = table.rows();
    const auto labelsOf = [&] {
        QHash<QString, QList<QLabel *>> labels;
        for (HoverRow *row : table.rows())
            labels.insert(row->property("phrase").toString(), row->findChildren<QLabel *>());
        return labels;
    };
    const QHash<QString, QList<QLabel *>> before = labelsOf();

    // Variant 1 now holds delta whole as well, and bravo's chance moved.
    DraftEvaluation moved = evaluationOfFour();
    moved.variants.at(QStringLiteral("v1")).coverage.places.insert(QStringLiteral("delta"), PhrasePlace::name);
    moved.chances[QStringLiteral("bravo")] = 0.6;
    table.setValues(draftOf(fourPhrases()), moved, columns, false);

    EXPECT_EQ(table.rows(), rows);
    EXPECT_EQ(labelsOf(), before);
    EXPECT_EQ(marksOf(rowOf(table, "delta")), (QStringList{QStringLiteral("\u25CB"), QStringLiteral("\u25CF")}));
    QLabel *chance = childNamed<QLabel>(rowOf(table, "bravo"), "planChance");
    EXPECT_EQ(chance->text(), QStringLiteral("60%"));
    EXPECT_EQ(chance->palette().color(QPalette::WindowText), scoreColour(&table, 60));

    // Another variant column: the same rows with a mark for it, and its header.
    const std::vector<VariantColumn> two{columns[0], {EDraftGoal::brand, QStringLiteral("v2"), 2}};
    table.setValues(draftOf(fourPhrases()), moved, two, false);
    EXPECT_EQ(table.rows(), rows);
    for (HoverRow *row : table.rows())
        EXPECT_EQ(marksOf(row).size(), 3) << row->property("phrase").toString().toStdString();
    QStringList headers;
    for (const QLabel *label : table.body()->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("1") || label->text() == QStringLiteral("2"))
            headers.append(label->text());
    EXPECT_EQ(headers, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    table.setValues(draftOf(fourPhrases()), moved, columns, false);
    EXPECT_EQ(marksOf(rowOf(table, "bravo")).size(), 2);
}
