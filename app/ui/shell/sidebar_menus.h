#pragma once
// The menus of the sidebar: a folder row's, an app row's (with its move-to-folder menu)
// and the add button's, their entries, and what a picked entry starts. Entries whose
// screens this version lacks stay in the menu, off, their hint saying what is missing.
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/shell/sidebar_rows.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

namespace texts {
class Translations;
}

class ShellController;

// The values of the entries.
namespace sidebar_choice {
inline const QString rename = QStringLiteral("rename");
inline const QString remove = QStringLiteral("remove");
inline const QString move = QStringLiteral("move");
inline const QString switchKind = QStringLiteral("switchKind");
inline const QString directions = QStringLiteral("directions");
inline const QString link = QStringLiteral("link");
inline const QString newIdeaFromApp = QStringLiteral("newIdeaFromApp");
inline const QString outOfFolders = QStringLiteral("outOfFolders");
inline const QString newFolder = QStringLiteral("newFolder");
inline const QString addApp = QStringLiteral("addApp");
inline const QString addIdea = QStringLiteral("addIdea");
// A folder of the move menu: this, a space and the folder's id.
inline const QString folderPrefix = QStringLiteral("folder ");
} // namespace sidebar_choice

QList<MenuEntry> folderMenuEntries(const texts::Translations &texts);
QList<MenuEntry> appMenuEntries(const texts::Translations &texts, const TrackedApp &app);
// Every folder (the app's own off), out of folders when it is in one, a new folder.
QList<MenuEntry> moveMenuEntries(const texts::Translations &texts, const AppRow &row,
                                 const std::vector<FolderRecord> &folders);
// Adding an app is on only with an action for it.
QList<MenuEntry> addMenuEntries(const texts::Translations &texts, bool canAddApps);

// A menu's anchor at a point of the screen, in the context's window; none while the
// context is not shown.
std::optional<MenuAnchor> menuAnchorAt(QWidget *context, QPoint globalPosition);

// The row's menu at the point, and what its entries start; a group row has none.
QCoro::Task<void> showSidebarRowMenu(QWidget *context, ShellController *shell, SidebarRow row, MenuAnchor anchor);
// The add menu under the widget (the folded rail's plus button), and what it starts.
QCoro::Task<void> showAddMenuUnder(QWidget *button, ShellController *shell, std::function<void()> addApp);
// What an entry of the add menu starts.
void runAddChoice(QWidget *context, ShellController *shell, const QVariant &choice,
                  const std::function<void()> &addApp);

// The search row's add button: a plus and "Add" on the search field's ground, opening the
// add menu under itself.
class SidebarAddButton : public MenuButton
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10; // the search field's

    SidebarAddButton(ShellController *shell, std::function<void()> addApp, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    // Where the plus is drawn, in the button's coordinates.
    QRectF iconRect() const;
    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(cornerRadius); }
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

} // namespace quorvel
