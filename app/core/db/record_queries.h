#pragma once

#include "app/core/db/sqlite_session.h"

#include <optional>

namespace quorvel {

// The fixed statements over single tables, run inside a database job.
namespace queries {

std::vector<DBAppItem> allAppRows(SqliteSession &s);
std::optional<DBAppItem> appRowById(SqliteSession &s, const QString &id);
// The first of the rows with that store and store id.
std::optional<DBAppItem> appRowByStoreId(SqliteSession &s, const QString &store, const QString &storeId);
// Writes name ... about; leaves identity, kind, folder and place alone.
qint64 refreshAppRowFacts(SqliteSession &s, const DBAppItem &row);
std::vector<DBKeywordItem> keywordRowsOfApp(SqliteSession &s, const QString &appId);
qint64 updateKeyword(SqliteSession &s, const QString &uid, const DBKeywordItemsCompanion &changes);
std::vector<DBRivalItem> rivalRowsOfApp(SqliteSession &s, const QString &appId);
void saveRivalRow(SqliteSession &s, const DBRivalItem &row);
qint64 updateRivalCategories(SqliteSession &s, const QString &forAppId, const QString &appId,
                             const std::optional<QString> &categories);
qint64 deleteRival(SqliteSession &s, const QString &forAppId, const QString &rivalId);
std::optional<DBListingItem> listingRow(SqliteSession &s, const QString &appId, const QString &listingKey);
void saveListingRow(SqliteSession &s, const DBListingItem &row);
qint64 deleteIdeaReports(SqliteSession &s, const QString &appId, const QStringList &marketCodes);
SqlCondition appCardsFilter(const QString &marketCode, const QString &source, const QStringList &appIds);
void saveAppCardRows(SqliteSession &s, const std::vector<DBAppCardItem> &rows);
SqlCondition numbersFilter(const QStringList &phrases, const QStringList &marketCodes);

} // namespace queries
} // namespace quorvel
