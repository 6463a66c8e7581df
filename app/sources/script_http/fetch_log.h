#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace quorvel {

// What the module's diagnostic log keeps of an answer that was not a success.
struct FetchedAnswer
{
    QByteArray method;
    QUrl address;
    int status = 0;
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    QString text;
};

// A body on one short line: white space collapsed, at most 600 characters.
QString bodySummary(const QString &body);
// A non-text body (a map, a list, a number) by its JSON text; null gives "".
QString bodySummary(const nlohmann::ordered_json &body);

// "HTTP 500 · GET address", then the status, the telling headers and the
// body; a 404 is the first line alone.
QString httpFailureLog(const FetchedAnswer &answer);

// "no answer · GET address: kind, message".
QString noAnswerLog(const QByteArray &method, const QUrl &address, const QString &kind, const QString &message);

} // namespace quorvel
