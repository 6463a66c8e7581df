// The app card menu: its entries by card, store and state, what each entry reaches, and
// the track entry that turns into "open" once the app is tracked after the menu was made.
#include "app/core/settings/notice_service.h"
#include "app/sources/markets/market_tables.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/store_widgets/app_card_menu.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using A = AppCardMenuAction;

// Sets the id and the name and leaves the rest at its defaults. The default name is also what the
// name entry and the record of ideas are compared with.
AppCard cardOf(const char *id, const char *name = "Pocket Plan")
{
    AppCard card;
    card.id = id;
    card.name = name;
    return card;
}

// Keeps the order of the entries, so comparing the result checks their sequence as well as their
// presence.
QList<A> actionsOf(const QList<AppCardMenuEntry> &entries)
{
    QList<A> actions;
    for (const AppCardMenuEntry &entry : entries)
        actions.append(entry.action);
    return actions;
}

// An action that is not in the menu gives an empty string. The cases without a link use this:
// their expected store text is "".
QString textOf(const QList<AppCardMenuEntry> &entries, A action)
{
    for (const AppCardMenuEntry &entry : entries)
        if (entry.action == action)
            return entry.text;
    return {};
}

// The first argument is the app's own id, the second its id in the store. They differ on purpose
// in the test that opens a tracked app, which expects the former.
TrackedApp trackedApp(const char *id, const char *storeId, EStore store)
{
    TrackedApp app;
    app.id = id;
    app.storeId = storeId;
    app.store = store;
    app.name = "Pocket Plan";
    return app;
}

// The opener swapped for a recording one while the object lives.
struct RecordingOpener
{
    // The opener is reached through a shared reference, so the one in place is saved before the
    // body overwrites it.
    RecordingOpener() : previous(urlOpener())
    {
        // The callback points to this object, so the object must stay where it is and outlive
        // every call made through the opener.
        urlOpener() = [this](const QUrl &url) {
            opened.append(url);
            // Read at each call, so a test can turn refusal on midway; the address is recorded
            // either way.
            return takes;
        };
    }
    // Puts the saved opener back; otherwise the shared one would keep pointing to a destroyed
    // object.
    ~RecordingOpener() { urlOpener() = previous; }
    UrlOpener previous;
    QList<QUrl> opened;
    bool takes = true;
};

} // namespace

