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
// nested at most maxDepth deep (checked while parsing).
nlohmann::ordered_json parseBoundedJson(const QByteArray &bytes, qsizetype maxBytes, int maxDepth = maxJsonDepth);

// JSON the program stored itself: a database column or a preference. A restored backup
// may have put any text there, so it is read with bounds too, looser ones: what the
// program writes nests a few levels above the outside JSON it keeps.
inline constexpr int maxStoredJsonDepth = 256;
inline constexpr qsizetype maxStoredJsonBytes = 128 * 1024 * 1024;
inline nlohmann::ordered_json parseStoredJson(const QString &text)
{
    return parseBoundedJson(text.toUtf8(), maxStoredJsonBytes, maxStoredJsonDepth);
}

} // namespace quorvel
