/*
 * Gives settings tests a running set of services over a settings file and a test store. The
 * constructor writes the file with the store's address and sets the store's answers before it
 * registers the services; the destructor disposes of them. If the store is not running, the
 * constructor stops early and leaves no container, which the destructor allows for.
 */
#include "tests/app/ui/settings/settings_home.h"

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/ui/settings/settings_screen_rows.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/support/await_task.h"

#include <QFile>
#include <QProcess>

namespace quorvel::test {

QCoro::Task<std::optional<QString>> QueuedFolderChooser::pickFolder(QWidget *, QString title)
{
    titles.append(title);
    // An empty queue answers like a cancelled dialog; the title is recorded either way.
    if (folders.empty())
        co_return std::nullopt;
    QString folder = folders.front();
    folders.pop_front();
    co_return folder;
}

SettingsHome::SettingsHome(FileEdit edit, DesktopShell *shell, std::function<void(ServiceSeeds &)> addRows)
    : m_withShell(shell != nullptr)
{
    if (!m_store.isRunning())
        return;
    setDesktopShell(shell);
    AppSettings settings;
    ModuleSetting storeUrl;
    storeUrl.key = "storeUrl";
    settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), m_store.address()}};
    QFile file(m_home.filePath("settings.json"));
    file.open(QIODevice::WriteOnly);
    nlohmann::ordered_json json = settingsToJson(settings);
    // The edit works on the finished JSON, so it can also write values that AppSettings could not
    // hold.
    if (edit)
        edit(json);
    file.write(QByteArray::fromStdString(json.dump()));
    file.close();
    m_store.setAnswers(QJsonObject{{"apps", storeAppsOfEachStore()}});

    ServiceSeeds seeds = storeHomeSeeds();
    addSettingsScreenRows(seeds);
    addKeywordNumberRows(seeds); // the formula save and the forgetting of numbers
    addKeywordTableRows(seeds); // the formula editor's check
    seeds.areaRows[15] = [chooser = m_chooser](ServiceContainer &c) { c.add<FileChooserService>(chooser); };
    if (addRows)
        addRows(seeds);
    m_container = awaitTask(registerServices(std::move(seeds)));
}

SettingsHome::~SettingsHome()
{
    if (m_container && !m_container->isDisposed())
        awaitTask(m_container->disposeAll());
    if (m_withShell)
        setDesktopShell(nullptr);
}

// On failure this returns jq's error text, so a failed comparison shows the reason. Strings keep
// their JSON quotes, as the raw option is not used.
QString SettingsHome::jq(const QString &filter) const
{
    QProcess jq;
    jq.start("jq", {"-c", filter, settingsFile()});
    jq.waitForFinished(30000);
    if (jq.exitCode() != 0)
        return QString::fromUtf8(jq.readAllStandardError());
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

} // namespace quorvel::test
