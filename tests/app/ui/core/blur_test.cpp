// Our blur beside scipy's exact Gaussian, and the saturation matrix of glass backdrops.
#include "app/ui/core/backdrop.h"
#include "app/ui/core/blur.h"
#include "app/ui/core/blur_direct.h"
#include "app/ui/core/blur_halved.h"
#include "app/ui/core/blur_reduced.h"

#include "tests/support/test_support.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace quorvel;

namespace {

// Writes the values into a premultiplied image as they are, so `pixel` must return colours no
// greater than their alpha: 0x40102040 is valid because 0x10, 0x20 and 0x40 do not exceed 0x40.
QImage pattern(int w, int h, const std::function<QRgb(int, int)> &pixel)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

// scipy.ndimage.gaussian_filter, mode "nearest", per channel of the premultiplied pixels.
std::vector<float> referenceBlur(const QImage &image, double sigma)
{
    // The input file is alpha, red, green, blue, one byte each, row after row without padding. The
    // floats that come back are read in the same order, so pixel (x, y) starts at (y * width + x)
    // * 4.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.raw"));
    const QString out = dir.filePath(QStringLiteral("out.raw"));
    QFile file(in);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (int y = 0; y < image.height(); ++y) {
        // The rows are read as raw 32-bit pixels with no conversion, so callers holding another
        // format convert to premultiplied ARGB first.
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const char channels[4] = {char(qAlpha(row[x])), char(qRed(row[x])), char(qGreen(row[x])),
                                      char(qBlue(row[x]))};
            file.write(channels, 4);
        }
    }
    file.close();
    // Debian's interpreter: the one its python3-scipy package installs into.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter,
                 {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/app/ui/core/gaussian_reference.py"), in, out,
                  QString::number(image.width()), QString::number(image.height()), QString::number(sigma)});
    // EXPECT and not ASSERT here: gtest's ASSERT macros return without a value, which a function
    // returning a vector cannot do.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QFile result(out);
    EXPECT_TRUE(result.open(QIODevice::ReadOnly));
    const QByteArray bytes = result.readAll();
    // The bytes are native floats, four to a pixel. They are copied out because a byte array's
    // storage is not an array of floats to the compiler.
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(float));
    return values;
}

// The largest channel difference, leaving out a border of `margin` pixels.
double largestDifference(const QImage &ours, const std::vector<float> &reference, int margin = 0)
{
    double worst = 0;
    size_t i = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb p = ours.pixel(x, y);
            const bool inside = x >= margin && y >= margin && x < ours.width() - margin && y < ours.height() - margin;
            for (const int v : {qAlpha(p), qRed(p), qGreen(p), qBlue(p)}) {
                // `i` advances for pixels in the margin too. Skipping them earlier would put the
                // reference out of step with the image from the first border pixel on.
                const double difference = std::abs(v - double(reference[i++]));
                if (inside)
                    worst = std::max(worst, difference);
            }
        }
    }
    return worst;
}

} // namespace

// The inputs cover hard edges in one direction, hard edges in both with translucent cells, and a
// smooth opaque field, each checked with no margin, so the repeated edges count as well.
TEST(Blur, MatchesAnExactGaussianWithinTwoLevels)
{
    const struct
    {
        const char *name;
        QImage image;
    } inputs[] = {
        {"stripes", pattern(96, 80, [](int x, int) { return (x / 7) % 2 ? 0xFFFFFFFF : 0xFF000000; })},
        {"checkerboard",
         pattern(90, 90, [](int x, int y) { return ((x / 5) + (y / 5)) % 2 ? 0xFFE03C28 : 0x40102040; })},
        {"smooth field",
         pattern(100, 70,
                 [](int x, int y) {
                     // The product of sine and cosine lies in -1 to 1, so v lies in 0 to 255. With
                     // alpha 255 any such colour is a valid premultiplied one.
                     const int v = int(127.5 + 127.5 * std::sin(x * 0.11) * std::cos(y * 0.07));
                     return qRgba(v, 255 - v, (x * 2) % 256, 255);
                 })},
    };
    for (const auto &input : inputs) {
        for (const double sigma : {4.0, 6.0, 10.0}) {
            // The blur works in place. The copy leaves input.image untouched for the reference and
            // for the next sigma.
            QImage ours = input.image;
            gaussianBlur(ours, sigma);
            EXPECT_LE(largestDifference(ours, referenceBlur(input.image, sigma)), 2.0)
                << input.name << " sigma " << sigma;
        }
    }
}

