// The sidebar's menus and dialogs on a shown shell page over a real database: right
// clicks and keys as a person uses them, and what reaches the file (read with sqlite3).
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/folded_rail.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_menus.h"
#include "app/ui/shell/sidebar_panel.h"
#include "app/ui/shell/sidebar_row_widgets.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/shell/shell_page_session.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace quorvel::test;

// Three folders of three apps: in each an own app, a competitor and an idea; then an own
// app, a competitor and an idea outside folders, and an own app with no store id.
struct MenuHome : ShellHomeFiles
{
    // In creation order with the ids the repository gave them, so made[0] is "Folder 1"; tests
    // build row keys as "folder " + id.
    std::vector<FolderRecord> made;

    // Writes the rows straight through the repositories and waits for each one, so the data is in
    // the file before a session is built on it. The running number gives a01 to a03 to folder 1,
    // a04 to a06 to folder 2, a07 to a09 to folder 3, a10 to a12 to no folder, and a13 to the app
    // without a store id. Tests name these ids literally, so a change in the order here breaks
    // them.
    MenuHome()
    {
        const EAppKind kinds[] = {EAppKind::mine, EAppKind::competitor, EAppKind::idea};
        int n = 0;
        for (int f = 0; f < 3; ++f) {
            made.push_back(await(folders.createFolder(QStringLiteral("Folder %1").arg(f + 1))));
            for (const EAppKind kind : kinds)
                await(apps.addApp(app(++n, kind, made.back().id)));
        }
        for (const EAppKind kind : kinds)
            await(apps.addApp(app(++n, kind, std::nullopt)));
        TrackedApp bare = app(++n, EAppKind::mine, std::nullopt);
        bare.storeId.reset();
        await(apps.addApp(bare));
    }

    // Builds a record wholly from its number, so expected names, ids and places can be written out
    // by hand: 4 gives id "a04", name "App 4" and order 4.
    static TrackedApp app(int i, EAppKind kind, std::optional<QString> folder)
    {
        TrackedApp a;
        // Padded to two digits so that ORDER BY id in the queries follows the numbers: "a09" comes
        // before "a10".
        a.id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
        // An idea has no store id; the row menus differ by this as well as by kind.
        if (kind != EAppKind::idea)
            a.storeId = QStringLiteral("com.example.app%1").arg(i);
        a.name = QStringLiteral("App %1").arg(i);
        a.developer = QStringLiteral("Studio %1").arg(i);
        a.kind = kind;
        a.folderId = std::move(folder);
        a.markets = {QStringLiteral("us")};
        a.since = QDateTime::fromSecsSinceEpoch(100 + i);
        // The order runs on over all apps instead of starting at 0 in each folder or group. A test
        // can therefore tell a place that was numbered anew from one that was merely kept.
        a.order = i;
        return a;
    }

    // Goes by the file's path and not through the repositories, so the answer is what was stored
    // and not what the page holds in memory.
    QString sql(const QString &statement) const { return sqliteShell(db.filePath(), statement); }
};

// The steps of a person at the sidebar. No widget pointer is kept: each helper looks up the open
// menu, dialog or row anew, because a click or a reload can replace them. Null or false tells the
// test that the thing was not there.
struct MenuSession : ShellPageSession
{
    explicit MenuSession(MenuHome &home) : ShellPageSession(home, true, false) {}

    // The fixed size keeps positions and screenshots alike between runs. The base's show() has to
    // be named in full, since this one hides it; settle() runs only if showing worked.
    bool show() { return ShellPageSession::show(QSize(1400, 900)) && settle(); }

    // A key as the keyboard gives it: to the widget with the focus.
    void press(Qt::Key key)
    {
        // Without a focused widget the key goes to the window itself, so shortcuts and Escape
        // still have a receiver.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.widget(), key);
    }

    MenuLayer *menu() { return MenuLayer::openIn(window.widget()); }
    DialogLayer *dialog() { return DialogLayer::openIn(window.widget()); }

    // A right click in the middle of the row.
    MenuLayer *rightClick(const QString &key)
    {
        // A missing row and a row that opens no menu both end in null.
        QWidget *row = panel()->rowOf(key);
        if (!row)
            return nullptr;
        SidebarList *list = panel()->list();
        // The click is sent to the list and not to the row, so the point is taken from the row's
        // geometry(), which is in its parent's coordinates. The row's own rect() would give a
        // point near the top of the list.
        QTest::mouseClick(list, Qt::RightButton, {}, row->geometry().center());
        return menu();
    }

