// The shell page over the real controllers, a real database and preferences file: what
// the user sees and does with pointer and keys, and what a start over the same home brings
// back.
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shared/translation_provider.h"
#include "app/core/tasks/cancel_token.h"
#include "app/texts/translation_settings.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/unread_dot.h"
#include "app/ui/shell/chat_toggle_button.h"
#include "app/ui/shell/folded_rail.h"
#include "app/ui/shell/frame_settings.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/chat/chat_panel.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_footer.h"
#include "app/ui/shell/task_status.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/tasks/task_list_dialog.h"
#include "app/ui/tasks/task_row.h"
#include "app/ui/shell/sidebar_panel.h"
#include "app/ui/shell/sidebar_row_widgets.h"
#include "app/ui/shell/workspace_area.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/shell/shell_page_session.h"
#include "tests/support/test_support.h"

#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace quorvel::test;

// Makes a test app whose fields all derive from i, so a test can tell its row, its search hits and
// its place from the number alone. For i = 7 that gives id a07, store id com.example.app7, name
// App 7 and the one developer that differs, ABC Games. Without a folder (nullopt) the app is one
// of the own apps outside folders. The kind is set to mine here; a test that needs an idea changes
// it afterwards.
TrackedApp seededApp(int i, std::optional<QString> folder)
{
    TrackedApp a;
    // Padded to two digits, so the ids sort as text in the order of their numbers (a02 before
    // a10), which the queries with ORDER BY id rely on. The store id and the name below are not
    // padded: a search for App 1 also finds App 10 to App 19.
    a.id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
    a.storeId = QStringLiteral("com.example.app%1").arg(i);
    a.name = QStringLiteral("App %1").arg(i);
    a.developer = i == 7 ? QStringLiteral("ABC Games") : QStringLiteral("Studio %1").arg(i);
    a.kind = EAppKind::mine;
    a.folderId = std::move(folder);
    a.markets = {QStringLiteral("us")};
    a.since = QDateTime::fromSecsSinceEpoch(100 + i);
    a.order = i;
    return a;
}

} // namespace

namespace test {
// A home whose database can be seeded with 20 apps in 5 folders of 4.
struct Home : ShellHomeFiles
{
    // 20 apps in 5 folders of 4.
    void seed()
    {
        // Each folder is awaited before its apps, because its id is needed for them. The app
        // number is f * 4 + i + 1, so Folder 1 gets a01 to a04, Folder 2 a05 to a08, and the third
        // folder's second app (f = 2, i = 1) is a10. The tests below count on this layout.
        for (int f = 0; f < 5; ++f) {
            const FolderRecord folder = await(folders.createFolder(QStringLiteral("Folder %1").arg(f + 1)));
            for (int i = 0; i < 4; ++i)
                await(apps.addApp(seededApp(f * 4 + i + 1, folder.id)));
        }
    }

    // Runs the filter over the preferences file on disk, not over the values in memory, so a match
    // proves that the page has written its change. The answer is compact JSON without the line
    // end: a string keeps its quotes ("a06" with them) and an array has no spaces. Should the jq
    // program be missing or print nothing, the result is empty and the comparison in the test
    // fails.
    QString jq(const QString &filter) const
    {
        QProcess process;
        process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, prefsPath});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
};
} // namespace test

namespace {

// The page as the root builds it, over fresh controllers read from the home.
struct Session : ShellPageSession
{
    // The theme is dark in each session here; just the glass effect is left to choose.
    explicit Session(Home &home, bool glass = false) : ShellPageSession(home, true, glass) {}

    // Hides the base's show and fixes the height at 900, so a test names just the width, the
    // measure that decides between inline chat, overlaid chat and narrow layout.
    bool show(int width) { return ShellPageSession::show(QSize(width, 900)); }

    // Clicks the app's row in the open sidebar; it needs the panel, so it does not serve while the
    // sidebar is folded to the rail. A missing row fails the test by name, though the assertion
    // returns from this helper and not from the test that called it.
    void clickApp(const QString &id)
    {
        QWidget *row = panel()->rowOf(QStringLiteral("app ") + id);
        ASSERT_NE(row, nullptr) << id.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The condition is never true, so this simply turns the event loop for 20 ms and lets work
        // that the click has queued run before the caller looks.
        spinUntil([] { return false; }, std::chrono::milliseconds(20));
    }
};

TEST(ShellPage, OpeningSixAppsKeepsFivePagesAndTheRailShowsEveryApp)
{
    Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    ASSERT_NE(session.panel(), nullptr);
    EXPECT_EQ(session.panel()->shownKeys().filter(QStringLiteral("app ")).size(), 20);
    saveShot(session.window.grab(), QStringLiteral("shell_page_1400"));

    // One app more than the area keeps pages for. They are opened in order, so the page opened
    // longest ago, a01, is the one that must be gone, while a06 is the page on show.
    for (const char *id : {"a01", "a02", "a03", "a04", "a05", "a06"})
        session.clickApp(QString::fromLatin1(id));
    EXPECT_EQ(session.area()->pageIds().size(), 5);
    EXPECT_EQ(session.area()->pageOf(QStringLiteral("a01")), nullptr);
    EXPECT_TRUE(session.area()->pageOf(QStringLiteral("a06"))->isVisible());
    auto *selected = qobject_cast<SidebarAppRow *>(session.panel()->rowOf(QStringLiteral("app a06")));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isSelected());
    EXPECT_FALSE(qobject_cast<SidebarAppRow *>(session.panel()->rowOf(QStringLiteral("app a05")))->isSelected());
    EXPECT_EQ(session.page->shell().openAppId.value(), QStringLiteral("a06"));
    EXPECT_EQ(home.jq(QStringLiteral(".openApp.value")), QStringLiteral("\"a06\""));

