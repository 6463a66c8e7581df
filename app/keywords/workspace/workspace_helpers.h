#pragma once
// Small pieces the workspace controller's files share.
#include "app/core/tasks/duration_text.h"
#include "app/keywords/table/keyword_table.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <chrono>
#include <iterator>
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

// The table's rows of one market, in table order; none without a table. A table of that
// market alone lends its own rows: a huge import's table is not copied for its one market.
inline std::shared_ptr<const std::vector<KeywordRow>> rowsOfMarket(const std::shared_ptr<const KeywordTable> &table,
                                                                   const QString &code)
{
    if (!table)
        return std::make_shared<std::vector<KeywordRow>>();
    const auto inMarket = [&code](const KeywordRow &row) { return row.keyword.marketCode == code; };
    const std::vector<KeywordRow> &all = table->rows;
    if (std::all_of(all.begin(), all.end(), inMarket))
        return std::shared_ptr<const std::vector<KeywordRow>>(table, &table->rows);
    auto rows = std::make_shared<std::vector<KeywordRow>>();
    rows->reserve(size_t(std::count_if(all.begin(), all.end(), inMarket)));
    std::copy_if(all.begin(), all.end(), std::back_inserter(*rows), inMarket);
    return rows;
}

} // namespace quorvel::workspace
