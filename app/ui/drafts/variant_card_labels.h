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
    // The label's sizes are kept for every label of the same text, font and width, not
    // only its own: for a line shown again on each open whose text is dear to lay out
    // (a colour flag is decoded each time it is shaped).
    bool sharesMeasures = false;
};

QLabel *cardLabel(const QString &text, const CardLabelLook &look, QWidget *parent);
// The colour the label's text is drawn in.
QColor cardLabelColour(const QLabel *label);
// Gives a card label another text or colour; what stays the same is not set again, so
// an unchanged label is not laid out again.
void setCardLabel(QLabel *label, const QString &text, const QColor &colour);
// How many times the labels that share their measures have laid a text out.
int sharedLabelLayouts();

} // namespace quorvel