    // Folded: the 80-wide rail, 20 icons in 5 blocks.
    QTest::keyClick(session.window.widget(), Qt::Key_B, Qt::ControlModifier);
    // Looked up after Ctrl+B, since the sidebar piece is a different widget when folded; the cast
    // gives null if the fold did not happen.
    auto *rail = qobject_cast<FoldedRail *>(session.page->sidebarPiece());
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->width(), 80);
    const auto blocks = rail->blocks();
    // Asserted rather than expected, because a block is picked by index further down.
    ASSERT_EQ(blocks.size(), 5);
    for (const auto &block : blocks)
        EXPECT_EQ(block.size(), 4);
    EXPECT_EQ(home.jq(QStringLiteral(".sidebarFolded.value")), QStringLiteral("true"));
    saveShot(session.window.grab(), QStringLiteral("shell_page_rail"));
    // Adding apps has no screens yet: the add menu's entry for it is off and says so.
    auto *add = rail->findChild<SquareIconButton *>(QStringLiteral("addMenu"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    MenuLayer *menu = MenuLayer::openIn(session.window.widget());
    ASSERT_NE(menu, nullptr);
    // With no rows, value(0) gives a null pointer instead of reading past the end, and the
    // assertion below reports it.
    MenuEntryRow *addApp = menu->body()->rows().value(0);
    ASSERT_NE(addApp, nullptr);
    EXPECT_FALSE(addApp->hasAction());
    ASSERT_NE(addApp->hint(), nullptr);
    EXPECT_EQ(addApp->hint()->text(), QStringLiteral("Adding apps is not in this version yet"));
    menu->dismiss();
    // Lets the dismissed menu's remaining work run before the next click, which has to reach the
    // rail beneath it.
    spinUntil([] { return false; }, std::chrono::milliseconds(20));
    // A tile opens its app.
    RailTile *tile = blocks[2][1];
    // Third block, second tile: Folder 3 holds a09 to a12, so this is a10. The tile pointers were
    // taken before the menu opened, so the rail must have kept its tiles since then.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(session.page->shell().openAppId.value(), QStringLiteral("a10"));
}

TEST(ShellPage, SearchFindsByDeveloperAndStoreIdAndEscapeClearsItFirst)
{
    Home home;
    home.seed();
    Session session(home);
    // Opened before the window is shown, so that Escape has two things it could act on: the text
    // in the search field and the chat lying over the workspace. The test is about which goes
    // first.
    session.page->chat().panelOpen.set(true);
    ASSERT_TRUE(session.show(1200)); // the chat lies over the workspace
    SidebarSearchField *field = session.panel()->searchField();
    field->setFocus();
    struct SearchCase
    {
        QString typed;
        QStringList apps;
    };
    // The first two differ in case alone and both find a07 through its developer, ABC Games. The
    // last one shows that the text is taken literally: read as a pattern, it would match all 20
    // apps. It has to stay last, since the checks after the loop need a search that finds nothing
    // and a field that still holds text.
    const SearchCase cases[] = {
        {"abc", {"app a07"}},
        {"ABC", {"app a07"}},
        {"com.example.app12", {"app a12"}},
        {".*", {}},
    };
    for (const SearchCase &c : cases) {
        // Without this the typed texts would add up, and the second case would search for abcABC.
        field->clear();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(session.panel()->shownKeys().filter(QStringLiteral("app ")), c.apps) << c.typed.toStdString();
    }
    EXPECT_EQ(session.panel()->noteText(), QStringLiteral("Nothing matches"));
    // The field keeps the focus for both presses. The first empties it and leaves the chat open;
    // the second finds nothing to clear and closes the chat.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(session.page->shell().searchText.value().isEmpty());
    EXPECT_TRUE(session.page->chat().panelOpen.value());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(session.page->chat().panelOpen.value());
}

// Press on a row, move past the drag distance, move onto the target, release: the pointer
// as a person drives it (no system drag).
void dragRow(SidebarPanel *panel, const QString &from, const QString &onto, bool lowerHalf)
{
    // The mouse events go to the list and not to the row, so the points below are in the list's
    // coordinates, the same ones the rows' geometry is given in.
    SidebarList *list = panel->list();
    QWidget *source = panel->rowOf(from);
    ASSERT_NE(source, nullptr);
    const QPoint start = source->geometry().center();
    QTest::mousePress(list, Qt::LeftButton, {}, start);
    // This small move turns the press into a drag. It must come before the target is looked up, as
    // the start of a drag can add rows to the list.
    QTest::mouseMove(list, start + QPoint(0, 12));
    // Looked up after the drag has begun: a group such as "group idea" may have a row just while
    // an app is dragged, and rows added above the target would make an earlier position stale.
    QWidget *target = panel->rowOf(onto);
    ASSERT_NE(target, nullptr) << onto.toStdString();
    const QRect box = target->geometry();
    // Three pixels inside the upper or lower edge, which chooses between a place above the row and
    // one below it. For a row 36 high at y = 100, QRect's bottom is 135, so the point lies at y =
    // 132 in the lower half or 103 in the upper one.
    const QPoint end(box.center().x(), lowerHalf ? box.bottom() - 3 : box.top() + 3);
    QTest::mouseMove(list, end);
    QTest::mouseRelease(list, Qt::LeftButton, {}, end);
}

TEST(ShellPage, DraggingAnAppRowOntoAFolderStoresItThere)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    // Folder ids are given when the folder is created, so the test asks the database for the id by
    // name and uses it both for the row's key and for the later comparison.
    const QString folder3 =
        sqliteShell(home.db.filePath(), QStringLiteral("SELECT id FROM d_b_folder_items WHERE name = 'Folder 3'"));
    ASSERT_FALSE(folder3.isEmpty());
    SidebarList *list = session.panel()->list();

    // While dragging, the mark shows "into" over the folder and the row stays at 40 %.
    QWidget *source = session.panel()->rowOf(QStringLiteral("app a02"));
    QTest::mousePress(list, Qt::LeftButton, {}, source->geometry().center());
    QTest::mouseMove(list, source->geometry().center() + QPoint(0, 12));
    EXPECT_TRUE(list->isDragging());
    EXPECT_EQ(session.page->shell().draggedApp.value()->id, QStringLiteral("a02"));
    QWidget *folderRow = session.panel()->rowOf(QStringLiteral("folder ") + folder3);
    QTest::mouseMove(list, folderRow->geometry().center());
    EXPECT_EQ(list->markedPosition(), TreeDropPosition::into);
    // The row is asked for again by key, as starting the drag may have worked the list out anew.
    EXPECT_NE(session.panel()->rowOf(QStringLiteral("app a02"))->graphicsEffect(), nullptr);
    saveShot(session.window.grab(), QStringLiteral("shell_page_dragging"));
    QTest::mouseRelease(list, Qt::LeftButton, {}, folderRow->geometry().center());
    // The drag ends with the release itself, so this is checked without waiting. The save runs on
    // after it, which is why the database is polled below.
    EXPECT_FALSE(session.page->shell().draggedApp.value().has_value());
    ASSERT_TRUE(spinUntil([&] {
        return sqliteShell(home.db.filePath(),
                           QStringLiteral("SELECT folder_id FROM d_b_app_items WHERE id = 'a02'")) == folder3;
    }));
    // At the end of folder 3 (after its four apps), and the list follows.
    EXPECT_EQ(sqliteShell(home.db.filePath(), QStringLiteral("SELECT \"order\" FROM d_b_app_items WHERE id = 'a02'")),
              QStringLiteral("4"));
    // a12 is the last app seeded into Folder 3, so the dropped row has to stand right after it.
    // The list may catch up later than the database, hence a second wait.
    ASSERT_TRUE(spinUntil([&] {
        const QStringList keys = session.panel()->shownKeys();
        return keys.indexOf(QStringLiteral("app a02")) == keys.indexOf(QStringLiteral("app a12")) + 1;
    }));

    // Below the first row of folder 1: a02 goes back, second place.
    dragRow(session.panel(), QStringLiteral("app a02"), QStringLiteral("app a01"), true);
    // The folder is found through a01 instead of by name, so the answer shows at once that a02 is
    // back beside a01 and in which place. The tool prints one id a line, and the split turns that
    // into a list that can be compared whole.
    ASSERT_TRUE(spinUntil([&] {
        return sqliteShell(home.db.filePath(),
                           QStringLiteral("SELECT id FROM d_b_app_items WHERE folder_id = (SELECT folder_id "
                                          "FROM d_b_app_items WHERE id = 'a01') ORDER BY \"order\""))
                   .split(QLatin1Char('\n')) == QStringList({"a01", "a02", "a03", "a04"});
    }));
    // A plain click opens the app; a drop where no mark shows changes nothing.
    session.clickApp(QStringLiteral("a09"));
    EXPECT_EQ(session.page->shell().openAppId.value(), QStringLiteral("a09"));
    // Taken right before the drop and in a fixed order, so the two texts can differ only if an
    // app's folder or place has changed.
    const QString before = sqliteShell(
        home.db.filePath(), QStringLiteral("SELECT id, folder_id, \"order\" FROM d_b_app_items ORDER BY id"));
    dragRow(session.panel(), QStringLiteral("app a03"), QStringLiteral("app a03"), false);
    // There is no change to wait for here, so a fixed 50 ms gives an unwanted save the time to
    // reach the database before the second look.
    spinUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(sqliteShell(home.db.filePath(),
                          QStringLiteral("SELECT id, folder_id, \"order\" FROM d_b_app_items ORDER BY id")),
              before);
    EXPECT_EQ(sqliteShell(home.db.filePath(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The rows the list holds, in order, and the rows worked out anew from the shell's values.
std::string shownRowsAgainstFresh(SidebarPanel *panel, ShellController &shell)
{
    // Built from the shell's present values with no use of what the list already holds, which
    // makes it the yardstick for rows that were updated piece by piece. The result is empty when
    // both agree; otherwise it has one line for each difference, which the failed comparison then
    // prints.
    const std::vector<SidebarRow> fresh = sidebarSearchRows(shell.sidebarState());
    QStringList out;
    const QStringList keys = panel->shownKeys();
    if (keys.size() != qsizetype(fresh.size()))
        out << QStringLiteral("%1 rows shown, %2 worked out").arg(keys.size()).arg(fresh.size());
    // Stops at the shorter of the two lists, so neither is read past its end. A row missing at the
    // end shows up in the count line above; one missing in the middle also makes the rows after it
    // differ.
    for (qsizetype i = 0; i < keys.size() && i < qsizetype(fresh.size()); ++i) {
        // Compares the whole row and not just its key, so a row in the right place with old
        // contents is reported too.
        const std::optional<SidebarRow> row = panel->list()->rowOf(keys[i]);
        if (!row || !(*row == fresh[size_t(i)]))
            out << QStringLiteral("row %1 (%2) differs from %3").arg(i).arg(keys[i], treeNodeKey(fresh[size_t(i)]));
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

// A drop works out again only the groups it touches and keeps the other rows: right after
// each release, and after the save and the reload, the list reads as its rows made anew.
TEST(ShellPage, AfterEachDropTheListReadsAsItsRowsMadeAnew)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    ShellController &shell = session.page->shell();
    // Needs the folders to be loaded, so it is called after show. An unknown name gives an empty
    // key, for which the drag finds no row.
    const auto folderKey = [&](const QString &name) {
        for (const FolderRecord &folder : shell.folders.value())
            if (folder.name == name)
                return QStringLiteral("folder ") + folder.id;
        return QString();
    };
    struct DropCase
    {
        const char *what;
        QString dragged;
        QString onto;
        bool lowerHalf;
    };
    // The cases run in one session and build on each other, so their order matters. The third
    // takes a09 out of Folder 3 and makes it the only own app outside folders; the fifth needs
    // exactly that state to empty the group again by moving a09 into Folder 1.
    const DropCase cases[] = {
        {"into another folder", "app a02", folderKey("Folder 3"), false},
        {"after the last app of its own folder", "app a05", "app a08", true},
        {"out of folders, onto the empty own apps shown for the drag", "app a09", "group mine", false},
        {"above an app of another folder", "app a01", "app a10", false},
        {"the own apps' only app back into a folder", "app a09", folderKey("Folder 1"), false},
    };
    for (const DropCase &c : cases) {
        const QStringList before = session.panel()->shownKeys();
        dragRow(session.panel(), c.dragged, c.onto, c.lowerHalf);
        // Guards the two comparisons below: a drop that missed its target would leave a list that
        // agrees with its values and proves nothing.
        EXPECT_NE(session.panel()->shownKeys(), before) << c.what << ": the drop moved nothing";
        // No event loop turn lies between the release and this check, so it sees the list as the
        // drop itself left it, before the save has been answered.
        EXPECT_EQ(shownRowsAgainstFresh(session.panel(), shell), "") << c.what << ", at once";
        // Waits for the save and the reload, so that the second comparison reads the reloaded list
        // and the next case does not start in the middle of a load.
        ASSERT_TRUE(session.settle()) << c.what;
        EXPECT_EQ(shownRowsAgainstFresh(session.panel(), shell), "") << c.what << ", after the reload";
    }
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    // Adds this object as an event filter; the widget is not owned. The filter stays in place
    // after clear(), so a test can watch first and start counting later.
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    // A widget that was never painted, or never watched, counts as 0.
    int paints(QObject *widget) const { return m_paints.value(widget); }
    void clear() { m_paints.clear(); }

protected:
    // Counts and then passes the event on: the base returns false, so the watched widget still
    // paints as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints[watched];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QObject *, int> m_paints;
};

// A drop paints again the box its mark leaves and the rows it moves; the rows that stay
// where they were, above and below, are not painted again (nor when the empty groups
// shown for the drag go and the list grows shorter).
TEST(ShellPage, ADropPaintsOnlyTheMarkedBoxAndTheRowsItMoves)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    ShellController &shell = session.page->shell();
    QString folder2;
    for (const FolderRecord &folder : shell.folders.value())
        if (folder.name == QStringLiteral("Folder 2"))
            folder2 = QStringLiteral("folder ") + folder.id;
    ASSERT_FALSE(folder2.isEmpty());
    SidebarPanel *panel = session.panel();
    PaintCounter counter;
    // Counted from Folder 1's row as 0, a04 stands at 4, Folder 2 at 5, a05 to a08 at 6 to 9 and
    // Folder 3 at 10. After the drop Folder 2 is at 4, a05 to a08 at 5 to 8 and a04 at 9, so
    // Folder 3 is still at 10. That is why a10 and a11 must not be painted although a row left
    // from above them.
    const QStringList still = {"app a01", "app a02", "app a10", "app a11"};
    const QStringList moved = {"app a05", "app a06"}; // one row up: a04 leaves the row above
    for (const QString &key : still + moved) {
        QWidget *row = panel->rowOf(key);
        ASSERT_NE(row, nullptr) << key.toStdString();
        // A row scrolled out of view gets no paint events, so a count of 0 would say nothing about
        // it.
        ASSERT_TRUE(row->isVisible()) << key.toStdString();
        counter.watch(row);
    }
    counter.watch(panel->list());

    // The last app of folder 1 into folder 2: it goes to folder 2's end.
    SidebarList *list = panel->list();
    QWidget *source = panel->rowOf(QStringLiteral("app a04"));
    QTest::mousePress(list, Qt::LeftButton, {}, source->geometry().center());
    QTest::mouseMove(list, source->geometry().center() + QPoint(0, 12));
    const QPoint onto = panel->rowOf(folder2)->geometry().center();
    QTest::mouseMove(list, onto);
    ASSERT_EQ(list->markedKey(), folder2);
    // The start of the drag and the mark cause paints of their own. They have to be over before
    // the counts are cleared, or they would be charged to the drop.
    ASSERT_TRUE(session.settle());
    counter.clear();
    QTest::mouseRelease(list, Qt::LeftButton, {}, onto);
    // Painting happens in a later turn of the event loop, so the test first waits until the list
    // and a moved row have been painted. Settling afterwards takes in the save and the reload as
    // well, whose paints of resting rows would count against the drop too.
    ASSERT_TRUE(spinUntil([&] { return counter.paints(list) > 0 && counter.paints(panel->rowOf(moved[0])) > 0; }));
    ASSERT_TRUE(session.settle());

    const QStringList keys = panel->shownKeys();
    // Checks that the drop did take place; without a move, the rows that stayed would pass for the
    // wrong reason.
    EXPECT_EQ(keys.indexOf(QStringLiteral("app a04")), keys.indexOf(QStringLiteral("app a08")) + 1);
    // Counts are kept by widget and not by key, so this also needs a moved row to keep its widget:
    // a new one would not be watched and would count 0.
    for (const QString &key : moved)
        EXPECT_GT(counter.paints(panel->rowOf(key)), 0) << key.toStdString() << " moved and was not painted";
    for (const QString &key : still)
        EXPECT_EQ(counter.paints(panel->rowOf(key)), 0) << key.toStdString() << " stayed and was painted again";
}

TEST(ShellPage, RefusedSaveOfADropLeavesEveryRowAndShowsOneNotice)
{
    test::Home home;
    home.seed();
    // The database refuses every change of an app's place.
    sqliteShell(home.db.filePath(),
                QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON d_b_app_items "
                               "BEGIN SELECT RAISE(ABORT, 'placements refused'); END;"));
    // Started after the trigger is in place, so the page's first save of a place is already
    // refused. The trigger acts on updates alone, so reading the seeded home works as usual.
    Session session(home);
    std::vector<Notice> notices;
    QObject::connect(&session.notices, &NoticeService::noticeRequested,
                     [&notices](const Notice &notice) { notices.push_back(notice); });
    ASSERT_TRUE(session.show(1400));
    const QString query = QStringLiteral("SELECT id, folder_id, \"order\" FROM d_b_app_items ORDER BY id");
    const QString before = sqliteShell(home.db.filePath(), query);
    // Kept so that the list can be checked for its way back: after a refused save it has to show
    // the very rows from before the drag.
    const QStringList shownBefore = session.panel()->shownKeys();
    dragRow(session.panel(), QStringLiteral("app a02"), QStringLiteral("app a16"), true);
    // Waits for both parts of the answer, the notice and the restored rows, since either may come
    // first.
    ASSERT_TRUE(spinUntil([&] { return !notices.empty() && session.panel()->shownKeys() == shownBefore; }));
    // A little longer, so that a second notice for the same failure would arrive and be counted
    // below.
    spinUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().kind, NoticeKind::error);
    // The trigger's own message has to come through in the notice, so the user learns the reason
    // and not just that something failed.
    EXPECT_TRUE(notices.front().text.contains(QStringLiteral("placements refused")))
        << notices.front().text.toStdString();
    EXPECT_EQ(sqliteShell(home.db.filePath(), query), before);
    EXPECT_EQ(sqliteShell(home.db.filePath(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(ShellPage, DraggingAnIdeaShowsTheEmptyIdeasGroup)
{
    test::Home home;
    // Built by the usual helper and then turned into an idea with an id of its own, so its row key
    // is "app idea". The own app a31 is added as a row of another kind, over which the idea must
    // find no place.
    TrackedApp idea = seededApp(30, std::nullopt);
    idea.kind = EAppKind::idea;
    idea.id = QStringLiteral("idea");
    await(home.apps.addApp(seededApp(31, std::nullopt)));
    await(home.apps.addApp(idea));
    const FolderRecord folder = await(home.folders.createFolder(QStringLiteral("Later")));
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    // Move the only idea into the folder: no ideas outside folders are left.
    dragRow(session.panel(), QStringLiteral("app idea"), QStringLiteral("folder ") + folder.id, false);
    // The group's row goes once its last app has moved into the folder. The second half of the
    // test starts from this state, in which nothing but a drag can bring the row back.
    ASSERT_TRUE(spinUntil([&] { return !session.panel()->shownKeys().contains(QStringLiteral("group idea")); }));
    SidebarList *list = session.panel()->list();
    QWidget *row = session.panel()->rowOf(QStringLiteral("app idea"));
    ASSERT_NE(row, nullptr);
    QTest::mousePress(list, Qt::LeftButton, {}, row->geometry().center());
    QTest::mouseMove(list, row->geometry().center() + QPoint(0, 12));
    // The drag adds a row for the empty group of the dragged app's own kind, at the end of the
    // list, and none for the competitors' group, which is just as empty.
    EXPECT_EQ(session.panel()->shownKeys().last(), QStringLiteral("group idea"));
    EXPECT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("group competitor")));
    QWidget *ideas = session.panel()->rowOf(QStringLiteral("group idea"));
    QTest::mouseMove(list, ideas->geometry().center());
    EXPECT_EQ(list->markedPosition(), TreeDropPosition::into);
    // Over the own apps' row nothing can take an idea: no mark.
    QWidget *own = session.panel()->rowOf(QStringLiteral("app a31"));
    QTest::mouseMove(list, own->geometry().center());
    // The mark seen over the ideas group a moment ago must be gone, not left at its last place;
    // without a mark the release below moves nothing.
    EXPECT_FALSE(list->markedPosition().has_value());
    QTest::mouseRelease(list, Qt::LeftButton, {}, own->geometry().center());
    // The idea is still in its folder, so the group is empty again and its row goes with the end
    // of the drag.
    EXPECT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("group idea")));
}

// The empty group shown for the drag takes the drop, though it goes with the drag; an app
// stored after the list was shown is found by the search.
TEST(ShellPage, AnIdeaDroppedOnTheEmptyIdeasGroupLeavesItsFolder)
{
    test::Home home;
    const FolderRecord folder = await(home.folders.createFolder(QStringLiteral("Later")));
    TrackedApp idea = seededApp(30, folder.id);
    idea.kind = EAppKind::idea;
    idea.id = QStringLiteral("idea");
    await(home.apps.addApp(seededApp(31, std::nullopt)));
    await(home.apps.addApp(idea));
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    // The idea starts inside the folder, so the group has no row before the drag. This makes sure
    // that the drop below lands on a row which is there just for the drag.
    ASSERT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("group idea")));
    SidebarList *list = session.panel()->list();
    QWidget *row = session.panel()->rowOf(QStringLiteral("app idea"));
    ASSERT_NE(row, nullptr);
    QTest::mousePress(list, Qt::LeftButton, {}, row->geometry().center());
    QTest::mouseMove(list, row->geometry().center() + QPoint(0, 12));
    // Can be found only now that the drag has begun. The row goes when the drag ends, so the list
    // has to settle the target of the drop before it takes the row away.
    QWidget *ideas = session.panel()->rowOf(QStringLiteral("group idea"));
    ASSERT_NE(ideas, nullptr);
    QTest::mouseMove(list, ideas->geometry().center());
    ASSERT_EQ(list->markedKey(), QStringLiteral("group idea"));
    QTest::mouseRelease(list, Qt::LeftButton, {}, ideas->geometry().center());
    // In SQLite, joining text with NULL gives NULL, so IFNULL puts the word none in place of the
    // missing folder. The expected text then says two things: the app has left its folder, and it
    // is still an idea.
    ASSERT_TRUE(spinUntil([&] {
        return sqliteShell(home.db.filePath(),
                           QStringLiteral("SELECT kind || ',' || IFNULL(folder_id, 'none') FROM d_b_app_items "
                                          "WHERE id = 'idea'")) == QStringLiteral("idea,none");
    }));
    // The row is back, this time to stay, since the group now holds the idea.
    ASSERT_TRUE(spinUntil([&] { return session.panel()->shownKeys().contains(QStringLiteral("group idea")); }));

    TrackedApp late = seededApp(40, std::nullopt);
    late.name = QStringLiteral("Zebra Late");
    // Written straight to the repository and not through the page, so the list has to learn of the
    // new app by itself. The wait comes before the search, which must then find a row added after
    // the list was first built.
    await(home.apps.addApp(late));
    ASSERT_TRUE(spinUntil([&] { return session.panel()->shownKeys().contains(QStringLiteral("app a40")); }));
    session.panel()->searchField()->setFocus();
    QTest::keyClicks(session.panel()->searchField(), QStringLiteral("zebra"));
    EXPECT_EQ(session.panel()->shownKeys().filter(QStringLiteral("app ")), QStringList{QStringLiteral("app a40")});
}

