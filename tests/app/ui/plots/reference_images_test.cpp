// Our painters beside SVG drawn from the same formulas by a separate script and rasterised
// by rsvg-convert; ImageMagick's compare counts the pixels that differ by more than 3 %.
// Both sides are drawn eight times larger and boxed down by ImageMagick alike, so what is
// compared is the geometry, not how two rasterisers shade edge pixels.
#include "app/ui/plots/pointer_arrow_painter.h"
#include "app/ui/plots/score_painters.h"
#include "app/ui/plots/sparkline_painter.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// Neither colour is passed to the script, which gets only the piece and the output path, so a
// change here needs the same change there.
constexpr QRgb fill = 0xFF00A050;
constexpr QRgb track = 0xFFC8C8C8;

// Blocks for up to 60 s and returns both output streams as one trimmed text. exitCode is written
// only once the program has finished; otherwise the text is "timeout".
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QStringLiteral("timeout");
    if (exitCode)
        *exitCode = process.exitCode();
    // Standard error is read too because ImageMagick's compare prints its metric there.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

struct Case
{
    // Also names the difference image that is kept.
    const char *piece; // look_reference.py's argument
    QSize size;
    std::function<void(QPainter &, QSizeF)> paint;
};

// Pixels of ours that differ from the reference by more than 3 %, as a share of all pixels.
double differingShare(const Case &c, const QString &keepFolder)
{
    // Removed with its contents on return; only the difference image, written to keepFolder,
    // outlives the call.
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("ref.svg"));
    const QString reference = dir.filePath(QStringLiteral("ref.png"));
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    // Colons separate the script's parameters but are awkward in file names: "ring:0.72" is kept
    // as "ring_0.72.png".
    const QString difference = QDir(keepFolder).filePath(QString::fromLatin1(c.piece).replace(':', '_') + ".png");
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    int code = -1;
    const QString script = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/app/ui/plots/look_reference.py");
    // The comma operator runs the program first and then yields code, so the exit status is what
    // gets compared with 0.
    EXPECT_EQ((run(python, {script, QString::fromLatin1(c.piece), svg}, &code), code), 0);
    const QString large = dir.filePath(QStringLiteral("ref4.png"));
    const QString oursLarge = dir.filePath(QStringLiteral("ours4.png"));
    EXPECT_EQ((run(QStringLiteral("rsvg-convert"),
                   {QStringLiteral("-z"), QStringLiteral("8"), QStringLiteral("-o"), large, svg}, &code),
               code),
              0);
    // A 108 × 108 ring is painted on 864 × 864 pixels, the same factor as rsvg-convert's zoom of
    // 8.
    QImage image(c.size * 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The scale lets the painter work in its logical size. The inner scope ends the painter
        // before the image is saved.
        QPainter painter(&image);
        painter.scale(8, 8);
        c.paint(painter, QSizeF(c.size));
    }
    EXPECT_TRUE(image.save(oursLarge));
    // 12.5 % is one eighth, which undoes the enlargement: 864 pixels become 108 again on both
    // sides.
    for (const auto &[from, to] : {std::pair{large, reference}, std::pair{oursLarge, ours}}) {
        EXPECT_EQ((run(QStringLiteral("convert"),
                       {from, QStringLiteral("-filter"), QStringLiteral("box"), QStringLiteral("-resize"),
                        QStringLiteral("12.5%"), to},
                       &code),
                   code),
                  0);
    }
    // The exit code is not asked for: compare returns 1 merely because the images differ. The
    // printed count decides instead.
    const QString counted = run(QStringLiteral("compare"),
                                {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                                 QStringLiteral("3%"), ours, reference, difference});
    bool ok = false;
    // Takes the text before the first space, so "12 (0.001)" gives 12. An error message does not
    // parse as a number and fails the check below.
    const double pixels = counted.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    EXPECT_TRUE(ok) << counted.toStdString();
    return pixels / (c.size.width() * c.size.height());
}

} // namespace

TEST(ReferenceImages, GaugesSparklinesAndTheArrowMatchTheirFormulas)
{
    const QString keep = QStringLiteral(QUORVEL_BINARY_DIR "/look-differences");
    QDir().mkpath(keep);
    // Each piece repeats its painter's numbers by hand: "volume:64:0.5" goes with a 64 × 64 size
    // and the value 0.5. Change them together, or two different shapes are compared.
    const Case cases[] = {
        {"ring:0.72",
         {108, 108},
         [](QPainter &p, QSizeF s) {
             RingGaugePainter{0.72, fill, track}.paint(p, s);
         }},
        {"ring:0",
         {108, 108},
         [](QPainter &p, QSizeF s) {
             RingGaugePainter{0, fill, track}.paint(p, s);
         }},
        {"ring:1.3",
         {108, 108},
         [](QPainter &p, QSizeF s) {
             // A value above 1, to compare how both sides draw an overfull ring.
             RingGaugePainter{1.3, fill, track}.paint(p, s);
         }},
        {"volume:64:0.5",
         {64, 64},
         [](QPainter &p, QSizeF s) {
             ScoreGlyphPainter{QvMetricKind::volume, 0.5, fill, track}.paint(p, s);
         }},
        {"volume:64:1",
         {64, 64},
         [](QPainter &p, QSizeF s) {
             ScoreGlyphPainter{QvMetricKind::volume, 1, fill, track}.paint(p, s);
         }},
        {"difficulty:64:0.34",
         {64, 64},
         [](QPainter &p, QSizeF s) {
             ScoreGlyphPainter{QvMetricKind::difficulty, 0.34, fill, track}.paint(p, s);
         }},
        {"difficulty:14:0.01",
         {14, 14},
         [](QPainter &p, QSizeF s) {
             ScoreGlyphPainter{QvMetricKind::difficulty, 0.01, fill, track}.paint(p, s);
         }},
        {"sparkline:84:22:10,-,12,13,9,7,8,4",
         {84, 22},
         [](QPainter &p, QSizeF s) {
             // The "-" in the piece stands for the same day as std::nullopt here.
             SparklinePainter{{10, std::nullopt, 12, 13, 9, 7, 8, 4}, fill}.paint(p, s);
         }},
        {"sparkline:56:14:-,-,5",
         {56, 14},
         [](QPainter &p, QSizeF s) {
             SparklinePainter{{std::nullopt, std::nullopt, 5}, fill}.paint(p, s);
         }},
        {"arrow", {18, 24}, [](QPainter &p, QSizeF) { PointerArrowPainter().paint(p); }},
    };
    // The limit scales with the area: 0.003 of 108 × 108 allows 34 pixels, of 64 × 64 allows 12,
    // and of 14 × 14 none. EXPECT lets the remaining pieces run after one fails.
    for (const Case &c : cases)
        EXPECT_LE(differingShare(c, keep), 0.003) << c.piece << ": see " << keep.toStdString();
}
