/*
 * Decides which addresses a module may reach by comparing text, with no name lookup.
 * isAllowedAddress asks isAllowedHost before it looks at the scheme, so a loopback host must be
 * named in the manifest too. The host is lower-cased and loses its IPv6 brackets before it is
 * compared.
 */
#include "app/sources/script_http/host_rule.h"

#include <QHostAddress>

namespace quorvel {

namespace {

// QUrl gives an IPv6 host without its brackets; a manifest may keep them.
QString bareHost(QString host)
{
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    return host.toLower();
}

bool isIpAddress(const QString &host)
{
    return !QHostAddress(host).isNull();
}

bool patternAllows(const QString &pattern, const QString &host)
{
    if (pattern.startsWith(QLatin1String("*."))) {
        if (isIpAddress(host))
            return false;
        const QString base = pattern.mid(2);
        return !base.isEmpty() && (host == base || host.endsWith(u'.' + base));
    }
    return host == bareHost(pattern);
}

} // namespace

bool isAllowedHost(const ModuleManifest &manifest, const QString &host)
{
    const QString wanted = bareHost(host);
    if (wanted.isEmpty())
        return false;
    for (const QString &pattern : manifest.addresses) {
        if (patternAllows(pattern.trimmed().toLower(), wanted))
            return true;
    }
    return false;
}

bool isLoopbackHost(const QString &host)
{
    const QString bare = bareHost(host);
    if (bare == QLatin1String("localhost"))
        return true;
    // Any other name does not parse and gives a null address, so it is not loopback even if it
    // would resolve to 127.0.0.1.
    const QHostAddress address(bare);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedAddress(const ModuleManifest &manifest, const QUrl &address)
{
    if (!isAllowedHost(manifest, address.host()))
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(address.host()));
}

} // namespace quorvel
