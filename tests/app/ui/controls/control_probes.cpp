/*
 * Puts a themed window on screen under a hand-moved clock and reads back the colours it draws. The
 * constructor swaps the app's clock for the manual one and the destructor puts the previous one
 * back. A test shows the window, moves time with advance(), then compares grabbed pixels with
 * colours worked out by over() and nearColour().
 */
#include "control_probes.h"

#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace quorvel::test {

ThemedWindow::ThemedWindow(bool dark, bool glass)
    : m_clock(std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(7'000'000)))
    , m_previous(setAppClock(m_clock))
{
    registerAppFonts(); // draw with the app's own faces and style, as the app does
    QApplication::setStyle(sharedAppStyle());
    ThemeScope::install(&m_window, buildAppTheme(dark, glass));
    m_window.setAutoFillBackground(true);
    QPalette palette = m_window.palette();
    // Comes after the theme is installed, since the background colour is looked up through the
    // window itself.
    palette.setColor(QPalette::Window, paletteBackground(&m_window));
    m_window.setPalette(palette);
}

ThemedWindow::~ThemedWindow()
{
    setAppClock(m_previous);
}

bool ThemedWindow::show(QSize size)
{
    m_window.resize(size);
    m_window.show();
    return QTest::qWaitForWindowExposed(&m_window);
}

void ThemedWindow::advance(qint64 msecs)
{
    // The clock moves before the tick, so the frames run at the new time; advance(0) runs a frame
    // without moving it.
    m_clock->advance(msecs);
    FrameTicker::instance().tick();
}

QImage ThemedWindow::grab()
{
    return m_window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QRgb ThemedWindow::pixelOf(const QWidget *child, QPointF point)
{
    const QImage image = grab();
    const QPoint at = child->mapTo(&m_window, QPoint(int(std::floor(point.x())), int(std::floor(point.y()))));
    // Widget points are logical and the image holds device pixels: at a ratio of 2, point (14.6,
    // 5) floors to (14, 5) and reads pixel (28, 10).
    const double scale = image.devicePixelRatio();
    return image.pixel(int(at.x() * scale), int(at.y() * scale));
}

QRgb over(QRgb top, QRgb bottom)
{
    const double a = qAlpha(top) / 255.0;
    const auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

bool nearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QString colourText(QRgb colour)
{
    // Eight hex digits with alpha first, so opaque red reads #ffff0000.
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0'));
}

void saveShot(const QImage &image, const QString &name)
{
    const QByteArray dir = qgetenv("QUORVEL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

} // namespace quorvel::test