    // Clicks the open menu's entry with the text; false when there is none.
    bool pick(const QString &text)
    {
        // Works on whichever menu is open now, so two calls in a row walk from the row's menu into
        // its submenu. The text must match exactly, including the "…" character. True means the
        // entry was found and clicked, not that it did anything.
        MenuLayer *layer = menu();
        if (!layer)
            return false;
        for (MenuEntryRow *row : layer->body()->rows()) {
            if (row->entry().text == text) {
                QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
                // The condition never holds, so this simply runs the event loop for 10 ms and lets
                // what the click queued happen, such as opening a submenu or a dialog.
                spinUntil([] { return false; }, std::chrono::milliseconds(10));
                // Leaves the loop at once: after the click the menu and its rows may be gone.
                return true;
            }
        }
        return false;
    }

    TextField *field()
    {
        // Null when no dialog is open or the open one has no text field, as with the delete
        // confirmation.
        DialogLayer *layer = dialog();
        return layer ? layer->findChild<TextField *>(QStringLiteral("dialogField")) : nullptr;
    }

    PillButton *button(const char *name)
    {
        // Found by object name and not by label, so a test can check the label separately:
        // "confirmButton" reads Save, Create, Delete or Remove depending on the dialog.
        DialogLayer *layer = dialog();
        return layer ? layer->findChild<PillButton *>(QString::fromLatin1(name)) : nullptr;
    }
};

// The menu as read: each entry's icon and text, "(off)" and its hint when it takes no click, and
// "—" where a divider stands.
QStringList menuLines(MenuLayer *layer)
{
    // No menu gives an empty list, so a comparison fails with the expected lines printed instead
    // of crashing.
    QStringList lines;
    if (!layer)
        return lines;
    QList<QWidget *> pieces;
    for (MenuEntryRow *row : layer->body()->rows())
        pieces << row;
    // The body hands out entries and dividers as two separate lists; sorting both by their y puts
    // them back in the order seen on screen.
    pieces << layer->body()->dividers();
    std::sort(pieces.begin(), pieces.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (QWidget *piece : pieces) {
        auto *row = qobject_cast<MenuEntryRow *>(piece);
        if (!row) {
            lines << QStringLiteral("—");
            continue;
        }
        QString line = row->entry().text;
        if (row->entry().icon) // its file's name: "trash Remove…"
            line = QFileInfo(iconResource(*row->entry().icon)).baseName() + QLatin1Char(' ') + line;
        // The marks come in a fixed order, icon, text, "(off)", hint, and each is added on its
        // own: "Folder 2 (off)" is off without a hint.
        if (!row->hasAction())
            line += QStringLiteral(" (off)");
        if (row->hint())
            line += QStringLiteral(" [") + row->hint()->text() + QLatin1Char(']');
        lines << line;
    }
    return lines;
}

// Puts the text into the focused field as one typed string (an emoji is one key's text).
void typeInto(QWidget *field, const QString &text)
{
    // Select all and delete first, so the text replaces the name the dialog filled in and is not
    // added to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    // The key code is unknown so that only the text counts. Sending it character by character
    // would split an emoji into its two UTF-16 halves.
    QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, text, Qt::NoModifier);
}

