#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The title an AI proposed for an idea, made fit for the sidebar: whitespace runs
// become one blank, leading and trailing characters that are neither letters nor
// digits go, and a title over `ideaTitleLimit` characters (code points) is cut at its
// last blank within the limit, else at the limit, never inside a surrogate pair.
// None when nothing is left.
std::optional<QString> normaliseIdeaTitle(const QString &title);

inline constexpr qsizetype ideaTitleLimit = 40;

} // namespace quorvel
