#pragma once
// A text wrapped into at most a number of lines of a width; when it needs more, the last
// line shown ends with an ellipsis. A word longer than the width breaks anywhere.
#include <QFont>
#include <QStringList>

namespace quorvel {

QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines);

} // namespace quorvel
