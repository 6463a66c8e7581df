#pragma once

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_request.h"
#include "app/ai/clients/capped_reply_reader.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace quorvel {

// Where an HTTP client sends, named for messages.
struct AiHttpTarget
{
    QNetworkAccessManager *network = nullptr;
    QString name;
    QString address; // the base address as given, trimmed
    int timeoutSeconds = 300;
    QStringList secrets; // the keys this client sends: never in a message
};

// A service's answer with a status outside 2xx.
struct AiHttpFailure : std::exception
{
    int status = 0;
    QString message; // the service's words, keys masked
    QString codes;
    std::optional<int> retryAfterSeconds;
    // What the text tests search: message, a space, codes, lower-cased.
    QString searchText() const { return (message + QLatin1Char(' ') + codes).toLower(); }
    const char *what() const noexcept override { return "AI service failure"; }
};

using AiHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request with at most one retry for passing troubles; the answer's JSON
// object, or AiHttpFailure, or AiError.
QCoro::Task<AiJson> sendAiRequest(const AiHttpTarget &target, QByteArray method, QString address,
                                  std::optional<AiJson> body, AiHeaders headers, CancelHandle cancel);
QCoro::Task<AiJson> postJson(const AiHttpTarget &target, QString address, AiJson body, CancelHandle cancel,
                             AiHeaders headers = AiHeaders());
QCoro::Task<AiJson> getJson(const AiHttpTarget &target, QString address, CancelHandle cancel = nullptr,
                            AiHeaders headers = {});
// A provider's list of models; a failed answer throws the AiError it means.
QCoro::Task<AiJson> getModelList(const AiHttpTarget &target, QString address, AiHeaders headers = AiHeaders());

// The error a failed answer means for the user.
AiError classifyProviderError(const AiHttpTarget &target, const AiHttpFailure &failure, const QString &model = {});

// The failure text names a model that is not there.
bool isModelMissingText(const QString &text);

// This computer or the local network ("localhost", 127.0.0.1, ::1, "*.local").
bool isLocalEndpoint(const AiHttpTarget &target);
// Only this computer: 127.0.0.0/8, ::1, "localhost". A key goes over plain http only here.
bool isLoopbackAddress(const QString &address);

// `failureMessage` and `failureCodes` of an error answer.
QString failureMessage(const std::optional<AiJson> &value, const QByteArray &raw);
QString failureCodes(const std::optional<AiJson> &value);

// Whether the text contains any of the words (exact case).
bool containsAny(const QString &text, std::initializer_list<const char *> words);
// A JSON value as plain text: strings unquoted, others as compact JSON.
QString jsonText(const AiJson &value);

} // namespace quorvel

namespace quorvel {

// parseAiJsonReply with the target's name, its keys masked out of the excerpt.
AiJson readAiJsonReply(const AiHttpTarget &target, const QString &text, bool cut);
// The reply of an answer given as text parts: one part that is plainly a JSON object is read as it
// stands, else the parts joined; no text at all is the "empty answer" error.
AiJson readTextPartsReply(const AiHttpTarget &target, const std::vector<const AiJson *> &parts, bool cut);
// The "choose a model" error when the trimmed model is empty.
void requireModel(const AiHttpTarget &target, const QString &model);
// The value at the key of an object, else null; a reference, as replies run to megabytes.
const AiJson &jsonAt(const AiJson &object, const char *key);
// A whole number at the key of an object, else nothing.
std::optional<qint64> wholeNumberAt(const AiJson &object, const char *key);
// Builds a target and registers its key with the log masking.
AiHttpTarget makeAiHttpTarget(QNetworkAccessManager *network, const QString &name, const QString &address,
                              int timeoutSeconds, const std::optional<QString> &key);
// The address without one trailing "/".
QString withoutTrailingSlash(const QString &address);

} // namespace quorvel
