#pragma once
// The columns of the keyword list after the phrase: rank and move (for an idea "In titles"
// and "Entry bar"), the trend when there is room, the main volume with its extra columns,
// the main difficulty with its extra columns, and the verdict. One set of widths serves
// the header cells and every line's cells, so each column lines up to the pixel.
#include "app/core/util/reactive_value.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"
#include "app/ui/plots/sparkline_painter.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace quorvel {

class KeywordWorkspace;

// The small label's width: size 11, weight 600, rounded up, with the chip's padding.
int labelChipWidth(const QWidget *context, const QString &text);
// The label's chip and 12 more, held between the bounds.
int keywordColumnWidth(const QWidget *context, const QString &label, int minimum,
                       int maximum = std::numeric_limits<int>::max());

// A text in tabular figures at the end of its cell, cut with an ellipsis.
class ColumnFigure : public QWidget
{
    Q_OBJECT
public:
    ColumnFigure(QString text, QColor colour, double size, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }
    void setText(const QString &text, QColor colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour;
    double m_size;
};

// The widths of the number columns: the two main ones and each shown extra column.
struct NumberColumnWidths
{
    struct Extra
    {
        ExtraNumberColumn column;
        QString label;
        int width = 0;
    };
    int volume = 0;
    int difficulty = 0;
    std::vector<Extra> extras; // in list order; a kind's columns follow its main one
    int total() const;
};

struct KeywordListColumnsInputs
{
    QWidget *context = nullptr; // the page: the cells read its look as they are made
    KeywordWorkspace *workspace = nullptr;
    std::vector<NumberSourceChoice> entries;
    std::vector<ExtraNumberColumn> shownExtras;
    NumberLead volumeLead;
    NumberLead difficultyLead;
    bool idea = false;
    bool appStore = true; // the entry bar counts ratings, else installs
    EStore store = EStore::appStore; // words the explanations of the numbers
    bool wideVerdict = false; // one line per phrase across every market
    QStringList trendDays; // the days with a scan, oldest first
    // The page's history, read as each trend is filled, so a refill shows the newest places.
    const ReactiveValue<KeywordHistory> *history = nullptr;
    int roomLeft = 0; // the width left beside the phrase block
    // Opens the keyword's chart, from a press on its trend; none: the trend only shows.
    std::function<void(const KeywordRow &row)> openChart;
};

class KeywordListColumns
{
public:
    static constexpr int trendWidth = 84;
    static constexpr int trendDaysShown = 14;

    KeywordListColumns(const QWidget *context, KeywordListColumnsInputs inputs);

    int rankWidth() const { return m_rank; }
    int moveWidth() const { return m_move; }
    int verdictWidth() const { return m_verdict; }
    bool trendShown() const { return !m_trendDays.isEmpty(); }
    const QStringList &trendDays() const { return m_trendDays; }
    const NumberColumnWidths &numbers() const { return m_numbers; }
    // Every column after the phrase block.
    int totalWidth() const;
    // The width beside the phrase block the columns were laid out for.
    int roomLeft() const { return m_inputs.roomLeft; }

    // New widgets each call, for one build of the header or one line.
    QList<QWidget *> headers() const;
    QList<QWidget *> cells(const KeywordRow &row) const;
    // Shows another row in cells made by cells(), so a scrolled line keeps its widgets;
    // false, changing nothing, when they are not such cells.
    bool refillCells(const QList<QWidget *> &cells, const KeywordRow &row) const;
    // Shows the row's places of the history as it is now in the trend of cells made by cells().
    void refillTrend(const QList<QWidget *> &cells, const KeywordRow &row) const;
    // A phrase group's line: ranges over its market rows, the per-market lines as hints.
    QList<QWidget *> groupCells(const std::vector<KeywordRow> &rows) const;

private:
    QString numberLabel(NumberKind kind) const;
    SeriesValues trendValuesOf(const KeywordRow &row) const;
    // `trendCell`: the trend's column cell, made by cells().
    void fillTrend(QWidget *trendCell, const KeywordRow &row) const;
    std::function<void()> chartOpenerOf(const KeywordRow &row) const;

    KeywordListColumnsInputs m_inputs;
    int m_rank = 0;
    int m_move = 0;
    int m_verdict = 0;
    NumberColumnWidths m_numbers;
    QStringList m_trendDays;
};

} // namespace quorvel
