/*
 * Posts each outgoing message as its own HTTP request and turns what comes back into received()
 * signals, whether the answer is one JSON body or a stream of events. A reply's bytes gather in
 * its entry of m_streams: readStream() empties them as they arrive, and replyDone() takes the
 * entry out at the end. Failures tied to a request are handed on as JSON-RPC errors under that
 * request's id, so the listener handles them like a server's own. The end of the connection goes
 * through finish(), which announces it once.
 */
#include "platform/mcp/http_transport.h"

#include "platform/json/bounded_json.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel::mcp {

HttpTransport::HttpTransport(QUrl address, std::map<QString, QString> headers, QObject *parent)
    : Transport(parent)
    , m_address(std::move(address))
    , m_headers(std::move(headers))
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpTransport::~HttpTransport()
{
    // Disconnecting comes first because abort() emits finished() at once, and replyDone() would
    // then erase from the map this loop walks.
    for (auto &[reply, stream] : m_streams) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QNetworkRequest HttpTransport::request() const
{
    QNetworkRequest request(m_address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json, text/event-stream");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Setting a raw header replaces one of the same name. So a configured "Accept" wins over the
    // one above, while the session and version headers set below win over configured ones.
    for (const auto &[name, value] : m_headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    if (!m_sessionId.isEmpty())
        request.setRawHeader("Mcp-Session-Id", m_sessionId.toUtf8());
    if (!m_protocolVersion.isEmpty())
        request.setRawHeader("MCP-Protocol-Version", m_protocolVersion.toUtf8());
    return request;
}

void HttpTransport::send(const nlohmann::ordered_json &message)
{
    if (m_closed)
        return;
    QNetworkReply *reply = m_network.post(request(), QByteArray::fromStdString(message.dump()));
    Stream stream;
    // Only a request has both fields. For a notification or an answer requestId stays null, and
    // failRequest() then stays silent, as nobody waits for a reply to them.
    if (message.contains("id") && message.contains("method"))
        stream.requestId = message["id"];
    m_streams.emplace(reply, std::move(stream));
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { readStream(reply, false); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyDone(reply); });
}

// Emits a made-up error answer through received(), so that Client::onMessage() fails the waiting
// request by its id. A null id means there is nothing to fail, or that it was failed already.
void HttpTransport::failRequest(const nlohmann::ordered_json &id, const QString &message)
{
    if (id.is_null())
        return;
    emit received(nlohmann::ordered_json{
        {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32000}, {"message", message.toStdString()}}}});
}

