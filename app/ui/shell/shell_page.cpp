/*
 * Describes the shell's page as a set of maker functions and hands them to the frame. The makers
 * share the two controllers, one FrameSettings and a pointer to the page that is filled in last,
 * so their actions reach the page only while it exists. makeShellRoute resolves the controllers
 * once and returns a function that builds another page over them at each call. On destruction a
 * page deletes its widgets while it still holds the controllers.
 */
#include "app/ui/shell/shell_page.h"

#include "app/core/controllers/chat_controller.h"
#include "app/core/services/service_container.h"
#include "app/texts/translations.h"
#include "app/ui/chat/chat_panel.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/chat_toggle_button.h"
#include "app/ui/shell/folded_rail.h"
#include "app/ui/shell/frame_settings.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_panel.h"
#include "app/ui/shell/workspace_area.h"
#include "app/ui/shell/workspace_page_controller.h"

#include "platform/diagnostics/log.h"

#include <exception>

namespace quorvel {

ShellPage *ShellPage::build(ShellPageParts parts, QWidget *parent)
{
    // Plain pointers are taken now because parts is moved into the page at the end of this
    // function. The makers can use them since the page's m_parts then holds both controllers.
    ShellController *shell = parts.shell.get();
    ChatController *chat = parts.chat.get();
    auto *settings = new FrameSettings(shell, chat);
    // The page does not exist yet while its pieces are described.
    auto page = std::make_shared<QPointer<ShellPage>>();
    ShellFramePieces pieces;
    // The settings page over the window, at its first section, unless the caller opens its own.
    const std::function<void()> openSettings = parts.openSettings ? parts.openSettings : [page] {
        if (*page)
            openSettingsAt(*page);
    };
    const auto addApp = parts.addApp;
    pieces.makeSidebarPanel = [page, settings, shell, openSettings, addApp](SidebarPlace place,
                                                                            QWidget *parent) -> QWidget * {
        SidebarPanel::Actions actions;
        if (place == SidebarPlace::drawer) {
            // In the drawer, toggle and closeDrawer are one action. In the other place toggle
            // folds the sidebar through the settings, and closeDrawer keeps its default.
            actions.toggle = [page] {
                if (*page)
                    (*page)->closeDrawer();
            };
            actions.closeDrawer = actions.toggle;
        } else {
            actions.toggle = [settings] { settings->toggleSidebarFolded(); };
        }
        actions.openSettings = openSettings;
        actions.addApp = addApp;
        return new SidebarPanel(shell, actions, parent);
    };
    pieces.makeFoldedRail = [settings, shell, openSettings, addApp](QWidget *parent) -> QWidget * {
        return new FoldedRail(
            shell, FoldedRail::Actions{[settings] { settings->toggleSidebarFolded(); }, addApp, openSettings}, parent);
    };
    std::shared_ptr<WorkspaceControllerKeeper> keeper = parts.workspaces;
    if (!keeper) {
        // The keeper may outlive this page, so its callback shares ownership of the controller
        // instead of using the plain pointer above.
        const std::shared_ptr<ShellController> held = parts.shell;
        keeper = std::make_shared<WorkspaceControllerKeeper>([held] { return held->recentAppIds.value(); });
    }
    pieces.makeWorkspace = [shell, addApp, keeper](QWidget *parent) -> QWidget * {
        // The workspace gets the addresses of the controller's own fields, not copies, so the
        // controller must outlive it. The lookup walks the current app list at each call and gives
        // a copy of the match, or none for an unknown id.
        WorkspaceSources sources{&shell->loading, &shell->openAppId, &shell->recentAppIds,
                                 [shell](const QString &id) -> std::optional<TrackedApp> {
                                     for (const TrackedApp &app : shell->apps.value())
                                         if (app.id == id)
                                             return app;
                                     return std::nullopt;
                                 },
                                 &shell->apps};
        // Each opening gets its controller from the services; the page holds it, the
        // keeper keeps it for a page made again.
        auto *area = new WorkspaceArea(sources, workspacePageMaker(keeper), addApp, parent);
        followPageActivity(*area);
        followNarrowWindow(*area);
        return area;
    };
    pieces.makeChatPanel = [chat](QWidget *parent) -> QWidget * {
        ChatPanelActions actions;
        actions.openAiSettings = [](QWidget *context) { openSettingsAt(context, ESettingsSection::ai); };
        actions.openLink = [](const QUrl &url) { urlOpener()(url); };
        return new ChatPanel(chat, actions, parent);
    };
    pieces.makeChatToggle = [chat](QWidget *parent) -> QWidget * { return new ChatToggleButton(chat, parent); };
    *page = new ShellPage(std::move(parts), settings, std::move(pieces), parent);
    return *page;
}

ShellPage::ShellPage(ShellPageParts parts, FrameSettings *settings, ShellFramePieces pieces, QWidget *parent)
    : ShellFrame(settings, std::move(pieces), parent)
    , m_parts(std::move(parts))
{
    // build makes the settings without a parent because there is no page yet; from here the page
    // owns them.
    settings->setParent(this);
}

ShellPage::~ShellPage()
{
    // The pieces go before the controllers they read, which may go with this page.
    const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Left to QWidget, the children would be deleted after m_parts is gone. Direct children are
    // enough: each takes its own descendants along, and a recursive list would hold pointers
    // already freed by deleting their parents.
    qDeleteAll(children);
}

ShellController *shellControllerOf(const QWidget *widget)
{
    // The walk starts at the widget itself, so a page gives its own controller. A null widget
    // skips the loop and gives null.
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (auto *page = qobject_cast<const ShellPage *>(at))
            return &page->shell();
    }
    return nullptr;
}

std::function<QWidget *()> makeShellRoute(ServiceContainer &container, std::function<void(QWidget *page)> addApp)
{
    ShellPageParts parts;
    // Both controllers are needed: if the second cannot be made, the first is released with parts
    // on return and the caller gets an empty function.
    try {
        parts.shell = container.make<ShellController>();
        parts.chat = container.make<ChatController>();
    } catch (const std::exception &error) {
        logEvent("Shell", std::string("The shell cannot start yet: ") + error.what());
        return {};
    }
    // The pages made after a change of language take the controllers of the pages before.
    const std::shared_ptr<ShellController> shell = parts.shell;
    parts.workspaces = std::make_shared<WorkspaceControllerKeeper>([shell] { return shell->recentAppIds.value(); });
    return [parts, addApp] {
        // Each call changes its own copy, because addApp is bound to the page made by that call.
        // The stored parts stay as they were for the next page.
        ShellPageParts pageParts = parts;
        auto page = std::make_shared<QPointer<ShellPage>>();
        if (addApp)
            pageParts.addApp = [page, addApp] {
                if (*page)
                    addApp(*page);
            };
        *page = ShellPage::build(std::move(pageParts));
        return *page;
    };
}

} // namespace quorvel
