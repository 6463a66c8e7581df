// The find-keywords dialog and the no-AI question in a real window on a private X server,
// in the dark and the light look, taken with ImageMagick's `import` and probed where the
// program says its panel, separators and texts lie.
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
using quorvel::test::colourText;
using quorvel::test::nearColour;
using quorvel::test::over;

namespace {

// Turns one box of the shot program's JSON back into a rectangle, with the keys x, y, w and h that
// its rectJson writes. A missing key reads as 0, so an absent box comes back as an empty rectangle
// at the origin.
QRect rectOf(const QJsonObject &box)
{
    return QRect(box["x"].toInt(), box["y"].toInt(), box["w"].toInt(), box["h"].toInt());
}

// The largest difference in a single channel, with alpha left out: (10, 20, 30) against (15, 20,
// 90) gives 60, from blue.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Smoothed text blends into the ground at its edges, so the pixel furthest from the ground is the
// closest one to the real text colour. A box without ink returns the ground itself, which the
// callers' colour checks then measure as a miss.
QRgb strongestInk(const QImage &image, const QRect &box, QRgb ground)
{
    QRgb strongest = ground;
    // QRect's bottom() and right() are the last row and column inside the box, hence the <= in
    // both loops.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (distance(image.pixel(x, y), ground) > distance(strongest, ground))
                strongest = image.pixel(x, y);
    return strongest;
}

// The panel's left and right edges on the row are its border over the panel's ground, and
// the columns just inside are the ground.
void expectBorderAt(const QImage &image, const QRect &panel, int row, QRgb border)
{
    // Each edge goes with the column three pixels further in. For a panel 440 wide whose left is
    // 292, the right is 731, so the pairs are 292 with 295 and 731 with 728.
    for (const auto &[edge, inside] : {std::pair{panel.left(), panel.left() + 3}, {panel.right(), panel.right() - 3}}) {
        const QRgb ground = image.pixel(inside, row);
        EXPECT_TRUE(nearColour(image.pixel(edge, row), over(border, ground), 4))
            << "x " << edge << ": " << colourText(image.pixel(edge, row)).toStdString() << " over "
            << colourText(ground).toStdString();
        // One column further out must not look like the border, so a border that is too thick or
        // lies a pixel off fails here.
        const int outside = edge == panel.left() ? edge - 1 : edge + 1;
        EXPECT_FALSE(nearColour(image.pixel(outside, row), over(border, ground), 2)) << "x " << outside;
    }
}

// One screen picture with the program's own account of where things lie. The account's window
// coordinates are used as screen pixels, which holds because the program puts its window at 0, 0.
struct Shot
{
    QImage image;
    QJsonObject account;
};

// Runs the shot program on the display and takes the whole screen while it waits.
Shot take(const test::XDisplay &display, const QTemporaryDir &dir, const char *look, const char *what)
{
    const QString json = dir.filePath(QStringLiteral("%1-%2.json").arg(look, what));
    const QString png = dir.filePath(QStringLiteral("%1-%2.png").arg(look, what));
    // The shot program and `import` share this environment, so both talk to the private display.
    // Setting the platform to xcb overrides an offscreen platform the caller may have set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display.name());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess shot;
    shot.setProcessEnvironment(environment);
    shot.start(QStringLiteral(FIND_KEYWORDS_SHOT_PATH), {look, what, json});
    QByteArray said;
    // The word can arrive in pieces, so the output is gathered until it is whole. The loop also
    // ends when the program exits or stays silent for a minute.
    while (!said.contains("ready") && shot.waitForReadyRead(60000))
        said += shot.readAllStandardOutput();
    // The fatal ASSERT macros work only in functions returning void, so a failure here is recorded
    // and the run goes on. If no picture was taken, the image is null and the caller's own ASSERT
    // stops the test.
    EXPECT_TRUE(said.contains("ready")) << shot.readAllStandardError().toStdString();
    QProcess import;
    import.setProcessEnvironment(environment);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), png});
    // The picture must be finished before the .done file appears, because the program then exits
    // and takes its window off the screen.
    EXPECT_TRUE(import.waitForFinished(30000));
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    // The file stays empty; the program looks only for its existence.
    QFile done(json + ".done");
    done.open(QIODevice::WriteOnly);
    done.close();
    EXPECT_TRUE(shot.waitForFinished(30000));
    EXPECT_EQ(shot.exitCode(), 0) << shot.readAllStandardError().toStdString();
    if (const QByteArray keep = qgetenv("QUORVEL_SHOT_DIR"); !keep.isEmpty())
        QFile::copy(png,
                    QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("screen-%1-%2.png").arg(look, what)));
    // The program closes this file before it says "ready", so the account is complete by now.
    QFile file(json);
    file.open(QIODevice::ReadOnly);
    return {QImage(png).convertToFormat(QImage::Format_ARGB32), QJsonDocument::fromJson(file.readAll()).object()};
}

} // namespace

