#pragma once

#include <QString>

namespace quorvel {

// The most characters a chat's title keeps before it is cut.
inline constexpr int chatTitleLength = 60;

// The title of a new chat from its first message: every run of white space becomes one
// space and the ends are trimmed; a longer text keeps its first 60 characters (code
// points, so a surrogate pair is never split), loses its trailing white space and ends
// in "…".
QString chatTitleOf(const QString &text);

} // namespace quorvel
