#pragma once
// A home with the app's real services over its database, the backup rows registered as
// the app registers them, and the agent's actions over them: the doors a console call
// and the settings go through.
#include "app/ai/actions/action_registry.h"
#include "app/core/services/service_container.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include "tests/support/test_support.h"

namespace quorvel::test {

class BackupHome
{
public:
    // A small heavy user's data (`phrases` per app and market in two markets, `days` of
    // searches) when `heavy`, else an empty home. Starts the services.
    explicit BackupHome(bool heavy, int phrases = 30, int days = 10);
    ~BackupHome();

    // Stops the services (the database file closed) and starts them again, as the app's
    // next start does.
    void restart();
    // Stops them for good; the database file is then the test's to read.
    void stop();

    ServiceContainer &services() const { return *m_services; }
    const std::shared_ptr<ServiceContainer> &servicesHandle() const { return m_services; }
    // `backup_restore` and `backup_save` as the console calls them; gives the answer or
    // the failure's JSON ({"kind", "message"}).
    nlohmann::ordered_json runFileAction(const QString &name, nlohmann::ordered_json args);

    QString databasePath() const;
    // The sha256 of the database file, with the services stopped for the reading.
    QByteArray databaseHash();
    // The names in the folder of copies.
    QStringList copies() const;

    ScopedHome home;

private:
    std::shared_ptr<ServiceContainer> m_services;
};

// The app's services over the home that QUORVEL_HOME names, as BackupHome starts them.
std::shared_ptr<ServiceContainer> startBackupServices();

// The bytes of a file, or an empty array.
QByteArray fileBytes(const QString &path);
void writeFileBytes(const QString &path, const QByteArray &bytes);

} // namespace quorvel::test
