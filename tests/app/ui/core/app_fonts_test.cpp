// The bundled fonts as a user's screen gets them: registered, tabular, fractional sizes.
#include "app/ui/core/app_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const FontRegistration &fonts()
{
    return registerAppFonts();
}

// An image whose painter reports the given logical DPI.
QImage deviceOf(double dpi, double ratio)
{
    QImage image(QSize(400, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

TEST(AppFonts, BundledFilesRegisterUnderTheirFamilies)
{
    EXPECT_TRUE(fonts().failures.isEmpty()) << fonts().failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fonts().loaded.size(), 6);
    for (const int weight : {400, 500, 600}) {
        for (const QString &family : {appFontFamily, tabularFontFamily}) {
            QFont font(family);
            font.setWeight(QFont::Weight(weight));
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), family) << weight;
            EXPECT_EQ(info.weight(), weight) << family.toStdString();
        }
    }
}

TEST(AppFonts, TabularDigitsShareOneAdvanceLikeTheFontsOwnFeature)
{
    ASSERT_TRUE(fonts().failures.isEmpty());
    // Design advances at 100 pixels, unhinted, as a shaper measures them.
    const QFont font = LogicalFont(100, 400, tabularFontFamily).font();
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("0123456789"));
    ASSERT_EQ(glyphs.size(), 10);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    const double zero = advances[0].x();
    for (int i = 1; i < 10; ++i)
        EXPECT_NEAR(advances[i].x(), zero, 0.01) << i;
    // Layout with the usual metrics agrees within Qt's 1/64 pixel.
    const QFontMetricsF metrics(font);
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_NEAR(metrics.horizontalAdvance(QLatin1Char(digit)), zero, 1.0 / 64 + 1e-9) << digit;
    // The plain family keeps proportional digits ('1' narrower than '0').
    const QFontMetricsF plain(LogicalFont(100).font());
    EXPECT_LT(plain.horizontalAdvance(QLatin1Char('1')), plain.horizontalAdvance(QLatin1Char('0')) - 1);

    // hb-shape on the original file with the tnum feature gives the same advance.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("original.ttf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/fonts/Montserrat_400Regular.ttf"), copy));
    QProcess shape;
    shape.start(QStringLiteral("hb-shape"),
                {QStringLiteral("--features=tnum"), QStringLiteral("--font-size=100"),
                 QStringLiteral("--output-format=json"), copy, QStringLiteral("0123456789")});
    ASSERT_TRUE(shape.waitForFinished(20000));
    const QString json = QString::fromUtf8(shape.readAllStandardOutput());
    const QRegularExpression advance(QStringLiteral("\"ax\":(\\d+)"));
    int count = 0;
    // Qt keeps advances in 1/64 pixel, so that is as close as it can agree.
    for (const QRegularExpressionMatch &m : advance.globalMatch(json)) {
        EXPECT_NEAR(m.captured(1).toDouble(), zero, 1.0 / 64 + 1e-9) << json.toStdString();
        ++count;
    }
    EXPECT_EQ(count, 10) << json.toStdString();
}

TEST(AppFonts, FractionalSizeKeepsItsWidthAtAnyDpiAndRatio)
{
    ASSERT_TRUE(fonts().failures.isEmpty());
    const QString label = QStringLiteral("Keyword volume 1–10 → 42…");
    const LogicalFont font(10.5, 500);
    EXPECT_EQ(font.pixelSize(), 10.5);
    std::optional<double> first;
    for (const double dpi : {96.0, 120.0}) {
        for (const double ratio : {1.0, 2.0}) {
            QImage device = deviceOf(dpi, ratio);
            const double width = font.horizontalAdvance(label, &device);
            if (!first)
                first = width;
            EXPECT_NEAR(width, *first, 0.25) << "dpi " << dpi << " ratio " << ratio;
        }
    }
    // 10.5 is measured as 10.5: about half-way between 10 and 11, not rounded to either.
    const double at10 = LogicalFont(10, 500).horizontalAdvance(label);
    const double at11 = LogicalFont(11, 500).horizontalAdvance(label);
    EXPECT_NEAR(*first, (at10 + at11) / 2, 1.0);
    EXPECT_GT(*first, at10 + 3);
    EXPECT_LT(*first, at11 - 3);
    // Bad sizes still give a usable font.
    EXPECT_GT(LogicalFont(std::nan(""), 400).horizontalAdvance(label), 0);
}

TEST(AppFonts, MissingOrDamagedFilesGiveOneLineEach)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.ttf"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font at all");
    file.close();
    const FontRegistration result = registerFontFiles({dir.filePath(QStringLiteral("gone.ttf")), damaged});
    EXPECT_TRUE(result.loaded.isEmpty());
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_TRUE(result.failures[0].contains(QStringLiteral("gone.ttf is missing")));
    EXPECT_TRUE(result.failures[1].contains(QStringLiteral("damaged.ttf is damaged")));
    // Text still draws in some sans.
    EXPECT_FALSE(QFontInfo(QFont(QStringLiteral("Surely No Such Family"))).family().isEmpty());
}

TEST(AppFonts, RegionalIndicatorPairDrawsAColourFlag)
{
    registerAppFonts();
    QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("NotoFlags"));
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8("\U0001F1EB\U0001F1F7")); // France
    }
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            coloured += c.saturation() > 120 && c.value() > 80;
        }
    // Black text would have no saturated pixel; a flag has blue and red.
    EXPECT_GT(coloured, 100);
}

namespace {

// One character drawn alone in the app's font, as a keyword row draws a phrase.
QImage drawnAlone(const QString &character)
{
    const LogicalFont font(24, 400);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    font.drawText(painter, QPointF(4, 30), character);
    return image;
}

int inkOf(const QImage &image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 160;
    return ink;
}

} // namespace

// A phrase of the Japanese, Chinese or Korean market draws its own glyphs through the app
// font's fallback: each character unlike the others and unlike what a code point no font
// has draws (the missing-glyph box, or nothing).
TEST(AppFonts, JapaneseChineseAndKoreanPhrasesDrawTheirGlyphsNotTheMissingBox)
{
    registerAppFonts();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP")))
        << "scripts/deps.sh installs fonts-noto-cjk";
    const QImage missing = drawnAlone(QString::fromUtf8("\U0010FFFD")); // private use: in no font
    for (const char *phrase : {"写真編集", "照片编辑", "사진편집"}) {
        SCOPED_TRACE(phrase);
        const QString text = QString::fromUtf8(phrase);
        QList<QImage> drawn;
        for (const QChar character : text) {
            const QImage image = drawnAlone(QString(character));
            EXPECT_GT(inkOf(image), 20) << QString(character).toStdString();
            EXPECT_TRUE(image != missing) << QString(character).toStdString() << " draws as the missing glyph";
            drawn.append(image);
        }
        for (int i = 0; i < drawn.size(); ++i)
            for (int j = i + 1; j < drawn.size(); ++j)
                EXPECT_TRUE(drawn[i] != drawn[j]) << i << " and " << j << " draw alike";
    }
}
