/*
 * Builds a home for catalog tests: settings.json is written first, then the store home's services
 * are registered together with the settings, keyword number, AI, catalog and install rows, and
 * last the catalog is pointed at the fake GitHub. The played AI answers through a scenario that
 * setReviewAnswer sets, so a test can choose the verdict of a review. jq and fileTree look at the
 * files on disk rather than asking the services.
 */
#include "tests/app/ui/catalog/catalog_home.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/number_settings_use_cases.h"
#include "app/sources/catalog/catalog_service_rows.h"
#include "app/sources/catalog/install/module_folder.h"
#include "app/sources/catalog/install/module_install_rows.h"
#include "app/sources/catalog/module_catalog.h"
#include "app/sources/settings/module_removal.h"
#include "app/ui/catalog/module_catalog_actions.h"
#include "app/ui/settings/settings_screen_rows.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace quorvel::test {

namespace {

// The review's JSON travels as a string in choices[0].message.content, so it is JSON inside JSON
// and its quotes are escaped once more on the way.
AiStandIn::Reply chatAnswer(const std::string &content)
{
    return AiStandIn::json(
        nlohmann::ordered_json{{"choices", nlohmann::ordered_json::array({{{"message", {{"content", content}}}}})}});
}

} // namespace

CatalogHome::CatalogHome(bool withAi, SettingsEdit edit)
{
    // When the fake GitHub is not running, the container stays null and isReady() is false, so
    // tests check that before they call container().
    if (!m_github.isRunning())
        return;
    setDesktopShell(nullptr);
    AppSettings settings;
    if (withAi) {
        AiConnection connection;
        // aiSmart below names the connection by this id, so the two strings must stay equal.
        connection.id = "review";
        connection.service = EAiService::otherService;
        connection.name = "Review";
        connection.address = m_ai.address();
        connection.context = 200000;
        settings.aiMode = EAiMode::ai;
        settings.aiConnections = {connection};
        settings.aiSmart = AiRoleChoice{"review", "m1", EAiEffort::auto_};
    }
    // The edit runs after the AI settings, so it can override them, and before the file is
    // written, so the services start with its result. An empty function is skipped.
    if (edit)
        edit(settings);
    QFile file(m_home.filePath("settings.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    file.close();
    // The scenario is in place before the services start, so a review has an answer from the first
    // request on.
    setReviewAnswer(ReviewAnswer::normal);

    ServiceSeeds seeds = storeHomeSeeds();
    addSettingsScreenRows(seeds);
    addKeywordNumberRows(seeds);
    addAiRows(seeds);
    addCatalogRows(seeds);
    addModuleInstallRows(seeds, catalogInstallHooks());
    addCatalogScreenRows(seeds);
    m_container = awaitTask(registerServices(std::move(seeds)));
    // The catalog comes from the registered container, so its address can be set only now, before
    // a test gets to use it.
    m_container->resolve<ModuleCatalog>().setApiBase(m_github.address());
}

CatalogHome::~CatalogHome()
{
    // The fakes and the home are members and outlive this body, so services that are still
    // stopping can reach them.
    if (m_container && !m_container->isDisposed())
        awaitTask(m_container->disposeAll());
}

void CatalogHome::setReviewAnswer(ReviewAnswer answer)
{
    // The answer is captured by value because the scenario is called long after this method has
    // returned.
    m_ai.setScenario([answer](const AiStandIn::Request &) -> AiStandIn::Reply {
        switch (answer) {
        case ReviewAnswer::normal:
            return chatAnswer(R"({"risk":"normal","summary":"Reads the store it names.","findings":[]})");
        case ReviewAnswer::high:
            return chatAnswer(R"({"risk":"high","summary":"Sends more than it says.","findings":[)"
                              R"({"kind":"network","file":"main.ht","text":"Sends the key to another host."}]})");
        case ReviewAnswer::unreadable:
            // The reply is well-formed and its risk is a valid word. What sets it apart is a
            // finding about a file the module does not have.
            return chatAnswer(R"({"risk":"normal","summary":"x","findings":[)"
                              R"({"kind":"network","file":"missing.ht","text":"A file the module lacks."}]})");
        case ReviewAnswer::none:
            return AiStandIn::json(nlohmann::ordered_json{{"error", "overloaded"}}, 503);
        case ReviewAnswer::held: {
            AiStandIn::Reply reply;
            reply.hold = true;
            return reply;
        }
        }
        // Each case above returns, so this is reached only by a value outside the enum.
        return {};
    });
}

QString CatalogHome::modulesFolder() const
{
    return installedModulesFolder();
}

QString CatalogHome::jq(const QString &filter) const
{
    QProcess jq;
    // The filter is passed as an argument of its own with no shell between, so its quotes and
    // pipes need no escaping. The -c option prints each result on one line.
    jq.start("jq", {"-c", filter, m_home.filePath("settings.json")});
    jq.waitForFinished(30000);
    if (jq.exitCode() != 0)
        return QString::fromUtf8(jq.readAllStandardError());
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

QStringList fileTree(const QString &folder)
{
    QStringList files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.append(root.relativeFilePath(path) + QStringLiteral(" ") + QString::number(QFileInfo(path).size()));
    }
    // QDirIterator promises no order, so without the sort two equal folders could give different
    // lists.
    files.sort();
    return files;
}

} // namespace quorvel::test
