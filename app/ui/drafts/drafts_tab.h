#pragma once
// The drafts tab of a workspace: the page with its controller from the services, the
// pieces it places and what its buttons and cards start.
#include <QWidget>

namespace quorvel {

class ServiceContainer;
class WorkspaceController;

// Makes the drafts tab of the workspace (a DraftsPage) with its controller.
QWidget *makeDraftsPage(ServiceContainer &services, WorkspaceController &workspace);

} // namespace quorvel
