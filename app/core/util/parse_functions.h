#pragma once

// Lenient reads of texts from outside (backup heads, module answers, GitHub answers,
// command-line messages, typed links): nothing when the text does not parse.

#include "app/core/util/enum_names.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace quorvel {

// A text that does not have the form a parser expects.
class FormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Runs `parse(text)`; a format or argument failure gives nothing, any other failure
// passes on unchanged.
template <typename Parse>
auto parseOrNull(Parse parse, const QString &text) -> std::optional<decltype(parse(text))>
{
    try {
        return parse(text);
    } catch (const std::invalid_argument &) { // FormatError and ArgumentError among them
        return std::nullopt;
    }
}

// The ISO 8601 date-time of the text ("2024-05-01T10:00:00Z", "2024-05-01 10:00:00",
// "2024-05-01T10:00:00.250+02:00", "2024-05-01"); throws FormatError otherwise.
QDateTime parseIsoDateTime(const QString &text);
// A URI by the strict reading of the standard (no spaces, whole percent escapes);
// throws FormatError otherwise.
QUrl parseUri(const QString &text);

std::optional<QDateTime> parseDateTimeOrNull(const QString &text);
std::optional<QUrl> parseUriOrNull(const QString &text);

} // namespace quorvel
