#pragma once
// The settings' "Data" section: a backup of everything into one file, and the restore of
// one, which builds the app's services anew over the restored data.
#include "app/ui/settings_page/settings_section_registry.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

namespace quorvel {

class ServiceContainer;

SettingsSection dataSettingsSection(const SettingsPageContext &context);

// "Save a copy…": the chooser, then the save with its share done and a stop button; the
// outcome in a notice.
QCoro::Task<void> saveBackup(QPointer<QWidget> screen, ServiceContainer *services);

} // namespace quorvel
