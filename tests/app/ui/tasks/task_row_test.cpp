// One task's row: how a finished task ended (its mark, its colour, its end time), the
// details in the trouble colour, the bar of a running task, and texts that are too long
// or look like markup.
#include "app/ui/core/theme_scope.h"
#include "app/ui/core/elided_lines.h"
#include "app/ui/tasks/task_list_dialog.h"
#include "app/ui/tasks/task_row.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Gives each test a minimal record to adjust. An end time is set only when isFinished() says so,
// so a running task carries none. Tests change further fields before they build a RowWindow,
// because the row receives the record in its constructor.
TaskRecord scanTask(ETaskState state)
{
    TaskRecord task;
    task.id = QStringLiteral("t");
    task.kind = ETaskKind::scan;
    task.appId = QStringLiteral("a");
    task.app = QStringLiteral("Tally");
    task.state = state;
    // The end time is given in local time, so the 09:05 expected of the row does not depend on the
    // time zone of the machine.
    if (task.isFinished())
        task.endedAt = QDateTime(QDate(2026, 12, 30), QTime(9, 5), Qt::LocalTime);
    return task;
}

// The row alone in a shown window of the look, at the width.
struct RowWindow
{
    // The window gets the same pair of flags that the tests pass to Palette::of, so expected and
    // drawn colours come from one look.
    RowWindow(const TaskRecord &task, bool dark = false, int width = 540) : window(dark, false)
    {
        auto *column = new QVBoxLayout(window.widget());
        column->setContentsMargins(0, 0, 0, 0);
        // Only an active task gets a callback; the others get an empty std::function, written out
        // because both arms of the conditional need a common type. The stop button checks below
        // rest on this difference.
        row = new TaskRow(task, task.isActive() ? [](const QString &) {} : std::function<void(const QString &)>());
        column->addWidget(row);
        // The stretch takes up the spare height, so the row keeps its own height instead of
        // growing with the 200 pixel window; the height check on long texts needs that.
        column->addStretch(1);
        window.show(QSize(width, 200));
    }
    // How many pixels of the mark's box are drawn in its colour.
    int markInk()
    {
        const QImage shot = window.grab();
        // endMarkRect() is in the row's coordinates while the shot covers the whole window, so the
        // corner is mapped and the size kept.
        const QRect box(row->mapTo(window.widget(), row->endMarkRect().topLeft()), row->endMarkRect().size());
        int ink = 0;
        // QRect's bottom() and right() are the last pixels inside the box, hence <= in both loops.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ink += nearColour(shot.pixel(x, y), row->endMarkColour().rgb(), 40) ? 1 : 0;
        return ink;
    }

    ThemedWindow window;
    // Adding the row to the layout makes it a child of the window's widget, which deletes it; this
    // pointer must not outlive the window.
    TaskRow *row = nullptr;
};

} // namespace

TEST(TaskRow, AFinishedTaskShowsItsEndTimeAndHowItEnded)
{
    const struct
    {
        const char *name;
        ETaskState state;
        // Separates two endings of the same state: done with 2 issues expects the troubled mark,
        // done with 0 the plain one.
        int issues;
        TaskEndMark mark;
        PaletteRole markColour;
        // Kept apart from the mark's colour because the two can differ: a failed task has a
        // scoreLow mark, but its details are in scoreMid.
        bool troubleColour;
    } cases[] = {
        {"failed", ETaskState::failed, 0, TaskEndMark::failed, PaletteRole::scoreLow, true},
        {"stopped", ETaskState::stopped, 0, TaskEndMark::stopped, PaletteRole::muted, false},
        {"done with issues", ETaskState::done, 2, TaskEndMark::troubled, PaletteRole::scoreMid, true},
        {"done", ETaskState::done, 0, TaskEndMark::done, PaletteRole::scoreHigh, false},
    };
    for (const bool dark : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            TaskRecord task = scanTask(c.state);
            task.issues = c.issues;
            if (c.state == ETaskState::failed)
                task.error = QStringLiteral("The store did not answer");
            RowWindow w(task, dark);
            EXPECT_EQ(w.row->endMark(), c.mark);
            EXPECT_EQ(w.row->endTimeText(), "09:05");
            EXPECT_EQ(w.row->stopButton(), nullptr);
            // A finished row may have no bar at all or keep a hidden one; both pass.
            EXPECT_TRUE(!w.row->bar() || !w.row->bar()->isVisible());
            const Palette &palette = Palette::of(dark, false);
            EXPECT_EQ(w.row->endMarkColour().rgba(), palette.rgba(c.markColour));
            EXPECT_EQ(w.row->detailColour().rgba(),
                      palette.rgba(c.troubleColour ? PaletteRole::scoreMid : PaletteRole::textSecondary));
            // The mark is drawn, in its colour.
            EXPECT_GT(w.markInk(), 8);
            // One shot per case and look, for example task_row_done_with_issues_dark.
            saveShot(w.window.grab(),
                     QStringLiteral("task_row_%1%2")
                         .arg(QString::fromLatin1(c.name).replace(' ', '_'), dark ? "_dark" : ""));
        }
}

