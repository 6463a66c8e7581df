/*
 * Turns listing drafts and their parts into JSON and back. The writers build ordered objects, so
 * keys keep the order in which they are set, and an absent optional goes out as null. The readers
 * wrap a JSON object in a StrictObject, which checks presence and type and throws with the key
 * path at the first value that does not fit. One set of read functions serves both the single
 * parts and the whole draft. Keys are spelled separately on the two sides, so a writer and its
 * reader have to change together.
 */
#include "app/keywords/drafts/draft_json.h"

#include <limits>

namespace quorvel {

using Json = nlohmann::ordered_json;

// The base class is initialised before the members, so the message is put together from path and
// expected while both are still intact; only then are they moved into the fields. A failure reads
// like "The draft does not read: variants[0].name is not a text".
DraftReadError::DraftReadError(QString path, QString expected)
    : std::runtime_error(QStringLiteral("The draft does not read: %1 is not %2").arg(path, expected).toStdString())
    , m_path(std::move(path))
    , m_expected(std::move(expected))
{}

namespace {

// The JSON library holds strings as UTF-8, which is what toStdString() gives; keys pass through
// here too when they are looked up.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// None is written as an explicit null, so the key stays in the object. An empty text is something
// else: it is written as "" and reads back as an empty text, not as none.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(utf8(*text)) : Json(nullptr);
}

template <typename T>
Json numberOrNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json textArray(const QStringList &texts)
{
    // Starts as an array so that an empty list is written as []. A default Json would be null,
    // which array() refuses on reading.
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(utf8(text));
    return array;
}

template <typename T, typename F>
Json objectArray(const std::vector<T> &items, F write)
{
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(write(item));
    return array;
}

// One object of the document under its key path; every read names the path it fails at.
class StrictObject
{
public:
    StrictObject(QString path, const Json &value) : m_path(std::move(path)), m_value(value)
    {
        // The check sits in the constructor, so the lookups below can rely on having an object. An
        // empty path stands for the whole document, which has no key to name.
        if (!m_value.is_object())
            throw DraftReadError(m_path.isEmpty() ? QStringLiteral("the document") : m_path,
                                 QStringLiteral("an object"));
    }

    // Under the path "variants[0]" the key "goal" gives "variants[0].goal"; at the top of the
    // document the key stands alone.
    QString pathOf(const QString &key) const { return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key; }

    // Null counts as missing here, while an empty text or an empty array passes. The reference
    // returned points into the document. The type is left to the caller; expected only words the
    // error.
    const Json &required(const QString &key, const char *expected) const
    {
        const auto found = m_value.find(utf8(key));
        if (found == m_value.end() || found->is_null())
            throw DraftReadError(pathOf(key), QString::fromLatin1(expected));
        return *found;
    }
    // Absent and null both give nullptr. A value of the wrong type is returned as it is, so the
    // callers check the type and throw: a wrong type is an error, not none.
    const Json *optional(const QString &key) const
    {
        const auto found = m_value.find(utf8(key));
        if (found == m_value.end() || found->is_null())
            return nullptr;
        return &*found;
    }

