#include "app/core/db/database_worker.h"

#include "app/core/records/table_schema.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr int busyTimeoutMs = 5000;

// SQLite's temporary directory is process-wide: set it once, before the first open.
void setTemporaryDirectoryOnce()
{
    static std::mutex mutex;
    static bool done = false;
    std::lock_guard lock(mutex);
    if (done)
        return;
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    if (folder.isEmpty())
        throw DatabaseError(QStringLiteral("The system gives no folder for temporary files"));
    QDir().mkpath(folder);
    const QByteArray path = QDir::toNativeSeparators(folder).toUtf8();
    sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    done = true;
}

// SQLite makes a new file readable by all, and its journals take the file's mode: a
// new database file is made empty (a valid database), owner-only, before SQLite opens it.
void createOwnerOnlyFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return; // there already, or SQLite's open names what is wrong
    const bool changed = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const int code = errno;
    ::close(fd);
    if (!changed)
        throw DatabaseError(QStringLiteral("Cannot make the database file %1 private: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(code))));
}

} // namespace

DatabaseWorker::DatabaseWorker(QString filePath) : m_filePath(std::move(filePath)) {}

DatabaseWorker::~DatabaseWorker()
{
    try {
        close();
    } catch (const DatabaseError &) {
        // Nobody is left to tell; the handle is released when its last statement ends.
    }
}

void DatabaseWorker::prepare()
{
    try {
        setTemporaryDirectoryOnce();
        createOwnerOnlyFile(m_filePath);
        sqlite3 *db = nullptr;
        const QByteArray path = m_filePath.toUtf8();
        // The connection is used on this thread only, so SQLite need not lock it on every call.
        const int code = sqlite3_open_v2(path.constData(), &db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (code != SQLITE_OK) {
            const QString message =
                db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
            sqlite3_close(db);
            throw DatabaseError(QStringLiteral("Cannot open the database file %1: %2").arg(m_filePath, message), code);
        }
        m_db = db;
        // Another connection to the file (a second instance's backup, a test) makes this
        // one wait for its lock rather than fail at once.
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        m_session = std::make_unique<SqliteSession>(m_db);
        if (m_observer)
            m_session->setObserver(m_observer);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void DatabaseWorker::open()
{
    if (m_failure || m_opened)
        return;
    try {
        qint64 found = 0;
        try {
            const auto result = m_session->query(QStringLiteral("PRAGMA user_version;"));
            if (!result.rows.empty() && std::holds_alternative<qint64>(result.rows[0][0]))
                found = std::get<qint64>(result.rows[0][0]);
        } catch (const DatabaseError &error) {
            throw DatabaseError(
                QStringLiteral("Cannot read the database file %1: %2").arg(m_filePath, QString::fromUtf8(error.what())),
                error.code());
        }
        if (found != 0 && found != schemaVersion)
            throw DatabaseError(QStringLiteral("The database file %1 has schema version %2; this "
                                               "version of Quorvel knows version %3 and has no upgrade "
                                               "step for it")
                                    .arg(m_filePath)
                                    .arg(found)
                                    .arg(schemaVersion));
        if (found == 0) {
            // One transaction, so a failed creation leaves a file that the next
            // start can create again (the indexes carry no IF NOT EXISTS).
            m_session->transaction([&] {
                for (const auto &statement : schemaStatements())
                    m_session->execute(statement);
                m_session->execute(QStringLiteral("PRAGMA user_version = %1;").arg(schemaVersion));
            });
        }
        m_opened = true;
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void DatabaseWorker::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_session.reset();
    int code = SQLITE_OK;
    if (m_db)
        code = sqlite3_close(m_db);
    if (code != SQLITE_OK) {
        // A statement still open holds the file: close it once the last one ends.
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    if (!m_failure)
        m_failure = std::make_exception_ptr(DatabaseError(QStringLiteral("The database is closed")));
    if (code != SQLITE_OK)
        throw DatabaseError(QStringLiteral("The database file %1 could not be closed: %2")
                                .arg(m_filePath, QString::fromUtf8(sqlite3_errstr(code))),
                            code);
}

SqliteSession &DatabaseWorker::session()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (!m_opened)
        throw DatabaseError(QStringLiteral("The database is not open"));
    return *m_session;
}

void DatabaseWorker::setObserver(std::function<void(const QString &)> observer)
{
    m_observer = std::move(observer);
    if (m_session)
        m_session->setObserver(m_observer);
}

DatabaseConnection::DatabaseConnection(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_worker(new DatabaseWorker(filePath))
    , m_jobs(new worker::QueuedJobs(m_worker))
{
    m_thread.setObjectName(QStringLiteral("database"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    post([](DatabaseWorker &worker) { worker.prepare(); });
}

DatabaseConnection::~DatabaseConnection()
{
    if (!m_closed)
        close();
    m_thread.quit();
    m_thread.wait();
}

void DatabaseConnection::post(std::function<void(DatabaseWorker &)> job)
{
    auto *worker = m_worker;
    m_jobs->post([worker, job = std::move(job)]() { job(*worker); });
}

QFuture<void> DatabaseConnection::close()
{
    if (m_closed) {
        QPromise<void> done;
        done.start();
        done.finish();
        return done.future();
    }
    auto future = submit([](DatabaseWorker &worker) { worker.close(); });
    m_closed = true;
    return future;
}

} // namespace quorvel
