#pragma once
// The charts tab as the composition makes it, in a themed window over the real container:
// the chart read on the days given, the cards stored, the competitors followed.
#include "tests/app/ui/charts/charts_world.h"

#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/charts/charts_page.h"
#include "app/ui/charts/charts_tab_rows.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::test {

inline AppCard namedCard(const QString &id, const QString &name)
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.developer = QStringLiteral("Maker of ") + id;
    card.ratings = 1200;
    card.stars = 4.5;
    return card;
}

struct ChartsTabWindow : ::testing::Test
{
    // Each reading ranks the chart's apps on a day, the last today; "own" is the open app's
    // store id. Gives the board once it lists the last reading.
    ChartBoardList *open(const ChartRef &chart, const std::vector<QStringList> &readings,
                         const std::vector<AppCard> &cards, const QStringList &followed, bool dark = false,
                         QSize size = QSize(1280, 860))
    {
        if (app.id.isEmpty())
            app = world.addApp(QStringLiteral("a1"), {chart.category}, {chart.marketCode});
        for (const QString &id : followed)
            world.follow(app.id, id);
        for (size_t i = 0; i < readings.size(); ++i)
            world.storeReading(chart, int(readings.size() - 1 - i), readings[i]);
        world.storeNamedCards(chart.marketCode, cards);
        return show(chart, int(readings.back().size()), dark, size);
    }

    // The tab of the app as stored, in a new window.
    ChartBoardList *show(const ChartRef &chart, int boardRows, bool dark = false, QSize size = QSize(1280, 860))
    {
        window.reset();
        currentServices().set(world.container);
        workspace = world.openWorkspace(app);
        workspace->setAllMarkets(allMarkets);
        window = std::make_unique<ThemedWindow>(dark, false);
        auto *column = new QVBoxLayout(window->widget());
        column->setContentsMargins(0, 0, 0, 0);
        page = qobject_cast<ChartsPage *>(makeChartsPage(*world.container, *workspace));
        column->addWidget(page);
        EXPECT_TRUE(window->show(size));
        page->controller().selectChart(chart);
        EXPECT_TRUE(spinUntil([&] {
            world.deliverAnnouncements();
            return page->boardPanel() && page->boardPanel()->list()->rowCount() == boardRows;
        }));
        return page->boardPanel() ? page->boardPanel()->list() : nullptr;
    }

    void TearDown() override
    {
        window.reset();
        currentServices().set(nullptr);
    }

    ChartsWorld world;
    // Stored before `open` or `show` when the test needs other categories or markets.
    TrackedApp app;
    bool allMarkets = false;
    std::shared_ptr<WorkspaceController> workspace;
    std::unique_ptr<ThemedWindow> window;
    ChartsPage *page = nullptr;
};

} // namespace quorvel::test
