// The gallery's offscreen drawings beside screenshots of the same pieces shown on a real
// X server (Xvfb), taken with ImageMagick's import: the offscreen image is what a user sees.
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Returns what the program wrote to both streams, as ImageMagick's compare prints its count on
// standard error. The exit code is left out, so a caller has to judge by the text or by the file
// that should have appeared.
QString run(const QString &program, const QStringList &args, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    // The text returned here is no number, so the measuring loop below counts it as a full
    // mismatch.
    if (!process.waitForFinished(60000))
        return QStringLiteral("timeout");
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

} // namespace

TEST(GalleryOnScreen, ScreenshotsMatchTheOffscreenDrawings)
{
    XDisplay display(800, 600);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    const QString gallery = QStringLiteral(LOOK_GALLERY_PATH);
    // The temporary directory goes away after each piece; the difference pictures are written
    // beside the build so that they outlive it.
    const QString keep = QStringLiteral(QUORVEL_BINARY_DIR "/look-differences");
    QDir().mkpath(keep);
    const QStringList pieces[] = {
        {QStringLiteral("surface-panel:blurred"), QStringLiteral("dark-glass")},
        {QStringLiteral("frosted-glass:menu"), QStringLiteral("light-glass")},
        {QStringLiteral("legend-chip:tappable"), QStringLiteral("light-plain")},
        {QStringLiteral("text-field:error"), QStringLiteral("dark-plain")},
        {QStringLiteral("score-gauge:range"), QStringLiteral("light-plain")},
        {QStringLiteral("metric-tile:coloured"), QStringLiteral("dark-glass")},
        {QStringLiteral("task-progress:running"), QStringLiteral("light-plain")},
        {QStringLiteral("drag-label:long"), QStringLiteral("dark-plain")},
        {QStringLiteral("menu-entry-clip:hovered"), QStringLiteral("light-glass")},
        {QStringLiteral("divider:default"), QStringLiteral("light-glass")},
    };
    for (const QStringList &piece : pieces) {
        QTemporaryDir dir;
        const QString offscreen = dir.filePath(QStringLiteral("offscreen.png"));
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
        headless.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run(gallery, {QStringLiteral("draw"), piece[0], piece[1], offscreen}, headless);
        // The output of run is dropped above, so the file is the one sign that the drawing worked.
        ASSERT_TRUE(QFile::exists(offscreen)) << piece.join(' ').toStdString();

        QProcessEnvironment screen = QProcessEnvironment::systemEnvironment();
        screen.insert(QStringLiteral("DISPLAY"), display.name());
        screen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess shown;
        shown.setProcessEnvironment(screen);
        // Started without waiting for its end, as the window has to stay open while the screen is
        // taken; the kill below ends it.
        shown.start(gallery, {QStringLiteral("show"), piece[0], piece[1]});
        const QString title = QStringLiteral("look_gallery ") + piece.join(QLatin1Char(' '));
        std::optional<XWindowInfo> window;
        // A loaded machine (the whole suite runs beside this) can take long to start a program.
        ASSERT_TRUE(spinUntil(
            [&] {
                // Stored outside the lambda because the crop below needs the window's place and
                // size. The assertion around this wait ensures it is set by then.
                window = display.windowNamed(title);
                return window && window->viewable;
            },
            std::chrono::seconds(60)))
            << title.toStdString();
        // The first paints (the glass takes its backdrop on the first) reach the screen when
        // they do: the screen is taken again until it matches, or the time is up.
        const QString difference =
            QDir(keep).filePath(QStringLiteral("screen-") + piece.join('-').replace(':', '_') + QStringLiteral(".png"));
        const QImage image(offscreen);
        QString counted;
        // Stays at 1.0, a failure, if no screenshot gets as far as being compared.
        double share = 1.0;
        spinUntil([&] {
            // Without this, the shot of an earlier round would pass for a new one when import
            // fails.
            QFile::remove(shot);
            // The window is cut out of the whole root picture by its place on the display. The
            // +repage drops the offset that the crop leaves behind, so the shot lines up with the
            // offscreen drawing.
            run(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                 QStringLiteral("%1x%2+%3+%4").arg(window->width).arg(window->height).arg(window->x).arg(window->y),
                 QStringLiteral("+repage"), shot},
                screen);
            if (!QFile::exists(shot))
                return false;
            counted = run(QStringLiteral("compare"),
                          {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                           QStringLiteral("3%"), offscreen, shot, difference},
                          headless);
            bool ok = false;
            // Only the first word is read, as compare may print a second figure after the count.
            // Text that is no number gives a share of 1.0. A drawing of 360 by 220 has 79200
            // pixels, so up to 237 of them may differ by more than the 3% fuzz.
            const double pixels = counted.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
            share = ok ? pixels / (image.width() * image.height()) : 1.0;
            return share <= 0.003;
        });
        // The process is ended and waited for, so that its window is gone before the next piece is
        // shown on the same display.
        shown.kill();
        shown.waitForFinished(3000);
        ASSERT_TRUE(QFile::exists(shot)) << title.toStdString();
        EXPECT_LE(share, 0.003) << title.toStdString() << ": " << counted.toStdString() << " pixels differ, see "
                                << difference.toStdString();
    }
}
