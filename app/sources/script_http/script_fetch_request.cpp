/*
 * Turns the loosely typed map of a script into a request with definite fields, or throws before
 * anything is sent. readScriptFetchRequest takes the parts in turn: address, query, method,
 * headers, body, time-out and form. Values that may be of any JSON type pass through
 * scriptValueText, so a number works where a text is expected. Errors raised here carry offline =
 * false, since no host has been asked yet.
 */
#include "app/sources/script_http/script_fetch_request.h"

#include "app/sources/calls/module_texts.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds defaultTimeout{20'000};

// A null member counts as absent, so callers need one test for both. The pointer leads into `map`,
// which must outlive it.
const nlohmann::ordered_json *member(const nlohmann::ordered_json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? nullptr : &*found;
}

// Every character but the unreserved ones is escaped, "+", "=" and "&" too.
QString formText(const nlohmann::ordered_json &form)
{
    QString text;
    // Pairs keep the order of the map: {"q": "a+b", "n": 2} becomes q=a%2Bb&n=2.
    for (const auto &[key, value] : form.items()) {
        if (!text.isEmpty())
            text += u'&';
        text += QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(key))) + u'=' +
            QString::fromLatin1(QUrl::toPercentEncoding(scriptValueText(value)));
    }
    return text;
}

bool hasHeader(const std::vector<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// The base class is initialised first, so it copies the text before m_message moves it away.
ScriptFetchError::ScriptFetchError(QString message, bool offline)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_offline(offline)
{}

QString scriptValueText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::chrono::milliseconds scriptFetchTimeout(const nlohmann::ordered_json &timeout,
                                             std::chrono::microseconds answerLimit)
{
    // A text such as "5" or the value true is not a number here and gets the default.
    if (!timeout.is_number())
        return defaultTimeout;
    const double seconds = timeout.get<double>();
    if (!std::isfinite(seconds) || seconds <= 0)
        return defaultTimeout;
    // Taking the smaller value before rounding keeps a huge number such as 1e300 out of llround.
    // With a limit of 60 s, 90 gives 60000 ms and 0.0001 gives 1 ms.
    const double limitSeconds = std::chrono::duration<double>(answerLimit).count();
    // A wait under half a millisecond still waits: 0 would mean no time-out at all.
    return std::chrono::milliseconds(std::max<long long>(std::llround(std::min(seconds, limitSeconds) * 1000.0), 1));
}

ScriptFetchRequest readScriptFetchRequest(const nlohmann::ordered_json &request, std::chrono::microseconds answerLimit)
{
    ScriptFetchRequest result;

    const auto *url = member(request, "url");
    const QString urlText = url ? scriptValueText(*url) : QString();
    result.address = QUrl(urlText, QUrl::StrictMode);
    const QString scheme = result.address.scheme().toLower();
    if (!result.address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        result.address.host().isEmpty())
        throw ScriptFetchError(moduleText("errors.modules.badUrl", {{QStringLiteral("text"), urlText}}), false);

    if (const auto *query = member(request, "query"); query && query->is_object() && !query->empty()) {
        QUrlQuery merged(result.address);
        for (const auto &[key, value] : query->items()) {
            const QString name = QString::fromStdString(key);
            // A name already in the address is replaced, not repeated: "page=1&x=2" with {"page":
            // 3} becomes "x=2&page=3".
            merged.removeAllQueryItems(name);
            merged.addQueryItem(name, scriptValueText(value));
        }
        result.address.setQuery(merged);
    }

    const auto *method = member(request, "method");
    // Upper-casing comes before the check, so "post" is accepted and stored as "POST", the
    // spelling that later comparisons rely on.
    const QString methodText = method ? scriptValueText(*method).toUpper() : QStringLiteral("GET");
    if (methodText != QLatin1String("GET") && methodText != QLatin1String("POST"))
        throw ScriptFetchError(moduleText("errors.modules.badMethod", {{QStringLiteral("method"), methodText}}), false);
    result.method = methodText.toLatin1();

    if (const auto *headers = member(request, "headers"); headers && headers->is_object()) {
        for (const auto &[key, value] : headers->items())
            result.headers.emplace_back(QByteArray::fromStdString(key), scriptValueText(value).toUtf8());
    }

    if (const auto *body = member(request, "body"))
        result.body = scriptValueText(*body).toUtf8();

    if (const auto *timeout = member(request, "timeout"))
        result.timeout = scriptFetchTimeout(*timeout, answerLimit);
    else
        result.timeout = defaultTimeout;

    // Read after "body" so that the form wins when both are given; even an empty form map replaces
    // the body. The method is left alone, so a form does not turn GET into POST.
    if (const auto *form = member(request, "form"); form && form->is_object()) {
        result.body = formText(*form).toUtf8();
        // A content type the script set itself stays, however its name is capitalised.
        if (!hasHeader(result.headers, "content-type"))
            result.headers.emplace_back("content-type", "application/x-www-form-urlencoded; charset=utf-8");
    }
    return result;
}

} // namespace quorvel
