/*
 * Runs SQL on one SQLite connection and turns its error codes into DatabaseError. Statement texts
 * are built from a table schema and column maps, with matching functions that list the values in
 * the order of the question marks. Both execute() and the reading path through start() and
 * stepRows() tell the observer, take a statement from the cache in prepare(), bind it, step it to
 * the end and reset it. The row journal listens on the same connection for as long as the session
 * lives.
 */
#include "app/core/db/sqlite_session.h"

#include "app/core/util/text_utils.h"

#include <algorithm>
#include <sqlite3.h>

namespace quorvel {

DatabaseError::DatabaseError(const QString &message, int code) : std::runtime_error(message.toStdString()), m_code(code)
{}

SqliteSession::SqliteSession(sqlite3 *db) : m_db(db)
{
    m_journal.listen(db);
}

SqliteSession::~SqliteSession()
{
    // The hook holds a pointer to m_journal, so it must be removed before that member goes. The
    // connection itself is not closed here, but its statements are finalized, since SQLite will
    // not fully close a connection that still has some.
    m_journal.stopListening();
    finalizeStatements();
}

void SqliteSession::finalizeStatements()
{
    for (const auto &cached : m_statements)
        sqlite3_finalize(cached.statement);
    m_statements.clear();
    m_statementIndex.clear();
}

void SqliteSession::fail(const QString &sql, int code)
{
    // The message is read first because it describes the latest SQLite call on the connection, and
    // a further call could replace it.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    const char *file = sqlite3_db_filename(m_db, "main");
    // The last three texts go into one arg() call, so a percent mark inside the file name or
    // message is not taken for a placeholder.
    throw DatabaseError(QStringLiteral("SQLite error %1 in %2: %3 (while running: %4)")
                            .arg(code)
                            .arg(QString::fromUtf8(file ? file : ""), message, sql.left(200)),
                        code);
}

// The cache is a list with the latest used statement at the front, plus an index from SQL text to
// list position. The cache owns the returned statement: callers reset it but must not finalize it,
// and later calls with other texts may evict it.
sqlite3_stmt *SqliteSession::prepare(const QString &sql)
{
    if (const auto found = m_statementIndex.constFind(sql); found != m_statementIndex.constEnd()) {
        // Splicing moves the entry without invalidating list iterators, so the index needs no
        // update.
        m_statements.splice(m_statements.begin(), m_statements, *found);
        sqlite3_stmt *cached = m_statements.front().statement;
        sqlite3_reset(cached);
        // A reset keeps the old bindings, so they are cleared separately.
        sqlite3_clear_bindings(cached);
        return cached;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int code = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(sql, code);
    }
    // Batches repeat the same texts, so prepared statements are kept; an unused one
    // is finalized to make room, since a statement left open keeps the file open.
    if (int(m_statements.size()) >= statementCacheSize) {
        sqlite3_finalize(m_statements.back().statement);
        // The index key is read from the last list entry, so this has to come before pop_back().
        m_statementIndex.remove(m_statements.back().sql);
        m_statements.pop_back();
    }
    m_statements.push_front({sql, statement});
    m_statementIndex.insert(sql, m_statements.begin());
    return statement;
}

void SqliteSession::bind(sqlite3_stmt *statement, const std::vector<SqlValue> &params)
{
    // SQLite would read an unbound parameter as NULL without complaint, so a wrong count is
    // stopped before anything runs.
    if (int(params.size()) != sqlite3_bind_parameter_count(statement))
        throw DatabaseError(QStringLiteral("A statement got %1 values for %2 parameters")
                                .arg(params.size())
                                .arg(sqlite3_bind_parameter_count(statement)));
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite counts parameters from 1.
        const int index = int(i) + 1;
        int code = SQLITE_OK;
        const auto &value = params[i];
        if (std::holds_alternative<std::monostate>(value)) {
            code = sqlite3_bind_null(statement, index);
        } else if (auto v = std::get_if<qint64>(&value)) {
            code = sqlite3_bind_int64(statement, index, *v);
        } else if (auto v = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(statement, index, *v);
        } else if (auto v = std::get_if<QString>(&value)) {
            // UTF-8 has no lone surrogate; U+FFFD stands for one, not a look-alike "?".
            const QByteArray bytes = withoutLoneSurrogates(*v).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because bytes is gone
            // at the end of this branch, before the statement is stepped.
            code = sqlite3_bind_text64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (auto v = std::get_if<QByteArray>(&value)) {
            code = sqlite3_bind_blob64(statement, index, v->constData(), sqlite3_uint64(v->size()), SQLITE_TRANSIENT);
        }
        if (code != SQLITE_OK)
            fail(QStringLiteral("binding a value"), code);
    }
}

qint64 SqliteSession::execute(const QString &sql, const std::vector<SqlValue> &params)
{
    if (m_observer)
        m_observer(sql);
    auto *statement = prepare(sql);
    bind(statement, params);
    int code;
    // Rows are skipped, not returned, but stepping has to go on until SQLITE_DONE for the
    // statement to finish.
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (code != SQLITE_DONE) {
        sqlite3_reset(statement);
        fail(sql, code);
    }
    sqlite3_reset(statement);
    // SQLite changes this count only on INSERT, UPDATE and DELETE, so after any other statement it
    // still holds an earlier one's number.
    return sqlite3_changes64(m_db);
}

QString SqliteSession::selectStatement(const TableSchema &schema, const SqlCondition &where, const QString &orderBy,
                                       std::optional<qint64> limit, std::vector<SqlValue> &params)
{
    // The orderBy text goes in as it is, so the caller quotes names that need it. The limit is the
    // last question mark and its value is appended last: two condition values and a limit give
    // three params.
    QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(schema.name);
    params = where.params;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit) {
        sql += QStringLiteral(" LIMIT ?");
        params.emplace_back(*limit);
    }
    sql += QLatin1Char(';');
    return sql;
}

