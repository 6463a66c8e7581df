// The store suggestions panel: one request 500 ms after the last key on the app's clock, a
// late answer of an earlier search dropped, failures shown, tracked hints matched in
// any spacing or case.
#include "app/ui/core/animation.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/store_hints_panel.h"
#include "app/ui/core/pending_result.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

// The store stand-in: every request waits until the test answers it.
struct Store
{
    // Each request carries its own answer, so a test can finish them in any order, or leave one
    // unfinished.
    struct Request
    {
        QString query;
        QString market;
        PendingResult<QStringList> answer;
    };
    QList<Request> requests;

    // The lambda holds a plain pointer to this Store, so the Store must be alive whenever the
    // panel asks.
    StoreHintsPanel::Fetch fetch()
    {
        return [this](QString query, QString market) {
            // The request is listed before the wait starts, so requests.size() has already grown
            // when the panel's call returns, with no event loop pass needed.
            requests.append({query, market, {}});
            return waitFor(requests.back().answer);
        };
    }
    // The answer is taken by value, so the waiting coroutine keeps its own handle. A reference
    // into requests could dangle once another append makes the list reallocate.
    static QCoro::Task<QStringList> waitFor(PendingResult<QStringList> answer)
    {
        std::optional<QStringList> hints = co_await answer;
        // Finishing with nullopt stands for a failed request and becomes an exception, whose text
        // the panel shows. An empty list is not a failure and is returned as an ordinary answer.
        if (!hints)
            throw std::runtime_error("The store did not answer");
        co_return *hints;
    }
};

// Runs a fixed five passes of the event loop, enough for a search resumed by finish() to complete.
// It checks no condition and does not move the window's clock, so the 500 ms wait has to be passed
// with advance().
void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(StoreHints, OneRequestHalfASecondAfterTheLastKeyAndLateAnswersDropped)
{
    ThemedWindow window(true, false);
    Store store;
    // The tracked phrase goes in through hintForm, from text with capitals and a double space; the
    // differently spelled answers below must still match it.
    auto *panel = new StoreHintsPanel("us", {hintForm("Recipe  Book")}, store.fetch(), window.widget());
    panel->setGeometry(0, 0, 400, 400);
    ASSERT_TRUE(window.show(QSize(420, 420)));
    EXPECT_EQ(panel->stateText(),
              "What the store's search box suggests for these words, in the store's order: phrases people really "
              "search for.");

    panel->field()->setFocus();
    for (const char *key : {"r", "e", "c"}) {
        QTest::keyClicks(panel->field(), key);
        window.advance(300); // each key comes before the wait is over
    }
    // The keys came at 0, 300 and 600 ms and the clock now stands at 900. A wait counted from the
    // first key would have ended at 500, so this shows that each key starts the wait again.
    EXPECT_TRUE(store.requests.isEmpty());
    // 300 ms have passed since the last key, so this makes 499, one short of the limit.
    window.advance(199);
    EXPECT_TRUE(store.requests.isEmpty());
    window.advance(1);
    ASSERT_EQ(store.requests.size(), 1);
    EXPECT_EQ(store.requests[0].query, "rec");
    EXPECT_EQ(store.requests[0].market, "us");
    EXPECT_TRUE(panel->isSearching());
    window.advance(2000);
    EXPECT_EQ(store.requests.size(), 1); // the wait ran once

    // A second search while the first is out; its answer comes first, the first's late.
    QTest::keyClicks(panel->field(), "i");
    // The clock is not advanced after the "i", so this request can come only from Return.
    QTest::keyClick(panel->field(), Qt::Key_Return); // at once
    ASSERT_EQ(store.requests.size(), 2);
    EXPECT_EQ(store.requests[1].query, "reci");
    // The newer search is answered first. Two of its three hints are the same phrase in different
    // spelling, and the panel keeps both: the size below is 3, not 2.
    store.requests[1].answer.finish(QStringList{"recipe book", "Recipe   BOOK ", "recipes"});
    spin();
    // The first request is still unanswered here, so the searching state follows the newest
    // search, not the number of requests out.
    EXPECT_FALSE(panel->isSearching());
    ASSERT_TRUE(panel->hints().has_value());
    EXPECT_EQ(panel->hints()->size(), 3);
    store.requests[0].answer.finish(QStringList{"late"});
    spin();
    EXPECT_EQ(panel->hints()->size(), 3);
    EXPECT_FALSE(panel->hints()->contains("late"));

    // Tracked in any spacing or case: ticked and not to be changed.
    const auto boxes = panel->hintBoxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_TRUE(panel->isTracked("Recipe   BOOK "));
    EXPECT_FALSE(boxes[0]->isEnabled());
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[1]->isEnabled());
    EXPECT_TRUE(boxes[2]->isEnabled());
    // The click goes 8 pixels from the left edge at mid-height, so it lands on the tick end of the
    // box however wide the box is laid out.
    QTest::mouseClick(boxes[2], Qt::LeftButton, {}, QPoint(8, boxes[2]->height() / 2));
    // The two tracked boxes are ticked as well, yet chosen() leaves them out: it holds what was
    // picked here, not every ticked box.
    EXPECT_EQ(panel->chosen(), QStringList({"recipes"}));
}

