/*
 * Reads HTTP requests from local sockets, lets the scenario's service or one of its rules answer
 * them, and logs each as a JSON line. Bytes gather in a buffer per connection until a whole
 * request can be taken from its front. answer() then settles the reply and leaves the sending to a
 * timer, which calls write(). A connection has one request in work at a time: its answering flag
 * is set when a request is taken and cleared once the reply is written, and write() then takes the
 * next one from the buffer. Connections share the scenario, whose rules count down, the service's
 * state and the request counter.
 */
#include "standin_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace quorvel::standin {

namespace {

// The body of a chunked request from `at`; none while it is incomplete. `end` is set past it.
std::optional<QByteArray> dechunk(const QByteArray &buffer, qsizetype at, qsizetype &end)
{
    QByteArray body;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // The size is hexadecimal, and what follows a semicolon is dropped: "1a;x=1" means 26
        // bytes.
        const qsizetype size = buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        at = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = buffer.indexOf("\r\n", at);
            if (trailerEnd < 0)
                return std::nullopt;
            end = trailerEnd + 2;
            return body;
        }
        // The 2 is the line break after the data, which must have arrived as well.
        if (buffer.size() < at + size + 2)
            return std::nullopt;
        body += buffer.mid(at, size);
        at += size + 2;
    }
}

// One request from the front of the buffer, which loses it; none while it is incomplete.
std::optional<HttpRequest> takeRequest(QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Split at the line feed alone; the carriage return left on each line goes with trimmed().
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    HttpRequest request;
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    // "/v1/models?limit=5" gives the path "/v1/models" and the query "limit=5"; rules compare with
    // the path alone.
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Skips a line without a colon or with nothing before it. Names are stored in lower case
        // for the lookups, and the last of several equal names wins.
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    qsizetype end = headEnd + 4;
    if (request.header("transfer-encoding").toLower().contains("chunked")) {
        const auto body = dechunk(buffer, end, end);
        if (!body)
            return std::nullopt;
        request.body = *body;
    } else {
        // An empty value converts to 0, so the request is taken with an empty body.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() - end < length)
            return std::nullopt;
        request.body = buffer.mid(end, length);
        end += length;
    }
    // Removes just this request; bytes of a following one stay at the front for the next call.
    buffer.remove(0, end);
    return request;
}

QByteArray reasonOf(int status)
{
    static const QHash<int, QByteArray> reasons{{200, "OK"},
                                                {400, "Bad Request"},
                                                {401, "Unauthorized"},
                                                {402, "Payment Required"},
                                                {403, "Forbidden"},
                                                {404, "Not Found"},
                                                {422, "Unprocessable Entity"},
                                                {429, "Too Many Requests"},
                                                {500, "Internal Server Error"},
                                                {502, "Bad Gateway"},
                                                {503, "Service Unavailable"}};
    // A status outside the table, such as 418, still gets a reason text.
    return reasons.value(status, "Answer");
}

// The key the client sent, by whichever header or query its service reads.
QByteArray sentKey(const HttpRequest &request)
{
    // An empty header counts as not sent, and the search goes on to the bearer key and then the
    // "key" query item.
    for (const QByteArray &name : {QByteArray("x-api-key"), QByteArray("x-goog-api-key")})
        if (!request.header(name).isEmpty())
            return request.header(name);
    if (const auto key = bearerKey(request))
        return key->toUtf8();
    return request.queryItem("key").value_or(QByteArray());
}

Json bodyForLog(const QByteArray &body)
{
    if (body.isEmpty())
        return nullptr;
    const Json value = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    // A body that is not JSON is logged as a plain string, so the log line itself stays valid
    // JSON.
    return value.is_discarded() ? Json(body.toStdString()) : value;
}

} // namespace

StandInServer::StandInServer(Scenario scenario, QString logPath) : m_scenario(std::move(scenario)), m_log(logPath)
{
    if (!logPath.isEmpty())
        m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

// Port 0 lets the system choose a free port, which port() then reports.
bool StandInServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void StandInServer::log(const Json &line)
{
    if (!m_log.isOpen())
        return;
    // Bytes that are not valid UTF-8 are replaced; by default dump() would throw on them. Indent
    // -1 keeps the object on one line.
    m_log.write(QByteArray::fromStdString(line.dump(-1, ' ', false, Json::error_handler_t::replace)) + "\n");
    // Flushed line by line, so a reader can follow the log while the server runs.
    m_log.flush();
}

void StandInServer::serve(QTcpSocket *socket)
{
    // The entry must exist before data is read: readRequests() ignores a socket that has none.
    m_connections.insert(socket, {});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        const Connection connection = m_connections.take(socket);
        // A client that gives up on a held answer closes its connection: the tests look for that.
        if (connection.heldRequest)
            log({{"closed", connection.heldRequest}});
        // Deleted later because the socket is still emitting this signal.
        socket->deleteLater();
    });
}

void StandInServer::readRequests(QTcpSocket *socket)
{
    if (!m_connections.contains(socket))
        return;
    Connection &connection = m_connections[socket];
    // Bytes are collected even while an answer is under way; write() looks at them when it is
    // done.
    connection.buffer += socket->readAll();
    if (connection.answering)
        return;
    if (auto request = takeRequest(connection.buffer)) {
        connection.answering = true;
        answer(socket, *request);
    }
}