TEST(AppCardMenu, EntriesByCardStoreAndState)
{
    struct Case
    {
        const char *name;
        const char *id;
        const char *market;
        // The rows below give these five flags in this order, so a lone true in the first place is
        // the open app and in the last place a tracked one.
        bool isOpenApp, isRival, showName, extra, tracked;
        QList<A> actions;
        QString storeText;
        // No value means the card has no store page, and then both the open and the copy entries
        // are missing from the expected actions.
        std::optional<QString> link;
    };
    // The menu of an ordinary card that is neither open, followed nor tracked; the other rows
    // differ from it by what their flags or ids change.
    const QList<A> plain = {A::addRival, A::openStore, A::copyLink, A::track, A::newIdea};
    const QString appStorePage = "https://apps.apple.com/us/app/id1234567";
    // The market code shapes the link: "gb" becomes the country in the App Store path, "gp-us"
    // becomes gl=us&hl=en, and "rs-ru" leaves no trace in the RuStore address. The id must also
    // suit the store: 1234567 is accepted for the App Store, while 1234 is not, nor is 1234567 on
    // Google Play. The last row combines two rules: the open app has no follow or track entry, and
    // an empty id has no link, so just the new idea is left.
    const std::vector<Case> cases = {
        {"a card of the App Store", "1234567", "us", false, false, false, false, false, plain, "Open in App Store",
         appStorePage},
        {"the open app itself",
         "1234567",
         "us",
         true,
         false,
         false,
         false,
         false,
         {A::openStore, A::copyLink, A::newIdea},
         "Open in App Store",
         appStorePage},
        {"a rival",
         "1234567",
         "us",
         false,
         true,
         false,
         false,
         false,
         {A::removeRival, A::openStore, A::copyLink, A::track, A::newIdea},
         "Open in App Store",
         appStorePage},
        {"tracked already",
         "1234567",
         "us",
         false,
         false,
         false,
         false,
         true,
         {A::addRival, A::openStore, A::copyLink, A::openTracked, A::newIdea},
         "Open in App Store",
         appStorePage},
        {"with its name and an extra entry",
         "1234567",
         "gb",
         false,
         false,
         true,
         true,
         false,
         {A::name, A::extra, A::addRival, A::openStore, A::copyLink, A::track, A::newIdea},
         "Open in App Store",
         "https://apps.apple.com/gb/app/id1234567"},
        {"Google Play", "com.pocket.plan", "gp-us", false, false, false, false, false, plain, "Open in Google Play",
         "https://play.google.com/store/apps/details?id=com.pocket.plan&gl=us&hl=en"},
        {"RuStore", "ru.pocket.plan", "rs-ru", false, false, false, false, false, plain, "Open in RuStore",
         "https://www.rustore.ru/catalog/app/ru.pocket.plan"},
        {"a code of no market names the App Store", "1234567", "zz", false, false, false, false, false, plain,
         "Open in App Store", "https://apps.apple.com/zz/app/id1234567"},
        // Ids that are not ids of the store: no link to open or copy.
        {"a package name in the App Store",
         "com.pocket.plan",
         "us",
         false,
         false,
         false,
         false,
         false,
         {A::addRival, A::track, A::newIdea},
         "",
         std::nullopt},
        {"four digits",
         "1234",
         "us",
         false,
         false,
         false,
         false,
         false,
         {A::addRival, A::track, A::newIdea},
         "",
         std::nullopt},
        {"digits on Google Play",
         "1234567",
         "gp-us",
         false,
         false,
         false,
         false,
         false,
         {A::addRival, A::track, A::newIdea},
         "",
         std::nullopt},
        {"a script address",
         "javascript:alert(1)",
         "gp-us",
         false,
         false,
         false,
         false,
         false,
         {A::addRival, A::track, A::newIdea},
         "",
         std::nullopt},
        {"a path",
         "../../etc/passwd",
         "rs-ru",
         false,
         false,
         false,
         false,
         false,
         {A::addRival, A::track, A::newIdea},
         "",
         std::nullopt},
        {"an empty id", "", "us", true, false, false, false, false, {A::newIdea}, "", std::nullopt},
    };
    for (const Case &c : cases) {
        // Adds the name of the row to any failure below, since every row runs through the same
        // lines.
        SCOPED_TRACE(c.name);
        // Made new for each row, so no flag or extra entry carries over from the row before.
        AppCardMenuInputs in;
        in.card = cardOf(c.id);
        in.marketCode = c.market;
        in.isOpenApp = c.isOpenApp;
        in.isRival = c.isRival;
        in.showName = c.showName;
        if (c.extra) {
            in.extraText = "Compare";
            // An action that does nothing is enough, because the entries are built here but not
            // run.
            in.extraAction = [] {};
        }
        // The tracked app is passed in ready made, so this test checks the entries alone and not
        // how the app is found. The store is fixed because the one tracked row is an App Store
        // card.
        const std::optional<TrackedApp> tracked =
            c.tracked ? std::optional(trackedApp("t1", c.id, EStore::appStore)) : std::nullopt;
        const QList<AppCardMenuEntry> entries = appCardMenuEntries(in, tracked);
        EXPECT_EQ(actionsOf(entries), c.actions);
        EXPECT_EQ(textOf(entries, A::openStore), c.storeText);
        // The link is also asked for directly, with the same card and market, so that the menu and
        // the address function are checked against the same row.
        EXPECT_EQ(cardStorePageLink(in.card, in.marketCode), c.link);
        // The name has to be the first entry, not merely present.
        if (c.showName) {
            EXPECT_EQ(entries.front().text, "Pocket Plan");
        }
    }
    AppCardMenuInputs in;
    in.card = cardOf("1234567");
    in.marketCode = "us";
    const QList<AppCardMenuEntry> entries = appCardMenuEntries(in, std::nullopt);
    EXPECT_EQ(textOf(entries, A::addRival), "Follow");
    EXPECT_EQ(textOf(entries, A::copyLink), "Copy link");
    EXPECT_EQ(textOf(entries, A::track), "Add to competitors");
    EXPECT_EQ(textOf(entries, A::newIdea), "New idea from this app…");
    // The same inputs with one flag changed: the entry that follows the app turns into the one
    // that stops following it.
    in.isRival = true;
    EXPECT_EQ(textOf(appCardMenuEntries(in, trackedApp("t", "1234567", EStore::appStore)), A::removeRival), "Unfollow");
    EXPECT_EQ(textOf(appCardMenuEntries(in, trackedApp("t", "1234567", EStore::appStore)), A::openTracked),
              "Open among the apps");
}

