/*
 * Checks that work tied to a window's first paint waits for that paint, runs once, and is dropped
 * if the window is destroyed first. Both tests use a window that counts its paint events and turn
 * the event loop themselves, so they decide when a queued paint can arrive.
 */
#include "runner/after_first_paint.h"

#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A window that counts its paints.
class CountingWindow : public QWidget
{
public:
    CountingWindow()
    {
        resize(200, 120);
        (void)winId();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

void settle()
{
    // Handling one event can post another, so a single pass could miss follow-up work.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(AfterFirstPaintTest, TheWorkRunsOnceAfterTheWindowIsPainted)
{
    CountingWindow window;
    std::vector<int> paintsAtRun;
    runner::runAfterFirstPaint(&window, [&] { paintsAtRun.push_back(window.paints); });
    settle();
    EXPECT_TRUE(paintsAtRun.empty()) << "the work ran before the window was shown";

    window.show();
    ASSERT_TRUE(spinUntil([&] { return !paintsAtRun.empty(); }));
    EXPECT_GE(paintsAtRun.front(), 1) << "the work ran before the first paint";
    // Later exposures do not run it again.
    const int paintsBefore = window.paints;
    window.hide();
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.paints > paintsBefore; }));
    settle();
    EXPECT_EQ(paintsAtRun.size(), 1u);
}

TEST(AfterFirstPaintTest, AWindowGoneBeforeItsPaintDropsTheWork)
{
    int runs = 0;
    {
        CountingWindow window;
        // The window is destroyed before the test turns the event loop again.
        runner::runAfterFirstPaint(&window, [&] { ++runs; });
        window.show();
    }
    settle();
    EXPECT_EQ(runs, 0);
}
