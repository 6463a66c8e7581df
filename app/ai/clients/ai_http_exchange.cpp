/*
 * Sends JSON requests to AI services over HTTP and reads what comes back. postJson, getJson and
 * getModelList all lead to sendAiRequest, which refuses to send a key in the clear, then runs
 * sendOnce and, after a passing trouble, waits and runs it a second time. Trouble leaves as
 * AiError, which already carries the user's message, or as AiHttpFailure, which keeps status and
 * words until classifyProviderError turns them into an AiError. The last functions turn answer
 * text into JSON and build the target. The coroutines hold the target by reference, so it must
 * outlive the task.
 */
#include "app/ai/clients/ai_http_exchange.h"

#include "app/ai/clients/ai_json_decode.h"
#include "app/ai/clients/capped_reply_reader.h"

#include "app/sources/calls/secret_mask.h"
#include "app/sources/calls/stop_signal.h"
#include "app/sources/calls/wait_clock.h"

#include <qcoro/qcoronetworkreply.h>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace quorvel {

namespace {

// Used when the service names no wait of its own.
constexpr int retryWaitSeconds = 8;
// A service asking for more than this gets no retry: the failure goes to the caller at once.
constexpr int longestRetryWaitSeconds = 60;
// Counted in QString characters; the added "…" comes on top.
constexpr qsizetype rawMessageLength = 300;

QString connectionArg()
{
    return QStringLiteral("connection");
}

// The words are lower case because callers pass searchText(), which is lower-cased; a capital
// letter in a new entry would never match. The same holds for the other word lists here.
bool isKeyText(const QString &text)
{
    return containsAny(
        text, {"api_key_invalid", "api key not valid", "invalid api key", "incorrect api key", "invalid x-api-key"});
}

bool isBillingText(const QString &text)
{
    return containsAny(text, {"insufficient_quota", "credit", "billing", "balance", "payment"});
}

bool isContextText(const QString &text)
{
    return containsAny(text,
                       {"context length", "context_length", "context window", "context size", "maximum context",
                        "too many tokens", "prompt is too long"});
}

// Reads "12" as 12. A missing header (empty bytes), a negative number or the date form of
// Retry-After gives nothing, so the default wait applies.
std::optional<int> wholeSeconds(const QByteArray &header)
{
    bool ok = false;
    const int seconds = header.trimmed().toInt(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return seconds;
}

// Service words, network errors and addresses can all repeat a key, so messages built from them
// pass through here.
AiError masked(const AiHttpTarget &target, AiErrorKind kind, const QString &message)
{
    return AiError(kind, maskSecrets(message, target.secrets));
}

// Blank entries do not count, so a service used without a real key may still be reached over plain
// http.
bool sendsSecret(const AiHttpTarget &target)
{
    for (const QString &secret : target.secrets)
        if (!secret.trimmed().isEmpty())
            return true;
    return false;
}

// A stop signal that fires with the cancel handle, for the clock's waits.
struct StopBridge
{
    // The listener captures its own copy of this pointer rather than the bridge itself.
    StopSignalPtr signal = StopSignal::create();
    std::function<void()> remove;
    explicit StopBridge(const CancelHandle &cancel)
    {
        if (cancel)
            remove = listenWithRemover(cancel, [stop = signal] { stop->fire(); });
    }
    // Takes the listener off the cancel handle, so finished waits leave nothing behind on a handle
    // that serves several requests.
    ~StopBridge()
    {
        if (remove)
            remove();
    }
};

// One attempt without retry. The reference parameters stay valid because sendAiRequest owns the
// values and awaits this task at once. The check at the top also catches a stop that came before
// the second attempt.
QCoro::Task<AiJson> sendOnce(const AiHttpTarget &target, const QByteArray &method, const QString &address,
                             const std::optional<AiJson> &body, const AiHeaders &headers, const CancelHandle &cancel)
{
    if (cancel && cancel->isCancelled())
        throw stoppedAiError();

    QNetworkRequest request{QUrl(address)};
    // A redirect is not followed, so the headers with the key go to no other host; the 3xx status
    // then ends as an AiHttpFailure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(0); // the clock's wait below bounds the request
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    const QByteArray bytes = body ? QByteArray::fromStdString(body->dump()) : QByteArray();

    // deleteLater instead of delete, as this coroutine may be resumed from one of the reply's own
    // signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        target.network->sendCustomRequest(request, method, bytes), [](QNetworkReply *r) { r->deleteLater(); });

    // The time-out and the stop abort the reply and say so by their own flags.
    bool timedOut = false;
    bool stopped = false;
    QNetworkReply *raw = reply.get();
    // The body, taken as it arrives and cut past the cap.
    CappedReplyReader reading(raw);
    // Bounds one attempt, not the whole call: with 300 seconds, two attempts and the longest wait
    // can take about 300 + 60 + 300 = 660 seconds. The cast comes before the multiplication
    // because an int of microseconds would overflow past 2147 seconds.
    const qint64 timer =
        waitClock().schedule(waitClock().nowMicros() + qint64(target.timeoutSeconds) * 1'000'000, [&timedOut, raw] {
            timedOut = true;
            raw->abort();
        });
    std::function<void()> removeListener;
    if (cancel)
        removeListener = listenWithRemover(cancel, [&stopped, raw] {
            stopped = true;
            raw->abort();
        });

    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    reading.finish();
    // The timer and the listener point at this frame's flags and at the reply, so both must be
    // gone before the function leaves.
    waitClock().cancel(timer);
    if (removeListener)
        removeListener();

    // The flags come before the status: an aborted reply may have no status and would otherwise
    // pass for an offline service, which sendAiRequest retries. A stop wins over a time-out when
    // both happened.
    if (stopped || (cancel && cancel->isCancelled()))
        throw stoppedAiError();
    if (timedOut)
        throw AiError(AiErrorKind::timeout, timeoutText(target.timeoutSeconds));
    // Comes before the status check, so an oversized body is a bad answer even with status 500,
    // and is not retried.
    if (reading.overflowed())
        throw masked(target, AiErrorKind::badAnswer,
                     aiText("errors.ai.unreadable",
                            {{connectionArg(), target.name},
                             {QStringLiteral("status"),
                              QString::number(raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())}}));

    const QVariant statusValue = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived at all. A local service gets the "not running"
    // message instead of the network's reason.
    if (!statusValue.isValid()) {
        if (isLocalEndpoint(target))
            throw masked(target, AiErrorKind::offline,
                         aiText("errors.ai.notRunning",
                                {{connectionArg(), target.name}, {QStringLiteral("address"), target.address}}));
        QString reason = raw->errorString();
        if (reason.isEmpty())
            reason = QStringLiteral("network error %1").arg(int(raw->error()));
        throw masked(target, AiErrorKind::offline,
                     aiText("errors.ai.offline", {{connectionArg(), target.name}, {QStringLiteral("error"), reason}}));
    }

    const int status = statusValue.toInt();
    const QByteArray &text = reading.bytes();
    std::optional<AiJson> value = text.isEmpty() ? std::nullopt : decodeJson(text);
    if (status < 200 || status > 299) {
        AiHttpFailure failure;
        failure.status = status;
        failure.message = maskSecrets(failureMessage(value, text), target.secrets);
        failure.codes = maskSecrets(failureCodes(value), target.secrets);
        failure.retryAfterSeconds = wholeSeconds(raw->rawHeader("retry-after"));
        throw failure;
    }
    // Success needs a JSON object: an empty body or an array with status 200 is a bad answer.
    if (value && value->is_object())
        co_return std::move(*value);
    throw masked(target, AiErrorKind::badAnswer,
                 aiText("errors.ai.unreadable",
                        {{connectionArg(), target.name}, {QStringLiteral("status"), QString::number(status)}}));
}

QCoro::Task<void> stoppableWait(int seconds, const CancelHandle &cancel)
{
    StopBridge stop(cancel);
    // Gives true when the time has passed and false when the signal fired first.
    const bool reached = co_await waitClock().waitFor(std::chrono::seconds(seconds), stop.signal);
    if (!reached)
        throw stoppedAiError();
}

} // namespace

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

QString jsonText(const AiJson &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Invalid UTF-8 is replaced, since dump would otherwise throw while an error message is being
    // built.
    return QString::fromStdString(value.dump(-1, ' ', false, AiJson::error_handler_t::replace));
}

// Takes the first that fits: error.message, error as a string, top-level message, then detail,
// else the raw body. So {"error":{"code":5},"message":"Busy"} gives "Busy", and an HTML page of
// 500 characters gives its first 300 and "…". Text found in a JSON field is not shortened.
QString failureMessage(const std::optional<AiJson> &value, const QByteArray &raw)
{
    if (value && value->is_object()) {
        const auto error = value->find("error");
        if (error != value->end() && error->is_object() && error->contains("message") && !(*error)["message"].is_null())
            return jsonText((*error)["message"]);
        if (error != value->end() && error->is_string() && !error->get<std::string>().empty())
            return jsonText(*error);
        // The const operator[] needs the key to exist, so contains must be asked first.
        for (const char *field : {"message", "detail"})
            if (value->contains(field) && !(*value)[field].is_null())
                return jsonText((*value)[field]);
    }
    const QString text = QString::fromUtf8(raw).trimmed();
    return text.size() > rawMessageLength ? text.left(rawMessageLength) + QStringLiteral("…") : text;
}

// Collects the machine-readable words for the text tests:
// {"error":{"code":400,"details":[{"reason":"API_KEY_INVALID"}]}} gives "400 API_KEY_INVALID",
// which isKeyText finds once lower-cased.
QString failureCodes(const std::optional<AiJson> &value)
{
    if (!value || !value->is_object() || !value->contains("error") || !(*value)["error"].is_object())
        return {};
    const AiJson &error = (*value)["error"];
    QStringList codes;
    for (const char *field : {"code", "type", "status"})
        if (error.contains(field) && !error[field].is_null())
            codes << jsonText(error[field]);
    if (error.contains("details") && error["details"].is_array())
        for (const AiJson &detail : error["details"])
            if (detail.is_object() && detail.contains("reason") && !detail["reason"].is_null())
                codes << jsonText(detail["reason"]);
    return codes.join(QLatin1Char(' '));
}

// Picks messages and rules out the offline retry. It does not decide where a key may go: a
// "*.local" host is local here but fails isLoopbackAddress.
bool isLocalEndpoint(const AiHttpTarget &target)
{
    const QString host = QUrl(target.address).host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
        host.endsWith(QLatin1String(".local"));
}

bool isLoopbackAddress(const QString &address)
{
    const QString host = QUrl(address).host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // Only literal addresses parse; any other host name gives a null address and counts as remote,
    // with no name lookup.
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

// Method, address, body and headers are taken by value so that they live in this frame and serve
// both attempts. The https check looks at the address really used, while its message shows the
// target's base address.
QCoro::Task<AiJson> sendAiRequest(const AiHttpTarget &target, QByteArray method, QString address,
                                  std::optional<AiJson> body, AiHeaders headers, CancelHandle cancel)
{
    // A key over plain http would cross the network readable: only this computer may get it so.
    if (sendsSecret(target) && QUrl(address).scheme().toLower() == QLatin1String("http") && !isLoopbackAddress(address))
        throw masked(target, AiErrorKind::failed,
                     aiText("errors.ai.needsHttps",
                            {{connectionArg(), target.name}, {QStringLiteral("address"), target.address}}));

    bool retried = false;
    for (;;) {
        int wait = retryWaitSeconds;
        try {
            co_return co_await sendOnce(target, method, address, body, headers, cancel);
        } catch (const AiError &error) {
            // Only an unreachable remote service is tried again. A time-out, a stop or a bad
            // answer goes straight to the caller.
            if (error.kind() != AiErrorKind::offline || retried || isLocalEndpoint(target))
                throw;
        } catch (const AiHttpFailure &failure) {
            // A 429 about quota or billing will not pass by waiting. A 503 without Retry-After
            // waits 8 seconds, a 429 asking for 20 waits 20, and one asking for 61 is thrown at
            // once.
            const bool passing =
                (failure.status == 429 && !isBillingText(failure.searchText())) || failure.status >= 500;
            wait = failure.retryAfterSeconds.value_or(retryWaitSeconds);
            if (retried || !passing || wait > longestRetryWaitSeconds)
                throw;
        }
        // A coroutine may not wait inside a handler, so the wait comes here.
        retried = true;
        co_await stoppableWait(wait, cancel);
    }
}

QCoro::Task<AiJson> postJson(const AiHttpTarget &target, QString address, AiJson body, CancelHandle cancel,
                             AiHeaders headers)
{
    co_return co_await sendAiRequest(target, "POST", std::move(address), std::move(body), std::move(headers),
                                     std::move(cancel));
}

QCoro::Task<AiJson> getJson(const AiHttpTarget &target, QString address, CancelHandle cancel, AiHeaders headers)
{
    co_return co_await sendAiRequest(target, "GET", std::move(address), std::nullopt, std::move(headers),
                                     std::move(cancel));
}

// Runs without a cancel handle, so only the time-out ends it early. An AiError passes through
// unchanged.
QCoro::Task<AiJson> getModelList(const AiHttpTarget &target, QString address, AiHeaders headers)
{
    std::optional<AiHttpFailure> failure;
    try {
        co_return co_await getJson(target, std::move(address), nullptr, std::move(headers));
    } catch (const AiHttpFailure &failed) {
        failure = failed;
    }
    throw classifyProviderError(target, *failure);
}

// The order of the tests decides. Key and billing words come before the plain statuses, so a 400
// saying "API key not valid" is badKey and a 429 with "insufficient_quota" is noCredits, not
// limited. Without a model name, a missing model falls through to the status tests.
AiError classifyProviderError(const AiHttpTarget &target, const AiHttpFailure &failure, const QString &model)
{
    const QString text = failure.searchText();
    const QString reason = failure.message.isEmpty() ? aiText("errors.ai.noReason") : failure.message;
    const std::pair<QString, QString> name{connectionArg(), target.name};
    const auto make = [&target](AiErrorKind kind, const QString &message) { return masked(target, kind, message); };
    if (failure.status == 401 || isKeyText(text))
        return make(AiErrorKind::badKey, aiText("errors.ai.badKey", {name}));
    if (failure.status == 402 || isBillingText(text))
        return make(AiErrorKind::noCredits, aiText("errors.ai.noCredits", {name}));
    if (failure.status == 429)
        return make(AiErrorKind::limited, aiText("errors.ai.limited", {name}));
    if (failure.status == 403)
        return make(AiErrorKind::badKey, aiText("errors.ai.denied", {name, {QStringLiteral("error"), reason}}));
    if (isContextText(text))
        return make(AiErrorKind::failed,
                    aiText(isLocalEndpoint(target) ? "errors.ai.contextLocal" : "errors.ai.contextService", {name}));
    if (isModelMissingText(text) && !model.isEmpty())
        return make(AiErrorKind::noModel, aiText("errors.ai.noModel", {name, {QStringLiteral("model"), model}}));
    if (failure.status == 404)
        return make(AiErrorKind::failed,
                    aiText("errors.ai.notFound", {{QStringLiteral("address"), target.address}, name}));
    if (failure.status >= 500)
        return make(AiErrorKind::unavailable, aiText("errors.ai.unavailable", {name}));
    return make(
        AiErrorKind::failed,
        aiText("errors.ai.failed",
               {name, {QStringLiteral("status"), QString::number(failure.status)}, {QStringLiteral("error"), reason}}));
}

bool isModelMissingText(const QString &text)
{
    return text.contains(QLatin1String("model")) &&
        containsAny(text,
                    {"not found", "does not exist", "not a valid", "invalid model", "unknown model", "no such model",
                     "model_not_found"});
}

} // namespace quorvel

#include "app/ai/clients/ai_json_reply.h"
#include "platform/diagnostics/log.h"

namespace quorvel {

// The parser's message can quote the reply, so the error is rebuilt with the same kind and the
// keys masked.
AiJson readAiJsonReply(const AiHttpTarget &target, const QString &text, bool cut)
{
    try {
        return parseAiJsonReply(text, target.name, cut);
    } catch (const AiError &error) {
        throw AiError(error.kind(), maskSecrets(error.message(), target.secrets));
    }
}

// The pointers are borrowed and must not be null. Parts are joined without a separator, so JSON
// split as {"a": and 1} becomes whole again.
AiJson readTextPartsReply(const AiHttpTarget &target, const std::vector<const AiJson *> &parts, bool cut)
{
    if (auto plain = parts.size() == 1 ? plainJsonReply(*parts.front()) : std::nullopt)
        return std::move(*plain);
    QString text;
    for (const AiJson *part : parts)
        text += jsonText(*part);
    if (text.trimmed().isEmpty())
        throw AiError(AiErrorKind::badAnswer, aiText("errors.ai.emptyAnswer", {{connectionArg(), target.name}}));
    return readAiJsonReply(target, text, cut);
}

void requireModel(const AiHttpTarget &target, const QString &model)
{
    if (model.trimmed().isEmpty())
        throw AiError(AiErrorKind::noModel, aiText("errors.ai.chooseModel", {{connectionArg(), target.name}}));
}

const AiJson &jsonAt(const AiJson &object, const char *key)
{
    // Gives missing keys something lasting to refer to. Lookups can be nested, as null is not an
    // object and yields null again. A found value lives only as long as the object passed in.
    static const AiJson null;
    if (!object.is_object())
        return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

std::optional<qint64> wholeNumberAt(const AiJson &object, const char *key)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_number())
        return std::nullopt;
    // Drops a fraction, so 12.7 gives 12; the string "12" gives nothing.
    return qint64(object[key].get<double>());
}

// An empty key counts as no key, leaving secrets empty. A real one is registered with the log
// masking before the target can be used for a request.
AiHttpTarget makeAiHttpTarget(QNetworkAccessManager *network, const QString &name, const QString &address,
                              int timeoutSeconds, const std::optional<QString> &key)
{
    AiHttpTarget target{network, name, address.trimmed(), timeoutSeconds, {}};
    if (key && !key->isEmpty()) {
        target.secrets << *key;
        registerSecretForLogs(key->toStdString());
    }
    return target;
}

QString withoutTrailingSlash(const QString &address)
{
    return address.endsWith(QLatin1Char('/')) ? address.chopped(1) : address;
}

} // namespace quorvel
