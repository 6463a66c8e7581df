// The multi-select dialog of markets in a themed window, driven by real clicks on its rows
// and buttons: codes outside the list ignored, select-all and clear-all, the confirm count,
// the result in the list's order rather than the order of ticking.
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/store_widgets/market_multi_select_dialog.h"
#include "app/ui/store_widgets/market_row.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

bool spinUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

template <typename T>
std::shared_ptr<std::optional<std::optional<T>>> collect(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    [](QCoro::Task<std::optional<T>> inner,
       std::shared_ptr<std::optional<std::optional<T>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(inner);
    }(std::move(task), out);
    return out;
}

} // namespace

TEST(MarketMultiSelectDialog, TicksSomeOrAllAndGivesThemInTheListsOrder)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(900, 700)));
    // "fr" is not in the list: ignored, and not counted.
    auto answer = collect(showMarketMultiSelect(window.widget(), {"us", "de", "jp"}, {"jp", "fr", "jp"}, "Add to"));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->panelWidth(), 400);
    EXPECT_EQ(layer->dialog()->panelHeight(), std::optional<int>(480));
    EXPECT_EQ(layer->dialog()->title(), "Add to");
    auto *confirm = layer->findChild<PillButton *>("confirmButton");
    auto *all = layer->findChild<PillButton *>("allButton");
    ASSERT_TRUE(confirm && all);
    EXPECT_EQ(confirm->text(), "Choose (1)");
    EXPECT_EQ(all->text(), "Select all");
    auto *jp = layer->findChild<MarketRow *>("row:jp");
    ASSERT_NE(jp, nullptr);
    EXPECT_TRUE(jp->isTicked());

    // Every item ticked: the top button clears all and confirm is off.
    click(all);
    EXPECT_EQ(confirm->text(), "Choose (3)");
    EXPECT_EQ(all->text(), "Clear");
    click(all);
    EXPECT_EQ(confirm->text(), "Choose (0)");
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(jp->isTicked());

    // Ticked jp, then us: the result follows the list.
    click(layer->findChild<MarketRow *>("row:jp")->box());
    click(layer->findChild<MarketRow *>("row:us")->box());
    EXPECT_EQ(confirm->text(), "Choose (2)");
    EXPECT_TRUE(confirm->isEnabled());
    click(confirm);
    ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(answer->value(), std::optional<QStringList>(QStringList({"us", "jp"})));

    // Cancel gives none.
    ASSERT_TRUE(spinUntil([&] { return !DialogLayer::openIn(window.widget()); }));
    auto cancelled = collect(showMarketMultiSelect(window.widget(), {"us"}, {}, "Add to"));
    layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    click(layer->findChild<PillButton *>("cancelButton"));
    ASSERT_TRUE(spinUntil([&] { return cancelled->has_value(); }));
    EXPECT_EQ(cancelled->value(), std::nullopt);
}
