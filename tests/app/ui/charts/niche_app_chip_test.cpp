// The chip of one store app: its detail line by the store's measure of an app many people
// use, and, in "Against competitors", the chips of the competitors of other categories:
// icon and name on a pill in a themed window, a real click opening the app's card menu.
#include "tests/app/ui/charts/charts_window.h"

#include "app/core/db/rivals_store.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/rival_charts_panel.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/rivals/niche_app_chip.h"
#include "tests/app/ui/controls/menu_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"

#include <QScrollArea>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Checks the chip of a store app at two levels: its detail line as a plain function of card and
// market, and the chip itself as laid out, drawn and clicked in a themed window. The window tests
// share one order of work. The app, its rivals and a reading are stored first, with r2 moved to
// another category, then the tab is shown and polled until exactly one apart chip is visible. What
// follows is read from the live widgets: geometry, pixels, drawn labels and menu lines.
const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};

// Stars and installs are optional so that "not known" stays apart from zero: null stars leave the
// rating out of the expected line, while 0.0 stars still put one in.
AppCard cardOf(std::optional<double> stars, qint64 ratings, std::optional<qint64> installs)
{
    AppCard card;
    card.id = QStringLiteral("com.example.notes");
    card.name = QStringLiteral("Notes");
    card.stars = stars;
    card.ratings = ratings;
    card.installs = installs;
    return card;
}

} // namespace

TEST(NicheAppDetail, TheLowRatingMarkFollowsTheStoresMeasureOfAWidelyUsedApp)
{
    const auto &translations = texts::currentTranslations();
    struct Case
    {
        const char *market;
        AppCard card;
        bool marked;
    };
    // Each pair straddles a limit. On gp-us 3.8 stars are marked with 250,000 installs despite 40
    // ratings, not with 50,000 installs and 40 ratings, but again once the ratings reach 6,000, so
    // either count is enough. On the App Store 3.9 is marked and 4.0 is not, and neither 0.0 nor
    // unknown stars count as a low rating. On rs-ru 1,000 ratings are enough and 999 are not.
    const Case cases[] = {
        {"gp-us", cardOf(3.8, 40, 250'000), true},        {"gp-us", cardOf(3.8, 40, 50'000), false},
        {"gp-us", cardOf(3.8, 6'000, 50'000), true},      {"us", cardOf(4.0, 90'000, std::nullopt), false},
        {"us", cardOf(0.0, 90'000, std::nullopt), false}, {"us", cardOf(std::nullopt, 90'000, std::nullopt), false},
        {"us", cardOf(3.9, 5'000, std::nullopt), true},   {"rs-ru", cardOf(3.5, 1'000, std::nullopt), true},
        {"rs-ru", cardOf(3.5, 999, std::nullopt), false},
    };
    for (const Case &c : cases) {
        const QString line = nicheAppDetailLine(c.card, QString::fromLatin1(c.market), translations);
        // The expected line is joined from the parts that exist, so an absent rating must leave no
        // doubled separator: null stars give name and size with one dot between them.
        QStringList parts{c.card.name, appSizeText(c.card, translations)};
        if (c.card.stars)
            parts << ratingText(*c.card.stars, translations);
        if (c.marked)
            parts << translations.rivals().unhappy();
        EXPECT_EQ(line, parts.join(QStringLiteral(" · "))) << c.market << " " << line.toStdString();
    }
}

struct ApartChips : ChartsTabWindow
{};

TEST_F(ApartChips, ACompetitorOfAnotherCategoryIsAChipThatOpensItsCardMenu)
{
    app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
    world.follow(app.id, QStringLiteral("r1"));
    world.follow(app.id, QStringLiteral("r2"));
    // The app is in 6000 and r2 now in 6017, which is what turns r2 into a chip while r1 stays a
    // competitor of the same category. The write is awaited before the tab opens, so its first
    // load already finds it.
    awaitTask(world.container->resolve<RivalsStore>().setRivalCategories(app.id, QStringLiteral("r2"),
                                                                         {QStringLiteral("6017")}));
    world.storeReading(usFree, 0, {"r1", "own"});
    show(usFree, 2);
    RivalChartsTable *table = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        // Panel and table are looked up anew on every turn, as both may still be null while the
        // page is being built.
        table = page->rivalsPanel() ? page->rivalsPanel()->table() : nullptr;
        return table && table->apartChips().size() == 1 && table->apartChips().front()->isVisible();
    }));
    NicheAppChip *chip = table->apartChips().front();
    // The grab and the click below need the chip inside the scroll area's viewport, not merely
    // visible as a widget.
    ASSERT_TRUE(scrolledIntoView(page->findChild<QScrollArea *>(QStringLiteral("chartsPlacesScroll")), chip));
    // Beside the caption, under the table's lines, inside its width.
    EXPECT_GE(chip->y(), table->lineRect(int(table->lines().size()) - 1).bottom());
    EXPECT_LE(chip->geometry().right(), table->width() - RivalChartsTable::sidePadding);
    EXPECT_LE(chip->face()->width(), 220 + 6 + 18 + 6 + 10 + 1);
    const QString label = chip->face()->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral("Rival r2 · "))) << label.toStdString();
    // Its pill and icon are drawn.
    const QImage shot = window->grab();
    // Both points lie at the same height, one 3 pixels inside the chip's left edge and one 4
    // pixels outside it, in window coordinates because the shot is of the whole window.
    const QPoint inside = chip->mapTo(window->widget(), QPoint(3, chip->height() / 2));
    const QPoint outside = chip->mapTo(window->widget(), QPoint(-4, chip->height() / 2));
    EXPECT_NE(shot.pixel(inside), shot.pixel(outside)) << "no pill under the chip";
    saveShot(shot, QStringLiteral("apart_chip"));

    ASSERT_TRUE(clickInWindowOnceShown(chip));
    ASSERT_TRUE(spinUntil([&] { return !openMenuLines(window->widget()).isEmpty(); }));
    const QStringList lines = openMenuLines(window->widget());
    EXPECT_NE(lines.value(0), QStringLiteral("Rival r2")) << "no name heading on a chip of the footer";
    EXPECT_TRUE(lines.contains(texts::currentTranslations().common().unfollow())) << lines.join(", ").toStdString();
    MenuEntryRow *unfollow = openMenuLine(window->widget(), texts::currentTranslations().common().unfollow());
    ASSERT_TRUE(clickInWindowOnceShown(unfollow));
    // Unfollowing reaches the workspace through an announcement, so the end state is polled
    // instead of read straight after the click.
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        return !workspace->isRivalOfOpenApp(QStringLiteral("r2"));
    }));
}

