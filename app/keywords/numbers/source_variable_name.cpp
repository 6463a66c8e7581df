/*
 * Turns a name into an identifier by replacing, trimming and then guarding the first character.
 */
#include "app/keywords/numbers/source_variable_name.h"

#include <QRegularExpression>

namespace quorvel {

QString sourceVariableName(const QString &name)
{
    // Applied to the lower-cased name, as the pattern would otherwise replace capital letters too.
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString result = name.toLower().replace(others, QStringLiteral("_"));
    while (result.startsWith(QLatin1Char('_')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('_')))
        result.chop(1);
    // Reached with nothing left when the name held only replaced characters.
    if (result.isEmpty())
        return QStringLiteral("source");
    if (result.front().isDigit())
        result.prepend(QStringLiteral("s_"));
    return result;
}

} // namespace quorvel
