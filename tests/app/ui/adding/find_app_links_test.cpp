// The find-an-app form as the container makes it, over the Python store module and the
// fake store: what each pasted text does, read from the store's request log.
#include "app/core/controllers/find_app_form_controller.h"
#include "app/sources/routing/source_routing.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace quorvel;

namespace {

const QString noStore =
    "This link leads to no store. Paste an App Store, Google Play or RuStore link, an app id or a name.";
// The error for a link whose store was recognised but which holds no app id. Recognising the store
// is enough to move the form: the Google Play search page sends nothing, yet the market goes from
// "us" to "gp-us".
QString withoutId(const char *store)
{
    return QStringLiteral("This %1 link names no app. Paste the link of an app's page.").arg(QLatin1String(store));
}

// GoogleTest makes a new fixture for each test, so the request log and settings start fresh there.
// Within one test the table's cases share m_home, which is why they count requests from a starting
// point and put changed settings back.
class FindAppLinks : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works on a store that did
    // not start.
    void SetUp() override { ASSERT_TRUE(m_home.isReady()); }

    // Gives each case a form of its own, so no market, error or result is carried over from the
    // case before.
    std::shared_ptr<FindAppFormController> openForm(const QString &market)
    {
        auto form = m_home.container().make<FindAppFormController>();
        form->resetFormMarket(market);
        // A form comes from the container closed, and no dialog opens it here. The flag matters
        // when settings change: only an open form leaves a store that lost its routes.
        form->formOpen = true;
        return form;
    }

    test::StoreHome m_home;
};

