#pragma once

#include "app/core/records/field_value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// One column: SQL name, field name, kind, nullability, default and CHECK text.
struct ColumnSpec
{
    QString name; // "store_id"
    QString field; // "storeId"
    ValueKind kind = ValueKind::text;
    bool nullable = false;
    std::optional<QString> defaultSql;

    // NOT NULL without a default.
    bool requiredAtInsert() const { return !nullable && !defaultSql; }
    // "CHECK ("folded" IN (0, 1))" for truth values, else empty.
    QString checkSql() const;
    // "INTEGER" / "TEXT" / "REAL".
    QString sqlType() const;
};

// One table of the store: columns in declaration order and its keys.
struct TableSchema
{
    QString name;
    std::vector<ColumnSpec> columns;
    QStringList primaryKey;
    std::vector<QStringList> uniqueKeys;

    int columnIndex(const QString &column) const;
};

struct IndexSpec
{
    QString name;
    QString statement;
};

// The tables in creation order.
const TableSchema &appsTableSchema();
const TableSchema &foldersTableSchema();
const TableSchema &keywordsTableSchema();
const TableSchema &snapshotsTableSchema();
const TableSchema &listingsTableSchema();
const TableSchema &rivalsTableSchema();
const TableSchema &proposalsTableSchema();
const TableSchema &appCardsTableSchema();
const TableSchema &chartsTableSchema();
const TableSchema &chartAppsTableSchema();
const TableSchema &ideaReportsTableSchema();
const TableSchema &chatsTableSchema();
const TableSchema &chatMessagesTableSchema();
const TableSchema &chatProposalsTableSchema();
const TableSchema &phraseNumbersTableSchema();
const TableSchema &formulaResultsTableSchema();

// The 16 tables, in creation order.
const std::vector<const TableSchema *> &schemaTables();
// The six indexes, in creation order.
const std::vector<IndexSpec> &schemaIndexes();
// Tables then indexes: the 22 statements that create the schema, in order.
QStringList schemaStatements();
const TableSchema *tableSpecByName(const QString &name);

constexpr int schemaVersion = 1;

// "name" with each double quote inside doubled.
QString quoteIdentifier(const QString &name);
QString buildCreateTableStatement(const TableSchema &table);

// One refused column of a row about to be written.
struct ColumnError
{
    QString field;
    QString message;
    bool operator==(const ColumnError &) const = default;
};

// Values by column index; an absent entry means the row carries no value for it.
std::vector<ColumnError> checkRowForInsert(const TableSchema &table,
                                           const std::vector<std::optional<FieldValue>> &values, bool isInserting);

// A write refused before it reached SQLite; one line per column.
class RowCheckError : public std::runtime_error
{
public:
    RowCheckError(const QString &table, std::vector<ColumnError> errors);
    const std::vector<ColumnError> &errors() const { return m_errors; }

private:
    std::vector<ColumnError> m_errors;
};

} // namespace quorvel
