/*
 * Pairs plain row structs with RowTraits specializations, so that generic code can walk a row's
 * members in step with the columns of its table. The fields tuple holds member pointers, and the
 * member at position i belongs to the column at position i of the schema that schema() returns.
 * Struct, tuple and table definition therefore have to change together. A std::optional member
 * stands for a nullable column and a plain member for one declared NOT NULL. The structs own their
 * values, hold no database handle and compare member by member.
 */
#pragma once

#include "app/core/records/table_schema.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <tuple>

namespace quorvel {

// The description of a row record: its table and its fields in column order.
template <typename Row>
struct RowTraits;

// One immutable record per table, one field per column in column order.

struct DBAppItem
{
    // The sole primary key. The table also keeps the pair store and storeId unique, so a second
    // row with a new id is still refused when both match an existing row and storeId is set.
    QString id;
    // An unset value takes no part in a uniqueness clash: SQL counts nulls as distinct, so two
    // rows with the same store and no storeId can stand side by side.
    std::optional<QString> storeId;
    QString store;
    QString name;
    QString developer;
    std::optional<QString> iconUrl;
    std::optional<QString> storeUrl;
    std::optional<QString> genre;
    QString categories;
    QString kind;
    std::optional<QString> folderId;
    QString markets;
    QString about;
    QDateTime since;
    // Without the initializer a default-initialized row would hold an indeterminate number here.
    // The column declares no SQL default, so the zero comes from this line alone.
    qint64 order = 0;

    // An unset optional differs from one that holds an empty string, although a null QString
    // equals an empty one. QDateTime members compare as instants, so the same moment given in two
    // time zones counts as equal.
    bool operator==(const DBAppItem &) const = default;
};

// The primary template is declared but not defined, so using RowTraits with a struct that has no
// specialization fails at compile time.
template <>
struct RowTraits<DBAppItem>
{
    // The compiler does not tie this literal to the struct, so renaming the struct leaves the text
    // as it was.
    static constexpr const char *typeName = "DBAppItem";
    static constexpr const char *companionName = "DBAppItemsCompanion";
    // The schema is built at run time, so this is a function while its neighbours are constexpr.
    // The reference stays valid for the rest of the program.
    static const TableSchema &schema() { return appsTableSchema(); }
    // Position is the contract: storeId is second here and store_id is second in the apps table.
    // Swapping two members of the same type, such as store and name, would still compile and would
    // put each value in the other's column.
    static constexpr auto fields = std::make_tuple(
        &DBAppItem::id, &DBAppItem::storeId, &DBAppItem::store, &DBAppItem::name, &DBAppItem::developer,
        &DBAppItem::iconUrl, &DBAppItem::storeUrl, &DBAppItem::genre, &DBAppItem::categories, &DBAppItem::kind,
        &DBAppItem::folderId, &DBAppItem::markets, &DBAppItem::about, &DBAppItem::since, &DBAppItem::order);
};

struct DBFolderItem
{
    QString id;
    QString name;
    qint64 order = 0;
    // Stored as INTEGER with a CHECK that admits 0 and 1 alone, like the other bool members of
    // these records.
    bool folded = false;

    bool operator==(const DBFolderItem &) const = default;
};

template <>
struct RowTraits<DBFolderItem>
{
    static constexpr const char *typeName = "DBFolderItem";
    static constexpr const char *companionName = "DBFolderItemsCompanion";
    static const TableSchema &schema() { return foldersTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBFolderItem::id, &DBFolderItem::name, &DBFolderItem::order, &DBFolderItem::folded);
};

// Carries two identities: uid is the primary key, while appId, marketCode and phrase together are
// unique as well. Adding the same phrase again for the same app and market under a fresh uid
// therefore breaks the UNIQUE clause.
struct DBKeywordItem
{
    QString uid;
    QString appId;
    QString marketCode;
    QString phrase;
    QString origin;
    bool brand = false;
    QString proof;
    bool muted = false;
    // The one column in these tables with an SQL default, 0, which agrees with the false here.
    // Change the two together.
    bool favorite = false;
    QString note;
    // No constraint ties meaning to meaningLang: the table accepts either one without the other,
    // so code that writes one must decide what happens to the other.
    std::optional<QString> meaning;
    std::optional<QString> meaningLang;
    QDateTime since;

