#pragma once
// Driving a real program on a private X display as a person would: xdotool's mouse and
// keys, ImageMagick's screenshots, and waits for what the screen shows, shot by shot.
#include "tests/program/x_display.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace quorvel::test {

// The folder a test's screens go to: $QUORVEL_SHOT_DIR when set, to look at by eye, else
// `fallback`.
QString shotDirectory(const QString &fallback);
// Copies the screen at `shot` to `to`, over what was there, to keep a step's screen.
void keepShot(const QString &shot, const QString &to);

// The system's environment with DISPLAY naming the display.
QProcessEnvironment onDisplay(const XDisplay &display);
// Runs a tool on the display and gives its trimmed standard output; a tool that does not
// end in (scaled) 15 s fails the test.
QString runOnDisplay(const XDisplay &display, const QString &tool, const QStringList &arguments);
void xdotool(const XDisplay &display, const QStringList &arguments);
void clickAt(const XDisplay &display, QPoint at);
void typeText(const XDisplay &display, const QString &text);
void pressKey(const XDisplay &display, const QString &key);
// The whole screen, written to `path` and read back (null when import failed).
QImage screenshot(const XDisplay &display, const QString &path);
// Takes screenshots until one passes `probe` or the (scaled) limit runs out.
bool shows(const XDisplay &display, const QString &path, const std::function<bool(const QImage &)> &probe,
           std::chrono::milliseconds limit = std::chrono::seconds(60));
// Takes screenshots until two in a row are the same; `last` is that picture.
bool settles(const XDisplay &display, const QString &path, QImage &last);

// Probes of a screenshot: any pixel of the area unlike its first (text or a mark drawn
// there), and the area no longer as it was in `before`.
std::function<bool(const QImage &)> inkAt(QRect area);
std::function<bool(const QImage &)> changedAt(const QImage &before, QRect area);

// Clicks at the point until the screen passes `probe`, up to three clicks each given
// (scaled) 10 s: a click sent while a window is still being shown or placed can land
// before it takes input, so the wait is for what the click opens, not for any change.
bool clickUntil(const XDisplay &display, const QString &path, QPoint at,
                const std::function<bool(const QImage &)> &probe);

// Answers Qt's own file dialog of that title: once it is shown, focused and drawn whole,
// the path is typed into its name field and Enter pressed until the dialog goes; false
// when it stays.
bool answerFileDialog(const XDisplay &display, const QString &path, const QString &title, const QString &answer);

// The real program on the display over a home (xcb, no session bus, the units folder for
// its scheduled runs), for the life of the object; it is asked to quit, then killed.
class ProgramProcess
{
public:
    ProgramProcess(const XDisplay &display, const QString &program, const QString &home, const QString &units);
    ~ProgramProcess() { stop(); }
    ProgramProcess(const ProgramProcess &) = delete;
    ProgramProcess &operator=(const ProgramProcess &) = delete;
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // How it ended, once stopped: a crash, or a kill after it did not quit, is a CrashExit.
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }

private:
    QProcess m_process;
};

// Waits for the window titled "Quorvel", places it at 0, 0 in `size`, waits for the
// program's picture at that size and focuses the window; its id, empty when no window
// showed or it was not placed.
QString placeWindow(const XDisplay &display, QSize size = QSize(1280, 800));

// Clicks the sidebar's first app and waits for its page in the placed window. The shell
// opens the first app by itself once its rows are read, so the page may stand before the
// click, and on a busy machine the click may come before the rows: the wait is for the
// workspace header's app name, not for a change of the screen.
bool opensFirstApp(const XDisplay &display, const QString &path);

} // namespace quorvel::test