// Each row runs one search to its end, then checks the requests it added to the log and all the
// values the form shows. A refused text must leave the log untouched, not just show an error.
TEST_F(FindAppLinks, EachTextIsReadSearchedOrRefusedWithoutARequest)
{
    struct Case
    {
        QString text;
        QString market = "us"; // the form's market before the search
        // Passed to the search. When false, a link of another store is refused, while a link of
        // the same store is read in its own country without moving the form.
        bool storeChange = true;
        // An id lookup is logged as "apps ids=… country=…" and a search by name as "search term=…
        // country=…", so this text also tells which of the two ways the input took.
        QString request; // the store's one request, or none
        // A bare country such as "us" is an App Store market, "gp-" marks Google Play and "rs-"
        // RuStore. The request carries the country alone: "gp-us" asks with country=us.
        QString marketAfter; // the form's market after it
        QString found; // the first found app's name
        QString error;
    };
    // Dotted like a package name, yet it is expected to go out whole as a search term, not as an
    // id lookup.
    const QString longText = QString(254, 'a') + ".b"; // 256 characters
    // Text that is no link is read by its shape and the form's market: 12345 is looked up as an id
    // but 1234 is searched, and com.a.b is an id in "gp-us" but a search term in "us".
    const Case cases[] = {
        // App Store: both hosts, the country of the link (the form moves there), "?l=", an "id"
        // query, the scheme left out; a link of a country the store does not know keeps the market.
        {"https://apps.apple.com/us/app/dice-roller/id12345",
         "us",
         true,
         "apps ids=12345 country=us",
         "us",
         "Dice Roller",
         {}},
        {"https://itunes.apple.com/gb/app/id12345?mt=8",
         "us",
         true,
         "apps ids=12345 country=gb",
         "gb",
         "Dice Roller",
         {}},
        {"https://apps.apple.com/GB/app/dice-roller/id12345",
         "de",
         true,
         "apps ids=12345 country=gb",
         "gb",
         "Dice Roller",
         {}},
        {"https://apps.apple.com/de/app/dice-roller/id12345?l=en",
         "us",
         true,
         "apps ids=12345 country=de",
         "de",
         "Dice Roller",
         {}},
        {"https://apps.apple.com/xx/app/dice-roller/id12345",
         "de",
         true,
         "apps ids=12345 country=de",
         "de",
         "Dice Roller",
         {}},
        {"https://apps.apple.com/us/app/dice-roller?id=12345",
         "us",
         true,
         "apps ids=12345 country=us",
         "us",
         "Dice Roller",
         {}},
        {"http://apps.apple.com/us/app/dice-roller/id12345",
         "us",
         true,
         "apps ids=12345 country=us",
         "us",
         "Dice Roller",
         {}},
        {"apps.apple.com/us/app/dice-roller/id12345", "us", true, "apps ids=12345 country=us", "us", "Dice Roller", {}},
        {"12345", "us", true, "apps ids=12345 country=us", "us", "Dice Roller", {}},
        {"1234", "us", true, "search term=1234 country=us", "us", "", {}},
        {"https://apps.apple.com/us/app/dice-roller", "us", true, "", "us", "", withoutId("App Store")},
        // Google Play: the link moves the form to the store, market:// too; a page that is
        // not an app's names none.
        {"https://play.google.com/store/apps/details?id=com.a.b&hl=de",
         "us",
         true,
         "apps ids=com.a.b country=us",
         "gp-us",
         "Pocket Planner",
         {}},
        {"market://details?id=com.a.b", "de", true, "apps ids=com.a.b country=de", "gp-de", "Pocket Planner", {}},
        {"https://play.google.com/store/search?q=planner", "us", true, "", "gp-us", "", withoutId("Google Play")},
        {"com.a.b", "gp-us", true, "apps ids=com.a.b country=us", "gp-us", "Pocket Planner", {}},
        {"com.a.b", "us", true, "search term=com.a.b country=us", "us", "", {}},
        {"1abc.def", "gp-us", true, "search term=1abc.def country=us", "gp-us", "", {}},
        {"abc..ghi", "gp-us", true, "search term=abc..ghi country=us", "gp-us", "", {}},
        {longText, "gp-us", true, "search term=" + longText + " country=us", "gp-us", "", {}},
        // RuStore: its only market.
        {"https://www.rustore.ru/catalog/app/ru.a.b",
         "us",
         true,
         "apps ids=ru.a.b country=ru",
         "rs-ru",
         "Ruble Notes",
         {}},
        {"rustore.ru/catalog/app/ru.a.b", "gp-de", true, "apps ids=ru.a.b country=ru", "rs-ru", "Ruble Notes", {}},
        {"https://www.rustore.ru/catalog/app/", "us", true, "", "rs-ru", "", withoutId("RuStore")},
        // Malformed: nothing is sent, least of all to the host of the link.
        {"https://apps.apple.com/us/app/dice roller/id12345", "us", true, "", "us", "", withoutId("App Store")},
        {"https://", "us", true, "", "us", "", noStore},
        {"javascript:alert(document.cookie)", "us", true, "", "us", "", noStore},
        {"file:///etc/passwd", "us", true, "", "us", "", noStore},
        {"https://apps.apple.com.example.io/us/app/dice-roller/id12345", "us", true, "", "us", "", noStore},
        {"https://play-google.example.io/store/apps/details?id=com.a.b", "gp-us", true, "", "gp-us", "", noStore},
        {"\U0001F3B2 chess", "us", true, "search term=\U0001F3B2 chess country=us", "us", "", {}},
        {"chess", "us", true, "search term=chess country=us", "us", "Chess Master", {}},
        // Where the store cannot change, the form keeps its market (the card is still read in the
        // link's country) and a link of another store is refused.
        {"https://apps.apple.com/gb/app/dice-roller/id12345",
         "us",
         false,
         "apps ids=12345 country=gb",
         "us",
         "Dice Roller",
         {}},
        {"https://play.google.com/store/apps/details?id=com.a.b", "us", false, "", "us", "",
         "The link leads to Google Play."},
        {"https://apps.apple.com/us/app/dice-roller/id12345", "rs-ru", false, "", "rs-ru", "",
         "The link leads to App Store."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(80).toStdString());
        // The log grows over all cases, so its length before the search marks where this case's
        // lines begin.
        const qsizetype before = m_home.requestLines().size();
        auto form = openForm(c.market);
        test::awaitTask(form->searchStoreApps(c.text, c.storeChange));
        const QStringList sent = m_home.requestLines().mid(before);
        // The whole list is compared, so a second request fails the case as surely as a wrong one.
        // An empty expectation must become an empty list, not a list holding one empty string.
        EXPECT_EQ(sent, c.request.isEmpty() ? QStringList() : QStringList{c.request});
        EXPECT_EQ(form->market.value(), c.marketAfter);
        EXPECT_EQ(form->error.value().value_or(QString()), c.error);
        // The list is checked for emptiness before front() is called, since front() on an empty
        // list is undefined.
        EXPECT_EQ(form->foundApps.value().empty() ? QString() : form->foundApps.value().front().name, c.found);
        // A search that finds nothing still counts as done: "1234" ends with no app, no error and
        // searched true. Only a refused text leaves it false.
        EXPECT_EQ(form->searched.value(), c.error.isEmpty());
        EXPECT_FALSE(form->busy.value());
    }
}

