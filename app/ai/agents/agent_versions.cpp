/*
 * Orders version names and picks the newest version folder. Names are split into parts, and the
 * first pair of parts that differs decides; the search for the highest name and the folder lookup
 * both build on that one comparison.
 */
#include "app/ai/agents/agent_versions.h"

#include <QDir>
#include <QRegularExpression>

namespace quorvel {

namespace {

// Accepts the ASCII digits only. An empty part, as in "1..2", is no number and is compared as
// text.
bool isWholeNumber(const QString &part)
{
    return !part.isEmpty() &&
        std::all_of(part.begin(), part.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Numbers of any length: without their leading zeros, the longer is the larger.
int compareNumbers(QString left, QString right)
{
    // One digit is kept, so "000" becomes "0" and equals "0".
    const auto withoutZeros = [](QString &digits) {
        qsizetype zeros = 0;
        while (zeros + 1 < digits.size() && digits[zeros] == QLatin1Char('0'))
            ++zeros;
        digits.remove(0, zeros);
    };
    withoutZeros(left);
    withoutZeros(right);
    // Nothing is converted to an integer, so long build numbers cannot overflow. "007" against
    // "12" becomes "7" against "12", and the shorter is the smaller; with equal lengths the text
    // order is the numeric order.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

} // namespace

int compareVersionNames(const QString &left, const QString &right)
{
    static const QRegularExpression separators(QStringLiteral("[.+-]"));
    const QStringList leftParts = left.split(separators);
    const QStringList rightParts = right.split(separators);
    for (qsizetype i = 0; i < std::min(leftParts.size(), rightParts.size()); ++i) {
        const QString &a = leftParts[i];
        const QString &b = rightParts[i];
        // "1.10" is above "1.9" because 10 and 9 are compared as numbers. If just one side is a
        // number, both are compared as text: "10" is below "beta", since digits come before
        // letters.
        const int order = isWholeNumber(a) && isWholeNumber(b) ? compareNumbers(a, b) : a.compare(b);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (leftParts.size() == rightParts.size())
        return 0;
    return leftParts.size() < rightParts.size() ? -1 : 1;
}

std::optional<QString> highestVersionName(const QStringList &names)
{
    std::optional<QString> highest;
    for (const QString &name : names) {
        if (name.isEmpty() || name.front() < QLatin1Char('0') || name.front() > QLatin1Char('9'))
            continue;
        // Only a strictly higher name replaces the current one, so of "1.0" and "1.00", which
        // compare as equal, the first in the list stays.
        if (!highest || compareVersionNames(name, *highest) > 0)
            highest = name;
    }
    return highest;
}

std::optional<QString> newestVersionFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    const auto newest = highestVersionName(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    if (!newest)
        return std::nullopt;
    return dir.filePath(*newest);
}

} // namespace quorvel