    QString text(const QString &key) const
    {
        const Json &value = required(key, "a text");
        if (!value.is_string())
            throw DraftReadError(pathOf(key), QStringLiteral("a text"));
        return QString::fromStdString(value.get<std::string>());
    }
    std::optional<QString> optionalText(const QString &key) const
    {
        const Json *value = optional(key);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            throw DraftReadError(pathOf(key), QStringLiteral("a text"));
        return QString::fromStdString(value->get<std::string>());
    }
    bool truth(const QString &key) const
    {
        const Json &value = required(key, "a truth value");
        if (!value.is_boolean())
            throw DraftReadError(pathOf(key), QStringLiteral("a truth value"));
        return value.get<bool>();
    }
    std::optional<int> optionalInteger(const QString &key) const
    {
        const Json *value = optional(key);
        if (!value)
            return std::nullopt;
        // A number written with a fraction part, even 5.0, is held as a floating value and is
        // refused here.
        if (!value->is_number_integer())
            throw DraftReadError(pathOf(key), QStringLiteral("a whole number"));
        // Read as 64 bits first, so that 3000000000, say, reaches the range check whole and is
        // refused instead of being narrowed to some other int.
        const auto number = value->get<qint64>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            throw DraftReadError(pathOf(key), QStringLiteral("a whole number in range"));
        return int(number);
    }
    std::optional<double> optionalReal(const QString &key) const
    {
        const Json *value = optional(key);
        if (!value)
            return std::nullopt;
        // Whole numbers pass too: 2 reads as 2.0.
        if (!value->is_number())
            throw DraftReadError(pathOf(key), QStringLiteral("a number"));
        return value->get<double>();
    }
    // Enum values are kept by name. A missing value or one that is not a text fails in text() with
    // DraftReadError; a text that names no member throws ArgumentError instead, so a caller that
    // handles bad input has to expect both types.
    template <typename E>
    E member(const QString &key) const
    {
        const QString name = text(key);
        if (auto found = tryEnumFromName<E>(name))
            return *found;
        throw ArgumentError(QStringLiteral("%1: No enum value with that name: %2 has no member \"%3\"")
                                .arg(pathOf(key), enumTable<E>().typeName(), name)
                                .toStdString());
    }
    const Json &array(const QString &key) const
    {
        const Json &value = required(key, "an array");
        if (!value.is_array())
            throw DraftReadError(pathOf(key), QStringLiteral("an array"));
        return value;
    }
    // The error names the element, such as "remarks[2]". A null among the elements is refused like
    // any other value that is not a text.
    QStringList texts(const QString &key) const
    {
        const Json &items = array(key);
        QStringList result;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].is_string())
                throw DraftReadError(QStringLiteral("%1[%2]").arg(pathOf(key)).arg(i), QStringLiteral("a text"));
            result.append(QString::fromStdString(items[i].get<std::string>()));
        }
        return result;
    }
    // Reads an array of objects in order, handing each element to read under its indexed path. The
    // first element that fails throws, and what was read before it is discarded. An empty array
    // gives an empty vector.
    template <typename F>
    auto objects(const QString &key, F read) const
    {
        const Json &items = array(key);
        // The element type is whatever read returns for a StrictObject, so callers need not name
        // it.
        std::vector<decltype(read(std::declval<StrictObject>()))> result;
        result.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            result.push_back(read(StrictObject(QStringLiteral("%1[%2]").arg(pathOf(key)).arg(i), items[i])));
        return result;
    }
    // The nested object under the key, none when absent or null.
    std::optional<StrictObject> optionalObject(const QString &key) const
    {
        const Json *value = optional(key);
        if (!value)
            return std::nullopt;
        // The constructor throws when the value is there but is no object. The nested path goes
        // along, so an error further in still names the full way from the top.
        return StrictObject(pathOf(key), *value);
    }

private:
    // Empty for the document itself, otherwise the way to this object, such as
    // "variants[0].fixes[1]".
    QString m_path;
    // Not owned: the JSON value has to outlive this object and its copies.
    const Json &m_value;
};

RemovedWord readRemovedWord(const StrictObject &o)
{
    return RemovedWord{o.text(QStringLiteral("word")), o.member<ERemovedWhy>(QStringLiteral("why"))};
}

// Before and after must both be present, but either may be empty.
DraftChange readChange(const StrictObject &o)
{
    DraftChange change;
    change.field = o.member<EListingField>(QStringLiteral("field"));
    change.before = o.text(QStringLiteral("before"));
    change.after = o.text(QStringLiteral("after"));
    change.reason = o.text(QStringLiteral("reason"));
    change.applied = o.truth(QStringLiteral("applied"));
    return change;
}

// Only description and reviewTrouble may be absent or null; any other key missing makes the whole
// variant, and with it the draft, fail to read. A key added later therefore has to be read as
// optional if drafts written without it are still to load.
DraftVariant readVariant(const StrictObject &o)
{
    DraftVariant v;
    v.id = o.text(QStringLiteral("id"));
    v.goal = o.member<EDraftGoal>(QStringLiteral("goal"));
    v.name = o.text(QStringLiteral("name"));
    v.subtitle = o.text(QStringLiteral("subtitle"));
    v.keywords = o.text(QStringLiteral("keywords"));
    v.descriptionPhrases = o.texts(QStringLiteral("descriptionPhrases"));
    v.description = o.optionalText(QStringLiteral("description"));
    v.rationale = o.text(QStringLiteral("rationale"));
    v.removed = o.objects(QStringLiteral("removed"), readRemovedWord);
    v.review = o.member<EDraftReview>(QStringLiteral("review"));
    v.reviewTrouble = o.optionalText(QStringLiteral("reviewTrouble"));
    v.fixes = o.objects(QStringLiteral("fixes"), readChange);
    v.remarks = o.texts(QStringLiteral("remarks"));
    v.edited = o.truth(QStringLiteral("edited"));
    return v;
}

