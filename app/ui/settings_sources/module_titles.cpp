/*
 * Lays out and paints a name, an optional second line and a state mark as one widget, without
 * child labels. takeFonts sets each line's font and height, the rectangles are computed from those
 * heights, and elide cuts the texts to the current width. A height of zero marks an absent line
 * throughout, so layout and painting both skip it. Size, font and paint events drive the work, and
 * fonts have to be taken before anything is measured or cut.
 */
#include "app/ui/settings_sources/module_titles.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/settings_sources/shown_line.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quorvel {

ModuleTitles::ModuleTitles(const QString &name, const QString &kind, const QString &state, MarkState mark,
                           QWidget *parent)
    : QWidget(parent)
    , m_mark(state, mark, 12)
{
    // Fills what takeFonts reads, so it has to run first for both lines. The shown text starts
    // whole and is cut once a resize gives a width.
    const auto setLine = [](Line &line, const QString &text, double pixels, int weight, PaletteRole role) {
        line.full = text;
        line.shown = text;
        line.pixels = pixels;
        line.weight = weight;
        line.role = role;
    };
    setLine(m_lines[0], name, 13, 600, PaletteRole::text);
    setLine(m_lines[1], kind, 12, 400, PaletteRole::muted);
    takeFonts();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The texts are painted, so assistive tools find no labels to read. The accessible name
    // carries them whole, even while the painted ones are cut.
    QStringList spoken{name};
    if (!kind.isEmpty())
        spoken.append(kind);
    spoken.append(m_mark.title());
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

void ModuleTitles::takeFonts()
{
    for (Line &line : m_lines) {
        // Resolved as a label's own font is against the font it inherits.
        line.font = LogicalFont(line.pixels, line.weight).font().resolve(font());
        line.height = line.full.isEmpty() ? 0 : lineMetricsOf(line.font).height;
    }
    // The name's line holds its height even for an empty name.
    m_lines[0].height = lineMetricsOf(m_lines[0].font).height;
}

// Counts a gap after each present line, so the result is also the top of the mark. Heights of 16
// and 15 give 16 + 2 + 15 + 2 = 35; without the second line it is 18.
int ModuleTitles::linesHeight() const
{
    int height = m_lines[0].height + gap;
    if (m_lines[1].height > 0)
        height += m_lines[1].height + gap;
    return height;
}

QRect ModuleTitles::lineRect(int index) const
{
    const Line &line = m_lines[index];
    if (line.height == 0)
        return {};
    const int top = index == 0 ? 0 : m_lines[0].height + gap;
    return QRect(0, top, width(), line.height);
}

QRect ModuleTitles::nameRect() const
{
    return lineRect(0);
}

QRect ModuleTitles::kindRect() const
{
    return lineRect(1);
}

QRect ModuleTitles::markRect() const
{
    const int top = linesHeight();
    // Clamped at zero for a widget shorter than its lines.
    return QRect(0, top, width(), std::max(0, height() - top));
}

QSize ModuleTitles::sizeHint() const
{
    // The lines ask for no width of their own: they are cut to the one they get.
    const QSize mark = m_mark.sizeHint();
    return QSize(mark.width(), linesHeight() + mark.height());
}

QSize ModuleTitles::minimumSizeHint() const
{
    const QSize mark = m_mark.minimumSizeHint();
    return QSize(mark.width(), linesHeight() + mark.height());
}

// Only the mark's height depends on the width, since the two lines are cut and never wrap.
int ModuleTitles::heightForWidth(int width) const
{
    return linesHeight() + m_mark.heightForWidth(width);
}

// Keeps the hint widget in step with the cut: made when the text first fails to fit, moved while
// it stays cut, deleted once the text fits again.
void ModuleTitles::elide(Line &line, const QRect &rect)
{
    if (line.full.isEmpty())
        return;
    const ShownLine shown = shownLine(line.font, line.full, rect.width());
    line.shown = shown.text;
    const bool cut = shown.cut;
    if (cut && !line.hintSpot) {
        line.hintSpot = new QWidget(this);
        new HoverHint(line.hintSpot, line.full);
        // A child added to a parent that is already visible stays hidden until shown.
        line.hintSpot->show();
    } else if (!cut && line.hintSpot) {
        delete line.hintSpot;
        // Reset so that a later cut makes a new spot instead of using the deleted one.
        line.hintSpot = nullptr;
    }
    if (line.hintSpot)
        line.hintSpot->setGeometry(rect);
}

void ModuleTitles::resizeEvent(QResizeEvent *)
{
    elide(m_lines[0], nameRect());
    elide(m_lines[1], kindRect());
}

void ModuleTitles::changeEvent(QEvent *event)
{
    // A font inherited anew gives the lines other heights and other cuts.
    if (event->type() == QEvent::FontChange) {
        // Fonts come first because both the rectangles and the cuts depend on them; updateGeometry
        // then has the layout ask for the new heights.
        takeFonts();
        elide(m_lines[0], nameRect());
        elide(m_lines[1], kindRect());
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void ModuleTitles::paintEvent(QPaintEvent *)
{
    // The colours of the theme in force, read as the titles paint.
    QPainter painter(this);
    const Palette &colours = paletteOf(this);
    for (int index = 0; index < int(m_lines.size()); ++index) {
        const Line &line = m_lines[index];
        if (line.height == 0)
            continue;
        // Each line follows the direction of its own text, so an Arabic name sits at the right
        // edge even in a left-to-right window.
        const Qt::LayoutDirection direction = line.shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        painter.setFont(line.font);
        painter.setPen(colours.colour(line.role));
        painter.drawText(lineRect(index), flags, line.shown);
    }
    const QRect mark = markRect();
    // The mark is drawn from its own origin. The shift comes after the lines, whose rectangles are
    // in widget coordinates.
    painter.translate(mark.topLeft());
    m_mark.draw(painter, mark.size(), colours.colour(PaletteRole::text), colours.colour(markRole(m_mark.state())),
                layoutDirection());
}

} // namespace quorvel
