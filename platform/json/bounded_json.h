#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvel {

// Outside JSON (manifests, module answers, MCP and channel lines) is parsed with bounds,
// so a hostile document costs bounded memory and no deep recursion: nesting past the
// depth is refused as it is read, before any of it is built.
inline constexpr int maxJsonDepth = 64;

class BoundedJsonError : public std::runtime_error
{
public:
    // What is wrong: more bytes than allowed, nesting past maxJsonDepth, or no JSON at all.
    enum class Kind { tooLong, tooDeep, notJson };

    explicit BoundedJsonError(const QString &message, Kind kind = Kind::notJson)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
    {}
    QString message() const { return QString::fromStdString(what()); }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// One JSON value and nothing after it, UTF-8, at most maxBytes long and
// nested at most maxJsonDepth deep (checked while parsing).
nlohmann::ordered_json parseBoundedJson(const QByteArray &bytes, qsizetype maxBytes);

} // namespace quorvel
