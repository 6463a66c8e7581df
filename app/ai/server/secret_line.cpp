#include "app/ai/server/secret_line.h"

#include <QRandomGenerator>
#include <QString>

namespace quorvel {

QByteArray makeChannelSecret()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The system's source (getrandom on Linux), never a seeded generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

bool secretsEqual(QByteArrayView given, QByteArrayView secret)
{
    // Volatile, so that the compiler keeps the loop whole instead of leaving it early.
    volatile unsigned difference = given.size() == secret.size() ? 0u : 1u;
    for (qsizetype i = 0; i < secret.size(); ++i) {
        const unsigned char theirs = i < given.size() ? static_cast<unsigned char>(given[i]) : 0u;
        difference = difference | (theirs ^ static_cast<unsigned char>(secret[i]));
    }
    return difference == 0;
}

SecretLineCheck::State SecretLineCheck::feed(QByteArrayView chunk)
{
    if (m_state != State::waiting)
        return m_state;
    m_collected += chunk;
    const qsizetype end = m_collected.indexOf('\n');
    if (end < 0) {
        if (m_collected.size() > secretLineLimit) {
            m_collected.clear();
            m_state = State::rejected;
        }
        return m_state;
    }
    // A carriage return or blanks around the digits are harmless; a malformed byte
    // becomes a replacement character, which no secret holds.
    const QByteArray given = QString::fromUtf8(m_collected.first(end)).trimmed().toUtf8();
    if (secretsEqual(given, m_secret)) {
        m_rest = m_collected.sliced(end + 1);
        m_state = State::admitted;
    } else {
        m_state = State::rejected;
    }
    m_collected.clear();
    return m_state;
}

} // namespace quorvel