// The direct blur goes through the image in strips with edge and tail cases of its own:
// sizes around a strip's width and a register's width, images narrower and shorter than the
// kernel, both formats it blurs in place. Every size stays within the bound of the exact
// blur, and the SSE2 loops give the same pixels as the AVX2 ones where the processor has AVX2.
TEST(Blur, DirectBlurHoldsItsBoundAtEverySizeAndOnEveryInstructionSet)
{
    const QSize sizes[] = {{131, 37}, {300, 41}, {129, 9}, {5, 3}, {1, 30}, {64, 1}};
    // The colours are multiplied by alpha by hand to stay valid. At (0, 0) a is 90 and v is 10, so
    // red is 10 * 90 / 255 = 3, green 0 and blue 245 * 90 / 255 = 86, none above 90.
    const auto busy = [](int x, int y) {
        const int a = (x / 3 + y / 2) % 3 ? 255 : 90;
        const int v = ((x / 4) + (y / 3)) % 2 ? 250 : 10;
        return qRgba(v * a / 255, (x * 17 % 256) * a / 255, (255 - v) * a / 255, a);
    };
#if defined(__x86_64__) || defined(__i386__)
    // Asked at run time: a build for x86 may run on a processor without AVX2, where executing
    // those instructions would end the process.
    const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    for (const QSize size : sizes) {
        for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
            for (const double sigma : {1.5, 4.0}) {
                SCOPED_TRACE(testing::Message()
                             << size.width() << "x" << size.height() << " format " << format << " sigma " << sigma);
                QImage input = pattern(size.width(), size.height(), busy);
                // The pattern is built premultiplied and then converted, which makes each pixel
                // opaque. That gives the second format its own input rather than the same bytes
                // under another name.
                if (format == QImage::Format_RGB32)
                    input = input.convertToFormat(QImage::Format_RGB32);
                QImage ours = input;
                directGaussianBlur(ours, sigma);
                EXPECT_EQ(ours.format(), format);
                // Both sides go back to premultiplied ARGB, the layout in which referenceBlur
                // reads raw pixels and largestDifference compares four channels.
                EXPECT_LE(
                    largestDifference(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                      referenceBlur(input.convertToFormat(QImage::Format_ARGB32_Premultiplied), sigma)),
                    2.0);
#if defined(__x86_64__) || defined(__i386__)
                // Both row loops get the same kernel, so a difference between their results can
                // only come from the loops.
                const blur_direct::DirectKernel kernel = blur_direct::kernelForSigma(sigma);
                QImage sse2 = input;
                blur_direct::blurRowsSse2(sse2, kernel);
                if (avx2) {
                    QImage wide = input;
                    blur_direct::blurRowsAvx2(wide, kernel);
                    EXPECT_EQ(sse2, wide);
                }
                // Compared whether or not AVX2 is there: whichever loops directGaussianBlur picked
                // for `ours`, its pixels must be those of the SSE2 ones.
                EXPECT_EQ(sse2, ours);
#endif
            }
        }
    }
}

