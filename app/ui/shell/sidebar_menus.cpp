/*
 * Builds the entries of the sidebar's menus, shows them from coroutines and turns the picked value
 * into a controller call or the start of a dialog flow. The entry builders and the handlers meet
 * in the strings of sidebar_choice alone, so a new value does nothing until the handler of its
 * menu tests for it. Each menu coroutine waits for the choice and then checks that its widget
 * still exists, because the window can change while a menu is open. The add button at the end is a
 * MenuButton that shares its entries and its handler with showAddMenuUnder.
 */
#include "app/ui/shell/sidebar_menus.h"

#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/focus_halo_border.h"
#include "app/ui/core/glass_look.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/link_idea_flow.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/idea_flows.h"
#include "app/ui/shell/sidebar_dialogs.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QHBoxLayout>
#include <QPointer>

namespace quorvel {

namespace {

// A folder's name in the move menu.
constexpr int folderNameWidth = 220;

// Takes the icon third, though MenuEntry holds it last, so that the usual entry can leave out the
// state, the hint and the divider.
MenuEntry entry(QString text, QString value, std::optional<AppIcon> icon = std::nullopt, bool enabled = true,
                QString hint = {}, bool dividerBefore = false)
{
    return MenuEntry{std::move(text), std::move(value), enabled, std::move(hint), dividerBefore, icon};
}

// Line breaks become spaces before the name is measured, so it stays one line of text. A name
// wider than folderNameWidth ends in an ellipsis; a shorter one comes back whole.
QString folderLine(const QString &name)
{
    QString line = name;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(LogicalFont(13, 500).font()).elidedText(line, Qt::ElideRight, folderNameWidth);
}

// The folder is taken by value: the coroutine outlives the call that started it, and a reference
// could dangle by the time an entry is picked.
QCoro::Task<void> showFolderMenu(QWidget *context, ShellController *shell, FolderRecord folder, MenuAnchor anchor)
{
    // Becomes null if the widget is destroyed while the menu is open; the check after the wait
    // depends on it.
    QPointer<QWidget> at(context);
    auto showing = showMenuAt(context, folderMenuEntries(texts::uiTextsOf(context)), anchor);
    const std::optional<QVariant> chosen = co_await showing;
    if (!chosen || !at)
        co_return;
    if (chosen->toString() == sidebar_choice::rename)
        renameFolderFlow(at, shell, folder);
    else if (chosen->toString() == sidebar_choice::remove)
        deleteFolderFlow(at, shell, folder);
}

QCoro::Task<void> showMoveMenu(QWidget *context, ShellController *shell, AppRow row, MenuAnchor anchor)
{
    QPointer<QWidget> at(context);
    QPointer<ShellController> controller(shell);
    auto showing = showMenuAt(context, moveMenuEntries(texts::uiTextsOf(context), row, shell->folders.value()), anchor);
    const std::optional<QVariant> chosen = co_await showing;
    if (!chosen || !at || !controller)
        co_return;
    const QString value = chosen->toString();
    // The folder's id travels inside the value: for the id "42" the entry holds "folder 42", and
    // cutting the prefix's 7 characters gives "42" back. No fixed value starts with "folder " and
    // its space, so the prefix test can't catch one of them.
    if (value == sidebar_choice::newFolder)
        createFolderFlow(at, controller, row.app);
    else if (value == sidebar_choice::outOfFolders)
        controller->moveAppToFolder(row.app, std::nullopt);
    else if (value.startsWith(sidebar_choice::folderPrefix))
        controller->moveAppToFolder(row.app, value.mid(sidebar_choice::folderPrefix.size()));
}

QCoro::Task<void> showAppMenu(QWidget *context, ShellController *shell, AppRow row, MenuAnchor anchor)
{
    QPointer<QWidget> at(context);
    QPointer<ShellController> controller(shell);
    auto showing = showMenuAt(context, appMenuEntries(texts::uiTextsOf(context), row.app), anchor);
    const std::optional<QVariant> chosen = co_await showing;
    if (!chosen || !at || !controller)
        co_return;
    const QString value = chosen->toString();
    // The second menu opens at the same anchor and is not awaited. A QCoro task starts at once and
    // runs on after its Task object is dropped, so this coroutine ends while the move menu is
    // still open.
    if (value == sidebar_choice::move)
        showMoveMenu(at, controller, row, anchor);
    else if (value == sidebar_choice::switchKind)
        controller->switchAppKind(row.app);
    else if (value == sidebar_choice::rename)
        renameIdeaFlow(at, controller, row.app);
    else if (value == sidebar_choice::link)
        linkIdeaFlow(at, controller, row.app);
    else if (value == sidebar_choice::remove)
        removeAppFlow(at, controller, row.app);
    else if (value == sidebar_choice::newIdeaFromApp)
        newIdeaFromAppFlow(at, controller, row.app);
}

} // namespace

QList<MenuEntry> folderMenuEntries(const texts::Translations &texts)
{
    return {entry(texts.shell().renameFolder(), sidebar_choice::rename, AppIcon::edit),
            entry(texts.shell().deleteFolder(), sidebar_choice::remove, AppIcon::remove, true, {}, true)};
}

QList<MenuEntry> appMenuEntries(const texts::Translations &texts, const TrackedApp &app)
{
    const bool idea = app.kind == EAppKind::idea;
    QList<MenuEntry> entries{entry(texts.shell().moveToFolder(), sidebar_choice::move, AppIcon::moveToFolder)};
    // Switching goes between mine and competitor, so an idea gets no such entry, and the text
    // names the side the app would go to.
    if (!idea)
        entries << entry(app.kind == EAppKind::mine ? texts.shell().moveToCompetitors() : texts.shell().moveToMine(),
                         sidebar_choice::switchKind, AppIcon::swapKind);
    if (idea) {
        entries << entry(texts.ideas().directionsTitle(), sidebar_choice::directions, AppIcon::lightBulb, false,
                         texts.shell().directionsLater());
        entries << entry(texts.ideas().renameMenu(), sidebar_choice::rename, AppIcon::edit);
        entries << entry(texts.ideas().linkMenu(), sidebar_choice::link, AppIcon::link);
    }
    // A missing store id and an empty one count the same. The test stands outside the idea branch,
    // so an idea that has a store id gets this entry too.
    if (app.storeId && !app.storeId->isEmpty())
        entries << entry(texts.ideas().fromAppMenu(), sidebar_choice::newIdeaFromApp, AppIcon::lightBulb);
    entries << entry(texts.shell().removeMenu(), sidebar_choice::remove, AppIcon::remove, true, {}, true);
    return entries;
}

QList<MenuEntry> moveMenuEntries(const texts::Translations &texts, const AppRow &row,
                                 const std::vector<FolderRecord> &folders)
{
    QList<MenuEntry> entries;
    // The app's own folder is listed but off. For an app outside folders the empty optional
    // differs from every id, so all the folders stay on.
    for (const FolderRecord &folder : folders)
        entries << entry(folderLine(folder.name), sidebar_choice::folderPrefix + folder.id, std::nullopt,
                         row.group.folderId != folder.id);
    if (row.group.folderId)
        entries << entry(texts.shell().noFolder(), sidebar_choice::outOfFolders);
    // The divider is decided before this entry joins the list: with no folders and an app outside
    // them, the new folder entry stands alone and has no line above it.
    entries << entry(texts.shell().newFolderMenu(), sidebar_choice::newFolder, AppIcon::newFolder, true, {},
                     !entries.isEmpty());
    return entries;
}

QList<MenuEntry> addMenuEntries(const texts::Translations &texts, bool canAddApps)
{
    return {entry(texts.shell().addAppMenu(), sidebar_choice::addApp, AppIcon::addBox, canAddApps,
                  canAddApps ? QString() : texts.shell().addAppLater()),
            entry(texts.shell().newIdeaMenu(), sidebar_choice::addIdea, AppIcon::lightBulb),
            entry(texts.shell().newFolderMenu(), sidebar_choice::newFolder, AppIcon::newFolder)};
}

// Gives a rectangle of 1 by 1 at the point, in the coordinates of the overlay's window. A null
// context leaves the overlay null, so the visibility tests are reached only with a real widget.
std::optional<MenuAnchor> menuAnchorAt(QWidget *context, QPoint globalPosition)
{
    AppOverlay *overlay = context ? AppOverlay::of(context) : nullptr;
    if (!overlay || !context->isVisible() || !overlay->window()->isVisible())
        return std::nullopt;
    const QPoint point = overlay->window()->mapFromGlobal(globalPosition);
    return MenuAnchor::ofRect(QRect(point, QSize(1, 1)), overlay->area().size());
}

QCoro::Task<void> showSidebarRowMenu(QWidget *context, ShellController *shell, SidebarRow row, MenuAnchor anchor)
{
    if (!context || !shell)
        co_return;
    // The pointer leads into the coroutine's own copy of the row, which lives until the awaited
    // menu is done.
    if (const auto *app = std::get_if<AppRow>(&row)) {
        auto showing = showAppMenu(context, shell, *app, anchor);
        co_await showing;
    } else if (const auto *folder = std::get_if<FolderRow>(&row)) {
        auto showing = showFolderMenu(context, shell, folder->folder, anchor);
        co_await showing;
    }
}

QCoro::Task<void> showAddMenuUnder(QWidget *button, ShellController *shell, std::function<void()> addApp)
{
    AppOverlay *overlay = button ? AppOverlay::of(button) : nullptr;
    if (!overlay || !button->isVisible())
        co_return;
    QPointer<QWidget> at(button);
    // The button's box goes into window coordinates, the same space menuAnchorAt uses for its
    // point.
    const QRect box(button->mapTo(overlay->window(), QPoint(0, 0)), button->size());
    auto showing = showMenuAt(button, addMenuEntries(texts::uiTextsOf(button), bool(addApp)),
                              MenuAnchor::ofRect(box, overlay->area().size()));
    const std::optional<QVariant> chosen = co_await showing;
    if (chosen && at)
        runAddChoice(at, shell, *chosen, addApp);
}

// Both the rail's menu and SidebarAddButton end here, so they start the same things. Calling an
// empty std::function throws, hence the test of addApp; without an action that choice matches no
// branch and does nothing.
void runAddChoice(QWidget *context, ShellController *shell, const QVariant &choice, const std::function<void()> &addApp)
{
    const QString value = choice.toString();
    if (value == sidebar_choice::addApp && addApp)
        addApp();
    else if (value == sidebar_choice::addIdea)
        addAppFlow(context, shell, AddIdeaOptions{});
    else if (value == sidebar_choice::newFolder)
        createFolderFlow(context, shell);
}

namespace {
constexpr double addInsetLeft = 8;
constexpr double addInsetRight = 10;
constexpr double addIconSide = 16;
constexpr double addIconGap = 4;

// Made at the first call and shared by sizeHint and paintEvent. Both need the same font, or the
// label would no longer fit the width reserved for it.
const LogicalFont &addLabelFont()
{
    static const LogicalFont font(13, 500);
    return font;
}
} // namespace

// The entries are made anew when the first lambda runs, but whether apps can be added is fixed
// here, as is the label. The hint's texts are looked up through the parent because the base, and
// so this widget, is not built yet when its arguments are worked out.
SidebarAddButton::SidebarAddButton(ShellController *shell, std::function<void()> addApp, QWidget *parent)
    : MenuButton(
          nullptr, [this, canAdd = bool(addApp)] { return addMenuEntries(texts::uiTextsOf(this), canAdd); },
          [this, shell, addApp](const QVariant &choice) { runAddChoice(this, shell, choice, addApp); }, {},
          texts::uiTextsOf(parent).shell().addMenuHint(), parent)
    , m_label(texts::uiTextsOf(parent).shell().addMenu())
{
    setObjectName(QStringLiteral("addMenu"));
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF SidebarAddButton::iconRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.left() + addInsetLeft, box.center().y() - addIconSide / 2, addIconSide, addIconSide);
}

