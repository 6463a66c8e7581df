/*
 * Turns the JSON answers of modules into typed records and refuses an answer at its first bad
 * value. Each read function wraps the root object in an AnswerReader, steps down through child
 * readers and lets checkModuleCard check the cards, whichever answer they come in. Errors are
 * thrown as JsonReadError with the path of the value, such as "apps[2].stars". The readers refer
 * to the JSON without copying it, so the answer has to outlive them.
 */
#include "app/sources/calls/answer_readers.h"

#include "app/core/util/enum_names.h"
#include "app/core/util/json_reader.h"

#include <cmath>

namespace quorvel {

namespace {

using json = nlohmann::ordered_json;

// A checked view of one answer object that knows its path.
class AnswerReader
{
public:
    // The value is held by reference, so a reader must not be built on a temporary. Anything but
    // an object is refused here, which lets the other methods look up keys without checking.
    AnswerReader(QString path, const json &value) : m_path(std::move(path)), m_value(value)
    {
        if (!m_value.is_object())
            throw JsonReadError(m_path, QStringLiteral("not an object"));
    }

    // The root has an empty path, so its keys stand alone: "cards" at the root, then "cards.42"
    // one level down.
    QString path(const QString &key) const { return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key; }

    // A key holding null is treated like a missing one; present() is the one that tells them
    // apart.
    const json *at(const QString &key) const
    {
        auto found = m_value.find(key.toStdString());
        return found == m_value.end() || found->is_null() ? nullptr : &*found;
    }
    bool has(const QString &key) const { return at(key) != nullptr; }
    bool present(const QString &key) const { return m_value.contains(key.toStdString()); }

    const json &required(const QString &key) const
    {
        if (const json *value = at(key))
            return *value;
        throw JsonReadError(path(key), QStringLiteral("missing"));
    }

    // Takes numbers as well as strings, because ids may be written either way. True, false, null,
    // lists and objects give no text.
    static std::optional<QString> textOf(const json &value)
    {
        if (value.is_string())
            return QString::fromStdString(value.get<std::string>());
        // Written out straight from the integer, so long ids lose no digits through a double.
        if (value.is_number_integer())
            return QString::fromStdString(value.dump());
        if (value.is_number_float()) {
            // 42.0 reads as 42, the way the number is written in a store.
            const double number = value.get<double>();
            // The bound keeps the cast well inside the range of long long; larger or fractional
            // numbers are written with up to 17 digits, enough to give the same double back.
            if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15)
                return QString::number(static_cast<long long>(number));
            return QString::number(number, 'g', 17);
        }
        return std::nullopt;
    }

    QString text(const QString &key) const
    {
        if (auto text = textOf(required(key)))
            return *text;
        throw JsonReadError(path(key), QStringLiteral("not a text"));
    }
    std::optional<QString> optionalText(const QString &key) const
    {
        // Only a missing or null key gives none; a value of the wrong type still throws in text().
        if (!has(key))
            return std::nullopt;
        return text(key);
    }

    std::optional<double> optionalNumber(const QString &key) const
    {
        const json *value = at(key);
        if (!value)
            return std::nullopt;
        if (!value->is_number() || !std::isfinite(value->get<double>()))
            throw JsonReadError(path(key), QStringLiteral("not a number"));
        return value->get<double>();
    }

    std::optional<qint64> optionalWhole(const QString &key) const
    {
        auto number = optionalNumber(key);
        if (!number)
            return std::nullopt;
        // 3.0 passes as 3 and 3.5 is refused. The limit of 9e15 lies just under 2^53, up to which
        // a double holds each whole number exactly.
        if (std::floor(*number) != *number || std::fabs(*number) > 9e15)
            throw JsonReadError(path(key), QStringLiteral("not a whole number"));
        if (*number < 0)
            throw JsonReadError(path(key), QStringLiteral("less than 0"));
        return static_cast<qint64>(*number);
    }

    bool requiredBool(const QString &key) const
    {
        const json &value = required(key);
        if (!value.is_boolean())
            throw JsonReadError(path(key), QStringLiteral("not true or false"));
        return value.get<bool>();
    }

