#pragma once

#include <QString>

#include <stdexcept>

namespace quorvel {

// A draft change that found the stored draft moved on: written anew, its variant gone,
// a variant that cannot go, a fix that no longer fits. The page shows it as a long plain
// notice and reloads; the message is the user's translated text.
class DraftStateError : public std::logic_error
{
public:
    explicit DraftStateError(const QString &message) : std::logic_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace quorvel
