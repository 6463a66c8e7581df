#include "app/ui/keywords/keyword_list_columns.h"

#include "app/keywords/numbers/number_gaps.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_cell_texts.h"
#include "app/ui/keywords/keyword_header_cell.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/number_explanation.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/plots/sparkline_painter.h"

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
    ColumnCell(int width, QWidget *context) : QWidget(context) { setFixedWidth(width); }
    void setPiece(QWidget *piece) { m_piece = piece; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (!m_piece)
            return;
        const QSize wanted = m_piece->sizeHint();
        const int w = std::min(wanted.width(), std::max(0, width() - 6));
        m_piece->setGeometry(width() - 6 - w, (height() - wanted.height()) / 2, w, wanted.height());
    }

private:
    QWidget *m_piece = nullptr;
};

// A text in tabular figures at the end of its cell, cut with an ellipsis.
class FigureText : public QWidget
{
public:
    FigureText(QString text, QColor colour, double size, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_colour(colour)
        , m_size(size)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override
    {
        const LogicalFont font(m_size, 500, tabularFontFamily);
        return QSize(int(std::ceil(font.horizontalAdvance(m_text, this))) + 1, int(std::ceil(font.height(this))));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const LogicalFont font(m_size, 500, tabularFontFamily);
        const QFontMetricsF metrics(font.font(), this);
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width() / font.scale());
        painter.setPen(m_colour);
        font.drawText(painter, QPointF(width() - font.horizontalAdvance(shown, this), font.ascent(this)), shown);
    }

private:
    QString m_text;
    QColor m_colour;
    double m_size;
};

// A main number: its gauge and, after it, the marks of the sources it came through.
class MainNumber : public QWidget
{
public:
    MainNumber(std::optional<int> value, bool difficulty, const std::optional<QString> &marks, QWidget *parent)
        : QWidget(parent)
    {
        m_cell = new NumberCell(value, std::nullopt, difficulty, QString(), this);
        if (marks)
            m_marks = new FigureText(*marks, paletteMuted(this), 10.5, this);
    }
    QSize sizeHint() const override
    {
        QSize size = m_cell->sizeHint();
        if (m_marks)
            size.rwidth() += 3 + m_marks->sizeHint().width();
        return size;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize gauge = m_cell->sizeHint();
        m_cell->setGeometry(0, (height() - gauge.height()) / 2, gauge.width(), gauge.height());
        if (m_marks) {
            const QSize marks = m_marks->sizeHint();
            m_marks->setGeometry(gauge.width() + 3, (height() - marks.height()) / 2 + 1,
                                 std::max(0, width() - gauge.width() - 3), marks.height());
        }
    }

private:
    NumberCell *m_cell = nullptr;
    FigureText *m_marks = nullptr;
};

// The app's places over the trend days as a small line.
class TrendLine : public QWidget
{
public:
    static constexpr int lineWidth = 64;
    static constexpr int lineHeight = 22;

    TrendLine(SeriesValues values, QWidget *parent) : QWidget(parent), m_values(std::move(values))
    {
        setFixedSize(lineWidth + 6, lineHeight + 8);
        setCursor(Qt::PointingHandCursor);
        new HoverHint(this, texts::currentTranslations().sheet().openChart());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        std::optional<double> oldest;
        std::optional<double> newest;
        int known = 0;
        for (const std::optional<double> &value : m_values)
            if (value) {
                if (!oldest)
                    oldest = value;
                newest = value;
                ++known;
            }
        // Smaller places are better: a fall in number is a climb.
        QColor colour = paletteTextSecondary(this);
        if (known >= 2 && *oldest != *newest)
            colour = *newest < *oldest ? paletteScoreHigh(this) : paletteScoreLow(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(3, 4);
        SparklinePainter line;
        line.values = m_values;
        line.colour = colour.rgba();
        line.paint(painter, QSizeF(lineWidth, lineHeight));
    }

private:
    SeriesValues m_values;
};

// The cell is made on the page first, so its piece reads the page's look as it is made;
// the line takes both over when it binds.
template <typename Make>
QWidget *cellOf(QWidget *context, int width, Make make)
{
    auto *cell = new ColumnCell(width, context);
    cell->hide();
    cell->setPiece(make(cell));
    return cell;
}

} // namespace

