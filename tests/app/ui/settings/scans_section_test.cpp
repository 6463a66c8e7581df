// The scans section over the real services: each control's pick in settings.json, the
// rows that follow the daily scan, the day-start labels in two time zones, the countries
// of a new app through the market picker, and the card cache emptied in the database.
#include "app/core/db/app_cards_repository.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/ui/store_widgets/market_language_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/settings/scans_section.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/store_widgets/store_market_picker.h"

#include "tests/app/ui/settings/settings_page_window.h"
#include "tests/support/await_task.h"

#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs the sqlite3 command-line tool on the database file, so the tests read what is really stored
// instead of asking the repositories that wrote it. Rows come back separated by newlines with the
// outer whitespace trimmed. Only standard output is read: a tool that does not start or a query
// that fails gives an empty string, which matches none of the results expected below.
QString sqlite(const QString &file, const QString &query)
{
    QProcess process;
    process.start("sqlite3", {file, query});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Sets the process's time zone for local times until it is left.
class ScopedTimeZone
{
public:
    // Both members are read before the body replaces TZ. The flag is needed because qgetenv gives
    // an empty array for an unset variable as well as for an empty one.
    explicit ScopedTimeZone(const char *zone) : m_previous(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone; without this call local times could still
        // be worked out in the old one.
        tzset();
    }
    // TZ belongs to the whole process, so two of these must be nested, never overlapped, or the
    // later destructor puts back the wrong zone.
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        // Needed after either branch, so that the C library follows the restored or removed
        // variable.
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_had;
};

} // namespace

// Local midnight first, then each UTC hour with the local time of that hour today.
TEST(ScansSection, DayStartLabelsReadTheLocalTimeOfEachUtcHour)
{
    struct Case
    {
        const char *zone;
        const char *midnight;
        const char *hour0;
        const char *hour21;
    };
    // In Kolkata, at +5:30, local midnight is 18:30 UTC and 21:00 UTC is already 02:30 of the next
    // day, so the local part wraps past 24. In Moscow, at +3, local midnight is 21:00 UTC: the
    // first choice and the one for hour 21 carry the same text, and only their values, -1 and 21,
    // tell them apart.
    const Case cases[] = {
        {"UTC", "00:00 UTC (00:00)", "00:00 UTC (00:00)", "21:00 UTC (21:00)"},
        {"Asia/Kolkata", "18:30 UTC (00:00)", "00:00 UTC (05:30)", "21:00 UTC (02:30)"},
        {"Europe/Moscow", "21:00 UTC (00:00)", "00:00 UTC (03:00)", "21:00 UTC (00:00)"},
    };
    // A fixed instant keeps the offsets independent of the day the test runs. At noon UTC the
    // local date is 1 January in all three zones.
    const QDateTime noon(QDate(2027, 1, 1), QTime(12, 0), QTimeZone::utc());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        // Set before the labels are built, and put back at the end of each pass, so no case
        // inherits the zone of the one before.
        ScopedTimeZone zone(c.zone);
        const auto choices = dayStartChoices(noon);
        // Local midnight plus 24 UTC hours. UTC hour h stands at index h + 1, which is why hour 21
        // is read at index 22. The assertion stops the test before a shorter list is indexed past
        // its end.
        ASSERT_EQ(choices.size(), 25);
        EXPECT_EQ(choices[0].first, -1);
        EXPECT_EQ(choices[0].second, c.midnight);
        EXPECT_EQ(choices[1], (std::pair<int, QString>{0, c.hour0}));
        EXPECT_EQ(choices[22], (std::pair<int, QString>{21, c.hour21}));
    }
}

