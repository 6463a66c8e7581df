#pragma once

#include "app/core/records/row_records.h"
#include "app/core/util/enum_names.h"

#include <QHash>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <utility>
#include <vector>

namespace quorvel {

// Column name -> value, in column order.
using ColumnMap = std::vector<std::pair<QString, FieldValue>>;

// Rows of one query: the result column names and the values of each row.
struct ResultSet
{
    QStringList columns;
    std::vector<std::vector<SqlValue>> rows;
};

template <typename Row>
constexpr size_t rowFieldCount()
{
    return std::tuple_size_v<std::decay_t<decltype(RowTraits<Row>::fields)>>;
}

// Index of a field (member pointer) among the row's fields.
template <typename Row, auto Member, size_t I = 0>
constexpr size_t fieldIndex()
{
    constexpr auto fields = RowTraits<Row>::fields;
    static_assert(I < std::tuple_size_v<std::decay_t<decltype(fields)>>, "not a field of the row");
    if constexpr (std::is_same_v<std::decay_t<decltype(std::get<I>(fields))>, decltype(Member)>) {
        if constexpr (std::get<I>(fields) == Member)
            return I;
        else
            return fieldIndex<Row, Member, I + 1>();
    } else {
        return fieldIndex<Row, Member, I + 1>();
    }
}

template <typename Row>
std::vector<FieldValue> rowValues(const Row &row)
{
    std::vector<FieldValue> values;
    values.reserve(rowFieldCount<Row>());
    std::apply([&](auto... member) { (values.push_back(toFieldValue(row.*member)), ...); }, RowTraits<Row>::fields);
    return values;
}

namespace detail {
template <typename T>
struct IsOptional : std::false_type
{};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type
{};

template <typename Member>
struct MemberType;
template <typename C, typename T>
struct MemberType<T C::*>
{
    using type = T;
};

// Sets one field from its value; a none in a required field throws RowReadError.
template <typename Row, typename Member>
void assignField(Row &row, Member member, size_t index, FieldValue &&value)
{
    using T = typename MemberType<Member>::type;
    if constexpr (!IsOptional<T>::value) {
        if (std::holds_alternative<std::monostate>(value)) {
            const auto &schema = RowTraits<Row>::schema();
            throw RowReadError(QStringLiteral("%1.%2 is null but the row requires a value")
                                   .arg(schema.name, schema.columns[index].name)
                                   .toStdString());
        }
    }
    row.*member = FieldCast<T>::from(std::move(value));
}

template <typename Row, size_t... I>
Row rowFromValues(const std::vector<FieldValue> &values, std::index_sequence<I...>)
{
    Row row;
    (assignField(row, std::get<I>(RowTraits<Row>::fields), I, FieldValue(values[I])), ...);
    return row;
}
} // namespace detail

// Builds a row from field values in column order; a none in a required field throws RowReadError.
template <typename Row>
Row rowFromValues(const std::vector<FieldValue> &values)
{
    if (values.size() != rowFieldCount<Row>())
        throw RowReadError("Wrong number of values for a row");
    return detail::rowFromValues<Row>(values, std::make_index_sequence<rowFieldCount<Row>()>());
}

// Column map of a row; with leaveNullsOut a null optional column is left out.
template <typename Row>
ColumnMap columnsOfRow(const Row &row, bool leaveNullsOut)
{
    const auto &schema = RowTraits<Row>::schema();
    const auto values = rowValues(row);
    ColumnMap map;
    for (size_t i = 0; i < values.size(); ++i) {
        if (leaveNullsOut && std::holds_alternative<std::monostate>(values[i]))
            continue;
        map.emplace_back(schema.columns[i].name, values[i]);
    }
    return map;
}

// {"fieldName": value, ...} in column order; date-times as milliseconds since the epoch.
template <typename Row>
nlohmann::ordered_json rowJson(const Row &row)
{
    const auto &schema = RowTraits<Row>::schema();
    const auto values = rowValues(row);
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (size_t i = 0; i < values.size(); ++i)
        json[schema.columns[i].field.toStdString()] = fieldJson(values[i]);
    return json;
}

// The reverse of rowJson; a missing or mistyped value throws RowReadError.
template <typename Row>
Row rowFromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw RowReadError("A row is not a JSON object");
    const auto &schema = RowTraits<Row>::schema();
    std::vector<FieldValue> values;
    for (const auto &column : schema.columns) {
        const auto it = json.find(column.field.toStdString());
        values.push_back(it == json.end() ? FieldValue{} : fieldFromJson(column.kind, *it));
    }
    return rowFromValues<Row>(values);
}