    bool operator==(const DBKeywordItem &) const = default;
};

template <>
struct RowTraits<DBKeywordItem>
{
    static constexpr const char *typeName = "DBKeywordItem";
    static constexpr const char *companionName = "DBKeywordItemsCompanion";
    static const TableSchema &schema() { return keywordsTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBKeywordItem::uid, &DBKeywordItem::appId, &DBKeywordItem::marketCode, &DBKeywordItem::phrase,
                        &DBKeywordItem::origin, &DBKeywordItem::brand, &DBKeywordItem::proof, &DBKeywordItem::muted,
                        &DBKeywordItem::favorite, &DBKeywordItem::note, &DBKeywordItem::meaning,
                        &DBKeywordItem::meaningLang, &DBKeywordItem::since);
};

// The primary key is phrase, marketCode, day and source. Two readings of one phrase on the same
// day can coexist only when market or source differs; takenAt and recency lie outside the key and
// cannot tell rows apart.
struct DBSnapshotItem
{
    QString phrase;
    QString marketCode;
    // Held as text, so the database sorts it character by character. Ordering by day is
    // chronological only when the text format sorts that way, as 2001-02-03 does.
    QString day;
    QString source;
    QString ranking;
    // A single TEXT column, while SearchSnapshot holds its leaders as a sequence of AppCard, so
    // going from one to the other needs an encoding step.
    QString leaders;
    QDateTime takenAt;
    // Last column of idx_snapshots_recent, after market and source, so rows of one market and
    // source can be read in this order from the index.
    qint64 recency = 0;

    bool operator==(const DBSnapshotItem &) const = default;
};

template <>
struct RowTraits<DBSnapshotItem>
{
    static constexpr const char *typeName = "DBSnapshotItem";
    static constexpr const char *companionName = "DBSnapshotItemsCompanion";
    static const TableSchema &schema() { return snapshotsTableSchema(); }
    static constexpr auto fields = std::make_tuple(
        &DBSnapshotItem::phrase, &DBSnapshotItem::marketCode, &DBSnapshotItem::day, &DBSnapshotItem::source,
        &DBSnapshotItem::ranking, &DBSnapshotItem::leaders, &DBSnapshotItem::takenAt, &DBSnapshotItem::recency);
};

// Keyed by appId and listing together, so one app has a row for each distinct listing value.
struct DBListingItem
{
    QString appId;
    QString listing;
    QString name;
    QString subtitle;
    QString keywords;
    std::optional<QString> keywordsFrom;
    QString description;
    // Optional here and in DBAppCardItem, but required in DBChartAppItem and DBPhraseNumberItem.
    // Code that moves a row between these shapes has to settle what an unset time becomes.
    std::optional<QDateTime> readAt;

    bool operator==(const DBListingItem &) const = default;
};

template <>
struct RowTraits<DBListingItem>
{
    static constexpr const char *typeName = "DBListingItem";
    static constexpr const char *companionName = "DBListingItemsCompanion";
    static const TableSchema &schema() { return listingsTableSchema(); }
    static constexpr auto fields = std::make_tuple(
        &DBListingItem::appId, &DBListingItem::listing, &DBListingItem::name, &DBListingItem::subtitle,
        &DBListingItem::keywords, &DBListingItem::keywordsFrom, &DBListingItem::description, &DBListingItem::readAt);
};

// Keyed by the ordered pair forAppId and appId. The pair a, b and the pair b, a are different
// rows, and one app can appear under several forAppId values with its own ignored flag in each.
struct DBRivalItem
{
    QString forAppId;
    QString appId;
    QString name;
    QString subtitle;
    QString developer;
    std::optional<QString> iconUrl;
    qint64 ratings = 0;
    // Unset is written as NULL and stays distinct from a count of 0. The ratings member has no
    // such state: its default 0 looks the same as a stored 0.
    std::optional<qint64> installs;
    std::optional<qint64> installsBelow;
    std::optional<QString> categories;
    bool ignored = false;
    QDateTime since;

