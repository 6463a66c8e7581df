#pragma once
// The app's two-dimensional table: a header row that stays at the top, leading columns
// that stay at the start, and a body that scrolls both ways by keyboard. The caller gives
// the column widths and builds the cells; only the visible cells and one row and column
// around them exist at a time. The table draws the row grounds (section rows, the
// selected row), the header line, the divider after the pinned columns and the hover row
// behind the cells, so cells leave their background clear. Under a floating bar the last
// row gets room to scroll clear of it and the lower edge fades into the ground.
#include "app/ui/core/animation.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

// One scroll axis: the offset, its range, and the 140 ms ease-out move to a target.
class GridScroll : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds moveDuration{140};

    explicit GridScroll(QObject *parent = nullptr);

    double offset() const { return m_offset; }
    double maximum() const { return m_maximum; }
    // The target of the move under way, else the offset.
    double target() const { return m_target; }
    void setMaximum(double maximum);
    // Moves to the target, limited to the range.
    void animateTo(double target);
    void jumpTo(double offset);

signals:
    void offsetChanged(double offset);

private:
    Animation m_move;
    double m_offset = 0;
    double m_from = 0;
    double m_target = 0;
    double m_maximum = 0;
};

struct GridTableInputs
{
    QList<double> columnWidths;
    int pinnedColumnCount = 0;
    int rowCount = 0;
    std::function<QWidget *(int column)> headerCell;
    std::function<QWidget *(int row, int column)> cell;
    std::function<bool(int row)> isSectionRow;
    std::optional<int> selectedRow;
};

class GridTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr double headerRowHeight = 40;
    static constexpr double rowHeight = 46;
    static constexpr double sectionRowHeight = 34;

    explicit GridTable(GridTableInputs inputs, QWidget *parent = nullptr);
    ~GridTable() override;

    // New inputs (a rebuild of the owner): cells are built anew, the offsets stay.
    void setInputs(GridTableInputs inputs);

    // The state made at first show; null before.
    GridScroll *verticalScroll() const { return m_vertical; }
    GridScroll *horizontalScroll() const { return m_horizontal; }
    std::optional<QPointF> pointerPosition() const { return m_pointer; }
    // Widths the caller's solver put in the cache; empty until it does.
    QHash<int, double> &columnWidthCache() { return m_widthCache; }

    int columnCount() const { return int(m_inputs.columnWidths.size()); }
    int pinnedCount() const;
    double columnWidth(int column) const;
    double rowTop(int row) const { return m_rowTops.value(row); }
    double rowHeightOf(int row) const;
    double bodyHeight() const;
    // Below the last row: the floating bar's inset, when the table lies under one.
    double trailingSpace() const;

    // The cells that exist now, and how many cells were ever built.
    QWidget *cellAt(int row, int column) const;
    int liveCellCount() const { return int(m_cells.size()); }
    int builtCellCount() const { return m_built; }
    // Where the faded lower edge begins and where the content is gone.
    std::optional<std::pair<double, double>> fadeBand() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridOverlay;
    void followPointer(QPointF at);
    void normaliseInputs();
    void updateRanges();
    void layoutCells();
    void clearCells();
    void updateCursor();
    QRect hoverBand() const;
    int rowAtBodyY(double y) const;
    int columnAtX(double x) const;
    double columnLeft(int column) const { return m_columnLefts.value(column); }
    QRect cellRect(int row, int column) const;

    GridTableInputs m_inputs;
    QList<double> m_rowTops; // body rows, from the body's top, one more than rows
    QList<double> m_columnLefts; // one more than columns
    GridScroll *m_vertical = nullptr;
    GridScroll *m_horizontal = nullptr;
    std::optional<QPointF> m_pointer;
    QHash<int, double> m_widthCache;
    QWidget *m_bodyScrolling = nullptr;
    QWidget *m_bodyPinned = nullptr;
    QWidget *m_headerScrolling = nullptr;
    QWidget *m_headerPinned = nullptr;
    QWidget *m_overlay = nullptr;
    QHash<quint64, QPointer<QWidget>> m_cells; // key: (row + 1) << 32 | column; header row -1
    int m_built = 0;
};

} // namespace quorvel