    QStringList textList(const QString &key) const
    {
        const json &value = required(key);
        if (!value.is_array())
            throw JsonReadError(path(key), QStringLiteral("not a list"));
        QStringList list;
        // One bad entry refuses the whole list, and its index goes into the path, such as
        // "ranking[2]". An empty list is accepted.
        for (size_t i = 0; i < value.size(); ++i) {
            auto text = textOf(value[i]);
            if (!text)
                throw JsonReadError(path(key) + QStringLiteral("[%1]").arg(i), QStringLiteral("not a text"));
            list.append(*text);
        }
        return list;
    }

    AnswerReader child(const QString &key) const { return AnswerReader(path(key), required(key)); }

    const json &value() const { return m_value; }

private:
    QString m_path;
    const json &m_value;
};

AppCard checkModuleCard(const AnswerReader &reader, const QString &id)
{
    AppCard card;
    card.id = id;
    // The id inside the card may be left out. When given, it must match the key the card is filed
    // under; as numbers read as text, 42 matches "42".
    if (reader.has(QStringLiteral("id"))) {
        auto own = AnswerReader::textOf(reader.required(QStringLiteral("id")));
        if (!own)
            throw JsonReadError(reader.path(QStringLiteral("id")), QStringLiteral("not a text"));
        if (*own != id)
            throw JsonReadError(reader.path(QStringLiteral("id")), QStringLiteral("not the id it is filed under"));
    }
    if (auto stars = reader.optionalNumber(QStringLiteral("stars"))) {
        if (*stars < 0 || *stars > 5)
            throw JsonReadError(reader.path(QStringLiteral("stars")), QStringLiteral("0 to 5"));
        // 0 passes the range check but leaves stars unset, so it is not taken for a real rating.
        if (*stars != 0)
            card.stars = *stars;
    }
    // Missing ratings become 0, while missing installs stay unset.
    card.ratings = reader.optionalWhole(QStringLiteral("ratings")).value_or(0);
    card.installs = reader.optionalWhole(QStringLiteral("installs"));
    if (auto below = reader.optionalWhole(QStringLiteral("installsBelow"))) {
        // The upper bound must lie strictly above installs: 1000 with 1000 is refused. Without
        // installs it is compared with 0.
        if (*below <= card.installs.value_or(0))
            throw JsonReadError(reader.path(QStringLiteral("installsBelow")),
                                card.installs ? QStringLiteral("not above installs") : QStringLiteral("not above 0"));
        card.installsBelow = below;
    }
    card.name = reader.text(QStringLiteral("name"));
    card.subtitle = reader.optionalText(QStringLiteral("subtitle")).value_or(QString());
    card.developer = reader.optionalText(QStringLiteral("developer")).value_or(QString());
    card.iconUrl = reader.optionalText(QStringLiteral("icon"));
    card.storeUrl = reader.optionalText(QStringLiteral("url"));
    card.genre = reader.optionalText(QStringLiteral("genre"));
    return card;
}

std::optional<QDate> releasedOf(const AnswerReader &reader)
{
    auto text = reader.optionalText(QStringLiteral("released"));
    if (!text)
        return std::nullopt;
    // Only the first ten characters are read, and anything after them must start with T:
    // "2024-05-31T08:00" gives 2024-05-31, "2024-05-31 08:00" is refused.
    const QDate date = QDate::fromString(text->left(10), Qt::ISODate);
    if (!date.isValid() || (text->size() > 10 && text->at(10) != QLatin1Char('T')))
        throw JsonReadError(reader.path(QStringLiteral("released")),
                            QStringLiteral("not a date (\u201c2024-05-31\u201d)"));
    return date;
}

std::vector<std::pair<QString, const json *>> entries(const AnswerReader &reader)
{
    std::vector<std::pair<QString, const json *>> list;
    // ordered_json keeps the keys in the order the answer wrote them, and so do the lists built
    // from this. The pointers lead into the answer and last only as long as it does.
    for (auto it = reader.value().begin(); it != reader.value().end(); ++it)
        list.emplace_back(QString::fromStdString(it.key()), &it.value());
    return list;
}

} // namespace

std::vector<AppCard> readFindAppsAnswer(const json &answer)
{
    const AnswerReader root(QString(), answer);
    const json &apps = root.required(QStringLiteral("apps"));
    if (!apps.is_array())
        throw JsonReadError(QStringLiteral("apps"), QStringLiteral("not a list"));
    std::vector<AppCard> cards;
    for (size_t i = 0; i < apps.size(); ++i) {
        const AnswerReader item(QStringLiteral("apps[%1]").arg(i), apps[i]);
        // In a list there is no key to file a card under, so its own id is required and serves as
        // both.
        cards.push_back(checkModuleCard(item, item.text(QStringLiteral("id"))));
    }
    return cards;
}