// The list without a search is kept between searches; hiding a store or a search typed and
// cleared in between still shows what the values say.
TEST(ShellPage, TheRestingListFollowsHiddenStoresAndClearedSearches)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    ShellController &shell = session.page->shell();
    SidebarPanel *panel = session.panel();
    const QStringList all = panel->shownKeys();
    ASSERT_EQ(all.filter(QStringLiteral("app ")).size(), 20);
    struct Step
    {
        QString search;
        QSet<EStore> hidden;
        int apps;
        QString note;
    };
    // Each step sets both values, so it does not depend on what the step before it left. Hiding
    // the App Store takes away all 20 seeded apps, yet the note appears only when a search is
    // typed as well: App 2 would otherwise find a02 and a20. Hiding Google Play changes nothing,
    // as no seeded app belongs to it.
    const Step steps[] = {
        {"App 1", {}, 11, {}}, // 1, 10 to 19
        {"", {}, 20, {}},
        {"", {EStore::appStore}, 0, {}}, // the five folders stay, empty
        {"App 2", {EStore::appStore}, 0, "Nothing matches"},
        {"", {EStore::googlePlay}, 20, {}},
    };
    for (const Step &step : steps) {
        shell.hiddenStores.set(step.hidden);
        shell.searchText.set(step.search);
        // Read right after the values are set, with no event loop turn between, so the list has to
        // follow them at once.
        EXPECT_EQ(panel->shownKeys().filter(QStringLiteral("app ")).size(), step.apps) << step.search.toStdString();
        EXPECT_EQ(panel->noteText(), step.note) << step.search.toStdString();
    }
    // The last step leaves no search and hides a store without apps, so the list must be the first
    // one again, row for row.
    EXPECT_EQ(panel->shownKeys(), all);
}

