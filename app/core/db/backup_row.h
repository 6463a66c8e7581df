#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace quorvel {

// One row of a backup: the table it names and its JSON form.
struct BackupRow
{
    QString table;
    nlohmann::ordered_json row;
};

// The rows of a restore one after another, on the database thread; none at the end.
using BackupRowSource = std::function<std::optional<BackupRow>()>;

} // namespace quorvel