// Every control, one pick each, read back from settings.json by jq; the rows under the
// daily scan come and go with it, and outside the runner there is no scan after quitting.
TEST(ScansSection, EachControlStoresItsPickInTheSettingsFile)
{
    // Declared first and so destroyed last: the services and the page live entirely in this zone,
    // on which the expected day-start labels depend.
    ScopedTimeZone zone("Asia/Kolkata");
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::scans);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    // A stored change makes the frame rebuild and may replace its widgets, so the steps below wait
    // for this and then look their row up again instead of keeping a pointer.
    auto rebuilt = [&] { return spinUntil([&] { return !frame->rebuildPending(); }); };
    ASSERT_NE(frame->entryRow("scans.notBefore"), nullptr);
    EXPECT_EQ(frame->entryRow("scans.afterQuit"), nullptr) << "no runner, no scan after quitting";
    EXPECT_EQ(shown.shownIn<SettingsRow>(frame, "dayStartBox")->label(), "18:30 UTC (00:00) · default");
    saveShot(shown.window.grab(), "settings-scans-default");

    shown.click(shown.shownIn<ToggleSwitch>(frame, "dailyToggle"));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".autoScan") == "false"; }));
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending() && frame->entryRow("scans.notBefore") == nullptr; }));
    // The second click also leaves the daily scan on, without which the "notBeforeBox" cases below
    // would have no row to pick from.
    shown.click(shown.shownIn<ToggleSwitch>(frame, "dailyToggle"));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".autoScan") == "true"; }));
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending() && frame->entryRow("scans.notBefore") != nullptr; }));

    struct Case
    {
        const char *box;
        int pick;
        const char *filter;
        const char *stored;
        // The row's label after the rebuild, while the field before it is jq's output for the
        // filter.
        const char *shown;
    };
    // The order matters for the day start: 5 is stored first, so the later -1 has something to
    // remove. Its filter prints "false" whether the key is absent or null, and "true" while an
    // hour is stored. Hour 0 is a real pick and must be stored as 0, not taken for unset. In this
    // zone 05:00 UTC reads 10:30.
    const Case cases[] = {
        {"notBeforeBox", 13, ".autoScanHour", "13", "13:00"},
        {"notBeforeBox", 0, ".autoScanHour", "0", "00:00"},
        {"dayStartBox", 5, ".dayStartUtcHour", "5", "05:00 UTC (10:30)"},
        {"dayStartBox", -1, "has(\"dayStartUtcHour\") and .dayStartUtcHour != null", "false",
         "18:30 UTC (00:00) · default"},
        {"cardDaysBox", 7, ".cardDays", "7", "7 days"},
        {"cardDaysBox", 1, ".cardDays", "1", "1 day"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << " " << c.pick);
        ASSERT_TRUE(rebuilt());
        auto *box = shown.shownIn<SettingsRow>(frame, c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->pick(c.pick));
        ASSERT_TRUE(spinUntil([&] { return home.jq(c.filter) == c.stored; })) << home.jq(c.filter).toStdString();
        // No pending rebuild is not enough, as it may also hold before the rebuild is asked for;
        // the label shows that the new value has arrived.
        ASSERT_TRUE(spinUntil([&] {
            auto *again = shown.shownIn<SettingsRow>(frame, c.box);
            return !frame->rebuildPending() && again && again->label() == c.shown;
        })) << shown.shownIn<SettingsRow>(frame, c.box)->label().toStdString();
    }

    // The countries of a new app: the picker opens at the stored ones; its choice is stored
    // in its order, a cancel stores nothing.
    EXPECT_EQ(home.jq(".starterMarkets"), "[\"ru\",\"us\",\"kz\",\"by\"]");
    auto *countries = shown.shownIn<PillButton>(frame, "starterCountries");
    ASSERT_NE(countries, nullptr);
    EXPECT_EQ(countries->text(), "4 countries");
    shown.click(countries);
    StoreMarketPicker *picker = nullptr;
    // The picker opens from the page, over the window beside its language provider.
    ASSERT_TRUE(
        spinUntil([&] { return (picker = shown.window.widget()->findChild<StoreMarketPicker *>()) != nullptr; }));
    EXPECT_EQ(picker->chosen(), (QStringList{"ru", "us", "kz", "by"}));
    // From ru, us, kz, by the two unticked markets leave ru, us; ticking gb puts it last, and
    // making us the main one moves it to the front: us, ru, gb, the order expected in the file.
    picker->setTicked("kz", false);
    picker->setTicked("by", false);
    picker->setTicked("gb", true);
    picker->makeMain("us");
    shown.click(DialogLayer::openIn(shown.window.widget())->findChild<PillButton *>("confirmButton"));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".starterMarkets") == "[\"us\",\"ru\",\"gb\"]"; }))
        << home.jq(".starterMarkets").toStdString();
    ASSERT_TRUE(spinUntil([&] {
        auto *again = shown.shownIn<PillButton>(frame, "starterCountries");
        return !frame->rebuildPending() && again && again->text() == "3 countries";
    }));
    shown.click(shown.shownIn<PillButton>(frame, "starterCountries"));
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(shown.window.widget()) != nullptr; }));
    shown.click(DialogLayer::openIn(shown.window.widget())->findChild<PillButton *>("cancelButton"));
    // The file is compared only once the dialog has gone, when the cancel has been handled.
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(shown.window.widget()) == nullptr; }));
    EXPECT_EQ(home.jq(".starterMarkets"), "[\"us\",\"ru\",\"gb\"]");
    layer->close();
}

