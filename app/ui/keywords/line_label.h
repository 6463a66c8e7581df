#pragma once
// One line of text in the app's font at a logical pixel size, in a palette colour taken at
// paint time (so a theme change follows), cut with an ellipsis when the width is short.
// The text is shown as it stands: no markup, no shortcut marks.
#include "app/ui/core/app_fonts.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

using PaletteColour = std::function<QColor(const QWidget *)>;

class LineLabel : public QWidget
{
    Q_OBJECT
public:
    LineLabel(QString text, double pixels, int weight, PaletteColour colour, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text as drawn in the current width.
    QString shownText() const;
    // Digits of one advance, for counts.
    void setTabular(bool tabular);
    // The widest the label asks to be; none: as wide as its text.
    void setGreatestWidth(int width);
    QColor colour() const { return m_colour(this); }
    const LogicalFont &logicalFont() const { return m_font; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The whole text's advance, kept: a layout asks the label's size again and again, and
    // each ask would shape the text anew.
    double textAdvance() const;

    QString m_text;
    double m_pixels;
    int m_weight;
    LogicalFont m_font;
    PaletteColour m_colour;
    int m_greatestWidth = QWIDGETSIZE_MAX;
    mutable std::optional<double> m_advance;
    mutable int m_advanceDpi = 0; // the screen's dots per inch the advance was measured at
};

} // namespace quorvel
