/*
 * Holds one optional value per column of a row type, so that a write can tell a column to leave
 * alone from a column to set to null. Callers name a column by its member pointer, and fieldIndex
 * turns that into a slot number. columns() then pairs each filled slot with the schema column of
 * the same number, which works because slots and schema columns share one order.
 */
#pragma once

#include "app/core/records/row_record.h"

namespace quorvel {

// A row of which each column is either present (possibly null) or absent.
// Updates write only the present columns; inserts leave absent ones to SQLite.
// The row number slot of SQLite is always absent and so is not kept.
template <typename Row>
class RowCompanion
{
public:
    // Each slot starts absent. The other methods change what a slot holds but not how many there
    // are, so the length set here stays.
    RowCompanion() : m_slots(rowFieldCount<Row>()) {}

    template <auto Member, typename V>
    RowCompanion &set(V &&value)
    {
        m_slots[fieldIndex<Row, Member>()] = toFieldValue(std::forward<V>(value));
        return *this;
    }
    // The slot stays present with a null inside, so the column is part of the write; clear() takes
    // the column out of it.
    template <auto Member>
    RowCompanion &setNull()
    {
        m_slots[fieldIndex<Row, Member>()] = FieldValue{};
        return *this;
    }
    template <auto Member>
    RowCompanion &clear()
    {
        m_slots[fieldIndex<Row, Member>()].reset();
        return *this;
    }
    template <auto Member>
    const std::optional<FieldValue> &slot() const
    {
        return m_slots[fieldIndex<Row, Member>()];
    }

    const std::vector<std::optional<FieldValue>> &slotValues() const { return m_slots; }
    bool hasPresentSlot() const
    {
        // Tests the outer optional, so a column set to null counts as present.
        for (const auto &slot : m_slots)
            if (slot)
                return true;
        return false;
    }

    // The present columns, in column order.
    ColumnMap columns() const
    {
        const auto &schema = RowTraits<Row>::schema();
        ColumnMap map;
        // With the first of three columns set, the second untouched and the third set to null, the
        // map gets two entries: the first and the third.
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i])
                map.emplace_back(schema.columns[i].name, *m_slots[i]);
        return map;
    }

    // Diagnostics only.
    QString text() const
    {
        const auto &schema = RowTraits<Row>::schema();
        QStringList parts;
        for (size_t i = 0; i < m_slots.size(); ++i)
            parts << schema.columns[i].field + QStringLiteral(": ") +
                    (m_slots[i] ? QStringLiteral("Value(%1)").arg(fieldText(*m_slots[i]))
                                : QStringLiteral("Value.absent()"));
        parts << QStringLiteral("rowid: Value.absent()");
        return QString::fromLatin1(RowTraits<Row>::companionName) + QLatin1Char('(') +
            parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // An absent slot and a slot that holds null compare unequal.
    bool operator==(const RowCompanion &) const = default;

private:
    std::vector<std::optional<FieldValue>> m_slots;
};

template <typename Row>
ColumnMap columnsOfCompanion(const RowCompanion<Row> &companion)
{
    return companion.columns();
}

using DBAppItemsCompanion = RowCompanion<DBAppItem>;
using DBFolderItemsCompanion = RowCompanion<DBFolderItem>;
using DBKeywordItemsCompanion = RowCompanion<DBKeywordItem>;
using DBSnapshotItemsCompanion = RowCompanion<DBSnapshotItem>;
using DBRivalItemsCompanion = RowCompanion<DBRivalItem>;
using DBAppCardItemsCompanion = RowCompanion<DBAppCardItem>;
using DBChatItemsCompanion = RowCompanion<DBChatItem>;
using DBChatMessageItemsCompanion = RowCompanion<DBChatMessageItem>;
using DBChatProposalItemsCompanion = RowCompanion<DBChatProposalItem>;

// The message companion with its chat and place filled in.
inline DBChatMessageItemsCompanion withChatAndPosition(DBChatMessageItemsCompanion companion, const QString &chatId,
                                                       qint64 position)
{
    // The companion is this function's own copy, and a chat id or position it already carried is
    // replaced.
    companion.set<&DBChatMessageItem::chatId>(chatId);
    companion.set<&DBChatMessageItem::position>(position);
    return companion;
}

} // namespace quorvel