// "Clear" empties the card table and says so; the other tables keep their rows.
TEST(ScansSection, ClearingTheCacheEmptiesTheCardTable)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    const QString database = home.container().resolve<LocalDatabase>().filePath();
    // Three different markets, so that a clear limited to one of them would leave rows behind.
    std::vector<DBAppCardItem> cards;
    for (const char *market : {"us", "gp-de", "rs-ru"}) {
        DBAppCardItem card;
        card.appId = QStringLiteral("app-%1").arg(market);
        card.marketCode = market;
        card.source = "python-store";
        card.name = "Chess";
        cards.push_back(card);
    }
    // Awaited and counted first: the 0 at the end means something only if the three rows were
    // there.
    awaitTask(home.container().resolve<AppCardsRepository>().writeAppCards(cards));
    ASSERT_EQ(sqlite(database, "select count(*) from d_b_app_card_items"), "3");

    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::scans);
    ASSERT_NE(layer, nullptr);
    auto *clear = shown.shownIn<PillButton>(layer->frame(), "clearCardCache");
    ASSERT_NE(clear, nullptr);
    shown.click(clear);
    // The notice is the signal that the clearing has ended. The table is then counted once,
    // without waiting, so the success notice must not come before the rows are deleted.
    ASSERT_TRUE(spinUntil([&] { return !shown.notices.empty(); }));
    EXPECT_EQ(shown.notices.back().kind, NoticeKind::success);
    EXPECT_EQ(shown.notices.back().text, "The cache is cleared");
    EXPECT_EQ(sqlite(database, "select count(*) from d_b_app_card_items"), "0");
    layer->close();
}

// The App Store's language row: the dialog's choice is stored with the other stores'
// entries kept; the changed market's cards are gone and its listing is read again.
TEST(ScansSection, ANewMarketLanguageDropsItsCardsAndReadsItsListingAgain)
{
    // The entry for gp-ca is there beforehand to show that saving the App Store's dialog merges
    // its choice into the stored map instead of replacing it.
    SettingsHome home([](nlohmann::ordered_json &json) { json["marketLanguages"] = {{"gp-ca", "fr"}}; });
    ASSERT_TRUE(home.isReady());
    awaitTask(addModuleFromFolder(home.container().resolve<SettingsStore>(), fixtureModule("python-store")));
    TrackedApp app;
    app.id = "app-1";
    // The cards below are written under this store id, not under the app's own id.
    app.storeId = "1001";
    app.name = "Chess Master";
    app.markets = {"us", "ca"};
    awaitTask(home.container().resolve<AppsRepository>().addApp(app));
    const QString database = home.container().resolve<LocalDatabase>().filePath();
    std::vector<DBAppCardItem> cards;
    // Only the ca card should go. The us card stands for a market of the same store whose language
    // stays, the gp-ca card for the same country in another store.
    for (const char *market : {"us", "ca", "gp-ca"}) {
        DBAppCardItem card;
        card.appId = "1001";
        card.marketCode = market;
        card.source = "python-store";
        card.name = "Chess Master";
        cards.push_back(card);
    }
    awaitTask(home.container().resolve<AppCardsRepository>().writeAppCards(cards));
    // Taken before the page opens, so the checks at the end see every later request and none made
    // while the data was set up.
    const int requestsBefore = int(home.store().requests().size());

    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::scans);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    ASSERT_NE(frame->entryRow("countryLanguages.appStore"), nullptr);
    ASSERT_NE(frame->entryRow("countryLanguages.googlePlay"), nullptr);
    EXPECT_EQ(frame->entryRow("countryLanguages.ruStore"), nullptr) << "no RuStore market has two languages";
    shown.click(shown.shownIn<PillButton>(frame, "languages-appStore"));
    MarketLanguageDialog *dialog = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (dialog = shown.window.widget()->findChild<MarketLanguageDialog *>()) != nullptr; }));
    dialog->choose("ca", "fr-CA");
    saveShot(shown.window.grab(), "settings-market-languages");
    shown.click(DialogLayer::openIn(shown.window.widget())->findChild<PillButton *>("saveButton"));

    // The comparison is of text, so the order of the keys counts as well as their values.
    ASSERT_TRUE(spinUntil([&] { return home.jq(".marketLanguages") == "{\"ca\":\"fr-CA\",\"gp-ca\":\"fr\"}"; }))
        << home.jq(".marketLanguages").toStdString();
    // The cards are dropped some time after the settings are written, hence the wait. The sorting
    // gives the two remaining codes a fixed order to compare.
    ASSERT_TRUE(spinUntil([&] {
        return sqlite(database, "select market_code from d_b_app_card_items order by market_code") == "gp-ca\nus";
    })) << sqlite(database, "select market_code from d_b_app_card_items").toStdString();
    // The request list is fetched anew on each try, as it grows while the listing is being read,
    // and this wait has its own limit of 30 seconds.
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const FakeStore::Request &request : home.store().requests().mid(requestsBefore))
                if (request.path.startsWith("/listing") && request.path.contains("country=ca"))
                    return true;
            return false;
        },
        std::chrono::seconds(30)));
    // Checked only after the ca listing was requested; any earlier, the absence of a us request
    // would prove nothing. Only listing requests count here, and others for us are allowed.
    for (const FakeStore::Request &request : home.store().requests().mid(requestsBefore))
        EXPECT_FALSE(request.path.startsWith("/listing") && request.path.contains("country=us"))
            << "us kept its language";
    layer->close();
}