// Reads the menus of one row of each sort, then the move submenu, then the add menu from both
// places that open it.
TEST(SidebarMenus, EntriesAndTheirStatesByRow)
{
    MenuHome home;
    MenuSession session(home);
    ASSERT_TRUE(session.show());
    struct MenuCase
    {
        QString row;
        QStringList lines;
    };
    // One row for each set of entries. a13 has no "New idea from this app…" although it is an own
    // app like a01; a11, also outside folders, does have it, so the missing store id makes the
    // difference.
    const MenuCase cases[] = {
        {"app a01",
         {"folder-symlink Move to folder", "arrows-exchange Move to competitors", "bulb New idea from this app…", "—",
          "trash Remove…"}},
        {"app a11",
         {"folder-symlink Move to folder", "arrows-exchange Move to my apps", "bulb New idea from this app…", "—",
          "trash Remove…"}},
        {"app a12",
         {"folder-symlink Move to folder", "bulb Directions (off) [An idea's directions are not in this version yet]",
          "edit Rename…", "link Link with a store app…", "—", "trash Remove…"}},
        {"app a13", {"folder-symlink Move to folder", "arrows-exchange Move to competitors", "—", "trash Remove…"}},
        {"folder " + home.made[1].id, {"edit Rename…", "—", "trash Delete folder"}},
    };
    for (const MenuCase &c : cases) {
        // All cases share the same checks below, so the trace names the row that failed.
        SCOPED_TRACE(c.row.toStdString());
        MenuLayer *layer = session.rightClick(c.row);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(menuLines(layer), c.lines);
        // The menu has to be closed before the next case: menu() returns any open one, and a
        // leftover would be read as the next row's.
        session.press(Qt::Key_Escape);
        EXPECT_EQ(session.menu(), nullptr);
    }
    // A group row has no menu.
    EXPECT_EQ(session.rightClick(QStringLiteral("group mine")), nullptr);

    // The move menu of an app in folder 2: that folder off, out of folders, a new folder.
    ASSERT_NE(session.rightClick(QStringLiteral("app a04")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Move to folder")));
    // The open menu is now the submenu, so menu() returns that one. The folder the app is already
    // in stays listed but takes no click.
    EXPECT_EQ(menuLines(session.menu()),
              QStringList({"Folder 1", "Folder 2 (off)", "Folder 3", "No folder", "—", "folder-plus New folder…"}));
    session.press(Qt::Key_Escape);
    // Outside folders there is nothing to take it out of.
    ASSERT_NE(session.rightClick(QStringLiteral("app a10")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Move to folder")));
    EXPECT_EQ(menuLines(session.menu()),
              QStringList({"Folder 1", "Folder 2", "Folder 3", "—", "folder-plus New folder…"}));
    session.press(Qt::Key_Escape);

    // The add button beside the search field.
    auto *add = session.panel()->findChild<SidebarAddButton *>(QStringLiteral("addMenu"));
    ASSERT_NE(add, nullptr);

    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // Kept in a variable because the folded rail's menu is compared with the same lines at the
    // end.
    const QStringList addLines{"square-plus Add an app… (off) [Adding apps is not in this version yet]",
                               "bulb New idea…", "folder-plus New folder…"};
    EXPECT_EQ(menuLines(session.menu()), addLines);
    saveShot(session.window.grab(), QStringLiteral("sidebar_add_menu"));

    // An entry that is off shows why on hover and takes no click: no dialog opens.
    MenuEntryRow *addApp = session.menu()->body()->rows()[0];
    QTest::mouseMove(addApp, addApp->rect().center());
    // The hint waits for its delay after the pointer arrives, so the window is moved on by just
    // that span before the check.
    session.window.advance(HoverHint::delay.count());
    EXPECT_TRUE(addApp->hint()->isShown());
    saveShot(session.window.grab(), QStringLiteral("sidebar_add_menu_hint"));
    QTest::mouseClick(addApp, Qt::LeftButton, {}, addApp->rect().center());
    // The menu has to survive the click on the entry that is off, as the next step takes its
    // second entry from this same menu.
    EXPECT_NE(session.menu(), nullptr);
    EXPECT_EQ(session.dialog(), nullptr);
    // "New idea…" opens the idea dialog; Escape closes it.
    MenuEntryRow *idea = session.menu()->body()->rows()[1];
    QTest::mouseClick(idea, Qt::LeftButton, {}, idea->rect().center());
    ASSERT_TRUE(spinUntil([&] { return session.dialog() != nullptr; }));
    EXPECT_EQ(session.dialog()->dialog()->title(), QStringLiteral("New idea"));
    session.press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return session.dialog() == nullptr; }));

    // Folded, the rail's plus opens the same menu.
    spinUntil([] { return false; }, std::chrono::milliseconds(20));
    // Ctrl+B folds the sidebar. The page then has the rail as its sidebar piece, and the cast
    // gives null if the full panel is still there.
    QTest::keyClick(session.window.widget(), Qt::Key_B, Qt::ControlModifier);
    auto *rail = qobject_cast<FoldedRail *>(session.page->sidebarPiece());
    ASSERT_NE(rail, nullptr);
    // The rail's button carries the same object name as the one beside the search field but is of
    // another class, so the type in the search matters.
    auto *plus = rail->findChild<SquareIconButton *>(QStringLiteral("addMenu"));
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton, {}, plus->rect().center());
    EXPECT_EQ(menuLines(session.menu()), addLines);
}

