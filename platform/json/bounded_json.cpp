#include "platform/json/bounded_json.h"

namespace quorvel {

nlohmann::ordered_json parseBoundedJson(const QByteArray &bytes, qsizetype maxBytes, int maxDepth)
{
    if (bytes.size() > maxBytes)
        throw BoundedJsonError(QStringLiteral("more than %1 bytes").arg(maxBytes), BoundedJsonError::Kind::tooLong);
    // nlohmann's reader takes a NUL byte for the end of the input, and would read what
    // stands before one as the whole document; JSON holds no NUL byte, not even in a string.
    if (bytes.contains('\0'))
        throw BoundedJsonError(QStringLiteral("a NUL byte in the text"));
    auto depthCheck = [maxDepth](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json &) {
        if (depth >= maxDepth &&
            (event == nlohmann::ordered_json::parse_event_t::object_start ||
             event == nlohmann::ordered_json::parse_event_t::array_start))
            throw BoundedJsonError(QStringLiteral("nested more than %1 deep").arg(maxDepth),
                                   BoundedJsonError::Kind::tooDeep);
        return true;
    };
    try {
        return nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), depthCheck);
    } catch (const nlohmann::json::exception &error) {
        QString message = QString::fromUtf8(error.what());
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." reads better without its tag.
        if (const qsizetype tag = message.indexOf(QLatin1String("] ")); message.startsWith(QLatin1Char('[')) && tag > 0)
            message = message.mid(tag + 2);
        throw BoundedJsonError(message);
    }
}

} // namespace quorvel
