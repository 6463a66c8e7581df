#pragma once

#include <QString>

#include <stdexcept>

namespace quorvel::desktop {

// A failure of an operating-system service, carrying the system's error code.
class DesktopError : public std::runtime_error
{
public:
    DesktopError(const QString &message, int code);

    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return m_code; }

private:
    int m_code;
};

// The system's message for an errno value, then " (", the code, ")";
// only the code when the system has no message. Example: "Permission denied (13)".
QString systemErrorText(int code);

} // namespace quorvel::desktop
