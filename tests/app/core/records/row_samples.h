#pragma once

#include "app/core/records/row_record.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <type_traits>

namespace quorvel::test {

// Text that would break SQL or JSON built by pasting: quotes, a semicolon,
// a comment, control characters (no NUL) and non-Latin letters.
inline QString trickyText(int n)
{
    return QStringLiteral("O'Brien \"%1\"; DROP TABLE d_b_app_items; -- \t\x01\x1f\n\r\u00e9\u65e5\u672c ").arg(n);
}

namespace detail {
template <typename T>
struct IsOpt : std::false_type
{};
template <typename T>
struct IsOpt<std::optional<T>> : std::true_type
{};

template <typename T>
T sampleValue(int n)
{
    if constexpr (std::is_same_v<T, QString>)
        return trickyText(n);
    else if constexpr (std::is_same_v<T, qint64>)
        return qint64(n) * 1'000'000'007LL - 3;
    else if constexpr (std::is_same_v<T, double>)
        return n + 0.25;
    else if constexpr (std::is_same_v<T, bool>)
        return ((n % 100) + n / 100) % 2 == 1;
    else
        return QDateTime::fromSecsSinceEpoch(1'700'000'000LL + n * 86'401LL, Qt::LocalTime);
}
} // namespace detail

// A row with every field set (optional ones too), each from its position.
template <typename Row>
Row fullRow(int seed = 0)
{
    Row row;
    int n = seed * 100;
    std::apply(
        [&](auto... member) {
            (([&] {
                 using T = std::decay_t<decltype(row.*member)>;
                 ++n;
                 if constexpr (detail::IsOpt<T>::value)
                     row.*member = detail::sampleValue<typename T::value_type>(n);
                 else
                     row.*member = detail::sampleValue<T>(n);
             }()),
             ...);
        },
        RowTraits<Row>::fields);
    return row;
}

// The same row with every optional field absent.
template <typename Row>
Row sparseRow(int seed = 0)
{
    Row row = fullRow<Row>(seed);
    std::apply(
        [&](auto... member) {
            (([&] {
                 using T = std::decay_t<decltype(row.*member)>;
                 if constexpr (detail::IsOpt<T>::value)
                     row.*member = std::nullopt;
             }()),
             ...);
        },
        RowTraits<Row>::fields);
    return row;
}

using AllRowTypes =
    ::testing::Types<DBAppItem, DBFolderItem, DBKeywordItem, DBSnapshotItem, DBListingItem, DBRivalItem, DBProposalItem,
                     DBAppCardItem, DBChartItem, DBChartAppItem, DBIdeaReportItem, DBChatItem, DBChatMessageItem,
                     DBChatProposalItem, DBPhraseNumberItem, DBFormulaResultItem>;

} // namespace quorvel::test