// Split over threads, each span reads past its edges what was there before any span wrote:
// the pixels are the same whatever the count, at widths that leave a narrow last strip and
// with more threads than strips. The halved blur splits into bands of rows instead, with
// more threads than rows in the shortest image.
TEST(Blur, DirectAndHalvedBlursGiveTheSamePixelsWhateverTheThreadCount)
{
    // Lambdas without captures convert to the plain function pointer, so both blurs run through
    // the same loops below. Each has its own sigmas: the halved one starts at 3, the smallest it
    // takes.
    const struct
    {
        const char *name;
        void (*blur)(QImage &, double, int);
        std::vector<double> sigmas;
    } blurs[] = {
        {"direct",
         [](QImage &image, double sigma, int threads) { directGaussianBlur(image, sigma, threads); },
         {1.5, 4.0, 6.5}},
        {"halved",
         [](QImage &image, double sigma, int threads) { halvedGaussianBlur(image, sigma, threads); },
         {3.0, 4.0, 6.5}},
    };
    // 1280 and 1290 differ by a remainder of 10 columns, and 97 by 5 has fewer rows than the 16
    // threads tried below.
    const QSize sizes[] = {{1280, 120}, {1290, 61}, {300, 40}, {97, 5}};
    const auto busy = [](int x, int y) {
        const int a = (x / 5 + y / 3) % 4 ? 255 : 60;
        const int v = ((x / 3) + (y / 2)) % 2 ? 240 : 20;
        return qRgba(v * a / 255, (x * 13 % 256) * a / 255, (y * 7 % 256) * a / 255, a);
    };
    for (const auto &blur : blurs) {
        for (const QSize size : sizes) {
            for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
                for (const double sigma : blur.sigmas) {
                    QImage input = pattern(size.width(), size.height(), busy);
                    if (format == QImage::Format_RGB32)
                        input = input.convertToFormat(QImage::Format_RGB32);
                    QImage single = input;
                    blur.blur(single, sigma, 1);
                    // A blur that did nothing would pass each comparison below, so the
                    // single-threaded result must first differ from its input.
                    ASSERT_NE(single, input) << blur.name;
                    for (const int threads : {2, 3, 4, 16}) {
                        SCOPED_TRACE(testing::Message()
                                     << blur.name << " " << size.width() << "x" << size.height() << " format " << format
                                     << " sigma " << sigma << " threads " << threads);
                        QImage shared = input; // shares its pixels with the input until written
                        blur.blur(shared, sigma, threads);
                        EXPECT_EQ(shared, single);
                        // The copy shares the input's pixels, so a blur that wrote without
                        // detaching would change `input` as well and make it equal to `single`. It
                        // would also spoil the input for the next thread count.
                        EXPECT_NE(input, single);
                    }
                }
            }
        }
    }
}

// The halved blur filters down into a half-size copy and back up, each step with its own
// edge and tail cases: sizes odd and even, around a register's width, a single pixel, one
// row or column, images narrower than the kernel, wider than a few of the strips it goes
// down in; hard edges, a lone bright pixel, stripes
// one pixel wide (what the half size holds least) and alpha; at the smallest sigma it takes,
// the dialog's, and its widest kernels. Every case stays within a level of the exact blur
// (half the direct blur's bound), in both formats, and the SSE2 loops give the AVX2 ones'
// pixels.
TEST(Blur, HalvedBlurHoldsItsBoundOnEveryShapeAndInstructionSet)
{
    const struct
    {
        const char *name;
        std::function<QRgb(int, int)> pixel;
    } contents[] = {
        {"busy with alpha",
         [](int x, int y) {
             const int a = (x / 3 + y / 2) % 3 ? 255 : 90;
             const int v = ((x / 4) + (y / 3)) % 2 ? 250 : 10;
             return qRgba(v * a / 255, (x * 17 % 256) * a / 255, (255 - v) * a / 255, a);
         }},
        {"bright pixel on transparency", [](int x, int y) { return x == 6 && y == 5 ? 0xFFFFFFFFu : 0u; }},
        {"hard edge", [](int x, int) { return x < 9 ? 0xFFFACC15u : 0xFF000000u; }},
        {"one-pixel stripes", [](int x, int y) { return (x + y / 7) % 2 ? 0xFFFFFFFFu : 0xFF000000u; }},
    };
    // The bright pixel at (6, 5) lies outside the five smallest sizes (7x5 ends at row 4). There
    // that content is wholly transparent, and the blur has to keep it so within the bound.
    const QSize sizes[] = {{1, 1}, {1, 23}, {31, 1}, {2, 2}, {7, 5}, {33, 17}, {64, 41}, {131, 9}, {557, 6}};
#if defined(__x86_64__) || defined(__i386__)
    const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    // The bound below says something only for sigmas the halved blur accepts, so the test stops
    // here if it no longer takes 4.
    ASSERT_TRUE(halvedBlurCovers(4.0));
    for (const auto &content : contents) {
        for (const QSize size : sizes) {
            for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
                for (const double sigma : {3.0, 4.0, 7.5}) {
                    SCOPED_TRACE(testing::Message() << content.name << " " << size.width() << "x" << size.height()
                                                    << " format " << format << " sigma " << sigma);
                    QImage input = pattern(size.width(), size.height(), content.pixel);
                    if (format == QImage::Format_RGB32)
                        input = input.convertToFormat(QImage::Format_RGB32);
                    QImage ours = input;
                    halvedGaussianBlur(ours, sigma);
                    EXPECT_EQ(ours.format(), format);
                    EXPECT_LE(largestDifference(
                                  ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                  referenceBlur(input.convertToFormat(QImage::Format_ARGB32_Premultiplied), sigma)),
                              1.0);
#if defined(__x86_64__) || defined(__i386__)
                    QImage sse2 = input;
                    // The last argument chooses the loops, false for SSE2 and true for AVX2. Both
                    // calls use one thread while `ours` was made with the defaults, so the
                    // comparison with `ours` covers the default choice too.
                    halvedGaussianBlur(sse2, sigma, 1, false);
                    if (avx2) {
                        QImage wide = input;
                        halvedGaussianBlur(wide, sigma, 1, true);
                        EXPECT_EQ(sse2, wide);
                    }
                    EXPECT_EQ(sse2, ours);
#endif
                }
            }
        }
    }
}

