#pragma once

#include "app/core/db/row_write_journal.h"
#include "app/core/db/sql_condition.h"
#include "app/core/db/statement_row.h"
#include "app/core/records/companion.h"
#include "app/core/records/row_record.h"

#include <QHash>
#include <QString>

#include <functional>
#include <list>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {

// A failure reported by SQLite (or by the database worker), with SQLite's code.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 1);
    int code() const { return m_code; }

private:
    int m_code;
};

// One statement text with its bound values.
struct SqlStatement
{
    QString sql;
    std::vector<SqlValue> params;
};

enum class InsertMode { insert, insertOrIgnore };

// The connection as the database worker uses it. Lives on the worker thread only.
// Every value reaches SQLite as a bound parameter.
class SqliteSession
{
public:
    explicit SqliteSession(sqlite3 *db);
    ~SqliteSession();
    SqliteSession(const SqliteSession &) = delete;
    SqliteSession &operator=(const SqliteSession &) = delete;

    // Runs one statement; returns the number of rows it changed.
    qint64 execute(const QString &sql, const std::vector<SqlValue> &params = {});
    ResultSet query(const QString &sql, const std::vector<SqlValue> &params = {});
    // Runs a query and hands each result row to onRow while the statement stands on
    // it, so nothing is copied that the caller does not keep. A throw from onRow
    // resets the statement and is passed on.
    void forEachRow(const QString &sql, const std::vector<SqlValue> &params,
                    const std::function<void(const StatementRow &)> &onRow);
    // A query's rows as records, each built straight from the result columns.
    template <typename Row>
    std::vector<Row> queryRows(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        std::vector<Row> rows;
        std::optional<StatementRowReader<Row>> reader;
        forEachRow(sql, params, [&](const StatementRow &cells) {
            if (!reader)
                reader.emplace(cells);
            rows.push_back(reader->read(cells));
        });
        return rows;
    }
    qint64 lastInsertRowId() const;

