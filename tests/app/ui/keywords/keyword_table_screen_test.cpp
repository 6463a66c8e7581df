// A keyword table in a real window on a private X server: the screenshot, probed pixel by
// pixel where the program says its lines and pieces lie.
#include "app/core/util/enums.h"
#include "app/ui/core/palette.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/program/x_display.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::nearColour;
using quorvel::test::over;

namespace {

// Expected colours come from the dark plain palette, so the shot has to be taken in the same
// theme.
QRgb role(PaletteRole r)
{
    return Palette::darkPlain().rgba(r);
}

// The pixels of the box that differ from the colour by more than the tolerance.
int inkedPixels(const QImage &image, const QJsonObject &box, QRgb ground)
{
    // The box is half open: x 10 with w 14 covers columns 10 to 23, and a box of no width or
    // height counts nothing.
    int inked = 0;
    for (int y = box["y"].toInt(); y < box["y"].toInt() + box["h"].toInt(); ++y)
        for (int x = box["x"].toInt(); x < box["x"].toInt() + box["w"].toInt(); ++x)
            inked += !nearColour(image.pixel(x, y), ground, 6);
    return inked;
}

} // namespace

TEST(KeywordTableOnScreen, LinesFillsStarsDotsAndTheHoveredCopyButton)
{
    // The server lives as long as this object, so it must outlast the child process that draws on
    // it.
    quorvel::test::XDisplay display(1024, 768);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir dir;
    const QString png = dir.filePath("table.png");
    const QString json = dir.filePath("table.json");
    QProcess shot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display.name());
    // Forces the X11 platform in the child, even when the test's own environment names another
    // one.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    shot.setProcessEnvironment(environment);
    shot.start(QStringLiteral(KEYWORD_TABLE_SHOT_PATH), {png, json});
    ASSERT_TRUE(shot.waitForFinished(90000));
    ASSERT_EQ(shot.exitCode(), 0) << shot.readAllStandardError().toStdString();
    // The temporary directory goes at the end of the test; this keeps the picture when the
    // variable names a directory.
    if (const QByteArray keep = qgetenv("QUORVEL_SHOT_DIR"); !keep.isEmpty())
        QFile::copy(png, QDir(QString::fromLocal8Bit(keep)).filePath("keyword-table-screen.png"));

    // Converting a null image gives a null image, so the check below still catches a missing or
    // unreadable PNG.
    const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject account = QJsonDocument::fromJson(file.readAll()).object();
    // The account gives places in the window's own units, which index the picture's pixels
    // directly only at scale 1.
    ASSERT_EQ(account["scale"].toDouble(), 1.0);
    const QJsonArray lines = account["lines"].toArray();
    // Keeps the loop below from passing with too few lines to check.
    ASSERT_GE(lines.size(), 12);

    // The ground of lines: the first line that is neither filled nor under the pointer.
    QRgb ground = 0;
    for (const auto &value : lines) {
        const QJsonObject line = value.toObject();
        if (!line["filled"].toBool() && !line["hovered"].toBool()) {
            // Fills are probed in column 400 throughout, and the ground is measured here rather
            // than taken from the palette.
            ground = image.pixel(400, line["top"].toInt() + 2);
            break;
        }
    }
    const QRgb selected = over(role(PaletteRole::selectedFill), ground);

    // Line tops every 42 px from the divider down.
    const int bodyTop = account["bodyTop"].toInt();
    EXPECT_EQ(lines[0].toObject()["top"].toInt(), bodyTop);
    EXPECT_FALSE(nearColour(image.pixel(400, bodyTop - 1), ground, 2)) << "the divider";
    int hovered = 0;
    int filled = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject line = lines[i].toObject();
        const int top = line["top"].toInt();
        const std::string name = line["phrase"].toString().toStdString();
        EXPECT_EQ(top, bodyTop + 42 * line["index"].toInt()) << name;
        // The fill goes on the ground first and the hover over the fill, so a line that is both
        // gets both tints in that order.
        QRgb base = line["filled"].toBool() ? selected : ground;
        if (line["hovered"].toBool())
            base = over(role(PaletteRole::hover), base);
        // Counted before the skip below, so a line cut off by the window's lower edge still counts
        // as hovered or filled.
        hovered += line["hovered"].toBool();
        filled += line["filled"].toBool();
        // In a picture 560 px high, a line at 530 would end at 572, and its lower probes would lie
        // outside the picture.
        if (top + 42 > image.height())
            continue;
        // The fill covers the line from its first to its last row of pixels.
        EXPECT_TRUE(nearColour(image.pixel(400, top + 1), base, 3))
            << name << " " << quorvel::test::colourText(image.pixel(400, top + 1)).toStdString();
        EXPECT_TRUE(nearColour(image.pixel(400, top + 41), base, 3)) << name;

        const QJsonObject star = line["star"].toObject();
        const QPoint centre(star["x"].toInt() + star["w"].toInt() / 2, star["y"].toInt() + star["h"].toInt() / 2);
        const QString form = line["starState"].toString();
        if (form == "full") {
            EXPECT_TRUE(nearColour(image.pixel(centre), role(PaletteRole::star), 4)) << name;
        } else if (form == "half") {
            // A half star is coloured two pixels left of its centre and shows the line two pixels
            // right of it.
            EXPECT_TRUE(nearColour(image.pixel(centre - QPoint(2, 0)), role(PaletteRole::star), 4)) << name;
            EXPECT_TRUE(nearColour(image.pixel(centre + QPoint(2, 0)), base, 4)) << name;
        } else {
            EXPECT_TRUE(nearColour(image.pixel(centre), base, 4)) << name;
        }

        const QPoint dot(line["dotX"].toInt(), line["dotY"].toInt());
        const auto spot = EListingSpot(line["spot"].toInt());
        const QRgb dotColour = spot == EListingSpot::name ? role(PaletteRole::target)
            : spot == EListingSpot::subtitle              ? role(PaletteRole::violet)
            : spot == EListingSpot::field                 ? role(PaletteRole::textSecondary)
                                                          : base; // a ring or nothing: the middle is the line
        EXPECT_TRUE(nearColour(image.pixel(dot), dotColour, 6)) << name << " spot " << int(spot);
        // A ring leaves its middle open, so the probe above can't tell it from no dot; three
        // pixels to the right the ring itself has to show.
        if (spot == EListingSpot::spread) {
            EXPECT_FALSE(nearColour(image.pixel(dot + QPoint(3, 0)), base, 6)) << name << " ring";
        }

        const int copyInk = inkedPixels(image, line["copy"].toObject(), base);
        // More than 20 differing pixels means the icon is drawn; on other lines a single one
        // fails, so base must already include the line's fill.
        if (line["hovered"].toBool()) {
            EXPECT_TRUE(line["copyShown"].toBool());
            EXPECT_GT(copyInk, 20) << name;
        } else {
            EXPECT_EQ(copyInk, 0) << name;
        }
    }
    EXPECT_EQ(hovered, 1);
    EXPECT_EQ(filled, 4); // three picked, one selected
}
