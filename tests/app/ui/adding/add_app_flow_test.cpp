// Adding a found app from the window over the real container, the Python store module
// and the fake store: the new app's row read back by python3's sqlite3, the notices, the
// app opened, and the adds that give none.
#include "app/core/db/local_database.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/shell/add_app_flow.h"
#include "app/ui/shell/shell_controller.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/support/await_task.h"

#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The apps table as python3's sqlite3 reads it, one line per app in id order.
QString appsTable(const QString &file)
{
    // A separate process with its own connection sees just what has been committed to the file, so
    // this checks the stored rows and not what the app holds in memory.
    QProcess python;
    // With -c the script's own arguments start at sys.argv[1], which is the file. The column
    // "order" is quoted because the word is an SQL keyword.
    python.start("python3",
                 {"-c",
                  "import sqlite3, sys\n"
                  "rows = sqlite3.connect(sys.argv[1]).execute(\n"
                  "    'select store, store_id, name, developer, kind, markets, \"order\" from "
                  "d_b_app_items order by store_id').fetchall()\n"
                  "print('\\n'.join('|'.join(str(v) for v in row) for row in rows))\n",
                  file});
    python.waitForFinished(30000);
    // Python's error text is returned in place of the table, so a comparison that fails on it
    // prints the reason.
    if (python.exitCode() != 0)
        return QString::fromUtf8(python.readAllStandardError());
    // Trimming drops the line break that print adds, so one row contains no line break and two
    // rows contain one. An empty table gives an empty string.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

AppCard foundCard(const QString &id, const QString &name)
{
    AppCard card;
    card.id = id;
    card.name = name;
    // A mark that tells where a stored developer came from: "As found" is this card's own, while
    // "Board Works" can only come from reading the full card.
    card.developer = "As found";
    return card;
}

class AddAppFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isReady());
        m_shell = m_home.container().make<ShellController>();
        awaitTask(m_shell->reloadSidebar());
        // Connected after the sidebar has loaded, so m_notices holds what the adds raise, in the
        // order they raise it.
        QObject::connect(&m_home.container().resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [this](const Notice &notice) { m_notices.push_back(notice); });
        m_add = m_home.container().make<AddFoundAppFromWindow>();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped at its first assertion, and then there
        // is no shell to dispose of.
        if (m_shell)
            m_shell->dispose();
    }

    std::optional<TrackedApp> add(const AppCard &card, const QString &market, EAppKind kind = EAppKind::mine)
    {
        return awaitTask((*m_add)(*m_shell, card, market, kind));
    }
    QString table() { return appsTable(m_home.container().resolve<LocalDatabase>().filePath()); }
    // The shell's list may follow the database a moment later, so this waits for the app to appear
    // and gives false if it doesn't in time.
    bool shellLists(const QString &storeId)
    {
        return spinUntil([&] {
            for (const TrackedApp &app : m_shell->apps.value())
                if (app.storeId == storeId)
                    return true;
            return false;
        });
    }

    // Declared first, so it is destroyed last: the shell and the flow below were made by its
    // container.
    StoreHome m_home;
    std::shared_ptr<ShellController> m_shell;
    std::shared_ptr<AddFoundAppFromWindow> m_add;
    std::vector<Notice> m_notices;
};

TEST_F(AddAppFlow, ANewAppIsStoredOpenedAndGivenBack)
{
    const std::optional<TrackedApp> added = add(foundCard("1000", "Chess Master"), "de", EAppKind::competitor);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(m_shell->openAppId.value(), added->id);
    EXPECT_EQ(added->developer, "Board Works") << "the card was read in full";
    EXPECT_TRUE(m_notices.empty());
    // The market the app was added from leads the list, here "de", and the first app in the table
    // gets the order 0.
    EXPECT_EQ(table(), "appStore|1000|Chess Master|Board Works|competitor|[\"de\",\"ru\",\"us\",\"kz\"]|0")
        << table().toStdString();
    EXPECT_TRUE(shellLists("1000"));
}

