/*
 * Builds SQL condition texts together with the values for their question marks. The two stay in
 * step: the nth mark in sql belongs to the nth entry of params, and allOf joins both in the same
 * order. The key helpers remove repeats from key lists and cut them into slices.
 */
#include "app/core/db/sql_condition.h"

#include "app/core/records/table_schema.h"

#include <QSet>

namespace quorvel {

SqlCondition columnEquals(const QString &column, const FieldValue &value)
{
    return {quoteIdentifier(column) + QStringLiteral(" = ?"), {toSqlValue(value)}};
}

SqlCondition columnAtLeast(const QString &column, const FieldValue &value)
{
    return {quoteIdentifier(column) + QStringLiteral(" >= ?"), {toSqlValue(value)}};
}

SqlCondition columnIn(const QString &column, const std::vector<FieldValue> &values)
{
    // The text is 0 and not empty, because an empty condition means no WHERE at all and would
    // match the whole table.
    if (values.empty())
        return {QStringLiteral("0"), {}};
    SqlCondition condition;
    QStringList marks;
    for (const auto &value : values) {
        marks << QStringLiteral("?");
        condition.params.push_back(toSqlValue(value));
    }
    condition.sql =
        quoteIdentifier(column) + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return condition;
}

SqlCondition columnIn(const QString &column, const QStringList &values)
{
    std::vector<FieldValue> fields;
    fields.reserve(values.size());
    for (const auto &value : values)
        fields.emplace_back(value);
    return columnIn(column, fields);
}

SqlCondition allOf(std::initializer_list<SqlCondition> parts)
{
    SqlCondition condition;
    QStringList texts;
    for (const auto &part : parts) {
        // Empty parts add nothing; if all of them are empty the result is empty too, which means
        // no restriction.
        if (part.isEmpty())
            continue;
        // The brackets keep a part that contains OR from regrouping with the AND around it.
        texts << QLatin1Char('(') + part.sql + QLatin1Char(')');
        condition.params.insert(condition.params.end(), part.params.begin(), part.params.end());
    }
    condition.sql = texts.join(QStringLiteral(" AND "));
    return condition;
}

QList<QStringList> keyBatches(const QStringList &keys, qsizetype size)
{
    QList<QStringList> batches;
    // The size must be above 0, or start never advances. 900 keys with size 400 give slices of
    // 400, 400 and 100.
    for (qsizetype start = 0; start < keys.size(); start += size)
        batches << keys.mid(start, size);
    return batches;
}

QStringList distinctKeys(const QStringList &keys)
{
    QStringList result;
    QSet<QString> seen;
    for (const auto &key : keys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result << key;
    }
    return result;
}

} // namespace quorvel