// The width is 38 plus the label: a label of 24.3 gives 62.3, rounded up to 63 so that the text is
// not cut, and then a halo margin on both sides. A font 15 high gives way to the icon's 16, which
// makes the height 32 before the margins.
QSize SidebarAddButton::sizeHint() const
{
    const LogicalFont &font = addLabelFont();
    const double width =
        addInsetLeft + addIconSide + addIconGap + font.horizontalAdvance(m_label, this) + addInsetRight;
    const double height = std::max(font.height(this), addIconSide) + 16;
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(std::ceil(height)) + 2 * haloMargin);
}

// Painted from the back to the front: fill, glass border, hover layers, plus and label, then the
// focus halo over them all.
void SidebarAddButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const QPainterPath shape = boxShape().path(box);
    // The search field's ground beside it: the plain fill, and the glass border in glass.
    painter.fillPath(shape, paletteFill(this));
    if (const GlassLook *look = themeLookOf(this))
        paintOutline(painter, box, {look->glassBorder, 1, true}, cornerRadius);
    paintHoverLayers(painter, shape);
    const QRectF icon = iconRect();
    paintIcon(painter, AppIcon::plus, icon, paletteText(this));
    const LogicalFont &font = addLabelFont();
    painter.setPen(paletteText(this));
    // drawText takes the baseline, not the top. With the box's centre at 20, an ascent of 12 and a
    // height of 16, the line's top is 12 and its baseline 24.
    font.drawText(painter,
                  QPointF(icon.right() + addIconGap, box.center().y() + font.ascent(this) - font.height(this) / 2),
                  m_label);
    paintFocusHalo(painter);
}

} // namespace quorvel
