#pragma once

class QWidget;

namespace quorvel {

class ServiceContainer;
struct ServiceSeeds;
class WorkspaceController;
struct ChartsServices;
struct RivalChartsServices;

// The charts tab's rows of the services: the controller of an open app's tab and whether
// an app's standings can be had.
void addChartsTabRows(ServiceSeeds &seeds);

// What a charts tab's controller reads and starts, from the services.
ChartsServices chartsServicesOf(ServiceContainer &services);

// What the app's standings beside its competitors' are read by, from the services.
RivalChartsServices rivalChartsServicesOf(ServiceContainer &services);

// The charts tab of the workspace, its controller made by the services.
QWidget *makeChartsPage(ServiceContainer &services, WorkspaceController &workspace);

} // namespace quorvel
