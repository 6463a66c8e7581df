#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/db/find_app_form.h"
#include "app/core/settings/app_settings.h"

namespace quorvel {

class SettingsController;

// The find-an-app form while a dialog shows it: the form's state, whether it is open,
// and a watch on the settings that keeps an open form on a store that can be searched.
// One is made for each opening; disposing it (or deleting it) ends the watch.
class FindAppFormController : public FindAppForm
{
    Q_OBJECT
public:
    FindAppFormController(StoreSearchServices services, SettingsController &settings,
                          QString marketCode = QStringLiteral("us"), QObject *parent = nullptr);
    ~FindAppFormController() override;

    // Set by the dialog while it is shown.
    bool formOpen = false;

    void dispose();
    bool isDisposed() const { return m_registry.isDisposed(); }

private:
    void followSettings(const AppSettings &settings);

    DisposablesRegistry m_registry;
};

} // namespace quorvel
