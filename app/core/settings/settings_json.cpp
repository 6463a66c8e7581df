/*
 * Converts the settings record, or a single formula, to ordered JSON and back. Writing is a set of
 * small functions, one per nested type, that settingsToJson puts together. Reading mirrors them
 * through Reader, which wraps one JSON object with its key path and throws SettingsReadError with
 * that path at the first value that doesn't fit. The two halves share only their key names and
 * enum names, so a change on one side needs the same change on the other. A failed read returns no
 * record at all, never a half-filled one.
 */
#include "app/core/settings/settings_json.h"

#include "app/core/util/parse_functions.h"

#include <limits>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// ---- writing ----

template <typename T, typename F>
Json optionalJson(const std::optional<T> &value, F write)
{
    // An empty value is written as an explicit null, so the key stays visible in the document.
    // Reader treats null and an absent key alike.
    return value ? write(*value) : Json(nullptr);
}

Json textJson(const QString &text)
{
    return text.toStdString();
}

// Stores the member's name and not its number, so reordering an enum leaves saved records valid,
// while renaming a member makes them fail in Reader::enumOf.
template <typename E>
Json enumJson(E value)
{
    return enumName(value).toStdString();
}

// Writes the time in the zone it is held in. For a local time Qt's ISO format adds no offset,
// unlike utcTimeJson, whose text ends in "Z".
Json heldTimeJson(const QDateTime &moment)
{
    return moment.toString(Qt::ISODateWithMs).toStdString();
}

