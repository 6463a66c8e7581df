#pragma once

// "Add a module from a folder…": the folder is asked for with the file chooser of the
// services; a picked one is added as a module and the outcome is told in a notice.

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvel {

class ServiceContainer;

// Nothing happens when the chooser is cancelled. A folder that is no module, or a module
// added already, is told in a long plain notice with its text; any other failure in an
// error notice. The settings are unchanged in every failure.
// The services are the page's: a layer over the window stands outside the root that holds them.
QCoro::Task<void> addModuleFromFolderDialog(QWidget *context, ServiceContainer &services);

} // namespace quorvel
