// The drafts export dialog in a real window on a private X server: the copied text read
// back from the CLIPBOARD selection by xclip, and the dialog of each store in both looks
// taken by ImageMagick's import and probed by pixels.
#include "app/keywords/drafts/variant_text.h"
#include "tests/app/ui/drafts/drafts_export_world.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs the probe program for the length of a scope. Declare it after the XDisplay it uses, so that
// it ends before the X server does.
struct Probe
{
    Probe(const XDisplay &display, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name());
        // Overrides a platform inherited from the test's own environment, such as offscreen, which
        // would never draw on the X server.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(DRAFTS_EXPORT_PROBE_PATH), arguments);
        process.waitForStarted(10000);
    }
    ~Probe()
    {
        // The probe stops on "quit" or when its input closes; one that does neither within ten
        // seconds is killed.
        process.write("quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    // Waits for a full line, the end of the process or 60 seconds. A probe that fails to start or
    // exits silently gives an empty string, which the callers' assertions then reject.
    QString readyLine()
    {
        spinUntil([&] { return process.canReadLine() || process.state() != QProcess::Running; },
                  std::chrono::seconds(60));
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }

    QProcess process;
};

// Blocks for up to 30 seconds and ignores the exit code, so a program that is missing or fails
// shows up only as empty output or an absent file.
QByteArray run(const QString &program, const QStringList &arguments, const QString &display)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// Weights red, green and blue 3:6:1 and divides by their sum, so the result stays within 0 to 255:
// white gives 255, pure green 153.
int lightness(QRgb colour)
{
    return (qRed(colour) * 3 + qGreen(colour) * 6 + qBlue(colour)) / 10;
}

} // namespace

TEST(DraftsExportOnScreen, TheCopiedTextIsReadByXclip)
{
    XDisplay display(1024, 900);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    Probe probe(display, {"copy", "appStore"});
    ASSERT_EQ(probe.readyLine(), "copied Copied") << probe.errors().toStdString();
    // An X selection is served by the program that owns it, so the probe must still be running
    // when xclip asks.
    const QString copied = QString::fromUtf8(run("xclip", {"-o", "-selection", "clipboard"}, display.name()));
    EXPECT_EQ(copied, chosenVariantsText(twoGroupPlan().groups, {{1, 1}}));
    // One blank line, hence two blocks, one for each group of the plan.
    EXPECT_EQ(copied.split("\n\n").size(), 2);
    EXPECT_FALSE(copied.endsWith('\n'));
}

TEST(DraftsExportOnScreen, EachStoreInBothLooks)
{
    for (const char *store : {"appStore", "googlePlay", "ruStore"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(store) + (dark ? " dark" : " light"));
            XDisplay display(1024, 900);
            ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
            QStringList arguments{"show", store};
            if (dark)
                arguments << "dark";
            Probe probe(display, arguments);
            const QString line = probe.readyLine();
            ASSERT_TRUE(line.startsWith("shown ")) << line.toStdString() << probe.errors().toStdString();
            // Skips the six characters of "shown " to reach the JSON.
            const QJsonObject account = QJsonDocument::fromJson(line.mid(6).toUtf8()).object();
            EXPECT_EQ(account["options"].toInt(), 2);
            EXPECT_EQ(account["fastlane"].toBool(), QByteArray(store) != "ruStore");

            QTemporaryDir dir;
            const QString png = dir.filePath("dialog.png");
            run("import", {"-window", "root", png}, display.name());
            // A missing or unreadable screenshot stays a null image through the conversion and is
            // caught by the next line.
            const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(image.isNull());
            // With the variable set, the screenshots outlive the temporary folder, under a name
            // for each store and look.
            if (const QByteArray keep = qgetenv("QUORVEL_SHOT_DIR"); !keep.isEmpty()) {
                image.save(
                    QDir(QString::fromLocal8Bit(keep))
                        .filePath(QStringLiteral("drafts-export-%1-%2.png").arg(store, dark ? "dark" : "light")));
            }
            const QJsonObject panel = account["panel"].toObject();
            EXPECT_EQ(panel["w"].toInt(), 560);
            // The panel's ground follows the look; text is drawn on it in the other tone.
            const int x = panel["x"].toInt();
            const int y = panel["y"].toInt();
            // Taken 12 pixels inside the right edge at half height. The probe reports the panel in
            // screen coordinates, so they index the root window's image directly.
            const QRgb ground = image.pixel(x + panel["w"].toInt() - 12, y + panel["h"].toInt() / 2);
            EXPECT_EQ(lightness(ground) < 128, dark) << qRed(ground) << "," << qGreen(ground) << "," << qBlue(ground);
            int inked = 0;
            // Counts the pixels in a strip of 284 by 52 near the panel's top left whose lightness
            // is more than 80 away from the ground.
            for (int row = y + 8; row < y + 60; ++row) {
                for (int column = x + 16; column < x + 300; ++column)
                    inked += std::abs(lightness(image.pixel(column, row)) - lightness(ground)) > 80;
            }
            EXPECT_GT(inked, 20); // the title
        }
    }
}
