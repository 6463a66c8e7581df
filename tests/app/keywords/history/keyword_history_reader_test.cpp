#include "app/keywords/history/keyword_history_reader.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace quorvel {
namespace {

using test::awaitTask;

QStringList loggedLines;

void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines << message;
}

DBSnapshotItem readingOf(const QString &phrase, const QString &market, const QString &day, const QString &source,
                         QStringList ranking, int hour = 6)
{
    return DBSnapshotItem{phrase,
                          market,
                          day,
                          source,
                          stringListToJson(ranking),
                          QStringLiteral("[]"),
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(hour, 0), Qt::UTC),
                          0};
}

TrackedKeyword keywordOf(const QString &phrase, const QString &market)
{
    TrackedKeyword keyword;
    keyword.uid = phrase + "@" + market;
    keyword.phrase = phrase;
    keyword.marketCode = market;
    return keyword;
}

TEST(KeywordHistoryReader, ThirtyDayKeysEndingToday)
{
    const QStringList days = historyDayKeys("2026-03-01");
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.first(), "2026-01-31");
    EXPECT_EQ(days.last(), "2026-03-01");
}

TEST(KeywordHistoryReader, TheLastReadingOfEachDayInTheWindow)
{
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    const QString today = "2026-12-30";
    for (const DBSnapshotItem &row : {
             readingOf("chess", "us", today, "a", {"x", "own"}, 6),
             readingOf("chess", "us", today, "b", {"own"}, 9), // taken later: wins
             readingOf("chess", "us", "2026-12-01", "a", {"x", "y", "own"}), // the 29th day before: inside
             readingOf("chess", "us", "2026-11-30", "a", {"own"}), // the 30th: outside
             readingOf("chess", "jp", "2026-12-20", "a", {"x"}), // searched, not listed
             readingOf("clock", "us", "2026-12-25", "a", {"own"}),
             readingOf("other", "us", today, "a", {"own"}), // not a keyword of the app
         })
        awaitTask(store.storeSnapshotRow(row));
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(home.filePath("db.sqlite").toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "UPDATE d_b_snapshot_items SET ranking = 'oops' WHERE phrase = 'clock'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    TrackedApp app;
    app.id = "app";
    app.storeId = "own";
    const std::vector<TrackedKeyword> keywords{keywordOf("chess", "us"), keywordOf("chess", "jp"),
                                               keywordOf("clock", "us")};
    loggedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&keepLine);
    const KeywordHistory history = awaitTask(readKeywordHistory(store, app, keywords, today));
    qInstallMessageHandler(previous);

    EXPECT_EQ(history.days, QStringList({"2026-12-01", "2026-12-20", today}));
    EXPECT_EQ(history.ranks.at("chess@us"), (std::map<QString, std::optional<int>>{{"2026-12-01", 3}, {today, 1}}));
    EXPECT_EQ(history.ranks.at("chess@jp"), (std::map<QString, std::optional<int>>{{"2026-12-20", std::nullopt}}));
    EXPECT_EQ(history.ranks.count("clock@us"), 0u);
    ASSERT_EQ(loggedLines.size(), 1) << loggedLines.join("\n").toStdString();
    EXPECT_TRUE(loggedLines[0].contains("\"clock\" in us on 2026-12-25")) << loggedLines[0].toStdString();

    app.storeId.reset(); // an idea has no places
    EXPECT_EQ(awaitTask(readKeywordHistory(store, app, keywords, today)), KeywordHistory());
}

} // namespace
} // namespace quorvel
