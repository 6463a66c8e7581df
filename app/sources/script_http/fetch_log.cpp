/*
 * Turns an unsuccessful exchange into text for the log, built only from the values passed in. An
 * answer with a status goes through httpFailureLog, which adds the body by way of bodySummary; a
 * request without an answer goes through noAnswerLog. The JSON form of bodySummary hands its text
 * to the QString form, so both collapse and cut alike.
 */
#include "app/sources/script_http/fetch_log.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {

namespace {

constexpr qsizetype keptCharacters = 2400;
constexpr qsizetype shownCharacters = 600;

} // namespace

QString bodySummary(const QString &body)
{
    static const QRegularExpression whiteRuns(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Cutting here first bounds the work of the pattern on a huge body. The spare length lets
    // indented text still fill the shown part once its runs have shrunk.
    QString text = body.left(keptCharacters);
    text.replace(whiteRuns, QStringLiteral(" "));
    text = text.trimmed();
    if (text.isEmpty())
        return QStringLiteral("(an empty body)");
    if (text.size() <= shownCharacters)
        return text;
    return text.left(shownCharacters) + QStringLiteral("…");
}

QString bodySummary(const nlohmann::ordered_json &body)
{
    if (body.is_null())
        return {};
    // Dumping a string would add quotes and escapes, so its text is taken directly.
    if (body.is_string())
        return bodySummary(QString::fromStdString(body.get<std::string>()));
    return bodySummary(QString::fromStdString(body.dump()));
}

QString httpFailureLog(const FetchedAnswer &answer)
{
    const QString status = QString::number(answer.status);
    const QString first = QStringLiteral("HTTP ") + status + QStringLiteral(" · ") +
        QString::fromLatin1(answer.method) + u' ' + answer.address.toString(QUrl::FullyEncoded);
    if (answer.status == 404)
        return first;

    QStringList lines{first, QStringLiteral("  HTTP ") + status};
    QStringList telling;
    for (const char *name : {"content-type", "location", "retry-after"}) {
        QStringList values;
        // Repeated headers share one entry: two retry-after values, 5 and 9, give "retry-after: 5,
        // 9".
        for (const auto &[header, value] : answer.headers) {
            if (header.compare(name, Qt::CaseInsensitive) == 0)
                values << QString::fromUtf8(value);
        }
        if (!values.isEmpty())
            telling << QString::fromLatin1(name) + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    }
    if (!telling.isEmpty())
        lines << QStringLiteral("  ") + telling.join(QStringLiteral("; "));
    lines << QStringLiteral("  ") + bodySummary(answer.text);
    return lines.join(u'\n');
}

QString noAnswerLog(const QByteArray &method, const QUrl &address, const QString &kind, const QString &message)
{
    return QStringLiteral("no answer · ") + QString::fromLatin1(method) + u' ' + address.toString(QUrl::FullyEncoded) +
        QStringLiteral(": ") + kind + QStringLiteral(", ") + message;
}

} // namespace quorvel
