/*
 * Decides the width of each number column of the keyword list and makes the widgets that fill
 * them. The constructor fixes the widths and the trend's days once; headers(), cells() and
 * groupCells() then produce header, row and group line in the same column order, which is all that
 * keeps them aligned. refillCells() and refillTrend() put a new row into cells made earlier and
 * find their way by that order and by the type of each piece. A column added, dropped or moved
 * therefore has to change in all of these together, and in totalWidth().
 */
#include "app/ui/keywords/keyword_list_columns.h"

#include "app/keywords/numbers/number_gaps.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_cell_texts.h"
#include "app/ui/keywords/keyword_group_texts.h"
#include "app/ui/keywords/keyword_header_cell.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_trend_cell.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/number_caption.h"
#include "app/ui/keywords/number_explanation.h"
#include "app/ui/marks/hover_hint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int chipPadding = 14 + 4;
constexpr int labelGap = 12;
constexpr int extraLeast = 76;
constexpr int extraMost = 160;

// One column's cell of a line: fixed to its column's width, its piece at the end and in
// the middle of the line's height.
class ColumnCell : public QWidget
{
public:
    // Only the width is fixed; the height comes from the line that holds the cell.
    ColumnCell(int width, QWidget *context) : QWidget(context) { setFixedWidth(width); }
    QWidget *piece() const { return m_piece; }
    // Neither deletes the old piece nor places the new one; the caller does both.
    void setPiece(QWidget *piece) { m_piece = piece; }
    // Puts the piece at the end again, as its size may have changed with its value.
    void placePiece()
    {
        // A trend cell may have no piece, for a row without places or for a group.
        if (!m_piece)
            return;
        const QSize wanted = m_piece->sizeHint();
        // Six pixels stay free at the end. In a cell 86 wide a piece of 50 sits at x 30; one of
        // 100 is cut to 80 and starts at 0.
        const int w = std::min(wanted.width(), std::max(0, width() - 6));
        m_piece->setGeometry(width() - 6 - w, (height() - wanted.height()) / 2, w, wanted.height());
    }

protected:
    void resizeEvent(QResizeEvent *) override { placePiece(); }

private:
    QWidget *m_piece = nullptr;
};

// A main number: its gauge and, after it, the caption of the sources it came through.
class MainNumber : public QWidget
{
public:
    MainNumber(std::optional<int> value, bool difficulty, const std::optional<QString> &marks, QWidget *parent)
        : QWidget(parent)
    {
        // The gauge gets no hint text of its own, as the explanation hangs on the surrounding
        // cell.
        m_cell = new NumberCell(value, std::nullopt, difficulty, QString(), this);
        if (marks)
            m_marks = new NumberCaption(*marks, this);
    }
    // Takes a new value into the same widgets, covering the three cases of the caption: changed in
    // place, added, or removed.
    void setNumber(std::optional<int> value, const std::optional<QString> &marks)
    {
        m_cell->setRange(value, std::nullopt);
        if (marks && m_marks) {
            m_marks->setText(*marks);
        } else if (marks) {
            m_marks = new NumberCaption(*marks, this);
            // A child added to a parent already on screen stays hidden until it is shown.
            m_marks->show();
        } else {
            delete m_marks;
            // sizeHint() and placeParts() take the pointer as the sign that a caption exists, so
            // it must not outlive the caption.
            m_marks = nullptr;
        }
        // The widget's own size may stay the same, and then no resize event would place the parts.
        placeParts();
    }
    QSize sizeHint() const override
    {
        QSize size = m_cell->sizeHint();
        if (m_marks)
            size.rwidth() += 3 + m_marks->sizeHint().width();
        return size;
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeParts(); }

private:
    void placeParts()
    {
        const QSize gauge = m_cell->sizeHint();
        m_cell->setGeometry(0, (height() - gauge.height()) / 2, gauge.width(), gauge.height());
        // The gauge keeps its full width and the caption takes the rest: at width 80 with a gauge
        // of 40 it starts at 43 and gets 37. It sits one pixel below the middle.
        if (m_marks) {
            const QSize marks = m_marks->sizeHint();
            m_marks->setGeometry(gauge.width() + 3, (height() - marks.height()) / 2 + 1,
                                 std::max(0, width() - gauge.width() - 3), marks.height());
        }
    }

