#include "app/ui/core/wrapped_text.h"

#include "app/ui/core/app_fonts.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace quorvel {

// A text drawn by a widget itself, as its measures are kept.
struct WrappedTextKey
{
    QString text;
    QFont font;
    double scale = 1;
    double lineHeight = 1;

    bool operator==(const WrappedTextKey &other) const = default;
};

size_t qHash(const WrappedTextKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.scale, key.lineHeight);
}

namespace {
// What a text measures to in one font, size and line height: its line unwrapped (width,
// height, widest word, and the line itself shaped, to be drawn) and its heights at the
// widths it was broken at.
struct WrappedTextMeasures
{
    std::shared_ptr<const QTextLayout> oneLine;
    double natural = 0;
    double oneLineHeight = 0;
    double widestWord = 0;
    bool wordsRead = false; // words and lineUnit, read when a width first breaks the text
    QList<WrappedTextWord> words;
    double lineUnit = 0;
    QHash<int, double> heights; // at the widths narrower than the line
};

// Past this many texts the kept measures start again: a bound, not a working set.
constexpr qsizetype mostKeptTexts = 4096;

QHash<WrappedTextKey, WrappedTextMeasures> &keptMeasures()
{
    thread_local QHash<WrappedTextKey, WrappedTextMeasures> kept;
    return kept;
}

// Where the line's cursor stands before each character of the text, and at its end, read
// from the glyphs of the line shaped once. Only for a line of one font drawn left to right
// whose every character is one glyph, the font's own for it (no ligature, no mark, no pair
// of surrogates): otherwise empty.
QList<double> glyphCursors(const QTextLine &line, const QString &text)
{
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1 || runs.front().isRightToLeft())
        return {};
    const QGlyphRun &run = runs.front();
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.size() != text.size())
        return {};
    const QList<quint32> own = run.rawFont().glyphIndexesForString(text);
    if (own != glyphs)
        return {};
    const QList<QPointF> positions = run.positions();
    QList<double> cursors;
    cursors.reserve(text.size() + 1);
    for (const QPointF &position : positions)
        cursors.append(position.x());
    cursors.append(line.cursorToX(int(text.size())));
    return cursors;
}

// The widest stretch of the text between two places its line may break, trailing blanks
// left out, in the line's units.
double widestStretch(const QTextLine &line, const QString &text, const QList<double> &cursors)
{
    const auto cursorAt = [&](int at) { return cursors.isEmpty() ? line.cursorToX(at) : cursors.at(at); };
    double widest = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        int end = int(at);
        while (end > from && text.at(end - 1).isSpace())
            --end;
        if (end > from)
            widest = std::max(widest, std::abs(cursorAt(end) - cursorAt(from)));
        from = int(at);
    }
    return widest;
}

// Whether a line breaks the character as a blank: a space that is not a no-break one.
bool isBreakingBlank(QChar character)
{
    return character.isSpace() && character.decompositionTag() != QChar::NoBreak;
}

// The stretches of the text a wrapped line keeps whole, with the cursor before and after
// each (its blanks after it left out), as a line breaks them: at each blank and at each
// place a line may break. Read from the glyphs' cursors where there is one glyph a
// character, else from the line's cursor. None for a line of other fonts or drawn right to
// left, a text that starts with a blank or that holds a character a line treats otherwise:
// a control, a line or paragraph separator, a soft hyphen.
QList<WrappedTextWord> breakableWords(const QTextLine &line, const QString &text, const QList<double> &cursors)
{
    if (text.isEmpty() || isBreakingBlank(text.front()))
        return {};
    if (cursors.isEmpty()) {
        const QList<QGlyphRun> runs = line.glyphRuns();
        if (runs.size() != 1 || runs.front().isRightToLeft())
            return {};
    }
    const auto cursorAt = [&](qsizetype at) { return cursors.isEmpty() ? line.cursorToX(int(at)) : cursors.at(at); };
    for (QChar character : text)
        if (character.unicode() < 0x20 || character == QChar(0x2028) || character == QChar(0x2029) ||
            character == QChar(0xAD) ||
            (character.isSpace() && character != QLatin1Char(' ') && isBreakingBlank(character)))
            return {};
    QList<WrappedTextWord> words;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype next = breaks.toNextBoundary();
    qsizetype at = 0;
    while (at < text.size()) {
        // The blanks before a word belong to the line before it.
        while (at < text.size() && isBreakingBlank(text.at(at)))
            ++at;
        if (at >= text.size())
            break;
        const qsizetype from = at;
        while (next >= 0 && next <= from)
            next = breaks.toNextBoundary();
        while (at < text.size() && !isBreakingBlank(text.at(at)) && (next < 0 || at < next))
            ++at;
        words.append({cursorAt(from), cursorAt(at)});
    }
    return words;
}
} // namespace