TEST(ShellPage, PointerHeldAtTheLowerEdgeScrollsInStepsOf20)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    SidebarList *list = session.panel()->list();
    // A QScrollArea puts its widget inside a viewport, so the area is two parents up from the
    // list.
    auto *area = qobject_cast<QScrollArea *>(list->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    QScrollBar *bar = area->verticalScrollBar();
    // The scroll range is known only after the layout has run, and without room to scroll the
    // steps below could not be measured.
    ASSERT_TRUE(spinUntil([bar] { return bar->maximum() > 100; })) << "20 apps should not fit";
    QWidget *source = session.panel()->rowOf(QStringLiteral("app a02"));
    QTest::mousePress(list, Qt::LeftButton, {}, source->geometry().center());
    // The drag starts in the middle of the row, away from the edge, so the scrolling seen below
    // comes from the next move alone.
    QTest::mouseMove(list, source->geometry().center() + QPoint(0, 12));
    // The pointer 4 pixels above the visible bottom: its 48-square reaches 20 past it.
    const QPoint edge = list->mapFrom(area->viewport(), QPoint(100, area->viewport()->height() - 4));
    QTest::mouseMove(list, edge);
    // The square around the pointer reaches 24 down from its middle; with the pointer 4 above the
    // edge that is 24 - 4 = 20 past it. The first step is taken with the move itself, without
    // waiting for the timer.
    EXPECT_EQ(bar->value(), 20);
    QList<int> steps;
    for (int i = 0; i < 5; ++i) {
        // Stops one tick short of the step, notes the value and then goes the last tick. A step
        // that came early would already be in the noted value and leave a difference of 0, so five
        // times 20 proves the interval as well as the distance.
        session.window.advance(SidebarList::scrollStepTime - 1);
        const int before = bar->value();
        session.window.advance(1);
        steps << bar->value() - before;
    }
    EXPECT_EQ(steps, (QList<int>{20, 20, 20, 20, 20}));
    // The mark follows the rows that pass under the still pointer: three steps pass more
    // than a row's height under it.
    const auto marked = list->markedKey();
    // Stops as soon as the mark has moved on, after three steps (60 pixels) at most. The pointer
    // is not moved here, so the change can only come from the scrolling.
    for (int i = 0; i < 3 && list->markedKey() == marked; ++i)
        session.window.advance(SidebarList::scrollStepTime);
    EXPECT_NE(list->markedKey(), marked);
    // Released well inside the view; the position must then hold still while the window's clock
    // runs on.
    QTest::mouseRelease(list, Qt::LeftButton, {}, list->mapFrom(area->viewport(), QPoint(100, 300)));
    const int after = bar->value();
    session.window.advance(200);
    EXPECT_EQ(bar->value(), after); // no drag, no scrolling
}

