#include "app/sources/script_http/script_fetcher.h"

#include "app/sources/calls/module_texts.h"
#include "app/sources/script_http/body_inflater.h"
#include "app/sources/script_http/fetch_log.h"
#include "app/sources/script_http/host_rule.h"
#include "app/sources/script_http/script_fetch_request.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <optional>

namespace quorvel {

// The access manager of one fetcher, and whether the fetcher is gone.
struct ScriptFetcher::Network
{
    // Deleted later: the last fetch may let go of it inside a reply's signal.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> manager{
        new QNetworkAccessManager, [](QNetworkAccessManager *m) { m->deleteLater(); }};
    bool closed = false;
};

namespace {

struct HopAnswer
{
    bool answered = false;
    int status = 0;
    std::vector<std::pair<QByteArray, QByteArray>> headers; // one entry per name, values joined
    QByteArray body;
    QString failureKind;
    QString failureMessage;
};

std::vector<std::pair<QByteArray, QByteArray>> joinedHeaders(const QNetworkReply &reply)
{
    std::vector<std::pair<QByteArray, QByteArray>> joined;
    for (const auto &[name, value] : reply.rawHeaderPairs()) {
        const QByteArray lower = name.toLower();
        auto found =
            std::find_if(joined.begin(), joined.end(), [&](const auto &entry) { return entry.first == lower; });
        if (found == joined.end())
            joined.emplace_back(lower, value);
        else
            found->second += ", " + value;
    }
    return joined;
}

std::optional<QByteArray> headerValue(const HopAnswer &answer, const QByteArray &name)
{
    for (const auto &[header, value] : answer.headers) {
        if (header == name)
            return value;
    }
    return std::nullopt;
}

QCoro::Task<HopAnswer> sendHop(QNetworkAccessManager &network, const ScriptFetchRequest &request, const QUrl &address)
{
    QNetworkRequest hop(address);
    hop.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    hop.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Compressed bodies are inflated here, within the body limit: the client
    // would inflate each received piece whole before anyone could stop it.
    // A script that asks for an encoding itself gets the body as sent.
    bool inflateHere = true;
    for (const auto &[name, value] : request.headers) {
        hop.setRawHeader(name, value);
        if (name.compare("accept-encoding", Qt::CaseInsensitive) == 0)
            inflateHere = false;
    }
    if (inflateHere)
        hop.setRawHeader("Accept-Encoding", "gzip, deflate");

    // Deleted later, not inside the signal that ends it.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        request.method == "POST" ? network.post(hop, request.body) : network.get(hop),
        [](QNetworkReply *r) { r->deleteLater(); });

    // One timer bounds the whole hop, sending and receiving (a transfer
    // time-out would only measure silence).
    bool tooLong = false;
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, reply.get(), [&tooLong, &reply] {
        tooLong = true;
        reply->abort();
    });
    whole.start(request.timeout);

    // The body is read as it comes, so a huge (or well compressed) answer is
    // cut off at the limit instead of filling the memory.
    QByteArray body;
    bool tooBig = false;
    bool badEncoding = false;
    std::unique_ptr<BodyInflater> inflater;
    const auto take = [&] {
        if (tooBig || badEncoding || !reply->isOpen())
            return;
        if (!inflater && inflateHere && BodyInflater::handles(reply->rawHeader("content-encoding")))
            inflater = std::make_unique<BodyInflater>();
        const QByteArray piece = reply->readAll();
        if (inflater)
            badEncoding = !inflater->inflate(piece, body, ScriptFetcher::bodyLimit);
        else
            body += piece;
        if (body.size() > ScriptFetcher::bodyLimit)
            tooBig = true;
        if (tooBig || badEncoding)
            reply->abort();
    };
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), take);

    co_await qCoro(reply.get()).waitForFinished();
    whole.stop();
    take(); // what came with the end; it counts against the limit too
    if (tooBig)
        throw ScriptFetchError(moduleText("errors.modules.answerTooBig",
                                          {{QStringLiteral("address"), address.host()},
                                           {QStringLiteral("megabytes"), int(ScriptFetcher::bodyLimit >> 20)}}),
                               false);

    HopAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error below 200 is the connection's (refused, closed, cut, TLS), not
    // the server's status: a body cut short is no answer, whatever its status.
    const auto error = reply->error();
    const bool cutShort = (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) || badEncoding;
    if (status.isValid() && !tooLong && !cutShort) {
        answer.answered = true;
        answer.status = status.toInt();
        answer.headers = joinedHeaders(*reply);
        answer.body = std::move(body);
        co_return answer;
    }
    const auto failure = tooLong ? QNetworkReply::TimeoutError : badEncoding ? QNetworkReply::ProtocolFailure : error;
    answer.failureKind = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(failure));
    answer.failureMessage = tooLong ? QStringLiteral("no answer in %1 ms").arg(request.timeout.count())
        : badEncoding               ? moduleText("errors.modules.bodyBroken")
                                    : reply->errorString();
    if (answer.failureMessage.isEmpty())
        answer.failureMessage = answer.failureKind;
    co_return answer;
}

} // namespace