Json utcTimeJson(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

Json textListJson(const QStringList &texts)
{
    // Starts as an array so that an empty list is written as [] and not as null, which
    // Reader::list would reject as missing.
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

template <typename T, typename F>
Json listJson(const std::vector<T> &items, F write)
{
    Json list = Json::array();
    for (const T &item : items)
        list.push_back(write(item));
    return list;
}

Json verdictBarsJson(const VerdictBars &bars)
{
    // nlohmann turns a braced list into an object when each element is a pair that starts with a
    // string. An element of another shape would turn the whole value into an array.
    return Json{{"noDemand", bars.noDemand},       {"lowDemand", bars.lowDemand},
                {"solidDemand", bars.solidDemand}, {"hardDifficulty", bars.hardDifficulty},
                {"holdRank", bars.holdRank},       {"topRank", bars.topRank}};
}

Json connectionJson(const AiConnection &connection)
{
    Json json = Json::object();
    json["id"] = textJson(connection.id);
    json["service"] = enumJson(connection.service);
    json["name"] = textJson(connection.name);
    json["address"] = textJson(connection.address);
    json["context"] = connection.context;
    json["keySavedAt"] = optionalJson(connection.keySavedAt, heldTimeJson);
    // Written only when true. readConnection takes an absent key as the default, false, so both
    // states survive a round trip.
    if (connection.ignoreUserConfig)
        json["ignoreUserConfig"] = true;
    return json;
}

Json roleJson(const AiRoleChoice &choice)
{
    return Json{{"connectionId", textJson(choice.connectionId)},
                {"model", textJson(choice.model)},
                {"effort", enumJson(choice.effort)}};
}

Json originJson(const GithubModuleSource &origin)
{
    Json json = Json::object();
    json["repoId"] = origin.repoId;
    json["repo"] = textJson(origin.repo);
    json["page"] = textJson(origin.page);
    json["commit"] = textJson(origin.commit);
    json["installedAt"] = utcTimeJson(origin.installedAt);
    // The template argument has to be spelled out, because a function template passed as a plain
    // argument has no type to deduce from.
    json["risk"] = optionalJson(origin.risk, enumJson<ECodeRisk>);
    json["checkedAt"] = optionalJson(origin.checkedAt, utcTimeJson);
    return json;
}

Json moduleJson(const InstalledModule &module)
{
    Json json = Json::object();
    json["id"] = textJson(module.id);
    json["path"] = textJson(module.path);
    json["keys"] = textListJson(module.keys);
    // Null marks a module that was added from a folder.
    json["origin"] = optionalJson(module.origin, originJson);
    return json;
}

// Nests store name, then data kind name, then the route. A store without routes is still written,
// as an empty object, and readRoutes restores it as an empty entry, so the record compares equal
// after a round trip.
Json routesJson(const SourceRouteTable &table)
{
    Json json = Json::object();
    for (const auto &[store, kinds] : table) {
        Json byKind = Json::object();
        for (const auto &[kind, route] : kinds)
            byKind[enumName(kind).toStdString()] =
                Json{{"source", textJson(route.source)}, {"since", textJson(route.since)}};
        json[enumName(store).toStdString()] = std::move(byKind);
    }
    return json;
}

// Each value is written as its plain JSON type with no type tag, and readModuleSettings picks the
// variant alternative from that type again. The ordered JSON object keeps the insertion order of
// the entries.
Json moduleSettingsJson(const ModuleSettingsMap &settings)
{
    Json json = Json::object();
    for (const auto &[key, value] : settings.entries()) {
        Json written;
        if (const auto *text = std::get_if<QString>(&value))
            written = textJson(*text);
        else if (const auto *number = std::get_if<double>(&value))
            written = *number;
        else
            written = std::get<bool>(value);
        json[key.toStdString()] = std::move(written);
    }
    return json;
}

// Leads are stored in the text form of numberLeadText, for example "source:abc|ours". Stores
// without an entry are not written; the absence itself means the app's own numbers.
Json leadsJson(const NumberLeads &leads)
{
    Json json = Json::object();
    for (const auto &[store, pair] : leads.byStore)
        json[enumName(store).toStdString()] = Json{{"volume", textJson(numberLeadText(pair.volume))},
                                                   {"difficulty", textJson(numberLeadText(pair.difficulty))}};
    return json;
}

Json formulaJson(const Formula &formula)
{
    return Json{{"id", textJson(formula.id)},
                {"name", textJson(formula.name)},
                {"script", formula.script},
                {"volume", textJson(formula.volume)},
                {"difficulty", textJson(formula.difficulty)},
                {"code", textJson(formula.code)}};
}

Json numberFileJson(const NumberSourceEntry &entry)
{
    return Json{{"id", textJson(entry.id)}, {"name", textJson(entry.name)}, {"kind", enumJson(entry.kind)}};
}

Json scaleJson(const NumberScale &scale)
{
    return Json{{"from", scale.from}, {"to", scale.to}, {"logarithmic", scale.logarithmic}};
}

Json layoutJson(const NumberFileLayout &layout)
{
    Json json = Json::object();
    json["source"] = textJson(layout.source);
    json["phrase"] = textJson(layout.phrase);
    // The optional columns are written as null when the file has none, so the layout keeps the
    // same set of keys.
    json["country"] = optionalJson(layout.country, textJson);
    json["volume"] = optionalJson(layout.volume, textJson);
    json["difficulty"] = optionalJson(layout.difficulty, textJson);
    json["volumeScale"] = scaleJson(layout.volumeScale);
    json["difficultyScale"] = scaleJson(layout.difficultyScale);
    json["signature"] = textJson(layout.signature);
    return json;
}

Json trustedJson(const TrustedRepo &repo)
{
    return Json{{"id", repo.id}, {"name", textJson(repo.name)}};
}

Json shownJson(const ShownNumbers &shown)
{
    Json json = Json::object();
    for (const auto &[source, kinds] : shown) {
        Json byKind = Json::object();
        for (const auto &[kind, on] : kinds)
            byKind[enumName(kind).toStdString()] = on;
        json[source.toStdString()] = std::move(byKind);
    }
    return json;
}

// ---- reading ----

// One JSON object being read, with the key path for the failure text.
class Reader
{
public:
    // Checking the type here lets the other methods call find on m_object without testing it
    // again. It also means that wrapping a nested value is enough to reject a list or a text in
    // its place.
    Reader(const Json &object, QString path) : m_object(object), m_path(std::move(path))
    {
        if (!m_object.is_object())
            fail(m_path, QStringLiteral("not an object"));
    }

    // Paths grow with the nesting, so a failure reads like "settings.verdictBars.topRank: not an
    // integer". Marked noreturn because callers go on to use the value as if the check had passed.
    [[noreturn]] static void fail(const QString &path, const QString &problem)
    {
        throw SettingsReadError(path + QStringLiteral(": ") + problem);
    }

    QString pathOf(const QString &key) const { return m_path + QLatin1Char('.') + key; }

    // The value under the key, or null when the key is absent.
    const Json &at(const QString &key) const
    {
        // A default Json is null. It is static because the method returns a reference, which must
        // stay valid after the call.
        static const Json absent;
        const auto found = m_object.find(key.toStdString());
        return found == m_object.end() ? absent : *found;
    }

    // An explicit null fails just like an absent key. Fields that may be empty have to go through
    // the optional methods, which test for null first.
    const Json &required(const QString &key) const
    {
        const Json &value = at(key);
        if (value.is_null())
            fail(pathOf(key), QStringLiteral("missing"));
        return value;
    }

    bool boolean(const QString &key) const
    {
        const Json &value = required(key);
        if (!value.is_boolean())
            fail(pathOf(key), QStringLiteral("not a truth value"));
        return value.get<bool>();
    }

    // Takes whole numbers only: 9 passes, 9.0 is stored as a floating-point number and fails. Both
    // bounds are inclusive, and high must not be negative, since it is cast to unsigned below.
    static qint64 integerOf(const Json &value, const QString &path, qint64 low, qint64 high)
    {
        if (!value.is_number_integer())
            fail(path, QStringLiteral("not an integer"));
        // Has to come before the signed conversion. 18446744073709551615 would turn into -1 there
        // and pass the range test.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(high))
            fail(path, QStringLiteral("out of range"));
        const qint64 number = value.get<qint64>();
        if (number < low || number > high)
            fail(path, QStringLiteral("out of range"));
        return number;
    }

    int integer(const QString &key) const
    {
        // The range test has already limited the number to what an int holds, so the cast loses
        // nothing.
        return int(
            integerOf(required(key), pathOf(key), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    qint64 longInteger(const QString &key) const
    {
        return integerOf(required(key), pathOf(key), std::numeric_limits<qint64>::min(),
                         std::numeric_limits<qint64>::max());
    }

    std::optional<int> optionalInteger(const QString &key) const
    {
        if (at(key).is_null())
            return std::nullopt;
        return integer(key);
    }

    double real(const QString &key) const
    {
        const Json &value = required(key);
        // Whole numbers count too, so a scale bound may stand in the document as 100 or 100.0.
        if (!value.is_number())
            fail(pathOf(key), QStringLiteral("not a number"));
        return value.get<double>();
    }

    static QString textOf(const Json &value, const QString &path)
    {
        if (!value.is_string())
            fail(path, QStringLiteral("not a text"));
        return QString::fromStdString(value.get<std::string>());
    }

    QString text(const QString &key) const { return textOf(required(key), pathOf(key)); }

    std::optional<QString> optionalText(const QString &key) const
    {
        if (at(key).is_null())
            return std::nullopt;
        return text(key);
    }

    // An unknown name fails the read and is not replaced by a default. A record that uses a member
    // this program doesn't know is therefore refused as a whole.
    template <typename E>
    static E enumOf(const QString &name, const QString &path)
    {
        const auto member = tryEnumFromName<E>(name);
        if (!member)
            fail(path, QStringLiteral("unknown name \"%1\"").arg(name));
        return *member;
    }

    template <typename E>
    E member(const QString &key) const
    {
        return enumOf<E>(text(key), pathOf(key));
    }

    template <typename E>
    std::optional<E> optionalMember(const QString &key) const
    {
        // Only null or an absent key gives nothing; a name that is present but unknown still
        // fails.
        if (at(key).is_null())
            return std::nullopt;
        return member<E>(key);
    }

    QDateTime time(const QString &key) const
    {
        const QString value = text(key);
        const auto parsed = parseDateTimeOrNull(value);
        if (!parsed)
            fail(pathOf(key), QStringLiteral("not a date-time"));
        return *parsed;
    }

    std::optional<QDateTime> optionalTime(const QString &key) const
    {
        // Likewise, a text that can't be parsed as a date-time is a failure and not an empty
        // value.
        if (at(key).is_null())
            return std::nullopt;
        return time(key);
    }

    // The child refers to a value inside the same document and extends the path by its key.
    Reader object(const QString &key) const { return Reader(required(key), pathOf(key)); }

    std::optional<Reader> optionalObject(const QString &key) const
    {
        if (at(key).is_null())
            return std::nullopt;
        return object(key);
    }

    const Json &list(const QString &key) const
    {
        const Json &value = required(key);
        if (!value.is_array())
            fail(pathOf(key), QStringLiteral("not a list"));
        return value;
    }

    QStringList textList(const QString &key) const
    {
        QStringList texts;
        int index = 0;
        // The index goes into the path, so a bad second item is reported as
        // "settings.starterMarkets[1]: not a text".
        for (const Json &item : list(key))
            texts.append(textOf(item, pathOf(key) + QStringLiteral("[%1]").arg(index++)));
        return texts;
    }

    // Calls read with a temporary Reader for each item, in list order. The function must copy what
    // it needs, because that Reader is gone after the call. An item that is not an object fails in
    // the Reader constructor, with its index in the path.
    template <typename T, typename F>
    std::vector<T> objectList(const QString &key, F read) const
    {
        std::vector<T> items;
        int index = 0;
        for (const Json &item : list(key))
            items.push_back(read(Reader(item, pathOf(key) + QStringLiteral("[%1]").arg(index++))));
        return items;
    }

    const Json &raw() const { return m_object; }
    const QString &path() const { return m_path; }

private:
    // A reference, not a copy: the document must outlive the Reader and the children made from it.
    const Json &m_object;
    QString m_path;
};

VerdictBars readVerdictBars(const Reader &r)
{
    VerdictBars bars;
    bars.noDemand = r.integer(QStringLiteral("noDemand"));
    bars.lowDemand = r.integer(QStringLiteral("lowDemand"));
    bars.solidDemand = r.integer(QStringLiteral("solidDemand"));
    bars.hardDifficulty = r.integer(QStringLiteral("hardDifficulty"));
    bars.holdRank = r.integer(QStringLiteral("holdRank"));
    bars.topRank = r.integer(QStringLiteral("topRank"));
    return bars;
}

AiConnection readConnection(const Reader &r)
{
    AiConnection connection;
    connection.id = r.text(QStringLiteral("id"));
    connection.service = r.member<EAiService>(QStringLiteral("service"));
    connection.name = r.text(QStringLiteral("name"));
    connection.address = r.text(QStringLiteral("address"));
    connection.context = r.integer(QStringLiteral("context"));
    connection.keySavedAt = r.optionalTime(QStringLiteral("keySavedAt"));
    // The writer leaves this key out when it is false, so absence keeps the default. When the key
    // is there, it must be a truth value.
    if (!r.at(QStringLiteral("ignoreUserConfig")).is_null())
        connection.ignoreUserConfig = r.boolean(QStringLiteral("ignoreUserConfig"));
    return connection;
}

// Takes the parent and the key, because the role itself may be null. A role that is present must
// be complete: an object without "model" fails and is not read as no role.
std::optional<AiRoleChoice> readRole(const Reader &parent, const QString &key)
{
    const auto r = parent.optionalObject(key);
    if (!r)
        return std::nullopt;
    AiRoleChoice choice;
    choice.connectionId = r->text(QStringLiteral("connectionId"));
    choice.model = r->text(QStringLiteral("model"));
    choice.effort = r->member<EAiEffort>(QStringLiteral("effort"));
    return choice;
}

InstalledModule readModule(const Reader &r)
{
    InstalledModule module;
    module.id = r.text(QStringLiteral("id"));
    module.path = r.text(QStringLiteral("path"));
    module.keys = r.textList(QStringLiteral("keys"));
    // The reads inside apply only to a module with an origin. They fill a local value that is
    // moved in at the end, since module.origin starts empty.
    if (const auto origin = r.optionalObject(QStringLiteral("origin"))) {
        GithubModuleSource source;
        source.repoId = origin->longInteger(QStringLiteral("repoId"));
        source.repo = origin->text(QStringLiteral("repo"));
        source.page = origin->text(QStringLiteral("page"));
        source.commit = origin->text(QStringLiteral("commit"));
        source.installedAt = origin->time(QStringLiteral("installedAt"));
        source.risk = origin->optionalMember<ECodeRisk>(QStringLiteral("risk"));
        source.checkedAt = origin->optionalTime(QStringLiteral("checkedAt"));
        module.origin = std::move(source);
    }
    return module;
}

// The object's keys are data here, so the function walks the items instead of asking for fixed
// names. The store and kind names must be known, and one unknown name fails the whole record.
SourceRouteTable readRoutes(const Reader &r)
{
    SourceRouteTable table;
    for (const auto &[storeName, kinds] : r.raw().items()) {
        const QString storeKey = QString::fromStdString(storeName);
        const EStore store = Reader::enumOf<EStore>(storeKey, r.pathOf(storeKey));
        const Reader byKind(kinds, r.pathOf(storeKey));
        // Indexing creates the entry even when the store has no kinds. The map comparison in
        // AppSettings would see a dropped empty entry as a change.
        auto &routes = table[store];
        for (const auto &[kindName, route] : byKind.raw().items()) {
            const QString kindKey = QString::fromStdString(kindName);
            const DataKind kind = Reader::enumOf<DataKind>(kindKey, byKind.pathOf(kindKey));
            const Reader routeReader(route, byKind.pathOf(kindKey));
            routes[kind] =
                SourceRoute{routeReader.text(QStringLiteral("source")), routeReader.text(QStringLiteral("since"))};
        }
    }
    return table;
}

// Keys and values are kept as free text: only the value's type is checked, not whether the code or
// locale is known.
std::map<QString, QString> readMarketLanguages(const Reader &r)
{
    std::map<QString, QString> languages;
    for (const auto &[code, locale] : r.raw().items()) {
        const QString key = QString::fromStdString(code);
        languages[key] = Reader::textOf(locale, r.pathOf(key));
    }
    return languages;
}

ModuleSettingsMap readModuleSettings(const Reader &r)
{
    // Filled in document order, which set keeps. Numbers are read as double, so 3 and 3.0 give the
    // same value. Whether a value fits its setting isn't known here; checkedSettingValue decides
    // that against a declared setting.
    ModuleSettingsMap settings;
    for (const auto &[key, value] : r.raw().items()) {
        // Only texts, numbers and truth values are setting values; anything else is
        // left out rather than failing the whole record.
        if (value.is_string())
            settings.set(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        else if (value.is_number())
            settings.set(QString::fromStdString(key), value.get<double>());
        else if (value.is_boolean())
            settings.set(QString::fromStdString(key), value.get<bool>());
    }
    return settings;
}

// A text that numberLeadFromText can't parse becomes a failure that quotes it, so "formula:" with
// no id stops the read and doesn't fall back to the app's own numbers.
NumberLead readLead(const Reader &r, const QString &key)
{
    const QString text = r.text(key);
    const auto lead = numberLeadFromText(text);
    if (!lead)
        Reader::fail(r.pathOf(key), QStringLiteral("lead ") + text);
    return *lead;
}

NumberLeads readLeads(const Reader &r)
{
    NumberLeads leads;
    for (const auto &[storeName, pair] : r.raw().items()) {
        const QString storeKey = QString::fromStdString(storeName);
        const EStore store = Reader::enumOf<EStore>(storeKey, r.pathOf(storeKey));
        const Reader pairReader(pair, r.pathOf(storeKey));
        // Both leads are required once a store has an entry, even if one of them is "ours".
        leads.byStore[store] = NumberLeadPair{readLead(pairReader, QStringLiteral("volume")),
                                              readLead(pairReader, QStringLiteral("difficulty"))};
    }
    return leads;
}

Formula readFormula(const Reader &r)
{
    Formula formula;
    formula.id = r.text(QStringLiteral("id"));
    formula.name = r.text(QStringLiteral("name"));
    formula.script = r.boolean(QStringLiteral("script"));
    formula.volume = r.text(QStringLiteral("volume"));
    formula.difficulty = r.text(QStringLiteral("difficulty"));
    formula.code = r.text(QStringLiteral("code"));
    return formula;
}

NumberSourceEntry readNumberFile(const Reader &r)
{
    // Values are matched to the struct's fields by position: id, name, kind. Reordering the fields
    // in the header means reordering them here.
    return NumberSourceEntry{r.text(QStringLiteral("id")), r.text(QStringLiteral("name")),
                             r.member<NumberSourceKind>(QStringLiteral("kind"))};
}

NumberScale readScale(const Reader &r)
{
    // Also positional. "from" and "to" are both doubles, so swapping them would compile and
    // silently reverse the scale.
    return NumberScale{r.real(QStringLiteral("from")), r.real(QStringLiteral("to")),
                       r.boolean(QStringLiteral("logarithmic"))};
}

NumberFileLayout readLayout(const Reader &r)
{
    NumberFileLayout layout;
    layout.source = r.text(QStringLiteral("source"));
    layout.phrase = r.text(QStringLiteral("phrase"));
    // A column the file doesn't have is null here, whereas the source, phrase and signature texts
    // and both scales must be present.
    layout.country = r.optionalText(QStringLiteral("country"));
    layout.volume = r.optionalText(QStringLiteral("volume"));
    layout.difficulty = r.optionalText(QStringLiteral("difficulty"));
    layout.volumeScale = readScale(r.object(QStringLiteral("volumeScale")));
    layout.difficultyScale = readScale(r.object(QStringLiteral("difficultyScale")));
    layout.signature = r.text(QStringLiteral("signature"));
    return layout;
}

TrustedRepo readTrusted(const Reader &r)
{
    return TrustedRepo{r.longInteger(QStringLiteral("id")), r.text(QStringLiteral("name"))};
}

// The outer key, a source, is free text and accepted as it stands, while the inner key must be a
// known NumberKind name. As in readRoutes, a source with no flags keeps its empty entry.
ShownNumbers readShown(const Reader &r)
{
    ShownNumbers shown;
    for (const auto &[source, kinds] : r.raw().items()) {
        const QString sourceKey = QString::fromStdString(source);
        const Reader byKind(kinds, r.pathOf(sourceKey));
        auto &flags = shown[sourceKey];
        for (const auto &[kindName, on] : byKind.raw().items()) {
            const QString kindKey = QString::fromStdString(kindName);
            const NumberKind kind = Reader::enumOf<NumberKind>(kindKey, byKind.pathOf(kindKey));
            // The value comes straight from the iteration and not through a Reader method, so its
            // type is checked by hand, with the same failure text as Reader::boolean.
            if (!on.is_boolean())
                Reader::fail(byKind.pathOf(kindKey), QStringLiteral("not a truth value"));
            flags[kind] = on.get<bool>();
        }
    }
    return shown;
}

} // namespace

// Keys appear in the document in the order they are assigned here, because the object is an
// ordered one. Each key must match the one settingsFromJson asks for, letter for letter.
nlohmann::ordered_json settingsToJson(const AppSettings &s)
{
    Json json = Json::object();
    json["themeMode"] = enumJson(s.themeMode);
    json["look"] = optionalJson(s.look, enumJson<ELook>);
    json["autoScan"] = s.autoScan;
    json["autoScanHour"] = s.autoScanHour;
    json["scanAfterQuit"] = s.scanAfterQuit;
    json["notifyRanks"] = s.notifyRanks;
    json["notifyTop3"] = s.notifyTop3;
    // optionalJson needs a function that returns Json, and a plain int has no writer of its own,
    // hence the lambda.
    json["notifyShift"] = optionalJson(s.notifyShift, [](int v) { return Json(v); });
    json["notifyShiftWithin"] = s.notifyShiftWithin;
    json["dayStartUtcHour"] = optionalJson(s.dayStartUtcHour, [](int v) { return Json(v); });
    json["cardDays"] = s.cardDays;
    json["renameMargin"] = s.renameMargin;
    json["language"] = optionalJson(s.language, textJson);
    json["meaningLanguage"] = textJson(s.meaningLanguage);
    json["starterMarkets"] = textListJson(s.starterMarkets);
    json["verdictBars"] = verdictBarsJson(s.verdictBars);
    json["copySeparator"] = enumJson(s.copySeparator);
    // Built as an object first, so that an empty map is written as {} and not as null, which the
    // reader would refuse as missing.
    Json languages = Json::object();
    for (const auto &[code, locale] : s.marketLanguages)
        languages[code.toStdString()] = locale.toStdString();
    json["marketLanguages"] = std::move(languages);
    json["aiMode"] = enumJson(s.aiMode);
    json["aiConnections"] = listJson(s.aiConnections, connectionJson);
    json["aiSmart"] = optionalJson(s.aiSmart, roleJson);
    json["aiTranslation"] = optionalJson(s.aiTranslation, roleJson);
    json["aiFallback"] = optionalJson(s.aiFallback, roleJson);
    json["modules"] = listJson(s.modules, moduleJson);
    json["sourceRoles"] = routesJson(s.sourceRoles);
    json["remindUnconnectedStores"] = s.remindUnconnectedStores;
    json["moduleSettings"] = moduleSettingsJson(s.moduleSettings);
    json["leads"] = leadsJson(s.leads);
    json["formulas"] = listJson(s.formulas, formulaJson);
    json["numberFiles"] = listJson(s.numberFiles, numberFileJson);
    json["numberLayouts"] = listJson(s.numberLayouts, layoutJson);
    json["trustedRepos"] = listJson(s.trustedRepos, trustedJson);
    json["numbersShown"] = shownJson(s.numbersShown);
    return json;
}

// The defaults in AppSettings don't stand in for missing keys: apart from the optional fields, an
// absent key throws. A new field that must still load from records saved without it has to be read
// the way readConnection reads ignoreUserConfig. Keys that are not asked for are ignored.
AppSettings settingsFromJson(const nlohmann::ordered_json &json)
{
    // Names the root of the failure paths. It only refers to json, which the caller keeps alive
    // during the call; the finished record holds its own copies.
    const Reader r(json, QStringLiteral("settings"));
    AppSettings s;
    s.themeMode = r.member<EThemeMode>(QStringLiteral("themeMode"));
    s.look = r.optionalMember<ELook>(QStringLiteral("look"));
    s.autoScan = r.boolean(QStringLiteral("autoScan"));
    s.autoScanHour = r.integer(QStringLiteral("autoScanHour"));
    s.scanAfterQuit = r.boolean(QStringLiteral("scanAfterQuit"));
    s.notifyRanks = r.boolean(QStringLiteral("notifyRanks"));
    s.notifyTop3 = r.boolean(QStringLiteral("notifyTop3"));
    // Null or an absent key means no shift notice threshold, and it overwrites the default of 10
    // that the new record starts with.
    s.notifyShift = r.optionalInteger(QStringLiteral("notifyShift"));
    s.notifyShiftWithin = r.integer(QStringLiteral("notifyShiftWithin"));
    s.dayStartUtcHour = r.optionalInteger(QStringLiteral("dayStartUtcHour"));
    s.cardDays = r.integer(QStringLiteral("cardDays"));
    s.renameMargin = r.integer(QStringLiteral("renameMargin"));
    s.language = r.optionalText(QStringLiteral("language"));
    s.meaningLanguage = r.text(QStringLiteral("meaningLanguage"));
    s.starterMarkets = r.textList(QStringLiteral("starterMarkets"));
    // The temporary Reader made by object lasts until the end of the statement, long enough for
    // the function to copy the values out.
    s.verdictBars = readVerdictBars(r.object(QStringLiteral("verdictBars")));
    s.copySeparator = r.member<ECopySeparator>(QStringLiteral("copySeparator"));
    s.marketLanguages = readMarketLanguages(r.object(QStringLiteral("marketLanguages")));
    s.aiMode = r.member<EAiMode>(QStringLiteral("aiMode"));
    s.aiConnections = r.objectList<AiConnection>(QStringLiteral("aiConnections"), readConnection);
    // Gets the parent Reader and the key, unlike the calls around it, because object would throw
    // on a null role.
    s.aiSmart = readRole(r, QStringLiteral("aiSmart"));
    s.aiTranslation = readRole(r, QStringLiteral("aiTranslation"));
    s.aiFallback = readRole(r, QStringLiteral("aiFallback"));
    s.modules = r.objectList<InstalledModule>(QStringLiteral("modules"), readModule);
    s.sourceRoles = readRoutes(r.object(QStringLiteral("sourceRoles")));
    s.remindUnconnectedStores = r.boolean(QStringLiteral("remindUnconnectedStores"));
    s.moduleSettings = readModuleSettings(r.object(QStringLiteral("moduleSettings")));
    s.leads = readLeads(r.object(QStringLiteral("leads")));
    s.formulas = r.objectList<Formula>(QStringLiteral("formulas"), readFormula);
    s.numberFiles = r.objectList<NumberSourceEntry>(QStringLiteral("numberFiles"), readNumberFile);
    s.numberLayouts = r.objectList<NumberFileLayout>(QStringLiteral("numberLayouts"), readLayout);
    s.trustedRepos = r.objectList<TrustedRepo>(QStringLiteral("trustedRepos"), readTrusted);
    s.numbersShown = readShown(r.object(QStringLiteral("numbersShown")));
    return s;
}

// Uses the same writer as the settings record, so a formula on its own has the same shape as an
// item of "formulas".
nlohmann::ordered_json formulaToJson(const Formula &formula)
{
    return formulaJson(formula);
}

Formula formulaFromJson(const nlohmann::ordered_json &json)
{
    // Failure paths start at "formula" here, for example "formula.script: missing". The same
    // strict rules apply as inside the settings record: all six keys must be present.
    return readFormula(Reader(json, QStringLiteral("formula")));
}

} // namespace quorvel