TEST_F(AddAppFlow, AnAppTrackedBeforeOpensWithTheNoticeAndGivesNone)
{
    const std::optional<TrackedApp> first = add(foundCard("1000", "Chess Master"), "us");
    ASSERT_TRUE(first && shellLists("1000"));
    // Closes the app that the first add opened. Otherwise the check that the second add opens it
    // would pass without that add doing anything.
    m_shell->openTrackedApp(std::nullopt);
    const QString before = table();
    EXPECT_EQ(add(foundCard("1000", "Chess Master"), "us"), std::nullopt);
    EXPECT_EQ(m_shell->openAppId.value(), first->id) << "the stored app is opened";
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].text, "\u201cChess Master\u201d is tracked already.");
    EXPECT_EQ(m_notices[0].kind, NoticeKind::plain);
    EXPECT_EQ(table(), before);
    // The same store id in another store is another app.
    EXPECT_TRUE(add(foundCard("1000", "Chess Master"), "gp-us").has_value());
}

TEST_F(AddAppFlow, TwoAddsOfOneCardRacedOnASlowCardSourceStoreOneRow)
{
    // Both card reads take a second, so the second add starts while the first is still waiting and
    // can't yet find a stored row.
    m_home.store().plan(QJsonObject{{"delay", 1.0}, {"count", 2}});
    // A QCoro task runs from the moment it is called up to its first suspension, so both adds are
    // under way before either is awaited.
    auto first = (*m_add)(*m_shell, foundCard("1003", "Sudoku Daily"), "us", EAppKind::mine);
    auto second = (*m_add)(*m_shell, foundCard("1003", "Sudoku Daily"), "us", EAppKind::mine);
    const std::optional<TrackedApp> one = awaitTask(std::move(first));
    const std::optional<TrackedApp> other = awaitTask(std::move(second));
    // Which of the two wins isn't fixed, so the test asks for exactly one result and not for a
    // certain one.
    EXPECT_NE(one.has_value(), other.has_value()) << "one add, one tracked before";
    EXPECT_EQ(table().count('\n'), 0) << table().toStdString();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].text, "\u201cSudoku Daily\u201d is tracked already.");
}

TEST_F(AddAppFlow, AnUnreadCardAndAFailureAreNotices)
{
    struct Case
    {
        const char *name;
        QJsonObject plan;
        AppCard card;
        QString market;
        bool added;
        NoticeKind kind;
        QString start; // of the notice
    };
    // A failed card read still adds the app and reports what is lacking, while a card without an
    // id or with an unknown market adds nothing. All three give a single error notice.
    const Case cases[] = {
        {"the card source fails",
         {{"status", 503}, {"count", 1}},
         foundCard("1006", "Budget Buddy"),
         "us",
         true,
         NoticeKind::error,
         "\u201cBudget Buddy\u201d is kept without its developer and genre: its card could not be read"},
        {"a card without its id",
         {},
         foundCard("", "Nameless"),
         "us",
         false,
         NoticeKind::error,
         "A found app needs its store id."},
        {"a market no store has", {}, foundCard("1007", "Coin Count"), "zz-zz", false, NoticeKind::error, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_notices.clear();
        if (!c.plan.isEmpty())
            m_home.store().plan(c.plan);
        EXPECT_EQ(add(c.card, c.market).has_value(), c.added);
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0].kind, c.kind);
        EXPECT_TRUE(m_notices[0].text.startsWith(c.start)) << m_notices[0].text.toStdString();
        EXPECT_FALSE(m_notices[0].text.isEmpty());
    }
    // Rows come in store id order, so a stored card with an empty id would stand before 1006 and
    // fail this. "As found" shows that the found card's developer was kept when the full card
    // couldn't be read.
    EXPECT_TRUE(table().startsWith("appStore|1006|Budget Buddy|As found|mine|")) << table().toStdString();
}

} // namespace