TEST(StoreHints, FailureShowsItsTextAndEmptyQueryAsksNothing)
{
    ThemedWindow window(true, false);
    Store store;
    auto *panel = new StoreHintsPanel("jp", {}, store.fetch(), window.widget());
    ASSERT_TRUE(window.show(QSize(420, 420)));
    // Text of spaces alone counts as empty on both paths: neither the 600 ms that pass nor Return
    // sends a request.
    QTest::keyClicks(panel->field(), "   ");
    window.advance(600);
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_TRUE(store.requests.isEmpty());

    panel->field()->setText("料理");
    QTest::keyClick(panel->field(), Qt::Key_Return);
    ASSERT_EQ(store.requests.size(), 1);
    EXPECT_EQ(store.requests[0].query, "料理");
    // nullopt makes waitFor throw, and the exception's text must reach both error() and
    // stateText().
    store.requests[0].answer.finish(std::nullopt);
    spin();
    EXPECT_FALSE(panel->isSearching());
    EXPECT_EQ(panel->error(), std::optional<QString>("The store did not answer"));
    EXPECT_EQ(panel->stateText(), "The store did not answer");

    // The text has not changed since the failure, so Return has to ask again even for the same
    // words.
    QTest::keyClick(panel->field(), Qt::Key_Return);
    ASSERT_EQ(store.requests.size(), 2);
    EXPECT_EQ(panel->error(), std::nullopt); // a new search clears it
    // An answer with no hints gets a message of its own and must not look like the failure above.
    store.requests[1].answer.finish(QStringList{});
    spin();
    EXPECT_EQ(panel->stateText(), "The store suggests nothing: nobody starts a search with these words.");
}

TEST(StoreHints, AnAnswerAfterThePanelClosedIsDropped)
{
    ThemedWindow window(true, false);
    Store store;
    auto *panel = new StoreHintsPanel("us", {}, store.fetch(), window.widget());
    ASSERT_TRUE(window.show(QSize(420, 420)));
    panel->field()->setText("timer");
    QTest::keyClick(panel->field(), Qt::Key_Return);
    ASSERT_EQ(store.requests.size(), 1);
    // The panel goes while its search is still waiting. The pending answer belongs to the store,
    // so it can be finished afterwards and resume a search whose panel no longer exists.
    delete panel;
    store.requests[0].answer.finish(QStringList{"timer app"});
    spin(); // the search resumes and finds its panel gone (the sanitizer sees any use)
    EXPECT_TRUE(window.widget()->findChildren<StoreHintsPanel *>().isEmpty());
    EXPECT_EQ(store.requests.size(), 1);
}

TEST(StoreHints, TheDialogAddsTheChosenHintsInTheOrderChosen)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(800, 700)));
    Store store;
    auto *panel = new StoreHintsPanel("us", {}, store.fetch());
    DialogLayer *layer = buildStoreHintsDialog(window.widget(), panel);
    // The test keeps its own handle on the result, taken before the dialog opens, so it can ask
    // isFinished() without going through the layer after the click on the add button.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    auto *add = layer->findChild<PillButton *>("addButton");
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(add->text(), "Add 0 phrases");

    panel->field()->setText("diet");
    QTest::keyClick(panel->field(), Qt::Key_Return);
    ASSERT_EQ(store.requests.size(), 1);
    store.requests[0].answer.finish(QStringList{"diet plan", "Diet  Tracker", "diet app"});
    spin();
    const auto boxes = panel->hintBoxes();
    ASSERT_EQ(boxes.size(), 3);
    // The third box is clicked before the second, so the order chosen differs from the store's
    // order and the last check can tell them apart.
    QTest::mouseClick(boxes[2], Qt::LeftButton, {}, QPoint(8, boxes[2]->height() / 2));
    QTest::mouseClick(boxes[1], Qt::LeftButton, {}, QPoint(8, boxes[1]->height() / 2));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(add->text(), "Add 2 phrases");
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // Waits in real time, at most 50 times 5 ms, and stops as soon as the result is there; the
    // assertion after it catches a dialog that never finished.
    for (int i = 0; i < 50 && !result.isFinished(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(result.isFinished());
    // "Diet  Tracker" comes back in lower case with one space: chosen() gives the normalised
    // phrase, not the store's spelling.
    EXPECT_EQ(panel->chosen(), QStringList({"diet app", "diet tracker"}));
}
