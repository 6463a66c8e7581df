/*
 * Turns the cells of the row an SQLite statement stands on into the values the record layer works
 * with. A record reader matches result columns by name once, then asks for each field with its
 * column's kind. A cell whose stored type fits that kind is read directly; the rest pass through
 * the general conversion. When that conversion throws, the error is labelled with the table, key
 * and column. The statement is only borrowed, so it must still stand on the row during each read.
 */
#include "app/core/db/statement_row.h"

#include <sqlite3.h>

namespace quorvel {

int StatementRow::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString StatementRow::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

SqlValue StatementRow::cell(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        // The text call has to come before the byte count, since it may convert the cell to UTF-8
        // and the count then refers to that form. Passing the length keeps text that contains a
        // zero character whole.
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QByteArray(data, sqlite3_column_bytes(m_statement, column));
    }
    default:
        return std::monostate{};
    }
}

QByteArrayView StatementRow::textBytes(int column) const
{
    // On a number cell this call makes SQLite convert the value to text, and the cell's reported
    // type is undefined afterwards, so read the type first if it is needed.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QDateTime StatementRow::momentOf(qint64 seconds) const
{
    // One slot is kept, so only neighbouring repeats are saved: reading 100, 100, 200, 100
    // converts three times.
    if (!m_lastMoment || m_lastMoment->first != seconds)
        m_lastMoment.emplace(seconds, dateTimeFromStoredSeconds(seconds));
    return m_lastMoment->second;
}

FieldValue StatementRow::field(int column, ValueKind kind) const
{
    // The stored type that matches the column's kind is read in place; any other
    // goes through the general conversion, with its checks and messages.
    const int type = sqlite3_column_type(m_statement, column);
    if (type == SQLITE_NULL)
        return std::monostate{};
    switch (kind) {
    case ValueKind::text:
        if (type == SQLITE_TEXT) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
        }
        break;
    case ValueKind::integer:
        if (type == SQLITE_INTEGER)
            return qint64(sqlite3_column_int64(m_statement, column));
        break;
    case ValueKind::real:
        // A whole number such as 3 stored as an integer in a real column fails this test and
        // reaches fieldFromSql as a qint64.
        if (type == SQLITE_FLOAT)
            return sqlite3_column_double(m_statement, column);
        break;
    case ValueKind::truth:
        if (type == SQLITE_INTEGER)
            return sqlite3_column_int64(m_statement, column) != 0;
        break;
    case ValueKind::dateTime:
        if (type == SQLITE_INTEGER)
            return momentOf(sqlite3_column_int64(m_statement, column));
        break;
    }
    return fieldFromSql(kind, cell(column));
}

QString storedCellName(const TableSchema &schema, const StatementRow &row, const int *columns, size_t field)
{
    QStringList key;
    for (const QString &name : schema.primaryKey) {
        const int index = schema.columnIndex(name);
        // The columns array is indexed by schema position and holds the result column, or -1 when
        // the result lacks it. A key column missing from the result is therefore printed as
        // "null", just like a stored NULL.
        const int column = index < 0 ? -1 : columns[index];
        const SqlValue cell = column < 0 ? SqlValue{} : row.cell(column);
        QString text;
        if (const auto *value = std::get_if<QString>(&cell))
            text = *value;
        else if (const auto *value = std::get_if<qint64>(&cell))
            text = QString::number(*value);
        else if (const auto *value = std::get_if<double>(&cell))
            text = QString::number(*value);
        else if (const auto *value = std::get_if<QByteArray>(&cell))
            text = QString::fromUtf8(*value);
        else
            text = QStringLiteral("null");
        key << name + QStringLiteral(" = ") + text;
    }
    return schema.name + QStringLiteral(" (") + key.join(QStringLiteral(", ")) + QStringLiteral("), ") +
        schema.columns[field].name;
}

} // namespace quorvel
