/*
 * Draws the whole phrase table in one widget and answers for the place of each piece. setContent
 * stores the rows and columns; edges() and rowRect() turn them into coordinates, and painting,
 * hover, tooltips and the screen reader's row rectangles build on those two, so a change of layout
 * belongs there. The gauges and the rank badge are drawn by three hidden widgets shared by all
 * rows, which must be loaded with a row's value right before they are measured or painted.
 * Repaints cover just the rows that the dirty area touches.
 */
#include "app/ui/drafts/plan_table_body.h"

#include "app/keywords/drafts/draft_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/plan_table_accessible.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/marks/score_gauge.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace quorvel {

namespace {

const QString dash = QStringLiteral("\u2013");
const QString starGlyph = QStringLiteral("\u2605");

// The legend's insets around its line.
constexpr int legendLeft = PlanTableBody::sideInset;
constexpr int legendTop = 8;
constexpr int legendBottom = 4;
// A bar in place of a figure still to be weighed.
constexpr int pendingBarHeight = 10;

std::optional<double> scoreOf(std::optional<int> value)
{
    return value ? std::optional<double>(*value) : std::nullopt;
}

// Centres the span from ascent to descent, not the glyphs themselves. For an area with top 33 and
// height 42 and a font of ascent 12 and height 16, the descent is 4 and the baseline 33 + 21 + (12
// - 4) / 2 = 58: the text spans 46 to 62, around the middle at 54.
double centredBaseline(const LogicalFont &font, const QWidget *widget, const QRect &area)
{
    const double ascent = font.ascent(widget);
    return area.top() + area.height() / 2.0 + (ascent - (font.height(widget) - ascent)) / 2;
}

} // namespace

PlanTableBody::PlanTableBody(std::function<void(PlanSortColumn)> headerTapped, QWidget *parent)
    : QWidget(parent)
    , m_volumeStamp(new ScoreGauge(QvMetricKind::volume, std::nullopt, std::nullopt, 0, 13, this))
    , m_difficultyStamp(new ScoreGauge(QvMetricKind::difficulty, std::nullopt, std::nullopt, 0, 13, this))
    , m_rankStamp(new RankBadge(std::nullopt, std::nullopt, true, 13, this))
{
    installPlanTableAccessible();
    // Without tracking, Qt sends mouse moves only while a button is held, and the hover fill would
    // not follow the pointer.
    setMouseTracking(true);
    // Hidden explicitly, so that showing the table does not show them as well; as children they
    // are still deleted with it.
    for (QWidget *stamp : {static_cast<QWidget *>(m_volumeStamp), static_cast<QWidget *>(m_difficultyStamp),
                           static_cast<QWidget *>(m_rankStamp)})
        stamp->hide();
    const auto &columns = texts::currentTranslations().drafts().columns();
    // The order must match the numeric values of PlanSortColumn: the loop casts the index to the
    // column, and header() casts the column back to the index.
    const std::array<QString, 5> labels{columns.phrase(), columns.volume(), columns.difficulty(), columns.chance(),
                                        columns.rank()};
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto column = PlanSortColumn(i);
        auto *header = new SortableHeader(
            labels[i], false, false, [headerTapped, column] { headerTapped(column); }, column != PlanSortColumn::phrase,
            this);
        // Over a header the pointer leaves the rows.
        header->installEventFilter(this);
        m_headers[i] = header;
    }
    header(PlanSortColumn::chance)->setToolTip(columns.chanceHint());
}

PlanTableBody::~PlanTableBody()
{
    // The row readers have no QObject behind them, so Qt cannot drop them when one is destroyed;
    // the body has to delete them by their ids.
    for (const QAccessible::Id reader : m_rowReaders)
        QAccessible::deleteAccessibleInterface(reader);
}

QAccessibleInterface *PlanTableBody::rowReader(int row)
{
    // Fills the list without gaps, so that position i holds the reader of row i. With two readers
    // made and row 4 asked for, it makes those of rows 2, 3 and 4.
    while (int(m_rowReaders.size()) <= row)
        m_rowReaders.push_back(
            QAccessible::registerAccessibleInterface(new PlanRowAccessible(this, int(m_rowReaders.size()))));
    return QAccessible::accessibleInterface(m_rowReaders[size_t(row)]);
}

