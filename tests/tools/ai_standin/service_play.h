#pragma once

// How each service answers a well-formed request, and what it says to one that is not.

#include "scenario.h"

#include <QHash>

#include <map>

namespace quorvel::standin {

struct HttpRequest
{
    QByteArray method;
    QByteArray path; // without the query
    QByteArray query;
    std::map<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
    std::optional<QByteArray> queryItem(const QByteArray &name) const;
};

struct HttpAnswer
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // a whole answer
    QList<QByteArray> events; // a streamed answer, written piece by piece; then the connection closes
    bool streamed = false;
    QString problem; // what the service found wrong with the request; empty when nothing
};

// What a service remembers between requests.
struct PlayState
{
    QHash<QString, qint64> loadedContexts; // LM Studio: model to the context it was loaded with
    int answers = 0;
};

HttpAnswer playAnthropic(const Scenario &scenario, const HttpRequest &request);
HttpAnswer playGemini(const Scenario &scenario, const HttpRequest &request);
// OpenAI's interface under "/v1", OpenRouter's under "/api/v1".
HttpAnswer playOpenAi(const Scenario &scenario, const HttpRequest &request);
HttpAnswer playOllama(const Scenario &scenario, const HttpRequest &request);
HttpAnswer playLmStudio(const Scenario &scenario, PlayState &state, const HttpRequest &request);

// Shared pieces of the services' answers.
HttpAnswer jsonAnswer(const Json &body, int status = 200);
HttpAnswer refused(int status, const Json &body, const QString &problem);
HttpAnswer eventStream(QList<QByteArray> events, const QByteArray &contentType = "text/event-stream");
QByteArray namedEvent(const char *name, const Json &data);
QByteArray dataEvent(const Json &data);
// The request's body when it is a JSON object.
std::optional<Json> objectBody(const HttpRequest &request);
// The answer text cut into the scenario's number of pieces, for streams.
QStringList textPieces(const Scenario &scenario);
// The model is one the scenario offers (any when it lists none).
bool offersModel(const Scenario &scenario, const QString &model);
// The fields of the body that are not in the known list, in the body's order.
QStringList unknownFields(const Json &body, const QStringList &known);
// The key sent as "Authorization: Bearer …"; none without that header.
std::optional<QString> bearerKey(const HttpRequest &request);
QString textOf(const Json &object, const char *key);

} // namespace quorvel::standin
