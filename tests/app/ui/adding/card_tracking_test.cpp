// The app card menu's track entry over a real shell page, the real container, the Python
// store module and the fake store, drawn offscreen: the add-app dialog it opens (the
// card searched on its market, a competitor, no store switch), the pick tracked and
// opened with its first work offered, the row read back by sqlite3, and an app tracked
// while the dialog was open opened with the notice and offered nothing.
#include "app/core/db/local_database.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/adding/market_flag_picker.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/store_widgets/app_card_menu.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/add_app_flow.h"
#include "app/ui/shell/card_tracking.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs the query in a sqlite3 process of its own, so it sees what was written to the database
// file, not what the app holds in memory. Only standard output is kept: a query that fails reads
// as an empty string, just like one that matches no row.
QString sqlite(const QString &file, const QString &query)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, query});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The developer "As seen" differs from the one the store gives, so a row read back with "Table
// Top" for 12345 shows that the stored data came from the dialog's search and not from the card
// that was clicked.
AppCard seenCard(const QString &id, const QString &name)
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.developer = QStringLiteral("As seen");
    return card;
}

// googletest builds a new fixture for each test, so each starts with its own home, window and list
// of notices; the cases looped over inside one test share them.
class CardTracking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isReady());
        ServiceScope::install(m_window.widget(), m_home.sharedContainer());
        auto *provider = new texts::TranslationProvider(m_window.widget());
        const auto makePage = makeShellRoute(m_home.container(), [](QWidget *at) { addAppWithDialog(at); });
        // The page is built by the provider, not here: the builder keeps what it returns in
        // m_page, which is why m_page is checked only after the window is shown.
        provider->setContentBuilder([this, makePage](const texts::Translations &) { return m_page = makePage(); });
        auto *layout = new QVBoxLayout(m_window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        ASSERT_TRUE(m_window.show(QSize(1100, 760)));
        ASSERT_TRUE(m_page);
        m_shell = shellControllerOf(m_page);
        ASSERT_TRUE(m_shell);
        // The shell loads its apps asynchronously. Without this wait a test could look up a
        // tracked app in a list that is not filled yet, or have a pending reload replace it
        // midway.
        ASSERT_TRUE(spinUntil([&] { return !m_shell->loading.value() && !m_shell->reloadPending(); }));
        // Connected once the load is through, so m_notices holds only what the test's own steps
        // raise.
        QObject::connect(&m_home.container().resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [this](const Notice &notice) { m_notices.push_back(notice); });
    }

    // A card's menu inside the page, its track entry the one the page's menus are given.
    std::unique_ptr<AppCardMenu> menuOf(const AppCard &card, const QString &market)
    {
        AppCardMenuInputs inputs;
        inputs.card = card;
        inputs.marketCode = market;
        AppCardMenuServices services;
        // Asks the shell at each call instead of keeping an answer, so one menu can offer tracking
        // before the add and opening after it.
        services.findTrackedApp = [this](const QString &storeId, const QString &marketCode) {
            return m_shell->findTrackedApp(storeId, marketCode);
        };
        services.openTrackedApp = [this](const QString &id) { m_shell->openTrackedApp(id); };
        // The code under test: the other two services are plain calls into the shell, while this
        // one starts the whole dialog flow on the page.
        services.trackApp = cardTracker(m_page);
        return std::make_unique<AppCardMenu>(inputs, services, new QLabel(card.name), m_page);
    }
    // Dialogs come and go during a test, so this and the lookups below search the window anew each
    // time and give null while nothing is open. Keep no result across a step that closes a dialog.
    DialogLayer *layer() { return m_window.widget()->findChild<DialogLayer *>(); }
    AddAppDialogBody *addDialog() { return m_window.widget()->findChild<AddAppDialogBody *>(); }
    // Hidden rows are left out, so a count of 1 means one result on show. Empty when the add
    // dialog is closed.
    QList<FoundAppRow *> rows()
    {
        QList<FoundAppRow *> shown;
        if (AddAppDialogBody *body = addDialog())
            for (FoundAppRow *row : body->findChildren<FoundAppRow *>())
                if (row->isVisible())
                    shown.append(row);
        return shown;
    }
    FindKeywordsDialogBody *firstWork() { return m_window.widget()->findChild<FindKeywordsDialogBody *>(); }
    // Empty when no app is open, when the open id is not in the shell's list yet, or when that app
    // has no store id. A match therefore proves the app both listed and opened.
    std::optional<QString> openStoreId() const
    {
        for (const TrackedApp &app : m_shell->apps.value())
            if (app.id == m_shell->openAppId.value())
                return app.storeId;
        return std::nullopt;
    }
    QString database() { return m_home.container().resolve<LocalDatabase>().filePath(); }

    // Declared first so that it is destroyed last: the window and its page use the home's
    // container until they are gone.
    StoreHome m_home;
    ThemedWindow m_window{false, false};
    QPointer<QWidget> m_page;
    ShellController *m_shell = nullptr;
    std::vector<Notice> m_notices;
};

