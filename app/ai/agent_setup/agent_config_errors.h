#pragma once

#include <QString>

#include <stdexcept>

namespace quorvel {

// An agent's configuration exists but cannot be used; it is left untouched.
class AgentConfigUnreadable : public std::runtime_error
{
public:
    explicit AgentConfigUnreadable(const QString &path)
        : std::runtime_error(("The agent's settings do not read: " + path).toStdString())
        , m_path(path)
    {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The system refused a step of writing an agent's file; the message names the file.
class AgentFileWriteError : public std::runtime_error
{
public:
    explicit AgentFileWriteError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace quorvel