    bool operator==(const DBRivalItem &) const = default;
};

template <>
struct RowTraits<DBRivalItem>
{
    static constexpr const char *typeName = "DBRivalItem";
    static constexpr const char *companionName = "DBRivalItemsCompanion";
    static const TableSchema &schema() { return rivalsTableSchema(); }
    static constexpr auto fields = std::make_tuple(
        &DBRivalItem::forAppId, &DBRivalItem::appId, &DBRivalItem::name, &DBRivalItem::subtitle,
        &DBRivalItem::developer, &DBRivalItem::iconUrl, &DBRivalItem::ratings, &DBRivalItem::installs,
        &DBRivalItem::installsBelow, &DBRivalItem::categories, &DBRivalItem::ignored, &DBRivalItem::since);
};

// marketCode is outside the primary key, which is appId and listing. A proposal for the same app
// and listing but another market meets the existing row instead of adding one.
struct DBProposalItem
{
    QString appId;
    QString listing;
    QString marketCode;
    QString payload;
    QDateTime createdAt;

    bool operator==(const DBProposalItem &) const = default;
};

template <>
struct RowTraits<DBProposalItem>
{
    static constexpr const char *typeName = "DBProposalItem";
    static constexpr const char *companionName = "DBProposalItemsCompanion";
    static const TableSchema &schema() { return proposalsTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBProposalItem::appId, &DBProposalItem::listing, &DBProposalItem::marketCode,
                        &DBProposalItem::payload, &DBProposalItem::createdAt);
};

// Keyed by appId, marketCode and source, so cards of one app from two sources are kept side by
// side rather than merged.
struct DBAppCardItem
{
    QString appId;
    QString marketCode;
    QString source;
    QString name;
    QString subtitle;
    QString developer;
    std::optional<QString> iconUrl;
    qint64 ratings = 0;
    std::optional<double> stars;
    std::optional<qint64> installs;
    std::optional<qint64> installsBelow;
    std::optional<QDateTime> readAt;

    bool operator==(const DBAppCardItem &) const = default;
};

template <>
struct RowTraits<DBAppCardItem>
{
    static constexpr const char *typeName = "DBAppCardItem";
    static constexpr const char *companionName = "DBAppCardItemsCompanion";
    static const TableSchema &schema() { return appCardsTableSchema(); }
    static constexpr auto fields = std::make_tuple(
        &DBAppCardItem::appId, &DBAppCardItem::marketCode, &DBAppCardItem::source, &DBAppCardItem::name,
        &DBAppCardItem::subtitle, &DBAppCardItem::developer, &DBAppCardItem::iconUrl, &DBAppCardItem::ratings,
        &DBAppCardItem::stars, &DBAppCardItem::installs, &DBAppCardItem::installsBelow, &DBAppCardItem::readAt);
};

// Five members form the key: marketCode, category, kind, day and source. A second reading on the
// same day with the other four unchanged collides with the first, whatever its takenAt.
struct DBChartItem
{
    QString marketCode;
    QString category;
    QString kind;
    QString day;
    QString source;
    QString ranking;
    QDateTime takenAt;

