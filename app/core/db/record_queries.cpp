/*
 * Builds and runs single-table statements on the session it is handed, so each call takes part in
 * the caller's database job. Conditions come from columnEquals, columnIn and allOf, which keep
 * values out of the SQL text as bound parameters. Updates and deletes return the session's row
 * count, and the two filter functions only build a condition for the caller to use.
 */
#include "app/core/db/record_queries.h"

namespace quorvel::queries {

namespace {
SqlCondition byId(const QString &id)
{
    return columnEquals(QStringLiteral("id"), id);
}
} // namespace

std::vector<DBAppItem> allAppRows(SqliteSession &s)
{
    // Rows that share an order value are sorted by since. The name "order" is an SQL keyword and
    // has to stay quoted.
    return s.selectRows<DBAppItem>({}, QStringLiteral("\"order\" ASC, \"since\" ASC"));
}

std::optional<DBAppItem> appRowById(SqliteSession &s, const QString &id)
{
    return s.selectOne<DBAppItem>(byId(id));
}

std::optional<DBAppItem> appRowByStoreId(SqliteSession &s, const QString &store, const QString &storeId)
{
    // Should several rows share a store and store id, sorting by rowid with a limit of 1 makes the
    // pick repeatable: the lowest rowid.
    auto rows = s.selectRows<DBAppItem>(
        allOf({columnEquals(QStringLiteral("store"), store), columnEquals(QStringLiteral("store_id"), storeId)}),
        QStringLiteral("rowid"), 1);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

qint64 refreshAppRowFacts(SqliteSession &s, const DBAppItem &row)
{
    // Only the columns set here are written, so a fact added to DBAppItem stays unrefreshed until
    // it is set here as well.
    DBAppItemsCompanion facts;
    facts.set<&DBAppItem::name>(row.name)
        .set<&DBAppItem::developer>(row.developer)
        .set<&DBAppItem::iconUrl>(row.iconUrl)
        .set<&DBAppItem::storeUrl>(row.storeUrl)
        .set<&DBAppItem::genre>(row.genre)
        .set<&DBAppItem::categories>(row.categories)
        .set<&DBAppItem::markets>(row.markets)
        .set<&DBAppItem::about>(row.about);
    return s.updateRows(facts, byId(row.id));
}

std::vector<DBKeywordItem> keywordRowsOfApp(SqliteSession &s, const QString &appId)
{
    return s.selectRows<DBKeywordItem>(columnEquals(QStringLiteral("app_id"), appId),
                                       QStringLiteral("\"since\" ASC, \"phrase\" ASC"));
}

qint64 updateKeyword(SqliteSession &s, const QString &uid, const DBKeywordItemsCompanion &changes)
{
    return s.updateRows(changes, columnEquals(QStringLiteral("uid"), uid));
}

std::vector<DBRivalItem> rivalRowsOfApp(SqliteSession &s, const QString &appId)
{
    return s.selectRows<DBRivalItem>(columnEquals(QStringLiteral("for_app_id"), appId),
                                     QStringLiteral("\"since\" ASC"));
}

void saveRivalRow(SqliteSession &s, const DBRivalItem &row)
{
    s.upsertRow(row);
}

qint64 updateRivalCategories(SqliteSession &s, const QString &forAppId, const QString &appId,
                             const std::optional<QString> &categories)
{
    DBRivalItemsCompanion change;
    change.set<&DBRivalItem::categories>(categories);
    return s.updateRows(
        change,
        allOf({columnEquals(QStringLiteral("for_app_id"), forAppId), columnEquals(QStringLiteral("app_id"), appId)}));
}

qint64 deleteRival(SqliteSession &s, const QString &forAppId, const QString &rivalId)
{
    // Both ids are needed: the same app can be a rival of several tracked apps, and app_id alone
    // would delete it for the others too.
    return s.deleteRows(
        rivalsTableSchema(),
        allOf({columnEquals(QStringLiteral("for_app_id"), forAppId), columnEquals(QStringLiteral("app_id"), rivalId)}));
}

std::optional<DBListingItem> listingRow(SqliteSession &s, const QString &appId, const QString &listingKey)
{
    return s.selectOne<DBListingItem>(
        allOf({columnEquals(QStringLiteral("app_id"), appId), columnEquals(QStringLiteral("listing"), listingKey)}));
}

void saveListingRow(SqliteSession &s, const DBListingItem &row)
{
    s.upsertRow(row);
}

qint64 deleteIdeaReports(SqliteSession &s, const QString &appId, const QStringList &marketCodes)
{
    // An empty list would match nothing through columnIn anyway; returning here saves running the
    // statement.
    if (marketCodes.isEmpty())
        return 0;
    return s.deleteRows(
        ideaReportsTableSchema(),
        allOf({columnEquals(QStringLiteral("app_id"), appId), columnIn(QStringLiteral("market_code"), marketCodes)}));
}

SqlCondition appCardsFilter(const QString &marketCode, const QString &source, const QStringList &appIds)
{
    // With no app ids the last part is the constant 0, so the whole filter matches no row instead
    // of losing its app condition.
    return allOf({columnEquals(QStringLiteral("market_code"), marketCode),
                  columnEquals(QStringLiteral("source"), source), columnIn(QStringLiteral("app_id"), appIds)});
}

void saveAppCardRows(SqliteSession &s, const std::vector<DBAppCardItem> &rows)
{
    if (rows.empty())
        return;
    s.transaction([&] {
        for (const auto &row : rows)
            s.upsertRow(row);
    });
}

SqlCondition numbersFilter(const QStringList &phrases, const QStringList &marketCodes)
{
    // Matches every pairing of the two lists: phrases a and b with markets x and y cover four
    // pairs through four bound values. An empty list on either side matches nothing.
    return allOf({columnIn(QStringLiteral("phrase"), phrases), columnIn(QStringLiteral("market_code"), marketCodes)});
}

} // namespace quorvel::queries
