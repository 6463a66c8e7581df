#pragma once

// The development section's actions on the test database: the switch between it and the
// main one, "Fill" and "Clear". Each builds the app's services anew; "Fill" and "Clear"
// work on the new services, and only when these opened the test file.

#include "app/core/services/service_rebuild.h"

#include <qcoro/qcorotask.h>

#include <QFuture>

namespace quorvel {

class LocalDatabase;
class NoticeService;
class PreferencesAccess;

// Whether the preferences say the test database is in use (absent counts as no).
bool testDatabaseInUse(const PreferencesAccess &preferences);

// The switch. The use case's services belong to the container that the rebuild disposes:
// nothing of them is touched once the rebuild has started.
struct SwitchTestDatabaseUseCase
{
    PreferencesAccess &preferences;
    NoticeService &notices;
    // Nothing happens when `on` is what the preference holds. A failed write shows its
    // text and ends there, on the database in use. Else the services are built anew over
    // the file the preference now names. True when the rebuild ran.
    QCoro::Task<bool> operator()(bool on) const;
};

// "Fill" and "Clear", each a rebuild with its step on the new services; they do nothing
// unless the test database is in use, even when pressed on a page older than the switch.
struct TestDatabaseDataUseCase
{
    PreferencesAccess &preferences;
    // Writes the heavy user's apps, phrases and the searches of the 30 days before today
    // in place of what the test database holds.
    QCoro::Task<bool> fill() const;
    // Empties every table of the test database in one transaction.
    QCoro::Task<bool> clear() const;
};

// The steps themselves, on services that opened the test database; they throw on any
// other database, so the main file is never written.
QCoro::Task<void> fillTestDatabase(ServiceContainer &services);
QCoro::Task<void> clearTestDatabase(ServiceContainer &services);

// Replaces every row of the database's tables with those of the same tables in another
// file (made with the same schema), in one transaction.
QFuture<void> copyAllTablesFrom(LocalDatabase &database, const QString &sourceFile);

} // namespace quorvel