ScriptFetcher::ScriptFetcher() : m_network(std::make_shared<Network>())
{
    m_network->manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ScriptFetcher::~ScriptFetcher()
{
    // The waiting fetches end with their replies; they keep the manager until then.
    m_network->closed = true;
    for (QNetworkReply *reply : m_network->manager->findChildren<QNetworkReply *>())
        reply->abort();
}

QCoro::Task<nlohmann::ordered_json> ScriptFetcher::fetch(ModuleManifest manifest, nlohmann::ordered_json request,
                                                         LogSink log)
{
    ScriptFetchRequest sent = readScriptFetchRequest(request, manifest.answerLimit);
    QUrl address = sent.address;
    if (!isAllowedHost(manifest, address.host()))
        throw ScriptFetchError(moduleText("errors.modules.address", {{QStringLiteral("address"), address.host()}}),
                               false);
    // Plain http travels in the clear; it is taken only to this computer.
    if (!isAllowedAddress(manifest, address))
        throw ScriptFetchError(moduleText("errors.modules.badUrl", {{QStringLiteral("text"), address.toString()}}),
                               false);

    // From here on the fetch holds what it uses; `this` may go at any await.
    const std::shared_ptr<Network> network = m_network;
    int redirects = 0;
    HopAnswer answer;
    std::optional<QUrl> notFollowed;
    while (true) {
        if (!network->closed)
            answer = co_await sendHop(*network->manager, sent, address);
        if (network->closed) {
            // The fetcher went while this hop waited, or before a redirect was
            // followed; its owner, and with it the log, may be gone too.
            throw ScriptFetchError(moduleText("errors.modules.offline",
                                              {{QStringLiteral("address"), address.host()},
                                               {QStringLiteral("error"), QStringLiteral("Operation canceled")}}),
                                   true);
        }
        if (!answer.answered) {
            if (log)
                log(noAnswerLog(sent.method, address, answer.failureKind, answer.failureMessage));
            throw ScriptFetchError(moduleText("errors.modules.offline",
                                              {{QStringLiteral("address"), address.host()},
                                               {QStringLiteral("error"), answer.failureMessage}}),
                                   true);
        }
        const auto location = headerValue(answer, "location");
        if (answer.status < 300 || answer.status > 399 || !location)
            break;
        const QUrl target = address.resolved(QUrl::fromEncoded(*location));
        if (redirects >= redirectLimit || !isAllowedAddress(manifest, target)) {
            notFollowed = target;
            break;
        }
        if (answer.status == 303 || ((answer.status == 301 || answer.status == 302) && sent.method == "POST")) {
            sent.method = "GET";
            sent.body.clear();
        }
        ++redirects;
        address = target;
    }

    if ((answer.status < 200 || answer.status > 299) && log)
        log(httpFailureLog({sent.method, address, answer.status, answer.headers, QString::fromUtf8(answer.body)}));

    nlohmann::ordered_json response = nlohmann::ordered_json::object();
    response["status"] = answer.status;
    response["url"] = address.toString(QUrl::FullyEncoded).toStdString();
    if (notFollowed)
        response["location"] = notFollowed->toString(QUrl::FullyEncoded).toStdString();
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    for (const auto &[name, value] : answer.headers)
        headers[name.toStdString()] = value.toStdString();
    response["headers"] = std::move(headers);
    // Valid UTF-8 goes as it came; anything else has its faults replaced.
    response["text"] =
        answer.body.isValidUtf8() ? answer.body.toStdString() : QString::fromUtf8(answer.body).toStdString();
    co_return response;
}

} // namespace quorvel
