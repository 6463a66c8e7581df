#pragma once
// A peer of the action server on a real loopback socket: raw bytes out, lines in.
#include "tests/support/test_support.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

namespace quorvel::test {

class ServerPeer
{
public:
    explicit ServerPeer(quint16 port, const QHostAddress &address = QHostAddress::LocalHost)
    {
        QObject::connect(&m_socket, &QIODevice::readyRead, [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(address, port);
        spinUntil([this] {
            return m_socket.state() == QAbstractSocket::ConnectedState ||
                m_socket.state() == QAbstractSocket::UnconnectedState;
        });
    }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    void sendJson(const nlohmann::ordered_json &message) { send(QByteArray::fromStdString(message.dump()) + '\n'); }
    void closeSending() { m_socket.disconnectFromHost(); }

    // The next line, or an empty one when none comes within ten seconds.
    QByteArray nextLine()
    {
        if (!spinUntil([this] { return m_received.contains('\n'); }))
            return {};
        const qsizetype end = m_received.indexOf('\n');
        const QByteArray line = m_received.left(end);
        m_received.remove(0, end + 1);
        return line;
    }
    nlohmann::ordered_json nextJson()
    {
        const QByteArray line = nextLine();
        return line.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(line.toStdString());
    }
    // The next message that is no notification.
    nlohmann::ordered_json nextAnswer()
    {
        while (true) {
            nlohmann::ordered_json message = nextJson();
            if (message.is_null() || !message.contains("method"))
                return message;
            m_notifications.append(message);
        }
    }
    QList<nlohmann::ordered_json> &notifications() { return m_notifications; }

    bool waitClosed()
    {
        return spinUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }
    const QByteArray &received() const { return m_received; }

    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    QList<nlohmann::ordered_json> m_notifications;
};

} // namespace quorvel::test
