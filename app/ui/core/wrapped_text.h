#pragma once

// A plain text of the settings pieces and the empty states as a widget draws it itself: shaped in one font at a
// factor (a fractional size's larger whole-pixel font scaled down), with a line height. Its
// words are shaped once, and a new width only breaks the lines anew. What a text measures
// to, and its line shaped whole, are kept for the thread, so the rows of a page made anew
// shape each text once.

#include <QFont>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;

namespace quorvel {

struct WrappedTextKey;

// A stretch of a text that a wrapped line keeps whole: the cursor of its line before and
// after it.
struct WrappedTextWord
{
    double from = 0;
    double to = 0;
};

class WrappedText
{
public:
    // The app's font at the logical size (a fractional one too) and weight.
    WrappedText(double pixels, int weight, double lineHeight);

    const QFont &font() const { return m_font; }

    // The text in the font, the pieces in `faces` shaped in other families.
    void setText(const QString &text, const QList<QTextLayout::FormatRange> &faces = {});
    QString text() const { return m_text; }
    // A font set from outside, drawn at its own size.
    void setFont(const QFont &font, double scale);

    // The width of the text on one line, the height of that line and the widest stretch
    // between two places a line may break.
    double naturalWidth() const;
    double oneLineHeight() const;
    double widestWord() const;
    // The height of the text broken at the whole-pixel width: one line where it fits.
    double heightAt(int width) const;

    // Draws the text in the box from its top (or centred or at the bottom by `alignment`),
    // in the painter's pen, the marks' formats over their ranges.
    void draw(QPainter &painter, const QRect &box, Qt::Alignment alignment, Qt::LayoutDirection direction,
              const QList<QTextLayout::FormatRange> &marks = {}) const;

    // Drops the measures kept for the texts this thread drew (a text measured after it is
    // shaped anew).
    static void forgetKeptMeasures();

private:
    // Breaks the text into lines of the width; returns the height.
    double layOut(double width, Qt::Alignment horizontal) const;
    void layOutOneLine() const;
    // The stretches a line keeps whole, read once from the text's one line.
    void readWords() const;
    // The height at the width from the words' cursors alone, where they settle it.
    std::optional<double> heightByWords(int width) const;
    void measureOneLine() const;
    std::optional<WrappedTextKey> measuresKey() const;
    void forgetLayouts();

    QFont m_font;
    QString m_text;
    double m_scale = 1;
    double m_lineHeight = 1;
    QList<QTextLayout::FormatRange> m_faces;
    mutable QTextLayout m_layout;
    mutable double m_laidWidth = -2;
    mutable double m_laidHeight = 0;
    mutable Qt::Alignment m_laidAlignment;
    // The text on one line, shaped: shared with the texts of the same key.
    mutable std::shared_ptr<const QTextLayout> m_oneLine;
    mutable bool m_measured = false; // m_natural, m_oneLineHeight and m_widestWord
    mutable double m_natural = 0;
    mutable double m_oneLineHeight = 0;
    mutable double m_widestWord = 0;
    mutable bool m_wordsRead = false;
    mutable QList<WrappedTextWord> m_words; // none where the text is laid out to break it
    mutable double m_lineUnit = 0; // the height of its one line, unscaled
};

} // namespace quorvel