// Throttling answers with and without retryAfter, and a 503, must end in the same text. A retry
// would show up as a second line in the request log.
TEST_F(FindAppLinks, StoreFailuresShowTheModulesTextAndAreNotRetried)
{
    struct Case
    {
        QJsonObject plan;
        QString error; // the start of the form's error text
    };
    // The last row expects no particular wording: every string starts with "", so for it the
    // separate check that the error is not empty does the work.
    const Case cases[] = {
        {{{"status", 429}, {"retryAfter", 7}, {"count", 1}},
         "Python store: too many requests, the source turns them away"},
        {{{"status", 429}, {"count", 1}}, "Python store: too many requests, the source turns them away"},
        {{{"status", 503}, {"count", 1}}, "Python store: too many requests, the source turns them away"},
        {{{"cut", true}, {"count", 1}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(c.plan).toJson(QJsonDocument::Compact).toStdString());
        auto form = openForm("us");
        const qsizetype before = m_home.requestLines().size();
        m_home.store().plan(c.plan);
        test::awaitTask(form->searchStoreApps("chess", false));
        EXPECT_EQ(m_home.requestLines().size() - before, 1) << "the dialog does not ask again";
        // Fatal, because the lines below read the optional's value.
        ASSERT_TRUE(form->error.value().has_value());
        EXPECT_FALSE(form->error.value()->isEmpty());
        EXPECT_TRUE(form->error.value()->startsWith(c.error)) << form->error.value()->toStdString();
        EXPECT_TRUE(form->foundApps.value().empty());
        // Unlike a search without results, a failed one does not count as searched, although its
        // request did reach the store.
        EXPECT_FALSE(form->searched.value());
        EXPECT_FALSE(form->busy.value());
    }
}

// Builds its own home because the time limit is given to the constructor. The answer is delayed by
// 2.5 s against a limit of 1 s, and that limit is the number in the expected text.
TEST(FindAppLinksSlow, AnAnswerPastTheLimitIsTheTimeoutText)
{
    test::StoreHome home(1);
    ASSERT_TRUE(home.isReady());
    auto form = home.container().make<FindAppFormController>();
    home.store().plan(QJsonObject{{"delay", 2.5}, {"count", 1}});
    test::awaitTask(form->searchStoreApps("chess", false));
    EXPECT_EQ(form->error.value(), "Python store did not answer in 1 s");
    EXPECT_TRUE(form->foundApps.value().empty());
}

// Runs in two halves: first the search is stopped while the store holds the answer, then the
// answer is let go and a second search proves that it was dropped.
TEST(FindAppLinksHeld, StoppingASearchEndsItsCallAndDropsItsAnswer)
{
    // The module may wait an hour for the store, far past any wait here: only the stop
    // can end the call while the store holds its answer.
    test::StoreHome home(3600);
    ASSERT_TRUE(home.isReady());
    auto form = home.container().make<FindAppFormController>();
    form->resetFormMarket("us");
    form->formOpen = true;
    home.store().plan(QJsonObject{{"hold", true}, {"count", 1}});
    bool ended = false;
    // The task starts at once and runs on after its returned handle is dropped. The search is
    // passed as a parameter because parameters live in the coroutine's frame, while captures would
    // go with the temporary lambda.
    [](QCoro::Task<void> search, bool &ended) -> QCoro::Task<void> {
        co_await std::move(search);
        ended = true;
    }(form->searchStoreApps("chess", false), ended);
    // The stop must come only once the store holds the request; an earlier one would not show that
    // a call under way is ended.
    ASSERT_TRUE(test::spinUntil([&] { return home.store().heldRequests().size() == 1; }));
    EXPECT_TRUE(form->busy.value());
    form->stopSearch();
    ASSERT_TRUE(test::spinUntil([&] { return ended; })) << "the call outlived its stop";
    // A held request is not in the log until it is answered, so an empty log proves that the call
    // ended without the store's answer.
    EXPECT_TRUE(home.requestLines().isEmpty()) << "the store answered before the call ended";
    EXPECT_TRUE(form->foundApps.value().empty());
    EXPECT_FALSE(form->searched.value());
    EXPECT_FALSE(form->busy.value());
    // Stopping is not a failure, so no error text is left behind.
    EXPECT_EQ(form->error.value(), std::nullopt);

    // Let go, the answer reaches no one: the form never shows it, up to the next search,
    // which finds its own apps after the store has sent the dropped answer.
    bool chessShown = false;
    // Watches every change instead of the final list, so even a brief appearance of the dropped
    // answer is caught. The flag is never set back.
    QObject::connect(&form->foundApps, &SharedValueBase::changed, [&] {
        for (const AppCard &app : form->foundApps.value())
            chessShown = chessShown || app.name.startsWith("Chess");
    });
    home.store().release();
    // Waits until the dropped answer has been sent, so that it comes before the second search and
    // has its chance to disturb it.
    ASSERT_TRUE(test::spinUntil([&] { return home.requestLines().size() == 1; }));
    test::awaitTask(form->searchStoreApps("sudoku", false));
    EXPECT_EQ(home.requestLines(), (QStringList{"search term=chess country=us", "search term=sudoku country=us"}));
    EXPECT_FALSE(chessShown);
    ASSERT_EQ(form->foundApps.value().size(), 2u);
    EXPECT_EQ(form->foundApps.value().front().name, "Sudoku Daily");
    form->dispose();
}

// Two dialogs must not share a form: disposing of the first may not touch the second. It also
// fixes how a new form starts, in market "us" and closed.
TEST_F(FindAppLinks, EachOpeningGetsItsOwnForm)
{
    EXPECT_EQ(m_home.container().kindOf<FindAppFormController>(), ServiceKind::factory);
    auto first = m_home.container().make<FindAppFormController>();
    auto second = m_home.container().make<FindAppFormController>();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->market.value(), "us");
    EXPECT_FALSE(first->formOpen);
    first->dispose();
    EXPECT_TRUE(first->isDisposed());
    EXPECT_FALSE(second->isDisposed());
}

