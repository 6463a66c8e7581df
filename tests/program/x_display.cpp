#include "tests/program/x_display.h"

#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace quorvel::test {

XDisplay::XDisplay(int width, int height)
{
    // Xvfb picks a free display number itself and writes it to standard output once it
    // listens: tests starting side by side cannot take one number twice. Without -noreset
    // the server resets whenever its last client leaves, and a program started during the
    // reset (on a busy machine it lasts) cannot connect.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray announced;
    const bool listening = m_server.waitForStarted(5000) &&
        spinUntil(
                               [&] {
                                   announced += m_server.readAllStandardOutput();
                                   return announced.contains('\n') || m_server.state() != QProcess::Running;
                               },
                               std::chrono::seconds(30));
    bool isNumber = false;
    const int number = QString::fromLatin1(announced).trimmed().toInt(&isNumber);
    if (listening && isNumber && m_server.state() == QProcess::Running) {
        m_name = QStringLiteral(":%1").arg(number);
        return;
    }
    m_server.kill();
    m_server.waitForFinished(2000);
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
    window.id = found.captured(1);
    window.x = number(QStringLiteral("Absolute upper-left X"));
    window.y = number(QStringLiteral("Absolute upper-left Y"));
    window.width = number(QStringLiteral("Width"));
    window.height = number(QStringLiteral("Height"));
    window.viewable = text.contains(QStringLiteral("Map State: IsViewable"));
    return window;
}

} // namespace quorvel::test
