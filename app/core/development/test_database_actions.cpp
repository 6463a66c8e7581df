/*
 * Runs the test database actions as rebuilds of the app's services. The switch stores the
 * preference and then rebuilds, while fill and clear hand fillTestDatabase or clearTestDatabase to
 * rebuildWith as a step for the new container. Two checks guard the data: the use cases ask the
 * preference before they start, and the steps compare the path of the open file through
 * testDatabaseOf. A fill goes through a separate seed file, which copyAllTablesFrom then attaches
 * and copies over.
 */
#include "app/core/development/test_database_actions.h"

#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/development/test_database.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/records/table_schema.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"

#include <qcoro/qcorofuture.h>

#include <QDate>
#include <QFile>
#include <QtConcurrent>

#include <stdexcept>

namespace quorvel {

namespace {

// What "Fill" writes: a few apps with their phrases in every seeded market, searched once
// a day over the 30 days before today; today is left for a real scan.
seed::HeavyUserSizes fillSizes()
{
    // These sizes make 30 x 5 x 60 = 9,000 searches; members not set here keep their defaults,
    // such as the five markets and the seed.
    seed::HeavyUserSizes sizes;
    sizes.apps = 3;
    sizes.phrases = 60;
    sizes.days = 30;
    sizes.rankingLength = 50;
    sizes.recipePhrases = 12;
    sizes.hiddenRecipePhrases = 2;
    sizes.lastDay = QDate::currentDate().addDays(-1);
    return sizes;
}

LocalDatabase &testDatabaseOf(ServiceContainer &services)
{
    LocalDatabase &database = services.resolve<LocalDatabase>();
    // The open file decides here, not the preference: the two can differ until a rebuild has run.
    if (database.filePath() != appDatabaseFilePath(true))
        throw std::runtime_error("The test database is not in use; the database in use stays as it is");
    return database;
}

QCoro::Task<bool> rebuildWith(ServicesStep step)
{
    RebuildOptions options;
    options.onReady = std::move(step);
    QCoro::Task<RebuildOutcome> rebuilding = rebuildServices(std::move(options));
    const RebuildOutcome outcome = co_await std::move(rebuilding);
    co_return outcome.services != nullptr;
}

} // namespace

bool testDatabaseInUse(const PreferencesAccess &preferences)
{
    return preferences.boolValue(testDatabaseKey).value_or(false);
}

QCoro::Task<bool> SwitchTestDatabaseUseCase::operator()(bool on) const
{
    if (testDatabaseInUse(preferences) == on)
        co_return false;
    try {
        preferences.setBool(testDatabaseKey, on);
    } catch (const PreferenceError &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
        co_return false;
    }
    // From here on this use case's services go with the old container.
    QCoro::Task<bool> rebuilding = rebuildWith({});
    co_return co_await std::move(rebuilding);
}

QCoro::Task<bool> TestDatabaseDataUseCase::fill() const
{
    if (!testDatabaseInUse(preferences))
        co_return false;
    QCoro::Task<bool> rebuilding = rebuildWith(&fillTestDatabase);
    co_return co_await std::move(rebuilding);
}

QCoro::Task<bool> TestDatabaseDataUseCase::clear() const
{
    if (!testDatabaseInUse(preferences))
        co_return false;
    QCoro::Task<bool> rebuilding = rebuildWith(&clearTestDatabase);
    co_return co_await std::move(rebuilding);
}

QCoro::Task<void> fillTestDatabase(ServiceContainer &services)
{
    LocalDatabase &database = testDatabaseOf(services);
    // The seed is written to a file of its own off the event loop, then copied over the
    // open connection at once.
    const QString seedFile = database.filePath() + QStringLiteral(".seed");
    QFuture<void> writing = QtConcurrent::run([seedFile] { seed::writeHeavyUser(seedFile, fillSizes()); });
    // A failure while writing the seed ends here, before any row of the open database has been
    // touched.
    co_await writing;
    QFuture<void> copying = copyAllTablesFrom(database, seedFile);
    try {
        co_await copying;
    } catch (...) {
        // The seed file is removed on this path as on success; the error then goes on to whoever
        // awaits this step.
        QFile::remove(seedFile);
        throw;
    }
    QFile::remove(seedFile);
}

QCoro::Task<void> clearTestDatabase(ServiceContainer &services)
{
    QFuture<void> clearing = clearAllTables(testDatabaseOf(services));
    co_await clearing;
}

QFuture<void> copyAllTablesFrom(LocalDatabase &database, const QString &sourceFile)
{
    return database.run([sourceFile](SqliteSession &session) {
        // SQLite attaches outside a transaction only.
        session.execute(QStringLiteral("ATTACH DATABASE ? AS seed"), {SqlValue(sourceFile)});
        try {
            session.transaction(
                [&] {
                    // The names come from the main file and each is looked up in the seed as well,
                    // so both need the same tables; SELECT * also needs the same columns in the
                    // same order.
                    for (const QString &table : databaseTableNames(session)) {
                        const QString name = quoteIdentifier(table);
                        session.execute(QStringLiteral("DELETE FROM main.") + name);
                        session.execute(QStringLiteral("INSERT INTO main.") + name +
                                        QStringLiteral(" SELECT * FROM seed.") + name);
                    }
                },
                SqliteSession::Lock::immediate);
        } catch (...) {
            // SQLite refuses to detach a database that a running statement still uses, so the
            // statements go first. The detach is needed on failure too: otherwise the name seed
            // would stay taken on this connection and the next ATTACH would fail.
            session.finalizeStatements();
            session.execute(QStringLiteral("DETACH DATABASE seed"));
            throw;
        }
        session.finalizeStatements();
        session.execute(QStringLiteral("DETACH DATABASE seed"));
    });
}

} // namespace quorvel
