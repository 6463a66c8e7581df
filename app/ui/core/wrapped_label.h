#pragma once

// A wrapped text of the settings pieces and the empty states: the app's font, a colour taken by role from the
// theme in force (followed when the theme changes) and a line height. A plain text (one
// given escaped, without tags) and a text with marked matches are laid out and drawn by
// the label itself: its words are shaped once, and a new width only breaks the lines anew.
// It draws at the logical size given, a fractional one too (a larger whole-pixel font
// scaled down, as LogicalFont says). A text with markup is left to the rich text of the
// label beneath, in the nearest whole pixel size.

#include "app/ui/core/label_metrics.h"
#include "app/ui/core/palette.h"
#include "app/ui/core/match_marks.h"
#include "app/ui/core/wrapped_text.h"

#include <QHash>
#include <QLabel>
#include <QTextLayout>

#include <optional>

namespace quorvel {

class WrappedLabel : public QLabel
{
    Q_OBJECT

public:
    WrappedLabel(double pixels, int weight, PaletteRole role, double lineHeight = 1, QWidget *parent = nullptr);

    // The text as rich text; plain text must come escaped.
    void setRichText(const QString &html);
    // The pieces one after the other, each match on the colour.
    void setMarkedText(const QList<MatchPiece> &pieces, const QColor &markColour);
    // A plain text, laid out and drawn by the label itself.
    void setPlainText(const QString &text);
    // A plain text whose first `length` characters are in the face of `family` (a name
    // in code before its explanation), at the label's size and weight.
    void setTextWithHead(const QString &text, int length, const QString &family);
    // A colour of the caller's instead of the role's.
    void setFixedColour(std::optional<QColor> colour);
    QColor textColour() const;
    // The text as shown, without markup.
    QString shownText() const;
    // Whether the label lays its text out itself (a plain or marked text).
    bool drawsItself() const { return m_ownText; }

    // Drops the measures kept for the texts the labels of this thread draw themselves (a
    // label measured after it shapes its text anew).
    static void forgetKeptMeasures();

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void takeColour();
    void setOwnText(const QString &text, const QList<QTextLayout::FormatRange> &marks, const QString &labelText);

    // The own text, in the label's font at its factor: a fractional size's larger
    // whole-pixel font, or a font set from outside at its own size.
    WrappedText m_own;
    QList<QTextLayout::FormatRange> m_faces; // shape the own text: other families
    QFont m_wholeFont; // the label's own font, for the rich text
    PaletteRole m_role;
    std::optional<QColor> m_fixed;
    double m_lineHeight;
    bool m_taking = false;
    bool m_ownText = false;
    QList<QTextLayout::FormatRange> m_marks;
    // Heights by width, for the text and margins they were worked out for.
    mutable QString m_heightsText;
    mutable QMargins m_heightsMargins;
    mutable std::optional<QSize> m_minimum;
    mutable QHash<int, int> m_heights;
    // A plain text set with setText is drawn by the label beneath; it is measured to the
    // same sizes with fewer layouts of its text.
    mutable PlainLabelMeasures m_plain;
};

} // namespace quorvel
