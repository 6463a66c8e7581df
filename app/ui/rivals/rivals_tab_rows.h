#pragma once

class QWidget;

namespace quorvel {

class ServiceContainer;
struct ServiceSeeds;
class WorkspaceController;

// The competitors tab's row of the services: the controller of an open app's tab.
void addRivalsTabRows(ServiceSeeds &seeds);

// The competitors tab of the workspace, its controller made by the services.
QWidget *makeRivalsPage(ServiceContainer &services, WorkspaceController &workspace);

} // namespace quorvel