    NumberCell *m_cell = nullptr;
    NumberCaption *m_marks = nullptr;
};

// A group's verdict chip, with "2/3" before it when not every market row holds it.
class GroupVerdictPiece : public QWidget
{
public:
    static constexpr int gap = 6;

    GroupVerdictPiece(const GroupVerdict &verdict, bool idea, QWidget *parent) : QWidget(parent)
    {
        // An empty text means there is no count to show, and then the chip stands alone.
        const QString count = verdict.countText();
        if (!count.isEmpty())
            m_count = new ColumnFigure(count, paletteMuted(this), 11, this);
        m_chip = new VerdictChip(verdict.verdict, idea, this);
    }
    QSize sizeHint() const override
    {
        QSize size = m_chip->sizeHint();
        if (m_count)
            size.rwidth() += m_count->sizeHint().width() + gap;
        return size;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The chip keeps its size at the end; the count takes what is left before it.
        const QSize chip = m_chip->sizeHint();
        // At width 120, with a chip of 70 and a count of 18, the chip starts at 50 and the count
        // runs from 26 to 44. At width 90 only 14 are left, so the count is narrowed to 14 and
        // starts at 0.
        const int chipWidth = std::min(chip.width(), width());
        m_chip->setGeometry(width() - chipWidth, (height() - chip.height()) / 2, chipWidth, chip.height());
        if (m_count) {
            const QSize count = m_count->sizeHint();
            const int room = std::max(0, width() - chipWidth - gap);
            m_count->setGeometry(room - std::min(room, count.width()), (height() - count.height()) / 2,
                                 std::min(room, count.width()), count.height());
        }
    }

private:
    ColumnFigure *m_count = nullptr;
    VerdictChip *m_chip = nullptr;
};

// The ends of a range for a gauge: the upper one only when it differs.
std::optional<int> lowOf(const std::optional<std::pair<qint64, qint64>> &range)
{
    return range ? std::optional<int>(int(range->first)) : std::nullopt;
}

std::optional<int> highOf(const std::optional<std::pair<qint64, qint64>> &range)
{
    // A range of 40 to 40 has no upper end and shows as a single number; 40 to 55 gives 55.
    return range && range->second != range->first ? std::optional<int>(int(range->second)) : std::nullopt;
}

// The cell is made on the page first, so its piece reads the page's look as it is made;
// the line takes both over when it binds.
template <typename Make>
QWidget *cellOf(QWidget *context, int width, Make make)
{
    auto *cell = new ColumnCell(width, context);
    // Hidden explicitly, because showing the page would otherwise show this child of it too; the
    // cell later needs a show of its own.
    cell->hide();
    // make runs here and now, which is why the callers' lambdas may capture their locals by
    // reference. It may return null for an empty cell.
    cell->setPiece(make(cell));
    return cell;
}

} // namespace

ColumnFigure::ColumnFigure(QString text, QColor colour, double size, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_colour(colour)
    , m_size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColumnFigure::setText(const QString &text, QColor colour)
{
    m_text = text;
    m_colour = colour;
    // The width asked for depends on the text. A ColumnCell places its piece by hand and not
    // through a layout, so refillCells() also has to call placePiece().
    updateGeometry();
    update();
}

QSize ColumnFigure::sizeHint() const
{
    const LogicalFont font(m_size, 500, tabularFontFamily);
    // Rounded up with one pixel to spare, so the text is not elided at its own wanted width: 31.2
    // becomes 33.
    return QSize(int(std::ceil(font.horizontalAdvance(m_text, this))) + 1, int(std::ceil(font.height(this))));
}

void ColumnFigure::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const LogicalFont font(m_size, 500, tabularFontFamily);
    const QFontMetricsF metrics(font.font(), this);
    // These metrics measure the unscaled font, so the width is divided by the scale to compare
    // like with like.
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width() / font.scale());
    painter.setPen(m_colour);
    // Drawn from the right edge, so figures of different length end on the same line down the
    // column.
    font.drawText(painter, QPointF(width() - font.horizontalAdvance(shown, this), font.ascent(this)), shown);
}

