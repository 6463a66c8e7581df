#pragma once
// Small pieces the workspace controller's files share.
#include "app/core/tasks/duration_text.h"
#include "app/keywords/table/keyword_table.h"

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

namespace quorvel::workspace {

inline QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

inline QString elapsedText(const QElapsedTimer &watch)
{
    return formatDuration(std::chrono::microseconds(watch.nsecsElapsed() / 1000));
}

// The table's rows of one market, in table order; none without a table.
inline std::shared_ptr<const std::vector<KeywordRow>> rowsOfMarket(const KeywordTable *table, const QString &code)
{
    auto rows = std::make_shared<std::vector<KeywordRow>>();
    if (table)
        for (const auto &row : table->rows)
            if (row.keyword.marketCode == code)
                rows->push_back(row);
    return rows;
}

} // namespace quorvel::workspace
