#pragma once
// How a plain-text QLabel measures its text, for pieces that draw their texts as labels
// would: the same flags (left aligned, tabs expanded), the same widths tried.
#include <QSize>
#include <QString>

#include <optional>

class QFontMetrics;

namespace quorvel {

// What a plain-text label in that font asks for unbounded: one line, or a wrapped text at
// the width a label tries first (narrower for a short text).
QSize plainLabelHint(const QFontMetrics &metrics, const QString &text, bool wraps);
// The size of a text laid out without a width to wrap at (its lines only at its breaks).
QSize unwrappedTextSize(const QFontMetrics &metrics, const QString &text);
// The height of a text wrapped at the width, as a label lays it out. Given the text's
// unwrapped size, a width it fits in is answered without laying the text out again.
int wrappedTextHeight(const QFontMetrics &metrics, const QString &text, int width,
                      std::optional<QSize> unwrapped = std::nullopt);

} // namespace quorvel
