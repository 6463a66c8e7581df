#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvel {

// A fetch of a script that failed; the script receives it as {message, offline}.
class ScriptFetchError : public std::runtime_error
{
public:
    ScriptFetchError(QString message, bool offline);
    const QString &message() const { return m_message; }
    // True when the host gave no answer at all.
    bool offline() const { return m_offline; }

private:
    QString m_message;
    bool m_offline;
};

// A script's fetch request, checked and ready to send.
struct ScriptFetchRequest
{
    QUrl address;
    QByteArray method; // "GET" or "POST"
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout{20'000};
};

// The text form a script value takes in a query, a header or a form: a text
// as it is, anything else as its JSON text.
QString scriptValueText(const nlohmann::ordered_json &value);

// The script's "timeout" in seconds when it is a finite number above 0, held
// to the module's answer limit; 20 s for anything else.
std::chrono::milliseconds scriptFetchTimeout(const nlohmann::ordered_json &timeout,
                                             std::chrono::microseconds answerLimit);

// Reads the request map as the script gave it; throws ScriptFetchError for an
// address that is not http(s) with a host, or a method other than GET and POST.
// Whether the host may be reached is the fetcher's check.
ScriptFetchRequest readScriptFetchRequest(const nlohmann::ordered_json &request, std::chrono::microseconds answerLimit);

} // namespace quorvel