// The settings change while the form exists, so the move has to come from the form's own reaction
// and not from how it was made.
TEST_F(FindAppLinks, AnOpenFormLeavesAStoreThatLosesItsRoutes)
{
    struct Case
    {
        QString market;
        bool open;
        std::vector<EStore> dropped;
        QString after;
    };
    // The country is kept and only the store changes: "gp-de" becomes "de". With the App Store
    // dropped as well, "rs-ru" goes to "gp-ru". With no store left the market stays, as there is
    // nowhere to go.
    const Case cases[] = {
        {"gp-de", true, {EStore::googlePlay}, "de"},
        {"gp-de", false, {EStore::googlePlay}, "gp-de"},
        {"rs-ru", true, {EStore::ruStore, EStore::appStore}, "gp-ru"},
        {"us", true, {EStore::appStore, EStore::googlePlay, EStore::ruStore}, "us"},
        {"us", true, {EStore::googlePlay}, "us"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.market.toStdString() + (c.open ? " open" : " closed"));
        // A copy taken before any role is erased; the end of the case restores the roles from it.
        const AppSettings before = m_home.container().resolve<SettingsStore>().current();
        auto form = openForm(c.market);
        // Set after openForm, which always opens the form, so that the closed case is really
        // closed when the settings change.
        form->formOpen = c.open;
        m_home.changeSettings([&](AppSettings &settings) {
            for (EStore store : c.dropped)
                settings.sourceRoles.erase(store);
        });
        EXPECT_EQ(form->market.value(), c.after);
        // The home is shared by all rows, so without this the next one would start with stores
        // already missing. The market is checked first, since the restoring is a settings change
        // too.
        m_home.changeSettings([&](AppSettings &settings) { settings.sourceRoles = before.sourceRoles; });
    }
}

} // namespace