HttpAnswer StandInServer::serviceAnswer(const HttpRequest &request)
{
    const QString &service = m_scenario.service;
    if (service == "anthropic")
        return playAnthropic(m_scenario, request);
    if (service == "gemini")
        return playGemini(m_scenario, request);
    if (service == "ollama")
        return playOllama(m_scenario, request);
    if (service == "lmstudio")
        return playLmStudio(m_scenario, m_state, request);
    // Both "openai" and "openrouter" end here; readScenario() lets no unknown name through.
    return playOpenAi(m_scenario, request);
}

// The first match wins and is used up by one: times 2 goes to 1, then 0, and from then on the rule
// is skipped. -1 is never counted down. The pointer leads into m_scenario.rules, so that list must
// not change while it is in use.
ScenarioRule *StandInServer::ruleFor(const HttpRequest &request)
{
    for (ScenarioRule &rule : m_scenario.rules) {
        if (rule.times == 0 || (!rule.method.isEmpty() && rule.method != request.method) ||
            (!rule.path.isEmpty() && rule.path != request.path))
            continue;
        if (rule.times > 0)
            --rule.times;
        return &rule;
    }
    return nullptr;
}

void StandInServer::answer(QTcpSocket *socket, const HttpRequest &request)
{
    const int number = ++m_count;
    HttpAnswer answer = serviceAnswer(request);
    // The service checks the request first, and one it finds a problem with gets the service's own
    // answer. No rule is looked up for it, so no rule's count is spent.
    const ScenarioRule *rule = answer.problem.isEmpty() ? ruleFor(request) : nullptr;
    if (rule && rule->replacesAnswer()) {
        const QByteArray key = sentKey(request);
        HttpAnswer replaced;
        replaced.status = rule->status.value_or(200);
        if (rule->body) {
            // jsonAnswer() replaces the whole struct, so the status chosen above is handed in
            // again. "body" goes before "bodyText"; a rule with only a status sends an empty body.
            replaced = jsonAnswer(*rule->body, replaced.status);
        } else if (rule->bodyText) {
            replaced.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
            // Works on a copy, so the rule keeps its placeholders for later requests. "$KEY_URL"
            // must go first because "$KEY" is its beginning: with the key "a/b" it becomes
            // "a%2Fb", in the other order "a/b_URL".
            replaced.body = QByteArray(*rule->bodyText)
                                .replace("$KEY_URL", QUrl::toPercentEncoding(QString::fromUtf8(key)))
                                .replace("$KEY", key);
        }
        answer = replaced;
    }
    // Also applies to a rule that leaves the service's answer in place.
    if (rule)
        answer.headers += rule->headers;

    // Logged before any hold or delay, so a request shows up even if its answer is never sent.
    // "rule" is the index in the scenario's list, from 0, or null.
    log({{"n", number},
         {"method", request.method.toStdString()},
         {"path", request.path.toStdString()},
         {"query", request.query.toStdString()},
         {"headers",
          [&] {
              Json headers = Json::object();
              for (const auto &[name, value] : request.headers)
                  headers[name.toStdString()] = value.toStdString();
              return headers;
          }()},
         {"body", bodyForLog(request.body)},
         {"status", answer.status},
         {"streamed", answer.streamed},
         {"problem", answer.problem.isEmpty() ? Json() : Json(answer.problem.toStdString())},
         {"rule", rule ? Json(int(rule - m_scenario.rules.data())) : Json()}});

    if (rule && rule->hold) {
        // The connection stays marked as answering, so nothing further is taken from it; when it
        // closes, this number is logged.
        m_connections[socket].heldRequest = number;
        return;
    }
    // A streamed answer is sent without a length, and only closing the connection shows its end.
    const bool keepOpen = !answer.streamed && request.header("connection").toLower() != "close";
    const bool dropHalfway = rule && rule->dropHalfway;
    // The client may leave during the delay and the socket be deleted; the guard is then null and
    // nothing is written. The answer is captured by value because the local one is gone by then.
    QPointer<QTcpSocket> guarded(socket);
    // Even a delay of 0 goes through the event loop, so write() and answer() do not nest deeper
    // with each request already waiting in the buffer.
    QTimer::singleShot(rule ? rule->delayMs : 0, this, [this, guarded, answer, dropHalfway, keepOpen] {
        if (guarded)
            write(guarded, answer, dropHalfway, keepOpen);
    });
}

void StandInServer::write(QTcpSocket *socket, const HttpAnswer &reply, bool dropHalfway, bool keepOpen)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonOf(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // The full length is announced even when half is sent: for a body of 10 bytes the client is
    // promised 10, gets 5 and sees the connection close.
    if (!reply.streamed)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += keepOpen && !dropHalfway ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);
    if (reply.streamed) {
        // Counts whole events, rounded down: of 3 events, 1 is sent.
        const qsizetype sent = dropHalfway ? reply.events.size() / 2 : reply.events.size();
        for (qsizetype i = 0; i < sent; ++i)
            socket->write(reply.events[i]);
    } else {
        socket->write(dropHalfway ? reply.body.left(reply.body.size() / 2) : reply.body);
    }
    if (!keepOpen || dropHalfway) {
        // Closes only after the bytes already queued have been written.
        socket->disconnectFromHost();
        return;
    }
    Connection &connection = m_connections[socket];
    connection.answering = false;
    // A request that arrived during the answer is already in the buffer, and no further readyRead
    // need come for it, so it is taken up here.
    if (auto next = takeRequest(connection.buffer)) {
        connection.answering = true;
        answer(socket, *next);
    }
}

} // namespace quorvel::standin
