// The phrase history dialog around its panel: an idea's history without rank, the
// phrase and its market above it, the close button, and a fresh load only when the
// keyword's own row changed among the workspace's new rows.
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/pending_result.h"
#include "app/ui/keywords/phrase_history_dialog.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;
using quorvel::test::ThemedWindow;

namespace {

using Points = std::vector<HistoryPoint>;

// Every load waits until the test answers it, and keeps the row it was asked for.
struct Loads
{
    // Both lists grow by one entry per load, so one index names the same load in each: rows[2] is
    // the keyword that pending[2] answers for.
    QList<PendingResult<Points>> pending;
    QList<KeywordRow> rows;

    // The returned function captures this object's address, so the object has to be alive whenever
    // the dialog asks for a load.
    PhraseHistoryBody::Load load()
    {
        return [this](KeywordRow row) {
            rows.append(row);
            pending.append(PendingResult<Points>());
            // The list keeps one handle and the coroutine gets a copy. Finishing the entry in the
            // list answers the waiting coroutine, which is how a test decides when, and in what
            // order, loads come back.
            return waitFor(pending.back());
        };
    }
    // The answer is taken by value, so it lives in the coroutine's frame. A reference into the
    // list could dangle once a later load is appended and the list moves its storage.
    static QCoro::Task<std::optional<Points>> waitFor(PendingResult<Points> answer) { co_return co_await answer; }
};

// Finishing an answer may resume waiting code through queued events, and those may queue more. A
// few rounds of the event loop let such a chain run out before the test looks at the result.
void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(PhraseHistoryDialog, AnIdeasHistoryOpensOnVolumeWithoutRankAndCloses)
{
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(1100, 720)));
    Loads loads;
    KeywordRow row = keywordRow("k1", "meal planner", "us");
    // The row is an idea and no metric is asked for, so the panel settles on volume and offers two
    // tabs.
    auto *body = new PhraseHistoryBody(row, true, std::nullopt, loads.load());
    DialogLayer *layer = buildPhraseHistoryDialog(window.widget(), body);
    // The handle is taken before the dialog opens, so the last check can ask for the outcome
    // without touching the layer after it was closed.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    window.advance(300);

    EXPECT_EQ(layer->dialog()->title(), "meal planner");
    EXPECT_EQ(body->marketText(), QString::fromUtf8("🇺🇸  United States"));
    EXPECT_EQ(layer->panelRect().width(), 920);
    EXPECT_EQ(layer->panelRect().height(), 560);
    EXPECT_EQ(body->panel()->metric(), HistoryMetric::volume);
    EXPECT_EQ(body->panel()->choice()->tabs().size(), 2);
    ASSERT_EQ(loads.rows.size(), 1);
    // A point holds day, rank, volume and difficulty, so an idea's point leaves the second value
    // empty and volume draws the 30.
    loads.pending[0].finish(Points{{"2026-03-05", std::nullopt, 30, 50}});
    spin();
    ASSERT_NE(body->panel()->sparkline(), nullptr);
    // The close button stands at the end of the header, above the chart.
    const QRect close(body->closeButton()->mapTo(body, QPoint(0, 0)), body->closeButton()->size());
    EXPECT_EQ(body->closeButton()->side(), 30);
    // QRect::right() is left + width - 1, so a button flush with the edge would give width - 1.
    // The bound leaves room for a margin of up to 38 px.
    EXPECT_GT(close.right(), body->width() - 40);
    EXPECT_LT(close.bottom(), body->panel()->mapTo(body, QPoint(0, 0)).y());

    window.advance(300);
    quorvel::test::saveShot(window.grab(), "phrase_history_dialog");
    QTest::mouseClick(body->closeButton(), Qt::LeftButton, {}, body->closeButton()->rect().center());
    spin();
    EXPECT_TRUE(result.isFinished());
}

TEST(PhraseHistoryDialog, LoadsAgainOnlyWhenItsRowChanged)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(1100, 720)));
    KeywordWorkspace workspace;
    KeywordTable table;
    table.app.markets = {"us", "de"};
    KeywordRow mine = keywordRow("k1", "meal planner", "us");
    // The same row goes into the table and to the dialog, so the dialog's row and the workspace's
    // are equal at the start and the first republished table gives no reason to load.
    mine.editSearch().rank = 9;
    table.rows = {mine, keywordRow("k2", "essensplan", "de")};
    workspace.setTable(table);
    workspace.recomputeNow();

    Loads loads;
    auto done = std::make_shared<bool>(false);
    // The coroutine lambda takes the task and the flag as parameters instead of capturing them.
    // The closure dies at the end of this statement while the coroutine is still suspended;
    // parameters live on in its frame, captures would not.
    [](QCoro::Task<void> task, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await std::move(task);
        *flag = true;
    }(showPhraseHistoryDialog(window.widget(), &workspace, mine, false, loads.load()), done);
    // No events are processed before this check: the first load is asked for before the call above
    // returns.
    ASSERT_EQ(loads.rows.size(), 1);
    auto *body = window.widget()->findChild<PhraseHistoryBody *>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->panel()->metric(), HistoryMetric::rank);

    struct Step
    {
        const char *name;
        std::function<void(KeywordTable &)> change;
        // The total of loads since the dialog opened, not the number this step adds; the opening
        // load is already the 1.
        int loads;
    };
    const std::vector<Step> steps = {
        {"another keyword changed", [](KeywordTable &t) { t.rows[1].editSearch().rank = 3; }, 1},
        {"the same row again", [](KeywordTable &) {}, 1},
        {"its rank changed", [](KeywordTable &t) { t.rows[0].editSearch().rank = 4; }, 2},
        {"its note changed", [](KeywordTable &t) { t.rows[0].keyword.note = "later"; }, 3},
        {"it left the rows", [](KeywordTable &t) { t.rows.erase(t.rows.begin()); }, 3},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // The steps edit one table in turn and their changes add up: when the note changes, the
        // rank is still the 4 of the step before. Losing the row keeps the total at 3, as there is
        // no new row to load for.
        step.change(table);
        workspace.setTable(table);
        workspace.recomputeNow();
        EXPECT_EQ(loads.rows.size(), step.loads);
    }
    // Index 0 is the opening load, so 1 is the load after the rank change and 2 the one after the
    // note change. Each was asked for with the new row, not the one the dialog opened with.
    EXPECT_EQ(loads.rows[1].rank(), std::optional<int>(4));
    EXPECT_EQ(loads.rows[2].keyword.note, "later");

    // The newest load wins over an older one answered after it.
    loads.pending[2].finish(Points{{"2026-03-06", 4, 30, 50}});
    // This older answer has two points and the newer one has one, so the count alone tells which
    // of them the panel kept.
    loads.pending[1].finish(Points{{"2026-03-01", 9, 30, 50}, {"2026-03-02", 8, 30, 50}});
    spin();
    ASSERT_TRUE(body->panel()->points().has_value());
    EXPECT_EQ(body->panel()->points()->size(), 1u);
    // Escape goes to the open layer and closes it, which ends the awaited task and lets the
    // wrapper above set its flag.
    QTest::keyClick(DialogLayer::openIn(window.widget()), Qt::Key_Escape);
    spin();
    EXPECT_TRUE(*done);
}
