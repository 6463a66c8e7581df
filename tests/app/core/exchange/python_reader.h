#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace quorvel::test {

// What python3 reads of an export or a database file (read_export.py), as other
// programs read them: csv, openpyxl, json and sqlite3.
nlohmann::ordered_json readByPython(const char *kind, const QString &path);

} // namespace quorvel::test
