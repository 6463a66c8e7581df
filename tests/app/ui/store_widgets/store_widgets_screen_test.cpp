// The store widgets in a real window on a private X server: the card menu's link read
// back from the CLIPBOARD selection by xclip, its store entry reaching the desktop's
// xdg-open (a stub first on PATH), and the market picker taken by ImageMagick's import.
#include "app/ui/core/palette.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The probe running on the display; its first line once it is ready.
struct Probe
{
    Probe(const XDisplay &display, QStringList arguments, QProcessEnvironment environment = {})
    {
        if (environment.isEmpty())
            environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // The desktop opener is found on PATH, not named by these.
        environment.remove("BROWSER");
        environment.remove("DEFAULT_BROWSER");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PIECES_SCREEN_PROBE_PATH), arguments);
        process.waitForStarted(10000);
    }
    ~Probe()
    {
        process.write("quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    QString readyLine()
    {
        spinUntil([&] { return process.canReadLine() || process.state() != QProcess::Running; },
                  std::chrono::seconds(60));
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }

    QProcess process;
};

QString run(const QString &program, const QStringList &arguments, const QString &display)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

const QString gpPage = "https://play.google.com/store/apps/details?id=com.pocket.plan&gl=de&hl=de";

} // namespace

TEST(PiecesOnScreen, CopyLinkIsReadByXclip)
{
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    Probe probe(display, {"copy"});
    ASSERT_EQ(probe.readyLine(), "copied " + gpPage) << probe.errors().toStdString();
    // Another program asks the X server for the CLIPBOARD selection; the probe serves it.
    EXPECT_EQ(run("xclip", {"-o", "-selection", "clipboard"}, display.name()), gpPage);
    // The primary selection (middle click) is left alone.
    EXPECT_NE(run("xclip", {"-o", "-selection", "primary"}, display.name()), gpPage);
}

TEST(PiecesOnScreen, StoreEntryReachesTheDesktopsXdgOpen)
{
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir dir;
    const QString out = dir.filePath("opened.txt");
    QFile stub(dir.filePath("xdg-open"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$STUB_OUT.part\" && mv \"$STUB_OUT.part\" \"$STUB_OUT\"\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", dir.path() + ":" + environment.value("PATH"));
    environment.insert("STUB_OUT", out);
    Probe probe(display, {"store"}, environment);
    ASSERT_EQ(probe.readyLine(), "opened 1") << probe.errors().toStdString();
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(out); }, std::chrono::seconds(30)));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), gpPage + "\n"); // one argument: the page
}

TEST(PiecesOnScreen, MarketPickerShot)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        XDisplay display(1024, 768);
        ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
        QStringList arguments = {"picker"};
        if (dark)
            arguments.append("dark");
        Probe probe(display, arguments);
        const QString line = probe.readyLine();
        ASSERT_TRUE(line.startsWith("picker ")) << line.toStdString() << probe.errors().toStdString();
        const QJsonObject account = QJsonDocument::fromJson(line.mid(7).toUtf8()).object();
        EXPECT_TRUE(account["focused"].toBool());
        QTemporaryDir dir;
        const QString png = dir.filePath("picker.png");
        run("import", {"-window", "root", png}, display.name());
        const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        if (const QByteArray keep = qgetenv("QUORVEL_SHOT_DIR"); !keep.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(keep)).filePath(dark ? "picker-dark.png" : "picker-light.png"));

        const QJsonObject panel = account["panel"].toObject();
        EXPECT_EQ(panel["w"].toInt(), 440);
        EXPECT_EQ(panel["h"].toInt(), 540);
        // The main market's label is drawn in the high-score colour.
        const Palette &palette = dark ? Palette::darkPlain() : Palette::lightPlain();
        const QRgb high = palette.rgba(PaletteRole::scoreHigh);
        const QJsonObject main = account["main"].toObject();
        int inHigh = 0;
        for (int y = main["y"].toInt(); y < main["y"].toInt() + main["h"].toInt(); ++y)
            for (int x = main["x"].toInt(); x < main["x"].toInt() + main["w"].toInt(); ++x)
                inHigh += nearColour(image.pixel(x, y), high, 24);
        EXPECT_GT(inHigh, 5);
        // The list lies on the panel's own glass: beside a row's text, the colour of the
        // panel between the list and the buttons.
        const QJsonObject row = account["unticked"].toObject();
        const QRgb besideRow = image.pixel(row["x"].toInt() + row["w"].toInt() * 3 / 4, row["y"].toInt() + 4);
        const QRgb panelGround = image.pixel(panel["x"].toInt() + 100, panel["y"].toInt() + 480);
        EXPECT_TRUE(nearColour(besideRow, panelGround, 3))
            << colourText(besideRow).toStdString() << " " << colourText(panelGround).toStdString();
    }
}
