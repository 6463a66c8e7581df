#pragma once

// A heavy user's database written with plain SQL, for the development section's "Fill",
// the benchmarks and the tests that need one: App Store apps tracking phrases in several
// markets, daily searches of each phrase (rankings that hold the app at varying places or
// not, leaders titled in the market's language, some of them after the phrase), the apps'
// listings and one module source's numbers. Some phrases of one market say "recipe" (a few
// of them starred, brand or hidden), so that a search narrows the rows to a known set. The
// same sizes and seed always give the same file.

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
    // Phrases of recipeMarket that say "recipe" and are not hidden, and more that are hidden;
    // every eighth shown one is starred, every tenth from the fourth a brand phrase. They
    // take the place of other phrases of the market (as many as fit), so the counts stay.
    QString recipeMarket = QStringLiteral("us");
    int recipePhrases = 120;
    int hiddenRecipePhrases = 6;
    // Markets without brand phrases.
    QStringList marketsWithoutBrand{QStringLiteral("jp")};
};

// The searches' source and the module whose numbers the file holds.
inline const QString seededSource = QStringLiteral("apple");
inline const QString seededModule = QStringLiteral("volumes");

QString seededAppId(int app);
QString seededStoreId(int app); // the app's id in the rankings
QString seededKeywordUid(int app, const QString &market, int phrase);
// The phrase of that number in the market's language (English for a market without words),
// or its "recipe" phrase when the sizes make it one.
QString seededPhrase(const QString &market, int phrase, const HeavyUserSizes &sizes = {});
// The place of a phrase among the recipe phrases of the sizes (shown ones first, then the
// hidden ones), or -1 when it is none.
int seededRecipeIndex(const QString &market, int phrase, const HeavyUserSizes &sizes = {});
// What the sizes make of a tracked phrase.
struct SeededFlags
{
    bool brand = false;
    bool muted = false;
    bool favorite = false;
};
SeededFlags seededFlags(const QString &market, int phrase, const HeavyUserSizes &sizes = {});
// The rows the sizes make.
qint64 seededSnapshotCount(const HeavyUserSizes &sizes);

// Creates the file at `path` with the app's schema and fills it; an existing file is replaced.
// Throws std::runtime_error naming the failed statement.
void writeHeavyUser(const QString &path, const HeavyUserSizes &sizes);

} // namespace quorvel::seed
