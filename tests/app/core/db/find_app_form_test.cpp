/*
 * Drives a store search form against scripted stores instead of the network. FakeStores hands the
 * form a set of lambdas and records which texts were searched and which ids were read, so a test
 * can tell a card lookup from a text search as well as check the form's values. Some of the
 * lambdas hold a pointer to the fake, so it must outlive the form and stay where it is. Its flags
 * are read when a lambda runs and may change between two searches.
 */
#include "app/core/db/find_app_form.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

AppCard card(const QString &id)
{
    AppCard c;
    c.id = id;
    c.name = QStringLiteral("Card ") + id;
    return c;
}

// Stores whose links are "as:<id>", "gp:<package>"; markets "us" (App Store) and "gp-us".
struct FakeStores
{
    QStringList searched;
    QStringList read;
    QHash<QString, int> delayOf; // text -> milliseconds before the answer
    bool appStoreOn = true;
    bool failSearch = false;

    StoreSearchServices services()
    {
        StoreSearchServices s;
        s.storeOfLink = [](const QString &text) -> std::optional<EStore> {
            if (text.startsWith("as:"))
                return EStore::appStore;
            if (text.startsWith("gp:"))
                return EStore::googlePlay;
            return std::nullopt;
        };
        s.storeOfMarket = [](const QString &m) { return m.startsWith("gp-") ? EStore::googlePlay : EStore::appStore; };
        s.storeSwitchedOn = [this](EStore store) { return store != EStore::appStore || appStoreOn; };
        s.marketOfStore = [](EStore store, const QString &) { return store == EStore::googlePlay ? "gp-us" : "us"; };
        s.appStoreId = [](const QString &t) -> std::optional<QString> {
            if (t.startsWith("as:"))
                return t.mid(3);
            return std::nullopt;
        };
        s.appStoreCountryMarket = [](const QString &) -> std::optional<QString> { return std::nullopt; };
        s.packageId = [](EStore, const QString &t) -> std::optional<QString> {
            if (t.startsWith("gp:"))
                return t.mid(3);
            // A bare text counts as a package id when it has a dot and no space: "missing.pkg"
            // does, "anything" does not.
            if (t.contains('.') && !t.contains(' '))
                return t;
            return std::nullopt;
        };
        s.readCardsByIds = [this](QStringList ids, QString,
                                  StoreSearchServices::Stop) -> QCoro::Task<QHash<QString, AppCard>> {
            read << ids;
            QHash<QString, AppCard> found;
            // An id starting with "missing" is left out of the answer, the way a store without
            // such an app would reply.
            for (const auto &id : ids)
                if (!id.startsWith("missing"))
                    found.insert(id, card(id));
            co_return found;
        };
        s.searchApps = [this](QString text, QString, int,
                              StoreSearchServices::Stop) -> QCoro::Task<std::vector<AppCard>> {
            searched << text;
            // value() gives 0 for a text without an entry, so only listed texts wait and the
            // others answer without suspending.
            if (const int delay = delayOf.value(text); delay > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(delay);
                co_await timer;
            }
            // Thrown inside the coroutine, so the form meets it when it awaits the task, not at
            // the call itself.
            if (failSearch)
                throw std::runtime_error("offline");
            co_return std::vector<AppCard>{card(text)};
        };
        return s;
    }
};

} // namespace

TEST(FindAppForm, OnlyTheNewestSearchChangesTheForm)
{
    FakeStores stores;
    stores.delayOf.insert("slow", 200);
    FindAppForm form(stores.services(), "gp-us");
    // The task starts at the call and stops at the 200 ms timer, so busy can be checked before the
    // task is awaited.
    auto slow = form.searchStoreApps("slow", true);
    EXPECT_TRUE(form.busy.value());
    // This search has no delay and finishes while the slow one still waits. The form must already
    // be idle then, as busy follows the newest search.
    await(form.searchStoreApps("fast", true));
    ASSERT_EQ(form.foundApps.value().size(), 1u);
    EXPECT_EQ(form.foundApps.value()[0].id, "fast");
    EXPECT_FALSE(form.busy.value());
    // Lets the slow answer arrive after all; its card must not replace the newer one.
    await(std::move(slow));
    EXPECT_EQ(form.foundApps.value()[0].id, "fast");
    EXPECT_TRUE(form.searched.value());
}

TEST(FindAppForm, BlankTextsLinksAndFailures)
{
    FakeStores stores;
    FindAppForm form(stores.services(), "gp-us");
    await(form.searchStoreApps("  \t ", true));
    EXPECT_TRUE(stores.searched.isEmpty());
    EXPECT_TRUE(form.foundApps.value().empty());
    EXPECT_FALSE(form.searched.value());

    // A Google Play link without a card does not fall back to a text search;
    // a bare package name without a card is searched as text.
    await(form.searchStoreApps("gp:missing.app", true));
    EXPECT_TRUE(form.foundApps.value().empty());
    EXPECT_TRUE(stores.searched.isEmpty());
    await(form.searchStoreApps("missing.pkg", true));
    EXPECT_EQ(stores.searched, QStringList{"missing.pkg"});

    stores.failSearch = true;
    // Without a dot the text goes straight to the text search and fails there. The busy flag must
    // drop on this path too.
    await(form.searchStoreApps("anything", true));
    EXPECT_EQ(form.error.value(), QStringLiteral("offline"));
    EXPECT_FALSE(form.searched.value());
    EXPECT_FALSE(form.busy.value());
}

TEST(FindAppForm, LinksToAnotherStoreSwitchOrHint)
{
    FakeStores stores;
    stores.appStoreOn = false;
    FindAppForm form(stores.services(), "gp-us");
    await(form.searchStoreApps("as:123", true));
    EXPECT_EQ(form.otherStore.value(), EStore::appStore);
    EXPECT_EQ(form.market.value(), "gp-us");
    EXPECT_TRUE(stores.read.isEmpty());

    stores.appStoreOn = true;
    // The same form now finds the store switched on, moves to its market and reads the id cut from
    // the link, "as:123" giving "123".
    await(form.searchStoreApps("as:123", true));
    EXPECT_EQ(form.market.value(), "us");
    EXPECT_EQ(form.otherStore.value(), std::nullopt);
    // A single entry, so the earlier try with the store off read nothing.
    EXPECT_EQ(stores.read, QStringList{"123"});
    ASSERT_EQ(form.foundApps.value().size(), 1u);

    // Without the switch the form stays in its store.
    FindAppForm fixed(stores.services(), "gp-us");
    await(fixed.searchStoreApps("as:9", false));
    EXPECT_EQ(fixed.market.value(), "gp-us");
}
