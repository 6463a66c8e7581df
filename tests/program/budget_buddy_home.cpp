/*
 * Seeds a home's database through the program's own stores while QUORVEL_HOME points there: first
 * the app, then its keywords in one batch, then the readings one by one.
 */
#include "tests/program/budget_buddy_home.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"
#include "tests/app/core/db/db_test_support.h"

#include <QDateTime>
#include <QTime>

namespace quorvel::test {

void seedBudgetBuddy(const QString &home, const QStringList &phrases, const std::vector<BudgetBuddyReading> &readings)
{
    // The database's default path follows QUORVEL_HOME, as in the program.
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home.toUtf8());
    {
        // Declared in an inner block, so the stores and then the database are destroyed before
        // QUORVEL_HOME is put back.
        LocalDatabase db(LocalDatabase::defaultFilePath());
        AppsRepository apps(db);
        KeywordsStore keywords(db);
        SnapshotsStore snapshots(db);
        TrackedApp app;
        app.id = budgetBuddyId;
        app.storeId = QStringLiteral("1006");
        app.name = QStringLiteral("Budget Buddy");
        app.developer = QStringLiteral("Money Mind");
        app.markets = {QStringLiteral("us")};
        // Forty days back, so readings of the past month fall after tracking began; the keywords
        // share this moment.
        app.since = QDateTime::currentDateTimeUtc().addDays(-40);
        await(apps.addApp(app));
        std::vector<TrackedKeyword> rows;
        for (int i = 0; i < phrases.size(); ++i) {
            TrackedKeyword keyword;
            // Numbered by position, so a repeated phrase still gets its own uid: "a", "a" gives k1
            // and k2.
            keyword.uid = QStringLiteral("k%1").arg(i + 1);
            keyword.appId = app.id;
            keyword.marketCode = QStringLiteral("us");
            keyword.phrase = phrases[i];
            keyword.since = app.since;
            rows.push_back(keyword);
        }
        await(keywords.addKeywordRows(std::move(rows)));
        // Nothing checks a reading's phrase against `phrases`; it must match a keyword's text
        // exactly to belong to it.
        for (const BudgetBuddyReading &reading : readings) {
            DBSnapshotItem row;
            row.phrase = reading.phrase;
            row.marketCode = QStringLiteral("us");
            row.day = reading.day.toString(Qt::ISODate);
            row.source = reading.source;
            row.ranking = stringListToJson(reading.ranking);
            row.leaders = QStringLiteral("[]");
            // Nine o'clock local time, while `since` is in UTC.
            row.takenAt = QDateTime(reading.day, QTime(9, 0));
            await(snapshots.storeSnapshotRow(row));
        }
    }
    qputenv("QUORVEL_HOME", previous);
}

} // namespace quorvel::test
