#pragma once
// Which markets phrases typed into the add line go to.
#include <QString>
#include <QStringList>

namespace quorvel {

enum class KeywordTargetChoice { current, language, all, chosen };

// The markets of the choice: the current one; it and the app's markets searched in its
// language; all the app's markets; or the chosen ones the app still has, in the app's
// order (the current one when none is left).
QStringList targetMarketsForChoice(KeywordTargetChoice choice, const QString &current, const QStringList &appMarkets,
                                   const QStringList &chosen);

// The label of the choice's button: the one market's flag and name, else the count
// (with the language, or "All").
QString targetChoiceLabel(KeywordTargetChoice choice, const QString &current, const QStringList &appMarkets,
                          const QStringList &chosen);

} // namespace quorvel
