#pragma once
// A home's database holding one tracked App Store app, "Budget Buddy" (the fake store's
// 1006, by "Money Mind", in the us market), its phrases and their stored readings: the
// seed of the program tests that scan and read this app's keywords.

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel::test {

// One stored store answer of a phrase: the ids in their order, taken at 9:00 of `day`.
struct BudgetBuddyReading
{
    QString phrase;
    QDate day;
    QStringList ranking;
    QString source;
};

// The app's id in the seeded database.
inline const QString budgetBuddyId = QStringLiteral("a1");

// Writes the app, each phrase as a tracked keyword of the us market (uids k1, k2, …) and
// the readings into the database of `home` (the program's QUORVEL_HOME).
void seedBudgetBuddy(const QString &home, const QStringList &phrases, const std::vector<BudgetBuddyReading> &readings);

} // namespace quorvel::test