TEST(ShellPage, StartedAgainOverTheSameHomeBringsBackAppWidthsFoldAndChat)
{
    Home home;
    home.seed();
    {
        // The inner block ends the first session before the file is read and the second session
        // starts, so what comes back can have come only from the home, which outlives both.
        Session first(home);
        ASSERT_TRUE(first.show(1400));
        first.clickApp(QStringLiteral("a03"));
        first.page->settings().setSidebarWidth(333);
        // The chat is opened by key and the widths are set through the frame's settings; the query
        // after the block shows that each of these reached the file.
        QTest::keyClick(first.window.widget(), Qt::Key_J, Qt::ControlModifier);
        first.page->settings().setChatWidth(400);
    }
    EXPECT_EQ(home.jq(QStringLiteral("[.openApp.value, .sidebarWidth.value, .chatOpen.value, .chatWidth.value]")),
              QStringLiteral("[\"a03\",333,true,400]"));
    Session second(home);
    ASSERT_TRUE(second.show(1400));
    EXPECT_EQ(second.page->shell().openAppId.value(), QStringLiteral("a03"));
    EXPECT_EQ(second.page->sidebarRegion()->width(), 333);
    ASSERT_NE(second.page->chatRegion(), nullptr);
    EXPECT_EQ(second.page->chatRegion()->width(), 400);
    EXPECT_TRUE(second.area()->pageOf(QStringLiteral("a03"))->isVisible());
    EXPECT_EQ(shellControllerOf(second.area()), &second.page->shell());
}

