/*
 * Gives the database tests two ways to look past the code under test: a plain SQLite connection of
 * their own to the same file, and a thread-safe record of the SQL a LocalDatabase runs. SQLite
 * errors in opening, preparing or executing become exceptions, so a broken query fails the test.
 */
#include "tests/app/core/db/db_test_support.h"

#include <stdexcept>

namespace quorvel::test {

RawDatabase::RawDatabase(const QString &path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error("cannot open test database");
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(m_db);
}

QStringList RawDatabase::column(const QString &sql) const
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    QStringList values;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = sqlite3_column_text(statement, 0);
        // The byte length is passed along, so a text with a zero byte inside is not cut short.
        values << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text), sqlite3_column_bytes(statement, 0))
                        : QStringLiteral("NULL"));
    }
    sqlite3_finalize(statement);
    return values;
}

qint64 RawDatabase::integer(const QString &sql) const
{
    const auto values = column(sql);
    // No row gives -1, but a NULL value gives 0, because its text does not parse as a number.
    return values.isEmpty() ? -1 : values.first().toLongLong();
}

void RawDatabase::exec(const QString &sql) const
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "exec failed";
        // SQLite allocated this text, so it is copied first and then freed with SQLite's own
        // function.
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

void StatementLog::attach(LocalDatabase &database)
{
    database.setStatementObserver([this](const QString &sql) {
        std::lock_guard lock(m_mutex);
        m_statements << sql;
    });
}

QStringList StatementLog::statements() const
{
    // Returns a copy made under the lock, so a caller can walk it while new statements arrive.
    std::lock_guard lock(m_mutex);
    return m_statements;
}

int StatementLog::count(const QString &prefix) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto &sql : m_statements)
        n += sql.startsWith(prefix) ? 1 : 0;
    return n;
}

void StatementLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_statements.clear();
}

} // namespace quorvel::test
