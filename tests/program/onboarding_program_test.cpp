// The guide's AI question answered twice in the real Quorvel program on a private X display
// (xcb, no window manager), by xdotool over three fresh homes: the intro skipped, "Without AI"
// and "Go on without AI", "Back" from the daily scan, "Without AI" and "Connect an AI", then
// "Without AI" and "Go on without AI" again, "Next" and "Later" to the shell, and its
// "Add an app…". Each later question reads as the first one, the program stays alive, the
// add dialog's Cancel looks as it does in a home that never saw the guide, and the program
// ends cleanly when asked to. The screen is waited on shot by shot (ImageMagick's import),
// never by time.
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

using namespace quorvel::test;

namespace {

// Places in the 1280 x 800 window (it has no frame), read off its screenshots.
const QPoint skip(1227, 26);
const QRect skipLabel(1205, 15, 45, 22);
const QRect guideHeader(100, 88, 190, 24); // "Setting up Quorvel"
// Black beside the guide's card; the question's panel covers it.
const QRect besideTheCard(405, 470, 10, 20);
// The question's title, and the row of its two buttons ("Connect an AI", "Go on without AI").
const QRect questionTitle(410, 276, 460, 32);
const QRect questionButtons(420, 484, 450, 36);
const QPoint back(491, 735);
const QRect backButton(460, 720, 60, 30); // only the daily scan and first app steps have it
const QPoint next(1165, 735);
const QPoint later(1163, 735);
const QRect barEnd(1120, 715, 90, 40); // "Next", or "Later" on the first app step
const QRect sidebarSettings(40, 755, 90, 28);
const QPoint addAnApp(772, 477); // the empty shell's button
const QRect cancelRow(700, 625, 230, 45); // the add dialog's Cancel, with room for a wider label
const QPoint restingPointer(640, 250); // inside the add dialog, over none of its controls

// "Without AI": the lowest text at the right of the AI step's card, above its bar. Where it
// stands depends on the local agents found and on the line a former choice left.
std::optional<QPoint> withoutAiButton(const QImage &shot)
{
    const QRgb ground = shot.pixel(1195, 690);
    int top = -1;
    int bottom = -1;
    int left = INT_MAX;
    int right = -1;
    for (int y = 690; y >= 200; --y) {
        bool ink = false;
        for (int x = 1040; x <= 1195; ++x) {
            if (shot.pixel(x, y) != ground) {
                ink = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (ink) {
            bottom = bottom < 0 ? y : bottom;
            top = y;
        } else if (bottom >= 0) {
            break;
        }
    }
    if (bottom < 0)
        return std::nullopt;
    return QPoint((left + right) / 2, (top + bottom) / 2);
}

// The question's panel lets the darker page behind it show through, so two questions over
// different pages differ in most pixels; the labels' own light pixels do not.
bool isLabelInk(QRgb pixel)
{
    return qGray(pixel) > 100;
}

int labelInkCount(const QImage &shot, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += isLabelInk(shot.pixel(x, y)) ? 1 : 0;
    return count;
}

// Pixels that are label ink in one shot and not in the other.
int labelInkDifference(const QImage &one, const QImage &other, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += isLabelInk(one.pixel(x, y)) != isLabelInk(other.pixel(x, y)) ? 1 : 0;
    return count;
}

// The question's two buttons, by their labels' ink: "Connect an AI" from its first letter
// and "Go on without AI" from its last, so that a question drawn with other labels is still
// answered.
struct QuestionButtons
{
    QPoint connect;
    QPoint goOn;
};

std::optional<QuestionButtons> questionButtonsIn(const QImage &shot)
{
    int top = INT_MAX;
    int bottom = -1;
    int left = INT_MAX;
    int right = -1;
    for (int y = questionButtons.top(); y <= questionButtons.bottom(); ++y)
        for (int x = questionButtons.left(); x <= questionButtons.right(); ++x)
            if (isLabelInk(shot.pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0)
        return std::nullopt;
    const int middle = (top + bottom) / 2;
    return QuestionButtons{QPoint(left + 8, middle), QPoint(right - 8, middle)};
}

// One program over one home on the display; every wait ends early when the program has died.
class ProgramRun
{
public:
    ProgramRun(const XDisplay &display, const QString &home, const QString &shot)
        : m_display(display)
        , m_shot(shot)
        , m_program(display, QStringLiteral(QUORVEL_PROGRAM), home, m_units.path())
    {
        m_placed = !placeWindow(display).isEmpty();
    }

    bool placed() const { return m_placed; }
    bool alive() const { return m_program.isRunning(); }
    // For a failure's message: how the program ended, when it has.
    std::string ending() const
    {
        if (alive())
            return {};
        if (m_program.exitStatus() == QProcess::CrashExit)
            return " (the program crashed)";
        return " (the program ended with " + std::to_string(m_program.exitCode()) + ")";
    }

    // A shot that passes the probe, or a null picture when none came or the program died.
    QImage see(const std::function<bool(const QImage &)> &probe,
               std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        QImage seen;
        spinUntil(
            [&] {
                if (!alive())
                    return true;
                const QImage now = screenshot(m_display, m_shot);
                if (now.isNull() || !probe(now))
                    return false;
                seen = now;
                return true;
            },
            limit);
        return alive() ? seen : QImage();
    }

    // Two shots in a row alike that pass the probe: the screen has finished drawing it.
    QImage settled(const std::function<bool(const QImage &)> &probe)
    {
        QImage last;
        return see([&](const QImage &now) { return probe(now) && (now == last || (last = now, false)); });
    }

    // One click, then the shot it leads to.
    QImage press(QPoint at, const std::function<bool(const QImage &)> &probe)
    {
        clickAt(m_display, at);
        return settled(probe);
    }

    // Clicks until the screen passes the probe, three clicks at most: a click sent while the
    // window is still being shown can land before it takes input. Only for a place where a
    // second click does nothing once the first has worked.
    QImage pressUntil(QPoint at, const std::function<bool(const QImage &)> &probe)
    {
        for (int attempt = 0; attempt < 3 && alive(); ++attempt) {
            clickAt(m_display, at);
            if (!see(probe, std::chrono::seconds(10)).isNull())
                return settled(probe);
        }
        return QImage();
    }

    void movePointer(QPoint to)
    {
        xdotool(m_display, {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    }

    // Asks the program to quit (SIGTERM, as the session's end does) and waits for its window
    // to go, so that the next run's window is the only one.
    void quit()
    {
        m_program.stop();
        spinUntil([&] { return !m_display.windowNamed(QStringLiteral("Quorvel")).has_value(); },
                  std::chrono::seconds(30));
    }
    QProcess::ExitStatus exitStatus() const { return m_program.exitStatus(); }
    int exitCode() const { return m_program.exitCode(); }

private:
    const XDisplay &m_display;
    QString m_shot;
    QTemporaryDir m_units;
    ProgramProcess m_program;
    bool m_placed = false;
};

// The add dialog opened from the empty shell, the pointer resting in it; its settled shot.
QImage openAddDialog(ProgramRun &run)
{
    const QImage dialog = run.pressUntil(addAnApp, inkAt(cancelRow));
    if (dialog.isNull())
        return dialog;
    run.movePointer(restingPointer);
    return run.settled(inkAt(cancelRow));
}

} // namespace

TEST(OnboardingProgram, AnsweringTheAiQuestionTwiceLeavesTheProgramAliveAndItsLabelsWhole)
{
    XDisplay display(1280, 800);
    ASSERT_TRUE(display.isRunning());
    QTemporaryDir work;
    const QString shots = shotDirectory(work.path());
    const QString shot = QDir(shots).filePath(QStringLiteral("onboarding_program.png"));

    // The Cancel the add dialog shows in a home that starts at its shell: the program's own
    // drawing of the word, with the same fonts, to hold the later ones against.
    QImage reference;
    {
        QTemporaryDir home;
        markOnboardingDone(home.path());
        ProgramRun run(display, home.path(), shot);
        ASSERT_TRUE(run.placed()) << "no window";
        ASSERT_FALSE(run.settled(inkAt(sidebarSettings)).isNull()) << "the shell was never drawn";
        const QImage dialog = openAddDialog(run);
        ASSERT_FALSE(dialog.isNull()) << "no add dialog in the shell";
        dialog.save(QDir(shots).filePath(QStringLiteral("onboarding_program_reference.png")));
        reference = dialog.copy(cancelRow);
        run.quit();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
    }

    // A spoilt heap need not show the same way each time: three fresh homes.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "fresh home " << round);
        QTemporaryDir home;
        ProgramRun run(display, home.path(), shot);
        ASSERT_TRUE(run.placed()) << "no window";
        // The intro's pictures move: it is there once its "Skip" is.
        ASSERT_FALSE(run.see(inkAt(skipLabel)).isNull()) << "no intro" << run.ending();

        // The guide opens at its AI step; it settles once the search for local agents is
        // over (a busy circle turns while it runs).
        const QImage step = run.pressUntil(skip, inkAt(guideHeader));
        ASSERT_FALSE(step.isNull()) << "Skip did not open the guide" << run.ending();
        ASSERT_FALSE(inkAt(backButton)(step)) << "the guide did not open at its AI step" << run.ending();
        const auto asks = changedAt(step, besideTheCard);
        const auto asksNot = [&](const QImage &now) { return !asks(now); };
        const auto dailyStep = inkAt(backButton);

        const auto askWithoutAi = [&](const QImage &page) {
            const std::optional<QPoint> without = withoutAiButton(page);
            return without ? run.press(*without, asks) : QImage();
        };
        // A later question reads as the first one, or its labels were spoilt.
        QImage first;
        const auto expectLabelsAsFirst = [&](const QImage &question, const char *which) {
            for (const QRect &area : {questionTitle, questionButtons}) {
                const int ink = labelInkCount(first, area);
                // Antialiased edges over another page may cross the line; a few in a hundred.
                EXPECT_LE(labelInkDifference(first, question, area), ink / 50)
                    << "the " << which << " question's labels do not read as the first one's, in " << area.x() << ", "
                    << area.y() << " " << area.width() << " x " << area.height();
            }
        };

        // Without AI, and go on: the daily scan step.
        first = askWithoutAi(step);
        ASSERT_FALSE(first.isNull()) << "no question after the first \"Without AI\"" << run.ending();
        first.save(QDir(shots).filePath(QStringLiteral("onboarding_program_question.png")));
        ASSERT_GT(labelInkCount(first, questionTitle), 200) << "the question has no title";
        std::optional<QuestionButtons> buttons = questionButtonsIn(first);
        ASSERT_TRUE(buttons) << "the question has no buttons";
        ASSERT_FALSE(run.pressUntil(buttons->goOn, dailyStep).isNull())
            << "the first yes did not go on" << run.ending();

        // Back to the AI step, which now says that it goes on without AI.
        const QImage again = run.pressUntil(back, [&](const QImage &now) { return !dailyStep(now); });
        ASSERT_FALSE(again.isNull()) << "Back did not come back to the AI step" << run.ending();

        // Without AI, and Connect an AI: the question closes over the same step.
        const QImage second = askWithoutAi(again);
        ASSERT_FALSE(second.isNull()) << "no question after the second \"Without AI\"" << run.ending();
        second.save(QDir(shots).filePath(QStringLiteral("onboarding_program_second_question_%1.png").arg(round)));
        expectLabelsAsFirst(second, "second");
        buttons = questionButtonsIn(second);
        ASSERT_TRUE(buttons) << "the second question has no buttons";
        const QImage kept = run.pressUntil(buttons->connect, asksNot);
        ASSERT_FALSE(kept.isNull()) << "\"Connect an AI\" did not close the question" << run.ending();
        ASSERT_FALSE(dailyStep(kept)) << "\"Connect an AI\" went on" << run.ending();

        // Without AI, and go on again.
        const QImage third = askWithoutAi(kept);
        ASSERT_FALSE(third.isNull()) << "no question after the third \"Without AI\"" << run.ending();
        expectLabelsAsFirst(third, "third");
        buttons = questionButtonsIn(third);
        ASSERT_TRUE(buttons) << "the third question has no buttons";
        const QImage daily = run.pressUntil(buttons->goOn, dailyStep);
        ASSERT_FALSE(daily.isNull()) << "the second yes did not go on" << run.ending();

        // Next to the first app step, Later to the shell.
        ASSERT_FALSE(run.press(next, changedAt(daily, barEnd)).isNull())
            << "Next did not show the first app step" << run.ending();
        ASSERT_FALSE(run.pressUntil(later, inkAt(sidebarSettings)).isNull())
            << "Later did not end the guide" << run.ending();

        const QImage dialog = openAddDialog(run);
        ASSERT_FALSE(dialog.isNull()) << "no add dialog after the guide" << run.ending();
        dialog.save(QDir(shots).filePath(QStringLiteral("onboarding_program_dialog.png")));
        const QImage cancel = dialog.copy(cancelRow);
        if (cancel != reference)
            cancel.save(QDir(shots).filePath(QStringLiteral("onboarding_program_cancel_%1.png").arg(round)));
        EXPECT_TRUE(cancel == reference) << "the add dialog's Cancel does not read as in a fresh shell";

        ASSERT_TRUE(run.alive()) << "the program died" << run.ending();
        run.quit();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
    }
}
