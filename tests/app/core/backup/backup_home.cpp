/*
 * Runs the app's real services over a database file and calls file actions on them within the test
 * process. The running container is held twice, in m_services and in currentServices(), and the
 * two are kept in step: a start sets both, a stop clears both, and a file action takes the
 * published one back afterwards. Seed data is written before the services open the database, and
 * the file is hashed only after they are disposed.
 */
#include "tests/app/core/backup/backup_home.h"

#include "app/ai/actions/action_failures.h"
#include "app/ai/actions/run_action.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/exchange/backup_service.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/number_services.h"
#include "app/ui/exchange/exchange_service_rows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/await_task.h"

namespace quorvel::test {

namespace {

using Json = nlohmann::ordered_json;

seed::HeavyUserSizes smallHeavyUser(int phrases, int days)
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = phrases;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    sizes.days = days;
    sizes.recipePhrases = 4;
    sizes.hiddenRecipePhrases = 1;
    return sizes;
}

} // namespace

std::shared_ptr<ServiceContainer> startBackupServices()
{
    ServiceSeeds seeds;
    // The file actions' rows: the exchange's and the verdict rules its exports read.
    addKeywordNumberRows(seeds);
    addExchangeRows(seeds);
    auto services = awaitTask(registerServices(seeds));
    // Waits here, so a caller gets its container with the opening of the database already
    // finished.
    services->resolve<LocalDatabase>().ensureDatabaseOpen().waitForFinished();
    // Published as the app publishes them: a restore builds them anew from there.
    currentServices().set(services);
    return services;
}

BackupHome::BackupHome(bool heavy, int phrases, int days)
{
    if (heavy)
        seed::writeHeavyUser(LocalDatabase::defaultFilePath(), smallHeavyUser(phrases, days));
    m_services = startBackupServices();
}

BackupHome::~BackupHome()
{
    stop();
}

void BackupHome::stop()
{
    // Disposal is awaited before the handle is dropped. After an earlier stop the handle is null
    // and this is skipped, so the destructor can follow a test's own stop.
    if (m_services)
        awaitTask(m_services->disposeAll());
    m_services.reset();
    currentServices().set(nullptr);
}

void BackupHome::restart()
{
    stop();
    m_services = startBackupServices();
}

nlohmann::ordered_json BackupHome::runFileAction(const QString &name, nlohmann::ordered_json args)
{
    const ActionRegistry registry(m_services);
    Json answer;
    try {
        answer = awaitTask(runAction(registry, name, std::move(args), ActionCallContext{}));
    } catch (const OperationError &error) {
        // Only an OperationError becomes an answer; another exception passes on to the test and
        // leaves m_services as it was.
        answer = operationErrorToJson(error);
    }
    // A restore that was kept built the services anew.
    if (currentServices().value())
        m_services = currentServices().value();
    return answer;
}

QString BackupHome::databasePath() const
{
    return LocalDatabase::defaultFilePath();
}

QByteArray BackupHome::databaseHash()
{
    // Remembered because stop() clears the handle: a home that was already stopped stays stopped
    // after the hash. A running one comes back with a new container, so references taken from
    // services() earlier must be resolved again.
    const bool running = bool(m_services);
    stop();
    const QByteArray hash = QCryptographicHash::hash(fileBytes(databasePath()), QCryptographicHash::Sha256).toHex();
    if (running)
        m_services = startBackupServices();
    return hash;
}

QStringList BackupHome::copies() const
{
    return QDir(BackupService::copiesFolder()).entryList(QDir::Files | QDir::Hidden);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace quorvel::test