// The numbers are optional, and none is kept apart from 0: an absent rank stays absent and does
// not turn into a rank of zero.
PhrasePlanRow readPlanPhrase(const StrictObject &o)
{
    PhrasePlanRow p;
    p.phrase = o.text(QStringLiteral("phrase"));
    p.volume = o.optionalInteger(QStringLiteral("volume"));
    p.difficulty = o.optionalInteger(QStringLiteral("difficulty"));
    p.rank = o.optionalInteger(QStringLiteral("rank"));
    p.stance = o.member<EStance>(QStringLiteral("stance"));
    p.sizeRatio = o.optionalReal(QStringLiteral("sizeRatio"));
    return p;
}

// The three lists are of one type and are set by position. Reordering the fields of the struct
// would still compile and would swap the lists silently.
DraftBrandWords readBrandWords(const StrictObject &o)
{
    return DraftBrandWords{o.texts(QStringLiteral("ownBrand")), o.texts(QStringLiteral("otherNames")),
                           o.texts(QStringLiteral("categoryWords"))};
}

// Set by position as well, with three texts that the compiler cannot tell apart.
DraftDirection readDirection(const StrictObject &o)
{
    return DraftDirection{o.text(QStringLiteral("title")), o.text(QStringLiteral("audience")),
                          o.text(QStringLiteral("positioning"))};
}

// Name, subtitle and keywords follow each other as plain texts, so their order here has to match
// the struct.
ChosenVariant readChosenVariant(const StrictObject &o)
{
    return ChosenVariant{o.text(QStringLiteral("marketCode")), o.member<EDraftGoal>(QStringLiteral("goal")),
                         o.text(QStringLiteral("name")), o.text(QStringLiteral("subtitle")),
                         o.text(QStringLiteral("keywords"))};
}

// Absent or null gives none, but a child that is present must read in full: one bad key inside it
// throws rather than turning the child into none.
template <typename T, typename F>
std::optional<T> readOptional(const StrictObject &parent, const QString &key, F read)
{
    if (auto child = parent.optionalObject(key))
        return read(*child);
    return std::nullopt;
}

} // namespace

Json removedWordToJson(const RemovedWord &word)
{
    Json o = Json::object();
    o["word"] = utf8(word.word);
    // The name written here is what member() looks up again, so renaming an enum member makes
    // drafts already written with the old name unreadable.
    o["why"] = utf8(enumName(word.why));
    return o;
}

Json changeToJson(const DraftChange &change)
{
    Json o = Json::object();
    o["field"] = utf8(enumName(change.field));
    o["before"] = utf8(change.before);
    o["after"] = utf8(change.after);
    o["reason"] = utf8(change.reason);
    o["applied"] = change.applied;
    return o;
}

// The root name appears only in errors. The same fault reads "fix.after" here and
// "variants[0].fixes[1].after" when the change is read within a draft.
DraftChange changeFromJson(const Json &object)
{
    return readChange(StrictObject(QStringLiteral("fix"), object));
}

// Counterpart of readVariant(): a field added to the variant but not to both of them is lost on a
// round trip.
Json variantToJson(const DraftVariant &v)
{
    Json o = Json::object();
    o["id"] = utf8(v.id);
    o["goal"] = utf8(enumName(v.goal));
    o["name"] = utf8(v.name);
    o["subtitle"] = utf8(v.subtitle);
    o["keywords"] = utf8(v.keywords);
    o["descriptionPhrases"] = textArray(v.descriptionPhrases);
    o["description"] = textOrNull(v.description);
    o["rationale"] = utf8(v.rationale);
    o["removed"] = objectArray(v.removed, removedWordToJson);
    o["review"] = utf8(enumName(v.review));
    o["reviewTrouble"] = textOrNull(v.reviewTrouble);
    o["fixes"] = objectArray(v.fixes, changeToJson);
    o["remarks"] = textArray(v.remarks);
    o["edited"] = v.edited;
    return o;
}

DraftVariant variantFromJson(const Json &object)
{
    return readVariant(StrictObject(QStringLiteral("variant"), object));
}

Json planPhraseToJson(const PhrasePlanRow &p)
{
    Json o = Json::object();
    o["phrase"] = utf8(p.phrase);
    o["volume"] = numberOrNull(p.volume);
    o["difficulty"] = numberOrNull(p.difficulty);
    o["rank"] = numberOrNull(p.rank);
    o["stance"] = utf8(enumName(p.stance));
    o["sizeRatio"] = numberOrNull(p.sizeRatio);
    return o;
}

PhrasePlanRow planPhraseFromJson(const Json &object)
{
    return readPlanPhrase(StrictObject(QStringLiteral("phrase"), object));
}