CardsAnswer readCardsAnswer(const json &answer)
{
    const AnswerReader root(QString(), answer);
    const AnswerReader cards = root.child(QStringLiteral("cards"));
    CardsAnswer result;
    for (const auto &[id, value] : entries(cards)) {
        const AnswerReader card(cards.path(id), *value);
        CardDetails details;
        details.card = checkModuleCard(card, id);
        // Categories may be left out, but when given they must be a list of texts.
        if (card.has(QStringLiteral("categories")))
            details.categories = card.textList(QStringLiteral("categories"));
        details.released = releasedOf(card);
        details.price = card.optionalNumber(QStringLiteral("price"));
        result.cards.emplace_back(id, std::move(details));
    }
    result.subtitles = root.requiredBool(QStringLiteral("subtitles"));
    return result;
}

ResultsAnswer readResultsAnswer(const json &answer)
{
    const AnswerReader root(QString(), answer);
    // An optional, because a reader cannot exist without an object to refer to. It is filled
    // before the ranking is read, so a malformed "apps" is the first error reported.
    std::optional<AnswerReader> apps;
    if (root.has(QStringLiteral("apps")))
        apps.emplace(root.child(QStringLiteral("apps")));
    ResultsAnswer result;
    // The ranking is not compared with the apps: an id may be ranked without having a card.
    result.ranking = root.textList(QStringLiteral("ranking"));
    if (apps) {
        for (const auto &[id, value] : entries(*apps))
            result.apps.emplace_back(id, checkModuleCard(AnswerReader(apps->path(id), *value), id));
    }
    result.subtitles = root.requiredBool(QStringLiteral("subtitles"));
    return result;
}

QStringList readHintsAnswer(const json &answer)
{
    return AnswerReader(QString(), answer).textList(QStringLiteral("hints"));
}

QStringList readIdeasAnswer(const json &answer)
{
    return AnswerReader(QString(), answer).textList(QStringLiteral("ideas"));
}

std::optional<ListingAnswer> readListingAnswer(const json &answer)
{
    const AnswerReader root(QString(), answer);
    // The key has to be there, even when its value is null: a missing key is an error, null means
    // there is no listing, and an object may leave out any of its texts.
    if (!root.present(QStringLiteral("listing")))
        throw JsonReadError(QStringLiteral("listing"), QStringLiteral("missing"));
    if (!root.has(QStringLiteral("listing")))
        return std::nullopt;
    const AnswerReader listing = root.child(QStringLiteral("listing"));
    return ListingAnswer{listing.optionalText(QStringLiteral("name")), listing.optionalText(QStringLiteral("subtitle")),
                         listing.optionalText(QStringLiteral("description")),
                         listing.optionalText(QStringLiteral("keywords"))};
}

ChartAnswer readChartAnswer(const json &answer)
{
    const AnswerReader root(QString(), answer);
    const AnswerReader rankings = root.child(QStringLiteral("rankings"));
    ChartAnswer result;
    for (const auto &[name, value] : entries(rankings)) {
        const auto kind = tryEnumFromName<EChartKind>(name);
        // Keys must be names of EChartKind; one unknown name refuses the whole answer.
        if (!kind)
            throw JsonReadError(rankings.path(name),
                                QStringLiteral("no chart \u201c") + name + QStringLiteral("\u201d"));
        result.rankings.emplace_back(*kind, rankings.textList(name));
    }
    if (root.has(QStringLiteral("apps"))) {
        const AnswerReader apps = root.child(QStringLiteral("apps"));
        for (const auto &[id, value] : entries(apps))
            result.cards.emplace_back(id, readChartCard(*value, id));
    }
    // May be left out, and then result.more keeps its initial value; any value but true, false or
    // null is refused.
    if (root.has(QStringLiteral("more")))
        result.more = root.requiredBool(QStringLiteral("more"));
    return result;
}

CardDetails readChartCard(const json &value, const QString &id)
{
    // Builds the path itself, so a single card can be read without its surrounding answer and
    // still report errors as "apps.42.price".
    const AnswerReader card(QStringLiteral("apps.") + id, value);
    CardDetails details;
    details.card = checkModuleCard(card, id);
    details.released = releasedOf(card);
    details.price = card.optionalNumber(QStringLiteral("price"));
    return details;
}

} // namespace quorvel
