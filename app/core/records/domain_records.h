#pragma once

#include "app/core/records/row_records.h"
#include "app/core/util/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace quorvel {

// An app or idea that the user tracks.
struct TrackedApp
{
    QString id;
    std::optional<QString> storeId;
    EStore store = EStore::appStore;
    QString name;
    QString developer;
    std::optional<QString> iconUrl;
    std::optional<QString> storeUrl;
    std::optional<QString> genre;
    QStringList categories;
    EAppKind kind = EAppKind::mine;
    std::optional<QString> folderId;
    QStringList markets;
    QString about;
    QDateTime since;
    qint64 order = 0;

    bool operator==(const TrackedApp &) const = default;

    TrackedApp withName(QString value) const
    {
        auto c = *this;
        c.name = std::move(value);
        return c;
    }
    TrackedApp withCategories(QStringList value) const
    {
        auto c = *this;
        c.categories = std::move(value);
        return c;
    }
    TrackedApp withMarkets(QStringList value) const
    {
        auto c = *this;
        c.markets = std::move(value);
        return c;
    }
    TrackedApp withAbout(QString value) const
    {
        auto c = *this;
        c.about = std::move(value);
        return c;
    }
    TrackedApp withKind(EAppKind value) const
    {
        auto c = *this;
        c.kind = value;
        return c;
    }
    TrackedApp withFolderId(std::optional<QString> value) const
    {
        auto c = *this;
        c.folderId = std::move(value);
        return c;
    }
    TrackedApp withOrder(qint64 value) const
    {
        auto c = *this;
        c.order = value;
        return c;
    }
};

// A phrase tracked for one app in one market.
struct TrackedKeyword
{
    QString uid;
    QString appId;
    QString marketCode;
    QString phrase;
    EKeywordOrigin origin = EKeywordOrigin::typed;
    bool brand = false;
    EKeywordProof proof = EKeywordProof::unchecked;
    bool muted = false;
    bool favorite = false;
    QString note;
    std::optional<QString> meaning;
    std::optional<QString> meaningLang;
    QDateTime since;

    bool operator==(const TrackedKeyword &) const = default;
};

// What a store shows about one app.
struct AppCard
{
    QString id;
    QString name;
    QString subtitle;
    QString developer;
    std::optional<QString> iconUrl;
    qint64 ratings = 0;
    std::optional<double> stars;
    std::optional<qint64> installs;
    std::optional<qint64> installsBelow;
    std::optional<QString> storeUrl;
    std::optional<QString> genre;

    bool operator==(const AppCard &) const = default;
    AppCard withSubtitle(QString value) const
    {
        auto c = *this;
        c.subtitle = std::move(value);
        return c;
    }
};

// The results of one phrase in one market on one day from one source.
struct SearchSnapshot
{
    QString phrase;
    QString marketCode;
    QString day;
    QString source;
    QStringList ranking;
    std::vector<AppCard> leaders;
    QDateTime takenAt;

    bool operator==(const SearchSnapshot &) const = default;
};

// An app's listing texts in one market.
struct StoreListing
{
    QString appId;
    QString marketCode;
    QString name;
    QString subtitle;
    QString keywords;
    std::optional<QString> keywordsFrom;
    QString description;
    std::optional<QDateTime> readAt;

    bool operator==(const StoreListing &) const = default;
};

// JSON array of texts, written compactly.
QString stringListToJson(const QStringList &list);
// Requires a JSON array of strings; anything else throws.
QStringList stringListFromJson(const QString &text);

TrackedApp trackedAppFromRow(const DBAppItem &row);
DBAppItem trackedAppToRow(const TrackedApp &app);
TrackedApp copyTrackedApp(const TrackedApp &app, std::optional<QString> name = std::nullopt,
                          std::optional<QStringList> categories = std::nullopt,
                          std::optional<QStringList> markets = std::nullopt,
                          std::optional<QString> about = std::nullopt);

TrackedKeyword trackedKeywordFromRow(const DBKeywordItem &row);
DBKeywordItem trackedKeywordToRow(const TrackedKeyword &keyword);

nlohmann::ordered_json compactAppCardJson(const AppCard &card, bool withIcon = true);
AppCard appCardFromCompactJson(const nlohmann::ordered_json &json);

SearchSnapshot snapshotFromRow(const DBSnapshotItem &row);
// Icons of the first ten leaders only; recency 0.
DBSnapshotItem snapshotToRow(const SearchSnapshot &snapshot);

// The listing locale of a market as the markets table gives it, or none when the
// market is unknown. The markets subsystem installs its lookup at start.
using MarketLanguageLookup = std::function<std::optional<QString>(const QString &marketCode)>;
void setMarketLanguageLookup(MarketLanguageLookup lookup);
// The locale of the market, else "market:" + code.
QString listingKeyOfMarket(const QString &marketCode);

StoreListing storeListingFromRow(const DBListingItem &row, const QString &marketCode);
DBListingItem storeListingToRow(const StoreListing &listing);
struct StoreListingChanges
{
    std::optional<QString> name;
    std::optional<QString> subtitle;
    std::optional<QString> keywords;
    std::optional<QString> keywordsFrom;
    std::optional<QString> description;
    std::optional<QDateTime> readAt;
    bool clearKeywordsFrom = false;
};
StoreListing copyStoreListing(const StoreListing &listing, const StoreListingChanges &changes);

} // namespace quorvel
