/*
 * Sends the catalog's GETs as coroutines: get() loops over single hops, tests the address of each
 * before it goes out, and turns the final status into an answer or an exception. sendHop() runs
 * one request, gathers its body against the cap and keeps the reply in m_running until it ends.
 * abortRequests() and close() reach running replies through that map; the awaiting hop then
 * resumes and finds the reason in m_aborted or m_closing. Rate-limit headers are kept in
 * m_rateLimit, which get() reads when it reports a 403 or 429.
 */
#include "app/sources/catalog/github_transport.h"

#include <qcoro/qcoronetworkreply.h>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace quorvel {

namespace {

// Silence this long on a connection ends the request.
constexpr int transferTimeoutMs = 30'000;
constexpr qint64 readBufferBytes = 256 * 1024;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Aborted from the event loop, never inside one of the reply's own signals: the
// awaiting request then resumes with nothing of the reply's on the stack.
void abortLater(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

struct GithubTransport::Hop
{
    int status = 0;
    QByteArray body;
    QUrl location;
    bool cut = false;
};

GithubTransport::GithubTransport(QNetworkAccessManager &network, QObject *parent) : QObject(parent), m_network(&network)
{}

GithubTransport::~GithubTransport()
{
    // A request still awaited resumes with CatalogAborted and no transport.
    close();
}

void GithubTransport::close()
{
    m_closing = true;
    std::vector<QPointer<QNetworkReply>> replies;
    for (const auto &[number, reply] : m_running)
        replies.push_back(reply);
    // abort() can finish a reply at once and resume its caller, so the loop walks a copy, whose
    // QPointers turn null for replies deleted on the way.
    for (const QPointer<QNetworkReply> &reply : replies)
        if (reply)
            reply->abort();
}

CatalogRequestNumber GithubTransport::newRequestNumber()
{
    return ++m_lastNumber;
}

void GithubTransport::abortRequests(CatalogRequestNumber number)
{
    // Marking 0 as aborted would refuse later requests that belong to nobody.
    if (number == 0)
        return;
    // The number stays marked, so a redirect under way is stopped too: its next hop is refused in
    // sendHop().
    m_aborted.insert(number);
    const auto [first, last] = m_running.equal_range(number);
    for (auto it = first; it != last; ++it)
        if (it->second)
            abortLater(it->second);
}

bool GithubTransport::isAllowedAddress(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    if (address.scheme() == QLatin1String("https"))
        return true;
    return address.scheme() == QLatin1String("http") && isLoopbackHost(address.host());
}

QCoro::Task<GithubAnswer> GithubTransport::get(QUrl address, qint64 capBytes, CatalogRequestNumber number,
                                               QByteArray accept, OverCap overCap)
{
    QUrl current = std::move(address);
    for (int redirects = 0;; ++redirects) {
        // Tested on each round, so a redirect from https to plain http on a remote host ends here,
        // before a request goes out.
        if (!isAllowedAddress(current))
            throw catalogUnreadable();
        Hop hop = co_await sendHop(current, capBytes, number, accept, overCap);
        if (isRedirect(hop.status)) {
            // With maxRedirects at 5, five redirects are followed; if the sixth answer is one too,
            // redirects is 5 and its status is thrown.
            if (redirects == maxRedirects || !hop.location.isValid())
                throw catalogStatus(hop.status);
            current = current.resolved(hop.location);
            continue;
        }
        if (hop.status >= 200 && hop.status < 300)
            co_return GithubAnswer{hop.status, std::move(hop.body), current, hop.cut};
        // The reset time is passed on only when the last count read was 0; otherwise the used-up
        // allowance would not explain the refusal.
        if (hop.status == 403 || hop.status == 429)
            throw catalogLimited(m_rateLimit.remaining == 0 ? m_rateLimit.reset : std::nullopt);
        if (hop.status == 404)
            throw GithubNotFound(catalogStatus(404).message());
        throw catalogStatus(hop.status);
    }
}

QCoro::Task<GithubTransport::Hop> GithubTransport::sendHop(const QUrl &address, qint64 capBytes,
                                                           CatalogRequestNumber number, const QByteArray &accept,
                                                           OverCap overCap)
{
    if (m_closing || m_aborted.contains(number) || !m_network)
        throw CatalogAborted();
    QNetworkRequest request(address);
    // Qt would otherwise follow redirects itself, without the address test in get().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    request.setRawHeader("Accept", accept);
    request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
    request.setTransferTimeout(transferTimeoutMs);

    // Deleted later, not inside the signal that ends it.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(m_network->get(request),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    // What arrives past the cap waits in a small buffer, not in memory, until the abort.
    reply->setReadBufferSize(readBufferBytes);
    // A multimap iterator stays valid while other entries come and go, so the erase below removes
    // just this reply even when several share the number.
    const auto running = m_running.emplace(number, QPointer<QNetworkReply>(reply.get()));

    Hop hop;
    bool tooBig = false;
    const auto overTheCap = [&] {
        if (overCap == OverCap::fail) {
            tooBig = true;
        } else {
            hop.body.truncate(capBytes);
            hop.cut = true;
        }
        abortLater(reply.get());
    };
    // The body is counted as it comes: a declared length past the cap stops it
    // before any is read, an undeclared one at the first byte past it.
    const auto take = [&] {
        if (tooBig || hop.cut || !reply->isOpen())
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300 && length.isValid() && length.toLongLong() > capBytes &&
            overCap == OverCap::fail) {
            overTheCap();
            return;
        }
        // Asks for one byte beyond the cap to tell full from over: with a cap of 100 and 60 held
        // it reads up to 41; 101 held is over, exactly 100 passes.
        hop.body += reply->read(capBytes + 1 - hop.body.size());
        if (hop.body.size() > capBytes)
            overTheCap();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), take);
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), take);

    co_await qCoro(reply.get()).waitForFinished();
    take();
    // The lambda refers to locals of this coroutine, while the reply lives on until its deferred
    // deletion; a late signal must not reach them.
    QObject::disconnect(reply.get(), nullptr, reply.get(), nullptr);
    if (m_closing) // the transport is going: its requests end with it
        throw CatalogAborted();
    m_running.erase(running);

    // The transport's own aborts, by number or by cap, are told apart first; further down they
    // would pass for a lost connection.
    if (m_aborted.contains(number))
        throw CatalogAborted();
    if (tooBig)
        throw catalogTooBig(capBytes);
    noteRateLimit(*reply);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt's codes below ContentAccessDenied are connection and proxy errors; those from it upwards
    // stand for HTTP statuses such as 404, which get() judges by hop.status.
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid())
        throw catalogOffline(reply->errorString());
    hop.status = status.toInt();
    // A connection that broke after the status: the body is cut short, no answer.
    if (!hop.cut && error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        throw catalogUnreadable();
    if (isRedirect(hop.status))
        hop.location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    co_return hop;
}

void GithubTransport::noteRateLimit(const QNetworkReply &reply)
{
    // A header that is absent or not a number leaves the earlier value in place.
    bool remainingRead = false;
    const int remaining = reply.rawHeader("X-RateLimit-Remaining").toInt(&remainingRead);
    if (remainingRead)
        m_rateLimit.remaining = remaining;
    bool resetRead = false;
    const qint64 reset = reply.rawHeader("X-RateLimit-Reset").toLongLong(&resetRead);
    if (resetRead)
        m_rateLimit.reset = QDateTime::fromSecsSinceEpoch(reset);
}

} // namespace quorvel