TEST(FindKeywordsOnScreen, DialogAndQuestionInBothLooks)
{
    // The screen is larger than the program's window of 1000 by 820, so the whole window fits on
    // it at 0, 0.
    test::XDisplay display(1024, 900);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not start";
    QTemporaryDir dir;
    for (const bool dark : {true, false}) {
        const char *look = dark ? "dark" : "light";
        SCOPED_TRACE(look);
        const Palette &palette = Palette::of(dark, false);

        const Shot dialog = take(display, dir, look, "dialog");
        ASSERT_FALSE(dialog.image.isNull());
        const QRect panel = rectOf(dialog.account["panel"].toObject());
        EXPECT_EQ(panel.width(), 440);
        // Halfway down, the probe meets the straight sides, far from the panel's corners.
        const int row = panel.top() + panel.height() / 2;
        expectBorderAt(dialog.image, panel, row, palette.rgba(PaletteRole::border));
        const QJsonArray separators = dialog.account["separators"].toArray();
        // The count is asserted first, since an empty list would pass the loop below without a
        // single probe.
        ASSERT_EQ(separators.size(), 3);
        for (const auto &value : separators) {
            const QRect box = rectOf(value.toObject());
            // The line lies eight rows below the top of its separator widget; two rows below the
            // top is still bare panel, which serves as the ground.
            const QRgb ground = dialog.image.pixel(box.left() + 60, box.top() + 2);
            const QRgb line = dialog.image.pixel(box.left() + 60, box.top() + 8);
            EXPECT_TRUE(nearColour(line, over(palette.rgba(PaletteRole::border), ground), 3))
                << colourText(line).toStdString() << " over " << colourText(ground).toStdString();
        }
        const QRect summary = rectOf(dialog.account["summary"].toObject());
        const QRgb summaryGround = dialog.image.pixel(summary.right() - 1, summary.top());
        // Thin smoothed strokes may never reach the full text colour, so the limit is a loose 40
        // per channel.
        EXPECT_LT(distance(strongestInk(dialog.image, summary, summaryGround),
                           over(palette.rgba(PaletteRole::textSecondary), summaryGround)),
                  40);

        const Shot asked = take(display, dir, look, "question");
        ASSERT_FALSE(asked.image.isNull());
        const QRect box = rectOf(asked.account["panel"].toObject());
        EXPECT_EQ(box.width(), 420);
        const int middle = box.top() + box.height() / 2;
        expectBorderAt(asked.image, box, middle, palette.rgba(PaletteRole::border));
        const QRect text = rectOf(asked.account["text"].toObject());
        // Here the ground is read in the bottom right corner, where the text's last line has to
        // leave room.
        const QRgb textGround = asked.image.pixel(text.right() - 1, text.bottom() - 1);
        EXPECT_LT(distance(strongestInk(asked.image, text, textGround),
                           over(palette.rgba(PaletteRole::textSecondary), textGround)),
                  40);
    }
}
