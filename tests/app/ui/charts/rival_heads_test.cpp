// The heads of the app columns in "Against competitors", in a themed window over the real
// container: the open app's icon ringed in the high-score colour, each competitor's icon
// in a head that a real click opens into its card menu (its name, unfollow, order by its
// places), and that order taken when picked. Pixel probes and real input.
#include "tests/app/ui/charts/charts_window.h"

#include "app/keywords/rivals/rival_charts_state.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/rival_charts_panel.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/rivals/rival_head.h"
#include "tests/app/ui/controls/menu_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};

struct CompetitorHeads : ChartsTabWindow
{
    RivalChartsTable *table()
    {
        RivalChartsTable *shown = nullptr;
        spinUntil([&] {
            world.deliverAnnouncements();
            shown = page->rivalsPanel() ? page->rivalsPanel()->table() : nullptr;
            return shown && shown->isVisible() && !shown->headMenus().isEmpty() &&
                shown->headMenus().front()->isVisible();
        });
        return shown;
    }
};

} // namespace

TEST_F(CompetitorHeads, TheOpenAppsIconIsRingedAndACompetitorsHeadOpensItsCardMenu)
{
    open(usFree, {{"r1", "own", "r2"}},
         {namedCard("own", QStringLiteral("Own app")), namedCard("r1", QStringLiteral("First rival")),
          namedCard("r2", QStringLiteral("Second rival"))},
         {QStringLiteral("r1"), QStringLiteral("r2")});
    RivalChartsTable *shown = table();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->headMenus().size(), 2);
    // The own head's ring, at the top of its square.
    const QRect ownSquare = rivalHeadSquare(shown->cellRect(0, 0).adjusted(3, 6, -3, -6));
    EXPECT_TRUE(nearColour(window->pixelOf(shown, QPoint(ownSquare.center().x(), ownSquare.top() + 1)),
                           paletteScoreHigh(shown).rgb(), 6));
    // A competitor's head has none: its square's top is the row's ground.
    AppCardMenu *first = shown->headMenus().front();
    auto *face = qobject_cast<RivalHead *>(first->child());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->card().id, QStringLiteral("r1"));
    EXPECT_FALSE(face->isRinged());
    EXPECT_FALSE(
        nearColour(window->pixelOf(face, QPoint(face->squareRect().center().x(), face->squareRect().top() + 1)),
                   paletteScoreHigh(shown).rgb(), 40));
    // The head stands in its column, under the row's top.
    const QRect column = shown->cellRect(0, 1);
    EXPECT_TRUE(column.contains(first->geometry())) << first->geometry().x() << "," << first->geometry().y();
    // The competitor as followed, named as its stored row names it.
    EXPECT_TRUE(first->inputs().tooltip.startsWith(QStringLiteral("Rival r1\n")));
    saveShot(window->grab(), QStringLiteral("competitor_heads"));

    ASSERT_TRUE(clickInWindowOnceShown(first));
    ASSERT_TRUE(spinUntil([&] { return !openMenuLines(window->widget()).isEmpty(); }));
    const auto &translations = texts::currentTranslations();
    const QStringList lines = openMenuLines(window->widget());
    EXPECT_EQ(lines.value(0), QStringLiteral("Rival r1"));
    EXPECT_TRUE(lines.contains(translations.common().unfollow())) << lines.join(", ").toStdString();
    saveShot(window->grab(), QStringLiteral("competitor_head_menu"));
    MenuEntryRow *order = openMenuLine(window->widget(), translations.rivals().sortByPlace());
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(clickInWindowOnceShown(order));
    RivalChartsState *state = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        state = page->rivalsPanel() ? &page->rivalsPanel()->state() : nullptr;
        return state && state->sortColumn.value() == QStringLiteral("r1");
    }));
    // The head shows the order it gives.
    RivalChartsTable *after = table();
    ASSERT_NE(after, nullptr);
    auto *ordered = qobject_cast<RivalHead *>(after->headMenus().front()->child());
    ASSERT_NE(ordered, nullptr);
    EXPECT_TRUE(ordered->order().has_value());
}
