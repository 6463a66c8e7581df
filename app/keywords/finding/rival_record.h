#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/records/row_records.h"

#include <optional>

namespace quorvel {

// A rival of a tracked app as the finder and the pages use it.
struct RivalRecord
{
    QString forAppId;
    AppCard card; // no stars: the rivals table keeps none
    bool ignored = false;
    QDateTime since;
    std::optional<QStringList> categories;
    bool operator==(const RivalRecord &) const = default;
};

// The record of a stored rival row. Categories that are not a JSON list of texts fail
// with a RowReadError naming the table and the row.
RivalRecord rivalFromRow(const DBRivalItem &row);

} // namespace quorvel
