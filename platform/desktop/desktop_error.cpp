#include "platform/desktop/desktop_error.h"

namespace quorvel::desktop {

DesktopError::DesktopError(const QString &message, int code) : std::runtime_error(message.toStdString()), m_code(code)
{}

QString systemErrorText(int code)
{
    const QString number = QString::number(code);
    const QString message = qt_error_string(code).trimmed();
    if (message.isEmpty())
        return number;
    return message + QStringLiteral(" (") + number + QStringLiteral(")");
}

} // namespace quorvel::desktop
