#pragma once
// The root's page "/": the frame over the one shell controller and the one chat
// controller, with the sidebar panel, the rail, the workspace area and the chat's place.
#include "app/ui/shell/shell_frame.h"

#include <functional>
#include <memory>

namespace quorvel {

class ChatController;
class FrameSettings;
class ShellController;
class WorkspaceControllerKeeper;

struct ShellPageParts
{
    std::shared_ptr<ShellController> shell;
    std::shared_ptr<ChatController> chat;
    std::function<void()> addApp; // none until adding apps has its screens
    std::function<void()> openSettings; // none: the settings page at its first section
    // The app pages' controllers, kept across the pages made anew; none: the page's own.
    std::shared_ptr<WorkspaceControllerKeeper> workspaces;
};

// The frame over the two controllers; they go when their last holder does (the route's
// maker holds them across the pages it makes).
class ShellPage : public ShellFrame
{
    Q_OBJECT
public:
    static ShellPage *build(ShellPageParts parts, QWidget *parent = nullptr);
    ~ShellPage() override;

    ShellController &shell() const { return *m_parts.shell; }
    ChatController &chat() const { return *m_parts.chat; }

private:
    ShellPage(ShellPageParts parts, FrameSettings *settings, ShellFramePieces pieces, QWidget *parent);
    ShellPageParts m_parts;
};

// The shell controller of the page at or above the widget, or null.
ShellController *shellControllerOf(const QWidget *widget);

} // namespace quorvel

namespace quorvel {

class ServiceContainer;

// The route "/" as the root shows it: a maker of shell pages over the container's shell and
// chat controllers, resolved once and held by the maker. The root makes a page anew after
// each change of language; each reads the same controllers, so the search text, the open
// app and the widths stay. Empty (and a log line) while the container cannot make them;
// the route then stays empty. `addApp`, given the page, is the add menu's and the rail's
// entry for adding an app; without it that entry is off.
std::function<QWidget *()> makeShellRoute(ServiceContainer &container, std::function<void(QWidget *page)> addApp = {});

} // namespace quorvel