// A card in a shown window, its menu opened by clicks, an entry picked by a click.
struct CardMenuHarness
{
    // Wires the menu to callbacks that just write down what they were given, so a test can compare
    // plain strings such as "com.pocket.plan gp-de". Following arrives through the card's inputs,
    // the other actions through the services.
    CardMenuHarness()
    {
        auto *layout = new QVBoxLayout(window.widget());
        AppCardMenuInputs in;
        in.card = cardOf("com.pocket.plan");
        in.marketCode = "gp-de";
        in.onAddRival = [this] { ++rivalsAdded; };
        AppCardMenuServices services;
        // Matches on the store id and on the store that the market code belongs to, not on the
        // market itself: a Google Play app is found from "gp-de" whichever of that store's markets
        // it is tracked in. The list is read at each call, so an app added later is found.
        services.findTrackedApp = [this](const QString &storeId,
                                         const QString &marketCode) -> std::optional<TrackedApp> {
            asked.append(storeId + " " + marketCode);
            for (const TrackedApp &app : apps)
                if (app.storeId == storeId && app.store == storeOfMarketCode(marketCode))
                    return app;
            return std::nullopt;
        };
        services.openTrackedApp = [this](const QString &id) { openedApps.append(id); };
        // Records the card's id, while the new idea callback below records its name.
        services.trackApp = [this](const AppCard &card, const QString &market) {
            tracks.append(card.id + " " + market);
        };
        services.newIdeaFrom = [this](const AppCard &card, const QString &market) {
            ideas.append(card.name + " " + market);
        };
        services.notices = &notices;
        // Keeps every notice in the order it came, so a test can check that an action gave exactly
        // one.
        QObject::connect(&notices, &NoticeService::noticeRequested, [this](const Notice &n) { shown.push_back(n); });
        menu = new AppCardMenu(in, services, new QLabel("Pocket Plan — Budget"));
        layout->addWidget(menu);
        // The stretch holds the card at the top of the window and leaves room for the menu to open
        // below it.
        layout->addStretch();
    }

    // Clicks near the left edge at half height and then runs events until the layer appears. It
    // returns null if none came in time, so callers assert on the result before using it. The
    // window must be shown first.
    MenuLayer *openByClick(Qt::MouseButton button)
    {
        QTest::mouseClick(menu, button, {}, QPoint(20, menu->height() / 2));
        MenuLayer *layer = nullptr;
        spinUntil([&] { return (layer = MenuLayer::openIn(window.widget())) != nullptr; });
        return layer;
    }

    QStringList rowTexts(MenuLayer *layer)
    {
        QStringList texts;
        for (MenuEntryRow *row : layer->body()->rows())
            texts.append(row->entry().text);
        return texts;
    }

    // Clicks the row whose text matches exactly, then waits until the menu has closed. An unknown
    // text marks the test as failed but does not stop it.
    void pick(MenuLayer *layer, const QString &text)
    {
        for (MenuEntryRow *row : layer->body()->rows())
            if (row->entry().text == text) {
                QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
                // Waits for the layer to be gone and for the card to report its menu closed, so
                // the next click opens a new menu instead of meeting the old one.
                spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr && !menu->isMenuOpen(); });
                // Leaves the loop at once, since the click closes the menu whose rows are being
                // walked.
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    ThemedWindow window{false, false};
    NoticeService notices;
    std::vector<Notice> shown;
    AppCardMenu *menu = nullptr;
    std::vector<TrackedApp> apps;
    QStringList asked, openedApps, tracks, ideas;
    int rivalsAdded = 0;
};

