/*
 * Opens a keywords database under a clock the test controls, and offers helpers to fill it and to
 * read it back through another process. The constructor sets the clock before the database opens,
 * and the destructor puts the previous one back so later tests don't inherit it.
 */
#include "tests/app/keywords/ops/ops_fixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorvel::test {

KeywordOpsFixture::KeywordOpsFixture()
{
    previousClock = setAppClock(clock);
    log.attach(db);
    await(db.ensureDatabaseOpen());
    // Drops the statements of the opening, so a test finds its own in the log.
    log.clear();
    QObject::connect(&keywords, &KeywordsStore::keywordsChanged, [this](const QString &appId, bool phrasesChanged) {
        changes.push_back({appId, phrasesChanged});
    });
}

KeywordOpsFixture::~KeywordOpsFixture()
{
    setAppClock(previousClock);
}

void KeywordOpsFixture::seed(const std::vector<TrackedKeyword> &rows)
{
    std::vector<DBKeywordItem> items;
    for (const auto &row : rows)
        items.push_back(trackedKeywordToRow(row));
    await(keywords.insertKeywordRows(items));
    log.clear();
}

void KeywordOpsFixture::settle()
{
    // An event handled in one pass may queue another, hence several passes. The loop is bounded
    // and waits for nothing that has not been queued yet.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TrackedKeyword storedKeyword(const QString &uid, const QString &appId, const QString &marketCode, const QString &phrase)
{
    TrackedKeyword keyword;
    keyword.uid = uid;
    keyword.appId = appId;
    keyword.marketCode = marketCode;
    keyword.phrase = phrase;
    keyword.since = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    return keyword;
}

nlohmann::json pythonRows(const QString &path, const QString &sql)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sqlite3, sys\n"
                                 "c = sqlite3.connect(sys.argv[1])\n"
                                 "c.row_factory = sqlite3.Row\n"
                                 "print(json.dumps([dict(r) for r in c.execute(sys.argv[2])]))\n"),
                  path, sql});
    // A timeout after 30 seconds or a failed script marks the test as failed and gives an empty
    // array, so the parser below never sees broken output.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read the file: " << python.readAllStandardError().toStdString();
        return nlohmann::json::array();
    }
    return nlohmann::json::parse(python.readAllStandardOutput().toStdString());
}

} // namespace quorvel::test
