#include "app/sources/markets/market_tables.h"
#include "app/sources/markets/store_links.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

using Text = std::optional<QString>;

TEST(StoreLinks, IdTests)
{
    struct Case
    {
        QString text;
        bool package;
        bool appStore;
    };
    const Case cases[] = {
        {"abc.def.ghi", true, false},
        {"abc", false, false},
        {"1abc.def", false, false},
        {"abc..ghi", false, false},
        {"abc.2def.ghi", true, false},
        {"a._b", true, false},
        {"abc.d-f", false, false},
        {"12345", false, true},
        {"1234", false, false},
        {"12a45", false, false},
        {"", false, false},
        {QString(254, 'a') + ".b", false, false},
        {QString(253, 'a') + ".b", true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isPackageId(c.text), c.package) << c.text.toStdString();
        EXPECT_EQ(isAppStoreId(c.text), c.appStore) << c.text.toStdString();
    }
}

TEST(StoreLinks, StoreOfLink)
{
    struct Case
    {
        QString text;
        std::optional<EStore> store;
    };
    const Case cases[] = {
        {"https://apps.apple.com/us/app/id1234567", EStore::appStore},
        {"ITUNES.APPLE.COM/gb/app/x/id1234567", EStore::appStore},
        {"https://play.google.com/store/apps/details?id=a.b", EStore::googlePlay},
        {"market://details?id=a.b", EStore::googlePlay},
        {"market://", EStore::googlePlay},
        {"https://www.rustore.ru/catalog/app/a.b", EStore::ruStore},
        {"rustore.ru", std::nullopt},
        {"photo editor", std::nullopt},
        // The host decides, not a store's name anywhere in the text.
        {"https://play.google.com.example.io/store/apps/details?id=a.b", std::nullopt},
        {"https://fakeplay.google.com/store/apps/details?id=a.b", std::nullopt},
        {"https://example.io/apps.apple.com/us/app/id1234567", std::nullopt},
        {"https://example.io/?next=https://www.rustore.ru/catalog/app/a.b", std::nullopt},
        {"file:///apps.apple.com/us/app/id1234567", std::nullopt},
        {"javascript:location='https://apps.apple.com/us/app/id1234567'", std::nullopt},
        {"HTTP://Play.Google.Com:443/store/apps/details?id=a.b", EStore::googlePlay},
        // User info in the authority: the host is what follows the "@", and even a store's
        // own host with user info before it is no store link.
        {"https://apps.apple.com@evil.example/us/app/id1234567", std::nullopt},
        {"https://apps.apple.com:443@evil.example/us/app/id1234567", std::nullopt},
        {"itunes.apple.com@evil.example/gb/app/x/id1234567", std::nullopt},
        {"https://user@apps.apple.com/us/app/id1234567", std::nullopt},
        {"https://play.google.com@evil.example/store/apps/details?id=a.b", std::nullopt},
        {"https://evil.example@play.google.com/store/apps/details?id=a.b", std::nullopt},
        {"market://evil@details?id=a.b", std::nullopt},
        {"https://www.rustore.ru@evil.example/catalog/app/a.b", std::nullopt},
        {"https://user:pass@www.rustore.ru/catalog/app/a.b", std::nullopt},
        // An "@" past the authority is part of the path or query.
        {"https://apps.apple.com/us/app/@name/id1234567", EStore::appStore},
        {"https://play.google.com/store/apps/details?id=a.b&ref=@x", EStore::googlePlay},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storeOfLink(c.text), c.store) << c.text.toStdString();
}

