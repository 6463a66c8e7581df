// The drafts pieces together in one window per theme: the state before a draft, the plan
// table of a three-variant draft, an open folding block, the direction picker, the beta
// note and the notice without AI, probed for the page background, the card borders and
// the rows. With QUORVEL_SHOT_DIR set the window is saved to look at (under a real X
// server also as the screen shows it).
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/direction_picker.h"
#include "app/ui/drafts/draft_beta_note.h"
#include "app/ui/drafts/drafts_ahead.h"
#include "app/ui/drafts/goal_preview_card.h"
#include "app/ui/drafts/no_smart_ai_state.h"
#include "app/ui/drafts/phrase_plan_table.h"
#include "app/ui/drafts/responsive_card_grid.h"
#include "app/ui/drafts/titled_block.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A nullopt rank leaves the row without a position, so the data can hold ranked and unranked
// phrases side by side.
PhrasePlanRow phrase(const QString &text, int volume, int difficulty, std::optional<int> rank)
{
    PhrasePlanRow row;
    row.phrase = text;
    row.volume = volume;
    row.difficulty = difficulty;
    row.rank = rank;
    return row;
}

// Five phrases in falling volume, 72 down to 35. The test counts on five rows and on index 2 being
// "astronomy app", the phrase with the very low chance, so adding or moving a phrase means
// changing the probes below.
ListingDraft threeVariantDraft()
{
    ListingDraft draft;
    draft.appId = QStringLiteral("app-1");
    draft.marketCode = QStringLiteral("us");
    draft.evidence = {phrase("star map", 72, 55, 4), phrase("night sky", 64, 38, std::nullopt),
                      phrase("astronomy app", 58, 71, 23), phrase("constellations", 41, 30, 9),
                      phrase("planet finder", 35, 22, std::nullopt)};
    return draft;
}

// The phrase texts here are the keys that tie the coverage, the chances and the missing list to
// the draft's evidence, so they have to match it letter for letter. "astronomy app" is in no
// variant's coverage and is therefore the one listed as strongly missing.
DraftEvaluation threeVariantEvaluation()
{
    DraftEvaluation evaluation;
    ListingCoverage now;
    now.places.insert(QStringLiteral("star map"), PhrasePlace::name);
    now.places.insert(QStringLiteral("constellations"), PhrasePlace::field);
    evaluation.listingCoverage = now;
    const QList<QList<QPair<QString, PhrasePlace>>> holds = {
        {{"star map", PhrasePlace::name}, {"night sky", PhrasePlace::subtitle}},
        {{"night sky", PhrasePlace::name}, {"planet finder", PhrasePlace::lines}},
        {{"star map", PhrasePlace::name}, {"constellations", PhrasePlace::subtitle}}};
    // The keys come out as v1, v2 and v3, the same ids the test gives its columns; that is how a
    // column finds its assessment.
    for (int i = 0; i < holds.size(); ++i) {
        VariantAssessment assessment;
        for (const auto &[text, place] : holds[i])
            assessment.coverage.places.insert(text, place);
        evaluation.variants.emplace(QStringLiteral("v%1").arg(i + 1), assessment);
    }
    evaluation.strongMissing = {QStringLiteral("astronomy app")};
    // Chances are fractions of one: 0.42 is 42 percent, and 0.005 is half a percent, which the
    // test expects to read "1%" and not "0%".
    evaluation.chances = {{"star map", 1.0},
                          {"night sky", 0.42},
                          {"astronomy app", 0.005},
                          {"constellations", 1.0},
                          {"planet finder", 0.125}};
    return evaluation;
}

// Under a real X server, the screen as the X server shows it.
void importScreen(const QString &name)
{
    // Both conditions must hold: a folder to write to and the xcb platform, because offscreen
    // there is no X root window to capture.
    const QString folder = qEnvironmentVariable("QUORVEL_SHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // The call blocks until the tool has ended, so the test window is still up while the screen is
    // read. The exit code is not looked at, so a machine without the tool still runs the test.
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), QDir(folder).filePath(name + "_x.png")});
}

} // namespace