TEST_F(CardTracking, TheTrackEntryAddsTheCardAsACompetitorOfItsMarket)
{
    struct Case
    {
        AppCard card;
        QString market;
        QString row; // what sqlite3 reads back
        QString offered; // the markets the first work offers
    };
    // The card's market comes first in both the row and the offer: 12345 seen in "de" gives
    // de,ru,us,kz, though "de" is in neither of the other lists here. The order is part of what is
    // compared.
    const Case cases[] = {
        {seenCard("12345", "Dice Roller"), "de", "appStore|12345|Table Top|competitor|[\"de\",\"ru\",\"us\",\"kz\"]",
         "de,ru,us,kz"},
        {seenCard("com.a.b", "Pocket Planner"), "gp-us",
         "googlePlay|com.a.b|Plan Co|competitor|[\"gp-us\",\"gp-ru\",\"gp-kz\",\"gp-by\"]", "gp-us,gp-ru,gp-kz,gp-by"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card.id.toStdString());
        const std::unique_ptr<AppCardMenu> menu = menuOf(c.card, c.market);
        // Checked before the add as well, so that the missing track entry at the end of the round
        // shows a change.
        const QList<AppCardMenuEntry> offered = menu->currentEntries();
        ASSERT_TRUE(std::any_of(offered.begin(), offered.end(),
                                [](const AppCardMenuEntry &e) { return e.action == AppCardMenuAction::track; }));
        menu->run(AppCardMenuAction::track);

        // The dialog searches the card's id at once, on its market, asking the kind with
        // competitor chosen, and offers no other store.
        ASSERT_TRUE(spinUntil([&] { return rows().size() == 1; })) << rows().size();
        AddAppDialogBody *body = addDialog();
        ASSERT_TRUE(body && body->searchRow());
        EXPECT_EQ(body->searchRow()->field()->text(), c.card.id);
        EXPECT_EQ(body->kind(), EAppKind::competitor);
        EXPECT_NE(body->searchRow()->kindChoice(), nullptr) << "the kind is asked";
        ASSERT_NE(body->searchRow()->marketPicker(), nullptr);
        EXPECT_EQ(body->searchRow()->marketPicker()->current(), c.market);
        const auto *storeChoice = body->findChild<SegmentedChoice *>(QStringLiteral("storeChoice"));
        EXPECT_TRUE(!storeChoice || !storeChoice->isVisible()) << "all three stores are routed, none offered";
        EXPECT_EQ(rows().front()->card().id, c.card.id);

        FoundAppRow *row = rows().front();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // Tracked, listed and opened, then offered its first work over its markets.
        ASSERT_TRUE(spinUntil([&] { return openStoreId() == c.card.id && !addDialog(); }));
        ASSERT_TRUE(spinUntil([&] { return firstWork() != nullptr; }));
        EXPECT_EQ(firstWork()->options().appMarkets.join(','), c.offered);
        QTest::keyClick(layer(), Qt::Key_Escape);
        // The next case opens a dialog in the same window, so this one must be gone first or the
        // lookups could find the old one.
        ASSERT_TRUE(spinUntil([&] { return !firstWork(); }));

        EXPECT_EQ(sqlite(database(),
                         QStringLiteral("select store, store_id, developer, kind, markets from "
                                        "d_b_app_items where store_id = '%1'")
                             .arg(c.card.id)),
                  c.row);
        // The next menu of the card opens the app rather than tracking it again.
        const QList<AppCardMenuEntry> entries = menu->currentEntries();
        EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                                 [](const AppCardMenuEntry &e) { return e.action == AppCardMenuAction::track; }));
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [](const AppCardMenuEntry &e) { return e.action == AppCardMenuAction::openTracked; }));
    }
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(CardTracking, AnAppTrackedWhileTheDialogWasOpenIsOpenedWithTheNotice)
{
    const AppCard card = seenCard("ru.a.b", "Ruble Notes");
    const std::unique_ptr<AppCardMenu> menu = menuOf(card, QStringLiteral("rs-ru"));
    menu->run(AppCardMenuAction::track);
    ASSERT_TRUE(spinUntil([&] { return rows().size() == 1; }));

    // Another add gets there first, and another app is opened meanwhile.
    const std::shared_ptr<AddFoundAppFromWindow> add = m_home.container().make<AddFoundAppFromWindow>();
    // Added as "mine", while the dialog still open has competitor chosen: if the later click
    // overwrote the row, its kind would change and the comparison at the end would fail.
    const std::optional<TrackedApp> first = awaitTask((*add)(*m_shell, card, QStringLiteral("rs-ru"), EAppKind::mine));
    ASSERT_TRUE(first.has_value());
    // Leaves no app open, so the stored app can be open at the end only because the click opened
    // it.
    m_shell->openTrackedApp(std::nullopt);
    // Reads the whole table with its ids, so a second row or a replaced one would show as well as
    // a changed kind.
    const QString before = sqlite(database(), QStringLiteral("select id, kind, markets from d_b_app_items"));

    FoundAppRow *row = rows().front();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(spinUntil([&] { return !m_notices.empty(); }));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].text, "\u201cRuble Notes\u201d is tracked already.");
    EXPECT_EQ(m_shell->openAppId.value(), first->id) << "the stored app is opened";
    // The flow ended with the notice: no first work is offered, the row is as it was.
    QCoreApplication::sendPostedEvents();
    // Nothing can be waited for when nothing should happen, so the events already queued are run
    // first to give a wrongly offered dialog its chance to appear.
    QCoreApplication::processEvents();
    EXPECT_EQ(firstWork(), nullptr);
    EXPECT_EQ(sqlite(database(), QStringLiteral("select id, kind, markets from d_b_app_items")), before);
    // A failed query reads as empty both times and would pass the comparison above; this rules
    // that out.
    EXPECT_FALSE(before.isEmpty());
}

