#pragma once

#include "app/core/services/service_container.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <QJsonDocument>

#include <nlohmann/json.hpp>
#include <QStringList>

#include <deque>
#include <memory>

namespace quorvel {
class DesktopShell;
struct ServiceSeeds;
} // namespace quorvel

namespace quorvel::test {

// The chooser of the tests: hands out the folders queued, then none (a cancel); counts
// how often it was asked.
class QueuedFolderChooser : public FileChooserService
{
public:
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *context, QString title) override;

    std::deque<QString> folders;
    QStringList titles;
};

// A fresh home with no module yet and the app's real services over it, the settings
// screens' rows and a queued chooser among them. The fake store runs on 127.0.0.1 and
// the store module's "storeUrl" setting already names it.
class SettingsHome
{
public:
    // The settings file as written before the services start can be edited by hand.
    using FileEdit = std::function<void(nlohmann::ordered_json &settings)>;
    // With a shell the services run as under the desktop runner (the shell is the app's
    // until the home goes); `addRows` adds more of the app's rows to the services.
    explicit SettingsHome(FileEdit edit = {}, DesktopShell *shell = nullptr,
                          std::function<void(ServiceSeeds &)> addRows = {});
    ~SettingsHome();

    bool isReady() const { return m_store.isRunning() && m_container; }
    ServiceContainer &container() { return *m_container; }
    std::shared_ptr<ServiceContainer> sharedContainer() const { return m_container; }
    QueuedFolderChooser &chooser() { return *m_chooser; }
    FakeStore &store() { return m_store; }
    QString path() const { return m_home.path(); }
    QString settingsFile() const { return m_home.filePath("settings.json"); }
    // jq's answer to the filter over settings.json, trimmed; the error text when it fails.
    QString jq(const QString &filter) const;

private:
    ScopedHome m_home;
    FakeStore m_store;
    std::shared_ptr<QueuedFolderChooser> m_chooser = std::make_shared<QueuedFolderChooser>();
    std::shared_ptr<ServiceContainer> m_container;
    bool m_withShell = false;
};

} // namespace quorvel::test
