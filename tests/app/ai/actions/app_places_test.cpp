#include "app/ai/actions/handlers/app_overview_action.h"

#include "app/core/db/keyword_stores.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::awaitTask;

DBSnapshotItem readingOf(const QString &phrase, const QString &day, const QStringList &ranking, int hour = 6,
                         const QString &source = QStringLiteral("apple"))
{
    // The rankings' one JSON writer: the places query looks for the id as it writes it.
    return DBSnapshotItem{phrase,
                          QStringLiteral("us"),
                          day,
                          source,
                          stringListToJson(ranking),
                          QStringLiteral("[]"),
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(hour, 0), Qt::UTC),
                          0};
}

std::optional<int> placeOf(const std::vector<PlaceOnDay> &rows, const QString &phrase, const QString &day)
{
    for (const PlaceOnDay &row : rows)
        if (row.phrase == phrase && row.day == day)
            return row.place;
    ADD_FAILURE() << "no row of " << phrase.toStdString() << " on " << day.toStdString();
    return std::nullopt;
}

// Ids found inside SQLite by their quoted text: none matches inside a longer one (nor at
// the end of one that holds a quote), commas inside ids do not move the places, and
// quotes, slashes, non-ASCII letters and brackets are written and looked for alike.
TEST(AppPlaces, StoreIdsAreFoundWholeWhateverTheyHold)
{
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    const QStringList ranking = {"123", "a\"b", "x/y", "ёлка", "[]", "12", "com.app.pro", "com.app", "c,d", "e"};
    awaitTask(store.storeSnapshotRows({readingOf("chess", "2026-03-01", ranking)}));
    const std::vector<std::pair<QString, std::optional<int>>> cases = {
        {"123", 1},
        {"a\"b", 2},
        {"x/y", 3},
        {"ёлка", 4},
        {"[]", 5},
        {"12", 6},
        {"com.app.pro", 7},
        {"com.app", 8},
        {"c,d", 9},
        {"e", 10},
        {"d", std::nullopt},
        {"1", std::nullopt},
        {"com", std::nullopt},
        {"b", std::nullopt},
        {"\"", std::nullopt},
    };
    for (const auto &[storeId, place] : cases) {
        const auto rows = awaitTask(placesByDay(db, "2026-02-01", "us", {"chess"}, storeId));
        ASSERT_EQ(rows.size(), 1u) << storeId.toStdString();
        EXPECT_EQ(rows[0].place, place) << storeId.toStdString();
    }
    db.closeDatabase().waitForFinished();
}

// A day whose ranking lacks the app is a day without a place, not a missing day; of two
// readings of a day the later counts; days before the first are left out; phrases go
// 400 to a statement.
TEST(AppPlaces, DaysOfTheLastReadingAndTheBatches)
{
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    QStringList phrases;
    for (int i = 0; i < 401; ++i)
        phrases << QStringLiteral("p%1").arg(i);
    std::vector<DBSnapshotItem> rows = {
        readingOf("p0", "2026-01-20", {"own"}),
        readingOf("p0", "2026-02-10", {"x", "own"}),
        readingOf("p0", "2026-02-11", {"x"}),
        readingOf("p0", "2026-02-12", {"own"}, 5, "early"),
        readingOf("p0", "2026-02-12", {"x", "y", "own"}, 9, "late"),
        readingOf("p400", "2026-02-10", {"own"}),
    };
    awaitTask(store.storeSnapshotRows(rows));
    int statements = 0;
    db.setStatementObserver([&statements](const QString &sql) {
        if (sql.contains("AS p FROM d_b_snapshot_items"))
            ++statements;
    });
    const auto places = awaitTask(placesByDay(db, "2026-02-01", "us", phrases, "own"));
    db.setStatementObserver({});
    EXPECT_EQ(statements, 2);
    EXPECT_EQ(places.size(), 4u);
    EXPECT_EQ(placeOf(places, "p0", "2026-02-10"), 2);
    EXPECT_EQ(placeOf(places, "p0", "2026-02-11"), std::nullopt);
    EXPECT_EQ(placeOf(places, "p0", "2026-02-12"), 3);
    EXPECT_EQ(placeOf(places, "p400", "2026-02-10"), 1);

    TrackedKeyword first;
    first.uid = "k0";
    first.phrase = "p0";
    first.marketCode = "us";
    TrackedKeyword twin = first;
    twin.uid = "k0b"; // another app's keyword of the same phrase shares its places
    std::vector<TrackedKeyword> keywords{first, twin};
    const AppPlaces history = awaitTask(readAppPlaces(db, "2026-02-01", keywords, "own"));
    EXPECT_EQ(history.days, (QStringList{"2026-02-10", "2026-02-11", "2026-02-12"}));
    ASSERT_TRUE(history.placesOf("k0b") && history.placesOf("k0"));
    EXPECT_EQ(history.placesOf("k0b")->on(u"2026-02-12"), std::optional<std::optional<int>>(3));
    // Searched that day, not listed.
    EXPECT_EQ(history.placesOf("k0")->on(u"2026-02-11"),
              std::optional<std::optional<int>>(std::in_place, std::nullopt));
    db.closeDatabase().waitForFinished();
}

// A stored day that is no date (a damaged file) sorts among the days but is left out of
// the places; the other days stay.
TEST(AppPlaces, ADayThatIsNoDateIsLeftOut)
{
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    SnapshotsStore store{db};
    awaitTask(store.storeSnapshotRows({readingOf("p0", "2026-02-10", {"own"}), readingOf("p0", "2026-02-1x", {"own"}),
                                       readingOf("p1", "2026-02-1x", {"own"})}));
    TrackedKeyword first;
    first.uid = "k0";
    first.phrase = "p0";
    first.marketCode = "us";
    TrackedKeyword other = first;
    other.uid = "k1";
    other.phrase = "p1";
    const AppPlaces history = awaitTask(readAppPlaces(db, "2026-02-01", {first, other}, "own"));
    EXPECT_EQ(history.days, QStringList{"2026-02-10"});
    ASSERT_TRUE(history.placesOf("k0"));
    EXPECT_EQ(history.placesOf("k0")->entries(), (std::vector<HistoryEntry>{{"2026-02-10", 1}}));
    EXPECT_EQ(history.placesOf("k1"), nullptr);
    db.closeDatabase().waitForFinished();
}

} // namespace
} // namespace quorvel
