/*
 * Drives a program on an X display by running command-line tools one at a time and judging the
 * outcome from screenshots. Tool calls go through runOnDisplay, which blocks until the tool ends
 * or its limit passes. The waits on the picture rest on shows, which captures and probes again
 * until a probe accepts; settles, clickUntil and the window helpers build on it. A capture
 * replaces the file at its path. The expected order is ProgramProcess, then placeWindow, then
 * clicks, since click points are screen coordinates that hold only while the window stands at 0, 0
 * in a known size.
 */
#include "tests/program/screen_driver.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace quorvel::test {

QString shotDirectory(const QString &fallback)
{
    return qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR") ? qEnvironmentVariable("QUORVEL_SHOT_DIR") : fallback;
}

void keepShot(const QString &shot, const QString &to)
{
    // QFile::copy refuses to overwrite, so without this an older picture at the target would stay.
    QFile::remove(to);
    QFile::copy(shot, to);
}

QProcessEnvironment onDisplay(const XDisplay &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    return environment;
}

QString runOnDisplay(const XDisplay &display, const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(onDisplay(display));
    process.start(tool, arguments);
    // This is also false when the tool could not be started. The failure recorded is not fatal:
    // the caller still gets whatever output had arrived.
    if (!process.waitForFinished(int(scaledWaitLimit(std::chrono::seconds(15)).count())))
        ADD_FAILURE() << tool.toStdString() << " did not end";
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const XDisplay &display, const QStringList &arguments)
{
    runOnDisplay(display, QStringLiteral("xdotool"), arguments);
}

void clickAt(const XDisplay &display, QPoint at)
{
    // Two separate runs: the first has ended before the second starts, so the pointer is in place
    // when button 1 is pressed.
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
}

void typeText(const XDisplay &display, const QString &text)
{
    xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void pressKey(const XDisplay &display, const QString &key)
{
    xdotool(display, {QStringLiteral("key"), key});
}

QImage screenshot(const XDisplay &display, const QString &path)
{
    // With the old file gone, a failed import reads back as a null image instead of passing off
    // the previous screen as the current one.
    QFile::remove(path);
    runOnDisplay(display, QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    // One fixed format for every shot, because QImage's comparison treats pictures of different
    // formats as unequal.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

bool shows(const XDisplay &display, const QString &path, const std::function<bool(const QImage &)> &probe,
           std::chrono::milliseconds limit)
{
    return spinUntil(
        [&] {
            const QImage shot = screenshot(display, path);
            // A null shot only means another try, so a probe is never handed a null image. A probe
            // can run many times and may keep state between runs.
            return !shot.isNull() && probe(shot);
        },
        limit);
}

bool settles(const XDisplay &display, const QString &path, QImage &last)
{
    last = QImage();
    // Remembers each shot that differs from the one before. For shots A, B, B it stores A, stores
    // B, then accepts the second B. The first never matches, as `last` starts out null. After a
    // timeout `last` holds the latest shot.
    return shows(display, path, [&](const QImage &now) { return now == last || (last = now, false); });
}

std::function<bool(const QImage &)> inkAt(QRect area)
{
    return [area](const QImage &shot) {
        // The top left pixel stands for the background, so the area has to begin on bare ground
        // and lie within the shot.
        const QRgb ground = shot.pixel(area.topLeft());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.pixel(x, y) != ground)
                    return true;
        return false;
    };
}

std::function<bool(const QImage &)> changedAt(const QImage &before, QRect area)
{
    // Held by value, so the probe stays valid after the caller's image changes or goes.
    const QImage was = before.copy(area);
    return [was, area](const QImage &shot) { return shot.copy(area) != was; };
}

bool clickUntil(const XDisplay &display, const QString &path, QPoint at,
                const std::function<bool(const QImage &)> &probe)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        clickAt(display, at);
        if (shows(display, path, probe, std::chrono::seconds(10)))
            return true;
    }
    // All three clicks failed: a fresh screen is kept beside the shot, as in
    // "shot.png.unchanged.png", so the next capture does not replace it.
    screenshot(display, path).save(path + QStringLiteral(".unchanged.png"));
    return false;
}