int labelChipWidth(const QWidget *context, const QString &text)
{
    const LogicalFont font(11, 600);
    return int(std::ceil(font.horizontalAdvance(text, context))) + chipPadding;
}

int keywordColumnWidth(const QWidget *context, const QString &label, int minimum, int maximum)
{
    // A label 50 wide asks for 50 + 18 + 12 = 80, which a minimum of 86 lifts to 86; with a
    // maximum of 160, a label of 150 asks for 180 and gets 160. The inner max keeps the bounds in
    // order, as std::clamp is undefined when the upper one is below the lower.
    return std::clamp(labelChipWidth(context, label) + labelGap, minimum, std::max(minimum, maximum));
}

int NumberColumnWidths::total() const
{
    int sum = volume + difficulty;
    for (const Extra &extra : extras)
        sum += extra.width;
    return sum;
}

// The trend is decided last, when totalWidth() covers all the other columns. With 62 + 54 + 86 +
// 86 + 100 = 388 and 500 to fill, 112 are left and the trend fits; an extra column of 76 leaves 36
// and it is dropped. When it fits, only the latest trendDaysShown days are kept, or all of them if
// there are fewer.
KeywordListColumns::KeywordListColumns(const QWidget *context, KeywordListColumnsInputs inputs)
    : m_inputs(std::move(inputs))
{
    const auto &columns = texts::currentTranslations().keywords().columns();
    if (m_inputs.idea) {
        // An idea has no rank and no move, so the two members hold the widths of its direct and
        // floor columns instead.
        m_rank = keywordColumnWidth(context, columns.direct(), 92);
        m_move = keywordColumnWidth(context, columns.floor(), 112);
    } else {
        m_rank = keywordColumnWidth(context, columns.rank(), 62);
        m_move = keywordColumnWidth(context, columns.move(), 54);
    }
    m_verdict = keywordColumnWidth(context, columns.verdict(), m_inputs.wideVerdict ? 124 : 100);
    m_numbers.volume = keywordColumnWidth(context, numberLabel(NumberKind::volume), 86);
    m_numbers.difficulty = keywordColumnWidth(context, numberLabel(NumberKind::difficulty), 86);
    // Volume extras are stored before difficulty extras, each kind in the order given; the other
    // methods filter this one list by kind.
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty})
        for (const ExtraNumberColumn &column : m_inputs.shownExtras)
            if (column.kind == kind) {
                // The built-in source is labelled with the plain column name, other sources with
                // their own.
                const QString label = column.sourceId == QStringLiteral("ours")
                    ? (kind == NumberKind::volume ? columns.volume() : columns.difficulty())
                    : column.sourceName;
                m_numbers.extras.push_back({column, label, keywordColumnWidth(context, label, extraLeast, extraMost)});
            }
    // The trend takes its 84 only where that much is left beside everything else.
    if (!m_inputs.idea && !m_inputs.trendDays.isEmpty() && m_inputs.roomLeft - totalWidth() >= trendWidth)
        m_trendDays = m_inputs.trendDays.mid(std::max<qsizetype>(0, m_inputs.trendDays.size() - trendDaysShown));
}

QString KeywordListColumns::numberLabel(NumberKind kind) const
{
    const NumberLead &lead = kind == NumberKind::volume ? m_inputs.volumeLead : m_inputs.difficultyLead;
    if (lead.kind == NumberLead::Kind::ours)
        return numberColumnLabel(kind, std::nullopt);
    // Formulas are looked up under a prefixed id, so a lead with id "x" becomes "formula:x"; other
    // leads use their id as it is.
    const QString id = lead.kind == NumberLead::Kind::formula ? QStringLiteral("formula:") + lead.id : lead.id;
    return numberColumnLabel(kind, sourceShortLabel(m_inputs.entries, id));
}

int KeywordListColumns::totalWidth() const
{
    return m_rank + m_move + (trendShown() ? trendWidth : 0) + m_numbers.total() + m_verdict;
}

