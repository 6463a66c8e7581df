// shell_seed HOME: the database of the shell's start benchmark in HOME: 20 own apps in
// 5 folders of 4, created by the database's own schema code and written as rows of it,
// so every build that reads this schema version opens it as a user's file.

#include "app/core/db/database_worker.h"
#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr int folderCount = 5;
constexpr int appsPerFolder = 4;

// Everything in the record follows from `index`, so repeated runs seed the same apps; the caller
// must pass the folder that `index` falls in.
TrackedApp seededApp(int index, const QString &folderId)
{
    // Padded to two digits, so ids sort as text in number order: index 0 gives "01", index 19
    // gives "20".
    const QString number = QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
    TrackedApp app;
    app.id = QStringLiteral("app-") + number;
    // The same parity picks the market below, so store and market agree: even indexes get `us`,
    // odd ones `gp-us`.
    app.store = index % 2 == 0 ? EStore::appStore : EStore::googlePlay;
    app.storeId = QStringLiteral("com.example.app") + number;
    app.name = QStringLiteral("Sample App ") + number;
    app.developer = QStringLiteral("Studio %1").arg(index % 3 + 1);
    app.genre = QStringLiteral("Productivity");
    app.categories = {QStringLiteral("Productivity")};
    app.kind = EAppKind::mine;
    app.folderId = folderId;
    app.markets = {index % 2 == 0 ? QStringLiteral("us") : QStringLiteral("gp-us")};
    app.about = QStringLiteral("An app of the start benchmark.");
    // Each app is a day later than the one before. The sum is worked out in `int`, which holds it
    // up to index 5179.
    app.since = QDateTime::fromSecsSinceEpoch(1'700'000'000 + index * 86'400, QTimeZone::utc());
    // The order restarts in each folder: index 7 is the second folder's last app, with order 3.
    app.order = index % appsPerFolder;
    return app;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: shell_seed HOME\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QString file = home + QLatin1Char('/') + QLatin1String(LocalDatabase::baseName) + QStringLiteral(".sqlite");
    // `mkpath` also succeeds on a folder that exists, so a second run over the same HOME stops
    // here, leaving its database untouched.
    if (!QDir().mkpath(home) || QFile::exists(file)) {
        std::fprintf(stderr, "shell_seed: %s is no folder or already holds a database\n", qPrintable(home));
        return 1;
    }
    try {
        DatabaseWorker worker(file);
        worker.prepare();
        worker.open();
        SqliteSession &session = worker.session();
        // All 25 rows, 5 folders and 20 apps, are written in one transaction.
        session.transaction([&] {
            for (int f = 0; f < folderCount; ++f) {
                const QString folderId = QStringLiteral("folder-%1").arg(f + 1);
                // The folder goes in before the apps that carry its id.
                session.insertRow(DBFolderItem{folderId, QStringLiteral("Folder %1").arg(f + 1), f, false});
                // With `f` 2 and `a` 1 the index is 9: `app-10` in `folder-3`.
                for (int a = 0; a < appsPerFolder; ++a)
                    session.insertRow(trackedAppToRow(seededApp(f * appsPerFolder + a, folderId)));
            }
        });
        worker.close();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "shell_seed: %s\n", error.what());
        return 1;
    }
    return 0;
}