// The blur is done on a smaller image and brought back to full size. Only pixels at least three
// sigmas from the border are held to the bound; the size must come back unchanged.
TEST(Blur, AtReducedResolutionStaysWithinTheSameBound)
{
    const struct
    {
        const char *name;
        QImage image;
    } inputs[] = {
        {"stripes", pattern(300, 200, [](int x, int) { return (x / 7) % 2 ? 0xFFFFFFFF : 0xFF000000; })},
        {"checkerboard",
         pattern(250, 250, [](int x, int y) { return ((x / 5) + (y / 5)) % 2 ? 0xFFE03C28 : 0x40102040; })},
        {"edges and a square",
         pattern(257, 231,
                 [](int x, int y) {
                     // A yellow square laid over the blue and black edge at x 128, so that corners
                     // and a straight edge fall within one kernel's reach of each other.
                     if (x > 110 && x < 140 && y > 90 && y < 120)
                         return 0xFFFACC15u;
                     return x < 128 ? 0xFF3857F6u : 0xFF000000u;
                 })},
        {"smooth field",
         pattern(270, 210,
                 [](int x, int y) {
                     const int v = int(127.5 + 127.5 * std::sin(x * 0.11) * std::cos(y * 0.07));
                     return qRgba(v, 255 - v, (x * 2) % 256, 255);
                 })},
    };
    // Shows that each sigma used below is really reduced; with a factor of 1 the test would say
    // nothing about the reduction. At 4 the full resolution is kept.
    for (const double sigma : {6.0, 8.0, 10.0, 12.0, 16.0, 24.0})
        EXPECT_GT(blurReduction(sigma), 1) << sigma;
    EXPECT_EQ(blurReduction(4), 1);
    for (const auto &input : inputs) {
        for (const double sigma : {6.0, 8.0, 10.0, 12.0, 16.0, 24.0}) {
            QImage ours = input.image;
            reducedGaussianBlur(ours, sigma);
            EXPECT_EQ(ours.size(), input.image.size());
            // Glass shows only what lies inside the three sigmas it reads around itself.
            const std::vector<float> reference = referenceBlur(input.image, sigma);
            // The margin is 18 pixels at sigma 6 and 72 at sigma 24. The smallest input, 300 by
            // 200, then still leaves 156 by 56 pixels to compare, so a larger sigma needs larger
            // images.
            EXPECT_LE(largestDifference(ours, reference, int(std::ceil(3 * sigma))), 2.0)
                << input.name << " sigma " << sigma << " reduced " << blurReduction(sigma);
        }
    }
}