// Returns new widgets on each call, in the order cells() follows: two leading columns, the trend
// if shown, volume with its extras, difficulty with its extras, verdict.
QList<QWidget *> KeywordListColumns::headers() const
{
    KeywordWorkspace &workspace = *m_inputs.workspace;
    const auto &texts = texts::currentTranslations();
    const auto &columns = texts.keywords().columns();
    QList<QWidget *> cells;
    if (m_inputs.idea) {
        cells << keywordHeaderCell(workspace, columns.direct(), KeywordColumn::direct, texts.keywords().directHint(),
                                   true, m_rank);
        cells << keywordHeaderCell(workspace, columns.floor(), KeywordColumn::floor,
                                   m_inputs.appStore ? texts.keywords().floorHintRatings()
                                                     : texts.keywords().floorHintInstalls(),
                                   true, m_move);
    } else {
        cells << keywordHeaderCell(workspace, columns.rank(), KeywordColumn::rank, {}, true, m_rank);
        cells << keywordHeaderCell(workspace, columns.move(), KeywordColumn::change, columns.moveHint(), true, m_move);
        if (trendShown()) {
            // Made directly, not through keywordHeaderCell(), as no KeywordColumn stands for the
            // trend; width and hint are therefore set here.
            auto *trend = new SortableHeader(columns.trend(), false, true, {}, true);
            trend->setFixedWidth(trendWidth);
            new HoverHint(trend, columns.trendHint());
            cells << trend;
        }
    }
    const auto &numbers = texts.numbers();
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        const bool volume = kind == NumberKind::volume;
        const NumberLead &lead = volume ? m_inputs.volumeLead : m_inputs.difficultyLead;
        QString hint = volume ? texts.hints().volume().idea() : texts.hints().difficulty().idea();
        // When another source leads, the tooltip names it first and the general explanation
        // follows after a blank line.
        if (lead.kind != NumberLead::Kind::ours) {
            const QString name = numberSourceLabel(lead, m_inputs.entries, kind);
            hint =
                (volume ? numbers.mainVolume({name}) : numbers.mainDifficulty({name})) + QStringLiteral("\n\n") + hint;
        }
        cells << keywordHeaderCell(workspace, numberLabel(kind),
                                   volume ? KeywordColumn::volume : KeywordColumn::difficulty, hint, true,
                                   volume ? m_numbers.volume : m_numbers.difficulty);
        for (const NumberColumnWidths::Extra &extra : m_numbers.extras) {
            if (extra.column.kind != kind)
                continue;
            const bool builtIn = extra.column.sourceId == QStringLiteral("ours");
            const QString tip = builtIn ? (volume ? numbers.builtInVolumeHint() : numbers.builtInDifficultyHint())
                : volume                ? numbers.columnVolumeHint({extra.label})
                                        : numbers.columnDifficultyHint({extra.label});
            // A long name is cut in the header; the tooltip carries it whole.
            cells << sourceHeaderCell(workspace, extra.label, extra.column.sourceId, kind,
                                      builtIn ? tip : extra.label + QStringLiteral("\n") + tip, extra.width);
        }
    }
    cells << keywordHeaderCell(workspace, columns.verdict(), KeywordColumn::verdict, {}, true, m_verdict);
    return cells;
}