void PlanTableBody::setContent(std::vector<PlanRowLook> rows, std::vector<VariantColumn> columns, bool isIdea,
                               PlanSort sort)
{
    // Done before the early return below, since the sort can change while the rows stay equal, for
    // instance with a single row.
    for (size_t i = 0; i < m_headers.size(); ++i)
        m_headers[i]->setSort(PlanSortColumn(i) == sort.column, sort.ascending);
    // A keystroke elsewhere on the page often changes nothing here: nothing to draw anew.
    if (rows == m_rows && columns == m_columns && isIdea == m_isIdea)
        return;
    // Must be worked out before the moves below overwrite the old content. Ten rows replaced by
    // ten others need a repaint, but no new header places or size.
    const bool resized = rows.size() != m_rows.size() || columns.size() != m_columns.size() || isIdea != m_isIdea;
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    m_isIdea = isIdea;
    // A stale index would keep hoveredRow() pointing past the end. It is reset directly, without
    // setHovered, because the update() below repaints everything anyway.
    if (m_hovered && *m_hovered >= rowCount())
        m_hovered.reset();
    // Trimmed from the back, so the remaining readers keep their positions; they find their row by
    // index and need no renewal when the rows are reordered.
    while (int(m_rowReaders.size()) > rowCount()) {
        QAccessible::deleteAccessibleInterface(m_rowReaders.back());
        m_rowReaders.pop_back();
    }
    // The description is read from the rows when asked; a reader listening hears it changed.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    if (resized) {
        placeHeaders();
        updateGeometry();
    }
    update();
}

int PlanTableBody::marksWidth() const
{
    return (m_isIdea ? 0 : nowWidth) + variantWidth * int(m_columns.size());
}

PlanTableBody::Edges PlanTableBody::edges() const
{
    // Only the phrase column is anchored at the left; the others are laid from the right edge
    // inwards, and the phrase gets what is left between. At a width of 800 with 200 px of marks,
    // and a needed width no larger, strip is 591, rank 515, chance 445, difficulty 359 and volume
    // 273, which leaves the phrase 242 px from 31 on.
    Edges e;
    e.phrase = sideInset + starWidth;
    // Below the needed width the columns keep their places for that width and run past the right
    // edge, so they don't slide over the phrase.
    e.strip = std::max(width(), neededWidth()) - sideInset - marksWidth();
    e.rank = e.strip - gapWidth - rankWidth;
    e.chance = e.rank - chanceWidth;
    e.difficulty = e.chance - difficultyWidth;
    e.volume = e.difficulty - volumeWidth;
    return e;
}

QRect PlanTableBody::rowRect(int row) const
{
    // The extra pixel is the divider under the header, painted at y = headerHeight. Row 2
    // therefore starts at 32 + 1 + 84 = 117.
    return QRect(0, headerHeight + 1 + row * rowHeight, width(), rowHeight);
}

std::optional<int> PlanTableBody::rowAt(QPoint point) const
{
    // The inverse of rowRect: y = 120 gives 87 / 42, row 2.
    const int y = point.y() - headerHeight - 1;
    // Negative values must go before the division, which rounds towards zero: -5 / 42 is 0 and
    // would report row 0 for a point in the header.
    if (y < 0 || point.x() < 0 || point.x() >= width())
        return std::nullopt;
    const int row = y / rowHeight;
    return row < rowCount() ? std::optional<int>(row) : std::nullopt;
}

QRect PlanTableBody::starRect(int row) const
{
    return QRect(sideInset, rowRect(row).top(), starWidth, rowHeight);
}

QRect PlanTableBody::phraseRect(int row) const
{
    const Edges e = edges();
    return QRect(e.phrase, rowRect(row).top(), e.volume - e.phrase, rowHeight);
}

QRect PlanTableBody::chanceRect(int row) const
{
    return QRect(edges().chance, rowRect(row).top(), chanceWidth, rowHeight);
}

