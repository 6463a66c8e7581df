#pragma once

// The raw sqlite3 side of the database benchmarks: a failed call ends the run,
// since a reference that silently skips rows would make every ratio meaningless.

#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace quorvel::bench {

inline void check(int code, sqlite3 *db)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

inline void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(s, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace quorvel::bench
