// Text advances kept across a thread's widgets: each font, text and device resolution
// answers as its own metrics would, whatever was measured before it.
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/label_metrics.h"

#include <QFontMetricsF>
#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

QImage deviceAt(double dpi)
{
    QImage image(QSize(40, 20), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return image;
}

} // namespace

// The same text in another size, weight or family, or on a device of another resolution,
// is measured anew: a theme, language or zoom that changes the font gives new widths, in
// any order, and again once the kept advances were forgotten or outgrew their bound.
TEST(KeptTextAdvance, EachFontTextAndDeviceAnswersAsItsMetrics)
{
    registerAppFonts();
    const QImage dense = deviceAt(192);
    QFont serif(QStringLiteral("serif"));
    serif.setPixelSize(13);
    // A point size follows the device's resolution; a pixel size does not.
    QFont points = LogicalFont(13, 400).font();
    points.setPointSizeF(10);
    struct Case
    {
        QFont font;
        QString text;
        const QPaintDevice *device;
    };
    const QList<Case> cases = {
        {LogicalFont(13, 400).font(), QStringLiteral("Module 1 of the bench"), nullptr},
        {LogicalFont(13, 600).font(), QStringLiteral("Module 1 of the bench"), nullptr},
        {LogicalFont(20, 400).font(), QStringLiteral("Module 1 of the bench"), nullptr},
        {serif, QStringLiteral("Module 1 of the bench"), nullptr},
        {points, QStringLiteral("Module 1 of the bench"), nullptr},
        {points, QStringLiteral("Module 1 of the bench"), &dense},
        {LogicalFont(13, 400).font(), QStringLiteral("Модуль 1"), nullptr},
        {LogicalFont(13, 400).font(), QString(), nullptr},
    };
    const auto expectEach = [&](const char *when) {
        for (const Case &each : cases)
            EXPECT_DOUBLE_EQ(keptTextAdvance(each.font, each.text, each.device),
                             QFontMetricsF(each.font, each.device).horizontalAdvance(each.text))
                << when << ": " << each.font.key().toStdString() << " " << each.text.toStdString()
                << (each.device ? " on the dense device" : "");
    };
    forgetKeptTextAdvances();
    expectEach("first");
    expectEach("kept");
    EXPECT_GT(keptTextAdvance(cases[2].font, cases[2].text), keptTextAdvance(cases[0].font, cases[0].text));
    EXPECT_GT(keptTextAdvance(points, cases[4].text, &dense), keptTextAdvance(points, cases[4].text));
    forgetKeptTextAdvances();
    expectEach("forgotten");
    for (int i = 0; i < 4200; ++i)
        keptTextAdvance(cases[0].font, QString::number(i));
    expectEach("past the bound");
}