// Builds a row's cells from nothing. What each piece is given here must match what refillCells()
// gives it, or a reused line would look different from a new one.
QList<QWidget *> KeywordListColumns::cells(const KeywordRow &row) const
{
    QWidget *context = m_inputs.context;
    QList<QWidget *> cells;
    if (m_inputs.idea) {
        // A row not searched yet is drawn muted, to set it apart from one with a real count.
        const bool counted = row.day().has_value();
        cells << cellOf(context, m_rank, [&](QWidget *cell) {
            return new ColumnFigure(rankOfTotalText(row), counted ? paletteText(cell) : paletteMuted(cell), 13, cell);
        });
        const std::optional<qint64> floor = entryFloorOf(row);
        cells << cellOf(context, m_move, [&](QWidget *cell) {
            auto *entryBar =
                new ColumnFigure(entryFloorShortText(row), floor ? paletteText(cell) : paletteMuted(cell), 13, cell);
            if (floor)
                new HoverHint(entryBar, entryFloorText(row));
            return entryBar;
        });
    } else {
        cells << cellOf(context, m_rank, [&](QWidget *cell) {
            // The badge is told whether the row was searched, so a missing rank can mean either
            // unranked or not searched yet.
            return new RankBadge(row.rank(), std::nullopt, row.day().has_value(), 13, cell);
        });
        // Without an earlier day there is no change to report, which is passed as none and not as
        // 0.
        const std::optional<int> move =
            row.dayBefore() ? std::optional<int>(int(rankChangeOfEntry(row.rankBefore(), row.rank()))) : std::nullopt;
        cells << cellOf(context, m_move, [&](QWidget *cell) { return new RankChangeCell(move, 12, cell); });
        if (trendShown()) {
            SeriesValues values = trendValuesOf(row);
            cells << cellOf(context, trendWidth, [&](QWidget *cell) -> QWidget * {
                // The cell is made even without a piece: it holds the column's width, and
                // fillTrend() can add a chart to it later.
                if (values.isEmpty())
                    return nullptr;
                return new KeywordTrendCell(std::move(values), chartOpenerOf(row), cell);
            });
        }
    }
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        const bool volume = kind == NumberKind::volume;
        const std::optional<int> value = volume ? shownVolume(row) : shownDifficulty(row);
        std::optional<QString> marks;
        if (row.numberResults)
            marks = sourceMarksOf(volume ? row.numberResults->volume : row.numberResults->difficulty, m_inputs.entries);
        cells << cellOf(context, volume ? m_numbers.volume : m_numbers.difficulty, [&](QWidget *cell) {
            // Attached to the cell and not to the piece, as refillCells() looks for the hint among
            // the cell's direct children.
            attachNumberExplanation(cell, row, kind, m_inputs.entries, m_inputs.store);
            return new MainNumber(value, !volume, marks, cell);
        });
        for (const NumberColumnWidths::Extra &extra : m_numbers.extras) {
            if (extra.column.kind != kind)
                continue;
            const QString hint =
                sourceNumberTooltip(row, extra.column.sourceId, kind, m_inputs.entries).value_or(QString());
            cells << cellOf(context, extra.width, [&](QWidget *cell) {
                return new NumberCell(numberFromSource(row, extra.column.sourceId, kind), std::nullopt, !volume, hint,
                                      cell);
            });
        }
    }
    cells << cellOf(context, m_verdict,
                    [&](QWidget *cell) { return new VerdictChip(row.verdict, m_inputs.idea, cell); });
    return cells;
}

// Gives one value for each shown day, with a gap where no place is known, or an empty series if
// there is no place at all. Places 12, none and 9 give 12, a gap and 9; three days without a place
// give nothing, and no chart is made.
SeriesValues KeywordListColumns::trendValuesOf(const KeywordRow &row) const
{
    SeriesValues values;
    bool any = false;
    const DayPlaces *places = m_inputs.history ? m_inputs.history->value().placesOf(row.keyword.uid) : nullptr;
    for (const QString &day : m_trendDays) {
        // Two layers of optional are folded into one: a day that is not recorded and a day
        // recorded without a place both become a gap.
        const std::optional<int> place = places ? places->on(day).value_or(std::nullopt) : std::nullopt;
        values.append(place ? std::optional<double>(*place) : std::nullopt);
        any = any || place;
    }
    return any ? values : SeriesValues();
}

std::function<void()> KeywordListColumns::chartOpenerOf(const KeywordRow &row) const
{
    if (!m_inputs.openChart)
        return {};
    // The opener keeps its own copy of the row, since it runs long after the reference passed in
    // may have gone.
    return [openChart = m_inputs.openChart, row] { openChart(row); };
}