WrappedText::WrappedText(double pixels, int weight, double lineHeight) : m_lineHeight(lineHeight)
{
    const LogicalFont logical(pixels, weight);
    m_font = logical.font();
    m_scale = logical.scale();
    m_layout.setFont(m_font);
    // Drawn at the width it was broken at, the text keeps its glyphs from the breaking.
    m_layout.setCacheEnabled(true);
}

void WrappedText::setText(const QString &text, const QList<QTextLayout::FormatRange> &faces)
{
    m_faces = faces;
    m_text = text;
    m_layout.setText(text);
    m_layout.setFormats(m_faces);
    forgetLayouts();
}

void WrappedText::setFont(const QFont &font, double scale)
{
    m_font = font;
    m_scale = scale;
    m_layout.setFont(m_font);
    forgetLayouts();
}

void WrappedText::forgetLayouts()
{
    m_layout.clearLayout();
    m_laidWidth = -2;
    m_oneLine.reset();
    m_measured = false;
    m_wordsRead = false;
    m_words.clear();
}

double WrappedText::layOut(double width, Qt::Alignment horizontal) const
{
    if (width == m_laidWidth && horizontal == m_laidAlignment)
        return m_laidHeight;
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    // Shaped in the larger font: widths go in scaled up and heights come out scaled down.
    double y = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        if (width >= 0)
            line.setLineWidth(width / m_scale);
        line.setPosition(QPointF(0, y));
        y += line.height() * m_lineHeight;
    }
    m_layout.endLayout();
    m_laidWidth = width;
    m_laidAlignment = horizontal;
    m_laidHeight = y * m_scale;
    return m_laidHeight;
}

std::optional<WrappedTextKey> WrappedText::measuresKey() const
{
    // A text with faces of other families is measured by itself.
    if (!m_faces.isEmpty())
        return std::nullopt;
    return WrappedTextKey{m_text, m_font, m_scale, m_lineHeight};
}

void WrappedText::measureOneLine() const
{
    if (m_measured)
        return;
    if (const std::optional<WrappedTextKey> key = measuresKey()) {
        const auto kept = keptMeasures().constFind(*key);
        if (kept != keptMeasures().cend()) {
            m_oneLine = kept->oneLine;
            m_natural = kept->natural;
            m_oneLineHeight = kept->oneLineHeight;
            m_widestWord = kept->widestWord;
            m_wordsRead = kept->wordsRead;
            m_words = kept->words;
            m_lineUnit = kept->lineUnit;
            m_measured = true;
            return;
        }
    }
    layOutOneLine();
}

void WrappedText::layOutOneLine() const
{
    if (m_oneLine)
        return;
    m_measured = true;
    auto laid = std::make_shared<QTextLayout>(m_text, m_font);
    // The line keeps its glyphs past endLayout: the widest word and every drawing read them
    // instead of shaping the text again.
    laid->setCacheEnabled(true);
    laid->setFormats(m_faces);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    laid->setTextOption(option);
    laid->beginLayout();
    QTextLine line = laid->createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    laid->endLayout();
    m_oneLine = laid;
    m_natural = line.isValid() ? line.naturalTextWidth() * m_scale : 0.0;
    m_oneLineHeight = line.isValid() ? line.height() * m_lineHeight * m_scale : 0.0;
    const QList<double> cursors = line.isValid() ? glyphCursors(line, m_text) : QList<double>();
    m_widestWord = line.isValid() ? widestStretch(line, m_text, cursors) * m_scale : 0.0;
    if (const std::optional<WrappedTextKey> key = measuresKey()) {
        QHash<WrappedTextKey, WrappedTextMeasures> &kept = keptMeasures();
        if (kept.size() >= mostKeptTexts)
            kept.clear();
        WrappedTextMeasures &measures = kept[*key];
        measures.oneLine = m_oneLine;
        measures.natural = m_natural;
        measures.oneLineHeight = m_oneLineHeight;
        measures.widestWord = m_widestWord;
    }
}