TEST_F(CardTracking, ClosingTheDialogTracksNothing)
{
    const std::unique_ptr<AppCardMenu> menu = menuOf(seenCard("12345", "Dice Roller"), QStringLiteral("us"));
    menu->run(AppCardMenuAction::track);
    // Waits for the result, so the dialog is closed at a point where the app could have been
    // picked.
    ASSERT_TRUE(spinUntil([&] { return rows().size() == 1; }));
    QTest::keyClick(layer(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !addDialog(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstWork(), nullptr);
    // A count prints "0" for an empty table, which keeps it apart from the empty string of a
    // failed query.
    EXPECT_EQ(sqlite(database(), QStringLiteral("select count(*) from d_b_app_items")), "0");
    EXPECT_TRUE(m_notices.empty());
}

// A menu whose page is gone does nothing.
TEST_F(CardTracking, ATrackerOfAGonePageDoesNothing)
{
    // A child widget stands in for the page, so the tracker can outlive it while m_page stays
    // alive for the lookup at the end.
    auto *gone = new QWidget(m_page);
    const auto track = cardTracker(gone);
    delete gone;
    track(seenCard("1000", "Chess Master"), QStringLiteral("us"));
    QCoreApplication::processEvents();
    EXPECT_EQ(addDialog(), nullptr);
}

} // namespace