// Reuses the widgets of a line for another row. False means that the cells do not match these
// columns and were left untouched, so the caller has to build new ones with cells(). It checks
// everything first and only then writes.
bool KeywordListColumns::refillCells(const QList<QWidget *> &cells, const KeywordRow &row) const
{
    QList<ColumnCell *> columns;
    // ColumnCell has no Q_OBJECT, so it takes dynamic_cast; cells of another kind drop out and
    // show up as a difference in count.
    for (QWidget *cell : cells)
        if (auto *column = dynamic_cast<ColumnCell *>(cell))
            columns.append(column);
    // An app with the trend and one extra column expects 2 + 1 + 2 + 1 + 1 = 7 cells.
    const qsizetype expected =
        2 + (!m_inputs.idea && trendShown() ? 1 : 0) + 2 + qsizetype(m_numbers.extras.size()) + 1;
    if (columns.size() != cells.size() || columns.size() != expected)
        return false;
    // Every piece is checked before any changes, so a mismatch leaves the cells as they were.
    qsizetype at = 0;
    ColumnCell *rankCell = columns[at++];
    ColumnCell *moveCell = columns[at++];
    ColumnCell *trendCell = !m_inputs.idea && trendShown() ? columns[at++] : nullptr;
    struct Number
    {
        ColumnCell *cell;
        NumberKind kind;
        std::optional<QString> sourceId; // none: the main number
    };
    std::vector<Number> numbers;
    // Walks the kinds and extras exactly as cells() does, so each position meets the source it was
    // built for.
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        numbers.push_back({columns[at++], kind, std::nullopt});
        for (const NumberColumnWidths::Extra &extra : m_numbers.extras)
            if (extra.column.kind == kind)
                numbers.push_back({columns[at++], kind, extra.column.sourceId});
    }
    // Also turns away a group's line, whose last piece is a GroupVerdictPiece and not a
    // VerdictChip.
    auto *verdict = qobject_cast<VerdictChip *>(columns[at]->piece());
    bool fits = verdict != nullptr;
    if (m_inputs.idea)
        fits =
            fits && qobject_cast<ColumnFigure *>(rankCell->piece()) && qobject_cast<ColumnFigure *>(moveCell->piece());
    else
        fits =
            fits && qobject_cast<RankBadge *>(rankCell->piece()) && qobject_cast<RankChangeCell *>(moveCell->piece());
    // An empty trend cell is a match too, as fillTrend() can make the chart.
    if (trendCell && trendCell->piece())
        fits = fits && qobject_cast<KeywordTrendCell *>(trendCell->piece());
    // Extras must hold a NumberCell, main numbers a MainNumber together with the hint that is
    // rewritten below. Only direct children are searched, so a hint deeper inside the piece is not
    // taken for it.
    for (const Number &number : numbers)
        fits = fits &&
            (number.sourceId ? qobject_cast<NumberCell *>(number.cell->piece()) != nullptr
                             : dynamic_cast<MainNumber *>(number.cell->piece()) != nullptr &&
                     number.cell->findChild<HoverHint *>(QString(), Qt::FindDirectChildrenOnly) != nullptr);
    if (!fits)
        return false;

    // The static casts from here on rely on the checks above.
    if (m_inputs.idea) {
        auto *count = static_cast<ColumnFigure *>(rankCell->piece());
        count->setText(rankOfTotalText(row), row.day() ? paletteText(count) : paletteMuted(count));
        auto *entryBar = static_cast<ColumnFigure *>(moveCell->piece());
        const std::optional<qint64> floor = entryFloorOf(row);
        entryBar->setText(entryFloorShortText(row), floor ? paletteText(entryBar) : paletteMuted(entryBar));
        const QString floorHint = floor ? entryFloorText(row) : QString();
        // An existing hint is kept and emptied when the new row has no floor; a new one is made
        // only if there is something to say.
        if (auto *hint = entryBar->findChild<HoverHint *>(QString(), Qt::FindDirectChildrenOnly))
            hint->setText(floorHint);
        else if (floor)
            new HoverHint(entryBar, floorHint);
    } else {
        static_cast<RankBadge *>(rankCell->piece())->setRank(row.rank(), std::nullopt, row.day().has_value());
        static_cast<RankChangeCell *>(moveCell->piece())
            ->setChange(row.dayBefore() ? std::optional<int>(int(rankChangeOfEntry(row.rankBefore(), row.rank())))
                                        : std::nullopt);
    }
    if (trendCell)
        fillTrend(trendCell, row);
    for (const Number &number : numbers) {
        const bool volume = number.kind == NumberKind::volume;
        if (number.sourceId) {
            const QString hint =
                sourceNumberTooltip(row, *number.sourceId, number.kind, m_inputs.entries).value_or(QString());
            static_cast<NumberCell *>(number.cell->piece())
                ->setRange(numberFromSource(row, *number.sourceId, number.kind), std::nullopt, hint);
            continue;
        }
        std::optional<QString> marks;
        if (row.numberResults)
            marks = sourceMarksOf(volume ? row.numberResults->volume : row.numberResults->difficulty, m_inputs.entries);
        static_cast<MainNumber *>(number.cell->piece())
            ->setNumber(volume ? shownVolume(row) : shownDifficulty(row), marks);
        // The content function replaces the old one because that still describes the previous row;
        // it holds its own copy of the new row.
        number.cell->findChild<HoverHint *>(QString(), Qt::FindDirectChildrenOnly)
            ->setContent([row, kind = number.kind, sources = m_inputs.entries, store = m_inputs.store] {
                return numberExplanationContent(row, kind, sources, store);
            });
    }
    verdict->setVerdict(row.verdict, m_inputs.idea);
    // New values change the size a piece wants while the cell keeps its own, so no resize event
    // would move it.
    for (ColumnCell *column : std::as_const(columns))
        column->placePiece();
    return true;
}