// "DBFolderItem(id: f1, name: Work, order: 2, folded: false)": diagnostics only.
template <typename Row>
QString rowText(const Row &row)
{
    const auto &schema = RowTraits<Row>::schema();
    const auto values = rowValues(row);
    QStringList parts;
    for (size_t i = 0; i < values.size(); ++i)
        parts << schema.columns[i].field + QStringLiteral(": ") + fieldText(values[i]);
    return QString::fromLatin1(RowTraits<Row>::typeName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
        QLatin1Char(')');
}

size_t fieldHash(const FieldValue &value, size_t seed);

template <typename Row>
size_t rowHash(const Row &row)
{
    size_t seed = qHash(QLatin1String(RowTraits<Row>::typeName));
    for (const auto &value : rowValues(row))
        seed = fieldHash(value, seed);
    return seed;
}

// Finds the result columns of a row's columns once, then reads rows fast.
template <typename Row>
class RowReader
{
public:
    explicit RowReader(const ResultSet &result, const QString &prefix = {})
    {
        const auto &schema = RowTraits<Row>::schema();
        const QString lead = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
        for (const auto &column : schema.columns)
            m_indexes.push_back(result.columns.indexOf(lead + column.name));
    }

    // A missing result column counts as NULL.
    Row read(const std::vector<SqlValue> &cells) const
    {
        const auto &schema = RowTraits<Row>::schema();
        std::vector<FieldValue> values;
        values.reserve(m_indexes.size());
        for (size_t i = 0; i < m_indexes.size(); ++i) {
            const auto index = m_indexes[i];
            values.push_back(index < 0 || size_t(index) >= cells.size()
                                 ? FieldValue{}
                                 : fieldFromSql(schema.columns[i].kind, cells[size_t(index)]));
        }
        return rowFromValues<Row>(values);
    }

private:
    std::vector<qsizetype> m_indexes;
};

template <typename Row>
std::vector<Row> readRows(const ResultSet &result, const QString &prefix = {})
{
    RowReader<Row> reader(result, prefix);
    std::vector<Row> rows;
    rows.reserve(result.rows.size());
    for (const auto &cells : result.rows)
        rows.push_back(reader.read(cells));
    return rows;
}

// A copy of the snapshot row with another recency.
DBSnapshotItem snapshotRowWithRecency(const DBSnapshotItem &row, qint64 recency);

} // namespace quorvel

namespace quorvel {

// "d_b_app_items (id = a1)": which stored row a failure is about.
template <typename Row>
QString storedRowName(const Row &row)
{
    const auto &schema = RowTraits<Row>::schema();
    const auto values = rowValues(row);
    QStringList parts;
    for (const auto &column : schema.primaryKey)
        parts << column + QStringLiteral(" = ") + fieldText(values[size_t(schema.columnIndex(column))]);
    return schema.name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Runs a conversion of a stored row; a failure names the row and keeps its kind.
template <typename Row, typename F>
auto convertStoredRow(const Row &row, F &&convert) -> decltype(convert(row))
{
    try {
        return convert(row);
    } catch (const ArgumentError &error) {
        throw ArgumentError((storedRowName(row) + QStringLiteral(": ")).toStdString() + error.what());
    } catch (const std::exception &error) {
        throw RowReadError((storedRowName(row) + QStringLiteral(": ")).toStdString() + error.what());
    }
}

} // namespace quorvel