ResultSet SqliteSession::query(const QString &sql, const std::vector<SqlValue> &params)
{
    auto *statement = start(sql, params);
    const StatementRow row(statement);
    ResultSet result;
    // Column names are read before the first step, so a result without rows still has its columns.
    const int count = row.columnCount();
    for (int i = 0; i < count; ++i)
        result.columns << row.columnName(i);
    stepRows(statement, sql, [&](const StatementRow &cells) {
        std::vector<SqlValue> values;
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            values.push_back(cells.cell(i));
        result.rows.push_back(std::move(values));
    });
    return result;
}

void SqliteSession::forEachRow(const QString &sql, const std::vector<SqlValue> &params,
                               const std::function<void(const StatementRow &)> &onRow)
{
    stepRows(start(sql, params), sql, onRow);
}

sqlite3_stmt *SqliteSession::start(const QString &sql, const std::vector<SqlValue> &params)
{
    if (m_observer)
        m_observer(sql);
    auto *statement = prepare(sql);
    bind(statement, params);
    return statement;
}

// One row object serves every step and shows the statement's current row, so onRow must copy what
// it wants to keep. It must not run the same SQL text on this session either, as prepare() would
// hand out and reset this very statement.
void SqliteSession::stepRows(sqlite3_stmt *statement, const QString &sql,
                             const std::function<void(const StatementRow &)> &onRow)
{
    const StatementRow row(statement);
    int code;
    try {
        while ((code = sqlite3_step(statement)) == SQLITE_ROW)
            onRow(row);
    } catch (...) {
        // A statement left on a row would keep its read of the file open.
        sqlite3_reset(statement);
        throw;
    }
    sqlite3_reset(statement);
    if (code != SQLITE_DONE)
        fail(sql, code);
}

qint64 SqliteSession::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteSession::rollbackQuietly()
{
    // Autocommit is on when no transaction is open, for instance after SQLite rolled back by
    // itself, and a ROLLBACK would then fail. The result is ignored so that an error already on
    // its way is not replaced.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteSession::runBatch(const std::vector<SqlStatement> &statements)
{
    if (statements.empty())
        return;
    transaction([&] {
        for (const auto &statement : statements)
            execute(statement.sql, statement.params);
    });
}

qint64 SqliteSession::deleteRows(const TableSchema &table, const SqlCondition &where)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table.name);
    // An empty condition deletes every row of the table, whereas columnIn with an empty list
    // deletes none.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    return execute(sql + QLatin1Char(';'), where.params);
}

namespace {
// joinedNames, assignments and paramsOf all walk the map in its own order, which is what matches
// each value to its question mark.
QString joinedNames(const ColumnMap &columns)
{
    QStringList names;
    for (const auto &[name, value] : columns)
        names << quoteIdentifier(name);
    return names.join(QStringLiteral(", "));
}
QString marks(qsizetype count)
{
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QStringLiteral(", "));
}
QString assignments(const ColumnMap &columns)
{
    QStringList list;
    for (const auto &[name, value] : columns)
        list << quoteIdentifier(name) + QStringLiteral(" = ?");
    return list.join(QStringLiteral(", "));
}
} // namespace