// Takes a plain QWidget because ColumnCell is known only in this source file; the caller must have
// checked that the cell is one and that its piece, if any, is a KeywordTrendCell. Placing the
// piece is also left to the caller.
void KeywordListColumns::fillTrend(QWidget *cell, const KeywordRow &row) const
{
    auto *trendCell = static_cast<ColumnCell *>(cell);
    SeriesValues values = trendValuesOf(row);
    auto *trend = static_cast<KeywordTrendCell *>(trendCell->piece());
    if (values.isEmpty()) {
        // Deleted at once, so the cell's pointer has to be cleared in the same step; with no chart
        // there the delete does nothing.
        delete trend;
        trendCell->setPiece(nullptr);
    } else if (trend) {
        trend->setValues(std::move(values), chartOpenerOf(row));
    } else {
        trend = new KeywordTrendCell(std::move(values), chartOpenerOf(row), trendCell);
        trendCell->setPiece(trend);
        // The cell may already be on screen, and a child added then stays hidden until shown.
        trend->show();
    }
}

// Updates the trend alone, for when only the history has changed, and quietly does nothing where
// there is no trend. The cells must be those of a single row: a group's trend cell is empty and
// would pass the check below as well.
void KeywordListColumns::refillTrend(const QList<QWidget *> &cells, const KeywordRow &row) const
{
    // The trend follows the rank and the move, the cells' third column.
    constexpr qsizetype trendAt = 2;
    if (m_inputs.idea || !trendShown() || cells.size() <= trendAt)
        return;
    auto *trendCell = dynamic_cast<ColumnCell *>(cells[trendAt]);
    if (!trendCell || (trendCell->piece() && !qobject_cast<KeywordTrendCell *>(trendCell->piece())))
        return;
    fillTrend(trendCell, row);
    trendCell->placePiece();
}

