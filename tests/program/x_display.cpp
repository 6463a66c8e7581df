#include "tests/program/x_display.h"

#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace quorvel::test {

XDisplay::XDisplay(int width, int height)
{
    // A display number nobody holds; Xvfb's own lock file tells.
    for (int number = 70 + int(QCoreApplication::applicationPid() % 100); number < 400; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        m_name = QStringLiteral(":%1").arg(number);
        m_server.start(QStringLiteral("Xvfb"),
                       {m_name, QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (m_server.waitForStarted(5000) &&
            spinUntil([&] { return QFile::exists(socket) || m_server.state() != QProcess::Running; }) &&
            m_server.state() == QProcess::Running)
            return;
        m_server.kill();
        m_server.waitForFinished(2000);
    }
    m_name.clear();
}

XDisplay::~XDisplay()
{
    m_server.terminate();
    if (!m_server.waitForFinished(3000)) {
        m_server.kill();
        m_server.waitForFinished(3000);
    }
}

namespace {

QString runOnDisplay(const QString &display, const QStringList &arguments)
{
    QProcess info;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    info.setProcessEnvironment(environment);
    info.start(QStringLiteral("xwininfo"), arguments);
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return QString();
    return QString::fromUtf8(info.readAllStandardOutput());
}

} // namespace

std::optional<XWindowInfo> XDisplay::windowNamed(const QString &title) const
{
    // Qt also names helper windows after the application; the real one carries a
    // window class, shown in parentheses after the name.
    const QString tree = runOnDisplay(m_name, {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("(0x[0-9a-f]+) \"") + QRegularExpression::escape(title) +
                                  QStringLiteral("\": \\(\""));
    const QRegularExpressionMatch found = line.match(tree);
    if (!found.hasMatch())
        return std::nullopt;
    const QString text = runOnDisplay(m_name, {QStringLiteral("-id"), found.captured(1)});
    if (text.isEmpty())
        return std::nullopt;
    const auto number = [&](const QString &label) {
        const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(text).captured(1).toInt();
    };
    XWindowInfo window;
    window.x = number(QStringLiteral("Absolute upper-left X"));
    window.y = number(QStringLiteral("Absolute upper-left Y"));
    window.width = number(QStringLiteral("Width"));
    window.height = number(QStringLiteral("Height"));
    window.viewable = text.contains(QStringLiteral("Map State: IsViewable"));
    return window;
}

} // namespace quorvel::test
