/*
 * Turns moments, phrases and paths into the exact text forms the app compares, stores or puts into
 * file names. Phrases go through a cheap ASCII test first, and just those that fail it pay for
 * surrogate repair and a regular expression. Path arguments are expanded and then either cleaned
 * or refused with an exception.
 */
#include "app/core/util/text_utils.h"

#include "app/core/util/operation_error.h"

#include <QDir>
#include <QRegularExpression>

namespace quorvel {

namespace {
QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

QString timeOfDayText(const QDateTime &moment)
{
    const auto time = moment.time();
    return two(time.hour()) + QLatin1Char(':') + two(time.minute());
}

QString fileTimestamp(const QDateTime &moment)
{
    const auto date = moment.date();
    const auto time = moment.time();
    return QString::number(date.year()) + QLatin1Char('-') + two(date.month()) + QLatin1Char('-') + two(date.day()) +
        QLatin1Char(' ') + two(time.hour()) + QLatin1Char('-') + two(time.minute()) + QLatin1Char('-') +
        two(time.second());
}

QString withoutLoneSurrogates(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // For high, high, low, the first unit is replaced and the other two are kept as a pair.
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i; // a whole pair
            continue;
        }
        if (out.at(i).isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

namespace {

// Printable ASCII with single blanks between words and none at the ends: what most
// phrases already are, and what collapsing leaves unchanged.
bool isCollapsedAscii(const QString &text)
{
    if (text.isEmpty() || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    QChar previous;
    for (const QChar c : text) {
        // The lower bound also turns away tabs and line breaks, so they reach the regular
        // expression.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || (c == QLatin1Char(' ') && previous == QLatin1Char(' ')))
            return false;
        previous = c;
    }
    return true;
}

} // namespace

QString collapseSpaces(const QString &text)
{
    if (isCollapsedAscii(text))
        return text;
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Surrogates are repaired first because the replace would leave text with a lone one
    // unchanged. Trimming comes last and takes off the single space left at either end.
    return withoutLoneSurrogates(text).replace(spaces, QStringLiteral(" ")).trimmed();
}

bool isUsablePhrase(const QString &text)
{
    // Words are counted by single spaces, so the text should be collapsed first: "a  b" with two
    // spaces counts as three.
    return !text.isEmpty() && text.size() <= 100 && text.split(QLatin1Char(' ')).size() <= 5;
}

nlohmann::ordered_json listOrEmpty(const nlohmann::ordered_json &value)
{
    return value.is_array() ? value : nlohmann::ordered_json::array();
}

bool compareFilesNewestFirst(const QFileInfo &a, const QFileInfo &b)
{
    // Descending text order is newest first as long as the names differ just in a zero-padded date
    // such as fileTimestamp writes.
    return a.fileName() > b.fileName();
}

QString absolutePathArg(const QString &path)
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = qEnvironmentVariable("USERPROFILE");
    const QChar separator = QDir::separator();
    QString expanded = path;
    // With HOME=/home/u, "~/notes" becomes "/home/u/notes"; "~name/notes" is not expanded and is
    // refused below as relative.
    if (!home.isEmpty() &&
        (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")) ||
         path.startsWith(QStringLiteral("~") + separator)))
        expanded = home + path.mid(1);
    if (QDir::isAbsolutePath(expanded))
        return QDir::cleanPath(expanded);
    const QString homeHint = home.isEmpty() ? QString() : home + separator + QStringLiteral("\u2026");
    throw OperationError(EActionFailure::invalid, QStringLiteral("Not a full path: %1.").arg(path),
                         QStringLiteral("Give the full path: ") + homeHint + QStringLiteral(" or ~") + separator +
                             QStringLiteral("\u2026"));
}

} // namespace quorvel