QString SqliteSession::insertStatement(const TableSchema &table, const ColumnMap &columns, InsertMode mode,
                                       bool returning)
{
    QString sql = mode == InsertMode::insert ? QStringLiteral("INSERT") : QStringLiteral("INSERT OR IGNORE");
    sql += QStringLiteral(" INTO ") + quoteIdentifier(table.name) + QLatin1Char(' ');
    // SQL has no form with empty brackets here, so a row without given columns uses DEFAULT
    // VALUES.
    if (columns.empty())
        sql += QStringLiteral("DEFAULT VALUES");
    else
        sql += QLatin1Char('(') + joinedNames(columns) + QStringLiteral(") VALUES (") +
            marks(qsizetype(columns.size())) + QLatin1Char(')');
    // RETURNING gives no row when the insert was ignored, which lets a caller tell a new row from
    // one already there. In plain insert mode the flag has no effect.
    if (mode == InsertMode::insertOrIgnore && returning)
        sql += QStringLiteral(" RETURNING *");
    return sql;
}

// Remembers the text of the last insert, so a run of rows with the same columns builds it once.
// Tables are compared by address and columns by name and order; values do not matter, as they are
// bound. The reference shows another text after a call with a different table or column set.
const QString &SqliteSession::insertIfAbsentStatement(const TableSchema &table, const ColumnMap &columns)
{
    const bool same = m_lastInsertTable == &table && m_lastInsertColumns.size() == qsizetype(columns.size()) &&
        std::equal(columns.begin(), columns.end(), m_lastInsertColumns.begin(),
                   [](const auto &column, const QString &name) { return column.first == name; });
    if (!same) {
        m_lastInsertTable = &table;
        m_lastInsertColumns.clear();
        for (const auto &[name, value] : columns)
            m_lastInsertColumns.append(name);
        m_lastInsertSql = insertStatement(table, columns, InsertMode::insertOrIgnore, false);
    }
    return m_lastInsertSql;
}

QString SqliteSession::upsertStatement(const TableSchema &table, const ColumnMap &columns, const ColumnMap &updates)
{
    QStringList key;
    for (const auto &name : table.primaryKey)
        key << quoteIdentifier(name);
    // The marks of the inserted columns come first and those of the updates after them, the order
    // upsertParams() follows: three columns and two updates take five values. At least one update
    // is needed for valid SQL.
    return insertStatement(table, columns, InsertMode::insert) + QStringLiteral(" ON CONFLICT(") +
        key.join(QStringLiteral(", ")) + QStringLiteral(") DO UPDATE SET ") + assignments(updates);
}

QString SqliteSession::updateStatement(const TableSchema &table, const ColumnMap &columns, const SqlCondition &where)
{
    QString sql =
        QStringLiteral("UPDATE ") + quoteIdentifier(table.name) + QStringLiteral(" SET ") + assignments(columns);
    // Without a condition the update reaches every row of the table.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    return sql + QLatin1Char(';');
}

std::vector<SqlValue> SqliteSession::paramsOf(const ColumnMap &columns)
{
    std::vector<SqlValue> params;
    params.reserve(columns.size());
    for (const auto &[name, value] : columns)
        params.push_back(toSqlValue(value));
    return params;
}

std::vector<SqlValue> SqliteSession::upsertParams(const ColumnMap &columns, const ColumnMap &updates)
{
    auto params = paramsOf(columns);
    const auto more = paramsOf(updates);
    params.insert(params.end(), more.begin(), more.end());
    return params;
}

std::vector<SqlValue> SqliteSession::updateParams(const ColumnMap &columns, const SqlCondition &where)
{
    auto params = paramsOf(columns);
    // SET stands before WHERE in the text, so the condition's values go last.
    params.insert(params.end(), where.params.begin(), where.params.end());
    return params;
}

ColumnMap SqliteSession::checkedInsertColumns(const TableSchema &table, ColumnMap columns)
{
    // Values are laid out in schema order, and a column that was not given stays an empty
    // optional, so the check can tell it from one given as null.
    std::vector<std::optional<FieldValue>> values(table.columns.size());
    for (const auto &[name, value] : columns) {
        const int index = table.columnIndex(name);
        if (index < 0)
            throw DatabaseError(QStringLiteral("%1 has no column %2").arg(table.name, name));
        values[size_t(index)] = value;
    }
    // The check throws before the columns are handed on, so a caller gets them back unchanged or
    // not at all.
    auto errors = checkRowForInsert(table, values, true);
    if (!errors.empty())
        throw RowCheckError(table.name, std::move(errors));
    return columns;
}

} // namespace quorvel