int labelChipWidth(const QWidget *context, const QString &text)
{
    const LogicalFont font(11, 600);
    return int(std::ceil(font.horizontalAdvance(text, context))) + chipPadding;
}

int keywordColumnWidth(const QWidget *context, const QString &label, int minimum, int maximum)
{
    return std::clamp(labelChipWidth(context, label) + labelGap, minimum, std::max(minimum, maximum));
}

int NumberColumnWidths::total() const
{
    int sum = volume + difficulty;
    for (const Extra &extra : extras)
        sum += extra.width;
    return sum;
}

KeywordListColumns::KeywordListColumns(const QWidget *context, KeywordListColumnsInputs inputs)
    : m_inputs(std::move(inputs))
{
    const auto &columns = texts::currentTranslations().keywords().columns();
    if (m_inputs.idea) {
        m_rank = keywordColumnWidth(context, columns.direct(), 92);
        m_move = keywordColumnWidth(context, columns.floor(), 112);
    } else {
        m_rank = keywordColumnWidth(context, columns.rank(), 62);
        m_move = keywordColumnWidth(context, columns.move(), 54);
    }
    m_verdict = keywordColumnWidth(context, columns.verdict(), m_inputs.wideVerdict ? 124 : 100);
    m_numbers.volume = keywordColumnWidth(context, numberLabel(NumberKind::volume), 86);
    m_numbers.difficulty = keywordColumnWidth(context, numberLabel(NumberKind::difficulty), 86);
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty})
        for (const ExtraNumberColumn &column : m_inputs.shownExtras)
            if (column.kind == kind) {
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
    const QString id = lead.kind == NumberLead::Kind::formula ? QStringLiteral("formula:") + lead.id : lead.id;
    return numberColumnLabel(kind, sourceShortLabel(m_inputs.entries, id));
}

int KeywordListColumns::totalWidth() const
{
    return m_rank + m_move + (trendShown() ? trendWidth : 0) + m_numbers.total() + m_verdict;
}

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

QList<QWidget *> KeywordListColumns::cells(const KeywordRow &row) const
{
    QWidget *context = m_inputs.context;
    QList<QWidget *> cells;
    if (m_inputs.idea) {
        const bool counted = row.day.has_value();
        cells << cellOf(context, m_rank, [&](QWidget *cell) {
            return new FigureText(rankOfTotalText(row), counted ? paletteText(cell) : paletteMuted(cell), 13, cell);
        });
        const std::optional<qint64> floor = entryFloorOf(row);
        cells << cellOf(context, m_move, [&](QWidget *cell) {
            auto *entryBar =
                new FigureText(entryFloorShortText(row), floor ? paletteText(cell) : paletteMuted(cell), 13, cell);
            if (floor)
                new HoverHint(entryBar, entryFloorText(row));
            return entryBar;
        });
    } else {
        cells << cellOf(context, m_rank, [&](QWidget *cell) {
            return new RankBadge(row.rank, std::nullopt, row.day.has_value(), 13, cell);
        });
        const std::optional<int> move =
            row.dayBefore ? std::optional<int>(int(rankChangeOfEntry(row.rankBefore, row.rank))) : std::nullopt;
        cells << cellOf(context, m_move, [&](QWidget *cell) { return new RankChangeCell(move, 12, cell); });
        if (trendShown()) {
            SeriesValues values;
            bool any = false;
            for (const QString &day : m_trendDays) {
                const std::optional<int> place = historyRankOn(m_inputs.history.ranks, row.keyword.uid, day);
                values.append(place ? std::optional<double>(*place) : std::nullopt);
                any = any || place;
            }
            cells << cellOf(context, trendWidth, [&](QWidget *cell) -> QWidget * {
                return any ? new TrendLine(std::move(values), cell) : nullptr;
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

} // namespace quorvel
