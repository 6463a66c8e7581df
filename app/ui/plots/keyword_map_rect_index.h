#pragma once

// A uniform grid of the rectangles a map label must keep off, so that testing one place
// looks at the few rectangles near it instead of every bubble and label on the map.
// Rectangles reaching past the grid's area are filed in its border cells, so a lookup
// finds every stored rectangle that shares a point with the looked-up one.

#include <QRectF>

#include <vector>

namespace quorvel {

class MapRectIndex
{
public:
    MapRectIndex(const QRectF &area, double cellSize);

    void insert(const QRectF &rect);

    // Whether `hit` holds for some stored rectangle filed in a cell that `area` meets;
    // a rectangle may be offered more than once.
    template <typename Hit>
    bool any(const QRectF &area, Hit hit) const
    {
        const CellRange cells = cellsOf(area);
        for (int row = cells.top; row <= cells.bottom; ++row)
            for (int column = cells.left; column <= cells.right; ++column)
                for (const int stored : m_cells[size_t(row * m_columns + column)])
                    if (hit(m_rects[size_t(stored)]))
                        return true;
        return false;
    }

private:
    struct CellRange
    {
        int left, top, right, bottom;
    };
    CellRange cellsOf(const QRectF &rect) const;
    int cellIndex(double offset, int count) const;

    QPointF m_origin;
    double m_cellSize;
    int m_columns;
    int m_rows;
    std::vector<QRectF> m_rects;
    std::vector<std::vector<int>> m_cells;
};

} // namespace quorvel
