/*
 * Checks which hosts and addresses a module may fetch, given the patterns its manifest names. The
 * first test matches bare hosts against patterns; the second takes full addresses, where the
 * scheme counts as well.
 */
#include "app/sources/script_http/host_rule.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

ModuleManifest manifestNaming(QStringList addresses)
{
    ModuleManifest manifest;
    manifest.addresses = std::move(addresses);
    return manifest;
}

TEST(HostRule, PatternsNameTheirHostsOnly)
{
    struct Case
    {
        QStringList addresses;
        QString host;
        bool allowed;
    };
    // A star pattern covers the bare domain and every depth below it, but only at a dot:
    // xshop.test ends in shop.test and is still refused. Stars do not work on numeric addresses,
    // and an IPv6 address is named in brackets but matched without them.
    const Case cases[] = {
        {{"api.shop.test"}, "api.shop.test", true},
        {{"api.shop.test"}, "API.Shop.Test", true},
        {{"api.shop.test"}, "shop.test", false},
        {{"api.shop.test"}, "x.api.shop.test", false},
        {{"*.shop.test"}, "shop.test", true},
        {{"*.shop.test"}, "api.shop.test", true},
        {{"*.shop.test"}, "a.b.shop.test", true},
        {{"*.shop.test"}, "xshop.test", false},
        {{"*.shop.test"}, "hop.test", false},
        {{"*.shop.test"}, "shop.test.evil", false},
        {{"*.1"}, "127.0.0.1", false},
        {{"*.0.0.1"}, "127.0.0.1", false},
        {{"127.0.0.1"}, "127.0.0.1", true},
        {{"[::1]"}, "::1", true},
        {{"*."}, "anything", false},
        {{}, "api.shop.test", false},
        {{"other.test", "*.shop.test"}, "api.shop.test", true},
        {{"other.test"}, "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAllowedHost(manifestNaming(c.addresses), c.host), c.allowed)
            << c.addresses.join(',').toStdString() << " / " << c.host.toStdString();
}

TEST(HostRule, PlainHttpGoesOnlyToThisComputer)
{
    // Every host below but unnamed.test is named here, so the other refusals come from the scheme
    // alone: plain http to another computer, or ftp even to this one.
    const ModuleManifest manifest = manifestNaming({"api.shop.test", "localhost", "127.0.0.1", "127.8.9.10", "[::1]"});
    struct Case
    {
        const char *address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.shop.test/x", true}, {"http://api.shop.test/x", false}, {"http://localhost:8080/", true},
        {"http://127.0.0.1:1/", true},     {"http://127.8.9.10/", true},      {"http://[::1]:99/", true},
        {"ftp://127.0.0.1/", false},       {"https://unnamed.test/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAllowedAddress(manifest, QUrl(QString::fromLatin1(c.address))), c.allowed) << c.address;
}

} // namespace
} // namespace quorvel