QRect PlanTableBody::stampRect(QSize hint, int row, int cellLeft, int cellWidth) const
{
    // The stamp shrinks to its cell when its hint is larger. In an 86 px cell starting at 273, a
    // hint of 50 by 20 in row 0 stands at x = 273 + 86 - 50 = 309 and y = 33 + 11 = 44.
    const int shown = std::min(cellWidth, hint.width());
    const int height = std::min(rowHeight, hint.height());
    return QRect(cellLeft + cellWidth - shown, rowRect(row).top() + (rowHeight - height) / 2, shown, height);
}

void PlanTableBody::setVolumeStamp(int row) const
{
    const std::optional<double> volume = scoreOf(m_rows[size_t(row)].phrase.volume);
    m_volumeStamp->setScore(volume, std::nullopt, scoreColour(this, volume).rgba());
}

void PlanTableBody::setDifficultyStamp(int row) const
{
    const std::optional<double> difficulty = scoreOf(m_rows[size_t(row)].phrase.difficulty);
    m_difficultyStamp->setScore(difficulty, std::nullopt, scoreColour(this, difficulty, true).rgba());
}

void PlanTableBody::setRankStamp(int row) const
{
    m_rankStamp->setRank(m_rows[size_t(row)].phrase.rank, std::nullopt, true);
}

QRect PlanTableBody::volumeRect(int row) const
{
    // The value is set first because the hint is read from the stamp as it then stands. The stamp
    // keeps this row's value afterwards, and paintRow counts on that when it paints straight after
    // this call. The difficulty and rank rectangles work the same way.
    setVolumeStamp(row);
    return stampRect(m_volumeStamp->sizeHint(), row, edges().volume, volumeWidth);
}

QRect PlanTableBody::difficultyRect(int row) const
{
    setDifficultyStamp(row);
    return stampRect(m_difficultyStamp->sizeHint(), row, edges().difficulty, difficultyWidth);
}

QRect PlanTableBody::rankRect(int row) const
{
    setRankStamp(row);
    return stampRect(m_rankStamp->sizeHint(), row, edges().rank, rankWidth);
}

QRect PlanTableBody::markRect(int row, int index) const
{
    const int top = rowRect(row).top();
    const int left = edges().strip;
    if (!m_isIdea && index == 0)
        return QRect(left, top, nowWidth, rowHeight);
    // The now column takes index 0 when it is shown, which shifts the variants by one: index 2 is
    // then variant 1, while in an idea's table index 2 is variant 2.
    const int column = index - (m_isIdea ? 0 : 1);
    return QRect(left + (m_isIdea ? 0 : nowWidth) + column * variantWidth, top, variantWidth, rowHeight);
}

std::vector<PlanMark> PlanTableBody::shownMarks(int row) const
{
    const PlanRowLook &look = m_rows[size_t(row)];
    std::vector<PlanMark> shown;
    // Positions in this list serve as indices for markRect and markHeaders, so a row must carry a
    // now mark exactly when the table shows the now column; otherwise its marks would stand under
    // the wrong headers.
    if (look.now)
        shown.push_back(*look.now);
    shown.insert(shown.end(), look.marks.begin(), look.marks.end());
    return shown;
}

QColor PlanTableBody::colourOf(const PlanMark &mark) const
{
    // Looked up in the widget's palette on each call, so a change of theme needs no new rows, just
    // a repaint.
    return paletteOf(this).colour(mark.colour);
}

QString PlanTableBody::chanceText(int row) const
{
    const std::optional<int> chance = m_rows[size_t(row)].chance;
    return chance ? texts::currentTranslations().drafts().columns().chanceValue({.percent = *chance}) : dash;
}

QColor PlanTableBody::chanceColour(int row) const
{
    const std::optional<int> chance = m_rows[size_t(row)].chance;
    return chance ? scoreColour(this, *chance) : paletteMuted(this);
}

QColor PlanTableBody::starColour() const
{
    return paletteScoreMid(this);
}

QStringList PlanTableBody::markHeaders() const
{
    QStringList headers;
    if (!m_isIdea)
        headers.append(texts::currentTranslations().drafts().columns().now());
    for (const VariantColumn &column : m_columns)
        headers.append(QString::number(column.ordinal));
    return headers;
}

QRect PlanTableBody::markHeaderRect(int index) const
{
    // Takes the column's place from row 0, moves it up by 33 px to the top and cuts its height
    // from 42 to 32. This is arithmetic alone, so it also holds for a table without rows.
    return markRect(0, index).translated(0, -(headerHeight + 1)).adjusted(0, 0, 0, headerHeight - rowHeight);
}

