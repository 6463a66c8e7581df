/*
 * Checks how row types turn into JSON, column maps, text and companions, and how they are read
 * back from SQL results. The typed tests run once for each type in AllRowTypes: they build rows
 * with fullRow and sparseRow and hold the result against RowTraits<Row>::schema(), so a new type
 * in that list is covered without new test code. The plain tests after them fix exact values for
 * chosen types: text forms, time units, conversions and error cases. The tests share no state,
 * since each builds its own rows from a seed.
 */
#include "app/core/records/companion.h"
#include "app/core/records/row_record.h"
#include "tests/app/core/records/row_samples.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// Empty because the tests need only TypeParam; gtest still requires a class template to hang a
// typed suite on.
template <typename Row>
class RowRecordTest : public ::testing::Test
{};
TYPED_TEST_SUITE(RowRecordTest, AllRowTypes);

TYPED_TEST(RowRecordTest, JsonFormRoundTripsWithFieldNamesInColumnOrder)
{
    using Row = TypeParam;
    const auto &schema = RowTraits<Row>::schema();
    for (const Row &row : {fullRow<Row>(1), sparseRow<Row>(2)}) {
        const auto json = rowJson(row);
        // The sparse row must give as many keys as the full one, so an absent optional is written
        // under its key and not dropped. As a fatal check it also keeps the index below from
        // running past the columns.
        ASSERT_EQ(json.size(), schema.columns.size());
        size_t i = 0;
        for (const auto &[key, value] : json.items())
            EXPECT_EQ(QString::fromStdString(key), schema.columns[i++].field);
        // Through text, as a backup line carries it.
        EXPECT_EQ(rowFromJson<Row>(nlohmann::ordered_json::parse(json.dump())), row);
    }
}

TYPED_TEST(RowRecordTest, ColumnMapLeavesOutOnlyNullOptionalColumnsWhenAsked)
{
    using Row = TypeParam;
    const auto &schema = RowTraits<Row>::schema();
    const Row sparse = sparseRow<Row>(3);
    const auto withNulls = columnsOfRow(sparse, false);
    const auto withoutNulls = columnsOfRow(sparse, true);
    ASSERT_EQ(withNulls.size(), schema.columns.size());
    size_t nullable = 0;
    for (size_t i = 0; i < schema.columns.size(); ++i) {
        EXPECT_EQ(withNulls[i].first, schema.columns[i].name);
        nullable += schema.columns[i].nullable ? 1 : 0;
    }
    // The exact count works because sparseRow clears every optional field: what remains is the
    // columns that are not nullable.
    EXPECT_EQ(withoutNulls.size(), schema.columns.size() - nullable);
    for (const auto &[name, value] : withoutNulls)
        EXPECT_FALSE(schema.columns[size_t(schema.columnIndex(name))].nullable);
    // With no null in the row, asking to leave nulls out must drop nothing.
    EXPECT_EQ(columnsOfRow(fullRow<Row>(3), true).size(), schema.columns.size());
}

TYPED_TEST(RowRecordTest, EqualityAndHashFollowEveryColumn)
{
    using Row = TypeParam;
    const Row a = fullRow<Row>(4);
    EXPECT_EQ(a, fullRow<Row>(4));
    EXPECT_EQ(rowHash(a), rowHash(fullRow<Row>(4)));
    // Changing any single field breaks equality.
    const Row other = fullRow<Row>(5);
    // Walks the member pointers in RowTraits<Row>::fields and swaps in one field at a time. This
    // needs seeds 4 and 5 to differ in each field, bools included: the fourth field gets n = 404,
    // (4 + 4) % 2 = 0, false, against n = 504, (4 + 5) % 2 = 1, true.
    std::apply(
        [&](auto... member) {
            (([&] {
                 Row changed = a;
                 changed.*member = other.*member;
                 EXPECT_NE(changed, a);
             }()),
             ...);
        },
        RowTraits<Row>::fields);
}

TYPED_TEST(RowRecordTest, TextFormStartsWithTheTypeNameAndShowsAbsentValuesAsNull)
{
    using Row = TypeParam;
    const QString text = rowText(sparseRow<Row>(6));
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(RowTraits<Row>::typeName) + QLatin1Char('(')));
    EXPECT_TRUE(text.endsWith(QLatin1Char(')')));
    for (const auto &column : RowTraits<Row>::schema().columns) {
        if (column.nullable) {
            EXPECT_TRUE(text.contains(column.field + QStringLiteral(": null"))) << column.field.toStdString();
        }
    }
}

