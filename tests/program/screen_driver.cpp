#include "tests/program/screen_driver.h"

#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorvel::test {

QProcessEnvironment onDisplay(const XDisplay &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    return environment;
}

QString runOnDisplay(const XDisplay &display, const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(onDisplay(display));
    process.start(tool, arguments);
    if (!process.waitForFinished(15000))
        ADD_FAILURE() << tool.toStdString() << " did not end";
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void xdotool(const XDisplay &display, const QStringList &arguments)
{
    runOnDisplay(display, QStringLiteral("xdotool"), arguments);
}

void clickAt(const XDisplay &display, QPoint at)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
}

void typeText(const XDisplay &display, const QString &text)
{
    xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void pressKey(const XDisplay &display, const QString &key)
{
    xdotool(display, {QStringLiteral("key"), key});
}

QImage screenshot(const XDisplay &display, const QString &path)
{
    QFile::remove(path);
    runOnDisplay(display, QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

bool shows(const XDisplay &display, const QString &path, const std::function<bool(const QImage &)> &probe,
           std::chrono::milliseconds limit)
{
    return spinUntil(
        [&] {
            const QImage shot = screenshot(display, path);
            return !shot.isNull() && probe(shot);
        },
        limit);
}

bool settles(const XDisplay &display, const QString &path, QImage &last)
{
    last = QImage();
    return shows(display, path, [&](const QImage &now) { return now == last || (last = now, false); });
}

} // namespace quorvel::test