QString PlanTableBody::legendText() const
{
    const auto &marks = texts::currentTranslations().drafts().marks();
    return QStringLiteral("\u25CF ") + marks.whole() + QStringLiteral("   \u25CB ") + marks.words() +
        QStringLiteral("   \u2013 ") + marks.none();
}

QRect PlanTableBody::legendRect() const
{
    // The last added pixel is the divider that paintEvent draws just above the legend: with three
    // rows the divider is at y = 159 and the legend starts at 160.
    const int top = headerHeight + 1 + rowCount() * rowHeight + 1;
    return QRect(0, top, width(), QFontMetrics(fontOf(12, 400)).height() + legendTop + legendBottom);
}

QString PlanTableBody::rowDescription(int row) const
{
    const auto &columns = texts::currentTranslations().drafts().columns();
    const PlanRowLook &look = m_rows[size_t(row)];
    const auto number = [](std::optional<int> value) { return value ? QString::number(*value) : dash; };
    QStringList parts{columns.volume() + QLatin1Char(' ') + number(look.phrase.volume),
                      columns.difficulty() + QLatin1Char(' ') + number(look.phrase.difficulty)};
    // While pending, what the evaluation gives is not told.
    if (!look.pending)
        parts.append(columns.chance() + QLatin1Char(' ') + chanceText(row));
    parts.append(columns.rank() + QLatin1Char(' ') +
                 (look.phrase.rank ? QLatin1Char('#') + QString::number(*look.phrase.rank) : dash));
    const QStringList headers = markHeaders();
    // Marks and headers are paired by index below, so there may be no more marks than headers.
    const std::vector<PlanMark> marks = look.pending ? std::vector<PlanMark>{} : shownMarks(row);
    for (size_t i = 0; i < marks.size(); ++i)
        parts.append(headers[qsizetype(i)] + QStringLiteral(": ") + marks[i].tooltip);
    if (look.starred)
        parts.append(texts::currentTranslations().drafts().marks().strongMissing());
    return look.phrase.phrase + QStringLiteral(" \u2014 ") + parts.join(QStringLiteral(", "));
}

std::optional<PlanTip> PlanTableBody::tipAt(QPoint point) const
{
    // The sortable headers are child widgets in this same band; what is answered here concerns the
    // plain headers over the marks.
    if (point.y() < headerHeight) {
        for (int i = 0; i < int(m_columns.size()) + (m_isIdea ? 0 : 1); ++i) {
            const QRect area = markHeaderRect(i);
            // The now header comes out as -1 and so has no tooltip.
            const int variant = i - (m_isIdea ? 0 : 1);
            if (area.contains(point) && variant >= 0)
                return PlanTip{draftGoalLabel(m_columns[size_t(variant)].goal, m_isIdea), area};
        }
        return std::nullopt;
    }
    // Divider pixels and the legend belong to no row and end here.
    const std::optional<int> row = rowAt(point);
    if (!row)
        return std::nullopt;
    if (m_rows[size_t(*row)].starred && starRect(*row).contains(point))
        return PlanTip{texts::currentTranslations().drafts().marks().strongMissing(), starRect(*row)};
    if (phraseRect(*row).contains(point))
        return PlanTip{m_rows[size_t(*row)].phrase.phrase, phraseRect(*row)};
    const std::vector<PlanMark> marks = shownMarks(*row);
    for (int i = 0; i < int(marks.size()); ++i)
        if (markRect(*row, i).contains(point))
            return PlanTip{marks[size_t(i)].tooltip, markRect(*row, i)};
    return std::nullopt;
}

int PlanTableBody::contentHeight() const
{
    // QRect::bottom() is the last pixel inside the rectangle, hence the one added to get a height.
    return legendRect().bottom() + 1;
}

QSize PlanTableBody::sizeHint() const
{
    return QSize(neededWidth(), contentHeight());
}

QFont PlanTableBody::fontOf(int pixels, int weight) const
{
    // Starting from the widget's own font keeps its family; size and weight alone are replaced.
    QFont shown = font();
    shown.setPixelSize(pixels);
    shown.setWeight(QFont::Weight(weight));
    return shown;
}