// A running task's bar: its progress, none while the total is unknown, and 0 in the
// middle-score colour while it waits out a refusal.
TEST(TaskRow, TheBarOfARunningTask)
{
    const struct
    {
        const char *name;
        int done;
        int total;
        bool waiting;
        // An empty optional means the progress is unknown, which differs from 0.0, an empty bar.
        // So 3 of 12 gives 0.25, 3 of 0 gives no fraction, and a waiting task gives 0.0 although 3
        // are done.
        std::optional<double> fraction;
        PaletteRole colour;
    } cases[] = {
        {"three of twelve", 3, 12, false, 0.25, PaletteRole::text},
        {"total unknown", 3, 0, false, std::nullopt, PaletteRole::text},
        {"waiting after a refusal", 3, 12, true, 0.0, PaletteRole::scoreMid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TaskRecord task = scanTask(ETaskState::running);
        task.done = c.done;
        task.total = c.total;
        // The state stays running; the retry time alone sets the waiting case apart from the first
        // one.
        if (c.waiting)
            task.retryAfter = QDateTime(QDate(2026, 12, 30), QTime(9, 30), Qt::LocalTime);
        RowWindow w(task);
        // An assertion that ends the test, since the lines below dereference the bar.
        ASSERT_TRUE(w.row->bar() && w.row->bar()->isVisible());
        EXPECT_EQ(w.row->bar()->fraction(), c.fraction);
        EXPECT_EQ(w.row->bar()->fillColour().rgba(), Palette::of(false, false).rgba(c.colour));
        EXPECT_NE(w.row->stopButton(), nullptr);
        EXPECT_TRUE(w.row->endTimeText().isEmpty());
        if (c.waiting) {
            // Nothing of the bar is filled: its whole length is the track's colour.
            const QImage shot = w.window.grab();
            const QRect bar(w.row->bar()->mapTo(w.window.widget(), QPoint(0, 0)), w.row->bar()->size());
            const QRgb midScore = Palette::of(false, false).rgba(PaletteRole::scoreMid);
            int mid = 0;
            // Walks the bar's middle line of pixels from end to end. The fill colour is already
            // scoreMid here, so any filled stretch would be counted.
            for (int x = bar.left(); x <= bar.right(); ++x)
                mid += nearColour(shot.pixel(x, bar.center().y()), midScore, 30) ? 1 : 0;
            EXPECT_EQ(mid, 0);
        }
    }
}

// Texts of 10,000 characters wrap to two title lines and four detail lines, each cut
// with an ellipsis; names that look like markup are shown as they are.
TEST(TaskRow, LongAndMarkupTextsAreShownAsStoredAndCut)
{
    const QString longName = QString(10000, QLatin1Char('w'));
    // Unlike the name above, this text has a blank after every fourth letter, so wrapping is tried
    // both with and without places to break.
    const QString longWords = QStringLiteral("word ").repeated(2000);
    const struct
    {
        const char *name;
        ETaskState state;
        QString app;
        QString step;
        QString error;
    } cases[] = {
        {"a running task's step", ETaskState::running, longName, longWords, {}},
        {"a failed task's error", ETaskState::failed, longWords, {}, longName},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TaskRecord task = scanTask(c.state);
        task.app = c.app;
        task.step = c.step;
        if (!c.error.isEmpty())
            task.error = c.error;
        task.kind = ETaskKind::meanings;
        RowWindow w(task);
        const QStringList title = w.row->titleLinesShown();
        const QStringList details = w.row->detailLinesShown();
        // The title is only bounded here, while the details hold a long text in both cases and
        // must use every line allowed.
        EXPECT_LE(title.size(), TaskRow::titleLines);
        ASSERT_EQ(details.size(), TaskRow::detailLines);
        EXPECT_TRUE(details.last().endsWith(QChar(0x2026))) << details.last().toStdString();
        EXPECT_LT(w.row->height(), 200);
    }
    {
        // A title too long for two lines: a numbers task named after a module's long name.
        TaskRecord task = scanTask(ETaskState::done);
        task.kind = ETaskKind::numbers;
        task.sourceId = QStringLiteral("mint");
        // For this kind the source's name goes into the title, so the title itself has to fill its
        // lines and be cut.
        task.sourceName = longWords;
        RowWindow w(task);
        const QStringList title = w.row->titleLinesShown();
        ASSERT_EQ(title.size(), TaskRow::titleLines);
        EXPECT_TRUE(title.last().endsWith(QChar(0x2026))) << title.last().toStdString();
    }
    {
        TaskRecord task = scanTask(ETaskState::done);
        task.app = QStringLiteral("<b>Bold</b> & \"quoted\" 🎲 שלום");
        RowWindow w(task);
        EXPECT_TRUE(w.row->detailText().startsWith(task.app)) << w.row->detailText().toStdString();
        // The lines are joined with blanks, so a wrap between the words does not hide the match.
        EXPECT_TRUE(w.row->detailLinesShown().join(' ').contains(QStringLiteral("<b>Bold</b> &")));
    }
}

TEST(ElidedLines, CutsTheLastLineShownWithAnEllipsis)
{
    // The same font is used for cutting and for measuring, so the width check holds even if Qt
    // substitutes another family.
    const QFont font = QFont(QStringLiteral("Montserrat"), 12);
    const struct
    {
        const char *name;
        QString text;
        // The most lines allowed, not the number expected: "one two" may take 2 and needs 1, and
        // "a\nb" may take 4 but stays on 1.
        int lines;
        int expectedLines;
        bool ellipsis;
    } cases[] = {
        {"short", QStringLiteral("one two"), 2, 1, false},
        {"one long word, two lines", QString(10000, QLatin1Char('x')), 2, 2, true},
        {"many words, four lines", QStringLiteral("word ").repeated(2000), 4, 4, true},
        {"line breaks become spaces", QStringLiteral("a\nb"), 4, 1, false},
        {"empty", QString(), 4, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = elidedLines(c.text, font, 200, c.lines);
        EXPECT_EQ(lines.size(), c.expectedLines);
        // Empty text gives an empty list, on which last() must not be called.
        if (!lines.isEmpty())
            EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.ellipsis) << lines.last().toStdString();
        // The width limit includes the ellipsis, and it forces the unbroken word of 10,000 letters
        // to be split inside the word.
        for (const QString &line : lines)
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), 200);
    }
}
