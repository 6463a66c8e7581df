/*
 * Shows a column of text lines in one widget with no child labels. setLines() builds a measured
 * text for each line, the size functions add up their heights with a gap between neighbours, and
 * paintEvent() draws them into the rectangles lineRects() gives. Both heightForWidth() and
 * lineRects() measure through lineHeight(), so the height the layout is told and the places the
 * lines are drawn at agree.
 */
#include "app/ui/settings_sources/note_lines.h"

#include "app/ui/core/theme_scope.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double linePixels = 12;
constexpr int lineWeight = 400;
} // namespace

NoteLines::Line::Line(PaletteRole role) : text(linePixels, lineWeight, 1), role(role) {}

NoteLines::NoteLines(QWidget *parent) : QWidget(parent)
{
    // Measured as a wrapping label of the whole-pixel font would be; the font's measures
    // are the same for every piece of the thread.
    thread_local const int averageWidth = [] {
        QFont whole = WrappedText(linePixels, lineWeight, 1).font();
        whole.setPixelSize(int(std::lround(linePixels)));
        return QFontMetrics(whole).averageCharWidth();
    }();
    // sizeHint() multiplies this by 80 to cap the width it asks for.
    m_averageWidth = averageWidth;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Taps go to the row the lines lie in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool NoteLines::fits(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\t'));
}

void NoteLines::setLines(const std::vector<std::pair<QString, PaletteRole>> &lines)
{
    m_lines.clear();
    for (const auto &[text, role] : lines) {
        auto line = std::make_unique<Line>(role);
        line->text.setText(text);
        // Held by pointer, so when the vector grows only the pointers move and the measured texts
        // stay put.
        m_lines.push_back(std::move(line));
    }
    setAccessibleName(texts().join(QLatin1Char('\n')));
    // New lines can need another height at the same width, so the layout has to ask again; a
    // repaint alone would draw them in the old geometry.
    updateGeometry();
    update();
}

QStringList NoteLines::texts() const
{
    QStringList all;
    for (const auto &line : m_lines)
        all.append(line->text.text());
    return all;
}

int NoteLines::lineHeight(const Line &line, int width) const
{
    // Rounded up so that no fraction of a line is cut off; a negative width counts as 0.
    return int(std::ceil(line.text.heightAt(std::max(0, width))));
}

int NoteLines::heightForWidth(int width) const
{
    int height = 0;
    for (const auto &line : m_lines)
        height += lineHeight(*line, width);
    // Gaps lie only between lines: three lines of 15 give 45 + 2 * 3 = 51, and no lines give 0
    // rather than -3.
    return height + lineGap * std::max(0, count() - 1);
}

QSize NoteLines::sizeHint() const
{
    // As a column of wrapping labels asks: each line whole, but not wider than about 80
    // characters, and as tall as each is at its own width.
    int width = 0;
    int height = 0;
    for (const auto &line : m_lines) {
        const int own = int(std::ceil(std::min(line->text.naturalWidth(), double(m_averageWidth * 80))));
        width = std::max(width, own);
        height += lineHeight(*line, own);
    }
    return QSize(width, height + lineGap * std::max(0, count() - 1));
}

QSize NoteLines::minimumSizeHint() const
{
    // Wide enough for the longest word and as tall as unwrapped lines; heightForWidth() tells what
    // wrapping adds.
    int width = 0;
    int height = 0;
    for (const auto &line : m_lines) {
        width = std::max(width, int(std::ceil(line->text.widestWord())));
        height += int(std::ceil(line->text.oneLineHeight()));
    }
    return QSize(width, height + lineGap * std::max(0, count() - 1));
}

QList<QRect> NoteLines::lineRects() const
{
    QList<QRect> rects;
    int top = 0;
    for (const auto &line : m_lines) {
        const int height = lineHeight(*line, width());
        rects.append(QRect(0, top, width(), height));
        top += height + lineGap;
    }
    return rects;
}

QColor NoteLines::lineColour(int index) const
{
    return paletteOf(this).colour(m_lines.at(size_t(index))->role);
}

void NoteLines::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Palette &palette = paletteOf(this);
    const QList<QRect> rects = lineRects();
    for (int i = 0; i < count(); ++i) {
        // Lines wholly below the widget's bottom are skipped; one only partly inside is still
        // drawn.
        if (rects.at(i).isEmpty() || rects.at(i).top() >= height())
            continue;
        painter.setPen(palette.colour(m_lines.at(size_t(i))->role));
        m_lines.at(size_t(i))->text.draw(painter, rects.at(i), Qt::AlignLeft | Qt::AlignVCenter, layoutDirection());
    }
}

} // namespace quorvel