void PlanTableBody::placeHeaders()
{
    // Uses the same edges as the cells, so it has to run whenever these may move: on new column
    // counts, a resize or a font change. A header is no wider than its hint, and all but the
    // phrase's are pushed to the right end of their column, over the right-aligned figures.
    const Edges e = edges();
    const auto place = [](SortableHeader *header, int left, int width, bool atEnd) {
        const QSize hint = header->sizeHint();
        const int shown = std::min(width, hint.width());
        const int height = std::min(headerHeight, hint.height());
        header->setGeometry(atEnd ? left + width - shown : left, (headerHeight - height) / 2, shown, height);
    };
    place(header(PlanSortColumn::phrase), e.phrase, e.volume - e.phrase, false);
    place(header(PlanSortColumn::volume), e.volume, volumeWidth, true);
    place(header(PlanSortColumn::difficulty), e.difficulty, difficultyWidth, true);
    place(header(PlanSortColumn::chance), e.chance, chanceWidth, true);
    place(header(PlanSortColumn::rank), e.rank, rankWidth, true);
}

void PlanTableBody::setHovered(std::optional<int> row)
{
    if (row == m_hovered)
        return;
    // Both the row left and the row entered are repainted, and no others; the old one must be read
    // before m_hovered is overwritten.
    if (m_hovered)
        update(rowRect(*m_hovered));
    m_hovered = row;
    if (m_hovered)
        update(rowRect(*m_hovered));
}

bool PlanTableBody::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const std::optional<PlanTip> tip = tipAt(help->pos())) {
            // The area goes along so that Qt hides the tip once the pointer leaves that piece, and
            // the next piece can show its own.
            QToolTip::showText(help->globalPos(), tip->text.toHtmlEscaped(), this, tip->area);
        } else {
            QToolTip::hideText();
            // An ignored tooltip event is passed on to the parent widget, even though true is
            // returned.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

bool PlanTableBody::eventFilter(QObject *watched, QEvent *event)
{
    // Moving onto a child sends this widget neither a move nor a leave event, so the last row
    // would stay highlighted. The event itself still reaches the header.
    if (event->type() == QEvent::Enter)
        setHovered(std::nullopt);
    return QWidget::eventFilter(watched, event);
}

void PlanTableBody::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rowAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void PlanTableBody::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void PlanTableBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHeaders();
}

void PlanTableBody::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new theme or font: drawn anew in its colours and measures.
    if (event->type() == QEvent::FontChange) {
        placeHeaders();
        updateGeometry();
        update();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

void PlanTableBody::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();

    painter.setFont(fontOf(11, 600));
    painter.setPen(paletteTextSecondary(this));
    const QStringList headers = markHeaders();
    // Headers, dividers and legend are drawn on every paint, whatever the dirty area; the
    // painter's clip drops what lies outside it.
    for (int i = 0; i < headers.size(); ++i)
        painter.drawText(markHeaderRect(i), Qt::AlignCenter | Qt::TextSingleLine, headers[i]);
    painter.fillRect(QRect(0, headerHeight, width(), 1), paletteBorder(this));

    // A dirty area from y = 100 to 200 gives rows 67 / 42 = 1 to 167 / 42 = 3. Without rows, last
    // is -1 and the loop does not run.
    const int first = std::max(0, (dirty.top() - headerHeight - 1) / rowHeight);
    const int last = std::min(rowCount() - 1, (dirty.bottom() - headerHeight - 1) / rowHeight);
    for (int row = first; row <= last; ++row)
        paintRow(painter, row);

    const QRect legend = legendRect();
    painter.fillRect(QRect(0, legend.top() - 1, width(), 1), paletteBorder(this));
    painter.setFont(fontOf(12, 400));
    painter.setPen(paletteMuted(this));
    painter.drawText(legend.adjusted(legendLeft, legendTop, -legendLeft, -legendBottom),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, legendText());
}

