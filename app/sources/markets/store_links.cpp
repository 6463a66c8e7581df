/*
 * Reads store links and app identifiers out of text a person typed or pasted, and builds the page
 * link of an app. Deciding the store works on the text itself, while the functions that extract an
 * id or country parse a URL and look at its path segments or query. Extracted ids have to pass the
 * same checks as ids typed on their own, and anything that does not fit gives no value instead of
 * an error. Country and page links also consult the market tables.
 */
#include "app/sources/markets/store_links.h"

#include "app/sources/markets/market_tables.h"

#include <QUrl>
#include <QUrlQuery>

namespace quorvel {

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes the digits of other scripts.
// Empty text passes, so callers check the length themselves.
bool isDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Whether the authority of a link (after the scheme's "//", or from the start when it is
// left out, up to the path, query or fragment) holds user info: "apps.apple.com@evil.io"
// names the host evil.io, so such a link is no store's.
bool hasUserInfo(const QString &text)
{
    QStringView rest(text);
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    for (const QChar c : rest) {
        if (c == QLatin1Char('@'))
            return true;
        // Stopping at the end of the authority leaves a later "@" alone: "apps.apple.com/a@b" has
        // no user info.
        if (QStringLiteral("/?#\\ \t").contains(c))
            return false;
    }
    return false;
}

std::optional<QUrl> parsedUri(const QString &text)
{
    if (hasUserInfo(text))
        return std::nullopt;
    // Strict mode refuses malformed text, where the default mode would try to correct it.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// A link as a person pastes it: the scheme may be left out.
std::optional<QUrl> parseLink(const QString &raw)
{
    const QString text = raw.trimmed();
    if (!text.contains(QLatin1Char('/')) || text.contains(QLatin1Char(' ')))
        return std::nullopt;
    auto url = parsedUri(text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text);
    if (!url || url->host().isEmpty())
        return std::nullopt;
    return url;
}

QStringList pathSegments(const QUrl &url)
{
    // Empty parts are skipped, so doubled or trailing slashes do not shift the positions:
    // "/us//app/" gives "us" and "app".
    return url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString queryValue(const QUrl &url, const QString &key)
{
    // A missing key gives an empty string, which the id checks then refuse.
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

bool hostEndsWith(const QUrl &url, const char *host)
{
    return url.host().toLower().endsWith(QLatin1String(host));
}

} // namespace

// Needs at least two parts joined by dots, made of ASCII letters, digits and underscores, with a
// letter at the very start. "com.example_1" passes; "example" and "com..app" do not.
bool isPackageId(const QString &text)
{
    if (text.isEmpty() || text.size() > 255)
        return false;
    const QChar first = text.front();
    if (!((first >= QLatin1Char('a') && first <= QLatin1Char('z')) ||
          (first >= QLatin1Char('A') && first <= QLatin1Char('Z'))))
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        for (QChar c : part) {
            const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                c == QLatin1Char('_');
            if (!ok)
                return false;
        }
    }
    return true;
}

bool isAppStoreId(const QString &text)
{
    // The minimum of five digits also rules out empty text, which isDigits alone would accept.
    return text.size() >= 5 && isDigits(text);
}

namespace {

// The host a pasted link names, lower-cased: after the scheme's "//" (or from the
// start when the scheme is left out), up to the path, query, fragment or port.
QString linkHost(const QString &text)
{
    QStringView rest(text);
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    qsizetype end = 0;
    while (end < rest.size() && !QStringLiteral("/?#:@ \t").contains(rest[end]))
        ++end;
    return rest.left(end).toString().toLower();
}

// The host itself or one of its subdomains; "play.google.com.example.io" and
// "fakeplay.google.com" are neither.
bool isHostOrSubdomain(const QString &host, const char *domain)
{
    const QLatin1String name(domain);
    return host == name || host.endsWith(QLatin1Char('.') + name);
}

} // namespace

std::optional<EStore> storeOfLink(const QString &raw)
{
    const QString text = raw.trimmed();
    if (hasUserInfo(text))
        return std::nullopt;
    // Must come before the scheme check below, which lets only http and https through.
    if (text.startsWith(QLatin1String("market://"), Qt::CaseInsensitive))
        return EStore::googlePlay;
    // Only links of the web: another scheme ("file:", "javascript:") names no store.
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const QString name = text.left(scheme).toLower();
        if (name != QLatin1String("https") && name != QLatin1String("http"))
            return std::nullopt;
    } else if (!text.contains(QLatin1Char('/'))) {
        return std::nullopt; // a bare host is a name, not a link
    }
    // Text without a scheme gets this far when it has a slash, so "play.google.com/store" is
    // recognised too.
    const QString host = linkHost(text);
    if (isHostOrSubdomain(host, appStoreWebHost) || isHostOrSubdomain(host, iTunesHost))
        return EStore::appStore;
    if (isHostOrSubdomain(host, googlePlayWebHost))
        return EStore::googlePlay;
    if (isHostOrSubdomain(host, ruStoreWebHost))
        return EStore::ruStore;
    return std::nullopt;
}

// Broader than storeOfLink: it tells whether text looks like a link at all, including links that
// belong to no store.
bool isLinkText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return true;
    // These forms can appear without "//", as in "mailto:", so the test for "://" above does not
    // catch them all.
    for (const char *scheme : {"javascript:", "file:", "data:", "mailto:", "intent:", "market:", "itms-apps:"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    // "host.tld/…" without a scheme, as a browser's address bar gives it.
    for (QChar c : text) {
        // A space marks a phrase, not an address.
        if (c.isSpace())
            return false;
    }
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // The dot must stand before the first slash: "example.com/x" is a link, while "a/b.c" and
    // "/x.y" are not.
    return slash > 0 && text.left(slash).contains(QLatin1Char('.'));
}

std::optional<QString> googlePlayIdFromLink(const QString &raw)
{
    const QString text = raw.trimmed();
    if (isPackageId(text))
        return text;
    auto url = text.startsWith(QLatin1String("market://")) ? parsedUri(text) : parseLink(text);
    if (!url)
        return std::nullopt;
    const bool qualifies =
        (hostEndsWith(*url, googlePlayWebHost) && url->path().contains(QLatin1String("/apps/details"))) ||
        (url->scheme() == QLatin1String("market") && url->host() == QLatin1String("details"));
    if (!qualifies)
        return std::nullopt;
    const QString id = queryValue(*url, QStringLiteral("id"));
    if (isPackageId(id))
        return id;
    return std::nullopt;
}

std::optional<QString> ruStoreIdFromLink(const QString &raw)
{
    const QString text = raw.trimmed();
    if (isPackageId(text))
        return text;
    auto url = parseLink(text);
    if (!url || !hostEndsWith(*url, ruStoreWebHost))
        return std::nullopt;
    const QStringList segments = pathSegments(*url);
    const qsizetype app = segments.indexOf(QStringLiteral("app"));
    // In "/catalog/app/com.example.app" the segment "app" is at index 1 and the id at 2. The
    // bounds check covers a link that ends with "app".
    if (app >= 0 && app + 1 < segments.size() && isPackageId(segments[app + 1]))
        return segments[app + 1];
    return std::nullopt;
}

std::optional<QString> appStoreIdFromLink(const QString &raw)
{
    const QString text = raw.trimmed();
    if (isAppStoreId(text))
        return text;
    auto url = parseLink(text);
    if (!url)
        return std::nullopt;
    // The path is searched before the query. "/us/app/name/id123456789" gives "123456789"; a
    // segment such as "ideas" also starts with "id" but fails the digit check, and the search goes
    // on.
    for (const QString &segment : pathSegments(*url)) {
        if (segment.startsWith(QLatin1String("id"))) {
            const QStringView rest = QStringView(segment).mid(2);
            if (rest.size() >= 5 && isDigits(rest))
                return rest.toString();
        }
    }
    const QString id = queryValue(*url, QStringLiteral("id"));
    if (isAppStoreId(id))
        return id;
    return std::nullopt;
}

std::optional<QString> appStoreCountryFromLink(const QString &text)
{
    auto url = parseLink(text);
    if (!url || !hostEndsWith(*url, appStoreSharedDomain))
        return std::nullopt;
    const QStringList segments = pathSegments(*url);
    if (segments.isEmpty())
        return std::nullopt;
    const QString first = segments.front().toLower();
    // The country is optional in these links: in "/app/id12345" the first segment is "app", which
    // has three letters and so gives none. Two letters count only when the App Store table has
    // that country.
    if (first.size() != 2 || !appStoreMarketOfCountry(first))
        return std::nullopt;
    return first;
}

QString storePageLink(const QString &marketCode, const QString &appId)
{
    const auto market = marketByCode(marketCode);
    // The store comes from the code's prefix, not from the market found, so an unknown code still
    // gets a link, only without the details the market would add.
    switch (storeOfMarketCode(marketCode)) {
    case EStore::ruStore:
        return QStringLiteral("https://www.") + QLatin1String(ruStoreWebHost) + QStringLiteral("/catalog/app/") +
            QString::fromLatin1(QUrl::toPercentEncoding(appId));
    case EStore::googlePlay: {
        // Spaces are left out of the percent-encoding and then written as "+". A "+" in the id has
        // already become "%2B" by then, so the two cannot be confused.
        QString link = QStringLiteral("https://") + QLatin1String(googlePlayWebHost) +
            QStringLiteral("/store/apps/details?id=") +
            QString::fromLatin1(QUrl::toPercentEncoding(appId, " ")).replace(QLatin1Char(' '), QLatin1Char('+'));
        if (market)
            link += QStringLiteral("&gl=") + market->country + QStringLiteral("&hl=") +
                mainLanguageOfMarket(*market).locale;
        return link;
    }
    case EStore::appStore:
        break;
    }
    return QStringLiteral("https://") + QLatin1String(appStoreWebHost) + QLatin1Char('/') +
        (market ? market->country : marketCode) + QStringLiteral("/app/id") + appId;
}

} // namespace quorvel