// Runs for each arriving chunk and once more from replyDone() with atEnd set. That flag matters
// only to a plain JSON body, which can't be parsed until it is complete; events are given as soon
// as each one ends.
void HttpTransport::readStream(QNetworkReply *reply, bool atEnd)
{
    auto found = m_streams.find(reply);
    if (found == m_streams.end() || !reply->isOpen())
        return;
    Stream &stream = found->second;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300)
        return; // read as a whole when it ends
    if (const QByteArray session = reply->rawHeader("Mcp-Session-Id"); !session.isEmpty())
        m_sessionId = QString::fromUtf8(session);
    // Compared by prefix, since the type may carry parameters, as in "text/event-stream;
    // charset=utf-8".
    stream.eventStream =
        reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String("text/event-stream"));
    const QByteArray bytes = reply->readAll();
    stream.buffer += bytes;
    if (!stream.eventStream) {
        if (stream.buffer.size() > maxMessageBytes) {
            failRequest(stream.requestId, QString::fromLatin1(messageTooLargeReason));
            // Cleared before abort(), which runs replyDone() and through it this method again:
            // with a null id the same request is not failed twice. That nested call also erases
            // the stream, so nothing may touch it after abort().
            stream.requestId = nullptr;
            reply->abort();
            return;
        }
        // An empty body is a normal end, for example the answer to a notification.
        if (atEnd && !stream.buffer.trimmed().isEmpty()) {
            try {
                emit received(parseBoundedJson(stream.buffer, maxMessageBytes));
            } catch (const BoundedJsonError &error) {
                failRequest(stream.requestId,
                            error.kind() == BoundedJsonError::Kind::tooDeep
                                ? QString::fromLatin1(messageTooDeepReason)
                                : QStringLiteral("the server answered with something that is not JSON"));
            }
        }
        return;
    }
    // An event stream: events end at a blank line; their "data:" lines join.
    stream.buffer.replace("\r\n", "\n");
    qsizetype end;
    while ((end = stream.buffer.indexOf("\n\n")) >= 0) {
        const QByteArray event = stream.buffer.left(end);
        stream.buffer.remove(0, end + 2);
        QByteArray data;
        for (const QByteArray &line : event.split('\n')) {
            // Other fields, such as "event:" or "id:", are skipped. The lines "data: [1," and
            // "data: 2]" give "[1,", a line feed and "2]", which parses as one value.
            if (line.startsWith("data:"))
                data += (data.isEmpty() ? QByteArray() : QByteArray("\n")) + line.mid(5).trimmed();
        }
        if (data.isEmpty())
            continue;
        if (data.size() > maxMessageBytes) {
            failRequest(stream.requestId, QString::fromLatin1(messageTooLargeReason));
            stream.requestId = nullptr;
            stream.buffer.clear();
            reply->abort();
            return;
        }
        try {
            emit received(parseBoundedJson(data, maxMessageBytes));
        } catch (const BoundedJsonError &error) {
            if (error.kind() == BoundedJsonError::Kind::tooDeep) {
                failRequest(stream.requestId, QString::fromLatin1(messageTooDeepReason));
                stream.requestId = nullptr;
                stream.buffer.clear();
                reply->abort();
                return;
            }
            // One unreadable event does not end the stream; the events after it are still read.
            emit errorLine(QStringLiteral("an event that is not JSON"));
        }
    }
    // What is left here is a single unfinished event, so the limit holds per event and a long
    // stream of small ones may go on.
    if (stream.buffer.size() > maxMessageBytes) {
        failRequest(stream.requestId, QString::fromLatin1(messageTooLargeReason));
        stream.requestId = nullptr;
        stream.buffer.clear();
        reply->abort();
    }
}

void HttpTransport::replyDone(QNetworkReply *reply)
{
    // The last bytes may come together with the end, so they are read while the stream is still in
    // the map.
    readStream(reply, true);
    auto found = m_streams.find(reply);
    if (found == m_streams.end())
        return;
    Stream stream = std::move(found->second);
    m_streams.erase(found);
    // The deletion waits for the event loop, so the reply can still be asked for its status and
    // error below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return;
    if (status == 0) {
        // Nothing answered at all: the address is unreachable.
        failRequest(stream.requestId, reply->errorString());
        finish(reply->errorString());
        return;
    }
    if (status >= 300) {
        const QString message = status < 400
            ? QStringLiteral("the server redirects to another address (HTTP %1)").arg(status)
            : QStringLiteral("HTTP %1 %2")
                  .arg(status)
                  .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        failRequest(stream.requestId, message);
        // Without a session a 404 fails just this one request. With one it means the server no
        // longer knows the session, so the connection is over.
        if (status == 404 && !m_sessionId.isEmpty())
            finish(QStringLiteral("the server ended the session"));
    }
}

void HttpTransport::finish(const QString &reason)
{
    if (m_closed)
        return;
    // Set before the signal, so a handler that calls close() or send() finds the transport closed
    // already. Replies still running are left in m_streams.
    m_closed = true;
    emit closed(reason);
}

void HttpTransport::close()
{
    if (m_closed)
        return;
    if (!m_sessionId.isEmpty()) {
        // Sent before finish(), while the session id still goes into request(). This reply is not
        // in m_streams, so it deletes itself when done.
        QNetworkReply *reply = m_network.deleteResource(request());
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
    for (auto &[reply, stream] : m_streams) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_streams.clear();
    finish(QStringLiteral("closed"));
}

} // namespace quorvel::mcp
