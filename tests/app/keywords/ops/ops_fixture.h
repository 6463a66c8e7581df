#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace quorvel::test {

// A real database file with its keywords store, the statements it runs and the
// changes it announces.
struct KeywordOpsFixture
{
    struct Change
    {
        QString appId;
        bool phrasesChanged = false;
        bool operator==(const Change &) const = default;
    };

    ScopedHome home;
    QString path = home.filePath(QStringLiteral("db.sqlite"));
    LocalDatabase db{path};
    KeywordsStore keywords{db};
    StatementLog log;
    std::vector<Change> changes;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
    std::shared_ptr<Clock> previousClock;

    KeywordOpsFixture();
    ~KeywordOpsFixture();

    // Writes the keywords as they are, without announcing them.
    void seed(const std::vector<TrackedKeyword> &rows);
    // Lets the queued announcements arrive.
    void settle();
};

// A stored keyword of the app in the market, marks clear.
TrackedKeyword storedKeyword(const QString &uid, const QString &appId, const QString &marketCode,
                             const QString &phrase);

// The rows python3's sqlite3 reads from the file, each an object of the selected
// columns by name: the file as another program sees it.
nlohmann::json pythonRows(const QString &path, const QString &sql);

} // namespace quorvel::test
