// The store suggestions dialog for the open app: its market menu asks the same text in
// the market picked, with that market's tracked phrases, and the hints chosen are added
// to the real file in the market shown, proof confirmed.
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/pending_result.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/store_hints_panel.h"
#include "tests/app/ui/keywords/row_services_fixture.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The store stand-in: every request waits until the test answers it.
struct Store
{
    struct Request
    {
        QString query;
        QString market;
        PendingResult<QStringList> answer;
    };
    QList<Request> requests;

    std::function<QCoro::Task<QStringList>(QString, QString)> fetch()
    {
        return [this](QString query, QString market) {
            requests.append({query, market, {}});
            return waitFor(requests.back().answer);
        };
    }
    static QCoro::Task<QStringList> waitFor(PendingResult<QStringList> answer)
    {
        std::optional<QStringList> hints = co_await answer;
        co_return hints.value_or(QStringList{});
    }
};

} // namespace

TEST(StoreHintsDialog, TheMarketMenuAsksAgainAndTheChosenHintsAreAddedThere)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(900, 760)));
    f.app.markets = {"us", "jp"};
    const std::vector<TrackedKeyword> tracked = {storedKeyword("u1", "a", "us", "recipe book"),
                                                 storedKeyword("j1", "a", "jp", "料理 アプリ")};
    f.db.seed(tracked);
    Store store;
    KeywordRowServices services = f.services();
    services.fetchHints = store.fetch();
    services.rows = [&] { return rowsOf(tracked); };

    const auto done = started(showStoreHintsDialog(f.window.widget(), services, "us"));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    auto *panel = layer->findChild<StoreHintsPanel *>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->marketChoice(), nullptr);
    EXPECT_EQ(panel->marketChoice()->label(), QString::fromUtf8("🇺🇸  United States"));
    // The menu sits beside the field, on its line.
    const QRect field(panel->field()->mapTo(panel, QPoint(0, 0)), panel->field()->size());
    const QRect menuBox(panel->marketChoice()->mapTo(panel, QPoint(0, 0)), panel->marketChoice()->size());
    EXPECT_GT(menuBox.left(), field.right());
    EXPECT_LT(std::abs(menuBox.center().y() - field.center().y()), 3);

    // One request half a second after the last key, on the app's clock.
    for (const char *key : {"r", "e", "c", "i", "p", "e"}) {
        QTest::keyClicks(panel->field(), key);
        f.window.advance(120);
    }
    f.window.advance(379);
    EXPECT_TRUE(store.requests.isEmpty());
    f.window.advance(1);
    ASSERT_EQ(store.requests.size(), 1);
    EXPECT_EQ(store.requests[0].query, "recipe");
    EXPECT_EQ(store.requests[0].market, "us");

    // Japan from the menu: the hints and choice go, the text is asked there at once.
    f.click(panel->marketChoice());
    MenuLayer *menu = nullptr;
    ASSERT_TRUE(f.spinUntil([&] { return (menu = MenuLayer::openIn(f.window.widget())) != nullptr; }));
    const auto entries = menu->body()->rows();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1]->entry().text, QString::fromUtf8("🇯🇵  Japan"));
    f.click(entries[1]);
    ASSERT_TRUE(f.spinUntil([&] { return store.requests.size() == 2; }));
    EXPECT_EQ(store.requests[1].query, "recipe");
    EXPECT_EQ(store.requests[1].market, "jp");
    EXPECT_EQ(panel->marketCode(), "jp");
    EXPECT_EQ(panel->marketChoice()->label(), QString::fromUtf8("🇯🇵  Japan"));
    // The answer for the United States comes late: dropped.
    store.requests[0].answer.finish(QStringList{"recipe book", "recipes"});
    store.requests[1].answer.finish(QStringList{"料理  アプリ", "レシピ", "献立"});
    ASSERT_TRUE(f.spinUntil([&] { return panel->hintBoxes().size() == 3; }));
    const auto boxes = panel->hintBoxes();
    EXPECT_FALSE(boxes[0]->isEnabled()); // tracked in Japan, in other spacing
    f.click(boxes[2]);
    f.click(boxes[1]);
    saveShot(f.window.grab(), "store_hints_dialog");
    auto *add = layer->findChild<PillButton *>("addButton");
    EXPECT_EQ(add->text(), "Add 2 phrases");
    f.click(add);
    ASSERT_TRUE(f.spinUntil([&] { return *done && !f.shown.empty(); }));

    EXPECT_EQ(f.shown[0], (Notice{NoticeKind::success, "Added: 2. Scan to measure them.", NoticeLength::shortTime}));
    EXPECT_EQ(pythonRows(f.db.path,
                         "SELECT market_code, phrase, proof, origin FROM d_b_keyword_items "
                         "WHERE uid NOT IN ('u1', 'j1') ORDER BY rowid"),
              nlohmann::json::parse(R"([
                  {"market_code": "jp", "phrase": "献立", "proof": "confirmed", "origin": "typed"},
                  {"market_code": "jp", "phrase": "レシピ", "proof": "confirmed", "origin": "typed"}])"));

    // Hints every one of which is tracked already.
    f.shown.clear();
    await(addChosenHints(services, {"recipe book"}, "us"));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0], (Notice{NoticeKind::plain, "These keywords are tracked already.", NoticeLength::shortTime}));
}

TEST(StoreHintsDialog, AnAppOfOneMarketHasNoMarketMenu)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(900, 760)));
    f.app.markets = {"gp-de"};
    Store store;
    KeywordRowServices services = f.services();
    services.fetchHints = store.fetch();
    const auto done = started(showStoreHintsDialog(f.window.widget(), services, "gp-de"));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    auto *panel = layer->findChild<StoreHintsPanel *>();
    EXPECT_EQ(panel->marketChoice(), nullptr);
    EXPECT_TRUE(panel->findChildren<DropdownPill *>().isEmpty());
    f.click(layer->findChild<PillButton *>("closeButton"));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(pythonRows(f.db.path, "SELECT count(*) AS n FROM d_b_keyword_items")[0]["n"], 0);
}