TEST(RowRecordText, MatchesTheDocumentedForms)
{
    EXPECT_EQ(rowText(DBFolderItem{"f1", "Work", 2, false}),
              QStringLiteral("DBFolderItem(id: f1, name: Work, order: 2, folded: false)"));
    DBChartAppItem chartApp = fullRow<DBChartAppItem>();
    chartApp.stars = 4.0;
    chartApp.price = 0.99;
    const auto text = rowText(chartApp);
    // The comma belongs to the check: it pins the end of the number, so 4.0 must keep its one
    // decimal and gain no further digits.
    EXPECT_TRUE(text.contains(QStringLiteral("stars: 4.0,")));
    EXPECT_TRUE(text.contains(QStringLiteral("price: 0.99,")));
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0, 0, 750), Qt::LocalTime);
    EXPECT_EQ(fieldText(noon), QStringLiteral("2024-05-01 12:00:00.750"));

    DBSnapshotItem snapshot = fullRow<DBSnapshotItem>();
    snapshot.recency = 2;
    const auto copy = snapshotRowWithRecency(snapshot, 0);
    // Cutting the equally long tails leaves everything before recency, which must match in both
    // texts. This works as long as recency is the last field of the row.
    EXPECT_EQ(rowText(copy).chopped(QStringLiteral("recency: 0)").size()),
              rowText(snapshot).chopped(QStringLiteral("recency: 2)").size()));
    EXPECT_TRUE(rowText(copy).endsWith(QStringLiteral("recency: 0)")));
}

TEST(RowRecordJson, DateTimesAreWholeMillisecondsTakenDown)
{
    DBChatItem chat{"c", "t", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)};
    const auto json = rowJson(chat);
    EXPECT_EQ(json["createdAt"], 0);
    EXPECT_EQ(json["updatedAt"], -1);
}

TEST(RowRecordJson, MistypedOrMissingValuesAreErrors)
{
    auto json = rowJson(fullRow<DBFolderItem>());
    // A string is not converted to a bool here, unlike the lenient reading of SQL values in
    // ConvertsStoredValuesByColumnKind.
    json["folded"] = "yes";
    EXPECT_THROW(rowFromJson<DBFolderItem>(json), RowReadError);
    json = rowJson(fullRow<DBFolderItem>());
    json.erase("name");
    EXPECT_THROW(rowFromJson<DBFolderItem>(json), RowReadError);
    EXPECT_THROW(rowFromJson<DBFolderItem>(nlohmann::ordered_json::array()), RowReadError);
}

TEST(RowReading, ConvertsStoredValuesByColumnKind)
{
    ResultSet result;
    // Both "t.id" and a bare "id" are present, so the prefix passed to readRows has to decide: the
    // id must come from "t.id", giving "right" and not "wrong".
    result.columns = {"t.id", "id", "t.name", "t.order", "t.folded"};
    result.rows = {{QString("right"), QString("wrong"), qint64(5), QString("12"), qint64(5)},
                   {QString("r2"), QString(), QString("n"), 3.9, qint64(0)}};
    const auto rows = readRows<DBFolderItem>(result, QStringLiteral("t"));
    ASSERT_EQ(rows.size(), 2u);
    // The integer 5 becomes the text "5", the text "12" the number 12, and a nonzero 5 becomes
    // true.
    EXPECT_EQ(rows[0], (DBFolderItem{"right", "5", 12, true}));
    // A real number in an integer column loses its fraction, 3.9 to 3, and is not rounded up.
    EXPECT_EQ(rows[1], (DBFolderItem{"r2", "n", 3, false}));

    result.rows = {{QString("x"), QString(), QString("n"), QString("twelve"), qint64(1)}};
    EXPECT_THROW(readRows<DBFolderItem>(result, QStringLiteral("t")), RowReadError);
    // A null in name, a column that cannot hold one, is an error and does not turn into an empty
    // string.
    result.rows = {{QString("x"), QString(), std::monostate{}, qint64(1), qint64(1)}};
    EXPECT_THROW(readRows<DBFolderItem>(result, QStringLiteral("t")), RowReadError);
}