    bool operator==(const DBChartItem &) const = default;
};

template <>
struct RowTraits<DBChartItem>
{
    static constexpr const char *typeName = "DBChartItem";
    static constexpr const char *companionName = "DBChartItemsCompanion";
    static const TableSchema &schema() { return chartsTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBChartItem::marketCode, &DBChartItem::category, &DBChartItem::kind, &DBChartItem::day,
                        &DBChartItem::source, &DBChartItem::ranking, &DBChartItem::takenAt);
};

// Has the same key columns as DBAppCardItem but its own table and its own member order: stars
// comes before ratings here and after it there. Copy between the two by name, not by position.
struct DBChartAppItem
{
    QString appId;
    QString marketCode;
    QString source;
    QString name;
    QString developer;
    std::optional<QString> iconUrl;
    std::optional<double> stars;
    qint64 ratings = 0;
    std::optional<qint64> installs;
    std::optional<qint64> installsBelow;
    std::optional<QDateTime> released;
    std::optional<double> price;
    QDateTime readAt;

    bool operator==(const DBChartAppItem &) const = default;
};

template <>
struct RowTraits<DBChartAppItem>
{
    static constexpr const char *typeName = "DBChartAppItem";
    static constexpr const char *companionName = "DBChartAppItemsCompanion";
    static const TableSchema &schema() { return chartAppsTableSchema(); }
    static constexpr auto fields = std::make_tuple(
        &DBChartAppItem::appId, &DBChartAppItem::marketCode, &DBChartAppItem::source, &DBChartAppItem::name,
        &DBChartAppItem::developer, &DBChartAppItem::iconUrl, &DBChartAppItem::stars, &DBChartAppItem::ratings,
        &DBChartAppItem::installs, &DBChartAppItem::installsBelow, &DBChartAppItem::released, &DBChartAppItem::price,
        &DBChartAppItem::readAt);
};

// Keyed by appId and marketCode, so there is room for one report per pair. createdAt is not part
// of the key, and a newer report has to replace the old row.
struct DBIdeaReportItem
{
    QString appId;
    QString marketCode;
    QString payload;
    QDateTime createdAt;

    bool operator==(const DBIdeaReportItem &) const = default;
};

template <>
struct RowTraits<DBIdeaReportItem>
{
    static constexpr const char *typeName = "DBIdeaReportItem";
    static constexpr const char *companionName = "DBIdeaReportItemsCompanion";
    static const TableSchema &schema() { return ideaReportsTableSchema(); }
    static constexpr auto fields = std::make_tuple(&DBIdeaReportItem::appId, &DBIdeaReportItem::marketCode,
                                                   &DBIdeaReportItem::payload, &DBIdeaReportItem::createdAt);
};

// The table does not compare createdAt with updatedAt, so the writer has to move updatedAt forward
// itself.
struct DBChatItem
{
    QString id;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const DBChatItem &) const = default;
};

template <>
struct RowTraits<DBChatItem>
{
    static constexpr const char *typeName = "DBChatItem";
    static constexpr const char *companionName = "DBChatItemsCompanion";
    static const TableSchema &schema() { return chatsTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBChatItem::id, &DBChatItem::title, &DBChatItem::createdAt, &DBChatItem::updatedAt);
};

// Keyed by id alone. Nothing makes chatId and position unique together, so whoever numbers the
// messages has to keep positions distinct within a chat.
struct DBChatMessageItem
{
    QString id;
    QString chatId;
    qint64 position = 0;
    QString role;
    QString content;
    QString payload;
    QDateTime createdAt;

    bool operator==(const DBChatMessageItem &) const = default;
};

template <>
struct RowTraits<DBChatMessageItem>
{
    static constexpr const char *typeName = "DBChatMessageItem";
    static constexpr const char *companionName = "DBChatMessageItemsCompanion";
    static const TableSchema &schema() { return chatMessagesTableSchema(); }
    static constexpr auto fields = std::make_tuple(
        &DBChatMessageItem::id, &DBChatMessageItem::chatId, &DBChatMessageItem::position, &DBChatMessageItem::role,
        &DBChatMessageItem::content, &DBChatMessageItem::payload, &DBChatMessageItem::createdAt);
};