TEST(DraftsPlanScreen, ThePiecesInBothThemes)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        QWidget *page = window.widget();
        DraftsAheadInput input;
        StoreListing listing;
        listing.name = QStringLiteral("Star Chart: Night Sky");
        // The ampersand and the tags are not asserted on here; the saved picture shows how they
        // are drawn.
        listing.subtitle = QStringLiteral("Find planets & <b>stars</b>");
        listing.keywords = QStringLiteral("astronomy,constellations");
        // With a listing set, the grid starts with the listing's own card and the three goal cards
        // follow, four in all.
        input.listing = listing;
        input.heldCount = ListingHeldCount{5, 12};
        auto *ahead = new DraftsAhead(input, page);
        ahead->setGeometry(20, 20, 1340, 250);

        const std::vector<VariantColumn> columns{{EDraftGoal::reach, QStringLiteral("v1"), 1},
                                                 {EDraftGoal::top, QStringLiteral("v2"), 2},
                                                 {EDraftGoal::brand, QStringLiteral("v3"), 3}};
        auto *table = new PlanPhraseTable(threeVariantDraft(), threeVariantEvaluation(), columns, false, page);
        // The table gets exactly the height it asks for, and the block below is placed from that
        // height with a gap of 16.
        table->setGeometry(20, 300, 860, table->sizeHint().height());

        auto *block = new TitledBlock(
            QStringLiteral("What changes"),
            {new QLabel(QStringLiteral("+ night sky")), new QLabel(QStringLiteral("− star map"))}, std::nullopt, page);
        block->setGeometry(20, 300 + table->height() + 16, 400, 90);
        block->setOpen(true);
        // Opening is animated. Moving the clock on by twice its length puts the block in its final
        // state before anything is grabbed.
        window.advance(TitledBlock::openMilliseconds * 2);

        DirectionsReport report;
        report.directions = {IdeaDirection{.title = QStringLiteral("Backyard stargazers")}};
        auto *picker = new DirectionPicker(report, 0, {}, page);
        picker->setGeometry(920, 300, 440, 50);
        auto *beta = new DraftBetaNote(page);
        beta->setGeometry(920, 370, 440, 130);
        auto *noAi = new NoSmartAiState(page);
        noAi->setGeometry(920, 520, 440, 240);
        ASSERT_TRUE(window.show(QSize(1380, 800)));
        // The grid takes its columns from its width once laid out, so this waits. At 1340 wide,
        // (1340 + 12) / 312 gives 4, and there are four cards to fill them.
        ASSERT_TRUE(spinUntil([&] { return ahead->grid()->columns() == 4; }));

        // The page background in a blank corner, the cards' borders, rows every 42.
        EXPECT_TRUE(nearColour(window.pixelOf(page, QPointF(5, 790)), paletteBackground(page).rgb()));
        // Index 0 is the listing's card, so 1 is the first goal card. A missing card or one of
        // another type both end as null and stop at the next line.
        auto *card = qobject_cast<GoalPreviewCard *>(ahead->grid()->cards().value(1));
        ASSERT_NE(card, nullptr);
        // The point 0.5 lies in the outermost pixel column, where the border runs. Its colour may
        // be translucent, so the expected value is the border blended over the page.
        EXPECT_TRUE(nearColour(window.pixelOf(card, QPointF(0.5, card->height() / 2.0)),
                               over(paletteBorder(page).rgba(), paletteBackground(page).rgb()), 12));
        const PlanTableBody *body = table->body();
        ASSERT_EQ(body->rowCount(), 5);
        // From the top of row 0 to the top of row 4 are four row steps, 168 in all.
        EXPECT_EQ(body->mapTo(page, body->rowRect(4).topLeft()).y() - body->mapTo(page, body->rowRect(0).topLeft()).y(),
                  4 * 42);
        EXPECT_EQ(body->chanceText(2), QStringLiteral("1%"));
        EXPECT_EQ(body->chanceColour(2), paletteScoreLow(page));
        // The low chance drawn in its colour where it stands.
        const QImage shot = window.grab();
        // The rectangle is in the body's own coordinates, while the grabbed image covers the whole
        // window.
        const QRect chance = body->chanceRect(2);
        bool low = false;
        // Text covers only some of the rectangle's pixels, so one match is enough and both loops
        // stop at it.
        for (int x = chance.left(); x <= chance.right() && !low; ++x)
            for (int y = chance.top(); y <= chance.bottom() && !low; ++y) {
                // The image is in device pixels: at a ratio of 2, the point (100, 50) is read at
                // (200, 100).
                const QPoint at = body->mapTo(page, QPoint(x, y)) * shot.devicePixelRatio();
                low = nearColour(shot.pixel(at), paletteScoreLow(page).rgb(), 20);
            }
        EXPECT_TRUE(low) << "the low chance's colour";

        // One name per theme, so the second pass does not overwrite the picture of the first.
        const QString name = dark ? QStringLiteral("drafts_plan_dark") : QStringLiteral("drafts_plan_light");
        saveShot(shot, name);
        importScreen(name);
    }
}