TEST(StoreLinks, LinkTexts)
{
    struct Case
    {
        QString text;
        bool link;
    };
    const Case cases[] = {
        {"https://", true},           {"javascript:alert(1)", true},
        {"file:///etc/passwd", true}, {"www.example.com", true},
        {"example.com/app", true},    {"apps.apple.com/us/app/id1", true},
        {"com.a.b", false},           {"12345", false},
        {"Chess Master", false},      {"To do: lists / notes", false},
        {"1abc.def", false},          {"\U0001F3B2 dice", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isLinkText(c.text), c.link) << c.text.toStdString();
}

TEST(StoreLinks, IdsFromLinks)
{
    struct Case
    {
        QString text;
        Text play;
        Text ru;
        Text apple;
        Text country;
    };
    const Case cases[] = {
        {" abc.def.ghi ", "abc.def.ghi", "abc.def.ghi", std::nullopt, std::nullopt},
        {"https://play.google.com/store/apps/details?id=com.x.y&hl=de", "com.x.y", std::nullopt, std::nullopt,
         std::nullopt},
        {"play.google.com/store/apps/details?id=com.x.y", "com.x.y", std::nullopt, std::nullopt, std::nullopt},
        {"https://play.google.com/store/apps/dev?id=com.x.y", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"https://play.google.com/store/apps/details?id=1bad.id", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"market://details?id=com.x.y", "com.x.y", std::nullopt, std::nullopt, std::nullopt},
        {"https://www.rustore.ru/catalog/app/ru.bank.app", std::nullopt, "ru.bank.app", std::nullopt, std::nullopt},
        {"https://www.rustore.ru/catalog/app", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"https://apps.apple.com/GB/app/some-name/id1234567", std::nullopt, std::nullopt, "1234567", "gb"},
        {"https://apps.apple.com/app/id1234567", std::nullopt, std::nullopt, "1234567", std::nullopt},
        {"https://apps.apple.com/us/app/id1234", std::nullopt, std::nullopt, std::nullopt, "us"},
        {"https://itunes.apple.com/lookup?id=7654321", std::nullopt, std::nullopt, "7654321", std::nullopt},
        {"https://apps.apple.com/zz/app/id1234567", std::nullopt, std::nullopt, "1234567", std::nullopt},
        {"98765", std::nullopt, std::nullopt, "98765", std::nullopt},
        {"https://example.com/us/app/id99999", std::nullopt, std::nullopt, "99999", std::nullopt},
        {"has space/x", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        // A link with user info gives no id nor country of any store.
        {"https://apps.apple.com@evil.example/us/app/id1234567", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"https://user@apps.apple.com/us/app/id1234567", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"https://evil.example@play.google.com/store/apps/details?id=com.x.y", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"market://evil@details?id=com.x.y", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"https://evil.example@www.rustore.ru/catalog/app/ru.bank.app", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        const std::string label = c.text.toStdString();
        EXPECT_EQ(googlePlayIdFromLink(c.text), c.play) << label;
        EXPECT_EQ(ruStoreIdFromLink(c.text), c.ru) << label;
        EXPECT_EQ(appStoreIdFromLink(c.text), c.apple) << label;
        EXPECT_EQ(appStoreCountryFromLink(c.text), c.country) << label;
    }
}

TEST(StoreLinks, PageLinks)
{
    struct Case
    {
        QString market;
        QString id;
        QString link;
    };
    const Case cases[] = {
        {"gp-de", "com.x.y", "https://play.google.com/store/apps/details?id=com.x.y&gl=de&hl=de"},
        {"gp-xx", "a b&c", "https://play.google.com/store/apps/details?id=a+b%26c"},
        {"rs-ru", "ru.a b", "https://www.rustore.ru/catalog/app/ru.a%20b"},
        {"de", "1234567", "https://apps.apple.com/de/app/id1234567"},
        {"zz", "1234567", "https://apps.apple.com/zz/app/id1234567"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storePageLink(c.market, c.id), c.link) << c.market.toStdString();
    // A chosen main language speaks in the link.
    applyMarketLanguages({{"gp-be", "fr"}});
    EXPECT_EQ(storePageLink("gp-be", "a.b"), "https://play.google.com/store/apps/details?id=a.b&gl=be&hl=fr");
    applyMarketLanguages({});
}

} // namespace