// Sums up one keyword's market rows in a single line: a range or the one shared value in each
// column, with the values of each market in the tooltip. It uses other pieces than cells(), so
// refillCells() refuses these cells.
QList<QWidget *> KeywordListColumns::groupCells(const std::vector<KeywordRow> &rows) const
{
    QWidget *context = m_inputs.context;
    const auto &texts = texts::currentTranslations();
    const bool anySearched = std::any_of(rows.begin(), rows.end(), [](const KeywordRow &row) { return row.day(); });
    const QString notSearched = QStringLiteral("···");
    const QString noValue = QStringLiteral("–");
    const auto number = [](qint64 value) { return QString::number(value); };
    QList<QWidget *> cells;
    if (m_inputs.idea) {
        // Rows not searched yet are left out, so they do not pull the range down.
        const auto counts = valueRangeOf(rows, [](const KeywordRow &row) -> std::optional<qint64> {
            return row.day() ? std::optional<qint64>(inTitlesCount(row)) : std::nullopt;
        });
        cells << cellOf(context, m_rank, [&](QWidget *cell) {
            auto *count = new ColumnFigure(counts ? rangeText(*counts, number) : notSearched,
                                           counts ? paletteText(cell) : paletteMuted(cell), 13, cell);
            new HoverHint(count, perMarketLines(rows, rankOfTotalText));
            return count;
        });
        const auto floors = valueRangeOf(rows, [](const KeywordRow &row) -> std::optional<qint64> {
            return row.day() ? entryFloorOf(row) : std::nullopt;
        });
        // Four cases in turn: nothing searched gives the dots, a single row its own short text,
        // known floors their range, and searched rows without any floor the dash.
        QString floorText = !anySearched ? notSearched
            : rows.size() == 1           ? entryFloorShortText(rows.front())
            : floors                     ? rangeText(*floors, [&](qint64 value) { return compactCount(value, texts); })
                                         : noValue;
        cells << cellOf(context, m_move, [&](QWidget *cell) {
            auto *entryBar = new ColumnFigure(floorText, floors ? paletteText(cell) : paletteMuted(cell), 13, cell);
            new HoverHint(entryBar, perMarketLines(rows, entryFloorText));
            return entryBar;
        });
    } else {
        // Only ranked rows count: ranks 3, 8 and none give best 3 and worst 8, while 3 and none
        // give 3 alone.
        const auto ranks = valueRangeOf(rows, [](const KeywordRow &row) -> std::optional<qint64> {
            return row.day() && row.rank() ? std::optional<qint64>(*row.rank()) : std::nullopt;
        });
        cells << cellOf(context, m_rank, [&](QWidget *cell) {
            std::optional<int> best;
            std::optional<int> worst;
            if (ranks) {
                best = int(ranks->first);
                if (ranks->second != ranks->first)
                    worst = int(ranks->second);
            }
            // With no ranks but at least one searched row, the badge can still tell unranked from
            // not searched.
            auto *badge = new RankBadge(best, worst, anySearched, 13, cell);
            new HoverHint(badge, perMarketLines(rows, rankText));
            return badge;
        });
        const std::optional<int> move = groupMoveOf(rows);
        cells << cellOf(context, m_move, [&](QWidget *cell) { return new RankChangeCell(move, 12, cell); });
        // Left empty, but still needed to keep the later columns under their headers.
        if (trendShown())
            cells << cellOf(context, trendWidth, [](QWidget *) -> QWidget * { return nullptr; });
    }
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        const bool volume = kind == NumberKind::volume;
        // Volumes of 40, 55 and none give 40 to 55; rows without a value do not widen the range.
        const auto main = valueRangeOf(rows, [volume](const KeywordRow &row) -> std::optional<qint64> {
            const std::optional<int> value = volume ? shownVolume(row) : shownDifficulty(row);
            return value ? std::optional<qint64>(*value) : std::nullopt;
        });
        const QString mainHint =
            perMarketLines(rows, [&](const KeywordRow &row) { return mainNumberText(row, kind, m_inputs.entries); });
        cells << cellOf(context, volume ? m_numbers.volume : m_numbers.difficulty, [&](QWidget *cell) {
            return new NumberCell(lowOf(main), highOf(main), !volume, mainHint, cell);
        });
        for (const NumberColumnWidths::Extra &extra : m_numbers.extras) {
            if (extra.column.kind != kind)
                continue;
            const QString &sourceId = extra.column.sourceId;
            const auto range = valueRangeOf(rows, [&](const KeywordRow &row) -> std::optional<qint64> {
                const std::optional<int> value = numberFromSource(row, sourceId, kind);
                return value ? std::optional<qint64>(*value) : std::nullopt;
            });
            const QString hint = perMarketLines(rows, [&](const KeywordRow &row) {
                // A market without a number shows the reason for the gap if one is known, else the
                // dash.
                if (const std::optional<int> value = numberFromSource(row, sourceId, kind))
                    return QString::number(*value);
                return numberGapText(row, sourceId, kind, m_inputs.entries).value_or(noValue);
            });
            cells << cellOf(context, extra.width, [&](QWidget *cell) {
                return new NumberCell(lowOf(range), highOf(range), !volume, hint, cell);
            });
        }
    }
    const GroupVerdict verdict = groupVerdictOf(rows);
    cells << cellOf(context, m_verdict, [&](QWidget *cell) {
        // The chip shows the group's verdict, and the tooltip lists the verdict of each market,
        // where those that differ can be seen.
        auto *piece = new GroupVerdictPiece(verdict, m_inputs.idea, cell);
        new HoverHint(piece, perMarketLines(rows, [idea = m_inputs.idea](const KeywordRow &row) {
                          return verdictIconAndLabel(row.verdict, idea).label;
                      }));
        return piece;
    });
    return cells;
}

} // namespace quorvel
