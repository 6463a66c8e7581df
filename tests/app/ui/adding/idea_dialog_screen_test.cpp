// The idea dialog in a real window on a private X server, dark and light, taken with
// ImageMagick's `import` and probed where the program says its pieces lie.
#include "app/ui/core/palette.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/program/x_display.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

QRect rectOf(const QJsonObject &box)
{
    return QRect(box["x"].toInt(), box["y"].toInt(), box["w"].toInt(), box["h"].toInt());
}

int pixelsNear(const QImage &image, const QRect &box, QRgb colour, int tolerance)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += quorvel::test::nearColour(image.pixel(x, y) | 0xff000000u, colour | 0xff000000u, tolerance);
    return count;
}

// The first column from `from` towards `step` whose pixel on the row leaves the colour.
int firstDeparture(const QImage &image, int row, int from, int step, QRgb ground)
{
    for (int x = from; x >= 0 && x < image.width(); x += step)
        if (!quorvel::test::nearColour(image.pixel(x, row) | 0xff000000u, ground | 0xff000000u, 3))
            return x;
    return -1;
}

} // namespace

TEST(IdeaDialogOnScreen, A480WidePanelWhoseCreateButtonTurnsOnWithTheAboutText)
{
    quorvel::test::XDisplay display(1024, 900);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    for (const bool dark : {true, false}) {
        const char *look = dark ? "dark" : "light";
        SCOPED_TRACE(look);
        QTemporaryDir dir;
        const QString off = dir.filePath("off.png");
        const QString on = dir.filePath("on.png");
        const QString json = dir.filePath("account.json");
        QProcess shot;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        shot.setProcessEnvironment(environment);
        shot.start(QStringLiteral(IDEA_DIALOG_SHOT_PATH), {QString::fromLatin1(look), off, on, json});
        ASSERT_TRUE(shot.waitForFinished(90000));
        ASSERT_EQ(shot.exitCode(), 0) << shot.readAllStandardError().toStdString();
        if (const QByteArray keep = qgetenv("QUORVEL_SHOT_DIR"); !keep.isEmpty()) {
            QFile::copy(
                off, QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("idea-dialog-%1-off.png").arg(look)));
            QFile::copy(on,
                        QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("idea-dialog-%1-on.png").arg(look)));
        }
        QFile file(json);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject account = QJsonDocument::fromJson(file.readAll()).object();
        ASSERT_EQ(account["scale"].toDouble(), 1.0);
        EXPECT_FALSE(account["createBefore"].toBool());
        EXPECT_TRUE(account["createAfter"].toBool());
        const QImage before = QImage(off).convertToFormat(QImage::Format_ARGB32);
        const QImage after = QImage(on).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(before.isNull());
        ASSERT_FALSE(after.isNull());

        // The panel: 480 wide as drawn. Along the row through the about field, from the
        // field's ground outwards, the panel's own ground reaches its edges.
        const QRect panel = rectOf(account["panel"].toObject());
        EXPECT_EQ(panel.width(), 480);
        const QRect about = rectOf(account["about"].toObject());
        const int row = about.center().y();
        const QRgb panelGround = before.pixel(panel.left() + 8, row);
        const int left = firstDeparture(before, row, panel.left() + 8, -1, panelGround);
        const int right = firstDeparture(before, row, panel.right() - 8, 1, panelGround);
        EXPECT_NEAR(right - left - 1, 480, 2) << left << " " << right;
        // The about and phrases fields lie inside it with the same room on both sides.
        const QRect phrases = rectOf(account["phrases"].toObject());
        EXPECT_EQ(about.left() - panel.left(), panel.right() - about.right());
        EXPECT_EQ(phrases.left(), about.left());
        EXPECT_EQ(phrases.width(), about.width());

        // Create: its label in the muted colour while off, in the text colour once on.
        const Palette &palette = Palette::of(dark, false);
        const QRect create = rectOf(account["create"].toObject());
        EXPECT_GT(pixelsNear(before, create, palette.rgba(PaletteRole::muted), 16), 4);
        EXPECT_EQ(pixelsNear(before, create, palette.rgba(PaletteRole::text), 16), 0);
        EXPECT_GT(pixelsNear(after, create, palette.rgba(PaletteRole::text), 16), 4);
    }
}
