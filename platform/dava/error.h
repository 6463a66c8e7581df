#pragma once

#include "platform/dava/value.h"

#include <QString>

#include <exception>

namespace quorvel::dava {

// What a script run can fail with. A script's own `throw` is Thrown and carries the value;
// everything else is an error of the interpreter with a message and, where known, the
// source name, line and column. Stopped and Limit are never caught by a script's `catch`.
class Error : public std::exception
{
public:
    enum class Kind { Syntax, Runtime, Thrown, Stopped, Limit };

    Error(Kind kind, QString message, int line = 0, int column = 0, QString file = {})
        : m_kind(kind)
        , m_message(std::move(message))
        , m_file(std::move(file))
        , m_line(line)
        , m_column(column)
    {}
    static Error thrown(Value value, QString text, int line, int column, QString file)
    {
        Error e(Kind::Thrown, std::move(text), line, column, std::move(file));
        e.m_value = std::move(value);
        return e;
    }

    Kind kind() const { return m_kind; }
    bool isInterpreterError() const { return m_kind != Kind::Thrown; }
    // For Thrown: the text form of the thrown value; otherwise the interpreter's message.
    const QString &message() const { return m_message; }
    const QString &file() const { return m_file; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    // The value a script threw (null otherwise). It belongs to the interpreter that threw it
    // and must not outlive it.
    const Value &thrownValue() const { return m_value; }

    bool hasPosition() const { return m_line > 0; }
    void setPosition(int line, int column, const QString &file)
    {
        m_line = line;
        m_column = column;
        m_file = file;
    }
    // "file:line:column: message", leaving out what is unknown.
    QString text() const;
    const char *what() const noexcept override;

private:
    Kind m_kind;
    QString m_message;
    QString m_file;
    int m_line = 0;
    int m_column = 0;
    Value m_value;
    mutable QByteArray m_what;
};

} // namespace quorvel::dava