double WrappedText::naturalWidth() const
{
    measureOneLine();
    return m_natural;
}

double WrappedText::oneLineHeight() const
{
    measureOneLine();
    return m_oneLineHeight;
}

double WrappedText::widestWord() const
{
    measureOneLine();
    return m_widestWord;
}

double WrappedText::heightAt(int width) const
{
    if (width >= naturalWidth())
        return m_oneLineHeight;
    const std::optional<WrappedTextKey> key = measuresKey();
    if (key) {
        const auto kept = keptMeasures().constFind(*key);
        if (kept != keptMeasures().cend()) {
            const auto height = kept->heights.constFind(width);
            if (height != kept->heights.cend())
                return *height;
        }
    }
    const std::optional<double> broken = heightByWords(width);
    const double height = broken ? *broken : layOut(width, m_laidWidth == -2 ? Qt::AlignLeft : m_laidAlignment);
    if (key) {
        QHash<WrappedTextKey, WrappedTextMeasures> &kept = keptMeasures();
        const auto found = kept.find(*key);
        if (found != kept.end())
            found->heights.insert(width, height);
    }
    return height;
}

void WrappedText::readWords() const
{
    if (m_wordsRead)
        return;
    layOutOneLine(); // the measures may have come without the line
    m_wordsRead = true;
    const QTextLine line = m_oneLine->lineCount() > 0 ? m_oneLine->lineAt(0) : QTextLine();
    if (line.isValid()) {
        m_words = breakableWords(line, m_text, glyphCursors(line, m_text));
        m_lineUnit = line.height();
    }
    if (const std::optional<WrappedTextKey> key = measuresKey()) {
        const auto found = keptMeasures().find(*key);
        if (found != keptMeasures().end()) {
            found->wordsRead = true;
            found->words = m_words;
            found->lineUnit = m_lineUnit;
        }
    }
}

std::optional<double> WrappedText::heightByWords(int width) const
{
    // Where a word ends this near the edge of its line, the overhang of its last letter or
    // the rounding of the line's width may tip it over: the text is laid out to learn.
    constexpr double doubtful = 3;
    readWords();
    if (m_words.isEmpty())
        return std::nullopt;
    const double room = width / m_scale;
    int lines = 1;
    double start = 0;
    for (int index = 0; index < int(m_words.size()); ++index) {
        const WrappedTextWord &word = m_words.at(index);
        // A word wider than a line is broken within: left to the layout.
        if (word.to - word.from > room - doubtful)
            return std::nullopt;
        if (index == 0)
            continue;
        const double reach = word.to - start;
        if (std::abs(reach - room) <= doubtful)
            return std::nullopt;
        if (reach > room) {
            ++lines;
            start = word.from;
        }
    }
    // Summed as the layout sums its lines.
    double y = 0;
    for (int line = 0; line < lines; ++line)
        y += m_lineUnit * m_lineHeight;
    return y * m_scale;
}

void WrappedText::draw(QPainter &painter, const QRect &box, Qt::Alignment alignment, Qt::LayoutDirection direction,
                       const QList<QTextLayout::FormatRange> &marks) const
{
    const bool oneLine = box.width() >= naturalWidth();
    const double height = oneLine ? m_oneLineHeight : layOut(box.width(), alignment & Qt::AlignHorizontal_Mask);
    double top = box.top();
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    if (vertical & Qt::AlignVCenter)
        top += std::max(0.0, (box.height() - height) / 2);
    else if (vertical & Qt::AlignBottom)
        top += std::max(0.0, box.height() - height);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    if (!oneLine) {
        painter.translate(box.left(), top);
        painter.scale(m_scale, m_scale);
        m_layout.draw(&painter, QPointF(0, 0), marks);
        painter.restore();
        return;
    }
    double left = box.left();
    const Qt::Alignment horizontal = QStyle::visualAlignment(direction, alignment);
    if (horizontal & Qt::AlignHCenter)
        left += (box.width() - m_natural) / 2;
    else if (horizontal & Qt::AlignRight)
        left += box.width() - m_natural;
    layOutOneLine(); // the measures may have come without the line
    painter.translate(left, top);
    painter.scale(m_scale, m_scale);
    m_oneLine->draw(&painter, QPointF(0, 0), marks);
    painter.restore();
}

void WrappedText::forgetKeptMeasures()
{
    keptMeasures().clear();
}

} // namespace quorvel
