#pragma once

#include "app/core/records/field_value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// A WHERE condition with its bound values; column names are quoted, values never
// appear in the text.
struct SqlCondition
{
    QString sql; // empty: no condition
    std::vector<SqlValue> params;

    bool isEmpty() const { return sql.isEmpty(); }
};

SqlCondition columnEquals(const QString &column, const FieldValue &value);
SqlCondition columnAtLeast(const QString &column, const FieldValue &value);
// An empty list is the constant false: the condition matches no row.
SqlCondition columnIn(const QString &column, const std::vector<FieldValue> &values);
SqlCondition columnIn(const QString &column, const QStringList &values);
SqlCondition allOf(std::initializer_list<SqlCondition> parts);

// The largest number of keys one statement takes in an IN list.
constexpr qsizetype keyBatchSize = 400;

// Cuts a key list into consecutive slices of at most `size` keys.
QList<QStringList> keyBatches(const QStringList &keys, qsizetype size = keyBatchSize);

// Keys with duplicates removed, first occurrence kept.
QStringList distinctKeys(const QStringList &keys);

} // namespace quorvel
