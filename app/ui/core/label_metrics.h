#pragma once
// How a plain-text QLabel measures its text, for pieces that draw their texts as labels
// would: the same flags (left aligned, tabs expanded), the same widths tried.
#include <QFont>
#include <QSize>
#include <QString>

#include <optional>

class QFontMetrics;
class QLabel;
class QPaintDevice;

namespace quorvel {

// A text's advance in the font on the device (the screen when none), as QFontMetricsF
// gives it, measured once a thread for each font, text and device resolution: the same
// few texts stand on every row of a page, and a page opened again shapes none anew.
double keptTextAdvance(const QFont &font, const QString &text, const QPaintDevice *device = nullptr);
// Forgets the advances this thread measured, as at the start of a session.
void forgetKeptTextAdvances();

// What a plain-text label in that font asks for unbounded: one line, or a wrapped text at
// the width a label tries first (narrower for a short text).
QSize plainLabelHint(const QFontMetrics &metrics, const QString &text, bool wraps);
// The size of a text laid out without a width to wrap at (its lines only at its breaks).
QSize unwrappedTextSize(const QFontMetrics &metrics, const QString &text);
// The height of a text wrapped at the width, as a label lays it out. Given the text's
// unwrapped size, a width it fits in is answered without laying the text out again.
int wrappedTextHeight(const QFontMetrics &metrics, const QString &text, int width,
                      std::optional<QSize> unwrapped = std::nullopt);

// What a plain-text label asks for, as QLabel measures it, laid out as few times as it
// can: once unbounded and, wrapped, once at no width (its widest word) and at the widths
// a label tries only where the text does not fit in them. `height(width)` answers the
// widths the text fits in without laying it out again.
struct PlainLabelSizes
{
    QSize hint;
    QSize minimum;
    QSize unwrapped;
};
PlainLabelSizes plainLabelSizes(const QFontMetrics &metrics, const QString &text, bool wraps, int maximumWidth);
// Whether the label measures as plainLabelSizes does: plain text drawn without a document
// (not selectable), not empty, left to right, left aligned, no margins, indent or least
// size.
bool measuresAsPlainText(const QLabel *label);

// A label's plainLabelSizes for its text, font and wrapping, measured when first asked;
// none for a label that does not measure as plain text (QLabel's own then).
class PlainLabelMeasures
{
public:
    std::optional<QSize> sizeHint(const QLabel *label);
    std::optional<QSize> minimumSizeHint(const QLabel *label);
    std::optional<int> heightForWidth(const QLabel *label, int width);
    // Forgets what this thread's labels measured, as at the start of a session.
    static void forgetKeptMeasures();

private:
    const PlainLabelSizes *sizesOf(const QLabel *label);

    QString m_text;
    QFont m_font;
    bool m_wraps = false;
    int m_maximumWidth = 0;
    std::optional<PlainLabelSizes> m_sizes;
};

} // namespace quorvel