Json brandWordsToJson(const DraftBrandWords &words)
{
    Json o = Json::object();
    o["ownBrand"] = textArray(words.ownBrand);
    o["otherNames"] = textArray(words.otherNames);
    o["categoryWords"] = textArray(words.categoryWords);
    return o;
}

// The root name equals the key that holds the lists in a draft, so errors read alike either way,
// such as "lists.ownBrand[0]".
DraftBrandWords brandWordsFromJson(const Json &object)
{
    return readBrandWords(StrictObject(QStringLiteral("lists"), object));
}

Json directionToJson(const DraftDirection &d)
{
    Json o = Json::object();
    o["title"] = utf8(d.title);
    o["audience"] = utf8(d.audience);
    o["positioning"] = utf8(d.positioning);
    return o;
}

DraftDirection directionFromJson(const Json &object)
{
    return readDirection(StrictObject(QStringLiteral("direction"), object));
}

Json chosenVariantToJson(const ChosenVariant &c)
{
    Json o = Json::object();
    o["marketCode"] = utf8(c.marketCode);
    o["goal"] = utf8(enumName(c.goal));
    o["name"] = utf8(c.name);
    o["subtitle"] = utf8(c.subtitle);
    o["keywords"] = utf8(c.keywords);
    return o;
}

ChosenVariant chosenVariantFromJson(const Json &object)
{
    return readChosenVariant(StrictObject(QStringLiteral("anchor"), object));
}

// The app id, the market code and the creation time are left out; draftFromJson() is given them by
// its caller.
Json draftToJson(const ListingDraft &d)
{
    Json o = Json::object();
    o["baseName"] = utf8(d.baseName);
    o["baseSubtitle"] = utf8(d.baseSubtitle);
    o["baseKeywords"] = utf8(d.baseKeywords);
    o["evidence"] = objectArray(d.evidence, planPhraseToJson);
    o["unmeasured"] = textArray(d.unmeasured);
    o["unmeasuredWhy"] = textOrNull(d.unmeasuredWhy);
    // Both arms of the conditional have to be Json, hence the wrapped null.
    o["lists"] = d.lists ? brandWordsToJson(*d.lists) : Json(nullptr);
    o["variants"] = objectArray(d.variants, variantToJson);
    o["dropped"] = objectArray(d.dropped, variantToJson);
    o["aiPick"] = textOrNull(d.aiPick);
    o["chosen"] = textOrNull(d.chosen);
    o["critique"] = utf8(d.critique);
    o["anchor"] = d.anchor ? chosenVariantToJson(*d.anchor) : Json(nullptr);
    o["direction"] = d.direction ? directionToJson(*d.direction) : Json(nullptr);
    return o;
}

// Without an indent dump() gives one compact line. The keys come in a fixed order, so drafts with
// equal content give equal text, even when they differ in app, market or creation time.
QString draftPayloadText(const ListingDraft &draft)
{
    return QString::fromStdString(draftToJson(draft).dump());
}

ListingDraft draftFromJson(const QString &appId, const QString &marketCode, const QDateTime &createdAt,
                           const Json &object)
{
    // The empty path makes top-level errors name the bare key, such as "baseName".
    const StrictObject o(QString(), object);
    ListingDraft d;
    d.appId = appId;
    d.marketCode = marketCode;
    d.createdAt = createdAt;
    d.baseName = o.text(QStringLiteral("baseName"));
    d.baseSubtitle = o.text(QStringLiteral("baseSubtitle"));
    d.baseKeywords = o.text(QStringLiteral("baseKeywords"));
    d.evidence = o.objects(QStringLiteral("evidence"), readPlanPhrase);
    d.unmeasured = o.texts(QStringLiteral("unmeasured"));
    d.unmeasuredWhy = o.optionalText(QStringLiteral("unmeasuredWhy"));
    d.lists = readOptional<DraftBrandWords>(o, QStringLiteral("lists"), readBrandWords);
    // Kept and dropped variants share one format and one reader; only the array they stand in
    // tells them apart.
    d.variants = o.objects(QStringLiteral("variants"), readVariant);
    d.dropped = o.objects(QStringLiteral("dropped"), readVariant);
    // Both picks are taken as plain texts; nothing here compares them with the variants read
    // above.
    d.aiPick = o.optionalText(QStringLiteral("aiPick"));
    d.chosen = o.optionalText(QStringLiteral("chosen"));
    d.critique = o.text(QStringLiteral("critique"));
    d.anchor = readOptional<ChosenVariant>(o, QStringLiteral("anchor"), readChosenVariant);
    d.direction = readOptional<DraftDirection>(o, QStringLiteral("direction"), readDirection);
    return d;
}

} // namespace quorvel
