/*
 * Converts chart rows to ChartSnapshot values and back, with the ranking held as one JSON text. On
 * the way out each id goes through appendIdJson, which chartIdJson uses too, so a stored id and
 * the text sought for it are spelled alike. On the way in the JSON is parsed and checked to be a
 * list of texts, and a failure is raised again with the row's identifying columns in front. Chart
 * app rows are copied field by field, without parsing.
 */
#include "app/core/records/chart_records.h"

#include "platform/json/bounded_json.h"

#include "app/core/util/enum_names.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

// JSON string text of one id, with quotes and commas as \u escapes (see the header).
void appendIdJson(QString &out, const QString &id)
{
    out += QLatin1Char('"');
    for (const QChar c : id) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\u0022");
            break;
        case ',':
            out += QStringLiteral("\\u002c");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

// All five values go in with one arg call, so a value that itself contains "%2" stays as it is and
// is not filled in again.
QString rowName(const DBChartItem &row)
{
    return QStringLiteral("d_b_chart_items (market_code = %1, category = %2, kind = %3, day = %4, source = %5)")
        .arg(row.marketCode, row.category, row.kind, row.day, row.source);
}

} // namespace

QString chartKeyOf(const ChartRef &ref)
{
    return ref.marketCode + QLatin1Char('|') + ref.category + QLatin1Char('|') + enumName(ref.kind);
}

QString chartRankingJson(const QStringList &ids)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendIdJson(out, ids.at(i));
    }
    out += QLatin1Char(']');
    return out;
}

QString chartIdJson(const QString &id)
{
    QString out;
    appendIdJson(out, id);
    return out;
}

QStringList readChartRanking(const QString &json)
{
    nlohmann::ordered_json parsed;
    try {
        parsed = parseStoredJson(json);
    } catch (const BoundedJsonError &) {
        // chartSnapshotFromRow catches RowReadError, so the parser's error is changed to that type
        // here to get the row's name added.
        throw RowReadError("A chart ranking is no JSON list");
    }
    if (!parsed.is_array())
        throw RowReadError("A chart ranking is no JSON list");
    QStringList ids;
    ids.reserve(qsizetype(parsed.size()));
    for (const auto &id : parsed) {
        if (!id.is_string())
            throw RowReadError("A chart ranking holds something other than texts");
        ids.append(QString::fromStdString(id.get<std::string>()));
    }
    return ids;
}

ChartSnapshot chartSnapshotFromRow(const DBChartItem &row)
{
    // The kind is checked before the ranking is parsed, so a row that fails on both reports its
    // kind.
    const auto kind = tryEnumFromName<EChartKind>(row.kind);
    if (!kind)
        throw RowReadError(
            (rowName(row) + QStringLiteral(": kind has no chart kind named \"%1\"").arg(row.kind)).toStdString());
    ChartSnapshot snapshot;
    snapshot.ref = {row.marketCode, row.category, *kind};
    snapshot.day = row.day;
    snapshot.source = row.source;
    try {
        snapshot.ranking = readChartRanking(row.ranking);
    } catch (const RowReadError &error) {
        throw RowReadError((rowName(row) + QStringLiteral(": ") + QString::fromUtf8(error.what())).toStdString());
    }
    snapshot.takenAt = row.takenAt;
    return snapshot;
}

DBChartItem chartRowOf(const ChartSnapshot &snapshot)
{
    DBChartItem row;
    row.marketCode = snapshot.ref.marketCode;
    row.category = snapshot.ref.category;
    row.kind = enumName(snapshot.ref.kind);
    row.day = snapshot.day;
    row.source = snapshot.source;
    row.ranking = chartRankingJson(snapshot.ranking);
    row.takenAt = snapshot.takenAt;
    return row;
}

// The card's storeUrl and genre stay unset as well.
StoredAppCard chartAppCardFromRow(const DBChartAppItem &row)
{
    StoredAppCard stored;
    stored.card.id = row.appId;
    stored.card.name = row.name;
    stored.card.developer = row.developer;
    stored.card.iconUrl = row.iconUrl;
    stored.card.ratings = row.ratings;
    stored.card.stars = row.stars;
    stored.card.installs = row.installs;
    stored.card.installsBelow = row.installsBelow;
    stored.released = row.released;
    stored.price = row.price;
    return stored;
}

} // namespace quorvel
