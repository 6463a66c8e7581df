/*
 * Writes one HTTP request by hand over a blocking socket and throws the reply away, so a failed
 * connection or a refused request goes unreported.
 */
#include "tests/support/loopback_post.h"

#include <QJsonDocument>
#include <QTcpSocket>

namespace quorvel::test {

void postToLoopback(int port, const QByteArray &path, const QJsonObject &value)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return;
    const QByteArray body = QJsonDocument(value).toJson(QJsonDocument::Compact);
    socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket.waitForBytesWritten(5000);
    // Ends when the server closes, or after five seconds without new data.
    while (socket.waitForReadyRead(5000))
        socket.readAll();
}

} // namespace quorvel::test
