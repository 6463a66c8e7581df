#include "app/ui/settings_sources/module_titles.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

struct LineMetrics
{
    int height = 0; // a label's: the line spacing and 2
    int widest = 0; // the widest letter's advance
};

// The metrics of the titles' two fonts, asked once a thread.
LineMetrics lineMetricsOf(const QFont &font)
{
    thread_local std::vector<std::pair<QFont, LineMetrics>> known;
    for (const auto &[each, metrics] : known)
        if (each == font)
            return metrics;
    const QFontMetrics metrics(font);
    const LineMetrics line{metrics.lineSpacing() + 2, metrics.maxWidth()};
    if (known.size() >= 8)
        known.clear();
    known.emplace_back(font, line);
    return line;
}

// Whether the text fits the room even were each of its characters the font's widest
// letter: then it is not shaped to learn so. Only for the Latin and Cyrillic letters the
// font has; a letter drawn from another font may be wider.
bool surelyFits(const QString &text, int widest, int room)
{
    if (qsizetype(room) <= text.size() * qsizetype(widest))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.unicode() < 0x0530; });
}

} // namespace

ModuleTitles::ModuleTitles(const QString &name, const QString &kind, const QString &state, MarkState mark,
                           QWidget *parent)
    : QWidget(parent)
    , m_mark(state, mark, 12)
{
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
        const LineMetrics metrics = lineMetricsOf(line.font);
        line.height = line.full.isEmpty() ? 0 : metrics.height;
        line.widest = metrics.widest;
    }
    // The name's line holds its height even for an empty name.
    m_lines[0].height = lineMetricsOf(m_lines[0].font).height;
}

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

int ModuleTitles::heightForWidth(int width) const
{
    return linesHeight() + m_mark.heightForWidth(width);
}

void ModuleTitles::elide(Line &line, const QRect &rect)
{
    if (line.full.isEmpty())
        return;
    // A text whose rounded advance is under the room fits whole: it is not shaped again to
    // learn so. One of several variants (split by U+009C) is left to the metrics to choose.
    const int room = rect.width();
    const bool fits = !line.full.contains(QChar(0x9C)) &&
        (surelyFits(line.full, line.widest, room) || qRound(keptTextAdvance(line.font, line.full)) < room);
    line.shown = fits ? line.full : QFontMetrics(line.font).elidedText(line.full, Qt::ElideRight, room);
    const bool cut = line.shown != line.full;
    if (cut && !line.hintSpot) {
        line.hintSpot = new QWidget(this);
        new HoverHint(line.hintSpot, line.full);
        line.hintSpot->show();
    } else if (!cut && line.hintSpot) {
        delete line.hintSpot;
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
        const Qt::LayoutDirection direction = line.shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        painter.setFont(line.font);
        painter.setPen(colours.colour(line.role));
        painter.drawText(lineRect(index), flags, line.shown);
    }
    const QRect mark = markRect();
    painter.translate(mark.topLeft());
    m_mark.draw(painter, mark.size(), colours.colour(PaletteRole::text), colours.colour(markRole(m_mark.state())),
                layoutDirection());
}

} // namespace quorvel
