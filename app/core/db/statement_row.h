#pragma once

#include "app/core/records/row_record.h"

#include <QByteArrayView>
#include <QDateTime>

#include <array>
#include <optional>
#include <utility>

struct sqlite3_stmt;

namespace quorvel {

// The result row a statement stands on, read cell by cell where SQLite holds it.
class StatementRow
{
public:
    explicit StatementRow(sqlite3_stmt *statement) : m_statement(statement) {}

    int columnCount() const;
    QString columnName(int column) const;
    // The cell as SQLite holds it; NULL gives monostate.
    SqlValue cell(int column) const;
    // The cell read as a column of the given kind, exactly as fieldFromSql(kind, cell(column)),
    // without the intermediate copy. Throws RowReadError.
    FieldValue field(int column, ValueKind kind) const;
    // The cell's text as SQLite holds it, valid until the statement moves on; empty for
    // NULL. For readers that compare before they copy.
    QByteArrayView textBytes(int column) const;

private:
    QDateTime momentOf(qint64 seconds) const;

    sqlite3_stmt *m_statement;
    // The last moment read: rows written together share theirs, and each local-time
    // conversion asks the system for its zone anew.
    mutable std::optional<std::pair<qint64, QDateTime>> m_lastMoment;
};

// "d_b_app_items (id = a1), store": the stored row and column a cell that does not read
// belongs to, its key cells written as SQLite holds them.
QString storedCellName(const TableSchema &schema, const StatementRow &row, const int *columns, size_t field);

// Builds rows of one record type straight from a statement's result columns.
template <typename Row>
class StatementRowReader
{
public:
    // Finds each field's result column by name once; a missing one reads as NULL.
    explicit StatementRowReader(const StatementRow &row)
    {
        const auto &schema = RowTraits<Row>::schema();
        const int count = row.columnCount();
        std::vector<QString> names;
        names.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            names.push_back(row.columnName(i));
        for (size_t field = 0; field < m_columns.size(); ++field) {
            m_columns[field] = -1;
            for (int i = 0; i < count; ++i) {
                if (names[size_t(i)] == schema.columns[field].name) {
                    m_columns[field] = i;
                    break;
                }
            }
        }
    }

    Row read(const StatementRow &row) const
    {
        return readFields(row, std::make_index_sequence<rowFieldCount<Row>()>());
    }

private:
    template <size_t... I>
    Row readFields(const StatementRow &cells, std::index_sequence<I...>) const
    {
        const auto &schema = RowTraits<Row>::schema();
        Row row;
        auto readOne = [&](auto member, size_t index) {
            const int column = m_columns[index];
            FieldValue value;
            try {
                if (column >= 0)
                    value = cells.field(column, schema.columns[index].kind);
            } catch (const RowReadError &error) {
                throw RowReadError(
                    (storedCellName(schema, cells, m_columns.data(), index) + QStringLiteral(": ")).toStdString() +
                    error.what());
            }
            detail::assignField<Row>(row, member, index, std::move(value));
        };
        (readOne(std::get<I>(RowTraits<Row>::fields), I), ...);
        return row;
    }

    std::array<int, rowFieldCount<Row>()> m_columns{};
};

} // namespace quorvel
