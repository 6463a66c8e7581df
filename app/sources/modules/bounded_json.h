#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvel {

// Outside JSON (manifests, module answers) is parsed with bounds, so a hostile
// document costs bounded memory and no deep recursion.
inline constexpr int maxJsonDepth = 64;

class BoundedJsonError : public std::runtime_error
{
public:
    explicit BoundedJsonError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One JSON value and nothing after it, UTF-8, at most maxBytes long and
// nested at most maxJsonDepth deep (checked while parsing).
nlohmann::ordered_json parseBoundedJson(const QByteArray &bytes, qsizetype maxBytes);

} // namespace quorvel