// The pixel at the centre of the toggle's corner dot, in window coordinates.
QRgb dotPixel(Session &session, ChatToggleButton *toggle)
{
    // QRect's centre is a whole pixel, rounded down, and the added half moves the point to the
    // middle of that pixel: a dot 8 wide at x = 20 has its centre at 23, read at 23.5. The dot's
    // geometry is there even while it is hidden; the pixel then shows the button's face.
    return session.window.pixelOf(toggle, QPointF(toggle->dot()->geometry().center()) + QPointF(0.5, 0.5));
}

TEST(ShellPage, ChatToggleShowsUnseenAnswersAndOpensAndClosesTheChat)
{
    Home home;
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    auto *toggle = qobject_cast<ChatToggleButton *>(session.page->chatTogglePiece());
    ASSERT_NE(toggle, nullptr);
    // At the right end of the workspace, inside the 52-high top strip.
    const QRect place = toggle->geometry();
    // QRect's right() is the last pixel inside, hence the + 1. The button ends 12 before the
    // window's edge, at 1388, and its middle at y = 25 is that of a strip with the rows 0 to 51.
    EXPECT_EQ(place.right() + 1, 1400 - 12);
    EXPECT_GE(place.top(), 0);
    EXPECT_LE(place.bottom(), 51);
    EXPECT_EQ(place.center().y(), 25);

    ChatController &chat = session.page->chat();
    // The dot is drawn in the text colour, so one pixel compared with it tells whether the dot is
    // really painted, beyond what the visible flag says.
    const QRgb text = paletteText(toggle).rgb();
    chat.openChatId.set(QStringLiteral("c1"));
    EXPECT_NE(dotPixel(session, toggle), text);
    EXPECT_EQ(toggle->hint()->text(), QStringLiteral("Chat with the AI (Ctrl+J)"));

    struct FaceCase
    {
        QSet<QString> unread;
        bool answering;
        bool dot;
        bool ring;
        const char *hint;
    };
    // The panel shut; an unseen answer wins over a running one.
    const FaceCase cases[] = {
        {{}, false, false, false, "Chat with the AI (Ctrl+J)"},
        {{"c2"}, false, true, false, "Chat with the AI: a new answer (Ctrl+J)"},
        {{}, true, false, true, "Chat with the AI: the AI is answering (Ctrl+J)"},
        {{"c1", "c2"}, true, true, false, "Chat with the AI: a new answer (Ctrl+J)"},
    };
    for (const FaceCase &c : cases) {
        SCOPED_TRACE(c.hint);
        chat.unreadChats.set(c.unread);
        chat.setRunningAnswer(c.answering ? std::make_shared<CancelToken>() : nullptr, QStringLiteral("c2"));
        EXPECT_EQ(toggle->dot()->isVisible(), c.dot);
        EXPECT_EQ(toggle->ring()->isVisible(), c.ring);
        EXPECT_EQ(toggle->hint()->text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(dotPixel(session, toggle) == text, c.dot) << colourText(dotPixel(session, toggle)).toStdString();
    }
    saveShot(session.window.grab(), QStringLiteral("shell_toggle_unread"));

    // A click opens the chat: the open chat is read, the dot goes, the flag is stored.
    chat.setRunningAnswer(nullptr);
    chat.unreadChats.set({QStringLiteral("c1")});
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_TRUE(chat.panelOpen.value());
    ASSERT_NE(session.page->chatPiece(), nullptr);
    // Opening the panel shows c1, which counts as reading it, so it leaves the unread set itself
    // and not just the dot.
    EXPECT_TRUE(chat.unreadChats.value().isEmpty());
    EXPECT_FALSE(toggle->dot()->isVisible());
    EXPECT_TRUE(toggle->face().selected);
    EXPECT_NE(dotPixel(session, toggle), text);
    EXPECT_EQ(home.jq(QStringLiteral(".chatOpen.value")), QStringLiteral("true"));
    // Inline at 1400, the toggle moves to the workspace's new right end.
    EXPECT_EQ(toggle->geometry().right() + 1, session.page->workspacePiece()->geometry().right() + 1 - 12);
    // Another chat's answer arriving while the panel is open shows no dot.
    chat.unreadChats.set({QStringLiteral("c2")});
    EXPECT_FALSE(toggle->dot()->isVisible());

    // Ctrl+J closes it (the frame's key, the same writer), and a click opens it again.
    QTest::keyClick(session.window.widget(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_FALSE(chat.panelOpen.value());
    EXPECT_EQ(session.page->chatPiece(), nullptr);
    // The answer in c2 was never read: while the panel was open its dot was held back, and closing
    // the panel brings it out.
    EXPECT_TRUE(toggle->dot()->isVisible());
    EXPECT_EQ(home.jq(QStringLiteral(".chatOpen.value")), QStringLiteral("false"));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_TRUE(chat.panelOpen.value());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_FALSE(chat.panelOpen.value());
}

// The chat's column holds the chat panel, in the window's language, beside the workspace
// and over it.
TEST(ShellPage, ChatColumnShowsTheChatPanelInTheWindowsLanguage)
{
    struct Case
    {
        texts::AppLocale language;
        int width;
        bool inlineChat;
        const char *text;
    };
    const Case cases[] = {
        {texts::AppLocale::en, 1400, true, "Ask about your apps"},
        {texts::AppLocale::ru, 1400, true, "Спросите о ваших приложениях"},
        {texts::AppLocale::en, 1100, false, "Ask about your apps"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The language belongs to one settings object shared by the whole process, so it is set
        // and awaited before the page is built, and put back to English after the loop for the
        // tests that expect English texts.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(c.language));
        Home home;
        Session session(home);
        ASSERT_TRUE(session.show(c.width));
        QTest::keyClick(session.window.widget(), Qt::Key_J, Qt::ControlModifier);
        EXPECT_EQ(session.page->currentLayout().chatInline, c.inlineChat);
        auto *panel = qobject_cast<ChatPanel *>(session.page->chatPiece());
        ASSERT_NE(panel, nullptr);
        QLabel *title = nullptr;
        // The text may arrive some turns after the panel, so the test waits for a visible label
        // with exactly these words. Comparing the whole text also tells the English cases from the
        // Russian one.
        ASSERT_TRUE(spinUntil([&] {
            for (QLabel *label : panel->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == QString::fromUtf8(c.text))
                    title = label;
            return title != nullptr;
        }));

        // The words lie in the chat's column and are drawn there.
        QWidget *window = session.window.widget();
        QWidget *column = session.page->chatRegion();
        // Both rectangles are mapped to the window, so they can be compared with each other and
        // used to read the window's picture.
        const QRect columnRect(column->mapTo(window, QPoint(0, 0)), column->size());
        const QRect titleRect(title->mapTo(window, QPoint(0, 0)), title->size());
        EXPECT_TRUE(columnRect.contains(titleRect));
        const QImage shot = session.window.grab();
        saveShot(shot, QStringLiteral("shell_chat_panel_%1").arg(c.width));
        // The label's top left corner is taken as the ground colour, on the understanding that no
        // letter reaches into it.
        const QRgb ground = shot.pixel(titleRect.topLeft());
        int ink = 0;
        for (int y = titleRect.top(); y <= titleRect.bottom(); ++y)
            for (int x = titleRect.left(); x <= titleRect.right(); ++x)
                ink += nearColour(shot.pixel(x, y), ground, 40) ? 0 : 1;
        EXPECT_GT(ink, 100);
    }
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

// Work that ends when it is told to stop, so a test can look at a running task for as long as it
// needs. The handle is taken by value, because the coroutine still uses it after the call that
// started it has returned.
QCoro::Task<TaskOutcome> workUntilStopped(TaskHandle handle)
{
    co_await handle.stopped();
    co_return TaskOutcome{};
}

// The task list open over the window, or null.
TaskListView *openTaskListIn(QWidget *window)
{
    // Null both when no dialog is open and when the open one holds no task list.
    DialogLayer *layer = DialogLayer::openIn(window);
    return layer ? layer->findChild<TaskListView *>() : nullptr;
}

TEST(ShellPage, FooterShowsTheTaskStatusAndItsEntryOpensTheTaskList)
{
    Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    auto *footer = session.panel()->findChild<SidebarFooter *>();
    ASSERT_NE(footer, nullptr);
    SidebarTasksEntry *entry = footer->tasksEntry();
    EXPECT_EQ(entry->lines(), (TaskStatusLines{false, QStringLiteral("Activity"), std::nullopt}));
    EXPECT_FALSE(entry->spinner()->isVisible());
    // The footer lies at the panel's foot, under the list, the settings row last.
    EXPECT_EQ(footer->mapTo(session.panel(), QPoint(0, footer->height())).y(), session.panel()->height());
    EXPECT_GT(footer->settingsButton()->mapTo(footer, QPoint()).y(), entry->mapTo(footer, QPoint()).y());

    EXPECT_TRUE(entry->hasAction());
    EXPECT_EQ(entry->hint()->text(), QStringLiteral("Scans and the AI's work, running and finished"));
    QTest::mouseMove(entry, entry->rect().center());
    // Moves the window's clock on by the hint's delay, so the test sees the hint without waiting
    // for it in real time.
    session.window.advance(HoverHint::delay.count());
    EXPECT_TRUE(entry->hint()->isShown());

    // Two tasks in one lane: the second waits; the running one is named first.
    const TrackedApp first = session.page->shell().apps.value().at(0);
    const TrackedApp second = session.page->shell().apps.value().at(1);
    // The list's second app is queued first on purpose: the footer then has to take the name from
    // the order of the tasks, as the order of the apps would give the other one.
    home.queue.enqueueTask(ETaskKind::meanings, second, [](TaskHandle h) { return workUntilStopped(h); });
    const TaskRecord waiting =
        home.queue.enqueueTask(ETaskKind::meanings, first, [](TaskHandle h) { return workUntilStopped(h); });
    ASSERT_TRUE(spinUntil([&] { return entry->lines().busy; }));
    const TaskRecord running = activeTasksInOrder(home.queue.currentTaskList()).first();
    EXPECT_EQ(running.appId, second.id);
    EXPECT_EQ(entry->lines().title, QStringLiteral("2 tasks running"));
    ASSERT_TRUE(entry->lines().detail);
    // Only the start is compared, up to the dot; what follows it is left open.
    EXPECT_TRUE(entry->lines().detail->startsWith(second.name + QStringLiteral(" (App Store) · ")))
        << entry->lines().detail->toStdString();
    EXPECT_TRUE(entry->spinner()->isVisible());
    saveShot(session.window.grab(), QStringLiteral("shell_footer_tasks"));

    // A tap opens the task list of the shell's tasks; its Stop goes to the queue.
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    TaskListView *list = openTaskListIn(session.window.widget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->activeRows().size(), 2);
    EXPECT_EQ(list->activeRows().first()->task().id, running.id);
    TaskRow *row = list->row(waiting.id);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->stopButton(), Qt::LeftButton, {}, row->stopButton()->rect().center());
    // A waiting task is stopped at once, so its state is read without waiting. The dialog's rows
    // may follow later, hence the wait below, which ends with one finished row while the other
    // task still runs.
    EXPECT_EQ(home.queue.findTaskById(waiting.id)->state, ETaskState::stopped);
    ASSERT_TRUE(spinUntil([&] { return list->finishedRows().size() == 1; }));
    saveShot(session.window.grab(), QStringLiteral("shell_task_list"));

    // With only finished tasks: the bolt and the plain title.
    home.queue.stopAllTasks();
    ASSERT_TRUE(spinUntil([&] { return !entry->lines().busy; }));
    // The stopped tasks stay in the queue's list, so the plain title comes from having no active
    // task and not from an empty list.
    EXPECT_FALSE(home.queue.currentTaskList().isEmpty());
    EXPECT_EQ(entry->lines().title, QStringLiteral("Activity"));
    EXPECT_FALSE(entry->lines().detail);
    EXPECT_FALSE(entry->spinner()->isVisible());
}

// Folded, the rail's square tasks button: the ring or the bolt, the count or the plain
// title in its hint, and a tap opens the task list as the row does.
TEST(ShellPage, RailTasksButtonFollowsTheTasks)
{
    Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    QTest::keyClick(session.window.widget(), Qt::Key_B, Qt::ControlModifier);
    // Taken after the fold; with the sidebar open this piece is not a rail and the cast gives
    // null.
    auto *rail = qobject_cast<FoldedRail *>(session.page->sidebarPiece());
    ASSERT_NE(rail, nullptr);
    auto *button = rail->findChild<RailTasksButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->hasAction());
    EXPECT_FALSE(button->spinner()->isVisible());
    EXPECT_EQ(button->hint()->text(), QStringLiteral("Activity"));
    // Above the settings button, inside the 80-wide rail.
    auto *settings = rail->findChild<SquareIconButton *>(QStringLiteral("settingsButton"));
    ASSERT_NE(settings, nullptr);
    EXPECT_LT(button->geometry().bottom(), settings->geometry().top());
    EXPECT_EQ(button->geometry().center().x(), settings->geometry().center().x());

    home.queue.enqueueTask(ETaskKind::meanings, session.page->shell().apps.value().at(0),
                           [](TaskHandle h) { return workUntilStopped(h); });
    ASSERT_TRUE(spinUntil([&] { return button->lines().busy; }));
    EXPECT_TRUE(button->spinner()->isVisible());
    EXPECT_EQ(button->hint()->text(), QStringLiteral("1 task running"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    TaskListView *list = openTaskListIn(session.window.widget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->activeRows().size(), 1);
    home.queue.stopAllTasks();
    ASSERT_TRUE(spinUntil([&] { return !button->lines().busy; }));
    EXPECT_FALSE(button->spinner()->isVisible());
    EXPECT_EQ(button->hint()->text(), QStringLiteral("Activity"));
    // The dialog was left open while the task was stopped, so its row has to move over to the
    // finished ones by itself.
    ASSERT_TRUE(spinUntil([&] { return list->finishedRows().size() == 1; }));
}

// The running tasks come first, each group in list order; finished ones are not counted.
TEST(ShellPage, TaskStatusLinesByList)
{
    // The English table is passed in directly, so the expected texts do not depend on the language
    // the application is set to.
    const texts::Translations &english = texts::TranslationSettings::instance().englishTable();
    const auto task = [](const char *id, ETaskState state) {
        TaskRecord record;
        record.id = QString::fromLatin1(id);
        record.kind = ETaskKind::meanings;
        record.app = QStringLiteral("Tally ") + QString::fromLatin1(id);
        record.state = state;
        return record;
    };
    struct LinesCase
    {
        QList<TaskRecord> tasks;
        bool busy;
        QString title;
        QString detailStart;
    };
    // In the last case the queued task stands first in the list, but the running one, r, is named;
    // the title counts q and r and leaves out the finished d. The queued task alone already counts
    // as running in the title.
    const LinesCase cases[] = {
        {{}, false, QStringLiteral("Activity"), {}},
        {{task("d", ETaskState::done), task("f", ETaskState::failed), task("s", ETaskState::stopped)},
         false,
         QStringLiteral("Activity"),
         {}},
        {{task("q", ETaskState::queued)},
         true,
         QStringLiteral("1 task running"),
         QStringLiteral("Tally q (App Store) · ")},
        {{task("q", ETaskState::queued), task("d", ETaskState::done), task("r", ETaskState::running)},
         true,
         QStringLiteral("2 tasks running"),
         QStringLiteral("Tally r (App Store) · ")},
    };
    for (const LinesCase &c : cases) {
        const TaskStatusLines lines = taskStatusLines(c.tasks, english);
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(lines.busy, c.busy);
        EXPECT_EQ(lines.title, c.title);
        // An empty start stands for no detail line at all, so a line that is present but should
        // not be fails here as well.
        EXPECT_EQ(lines.detail.has_value(), !c.detailStart.isEmpty());
        if (lines.detail)
            EXPECT_TRUE(lines.detail->startsWith(c.detailStart)) << lines.detail->toStdString();
    }
}

// The frame tells the workspace whether the window is narrow; with no app open a narrow
// workspace offers the drawer at the start of its top strip.
TEST(ShellPage, NarrowFollowsTheWindowAndOffersTheDrawerWithNoAppOpen)
{
    Home home;
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    struct WidthCase
    {
        int window;
        bool narrow;
    };
    // 1023 and 1024 lie on the two sides of the limit. One window goes through all the widths,
    // down and up again, so the flag has to change in both directions and not just be right at the
    // start.
    const WidthCase widths[] = {{1023, true}, {1024, false}, {1200, false}, {1316, false}, {1400, false}, {800, true}};
    for (const WidthCase &c : widths) {
        SCOPED_TRACE(c.window);
        session.window.widget()->resize(c.window, 900);
        EXPECT_EQ(session.area()->narrow(), c.narrow);
        QWidget *button = session.area()->drawerButton();
        // A missing button and a hidden one both count as not offered, so the pointer is tested
        // before it is used.
        EXPECT_EQ(button != nullptr && button->isVisible(), c.narrow);
        if (button)
            EXPECT_EQ(button->geometry().center().y(), 25);
    }
    session.window.widget()->resize(1023, 900);
    auto *button = qobject_cast<SquareIconButton *>(session.area()->drawerButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->hint()->text(), QStringLiteral("Show the sidebar (Ctrl+B)"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(session.page->drawerOpen());
    EXPECT_EQ(session.page->drawerPiece()->width(), 264);
    saveShot(session.window.grab(), QStringLiteral("shell_narrow_drawer"));
}

// With an app open the narrow strip keeps the drawer button, above the app's page.
TEST(ShellPage, NarrowWithAnAppOpenKeepsTheDrawerButton)
{
    Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1023));
    // No app was clicked: over a home with apps the shell opens one by itself, and the rest of the
    // test needs this.
    ASSERT_TRUE(session.page->shell().openAppId.value());
    ASSERT_NE(session.area()->activePage(), nullptr);
    EXPECT_TRUE(session.area()->narrow());
    QWidget *button = session.area()->drawerButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // Asks the window which widget lies on top at the button's middle. A button that is visible
    // but covered by the app's page would fail here.
    EXPECT_EQ(session.window.widget()->childAt(button->mapTo(session.window.widget(), button->rect().center())),
              button);
    session.window.widget()->resize(1024, 900);
    EXPECT_EQ(session.area()->drawerButton(), nullptr);
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(ShellRoute, MadeFromTheContainersControllersOrNotAtAll)
{
    test::Home home;
    home.seed();
    ServiceContainer container;
    EXPECT_FALSE(makeShellRoute(container)); // nothing registered yet: the route stays empty

    auto store = std::make_shared<PreferenceStore>(PreferenceStore::load(home.prefsPath));
    container.add<PreferencesAccess>(std::make_shared<PreferencesAccess>(store));
    container.add<NoticeService>(std::make_shared<NoticeService>());
    container.add<KeywordFocusHolder>(std::make_shared<KeywordFocusHolder>());
    container.add<ScreenContextHolder>(std::make_shared<ScreenContextHolder>());
    // The factories run when a controller is first asked for, so the home they refer to has to be
    // alive then. It is declared first in this test and goes last, after the window, the route and
    // the container.
    container.registerFactory<ShellController>([&home](ServiceContainer &c) {
        return std::make_shared<ShellController>(ShellServices{
            &home.apps, &home.folders, &home.queue, &c.resolve<PreferencesAccess>(), &c.resolve<KeywordFocusHolder>(),
            &c.resolve<ScreenContextHolder>(), &c.resolve<NoticeService>()});
    });
    container.registerFactory<ChatController>([](ServiceContainer &c) {
        return std::make_shared<ChatController>(
            ChatController::Services{&c.resolve<PreferencesAccess>(), &c.resolve<ScreenContextHolder>(), {}});
    });
    test::ThemedWindow window(true, false);
    // Made after the registrations, as the same call over the empty container gave an empty route.
    const std::function<QWidget *()> route = makeShellRoute(container);
    ASSERT_TRUE(route);
    auto *texts = new texts::TranslationProvider(window.widget());
    // The page is built by the provider, inside it, so the page finds its texts through the
    // widgets above it. The variable has the name of the namespace, but before :: the language
    // looks for namespaces and types alone, so texts::Translations still means the namespace.
    texts->setContentBuilder([&route](const texts::Translations &) { return route(); });
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(texts);
    ASSERT_TRUE(window.show(QSize(1400, 900)));
    auto *page = texts->findChild<ShellPage *>();
    ASSERT_NE(page, nullptr);
    // The page starts reading when it is built, so the apps can be counted only after the first
    // load has ended.
    ASSERT_TRUE(spinUntil([page] { return !page->shell().loading.value(); }));
    EXPECT_EQ(page->shell().apps.value().size(), 20u);
    EXPECT_EQ(shellControllerOf(page->workspacePiece()), &page->shell());
    // No width has been stored in this fresh home, so this is the width the sidebar starts with.
    EXPECT_EQ(page->sidebarRegion()->width(), 300);
}

} // namespace
} // namespace quorvel
