#include "app/ui/plots/keyword_map_rect_index.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr int mostCellsPerSide = 256;

int cellCount(double length, double cellSize)
{
    if (!(length > 0))
        return 1;
    return int(std::clamp(std::ceil(length / cellSize), 1.0, double(mostCellsPerSide)));
}
} // namespace

MapRectIndex::MapRectIndex(const QRectF &area, double cellSize)
    : m_origin(area.topLeft())
    , m_columns(cellCount(area.width(), cellSize))
    , m_rows(cellCount(area.height(), cellSize))
{
    // Cells stretch when the area would need more of them than the grid keeps.
    m_cellSize = std::max({cellSize, area.width() / m_columns, area.height() / m_rows});
    m_cells.resize(size_t(m_columns) * size_t(m_rows));
}

void MapRectIndex::insert(const QRectF &rect)
{
    const int stored = int(m_rects.size());
    m_rects.push_back(rect);
    const CellRange cells = cellsOf(rect);
    for (int row = cells.top; row <= cells.bottom; ++row)
        for (int column = cells.left; column <= cells.right; ++column)
            m_cells[size_t(row * m_columns + column)].push_back(stored);
}

// Monotonic in the offset, so a point inside a rectangle falls in one of its cells.
int MapRectIndex::cellIndex(double offset, int count) const
{
    const double cell = std::floor(offset / m_cellSize);
    if (!(cell > 0)) // below the area, or not a number
        return 0;
    return cell >= count - 1 ? count - 1 : int(cell);
}

MapRectIndex::CellRange MapRectIndex::cellsOf(const QRectF &rect) const
{
    const double left = std::min(rect.left(), rect.right()), right = std::max(rect.left(), rect.right());
    const double top = std::min(rect.top(), rect.bottom()), bottom = std::max(rect.top(), rect.bottom());
    return {cellIndex(left - m_origin.x(), m_columns), cellIndex(top - m_origin.y(), m_rows),
            cellIndex(right - m_origin.x(), m_columns), cellIndex(bottom - m_origin.y(), m_rows)};
}

} // namespace quorvel
