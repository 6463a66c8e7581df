#include "app/keywords/table/keyword_table_writes.h"

#include "app/core/db/local_database.h"
#include "app/core/records/field_value.h"
#include "app/core/records/number_records.h"

#include <QCoroFuture>

namespace quorvel {

namespace {

// The tables whose rows the table draws besides keywords and numbers: any write to them
// builds the table anew.
const QList<QByteArray> wholeTableSources = {"d_b_app_items", "d_b_listing_items", "d_b_snapshot_items"};
const QByteArray keywordsTable = "d_b_keyword_items";
const QList<QByteArray> numberTables = {"d_b_phrase_number_items", "d_b_formula_result_items"};

// The ids as one JSON array bound to the statement, so every list shares one statement text.
std::vector<SqlValue> rowIdList(const std::vector<qint64> &ids)
{
    QStringList numbers;
    for (const qint64 id : ids)
        numbers << QString::number(id);
    return {QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')};
}

const QString rowIdsIn = QStringLiteral("rowid IN (SELECT value FROM json_each(?))");

QString textOf(const SqlValue &value)
{
    return std::get<QString>(fieldFromSql(ValueKind::text, value));
}

qint64 integerOf(const SqlValue &value)
{
    return std::get<qint64>(fieldFromSql(ValueKind::integer, value));
}

// The keyword rows at the ids that are still there.
std::vector<KeywordAtRow> keywordsAt(SqliteSession &s, const std::vector<qint64> &ids)
{
    std::vector<KeywordAtRow> found;
    const std::vector<SqlValue> in = rowIdList(ids);
    QHash<QString, qint64> rowOfUid;
    const auto located =
        s.query(QStringLiteral("SELECT rowid, \"uid\" FROM \"d_b_keyword_items\" WHERE ") + rowIdsIn, in);
    for (const auto &cells : located.rows)
        rowOfUid.insert(textOf(cells[1]), integerOf(cells[0]));
    for (const DBKeywordItem &row :
         s.queryRows<DBKeywordItem>(QStringLiteral("SELECT * FROM \"d_b_keyword_items\" WHERE ") + rowIdsIn, in))
        found.push_back(KeywordAtRow{rowOfUid.value(row.uid), convertStoredRow(row, trackedKeywordFromRow)});
    return found;
}

// The phrase and market of each number row at the ids; false when one is gone (deleted,
// so its key is not known).
bool numberKeysAt(SqliteSession &s, const QByteArray &table, const std::vector<qint64> &ids, QSet<QString> &keys)
{
    const auto found = s.query(
        QStringLiteral("SELECT \"phrase\", \"market_code\" FROM \"%1\" WHERE ").arg(QString::fromLatin1(table)) +
            rowIdsIn,
        rowIdList(ids));
    for (const auto &cells : found.rows)
        keys.insert(phraseMarketKey(textOf(cells[0]), textOf(cells[1])));
    return found.rows.size() == ids.size();
}

} // namespace

QCoro::Task<KeywordTableWrites> keywordTableWritesSince(LocalDatabase &database, qint64 mark)
{
    auto reading = database.run([mark](SqliteSession &s) {
        KeywordTableWrites writes;
        const auto written = s.writeJournal().writtenSince(RowWriteJournal::Mark{mark});
        if (!written)
            return writes;
        writes.known = true;
        for (const auto &[table, ids] : *written) {
            if (wholeTableSources.contains(table)) {
                writes.beyondRows = true;
            } else if (table == keywordsTable) {
                writes.keywordRowIds = ids;
                writes.keywords = keywordsAt(s, ids);
            } else if (numberTables.contains(table) && !numberKeysAt(s, table, ids, writes.numberKeys)) {
                writes.known = false;
            }
        }
        return writes;
    });
    co_return co_await reading;
}

QHash<QString, qint64> readKeywordRowIds(SqliteSession &s, const QString &appId)
{
    QHash<QString, qint64> ids;
    const auto found =
        s.query(QStringLiteral("SELECT rowid, \"uid\" FROM \"d_b_keyword_items\" WHERE \"app_id\" = ?"), {appId});
    ids.reserve(qsizetype(found.rows.size()));
    for (const auto &cells : found.rows)
        ids.insert(textOf(cells[1]), integerOf(cells[0]));
    return ids;
}

} // namespace quorvel
