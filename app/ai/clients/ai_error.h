#pragma once

#include "app/core/util/enum_names.h"

#include <QString>

#include <stdexcept>

namespace quorvel {

QUORVEL_ENUM(AiErrorKind, stopped, badAnswer, timeout, limited, badKey, noKey, noModel, noCredits, notInstalled,
             notSignedIn, off, offline, unavailable, failed)

// The failure of every AI call: what the user reads, and what kind of trouble it is.
class AiError : public std::runtime_error
{
public:
    AiError(AiErrorKind kind, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
    {}
    AiErrorKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }

private:
    AiErrorKind m_kind;
    QString m_message;
};

// "Stopped.": the end of a call the user stopped.
AiError stoppedAiError();

// The text of an "errors.ai." key with its parameters filled in.
QString aiText(const char *key, const QList<std::pair<QString, QString>> &arguments = {});

// "Stopped after … without an answer.": whole minutes from a minute up, seconds below.
QString timeoutText(int seconds);

} // namespace quorvel
