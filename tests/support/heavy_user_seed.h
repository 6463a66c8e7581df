#pragma once

// A heavy user's database written with plain SQL, for the benchmarks and the tests that
// need one: App Store apps tracking phrases in several markets, daily searches of each
// phrase (rankings that hold the app at varying places or not, leaders titled in the
// market's language), the apps' listings and one module source's numbers. The same sizes
// and seed always give the same file.

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorvel::seed {

struct HeavyUserSizes
{
    int apps = 1;
    int phrases = 1500; // per app and market
    QStringList markets{QStringLiteral("us"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ru"),
                        QStringLiteral("jp")};
    int days = 365; // one search per phrase and market a day, ending on lastDay
    int rankingLength = 100;
    int leaders = 10; // the first ids of a ranking, with their cards
    QDate lastDay{2026, 12, 30};
    unsigned seed = 22;
};

// The searches' source and the module whose numbers the file holds.
inline const QString seededSource = QStringLiteral("apple");
inline const QString seededModule = QStringLiteral("volumes");

QString seededAppId(int app);
QString seededStoreId(int app); // the app's id in the rankings
QString seededKeywordUid(int app, const QString &market, int phrase);
// The phrase of that number in the market's language (English for a market without words).
QString seededPhrase(const QString &market, int phrase);
// The rows the sizes make.
qint64 seededSnapshotCount(const HeavyUserSizes &sizes);

// Creates the file at `path` with the app's schema and fills it; an existing file is replaced.
// Throws std::runtime_error naming the failed statement.
void writeHeavyUser(const QString &path, const HeavyUserSizes &sizes);

} // namespace quorvel::seed
