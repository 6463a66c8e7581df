#include "platform/desktop/desktop_error.h"

#include <cstring>

namespace quorvel::desktop {

DesktopError::DesktopError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), m_code(code)
{
}

QString systemErrorText(int code)
{
    const QString number = QString::number(code);
    const char *raw = std::strerror(code);
    QString message = raw ? QString::fromLocal8Bit(raw).trimmed() : QString();
    if (message.isEmpty())
        return number;
    return message + QStringLiteral(" (") + number + QStringLiteral(")");
}

} // namespace quorvel::desktop