// Frosts an area of a painted canvas, draws the result on an empty image and compares it with the
// exact blur of the whole canvas. An error in mapping the painter's offset shows as a large
// difference, because the canvas has hard edges.
TEST(Blur, GlassShowsItsBackdropBlurredWithinTheBound)
{
    const QImage canvas = pattern(320, 260, [](int x, int y) {
        if (x > 130 && x < 170 && y > 100 && y < 150)
            return 0xFFFACC15u;
        const int v = int(127.5 + 127.5 * std::sin(x * 0.09) * std::cos(y * 0.05));
        return x < 150 ? qRgba(v, 255 - v, 40, 255) : 0xFF000000u | (x % 3 ? 0x3857F6u : 0xA78BFAu);
    });
    for (const double sigma : {4.0, 6.0, 10.0, 16.0}) {
        SCOPED_TRACE(sigma);
        QImage device = canvas;
        QPainter painter(&device);
        // As for a widget inside its window: the glass's own coordinates are offset.
        painter.translate(40, 30);
        const QRectF area(50, 40, 180, 150);
        FrostedBackdrop backdrop;
        // A saturation of 1 leaves colours as they are (the matrix test below has that case), so
        // the plain blur can serve as the reference.
        backdrop.frost(painter, area, sigma, 1.0);
        EXPECT_EQ(backdrop.reduction(), blurReduction(sigma));
        // A separate transparent image, so that what is compared comes from the backdrop alone. On
        // the canvas itself, a backdrop that drew nothing would leave the sharp picture there.
        QImage shown(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        QPainter onShown(&shown);
        // The same offset as when frosting, so the area lands where it was read.
        onShown.translate(40, 30);
        backdrop.draw(onShown);
        // Both painters are ended before the pixels are read: a QImage should not be read while a
        // painter is still active on it.
        onShown.end();
        painter.end();

        const std::vector<float> reference = referenceBlur(canvas, sigma);
        double worst = 0;
        // The area (50, 40) shifted by (40, 30). At sigma 16 three sigmas are 48 pixels, more than
        // the 40 rows left below the area, so its lowest rows also depend on how the canvas edge
        // is repeated.
        const QRect inside = QRect(90, 70, 180, 150);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb p = shown.pixel(x, y);
                const float *r = &reference[(size_t(y) * canvas.width() + x) * 4];
                const int ours[4] = {qAlpha(p), qRed(p), qGreen(p), qBlue(p)};
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(ours[c] - double(r[c])));
            }
        EXPECT_LE(worst, 2.0) << "reduced " << backdrop.reduction();
    }
}

// In a premultiplied pure red, red and alpha are the same number in each pixel, so they must blur
// to the same number. A blur of unpremultiplied colours would mix in the black of the transparent
// pixels.
TEST(Blur, RedSquareOnTransparencyKeepsItsColourInTheFringe)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The temporary painter is gone at the end of the statement, so none is active on the image
    // when the blur writes to it.
    QPainter(&image).fillRect(20, 20, 20, 20, QColor(255, 0, 0));
    gaussianBlur(image, 6);
    int fringe = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Dividing by alpha enlarges small errors. At alpha 8, a red of 7 would come back as
            // about 223 and fail, so there the check demands that red equals alpha exactly.
            const QColor c = QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
            if (c.alpha() < 8)
                continue;
            ++fringe;
            // Unpremultiplied, every visible pixel is still pure red: no dark halo.
            EXPECT_GE(c.red(), 250) << x << "," << y << " alpha " << c.alpha();
            EXPECT_EQ(c.green(), 0);
            EXPECT_EQ(c.blue(), 0);
        }
    }
    // The square itself has 400 pixels. More visible ones than that show that the blur spread past
    // it, so the colour checks did reach the fringe.
    EXPECT_GT(fringe, 20 * 20);
}

// The order matters: the image is blurred first and then saturated. The reference does the same on
// unrounded floats, so the bound covers the rounding of both steps together.
TEST(Blur, FrostingSaturatesTheExactBlurWithinTheBound)
{
    const QImage image = pattern(220, 180, [](int x, int y) {
        // The left half is opaque and the right half has alpha 160, so the clamp to alpha is tried
        // at a limit other than 255.
        const int a = x < 110 ? 255 : 160;
        const int v = int(127.5 + 127.5 * std::sin(x * 0.13) * std::cos(y * 0.08));
        return qRgba(v * a / 255, (255 - v) * a / 255, (x * 3 % 256) * a / 255, a);
    });
    const double saturation = 1.8;
    for (const double sigma : {4.0, 10.0}) {
        // The exact blur through the matrix, clamped to 0…alpha.
        std::vector<float> reference = referenceBlur(image, sigma);
        // Steps by pixel: reference[i] is the alpha, and the three colours after it are limited to
        // it, as a premultiplied colour may not exceed its alpha.
        for (size_t i = 0; i < reference.size(); i += 4) {
            const auto rgb = saturateRgb(reference[i + 1], reference[i + 2], reference[i + 3], saturation);
            for (int c = 0; c < 3; ++c)
                reference[i + 1 + c] = float(std::clamp(rgb[size_t(c)], 0.0, double(reference[i])));
        }
        QImage frosted = image;
        frostBackdrop(frosted, sigma, saturation);
        EXPECT_LE(largestDifference(frosted, reference), 2.0) << "sigma " << sigma;
    }
}