    // Runs `body` between BEGIN and COMMIT; any failure rolls back and is passed on.
    // An immediate transaction takes the write lock at its start, so what it reads
    // cannot be changed by another connection before it writes.
    enum class Lock { deferred, immediate };
    template <typename F>
    auto transaction(F body, Lock lock = Lock::deferred)
    {
        execute(lock == Lock::immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                execute(QStringLiteral("COMMIT"));
            } else {
                auto result = body();
                execute(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    // Runs the statements in order, each with its own values, in one transaction.
    void runBatch(const std::vector<SqlStatement> &statements);

    // Finalizes every kept statement; the connection can then be closed.
    void finalizeStatements();
    // How many prepared statements are kept for reuse, at most statementCacheSize.
    int cachedStatementCount() const { return int(m_statements.size()); }
    static constexpr int statementCacheSize = 512;

    // Called with the text of every statement before it runs (diagnostics, tests).
    void setObserver(std::function<void(const QString &)> observer) { m_observer = std::move(observer); }
    // The rows this connection wrote, for readers that keep what they read.
    const RowWriteJournal &writeJournal() const { return m_journal; }

    // --- the typed layer over the table descriptions ---

    template <typename Row>
    std::vector<Row> selectRows(const SqlCondition &where = {}, const QString &orderBy = {},
                                std::optional<qint64> limit = std::nullopt)
    {
        std::vector<SqlValue> params;
        const QString sql = selectStatement(RowTraits<Row>::schema(), where, orderBy, limit, params);
        return queryRows<Row>(sql, params);
    }
    // The rows selectRows would return, handed to onRow one at a time instead of gathered:
    // a caller that keeps them in another form never holds both forms of every row.
    template <typename Row, typename OnRow>
    void forEachSelectedRow(const SqlCondition &where, const QString &orderBy, OnRow onRow)
    {
        std::vector<SqlValue> params;
        const QString sql = selectStatement(RowTraits<Row>::schema(), where, orderBy, std::nullopt, params);
        std::optional<StatementRowReader<Row>> reader;
        forEachRow(sql, params, [&](const StatementRow &cells) {
            if (!reader)
                reader.emplace(cells);
            onRow(reader->read(cells));
        });
    }

    template <typename Row>
    std::optional<Row> selectOne(const SqlCondition &where)
    {
        auto rows = selectRows<Row>(where, {}, 1);
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    }

    // A plain insert; returns the new row's row id.
    template <typename Row>
    qint64 insertRow(const Row &row)
    {
        const auto columns = checkedInsertColumns(RowTraits<Row>::schema(), columnsOfRow(row, true));
        execute(insertStatement(RowTraits<Row>::schema(), columns, InsertMode::insert), paramsOf(columns));
        return lastInsertRowId();
    }

    template <typename Row>
    qint64 insertCompanion(const RowCompanion<Row> &companion)
    {
        const auto columns = checkedInsertColumns(RowTraits<Row>::schema(), companion.columns());
        execute(insertStatement(RowTraits<Row>::schema(), columns, InsertMode::insert), paramsOf(columns));
        return lastInsertRowId();
    }

    // INSERT OR IGNORE without reading the row back: whether it was written.
    template <typename Row>
    bool insertIfAbsent(const Row &row)
    {
        const auto columns = checkedInsertColumns(RowTraits<Row>::schema(), columnsOfRow(row, true));
        return execute(insertIfAbsentStatement(RowTraits<Row>::schema(), columns), paramsOf(columns)) > 0;
    }

    // INSERT OR IGNORE ... RETURNING *: the stored row, or none when SQLite ignored it.
    template <typename Row>
    std::optional<Row> insertOrIgnore(const Row &row)
    {
        const auto columns = checkedInsertColumns(RowTraits<Row>::schema(), columnsOfRow(row, true));
        auto rows = queryRows<Row>(insertStatement(RowTraits<Row>::schema(), columns, InsertMode::insertOrIgnore),
                                   paramsOf(columns));
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    }

    // Insert, or on a key conflict write every column the row carries; an absent
    // optional value keeps what is stored.
    template <typename Row>
    void upsertRow(const Row &row)
    {
        const auto columns = checkedInsertColumns(RowTraits<Row>::schema(), columnsOfRow(row, true));
        execute(upsertStatement(RowTraits<Row>::schema(), columns, columns), upsertParams(columns, columns));
    }

    // Insert, or on a key conflict write every column to the row's value, a null one
    // as null: the stored row becomes the given one.
    template <typename Row>
    void replaceRow(const Row &row)
    {
        const auto &schema = RowTraits<Row>::schema();
        const auto columns = checkedInsertColumns(schema, columnsOfRow(row, true));
        const auto updates = checkedInsertColumns(schema, columnsOfRow(row, false));
        execute(upsertStatement(schema, columns, updates), upsertParams(columns, updates));
    }

    // Insert, or on a key conflict write only the companion's present columns.
    template <typename Row>
    void upsertRow(const Row &row, const RowCompanion<Row> &update)
    {
        const auto &schema = RowTraits<Row>::schema();
        const auto columns = checkedInsertColumns(schema, columnsOfRow(row, true));
        const auto updates = checkedUpdateColumns(schema, update);
        if (updates.empty()) {
            execute(insertStatement(schema, columns, InsertMode::insertOrIgnore, false), paramsOf(columns));
            return;
        }
        execute(upsertStatement(schema, columns, updates), upsertParams(columns, updates));
    }

    // Writes the companion's present columns into the matching rows; 0 and no
    // statement when nothing is present.
    template <typename Row>
    qint64 updateRows(const RowCompanion<Row> &companion, const SqlCondition &where)
    {
        const auto &schema = RowTraits<Row>::schema();
        const auto columns = checkedUpdateColumns(schema, companion);
        if (columns.empty())
            return 0;
        return execute(updateStatement(schema, columns, where), updateParams(columns, where));
    }

    qint64 deleteRows(const TableSchema &table, const SqlCondition &where);

    // Statement texts of the typed layer.
    static QString insertStatement(const TableSchema &table, const ColumnMap &columns, InsertMode mode,
                                   bool returning = true);
    static QString upsertStatement(const TableSchema &table, const ColumnMap &columns, const ColumnMap &updates);
    static QString updateStatement(const TableSchema &table, const ColumnMap &columns, const SqlCondition &where);
    // SELECT * of the table with the condition, order and limit; the values go to params.
    static QString selectStatement(const TableSchema &schema, const SqlCondition &where, const QString &orderBy,
                                   std::optional<qint64> limit, std::vector<SqlValue> &params);

private:
    static std::vector<SqlValue> paramsOf(const ColumnMap &columns);
    static std::vector<SqlValue> upsertParams(const ColumnMap &columns, const ColumnMap &updates);
    static std::vector<SqlValue> updateParams(const ColumnMap &columns, const SqlCondition &where);
    static ColumnMap checkedInsertColumns(const TableSchema &table, ColumnMap columns);
    template <typename Row>
    static ColumnMap checkedUpdateColumns(const TableSchema &table, const RowCompanion<Row> &companion)
    {
        auto errors = checkRowForInsert(table, companion.slotValues(), false);
        if (!errors.empty())
            throw RowCheckError(table.name, std::move(errors));
        return companion.columns();
    }

    // The INSERT OR IGNORE text of the columns; rows written one after another mostly
    // carry the same columns, so the last text is kept.
    const QString &insertIfAbsentStatement(const TableSchema &table, const ColumnMap &columns);
    sqlite3_stmt *prepare(const QString &sql);
    // Reports, prepares (or reuses) and binds a statement.
    sqlite3_stmt *start(const QString &sql, const std::vector<SqlValue> &params);
    void stepRows(sqlite3_stmt *statement, const QString &sql, const std::function<void(const StatementRow &)> &onRow);
    void bind(sqlite3_stmt *statement, const std::vector<SqlValue> &params);
    [[noreturn]] void fail(const QString &sql, int code);
    void rollbackQuietly();

    struct CachedStatement
    {
        QString sql;
        sqlite3_stmt *statement;
    };

    sqlite3 *m_db;
    // Most recently used first; the last one is finalized when the cache is full.
    std::list<CachedStatement> m_statements;
    QHash<QString, std::list<CachedStatement>::iterator> m_statementIndex;
    std::function<void(const QString &)> m_observer;
    const TableSchema *m_lastInsertTable = nullptr;
    QStringList m_lastInsertColumns;
    QString m_lastInsertSql;
    RowWriteJournal m_journal;
};

} // namespace quorvel