void PlanTableBody::paintRow(QPainter &painter, int row)
{
    const PlanRowLook &look = m_rows[size_t(row)];
    const QRect area = rowRect(row);
    // The fill has to come first, or it would cover the pieces of the row.
    if (m_hovered == row)
        painter.fillRect(area, paletteHover(this));

    if (look.starred) {
        painter.setFont(fontOf(14, 400));
        painter.setPen(starColour());
        painter.drawText(starRect(row), Qt::AlignCenter | Qt::TextSingleLine, starGlyph);
    }

    // The phrase as stored, cut with an ellipsis at its column's width.
    static const LogicalFont phraseFont(13, 500);
    const QRect phrase = phraseRect(row);
    const QFontMetricsF metrics(phraseFont.font(), this);
    // Four pixels stay free before the volume column. The width is divided by the font's scale
    // because the metrics measure phraseFont.font() before scaling: at a scale of 2, 238 px count
    // as 119.
    const QString shown =
        metrics.elidedText(look.phrase.phrase, Qt::ElideRight, (phrase.width() - 4) / phraseFont.scale());
    painter.setPen(paletteText(this));
    phraseFont.drawText(painter, QPointF(phrase.left(), centredBaseline(phraseFont, this, phrase)), shown);

    const auto stamp = [&painter](QWidget *widget, const QRect &at, auto draw) {
        // The stamp gets the size of its rectangle, which may be smaller than its hint, and then
        // paints from its own origin, moved to the cell. Saving and restoring keeps the shift and
        // the stamp's pen and font away from the next pieces.
        widget->resize(at.size());
        painter.save();
        painter.translate(at.topLeft());
        draw(painter);
        painter.restore();
    };
    // This call also loads the row's value into the stamp, so it must stay ahead of the drawing,
    // with no other row's rectangle asked for in between.
    const QRect volume = volumeRect(row);
    stamp(m_volumeStamp, volume, [this](QPainter &onto) { m_volumeStamp->paint(onto); });
    const QRect difficulty = difficultyRect(row);
    stamp(m_difficultyStamp, difficulty, [this](QPainter &onto) { m_difficultyStamp->paint(onto); });

    // Still to be weighed: a muted bar in place of the chance and of each mark.
    const auto pendingBar = [&painter, this](const QRect &slot, int width, Qt::Alignment side) {
        // QRect::right() is one less than the edge, hence the added pixel: in a chance cell from
        // 445 with width 70, a bar of 28 starts at 514 + 1 - 28 = 487 and ends at 515, where the
        // rank column begins.
        const int left = side == Qt::AlignRight ? slot.right() + 1 - width : slot.center().x() + 1 - width / 2;
        QPainterPath bar;
        // For a row from 33 to 74 the centre is rounded down to 53, so the bar runs from 49 to 59,
        // evenly around the true middle at 54.
        bar.addRoundedRect(QRectF(left, slot.center().y() - pendingBarHeight / 2 + 1, width, pendingBarHeight), 4, 4);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(bar, paletteFill(this));
        painter.restore();
    };
    // Volume, difficulty and rank are drawn either way, since they come with the phrase and do not
    // wait for the evaluation.
    if (look.pending) {
        pendingBar(chanceRect(row), 28, Qt::AlignRight);
    } else {
        painter.setFont(fontOf(13, 500));
        painter.setPen(chanceColour(row));
        painter.drawText(chanceRect(row), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, chanceText(row));
    }

    const QRect rank = rankRect(row);
    stamp(m_rankStamp, rank, [this](QPainter &onto) { m_rankStamp->paint(onto); });

    static const LogicalFont markFont(14, 600);
    const std::vector<PlanMark> marks = shownMarks(row);
    for (int i = 0; i < int(marks.size()); ++i) {
        const QRect slot = markRect(row, i);
        if (look.pending) {
            // Width and height are equal here, so a pending mark is a small rounded square. There
            // is one for each mark the row holds, which means a pending row needs its marks filled
            // in to show any.
            pendingBar(slot, pendingBarHeight, Qt::AlignHCenter);
            continue;
        }
        painter.setPen(colourOf(marks[size_t(i)]));
        // Centred by the glyph's own advance, as marks may use glyphs of different widths.
        const double left = slot.left() + (slot.width() - markFont.horizontalAdvance(marks[size_t(i)].glyph, this)) / 2;
        markFont.drawText(painter, QPointF(left, centredBaseline(markFont, this, slot)), marks[size_t(i)].glyph);
    }
}

} // namespace quorvel