// The reduction's own steps against their definitions, for areas inside the image and
// leaving it on each side (the edges take a slower path than the inside).
TEST(Blur, AveragingDownTakesTheMeanOfEachBlockWithEdgesRepeated)
{
    // Alpha runs from 40 to 255, and the remainder by a + 1 keeps each colour at or below it.
    const QImage image = pattern(37, 23, [](int x, int y) {
        const int a = 40 + (x * 11 + y * 7) % 216;
        return qRgba((x * 29 + y) % (a + 1), (y * 13) % (a + 1), (x * y) % (a + 1), a);
    });
    // In order: the whole image, an area inside it, one leaving it at the left and top, one at the
    // right and bottom, and one larger than the image on all four sides.
    const QRect areas[] = {{0, 0, 37, 23}, {3, 2, 21, 13}, {-5, -3, 30, 20}, {20, 10, 25, 19}, {-9, -6, 57, 37}};
    for (const int factor : {2, 4}) {
        for (const QRect &area : areas) {
            SCOPED_TRACE(testing::Message() << "factor " << factor << " area " << area.x() << "," << area.y() << " "
                                            << area.width() << "x" << area.height());
            const QImage small = averageDown(image, area, factor);
            // A last block that is only partly filled still gets a pixel, so the sizes round up:
            // 37 columns at factor 2 give 19, 23 rows at factor 4 give 6.
            ASSERT_EQ(small.size(), QSize((area.width() + factor - 1) / factor, (area.height() + factor - 1) / factor));
            int wrong = 0;
            for (int ry = 0; ry < small.height(); ++ry)
                for (int rx = 0; rx < small.width(); ++rx) {
                    int sum[4] = {0, 0, 0, 0};
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx) {
                            // Two limits, in this order: first the area's last column, then the
                            // image's. For the area 21 wide at x 3 and factor 4, the last block
                            // wants offsets 20 to 23 and reads offset 20, column 23, four times,
                            // although the image has columns beyond.
                            const int x = std::clamp(area.left() + std::min(rx * factor + dx, area.width() - 1), 0, 36);
                            const int y = std::clamp(area.top() + std::min(ry * factor + dy, area.height() - 1), 0, 22);
                            const QRgb p = image.pixel(x, y);
                            const int channels[4] = {qAlpha(p), qRed(p), qGreen(p), qBlue(p)};
                            for (int c = 0; c < 4; ++c)
                                sum[c] += channels[c];
                        }
                    const QRgb p = small.pixel(rx, ry);
                    const int ours[4] = {qAlpha(p), qRed(p), qGreen(p), qBlue(p)};
                    // Adding half the divisor rounds to nearest: at factor 4 the sum of 16 pixels
                    // gets 8 added before the division by 16. The result must match exactly, with
                    // no tolerance.
                    for (int c = 0; c < 4; ++c)
                        wrong += ours[c] != (sum[c] + factor * factor / 2) / (factor * factor);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Recomputes each enlarged pixel as the weighted mean of its four nearest small pixels in floating
// point, for whole images and for windows cut out at an offset.
TEST(Blur, InterpolatingUpRoundsTheExactLinearMix)
{
    const QImage small = pattern(19, 13, [](int x, int y) {
        // Green is set to alpha itself, the highest valid value, so if the two were rounded
        // differently the colour would rise above alpha and be caught.
        const int a = (x * 53 + y * 31) % 256;
        return qRgba((x * 17) % (a + 1), a, (y * 41) % (a + 1), a);
    });
    const struct
    {
        int factor;
        QSize size;
        // The offset counts in enlarged pixels: {7, 5} at factor 4 starts inside a small pixel, so
        // the weights do not begin at the start of their cycle.
        QPoint offset;
    } cases[] = {{2, {38, 26}, {}}, {4, {76, 52}, {}}, {4, {29, 17}, {7, 5}}, {2, {11, 23}, {13, 1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " offset " << c.offset.x() << "," << c.offset.y());
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        interpolateUp(small, image, c.factor, c.offset);
        double worst = 0;
        bool colourOverAlpha = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Pixel centres are matched, hence the halves. At factor 2, x 0 maps to -0.25,
                // where both neighbours clamp to column 0; x 1 maps to 0.25, which is three
                // quarters of column 0 and one quarter of column 1.
                const double fx = (c.offset.x() + x + 0.5) / c.factor - 0.5;
                const double fy = (c.offset.y() + y + 0.5) / c.factor - 0.5;
                // floor and not a plain cast: a cast would turn -0.25 into 0 and make the weight
                // negative.
                const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
                const double wx = fx - x0, wy = fy - y0;
                const auto at = [&](int sx, int sy) {
                    return small.pixel(std::clamp(sx, 0, small.width() - 1), std::clamp(sy, 0, small.height() - 1));
                };
                const QRgb p = image.pixel(x, y);
                const int ours[4] = {qAlpha(p), qRed(p), qGreen(p), qBlue(p)};
                // Collected over the whole image and checked once after the loops: a colour above
                // its alpha is not a valid premultiplied pixel.
                colourOverAlpha |= ours[1] > ours[0] || ours[2] > ours[0] || ours[3] > ours[0];
                const QRgb q[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
                const double weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
                for (int ch = 0; ch < 4; ++ch) {
                    double exact = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int channels[4] = {qAlpha(q[k]), qRed(q[k]), qGreen(q[k]), qBlue(q[k])};
                        exact += weights[k] * channels[ch];
                    }
                    worst = std::max(worst, std::abs(ours[ch] - exact));
                }
            }
        // Rounded, less what the 16-bit products drop (two 256ths of a level at most).
        EXPECT_LE(worst, 0.5 + 2.0 / 256);
        EXPECT_FALSE(colourOverAlpha);
    }
}

// Zero, negative and NaN sigmas and an image without pixels must leave the pixels alone and not
// count as a run.
TEST(Blur, NothingHappensWithoutSigmaOrPixels)
{
    QImage image = pattern(8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000; });
    const QImage before = image;
    // The counter may already stand above zero from other tests in the same process, so only its
    // change is compared.
    const quint64 runs = blurRunCount();
    for (const double sigma : {0.0, -3.0, std::nan("")})
        gaussianBlur(image, sigma);
    EXPECT_EQ(image, before);
    QImage empty;
    gaussianBlur(empty, 4);
    EXPECT_EQ(blurRunCount(), runs);
    // The counterpart: a real blur raises the count by one, which shows that the unchanged count
    // above was not just a counter standing still.
    gaussianBlur(image, 2);
    EXPECT_EQ(blurRunCount(), runs + 1);
}

// Each result is the luminance plus the saturation times the colour's distance from it. So grey
// stays grey at any strength, 0 gives the luminance in all three channels (0.2126 * 200 + 0.7152 *
// 100 + 0.0722 * 50 = 117.65), and 1 changes nothing.
TEST(Blur, SaturationMatrix)
{
    const struct
    {
        double r, g, b, s;
        double er, eg, eb;
    } cases[] = {
        {128, 128, 128, 2.4, 128, 128, 128},
        {200, 100, 50, 0, 117.65, 117.65, 117.65},
        {120, 100, 90, 1.8, 133.18, 97.18, 79.18},
        {10, 20, 30, 1, 10, 20, 30},
    };
    for (const auto &c : cases) {
        const auto [r, g, b] = saturateRgb(c.r, c.g, c.b, c.s);
        EXPECT_NEAR(r, c.er, 0.5) << c.r << "," << c.g << "," << c.b << " at " << c.s;
        EXPECT_NEAR(g, c.eg, 0.5);
        EXPECT_NEAR(b, c.eb, 0.5);
    }
    // Clamped on images: (60, 120, 200) at 2.4 leaves the range on both sides.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The luminance is about 113.0, so at 2.4 red would be about -14 and blue about 322, which
    // clamp to 0 and 255. Green stays in range at 129.77.
    image.setPixel(0, 0, qRgba(60, 120, 200, 255));
    saturate(image, 2.4);
    const QRgb p = image.pixel(0, 0);
    EXPECT_EQ(qRed(p), 0);
    EXPECT_NEAR(qGreen(p), 129.77, 0.5);
    EXPECT_EQ(qBlue(p), 255);
    // Half-transparent: clamped to the alpha, not to 255.
    image.setPixel(0, 0, qRgba(30, 60, 100, 128));
    // Unclamped, blue would come to about 161, which fits in a byte but not under the alpha of
    // 128.
    saturate(image, 2.4);
    EXPECT_LE(qBlue(image.pixel(0, 0)), 128);
}
