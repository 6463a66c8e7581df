#pragma once

#include "platform/mcp/mcp_transport.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <map>

class QNetworkReply;

namespace quorvel::mcp {

// MCP's streamable HTTP: each message is a POST whose answer is JSON or an
// event stream; the session id and protocol version are kept and sent back;
// redirects are not followed; closing ends the session with a DELETE.
class HttpTransport : public Transport
{
    Q_OBJECT

public:
    HttpTransport(QUrl address, std::map<QString, QString> headers, QObject *parent = nullptr);
    ~HttpTransport() override;
    void send(const nlohmann::ordered_json &message) override;
    void close() override;
    void setProtocolVersion(const QString &version) override { m_protocolVersion = version; }
    QString sessionId() const { return m_sessionId; }

private:
    struct Stream
    {
        nlohmann::ordered_json requestId;
        QByteArray buffer;
        bool eventStream = false;
        qint64 total = 0;
    };
    QNetworkRequest request() const;
    void readStream(QNetworkReply *reply, bool atEnd);
    void replyDone(QNetworkReply *reply);
    void failRequest(const nlohmann::ordered_json &id, const QString &message);
    void finish(const QString &reason);

    QNetworkAccessManager m_network;
    QUrl m_address;
    std::map<QString, QString> m_headers;
    QString m_sessionId;
    QString m_protocolVersion;
    std::map<QNetworkReply *, Stream> m_streams;
    bool m_closed = false;
};

} // namespace quorvel::mcp
