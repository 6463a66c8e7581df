/*
 * Translates between table rows and the domain structs, packing lists and app cards into JSON text
 * columns and enums into their names. Reading is strict: text that does not parse or has the wrong
 * shape raises RowReadError, and an unknown enum name raises ArgumentError with the column in
 * front. Snapshots build on the card functions, which write short keys and leave out empty values.
 * Listings are stored under a key that depends on the installed market lookup, so that lookup has
 * to be in place before listings are written or sought by key.
 */
#include "app/core/records/domain_records.h"

#include "platform/json/bounded_json.h"
#include "platform/json/plain_text_list.h"

#include "app/core/records/field_value.h"
#include "app/core/util/text_utils.h"

namespace quorvel {

namespace {

nlohmann::ordered_json parseJson(const QString &text, const char *what)
{
    try {
        return parseStoredJson(text);
    } catch (const BoundedJsonError &error) {
        throw RowReadError(std::string("Unreadable JSON in ") + what + ": " + error.what());
    }
}

// A lone surrogate goes out as U+FFFD, as in the file's text cells.
std::string utf8(const QString &text)
{
    return withoutLoneSurrogates(text).toStdString();
}

// The value must already be known to be a string, since get throws nlohmann's own type error
// otherwise; the callers test is_string first and raise RowReadError.
QString qtext(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

template <typename E>
E memberOf(const QString &name, const char *column)
{
    // Keeps the error type and adds the column, because the name alone would not tell which of a
    // row's enum columns failed.
    try {
        return enumFromName<E>(name);
    } catch (const ArgumentError &error) {
        throw ArgumentError(std::string(column) + ": " + error.what());
    }
}

} // namespace

QString stringListToJson(const QStringList &list)
{
    // Made an array explicitly: a default JSON value is null, so an empty list would be written as
    // null and then refused by stringListFromJson.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto &item : list)
        array.push_back(utf8(item));
    return QString::fromStdString(array.dump());
}

namespace {

// A list of plain texts (no escapes, no control or surrogate characters) read straight
// from the text; anything else is left to the JSON reader.
std::optional<QStringList> plainTextList(const QString &text)
{
    // Past this the JSON reader tells whether it is too long.
    if (text.size() > maxStoredJsonBytes / 3)
        return std::nullopt;
    // A UTF-16 unit takes at most three bytes in UTF-8, so a text that gets this far is within
    // maxStoredJsonBytes without being measured.
    QStringList list;
    // Valid surrogate pairs are turned away too, so a list with an emoji takes the slower JSON
    // path.
    const auto isPlain = [](QChar c) { return c.unicode() >= 0x20 && !c.isSurrogate(); };
    // Items may already be in the list when the reader gives up; returning nullopt drops them, and
    // the JSON path starts afresh.
    if (!readPlainTextList(text.constData(), text.size(), isPlain,
                           [&](qsizetype start, qsizetype length) { list << text.mid(start, length); }))
        return std::nullopt;
    return list;
}

} // namespace

QStringList stringListFromJson(const QString &text)
{
    // A decoded list keeps no room to grow: tables hold thousands of stored rankings.
    if (std::optional<QStringList> plain = plainTextList(text)) {
        plain->squeeze();
        // The move is spelled out because the list sits inside the optional, and a plain return of
        // *plain would copy it.
        return std::move(*plain);
    }
    const auto json = parseJson(text, "a list of texts");
    if (!json.is_array())
        throw RowReadError("A list of texts is not a JSON array");
    QStringList list;
    for (const auto &item : json) {
        if (!item.is_string())
            throw RowReadError("A list of texts holds a value that is not a text");
        list << qtext(item);
    }
    list.squeeze();
    return list;
}

TrackedApp trackedAppFromRow(const DBAppItem &row)
{
    TrackedApp app;
    app.id = row.id;
    app.storeId = row.storeId;
    app.store = memberOf<EStore>(row.store, "store");
    app.name = row.name;
    app.developer = row.developer;
    app.iconUrl = row.iconUrl;
    app.storeUrl = row.storeUrl;
    app.genre = row.genre;
    app.categories = stringListFromJson(row.categories);
    app.kind = memberOf<EAppKind>(row.kind, "kind");
    app.folderId = row.folderId;
    app.markets = stringListFromJson(row.markets);
    app.about = row.about;
    app.since = row.since;
    app.order = row.order;
    return app;
}

DBAppItem trackedAppToRow(const TrackedApp &app)
{
    // The values are matched to the row's fields by position. Swapping two neighbours of the same
    // type, such as name and developer, would still compile and store them in the wrong columns.
    return DBAppItem{app.id,
                     app.storeId,
                     enumName(app.store),
                     app.name,
                     app.developer,
                     app.iconUrl,
                     app.storeUrl,
                     app.genre,
                     stringListToJson(app.categories),
                     enumName(app.kind),
                     app.folderId,
                     stringListToJson(app.markets),
                     app.about,
                     app.since,
                     app.order};
}

TrackedApp copyTrackedApp(const TrackedApp &app, std::optional<QString> name, std::optional<QStringList> categories,
                          std::optional<QStringList> markets, std::optional<QString> about)
{
    // nullopt keeps the old value, while an empty text or list replaces it.
    TrackedApp copy = app;
    if (name)
        copy.name = *name;
    if (categories)
        copy.categories = *categories;
    if (markets)
        copy.markets = *markets;
    if (about)
        copy.about = *about;
    return copy;
}

TrackedKeyword trackedKeywordFromRow(const DBKeywordItem &row)
{
    // Filled by position as well, so the order here must follow the fields of TrackedKeyword.
    return TrackedKeyword{row.uid,
                          row.appId,
                          row.marketCode,
                          row.phrase,
                          memberOf<EKeywordOrigin>(row.origin, "origin"),
                          row.brand,
                          memberOf<EKeywordProof>(row.proof, "proof"),
                          row.muted,
                          row.favorite,
                          row.note,
                          row.meaning,
                          row.meaningLang,
                          row.since};
}

DBKeywordItem trackedKeywordToRow(const TrackedKeyword &k)
{
    return DBKeywordItem{k.uid,   k.appId,    k.marketCode, k.phrase,  enumName(k.origin), k.brand, enumName(k.proof),
                         k.muted, k.favorite, k.note,       k.meaning, k.meaningLang,      k.since};
}

// A card with id 7, name A, no ratings and nothing else becomes {"id":"7","n":"A","r":0}. The
// ratings are written even when 0 because the reader requires "r". The storeUrl and genre are not
// written, so a card read back has neither.
nlohmann::ordered_json compactAppCardJson(const AppCard &card, bool withIcon)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = utf8(card.id);
    json["n"] = utf8(card.name);
    if (!card.subtitle.isEmpty())
        json["s"] = utf8(card.subtitle);
    if (!card.developer.isEmpty())
        json["d"] = utf8(card.developer);
    json["r"] = card.ratings;
    if (card.stars)
        json["st"] = *card.stars;
    if (card.installs)
        json["in"] = *card.installs;
    if (card.installsBelow)
        json["ib"] = *card.installsBelow;
    if (withIcon && card.iconUrl)
        json["i"] = utf8(*card.iconUrl);
    return json;
}

namespace {

const nlohmann::ordered_json *member(const nlohmann::ordered_json &json, const char *key)
{
    // A missing key and an explicit null both give nullptr. The end test has to come first, as the
    // end iterator must not be dereferenced. The pointer leads into the given JSON and is valid
    // only as long as that lives.
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

QString requiredText(const nlohmann::ordered_json &json, const char *key)
{
    auto value = member(json, key);
    if (!value || !value->is_string())
        throw RowReadError(std::string("App card: \"") + key + "\" is not a text");
    return qtext(*value);
}

std::optional<QString> optionalText(const nlohmann::ordered_json &json, const char *key)
{
    auto value = member(json, key);
    if (!value)
        return std::nullopt;
    // Absence is accepted, but a present value of the wrong type is an error and does not count as
    // absent.
    if (!value->is_string())
        throw RowReadError(std::string("App card: \"") + key + "\" is not a text");
    return qtext(*value);
}

std::optional<qint64> optionalInteger(const nlohmann::ordered_json &json, const char *key)
{
    auto value = member(json, key);
    if (!value)
        return std::nullopt;
    // Goes by how the number is written: 12 passes, 12.0 is a floating-point value and is refused.
    if (!value->is_number_integer())
        throw RowReadError(std::string("App card: \"") + key + "\" is not an integer");
    return value->get<qint64>();
}

} // namespace

AppCard appCardFromCompactJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw RowReadError("An app card is not a JSON object");
    AppCard card;
    card.id = requiredText(json, "id");
    card.name = requiredText(json, "n");
    // The writer leaves out an empty subtitle or developer, so a missing key reads back as an
    // empty text.
    card.subtitle = optionalText(json, "s").value_or(QString());
    card.developer = optionalText(json, "d").value_or(QString());
    // optionalInteger lets a missing or null "r" through as nullopt, so the check that makes it
    // required follows here.
    const auto ratings = optionalInteger(json, "r");
    if (!ratings)
        throw RowReadError("App card: \"r\" is not an integer");
    card.ratings = *ratings;
    if (auto stars = member(json, "st")) {
        // Accepts whole numbers too: a rating of 4 reads as 4.0.
        if (!stars->is_number())
            throw RowReadError("App card: \"st\" is not a number");
        card.stars = stars->get<double>();
    }
    card.installs = optionalInteger(json, "in");
    card.installsBelow = optionalInteger(json, "ib");
    card.iconUrl = optionalText(json, "i");
    return card;
}

SearchSnapshot snapshotFromRow(const DBSnapshotItem &row)
{
    SearchSnapshot snapshot;
    snapshot.phrase = row.phrase;
    snapshot.marketCode = row.marketCode;
    snapshot.day = row.day;
    snapshot.source = row.source;
    snapshot.ranking = stringListFromJson(row.ranking);
    // The ranking and the leaders are separate columns and are not compared with each other here.
    // One unreadable leader fails the whole snapshot.
    const auto leaders = parseJson(row.leaders, "leaders");
    if (!leaders.is_array())
        throw RowReadError("The leaders of a snapshot are not a JSON array");
    snapshot.leaders.reserve(leaders.size());
    for (const auto &leader : leaders) {
        if (!leader.is_object())
            throw RowReadError("A leader of a snapshot is not a JSON object");
        snapshot.leaders.push_back(appCardFromCompactJson(leader));
    }
    snapshot.takenAt = row.takenAt;
    return snapshot;
}

DBSnapshotItem snapshotToRow(const SearchSnapshot &snapshot)
{
    nlohmann::ordered_json leaders = nlohmann::ordered_json::array();
    // Indexes 0 to 9 keep their icon address. From the eleventh leader on it is dropped, so a
    // snapshot that is written and read back can differ from the one in memory.
    for (size_t i = 0; i < snapshot.leaders.size(); ++i)
        leaders.push_back(compactAppCardJson(snapshot.leaders[i], i < 10));
    return DBSnapshotItem{snapshot.phrase,
                          snapshot.marketCode,
                          snapshot.day,
                          snapshot.source,
                          stringListToJson(snapshot.ranking),
                          QString::fromStdString(leaders.dump()),
                          snapshot.takenAt,
                          0};
}

namespace {
// The static is created on first use, so it exists whenever the setter or a reader first runs.
// Until a lookup is set it holds an empty function, which tests false.
MarketLanguageLookup &lookupSlot()
{
    static MarketLanguageLookup lookup;
    return lookup;
}
} // namespace

// Replaces any earlier lookup; an empty function brings back the "market:" keys.
void setMarketLanguageLookup(MarketLanguageLookup lookup)
{
    lookupSlot() = std::move(lookup);
}

QString listingKeyOfMarket(const QString &marketCode)
{
    // Markets for which the lookup gives the same locale share one key, and so one listing key for
    // each app. With no lookup, or no locale for the code, "us" becomes "market:us".
    if (const auto &lookup = lookupSlot()) {
        if (auto locale = lookup(marketCode))
            return *locale;
    }
    return QStringLiteral("market:") + marketCode;
}

// The market comes from the caller because the row is filed under a listing key, which may be a
// locale and cannot be turned back into one market.
StoreListing storeListingFromRow(const DBListingItem &row, const QString &marketCode)
{
    return StoreListing{row.appId,    marketCode,       row.name,        row.subtitle,
                        row.keywords, row.keywordsFrom, row.description, row.readAt};
}

DBListingItem storeListingToRow(const StoreListing &listing)
{
    return DBListingItem{listing.appId,       listingKeyOfMarket(listing.marketCode),
                         listing.name,        listing.subtitle,
                         listing.keywords,    listing.keywordsFrom,
                         listing.description, listing.readAt};
}

StoreListing copyStoreListing(const StoreListing &listing, const StoreListingChanges &changes)
{
    StoreListing copy = listing;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.subtitle)
        copy.subtitle = *changes.subtitle;
    if (changes.keywords)
        copy.keywords = *changes.keywords;
    // A nullopt here means no change, so it cannot also mean removal; clearKeywordsFrom exists for
    // that.
    if (changes.keywordsFrom)
        copy.keywordsFrom = changes.keywordsFrom;
    if (changes.description)
        copy.description = *changes.description;
    if (changes.readAt)
        copy.readAt = changes.readAt;
    // Runs after the assignments, so the flag wins when a new keywordsFrom is given along with it.
    if (changes.clearKeywordsFrom)
        copy.keywordsFrom.reset();
    return copy;
}

} // namespace quorvel