TEST(RowReading, DateTimesAreWholeSecondsWithinTheirRange)
{
    EXPECT_EQ(std::get<QDateTime>(fieldFromSql(ValueKind::dateTime, qint64(1))), QDateTime::fromMSecsSinceEpoch(1000));
    EXPECT_EQ(std::get<QDateTime>(fieldFromSql(ValueKind::dateTime, qint64(1))).timeSpec(), Qt::LocalTime);
    // The upper limit is inclusive: this value passes and one second more is refused.
    EXPECT_NO_THROW(fieldFromSql(ValueKind::dateTime, qint64(8'640'000'000'000LL)));
    EXPECT_THROW(fieldFromSql(ValueKind::dateTime, qint64(8'640'000'000'001LL)), RowReadError);
    EXPECT_THROW(fieldFromSql(ValueKind::dateTime, qint64(-8'640'000'000'001LL)), RowReadError);
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0, 0, 750), Qt::LocalTime);
    // The 750 milliseconds are dropped on the way to SQL, so a time read back can be earlier than
    // the one written.
    EXPECT_EQ(std::get<qint64>(toSqlValue(noon)),
              QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch());
}

TEST(RowCheck, RequiredAndNotNullColumnsAreReportedByField)
{
    const auto &keywords = keywordsTableSchema();
    // Two kinds of nothing are kept apart: an empty optional means the column was not given, while
    // a FieldValue{} inside it means null was given.
    auto values = std::vector<std::optional<FieldValue>>(keywords.columns.size());
    const auto row = rowValues(fullRow<DBKeywordItem>());
    for (size_t i = 0; i < row.size(); ++i)
        values[i] = row[i];
    values[size_t(keywords.columnIndex("favorite"))].reset(); // has a default
    values[size_t(keywords.columnIndex("meaning"))].reset(); // nullable
    EXPECT_TRUE(checkRowForInsert(keywords, values, true).empty());

    values[size_t(keywords.columnIndex("note"))].reset();
    values[size_t(keywords.columnIndex("phrase"))] = FieldValue{};
    // One error of each kind is expected: phrase carries a null and note is not given. With the
    // last argument false the missing note is no longer reported, which leaves the one for phrase.
    const auto errors = checkRowForInsert(keywords, values, true);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].field, QStringLiteral("phrase"));
    EXPECT_TRUE(errors[0].message.startsWith(QStringLiteral("This column is not nullable")));
    EXPECT_EQ(errors[1], (ColumnError{"note", "This value was required, but isn't present"}));
    // An update looks only at what it carries.
    EXPECT_EQ(checkRowForInsert(keywords, values, false).size(), 1u);
}

TEST(Companion, CarriesOnlyPresentSlotsInColumnOrder)
{
    DBAppItemsCompanion companion;
    EXPECT_FALSE(companion.hasPresentSlot());
    // Set in the reverse of column order on purpose, so the checks below show that the order of
    // the calls does not matter.
    companion.set<&DBAppItem::about>(QStringLiteral("a")).set<&DBAppItem::name>(QStringLiteral("n"));
    const auto columns = columnsOfCompanion(companion);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].first, QStringLiteral("name"));
    EXPECT_EQ(columns[1].first, QStringLiteral("about"));
    // A slot set to null counts as present, so the column is carried and the count grows from 2 to
    // 3.
    companion.setNull<&DBAppItem::genre>();
    EXPECT_EQ(columnsOfCompanion(companion).size(), 3u);
    EXPECT_TRUE(companion.text().startsWith(QStringLiteral("DBAppItemsCompanion(id: ")));
    EXPECT_TRUE(companion.text().endsWith(QStringLiteral("rowid: Value.absent())")));

    DBChatMessageItemsCompanion message;
    message.set<&DBChatMessageItem::id>(QStringLiteral("m"));
    // The message carries just an id; chat and position are filled in by the call, and the
    // position comes back as a qint64 value.
    const auto placed = withChatAndPosition(message, QStringLiteral("c"), 8);
    EXPECT_EQ(placed.slot<&DBChatMessageItem::position>(), FieldValue(qint64(8)));
    EXPECT_EQ(placed.slot<&DBChatMessageItem::chatId>(), FieldValue(QStringLiteral("c")));
}