// Takes one folder through a blank name, a name with blanks around it, and two ways of giving up,
// and reads the stored name after each outcome.
TEST(SidebarMenus, RenamingAFolderStoresTheTrimmedNameAndRefusesABlankOne)
{
    MenuHome home;
    MenuSession session(home);
    ASSERT_TRUE(session.show());
    const QString id = home.made[0].id;
    const QString key = QStringLiteral("folder ") + id;
    const QString nameOf = QStringLiteral("SELECT name FROM d_b_folder_items WHERE id = '%1'").arg(id);

    ASSERT_NE(session.rightClick(key), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Rename…")));
    ASSERT_NE(session.dialog(), nullptr);
    EXPECT_EQ(session.dialog()->dialog()->title(), QStringLiteral("Rename folder"));
    EXPECT_EQ(session.dialog()->dialog()->panelWidth(), 400);
    TextField *field = session.field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Folder 1"));
    EXPECT_TRUE(field->hasFocus());
    // Blanks only: the confirm button is off and Enter does nothing.
    typeInto(field, QStringLiteral("   "));
    // Three blanks are not an empty text, so this holds only if the button goes by the trimmed
    // name.
    EXPECT_FALSE(session.button("confirmButton")->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    // The dialog still being open is the sign that Enter was ignored.
    ASSERT_NE(session.dialog(), nullptr);
    saveShot(session.window.grab(), QStringLiteral("sidebar_rename_blank"));
    typeInto(field, QStringLiteral("  Work  "));
    PillButton *save = session.button("confirmButton");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    // The write finishes some time after the click, so the file is asked again and again until the
    // trimmed name is there.
    ASSERT_TRUE(spinUntil([&] { return home.sql(nameOf) == QStringLiteral("Work"); }));
    EXPECT_EQ(session.dialog(), nullptr);
    ASSERT_TRUE(session.settle());

    // Escape, or Cancel, changes nothing.
    for (const bool escape : {true, false}) {
        ASSERT_NE(session.rightClick(key), nullptr);
        ASSERT_TRUE(session.pick(QStringLiteral("Rename…")));
        typeInto(session.field(), QStringLiteral("Other"));
        if (escape)
            session.press(Qt::Key_Escape);
        else
            QTest::mouseClick(session.button("cancelButton"), Qt::LeftButton, {},
                              session.button("cancelButton")->rect().center());
        EXPECT_EQ(session.dialog(), nullptr);
        // Gives a write that was wrongly started time to land; without it the query could run too
        // early and pass.
        session.settle();
        EXPECT_EQ(home.sql(nameOf), QStringLiteral("Work"));
    }
    // No step here may have raised a notice.
    EXPECT_TRUE(session.shown.empty());
}

// Each name goes by way of the field, the file and the sidebar row, and is compared at all three.
// The same folder is renamed every time, so each round starts from the name before it.
TEST(SidebarMenus, NamesOfAnyKindGoThroughRenameByteForByte)
{
    MenuHome home;
    MenuSession session(home);
    ASSERT_TRUE(session.show());
    const QString id = home.made[2].id;
    QString longName;
    // The phrase has 16 characters, so 625 rounds give exactly 10000 and the cut below changes
    // nothing; it matters only if the phrase gets another length. The last character is then a
    // blank, which is why it is replaced by a Z.
    while (longName.size() < 10000)
        longName += QStringLiteral("Папка long name ");
    longName.truncate(10000);
    longName[9999] = QLatin1Char('Z'); // blanks at the ends would be trimmed
    // A very long name, right-to-left text, emoji made of several code points, ampersands that
    // could be taken for shortcut marks or entities, and unclosed markup. The markup must stay
    // last: the title check after the loop reads the name left by the final round.
    const QString names[] = {
        longName,
        QStringLiteral("תיקייה חדשה عربي"),
        QStringLiteral("Rockets 🚀👩‍💻 and more"),
        QStringLiteral("Tom & Jerry && &amp;"),
        QStringLiteral("<b>bold</b> <i>x"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.left(40).toStdString());
        ASSERT_NE(session.rightClick(QStringLiteral("folder ") + id), nullptr);
        ASSERT_TRUE(session.pick(QStringLiteral("Rename…")));
        ASSERT_NE(session.field(), nullptr);
        typeInto(session.field(), name);
        // Checked before Enter, so that text lost while typing is not mistaken for text lost while
        // storing.
        ASSERT_EQ(session.field()->text(), name);
        QTest::keyClick(session.field(), Qt::Key_Return);
        // Comparing hex keeps the console's text encoding out of it. SQLite's hex() writes
        // capitals, hence toUpper(): "Tom" becomes 546F6D on both sides.
        const QString hex = QString::fromLatin1(name.toUtf8().toHex().toUpper());
        // On failure the stored length is printed instead of the name, which can be 10000
        // characters long.
        EXPECT_TRUE(spinUntil([&] {
            return home.sql(QStringLiteral("SELECT hex(name) FROM d_b_folder_items WHERE id = '%1'").arg(id)) == hex;
        })) << home.sql(QStringLiteral("SELECT length(name) FROM d_b_folder_items WHERE id = '%1'").arg(id))
                   .toStdString();
        // The sidebar reloads its rows after the write: the dialogs below read the name there.
        EXPECT_TRUE(spinUntil([&] {
            // The row is looked up on every pass because a reload may put a new widget in its
            // place.
            const auto *row = qobject_cast<SidebarFolderRow *>(session.panel()->rowOf(QStringLiteral("folder ") + id));
            return row && row->name() == name;
        })) << "the sidebar does not show the new name";
        ASSERT_TRUE(session.settle());
        if (name == longName) {
            // The dialog's title cuts it to one line.
            ASSERT_NE(session.rightClick(QStringLiteral("folder ") + id), nullptr);
            ASSERT_TRUE(session.pick(QStringLiteral("Delete folder")));
            const QString title = session.dialog()->dialog()->title();
            EXPECT_TRUE(title.startsWith(QStringLiteral("Delete the folder Папка long"))) << title.toStdString();
            // The cut falls on the name and not on the whole sentence, so the closing question
            // mark is still there after the dots.
            EXPECT_TRUE(title.endsWith(QStringLiteral("…?"))) << title.toStdString();
            EXPECT_LT(title.size(), 80);
            session.press(Qt::Key_Escape);
            ASSERT_TRUE(session.settle());
        }
    }
    // The markup shows as typed in the delete dialog's title, cut to one line.
    ASSERT_NE(session.rightClick(QStringLiteral("folder ") + id), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Delete folder")));
    // The label itself is needed here, not just the title's text, to see how it treats markup.
    // With Qt's automatic format the b and i tags would be taken as rich text and vanish from
    // view.
    auto *title = session.dialog()->findChild<QLabel *>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("Delete the folder <b>bold</b> <i>x?"));
    session.press(Qt::Key_Escape);
    session.settle();
    // After the cancelled delete the row is still there and opens its menu again.
    ASSERT_NE(session.rightClick(QStringLiteral("folder ") + home.made[2].id), nullptr);
    session.press(Qt::Key_Escape);
    EXPECT_TRUE(session.shown.empty());
}

// First gives up twice and compares the whole table of places, then confirms and checks where the
// three apps went, in the file and in the sidebar.
TEST(SidebarMenus, DeletingAFolderSendsItsAppsBackToTheirGroupsOnlyWhenConfirmed)
{
    MenuHome home;
    MenuSession session(home);
    ASSERT_TRUE(session.show());
    const QString id = home.made[1].id; // a04 own, a05 competitor, a06 idea
    const QString key = QStringLiteral("folder ") + id;
    // A null folder would print as nothing, so it is shown as "-". The quotes around order are
    // needed because it is an SQL keyword. Sorted by id, the whole result can be compared as one
    // text.
    const QString placesQuery =
        QStringLiteral("SELECT id, ifnull(folder_id, '-'), \"order\" FROM d_b_app_items ORDER BY id");
    const QString before = home.sql(placesQuery);

    for (const bool escape : {true, false}) {
        ASSERT_NE(session.rightClick(key), nullptr);
        ASSERT_TRUE(session.pick(QStringLiteral("Delete folder")));
        ASSERT_NE(session.dialog(), nullptr);
        EXPECT_EQ(session.dialog()->dialog()->title(), QStringLiteral("Delete the folder Folder 2?"));
        EXPECT_EQ(session.dialog()->dialog()->panelWidth(), 420);
        auto *body = session.dialog()->findChild<QLabel *>(QStringLiteral("confirmBody"));
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(
            body->text().contains(QStringLiteral("The apps stay: they go back to My apps, Competitors and Ideas.")));
        if (escape) {
            saveShot(session.window.grab(), QStringLiteral("sidebar_delete_folder"));
            session.press(Qt::Key_Escape);
        } else {
            QTest::mouseClick(session.button("cancelButton"), Qt::LeftButton, {},
                              session.button("cancelButton")->rect().center());
        }
        EXPECT_EQ(session.dialog(), nullptr);
        session.settle();
        // The folder count and the places are checked apart: a delete that only emptied the
        // folder, or only dropped its row, would show in one of them.
        EXPECT_EQ(home.sql(QStringLiteral("SELECT count(*) FROM d_b_folder_items")), QStringLiteral("3"));
        EXPECT_EQ(home.sql(placesQuery), before);
    }

    ASSERT_NE(session.rightClick(key), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Delete folder")));
    PillButton *confirm = session.button("confirmButton");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("Delete"));
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    ASSERT_TRUE(spinUntil([&] {
        return home.sql(QStringLiteral("SELECT count(*) FROM d_b_folder_items WHERE id = '%1'").arg(id)) ==
            QStringLiteral("0");
    }));
    // Each at the end of its kind's group outside folders (a10, a11, a12 stand there).
    EXPECT_EQ(home.sql(QStringLiteral("SELECT id, ifnull(folder_id, '-'), \"order\" FROM d_b_app_items "
                                      "WHERE id IN ('a04', 'a05', 'a06') ORDER BY id")),
              QStringLiteral("a04|-|14\na05|-|12\na06|-|13"));
    // Nine apps in folders, three outside and the one without a store id: none was deleted with
    // the folder.
    EXPECT_EQ(home.sql(QStringLiteral("SELECT count(*) FROM d_b_app_items")), QStringLiteral("13"));
    ASSERT_TRUE(session.settle());
    const QStringList keys = session.panel()->shownKeys();
    EXPECT_FALSE(keys.contains(key));
    // The list is compared from the first group on, leaving out the folders above it. The rows
    // follow the orders just checked: 10, 13, 14 for the own apps.
    EXPECT_EQ(keys.mid(keys.indexOf(QStringLiteral("group mine"))),
              QStringList({"group mine", "app a10", "app a13", "app a04", "group competitor", "app a11", "app a05",
                           "group idea", "app a12", "app a06"}));
    EXPECT_TRUE(session.shown.empty());
}

// One session goes through all the actions in turn, so later steps build on earlier ones: a10 is a
// competitor from the first move on.
TEST(SidebarMenus, AppRowActionsMoveSwitchRenameAndRemove)
{
    MenuHome home;
    MenuSession session(home);
    ASSERT_TRUE(session.show());
    // Gives "kind|folder|order" with "-" for no folder. Section 0 is the kind, and section 1
    // onward is the place, as in "-|1".
    const auto place = [&](const char *id) {
        return home.sql(QStringLiteral("SELECT kind, ifnull(folder_id, '-'), \"order\" FROM d_b_app_items "
                                       "WHERE id = '%1'")
                            .arg(QString::fromLatin1(id)));
    };
    const QString folder1 = home.made[0].id;
    const QString kindOfA10 = place("a10").section(QLatin1Char('|'), 0, 0);

    // Own app to competitors: the end of that group, which is numbered anew (a11, a10).
    ASSERT_NE(session.rightClick(QStringLiteral("app a10")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Move to competitors")));
    // Waits for the kind to differ from the one read before the click, since that change shows the
    // write has landed.
    ASSERT_TRUE(spinUntil([&] { return place("a10").section(QLatin1Char('|'), 0, 0) != kindOfA10; }));
    // The group is counted from 0 again: a11 goes from 11 to 0 and a10 takes 1.
    EXPECT_EQ(place("a10").section(QLatin1Char('|'), 1), QStringLiteral("-|1"));
    ASSERT_TRUE(session.settle());
    const QStringList keys = session.panel()->shownKeys();
    EXPECT_EQ(keys.indexOf(QStringLiteral("app a10")), keys.indexOf(QStringLiteral("app a11")) + 1);

    // Into folder 1, after its three apps (0, 1, 2); then out of folders again.
    ASSERT_NE(session.rightClick(QStringLiteral("app a10")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Move to folder")));
    ASSERT_TRUE(session.pick(QStringLiteral("Folder 1")));
    // The folder's apps were stored with 1, 2 and 3. The 3 for a10 shows that they were numbered
    // anew from 0; counting on from the old numbers would have given 4.
    ASSERT_TRUE(spinUntil([&] { return place("a10").section(QLatin1Char('|'), 1) == folder1 + QStringLiteral("|3"); }));
    ASSERT_TRUE(session.settle());
    ASSERT_NE(session.rightClick(QStringLiteral("app a10")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Move to folder")));
    ASSERT_TRUE(session.pick(QStringLiteral("No folder")));
    // Leaving the folder keeps the new kind, so a10 goes back behind a11 among the competitors and
    // not to the own apps.
    ASSERT_TRUE(spinUntil([&] { return place("a10") == QStringLiteral("competitor|-|1"); }));
    ASSERT_TRUE(session.settle());

    // A new folder from the row: named, created, the app at its end.
    ASSERT_NE(session.rightClick(QStringLiteral("app a13")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Move to folder")));
    ASSERT_TRUE(session.pick(QStringLiteral("New folder…")));
    ASSERT_NE(session.dialog(), nullptr);
    EXPECT_EQ(session.dialog()->dialog()->title(), QStringLiteral("New folder"));
    EXPECT_EQ(session.field()->placeholderText(), QStringLiteral("Folder name"));
    EXPECT_EQ(session.button("confirmButton")->text(), QStringLiteral("Create"));
    // An empty field leaves the button off, as blanks do in the rename dialog.
    EXPECT_FALSE(session.button("confirmButton")->isEnabled());
    typeInto(session.field(), QStringLiteral("  Later  "));
    // The app shows in the new folder before the folders' change event comes.
    std::optional<bool> inFolderAtEvent;
    // Connected before Enter is pressed, or the event could pass unseen.
    QObject::connect(&home.folders, &FoldersRepository::changed, session.page, [&](const FolderChangeEvent &event) {
        // Only the first added event counts; later ones must not overwrite what was seen then.
        if (event.kind != ChangeKind::added || inFolderAtEvent)
            return;
        for (const TrackedApp &app : session.page->shell().apps.value())
            if (app.id == QStringLiteral("a13"))
                inFolderAtEvent = app.folderId == event.folders.front().id;
    });
    QTest::keyClick(session.field(), Qt::Key_Return);
    // The folder is found by its trimmed name, and its first app has order 0. Until the folder
    // exists the right side is just "|0", which place() cannot give because it writes "-" for no
    // folder.
    ASSERT_TRUE(spinUntil([&] {
        return place("a13").section(QLatin1Char('|'), 1) ==
            home.sql(QStringLiteral("SELECT id FROM d_b_folder_items WHERE name = 'Later'")) + QStringLiteral("|0");
    }));
    ASSERT_TRUE(session.settle());
    // An event that never came leaves the optional empty, and that fails here too.
    EXPECT_EQ(inFolderAtEvent, true);
    // The three folders from the start and the new one.
    EXPECT_EQ(session.panel()->shownKeys().filter(QStringLiteral("folder ")).size(), 4);

    // The idea's new name; its own name again writes nothing.
    ASSERT_NE(session.rightClick(QStringLiteral("app a12")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Rename…")));
    EXPECT_EQ(session.dialog()->dialog()->title(), QStringLiteral("Rename the idea"));
    EXPECT_EQ(session.field()->text(), QStringLiteral("App 12"));
    typeInto(session.field(), QStringLiteral(" Habit tracker "));
    QTest::keyClick(session.field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        return home.sql(QStringLiteral("SELECT name FROM d_b_app_items WHERE id = 'a12'")) ==
            QStringLiteral("Habit tracker");
    }));
    ASSERT_TRUE(session.settle());

    // Remove: Escape keeps the app, the confirmation removes it.
    ASSERT_NE(session.rightClick(QStringLiteral("app a11")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Remove…")));
    ASSERT_NE(session.dialog(), nullptr);
    EXPECT_EQ(session.dialog()->dialog()->title(), QStringLiteral("Remove App 11?"));
    session.press(Qt::Key_Escape);
    // Lets a delete that was wrongly started finish before the row is counted.
    session.settle();
    EXPECT_EQ(home.sql(QStringLiteral("SELECT count(*) FROM d_b_app_items WHERE id = 'a11'")), QStringLiteral("1"));
    ASSERT_NE(session.rightClick(QStringLiteral("app a11")), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Remove…")));
    PillButton *remove = session.button("confirmButton");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Remove"));
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
    ASSERT_TRUE(spinUntil([&] {
        return home.sql(QStringLiteral("SELECT count(*) FROM d_b_app_items WHERE id = 'a11'")) == QStringLiteral("0");
    }));
    // The row leaves once the sidebar has read the apps again, after the delete.
    ASSERT_TRUE(spinUntil([&] { return !session.panel()->shownKeys().contains(QStringLiteral("app a11")); }));
    ASSERT_TRUE(session.settle());
    EXPECT_TRUE(session.shown.empty());
}

// Triggers in the database make the writes fail, so the real error path runs from SQLite to the
// notice. Before and after each refusal the stored rows and the shown rows are compared.
TEST(SidebarMenus, RefusedWritesLeaveEveryRowAndShowOneNotice)
{
    MenuHome home;
    // RAISE(ABORT) fails the statement with this text, and the notice is later searched for it.
    // Each trigger has its own text, so a test can tell which write was refused.
    home.sql(QStringLiteral("CREATE TRIGGER refuseRename BEFORE UPDATE ON d_b_folder_items "
                            "BEGIN SELECT RAISE(ABORT, 'folder writes refused'); END;"));
    home.sql(QStringLiteral("CREATE TRIGGER refuseApps BEFORE UPDATE ON d_b_app_items "
                            "BEGIN SELECT RAISE(ABORT, 'app writes refused'); END;"));
    MenuSession session(home);
    ASSERT_TRUE(session.show());
    const QString id = home.made[0].id;
    const QString folderQuery = QStringLiteral("SELECT id, name, \"order\", folded FROM d_b_folder_items ORDER BY id");
    const QString folderBefore = home.sql(folderQuery);
    const QStringList shownBefore = session.panel()->shownKeys();

    // A folder or an idea given its own name back writes nothing: nothing to refuse.
    const std::pair<QString, QString> ownNames[] = {{QStringLiteral("folder ") + id, QStringLiteral("Folder 1")},
                                                    {QStringLiteral("app a12"), QStringLiteral("App 12")}};
    // With both triggers in place any update would be refused and raise a notice, so an empty
    // notice list proves that none was tried. The leading blanks show that the trimmed name is
    // what gets compared.
    for (const auto &[key, name] : ownNames) {
        ASSERT_NE(session.rightClick(key), nullptr);
        ASSERT_TRUE(session.pick(QStringLiteral("Rename…")));
        typeInto(session.field(), QStringLiteral("  ") + name);
        QTest::keyClick(session.field(), Qt::Key_Return);
        session.settle();
        // There is no condition to wait for when nothing should happen, so a late notice gets 50
        // ms to appear.
        spinUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(session.shown.empty());

    ASSERT_NE(session.rightClick(QStringLiteral("folder ") + id), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Rename…")));
    typeInto(session.field(), QStringLiteral("Refused"));
    QTest::keyClick(session.field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !session.shown.empty(); }));
    session.settle();
    // Exactly one: a failure reported both by the write and by the page would show up as two.
    ASSERT_EQ(session.shown.size(), 1u);
    EXPECT_EQ(session.shown.front().kind, NoticeKind::error);
    EXPECT_TRUE(session.shown.front().text.contains(QStringLiteral("folder writes refused")))
        << session.shown.front().text.toStdString();
    EXPECT_EQ(home.sql(folderQuery), folderBefore);
    EXPECT_EQ(session.panel()->shownKeys(), shownBefore);
    EXPECT_EQ(home.sql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    // A refused delete keeps the folder with its apps in it, and says so once.
    home.sql(QStringLiteral("CREATE TRIGGER refuseDelete BEFORE DELETE ON d_b_folder_items "
                            "BEGIN SELECT RAISE(ABORT, 'folder delete refused'); END;"));
    // Deleting a folder also updates its apps' places. With this trigger left in, those updates
    // would be refused too, and the refusal of the delete itself could not be tested alone.
    home.sql(QStringLiteral("DROP TRIGGER refuseApps"));
    const QString placesQuery =
        QStringLiteral("SELECT id, kind, ifnull(folder_id, '-'), \"order\" FROM d_b_app_items ORDER BY id");
    const QString placesBefore = home.sql(placesQuery);
    // Drops the rename's notice so that the count below is the delete's alone.
    session.shown.clear();
    ASSERT_NE(session.rightClick(QStringLiteral("folder ") + id), nullptr);
    ASSERT_TRUE(session.pick(QStringLiteral("Delete folder")));
    QTest::mouseClick(session.button("confirmButton"), Qt::LeftButton, {},
                      session.button("confirmButton")->rect().center());
    ASSERT_TRUE(spinUntil([&] { return !session.shown.empty(); }));
    session.settle();
    spinUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_EQ(session.shown.size(), 1u);
    EXPECT_TRUE(session.shown.front().text.contains(QStringLiteral("folder delete refused")))
        << session.shown.front().text.toStdString();
    // The apps' new places must not outlive the failed delete: either the folder goes and its apps
    // move, or nothing changes.
    EXPECT_EQ(home.sql(placesQuery), placesBefore);
    EXPECT_EQ(home.sql(folderQuery), folderBefore);
    EXPECT_EQ(session.panel()->shownKeys(), shownBefore);
    EXPECT_EQ(home.sql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// Folds by a click that is stored, then unfolds with the write refused. The page shows each change
// before the file has it, so the second half checks that the shown state returns to the stored
// one.
TEST(SidebarMenus, ClickingAFolderFoldsItAtOnceAndARefusalBringsBackTheStoredFold)
{
    MenuHome home;
    MenuSession session(home);
    ASSERT_TRUE(session.show());
    ShellController &shell = session.page->shell();
    // A copy, because the list in the controller changes with every toggle; only its id is used
    // afterwards.
    const FolderRecord folder = shell.folders.value().front();
    const QString folded = QStringLiteral("SELECT folded FROM d_b_folder_items WHERE id = '%1'").arg(folder.id);
    ASSERT_TRUE(session.panel()->shownKeys().contains(QStringLiteral("app a01")));

    // A click on the folder's row folds it.
    QWidget *row = session.panel()->rowOf(QStringLiteral("folder ") + folder.id);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(session.panel()->list(), Qt::LeftButton, {}, row->geometry().center());
    // No event loop runs between the click and this check, so the change can only come from the
    // click itself.
    EXPECT_TRUE(shell.folders.value().front().folded); // before the write is back
    EXPECT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("app a01")));
    ASSERT_TRUE(spinUntil([&] { return home.sql(folded) == QStringLiteral("1"); }));
    // The first write has to be finished before the trigger below exists, or the rest of its work
    // could meet the refusal as well.
    ASSERT_TRUE(session.settle());

    home.sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON d_b_folder_items "
                            "BEGIN SELECT RAISE(ABORT, 'fold refused'); END;"));
    // Called on the controller with the record as it stands now, folded, so the toggle asks for
    // unfolded.
    shell.toggleFolderFolded(shell.folders.value().front());
    // The unfolded state shows at once, although the write behind it is going to fail.
    EXPECT_FALSE(shell.folders.value().front().folded);
    ASSERT_TRUE(spinUntil([&] { return !session.shown.empty(); }));
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(session.shown.size(), 1u);
    // Back to folded after the refusal, which matches the 1 that the file kept all along; the
    // folder's apps are hidden again with it.
    EXPECT_TRUE(shell.folders.value().front().folded);
    EXPECT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("app a01")));
    EXPECT_EQ(home.sql(folded), QStringLiteral("1"));
}

} // namespace
} // namespace quorvel
