#pragma once
// The secret of one run and the check of the line a peer opens its connection with.
#include <QByteArray>
#include <QByteArrayView>

namespace quorvel {

// The most bytes a peer may send before the line feed of its secret line.
inline constexpr qsizetype secretLineLimit = 256;

// 32 bytes of the system's secure random source as 64 lowercase hexadecimal digits.
QByteArray makeChannelSecret();

// Equal bytes, in a time that depends on the length of `secret` only: every byte of it
// is looked at whatever `given` holds and however long it is.
bool secretsEqual(QByteArrayView given, QByteArrayView secret);

// The secret line gathered chunk by chunk. Nothing of what the peer sent is kept past the
// check but the bytes after an admitted line.
class SecretLineCheck
{
public:
    enum class State { waiting, admitted, rejected };

    explicit SecretLineCheck(QByteArray secret) : m_secret(std::move(secret)) {}

    State feed(QByteArrayView chunk);
    State state() const { return m_state; }
    // admitted: the bytes that followed the line feed.
    const QByteArray &rest() const { return m_rest; }

private:
    QByteArray m_secret;
    QByteArray m_collected;
    QByteArray m_rest;
    State m_state = State::waiting;
};

} // namespace quorvel
