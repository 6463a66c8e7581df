#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <map>
#include <optional>
#include <set>

#include "app/sources/catalog/catalog_errors.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

// GitHub answered 404: the caller knows what was missing and may say so.
class GithubNotFound : public CatalogError
{
public:
    using CatalogError::CatalogError;
};

// Which requests belong together, so that one closed dialog aborts its own: a
// number from GithubTransport::newRequestNumber(); 0 belongs to nobody.
using CatalogRequestNumber = quint64;

// What GitHub last said of the hourly allowance of unauthenticated requests.
struct GithubRateLimit
{
    std::optional<int> remaining;
    std::optional<QDateTime> reset;
    bool operator==(const GithubRateLimit &) const = default;
};

// One GET answered with status 2xx, its body read whole.
struct GithubAnswer
{
    int status = 0;
    QByteArray body;
    QUrl address; // where the body came from, after redirects
    bool cut = false; // the body went past the cap and the rest was not read
};

// The GET requests of the catalog to GitHub over the app's one network access
// manager: unauthenticated, with the product's User-Agent; redirects followed by
// hand at most maxRedirects times and only to https (or loopback http, for the
// tests' fake); the body counted as it arrives against a cap. Failures throw a
// CatalogError with the user's text (GithubNotFound for 404, "limited" for 403
// and 429); an aborted request throws CatalogAborted.
class GithubTransport : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxRedirects = 5;
    static constexpr const char *userAgent = "Quorvel-module-catalog";

    enum class OverCap {
        fail, // "catalog.errors.tooBig"
        cut // keep what came up to the cap (a README)
    };

    explicit GithubTransport(QNetworkAccessManager &network, QObject *parent = nullptr);
    ~GithubTransport() override;

    CatalogRequestNumber newRequestNumber();
    // Aborts the running requests of the number; later ones of it fail at once.
    void abortRequests(CatalogRequestNumber number);
    // Ends every running request (each awaiting caller resumes with CatalogAborted) and
    // refuses new ones: called before the network manager goes, which would otherwise
    // take its replies with it unfinished and leave their callers waiting for ever.
    void close();

    // `accept` is the Accept header (GitHub's JSON by default). A declared
    // Content-Length over the cap fails or cuts before the body is read.
    QCoro::Task<GithubAnswer> get(QUrl address, qint64 capBytes, CatalogRequestNumber number,
                                  QByteArray accept = "application/vnd.github+json", OverCap overCap = OverCap::fail);

    GithubRateLimit rateLimit() const { return m_rateLimit; }

    // Whether a hop may go to this address: https, or http to a loopback host.
    static bool isAllowedAddress(const QUrl &address);

private:
    struct Hop;
    QCoro::Task<Hop> sendHop(const QUrl &address, qint64 capBytes, CatalogRequestNumber number,
                             const QByteArray &accept, OverCap overCap);
    void noteRateLimit(const QNetworkReply &reply);

    QPointer<QNetworkAccessManager> m_network;
    CatalogRequestNumber m_lastNumber = 0;
    std::multimap<CatalogRequestNumber, QPointer<QNetworkReply>> m_running;
    std::set<CatalogRequestNumber> m_aborted;
    GithubRateLimit m_rateLimit;
    bool m_closing = false;
};

} // namespace quorvel
