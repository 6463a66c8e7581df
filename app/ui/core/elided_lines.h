#pragma once
// A text wrapped into at most a number of lines of a width; when it needs more, the last
// line shown ends with an ellipsis. A word longer than the width breaks anywhere.
#include <QFont>
#include <QStringList>

#include <optional>

namespace quorvel {

// `knownAdvance` is the text's width on one line when the caller has measured it.
QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines,
                        std::optional<int> knownAdvance = std::nullopt);

} // namespace quorvel
