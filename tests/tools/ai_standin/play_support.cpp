/*
 * Reads requests, builds answers and cuts the scenario's text for the service plays. Missing or
 * wrongly typed input comes back as an empty value or nullopt, which each play turns into a
 * refusal in its service's own form. Whole answers go through jsonAnswer, to which refused adds
 * the problem; streams go through eventStream, which expects events that are already framed.
 */
#include "service_play.h"

#include <QUrlQuery>

namespace quorvel::standin {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? QByteArray() : found->second;
}

// Tells an absent item (nullopt) from one that is present but empty.
std::optional<QByteArray> HttpRequest::queryItem(const QByteArray &name) const
{
    const QUrlQuery items(QString::fromUtf8(query));
    if (!items.hasQueryItem(QString::fromUtf8(name)))
        return std::nullopt;
    return items.queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded).toUtf8();
}

HttpAnswer jsonAnswer(const Json &body, int status)
{
    HttpAnswer answer;
    answer.status = status;
    answer.headers = {{"Content-Type", "application/json"}};
    answer.body = QByteArray::fromStdString(body.dump());
    return answer;
}

HttpAnswer refused(int status, const Json &body, const QString &problem)
{
    HttpAnswer answer = jsonAnswer(body, status);
    answer.problem = problem;
    return answer;
}

HttpAnswer eventStream(QList<QByteArray> events, const QByteArray &contentType)
{
    HttpAnswer answer;
    answer.headers = {{"Content-Type", contentType}, {"Cache-Control", "no-cache"}};
    answer.events = std::move(events);
    answer.streamed = true;
    return answer;
}

QByteArray namedEvent(const char *name, const Json &data)
{
    return QByteArray("event: ") + name + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

QByteArray dataEvent(const Json &data)
{
    return "data: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

std::optional<Json> objectBody(const HttpRequest &request)
{
    // The last argument turns exceptions off, so broken JSON gives a discarded value to test for.
    const Json value =
        Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

QStringList textPieces(const Scenario &scenario)
{
    QStringList pieces;
    // Rounds up, so "pieces" is an upper limit: 10 characters in 4 pieces give 3, 3, 3 and 1, but
    // 5 in 4 give only 2, 2 and 1. It is a divisor and must be at least 1.
    const qsizetype size = (scenario.text.size() + scenario.pieces - 1) / scenario.pieces;
    for (qsizetype at = 0; at < scenario.text.size(); at += std::max<qsizetype>(size, 1))
        pieces << scenario.text.mid(at, size);
    // An empty text still gives one empty piece, so a stream has at least one text event.
    if (pieces.isEmpty())
        pieces << QString();
    return pieces;
}

bool offersModel(const Scenario &scenario, const QString &model)
{
    if (scenario.models.empty())
        return true;
    for (const ScenarioModel &offered : scenario.models)
        if (offered.id == model)
            return true;
    return false;
}

QStringList unknownFields(const Json &body, const QStringList &known)
{
    QStringList unknown;
    for (const auto &item : body.items())
        if (!known.contains(QString::fromStdString(item.key())))
            unknown << QString::fromStdString(item.key());
    return unknown;
}

// The prefix is matched with its case and its space, 7 characters in all. A header with nothing
// after it gives an empty key, not nullopt.
std::optional<QString> bearerKey(const HttpRequest &request)
{
    const QByteArray value = request.header("authorization");
    if (!value.startsWith("Bearer "))
        return std::nullopt;
    return QString::fromUtf8(value.mid(7));
}

QString textOf(const Json &object, const char *key)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return QString::fromStdString(object[key].get<std::string>());
}

} // namespace quorvel::standin
