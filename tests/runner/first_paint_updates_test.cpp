#include "runner/first_paint_updates.h"

#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A square that counts its paints.
class CountingSquare : public QWidget
{
public:
    CountingSquare() { setMinimumSize(40, 40); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

struct CountedWindow
{
    explicit CountedWindow(bool dropping)
    {
        auto *grid = new QGridLayout(&window);
        for (int i = 0; i < 6; ++i) {
            squares.push_back(new CountingSquare);
            grid->addWidget(squares.back(), i / 3, i % 3);
        }
        window.resize(300, 200);
        (void)window.winId();
        if (dropping)
            runner::dropUpdatesBeforeFirstPaint(&window);
    }

    bool allPainted() const
    {
        for (const CountingSquare *square : squares)
            if (square->paints == 0)
                return false;
        return true;
    }

    std::vector<int> paints() const
    {
        std::vector<int> counts;
        for (const CountingSquare *square : squares)
            counts.push_back(square->paints);
        return counts;
    }

    QWidget window;
    std::vector<CountingSquare *> squares;
};

// Shows the window from a queued call, as the program does at its first frame: the
// requests show() queues wait for the next round, after the window's exposure.
void showExposedFirst(QWidget &window)
{
    QMetaObject::invokeMethod(
        &window, [&window] { window.show(); }, Qt::QueuedConnection);
}

// Delivers what is queued now and what that queues in turn (an update asks for a
// repaint, the repaint runs at the window's next update request).
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(FirstPaintUpdatesTest, TheFirstExposurePaintsEachWidgetOnce)
{
    struct Case
    {
        bool dropping;
        int paintsEach;
    };
    // Without the watch the requests made at show() paint every widget a second time.
    for (const Case item : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(item.dropping);
        CountedWindow counted(item.dropping);
        showExposedFirst(counted.window);
        ASSERT_TRUE(spinUntil([&] { return counted.allPainted(); }));
        settle();
        EXPECT_EQ(counted.paints(), std::vector<int>(counted.squares.size(), item.paintsEach));
    }
}

TEST(FirstPaintUpdatesTest, UpdatesAfterTheFirstPaintStillPaint)
{
    CountedWindow counted(true);
    showExposedFirst(counted.window);
    ASSERT_TRUE(spinUntil([&] { return counted.allPainted(); }));
    settle();
    counted.squares[2]->update();
    ASSERT_TRUE(spinUntil([&] { return counted.squares[2]->paints == 2; }));
    // A widget shown later asks for its paint as any other.
    auto *late = new CountingSquare;
    static_cast<QGridLayout *>(counted.window.layout())->addWidget(late, 2, 0);
    late->show();
    EXPECT_TRUE(spinUntil([&] { return late->paints > 0; }));
}