TEST_F(ApartChips, ANameNoChipCanHoldStaysWithinTheChipAndTheTable)
{
    // Ten thousand wide letters overflow any width, and the tail adds right-to-left text, an
    // emoji, an ampersand and markup, all of which must come through as plain characters.
    const QString huge = QString(10000, QLatin1Char('W')) + QStringLiteral(" שלום 😀 & <b>bold</b>");
    app = world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us")});
    world.follow(app.id, QStringLiteral("r1"));
    world.follow(app.id, QStringLiteral("r2"), huge);
    awaitTask(world.container->resolve<RivalsStore>().setRivalCategories(app.id, QStringLiteral("r2"),
                                                                         {QStringLiteral("6017")}));
    world.storeReading(usFree, 0, {"r1", "own"});
    show(usFree, 2, false, QSize(940, 860));
    RivalChartsTable *table = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        world.deliverAnnouncements();
        table = page->rivalsPanel() ? page->rivalsPanel()->table() : nullptr;
        // Waiting for the first hundred letters makes sure the chip measured below already carries
        // the long name.
        return table && table->apartChips().size() == 1 && table->apartChips().front()->isVisible() &&
            table->apartChips().front()->face()->text().startsWith(huge.left(100));
    }));
    NicheAppChip *chip = table->apartChips().front();
    page->findChild<QScrollArea *>(QStringLiteral("chartsPlacesScroll"))->ensureWidgetVisible(chip);
    window->grab();
    EXPECT_LE(chip->geometry().right(), table->width() - RivalChartsTable::sidePadding);
    ASSERT_EQ(chip->face()->drawnLabels().size(), 1u);
    const DrawnLabel &drawn = chip->face()->drawnLabels().front();
    EXPECT_LE(drawn.widest, drawn.box.width());
    EXPECT_LE(drawn.lines.size(), 2);
    // The name has to be cut in the drawing, on two lines at most, and yet be whole in the hint.
    EXPECT_FALSE(showsWholeText(drawn.lines, drawn.text));
    EXPECT_TRUE(drawn.tooltip.contains(drawn.text)) << "the whole name in its hint";
    // The table is as wide as its panel: the name widens nothing.
    EXPECT_EQ(table->width(), page->rivalsPanel()->width());
}