// One menu object serves the whole test; the tracked app is added between two openings, so the
// entries must be worked out when the menu opens and not when it is made.
TEST(AppCardMenu, AnAppTrackedAfterTheMenuWasMadeOffersOpen)
{
    CardMenuHarness h;
    ASSERT_TRUE(h.window.show(QSize(600, 500)));
    MenuLayer *layer = h.openByClick(Qt::LeftButton);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(
        h.rowTexts(layer),
        (QStringList{"Follow", "Open in Google Play", "Copy link", "Add to competitors", "New idea from this app…"}));
    // Under the card.
    EXPECT_GE(layer->menuRect().top(), h.menu->mapTo(h.window.widget(), QPoint(0, h.menu->height())).y() - 1);
    h.pick(layer, "Add to competitors");
    EXPECT_EQ(h.tracks, QStringList{"com.pocket.plan gp-de"});

    // Tracked meanwhile (the same store id in another Google Play market still counts).
    h.apps.push_back(trackedApp("app-7", "com.pocket.plan", EStore::googlePlay));
    // The right button is used here to show that it opens the same menu as the left one.
    layer = h.openByClick(Qt::RightButton);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(h.rowTexts(layer).contains("Open among the apps"));
    EXPECT_FALSE(h.rowTexts(layer).contains("Add to competitors"));
    h.pick(layer, "Open among the apps");
    // The app is opened by its own id, not by the store id that was used to find it.
    EXPECT_EQ(h.openedApps, QStringList{"app-7"});
    // Just the latest question is checked, so the test does not fix how often the menu asks.
    EXPECT_EQ(h.asked.back(), "com.pocket.plan gp-de");

    layer = h.openByClick(Qt::LeftButton);
    ASSERT_NE(layer, nullptr);
    h.pick(layer, "Follow");
    layer = h.openByClick(Qt::LeftButton);
    ASSERT_NE(layer, nullptr);
    h.pick(layer, "New idea from this app…");
    EXPECT_EQ(h.rivalsAdded, 1);
    EXPECT_EQ(h.ideas, QStringList{"Pocket Plan gp-de"});
    // Still the one from the first menu: following and proposing an idea did not track the app
    // again.
    EXPECT_EQ(h.tracks.size(), 1);
}

TEST(AppCardMenu, TheNameHeadsTheMenuAndCannotBePicked)
{
    CardMenuHarness h;
    // Starts from the menu's present inputs, so the market code and the follow callback stay as
    // the harness set them.
    AppCardMenuInputs in = h.menu->inputs();
    in.showName = true;
    in.card.name = "Pocket Plan: the budget planner for families, shared lists, bills and savings goals";
    h.menu->setInputs(in);
    ASSERT_TRUE(h.window.show(QSize(600, 500)));
    MenuLayer *layer = h.openByClick(Qt::LeftButton);
    ASSERT_NE(layer, nullptr);
    MenuEntryRow *name = layer->body()->rows().front();
    QTest::qWait(300); // the menu's opening frames
    saveShot(h.window.grab(), "card-menu");
    EXPECT_TRUE(name->entry().header);
    // The entry keeps the full name although the row that shows it is limited in width.
    EXPECT_EQ(name->entry().text, in.card.name);
    EXPECT_EQ(name->sizeHint(), QSize(264 + 6, 32 + 6)); // at most 264 wide, 32 high, halo room around
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    // Nothing is expected to happen, so there is no condition to wait for; the short pause gives a
    // menu that wrongly closes the time to do so.
    QTest::qWait(20);
    EXPECT_NE(MenuLayer::openIn(h.window.widget()), nullptr); // still open: nothing picked
    EXPECT_TRUE(h.tracks.isEmpty() && h.ideas.isEmpty() && h.rivalsAdded == 0);
    QTest::keyClick(layer, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return MenuLayer::openIn(h.window.widget()) == nullptr; }));
}

TEST(AppCardMenu, StoreEntryOpensAndCopyEntryCopiesThePage)
{
    CardMenuHarness h;
    // Declared after the harness and so destroyed before it, which restores the real opener first.
    RecordingOpener opener;
    ASSERT_TRUE(h.window.show(QSize(600, 500)));
    MenuLayer *layer = h.openByClick(Qt::LeftButton);
    ASSERT_NE(layer, nullptr);
    h.pick(layer, "Open in Google Play");
    // The market "gp-de" sets both parts of the query: gl=de for the country and hl=de for the
    // language.
    const QString page = "https://play.google.com/store/apps/details?id=com.pocket.plan&gl=de&hl=de";
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(page)});

    layer = h.openByClick(Qt::LeftButton);
    ASSERT_NE(layer, nullptr);
    h.pick(layer, "Copy link");
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), page);
    // Exactly one notice so far, so opening the store page before it gave none.
    ASSERT_EQ(h.shown.size(), 1u);
    EXPECT_EQ(h.shown[0], (Notice{NoticeKind::success, "Link copied", NoticeLength::shortTime}));
    EXPECT_EQ(opener.opened.size(), 1);

    // No program takes the address: an error notice, nothing else.
    opener.takes = false;
    layer = h.openByClick(Qt::LeftButton);
    ASSERT_NE(layer, nullptr);
    h.pick(layer, "Open in Google Play");
    // The refused address is recorded too, which shows that the menu did try to open it before it
    // gave the error notice.
    EXPECT_EQ(opener.opened.size(), 2);
    ASSERT_EQ(h.shown.size(), 2u);
    EXPECT_EQ(h.shown[1], (Notice{NoticeKind::error, "Could not open the link", NoticeLength::shortTime}));
}