// result and error are independent nullable columns, and no CHECK links them to state. The table
// would accept a row with both set, so the code that changes state has to keep the three
// consistent.
struct DBChatProposalItem
{
    QString id;
    QString chatId;
    QString messageId;
    qint64 position = 0;
    QString actionName;
    QString arguments;
    QString why;
    QString state;
    std::optional<QString> result;
    std::optional<QString> error;
    QDateTime updatedAt;

    bool operator==(const DBChatProposalItem &) const = default;
};

template <>
struct RowTraits<DBChatProposalItem>
{
    static constexpr const char *typeName = "DBChatProposalItem";
    static constexpr const char *companionName = "DBChatProposalItemsCompanion";
    static const TableSchema &schema() { return chatProposalsTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBChatProposalItem::id, &DBChatProposalItem::chatId, &DBChatProposalItem::messageId,
                        &DBChatProposalItem::position, &DBChatProposalItem::actionName, &DBChatProposalItem::arguments,
                        &DBChatProposalItem::why, &DBChatProposalItem::state, &DBChatProposalItem::result,
                        &DBChatProposalItem::error, &DBChatProposalItem::updatedAt);
};

// Keyed by source, marketCode, phrase and day, so figures from two sources for the same phrase and
// day do not overwrite each other.
struct DBPhraseNumberItem
{
    QString source;
    QString marketCode;
    QString phrase;
    QString day;
    std::optional<qint64> volume;
    std::optional<qint64> difficulty;
    // Doubles compare exactly: two rows with equal volume are still unequal when their raw figures
    // differ in the last bit.
    std::optional<double> rawVolume;
    std::optional<double> rawDifficulty;
    std::optional<QString> raw;
    QDateTime readAt;

    bool operator==(const DBPhraseNumberItem &) const = default;
};

template <>
struct RowTraits<DBPhraseNumberItem>
{
    static constexpr const char *typeName = "DBPhraseNumberItem";
    static constexpr const char *companionName = "DBPhraseNumberItemsCompanion";
    static const TableSchema &schema() { return phraseNumbersTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBPhraseNumberItem::source, &DBPhraseNumberItem::marketCode, &DBPhraseNumberItem::phrase,
                        &DBPhraseNumberItem::day, &DBPhraseNumberItem::volume, &DBPhraseNumberItem::difficulty,
                        &DBPhraseNumberItem::rawVolume, &DBPhraseNumberItem::rawDifficulty, &DBPhraseNumberItem::raw,
                        &DBPhraseNumberItem::readAt);
};

// version is part of the six-member key along with module, appId, marketCode, phrase and day.
// Results of a new version are added beside the old ones, so a reader has to name the version it
// wants.
struct DBFormulaResultItem
{
    QString module;
    QString version;
    QString appId;
    QString marketCode;
    QString phrase;
    QString day;
    std::optional<qint64> volume;
    std::optional<qint64> difficulty;
    std::optional<QString> why;
    std::optional<QString> verdict;
    std::optional<QString> reach;
    QDateTime workedAt;

    bool operator==(const DBFormulaResultItem &) const = default;
};

template <>
struct RowTraits<DBFormulaResultItem>
{
    static constexpr const char *typeName = "DBFormulaResultItem";
    static constexpr const char *companionName = "DBFormulaResultItemsCompanion";
    static const TableSchema &schema() { return formulaResultsTableSchema(); }
    static constexpr auto fields =
        std::make_tuple(&DBFormulaResultItem::module, &DBFormulaResultItem::version, &DBFormulaResultItem::appId,
                        &DBFormulaResultItem::marketCode, &DBFormulaResultItem::phrase, &DBFormulaResultItem::day,
                        &DBFormulaResultItem::volume, &DBFormulaResultItem::difficulty, &DBFormulaResultItem::why,
                        &DBFormulaResultItem::verdict, &DBFormulaResultItem::reach, &DBFormulaResultItem::workedAt);
};

} // namespace quorvel
