#pragma once
// The plain-text labels the variant cards are made of: never markup, never a shortcut mark.
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include <optional>

class QFontMetrics;
class QLabel;
class QWidget;

namespace quorvel {

struct CardLabelLook
{
    QColor colour = {};
    std::optional<int> pixelSize = std::nullopt;
    std::optional<QFont::Weight> weight = std::nullopt;
    bool wrap = true;
    bool selectable = false;
};

QLabel *cardLabel(const QString &text, const CardLabelLook &look, QWidget *parent);
// The colour the label's text is drawn in.
QColor cardLabelColour(const QLabel *label);
// Gives a card label another text or colour; what stays the same is not set again, so
// an unchanged label is not laid out again.
void setCardLabel(QLabel *label, const QString &text, const QColor &colour);

// What a plain-text label in that font asks for unbounded: one line, or a wrapped text at
// the width a label tries first. For pieces that draw their texts as labels would.
QSize plainLabelHint(const QFontMetrics &metrics, const QString &text, bool wraps);
// The size of a text laid out without a width to wrap at (its lines only at its breaks).
QSize unwrappedTextSize(const QFontMetrics &metrics, const QString &text);
// The height of a text wrapped at the width, as a label lays it out. Given the text's
// unwrapped size, a width it fits in is answered without laying the text out again.
int wrappedTextHeight(const QFontMetrics &metrics, const QString &text, int width,
                      std::optional<QSize> unwrapped = std::nullopt);

} // namespace quorvel