bool answerFileDialog(const XDisplay &display, const QString &path, const QString &title, const QString &answer)
{
    std::optional<XWindowInfo> dialog;
    if (!spinUntil([&] {
            dialog = display.windowNamed(title);
            return dialog && dialog->viewable;
        }))
        return false;
    // xdotool's typed keys go to whichever window has the focus, so wait until the dialog has it.
    xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog->id});
    // Keys typed while the dialog still lists its folder can go to the list, not the name.
    QImage drawn;
    if (!settles(display, path, drawn))
        return false;
    typeText(display, answer);
    // The name field's completer can show its list just as Return comes, and then takes
    // that Return for itself: pressed again, it reaches the dialog.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Settling before every Return lets a completer list that is just opening finish drawing
        // first.
        if (!settles(display, path, drawn))
            return false;
        pressKey(display, QStringLiteral("Return"));
        // A dialog that is hidden counts as gone, just like one that no longer exists.
        if (spinUntil(
                [&] {
                    const auto shown = display.windowNamed(title);
                    return !shown || !shown->viewable;
                },
                std::chrono::seconds(10)))
            return true;
    }
    return false;
}

ProgramProcess::ProgramProcess(const XDisplay &display, const QString &program, const QString &home,
                               const QString &units)
{
    QProcessEnvironment environment = onDisplay(display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QUORVEL_HOME"), home);
    environment.insert(QStringLiteral("QUORVEL_SYSTEMD_USER_DIR"), units);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_process.setProcessEnvironment(environment);
    // The program's error output appears in the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Does not wait for the start; placeWindow does the waiting for a window.
    m_process.start(program, QStringList());
}

void ProgramProcess::stop()
{
    // Lets a test call stop itself and the destructor call it again.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(int(scaledWaitLimit(std::chrono::seconds(10)).count()))) {
        m_process.kill();
        // Waits for the killed process to be collected, so that its exit status is known.
        m_process.waitForFinished(3000);
    }
}

namespace {

std::optional<XWindowInfo> programWindow(const XDisplay &display)
{
    return display.windowNamed(QStringLiteral("Quorvel"));
}

bool windowStandsAt(const XDisplay &display, QRect where)
{
    return spinUntil(
        [&] {
            const auto info = programWindow(display);
            return info && QRect(info->x, info->y, info->width, info->height) == where;
        },
        std::chrono::seconds(10));
}

// The part of a window at 0, 0 grown from `before` to `after` that its old picture did not
// cover: the X server leaves it as it was until the program paints at the new size.
QRect grownPart(QSize before, QSize after)
{
    // Height is looked at first: growth both ways, 1000x700 to 1280x800, gives only the bottom
    // strip (0, 700, 1280, 100). Width alone, 1000x800 to 1280x800, gives (1000, 0, 280, 800). No
    // growth gives an empty rectangle.
    if (after.height() > before.height())
        return QRect(0, before.height(), after.width(), after.height() - before.height());
    if (after.width() > before.width())
        return QRect(before.width(), 0, after.width() - before.width(), after.height());
    return {};
}

} // namespace

QString placeWindow(const XDisplay &display, QSize size)
{
    if (!spinUntil(
            [&] {
                const auto window = programWindow(display);
                return window && window->viewable;
            },
            std::chrono::seconds(30)))
        return {};
    // The search prints one id per line and the first is taken. The anchors keep out windows that
    // merely have the name within a longer title, such as a dialog's.
    const QString id = runOnDisplay(display, QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quorvel$")})
                           .split(QLatin1Char('\n'))
                           .value(0);
    xdotool(display, {QStringLiteral("windowmove"), id, QStringLiteral("0"), QStringLiteral("0")});
    const auto moved = programWindow(display);
    if (!moved || !windowStandsAt(display, QRect(0, 0, moved->width, moved->height)))
        return {};
    // The X server reports the new size at once, but the program lays out and paints at it
    // later: what is clicked before then is where the old layout stood. The part the window
    // grows into shows the screen behind it until that paint.
    const QRect grown = grownPart(QSize(moved->width, moved->height), size);
    QTemporaryFile shotFile(QDir::temp().filePath(QStringLiteral("quorvel-place-XXXXXX.png")));
    if (!shotFile.open())
        return {};
    const QString shot = shotFile.fileName();
    // Taken before the resize: later the new part might already be painted, and the wait for a
    // change there would run out.
    const QImage behind = grown.isEmpty() ? QImage() : screenshot(display, shot);
    xdotool(display, {QStringLiteral("windowsize"), id, QString::number(size.width()), QString::number(size.height())});
    if (!windowStandsAt(display, QRect(QPoint(0, 0), size)))
        return {};
    // Without growth there is no fresh area to watch, so the reported geometry alone decides.
    if (!grown.isEmpty() && (behind.isNull() || !shows(display, shot, changedAt(behind, grown))))
        return {};
    xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    return id;
}

bool opensFirstApp(const XDisplay &display, const QString &path)
{
    const QPoint firstAppRow(120, 140);
    const QRect headerName(318, 18, 110, 16);
    clickAt(display, firstAppRow);
    return shows(display, path, inkAt(headerName));
}

} // namespace quorvel::test
