/*
 * Lays an export out in two shapes: tables of cells for workbooks and CSV files, and the text of
 * the JSON document. What sets a display table apart from a machine one sits in an ExportColumn, a
 * set of functions for heads, names and countries, so both share the code that builds columns and
 * rows. History can be handed out a day at a time through callbacks, so a long one goes to a
 * writer without a table in memory. The JSON text is put together piece by piece too, and has to
 * equal a dump of the whole document.
 */
#include "app/keywords/export/keyword_export_table.h"

#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/keyword_row_facts.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>

namespace quorvel {

namespace {

using Row = std::vector<SheetValue>;

// Gives an empty string when the key leads to no plain text. displayHeader and the last branch of
// displayValueName take that as the sign to show the raw name.
QString textOf(const QString &key)
{
    const auto entry = texts::currentTranslations().translationByKey(QStringView(key));
    return entry.isText() ? entry.text() : QString();
}

// "rank_before" -> "rankBefore": the member of the column's title.
QString memberOfKey(const QString &key)
{
    QString member;
    bool upper = false;
    for (const QChar c : key) {
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        member += upper ? c.toUpper() : c;
        upper = false;
    }
    return member;
}

// The key "in_titles" is looked up as "exchange.columns.inTitles". With no text there, the key
// itself becomes the head, so the column still has one.
QString displayHeader(const QString &key)
{
    const QString title = textOf(QStringLiteral("exchange.columns.") + memberOfKey(key));
    return title.isEmpty() ? key : title;
}

// Turns a stored name into the word shown, each group in its own way. Verdicts take the label of
// their look, proof becomes one of three texts, and other groups are looked up under "exchange."
// by group and name, with the raw name shown when no text is found.
QString displayValueName(const QString &group, const QString &name)
{
    if (group == QLatin1String("verdict") || group == QLatin1String("ideaVerdict")) {
        const std::optional<EStance> stance = tryEnumFromName<EStance>(name);
        // A name that the enum doesn't know is shown as it stands.
        return stance ? verdictIconAndLabel(*stance, group == QLatin1String("ideaVerdict")).label : name;
    }
    if (group == QLatin1String("proof")) {
        if (name == enumName(EKeywordProof::unchecked))
            return textOf(QStringLiteral("keywords.proof.unchecked"));
        // Whatever is neither unchecked nor confirmed reads as no, unknown names included.
        return textOf(name == enumName(EKeywordProof::confirmed) ? QStringLiteral("exchange.yes")
                                                                 : QStringLiteral("exchange.no"));
    }
    // Only move names may need their underscores turned into capitals to match a member, and their
    // texts sit under "moves", not under the group's own name.
    const QString member = group == QLatin1String("move") ? memberOfKey(name) : name;
    const QString text =
        textOf(QStringLiteral("exchange.") + (group == QLatin1String("move") ? QStringLiteral("moves") : group) +
               QLatin1Char('.') + member);
    return text.isEmpty() ? name : text;
}

// No value gives an empty cell and not 0, which would read as a real number.
SheetValue whole(std::optional<qint64> value)
{
    return value ? SheetValue(*value) : SheetValue();
}

// Empty text and no text look the same in a sheet.
SheetValue textCell(const QString &text)
{
    return text.isEmpty() ? SheetValue() : SheetValue(text);
}

// The day of a "yyyy-MM-dd" key read digit by digit (a year of history has millions);
// anything else as Qt reads an ISO date.
QDate dayOfKey(const QString &key)
{
    const auto isDigitAt = [&key](qsizetype i) { return key[i] >= QLatin1Char('0') && key[i] <= QLatin1Char('9'); };
    const auto digit = [&key](qsizetype i) { return int(key[i].unicode() - u'0'); };
    // The size is tested first and each later step is joined by &&, so a shorter key is not
    // indexed past its end.
    bool plain = key.size() == 10 && key[4] == QLatin1Char('-') && key[7] == QLatin1Char('-');
    for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9})
        plain = plain && isDigitAt(i);
    if (plain) {
        const QDate day(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                        digit(8) * 10 + digit(9));
        // Ten well-placed characters can still name no real day, such as one in month 13. Those go
        // on to Qt's reading, which finds no valid date either.
        if (day.isValid())
            return day;
    }
    return QDate::fromString(key, Qt::ISODate);
}

// A key that can't be read as a day stays in the cell as text, so it isn't lost; no day at all
// gives an empty cell.
SheetValue dayCell(const std::optional<QString> &day)
{
    if (!day)
        return {};
    const QDate date = dayOfKey(*day);
    return date.isValid() ? SheetValue(date) : SheetValue(*day);
}

// An empty result covers two cases that look alike in the sheet: the row has no search, or the
// rival is not in its ranking. Index 0 is place 1.
std::optional<qint64> rivalPlaceOf(const KeywordRow &row, const QString &storeId)
{
    if (!row.day())
        return std::nullopt;
    const qsizetype index = row.ranking().indexOf(storeId);
    return index < 0 ? std::nullopt : std::optional<qint64>(index + 1);
}

// Reads the one number its column is for, where the JSON puts both numbers of a source into one
// object. The built-in numbers sit outside the map, so their id is dealt with before the lookup.
std::optional<qint64> sourceNumberOf(const KeywordRow &row, const ExtraNumberColumn &column)
{
    const bool volume = column.kind == NumberKind::volume;
    if (column.sourceId == QLatin1String("ours"))
        return volume ? row.builtIn.volume : row.builtIn.difficulty;
    const auto found = row.numbersBySource.find(column.sourceId);
    if (found == row.numbersBySource.end())
        return std::nullopt;
    return volume ? found->second.volume : found->second.difficulty;
}

// The label names the source that leads the numbers. The machine form gives the head back without
// it, so its columns keep their plain names.
QString headWithSource(const ExportColumn &form, const QString &key, const std::optional<QString> &source)
{
    const QString head = form.header(key);
    return source ? form.headerWithSource(head, *source) : head;
}

// Declares each column once, as a head and a function that makes its cell, then runs the functions
// over every entry. Both go in at the same index, so heads and cells stay lined up whichever
// columns the app's kind and the form leave out. A new column needs one call, and its place among
// the calls is its place in the sheet. The functions hold the form by reference, which works
// because they don't outlive this call.
SheetTable keywordsSheet(const KeywordExportData &data, const ExportColumn &form)
{
    const bool idea = data.app.kind == EAppKind::idea;
    const EStore store = data.app.store;
    SheetTable sheet;
    sheet.name = form.keywordsSheet;
    std::vector<std::function<SheetValue(const KeywordRow &)>> cells;
    const auto add = [&](const QString &head, std::function<SheetValue(const KeywordRow &)> cell) {
        sheet.heads << head;
        cells.push_back(std::move(cell));
    };
    const auto column = [&](const char *key, std::function<SheetValue(const KeywordRow &)> cell) {
        add(form.header(QString::fromLatin1(key)), std::move(cell));
    };
    const auto truth = [&form](bool value) { return SheetValue(form.truth(value)); };

    column("keyword", [](const KeywordRow &r) { return SheetValue(r.keyword.phrase); });
    if (form.machineExtras)
        column("market", [](const KeywordRow &r) { return SheetValue(r.keyword.marketCode); });
    column("country", [&form](const KeywordRow &r) { return textCell(form.country(r.keyword.marketCode)); });
    column("store",
           [&form](const KeywordRow &r) { return SheetValue(form.store(storeOfMarketCode(r.keyword.marketCode))); });
    if (!idea) {
        column("rank",
               [](const KeywordRow &r) { return whole(r.rank() ? std::optional<qint64>(*r.rank()) : std::nullopt); });
        column("rank_before", [](const KeywordRow &r) {
            return whole(hasEarlierScan(r) && r.rankBefore() ? std::optional<qint64>(*r.rankBefore()) : std::nullopt);
        });
        // The same reckoning as changeOf for the JSON: place 12 before and 5 now gives 7, so a
        // climb is positive.
        column("change", [](const KeywordRow &r) {
            if (!hasEarlierScan(r) || !r.rank() || !r.rankBefore())
                return SheetValue();
            return SheetValue(qint64(*r.rankBefore() - *r.rank()));
        });
        column("move", [&form](const KeywordRow &r) {
            const std::optional<ERankMove> move = rankMoveOf(r);
            return move ? SheetValue(form.valueName(QStringLiteral("move"), rankMoveFileName(*move))) : SheetValue();
        });
    }
    // Volume and difficulty go through add and not column, because their heads may carry the name
    // of the leading source.
    add(headWithSource(form, QStringLiteral("volume"), data.volumeLabel),
        [](const KeywordRow &r) { return whole(rowVolumeOf(r)); });
    add(headWithSource(form, QStringLiteral("difficulty"), data.difficultyLabel),
        [](const KeywordRow &r) { return whole(rowDifficultyOf(r)); });
    // The label of a verdict differs between an idea and a store app, so the group is settled here
    // and copied into the cell's function.
    const QString verdictGroup = idea ? QStringLiteral("ideaVerdict") : QStringLiteral("verdict");
    column("verdict", [&form, verdictGroup](const KeywordRow &r) {
        return SheetValue(form.valueName(verdictGroup, enumName(r.verdict)));
    });
    if (idea) {
        column("in_titles", [](const KeywordRow &r) { return whole(leadersTitledWith(r)); });
        column("entry_floor", [store](const KeywordRow &r) { return whole(leadersEntryFloor(r, store)); });
    } else {
        column("listing", [&form](const KeywordRow &r) {
            return SheetValue(form.valueName(QStringLiteral("listing"), enumName(r.spot)));
        });
    }
    column("favorite", [truth](const KeywordRow &r) { return truth(r.keyword.favorite); });
    column("brand", [truth](const KeywordRow &r) { return truth(r.keyword.brand); });
    column("proof", [&form](const KeywordRow &r) {
        return SheetValue(form.valueName(QStringLiteral("proof"), r.keyword.proof));
    });
    column("hidden", [truth](const KeywordRow &r) { return truth(r.keyword.muted); });
    column("note", [](const KeywordRow &r) { return textCell(r.keyword.note); });
    column("meaning", [](const KeywordRow &r) { return textCell(r.keyword.meaning.value_or(QString())); });
    if (form.machineExtras)
        column("meaning_language",
               [](const KeywordRow &r) { return textCell(r.keyword.meaningLang.value_or(QString())); });
    // Taken in UTC as dayKeyOfMoment does, so the sheet and the JSON give the same day. An unset
    // moment leaves the cell empty.
    column("added", [](const KeywordRow &r) {
        return r.keyword.since.isValid() ? SheetValue(r.keyword.since.toUTC().date()) : SheetValue();
    });
    column("scanned", [](const KeywordRow &r) { return dayCell(r.day()); });
    column("results",
           [](const KeywordRow &r) { return whole(r.day() ? std::optional<qint64>(r.answerSize) : std::nullopt); });
    // One column for each followed rival, so the width of the sheet depends on the data and not
    // only on the form.
    if (!idea)
        for (const AppCard &rival : data.competitors) {
            const QString id = rival.id;
            add(form.rankHeader(rival), [id](const KeywordRow &r) { return whole(rivalPlaceOf(r, id)); });
        }
    for (const ExtraNumberColumn &extra : data.extraColumns) {
        const bool volume = extra.kind == NumberKind::volume;
        const QString key = volume ? QStringLiteral("volume") : QStringLiteral("difficulty");
        // The machine head joins the number's kind and the source's id, as in "volume:ours". Its
        // headerWithSource would drop the source and give a second column named "volume".
        const QString head = form.machineExtras ? key + QLatin1Char(':') + extra.sourceId
                                                : form.headerWithSource(form.header(key), extra.sourceName);
        add(head, [extra](const KeywordRow &r) { return whole(sourceNumberOf(r, extra)); });
    }

    sheet.rows.reserve(data.entries.size());
    for (const KeywordWithHistory &entry : data.entries) {
        Row row;
        row.reserve(cells.size());
        for (const auto &cell : cells)
            row.push_back(cell(entry.row));
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

SheetTable historySheet(const KeywordExportData &data, const ExportColumn &form)
{
    SheetTable sheet;
    sheet.name = form.historySheet;
    sheet.heads = historySheetHeads(data, form);
    sheet.rows.reserve(historyRowCount(data));
    // The cells lie in a buffer that the next row overwrites, so each row is copied out here.
    forEachHistoryRow(data, form, [&sheet](const SheetValue *cells, qsizetype count) {
        sheet.rows.emplace_back(cells, cells + count);
    });
    return sheet;
}

} // namespace

// Order and conditions have to mirror the cells of forEachHistoryDay, as nothing else ties a head
// to its cell. A store app has seven heads in the machine form and six in the display form; an
// idea has one fewer in each.
QStringList historySheetHeads(const KeywordExportData &data, const ExportColumn &form)
{
    QStringList heads;
    heads << form.historyHeader(QStringLiteral("keyword"));
    if (form.machineExtras)
        heads << form.historyHeader(QStringLiteral("market"));
    heads << form.historyHeader(QStringLiteral("country")) << form.historyHeader(QStringLiteral("day"));
    if (data.app.kind != EAppKind::idea)
        heads << form.historyHeader(QStringLiteral("rank"));
    heads << headWithSource(form, QStringLiteral("volume"), data.volumeLabel)
          << headWithSource(form, QStringLiteral("difficulty"), data.difficultyLabel);
    return heads;
}

// Counts days without the line of heads: three keywords with 30, 0 and 12 days give 42. A caller
// that needs the heads' line counted adds 1.
size_t historyRowCount(const KeywordExportData &data)
{
    size_t days = 0;
    for (const KeywordWithHistory &entry : data.entries)
        days += entry.history.size();
    return days;
}

// Walks the entries in order, calling lead once for a keyword and then day for each of its days;
// an entry with no history calls neither. The cells point into two local arrays that are filled
// again for the next call, so a callback has to use or copy them before it returns.
void forEachHistoryDay(const KeywordExportData &data, const ExportColumn &form,
                       const std::function<void(const SheetValue *cells, qsizetype count)> &lead,
                       const std::function<void(const SheetValue *cells, qsizetype count)> &day)
{
    const bool idea = data.app.kind == EAppKind::idea;
    // Sized for the fullest case: keyword, market and country here, then day, rank, volume and
    // difficulty below. A further history column needs more room here and in forEachHistoryRow,
    // and a head in historySheetHeads.
    std::array<SheetValue, 3> leading;
    std::array<SheetValue, 4> ofDay;
    for (const KeywordWithHistory &entry : data.entries) {
        if (entry.history.empty())
            continue;
        const DBKeywordItem &keyword = entry.row.keyword;
        qsizetype leadCount = 0;
        leading[leadCount++] = keyword.phrase;
        if (form.machineExtras)
            leading[leadCount++] = keyword.marketCode;
        leading[leadCount++] = textCell(form.country(keyword.marketCode));
        lead(leading.data(), leadCount);
        for (const KeywordHistoryDay &point : entry.history) {
            qsizetype count = 0;
            const QDate date = dayOfKey(point.day);
            ofDay[count++] = date.isValid() ? SheetValue(date) : SheetValue(point.day);
            if (!idea)
                ofDay[count++] = whole(point.rank ? std::optional<qint64>(*point.rank) : std::nullopt);
            ofDay[count++] = whole(point.volume ? std::optional<qint64>(*point.volume) : std::nullopt);
            ofDay[count++] = whole(point.difficulty ? std::optional<qint64>(*point.difficulty) : std::nullopt);
            day(ofDay.data(), count);
        }
    }
}

// Joins the two halves into full rows. A keyword's lead stays at the front of the buffer while
// each day overwrites only the cells behind it: in the machine form leadCount is 3, so a day's
// cells begin at index 3 and a store app's row has 7.
void forEachHistoryRow(const KeywordExportData &data, const ExportColumn &form,
                       const std::function<void(const SheetValue *cells, qsizetype count)> &take)
{
    std::array<SheetValue, 7> row;
    qsizetype leadCount = 0;
    forEachHistoryDay(
        data, form,
        [&](const SheetValue *cells, qsizetype count) {
            std::copy(cells, cells + count, row.begin());
            leadCount = count;
        },
        [&](const SheetValue *cells, qsizetype count) {
            std::copy(cells, cells + count, row.begin() + leadCount);
            take(row.data(), leadCount + count);
        });
}

SheetTable keywordExportKeywords(const KeywordExportData &data, const ExportColumn &form)
{
    return keywordsSheet(data, form);
}

// Built at the first call and shared by reference from then on; the language makes that first
// building sound even when several threads ask at once. None of its functions reads the
// translations, so the heads are the same in any interface language.
const ExportColumn &machineExportColumn()
{
    static const ExportColumn form = [] {
        ExportColumn machine;
        machine.header = [](const QString &key) { return key; };
        machine.valueName = [](const QString &, const QString &name) { return name; };
        machine.rankHeader = [](const AppCard &rival) { return QStringLiteral("rival:") + rival.id; };
        machine.truth = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        machine.historyHeader = [](const QString &key) { return key; };
        // The source is not named in a machine head: "volume" is "volume" whoever said it.
        machine.headerWithSource = [](const QString &header, const QString &) { return header; };
        machine.country = [](const QString &code) {
            const std::optional<Market> market = marketByCode(code);
            return market ? market->country : code;
        };
        machine.store = [](EStore store) { return enumName(store); };
        machine.keywordsSheet = QStringLiteral("keywords");
        machine.historySheet = QStringLiteral("history");
        machine.machineExtras = true;
        return machine;
    }();
    return form;
}

// Built anew at each call. The sheet names are read from the translations right here, while heads
// and words are looked up when the functions run, so a form should be used at once and not kept
// across a change of language.
ExportColumn displayExportColumn()
{
    ExportColumn display;
    display.header = displayHeader;
    display.valueName = displayValueName;
    display.rankHeader = [](const AppCard &rival) {
        return texts::currentTranslations().exchange().columns().rival({.app = rival.name});
    };
    display.truth = [](bool value) {
        return textOf(value ? QStringLiteral("exchange.yes") : QStringLiteral("exchange.no"));
    };
    display.historyHeader = displayHeader;
    display.headerWithSource = [](const QString &header, const QString &source) {
        // A source with an empty name adds nothing, so the head stays plain.
        if (source.isEmpty())
            return header;
        return texts::currentTranslations().exchange().columns().ledBy({.column = header, .source = source});
    };
    display.country = [](const QString &code) { return marketByCode(code) ? countryDisplayName(code) : code; };
    display.store = [](EStore store) { return storeDisplayName(store); };
    display.keywordsSheet = textOf(QStringLiteral("exchange.sheets.keywords"));
    display.historySheet = textOf(QStringLiteral("exchange.sheets.history"));
    return display;
}

KeywordExportTable keywordExportTable(const KeywordExportData &data, const ExportColumn &form)
{
    return {keywordsSheet(data, form), historySheet(data, form)};
}

namespace {

// The document without its keyword objects: "keywords" an empty list, last.
nlohmann::ordered_json documentFrame(const KeywordExportData &data, bool withHistory, const QDateTime &exportedAt)
{
    nlohmann::ordered_json document;
    document["format"] = "quorvel-export";
    document["version"] = 1;
    document["exportedAt"] = exportedAt.toUTC().toString(Qt::ISODate).toStdString();
    nlohmann::ordered_json app;
    app["id"] = data.app.id.toStdString();
    app["name"] = data.app.name.toStdString();
    app["kind"] = enumName(data.app.kind).toStdString();
    app["store"] = enumName(data.app.store).toStdString();
    app["storeId"] =
        data.app.storeId ? nlohmann::ordered_json(data.app.storeId->toStdString()) : nlohmann::ordered_json();
    // Made an array before the loop, so an app without markets gives an empty list and not null.
    app["markets"] = nlohmann::ordered_json::array();
    for (const QString &market : data.app.markets)
        app["markets"].push_back(market.toStdString());
    document["app"] = std::move(app);
    document["history"] = withHistory;
    // No member may follow this one: keywordExportDocumentText cuts the last four characters of
    // the dump, taking them for the empty list, a line break and the closing brace.
    document["keywords"] = nlohmann::ordered_json::array();
    return document;
}

void appendWhole(QByteArray &out, const std::optional<int> &value)
{
    if (!value) {
        out += "null";
        return;
    }
    // An int of 32 bits takes at most 11 characters with its sign, so to_chars has room enough.
    char digits[16];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), *value);
    out.append(digits, written.ptr - digits);
}

// A JSON string as dump writes it: plain ASCII as it is, anything else through the dump.
void appendJsonText(QByteArray &out, const QString &text)
{
    // One character outside this range, or a quote or backslash, sends the whole text through the
    // dump, which escapes it where needed. An empty text counts as plain and comes out as two
    // quotes.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    if (!plain) {
        out += QByteArray::fromStdString(nlohmann::ordered_json(text.toStdString()).dump());
        return;
    }
    out += '"';
    const qsizetype start = out.size();
    // Grown once and filled in place. One byte for each character is right because the test above
    // let only ASCII through.
    out.resize(start + text.size());
    char *into = out.data() + start;
    for (const QChar c : text)
        *into++ = char(c.unicode());
    out += '"';
}

// The history's list as dump(2) writes it at a keyword object's place in the document.
void appendHistoryText(QByteArray &out, const std::vector<KeywordHistoryDay> &history, bool idea)
{
    // Needs at least one day, as dump writes an empty list as [] on one line; the caller leaves
    // that case to the dump. The spaces follow the depth in the document: "history" stands at 6, a
    // day's object at 8 and its members at 10.
    out += "[\n";
    for (size_t i = 0; i < history.size(); ++i) {
        const KeywordHistoryDay &day = history[i];
        out += "        {\n          \"day\": ";
        appendJsonText(out, day.day);
        if (!idea) {
            out += ",\n          \"rank\": ";
            appendWhole(out, day.rank);
        }
        out += ",\n          \"volume\": ";
        appendWhole(out, day.volume);
        out += ",\n          \"difficulty\": ";
        appendWhole(out, day.difficulty);
        out += i + 1 < history.size() ? "\n        },\n" : "\n        }\n";
    }
    out += "      ]";
}

} // namespace

// Holds the whole document as one JSON value, history included. Its dump with an indent of two is
// the text that keywordExportDocumentText has to equal.
nlohmann::ordered_json keywordExportDocument(const KeywordExportData &data, bool withHistory,
                                             const QDateTime &exportedAt)
{
    nlohmann::ordered_json document = documentFrame(data, withHistory, exportedAt);
    document["keywords"] = exportKeywordsJson(data, withHistory);
    return document;
}

// Gives the text without ever holding the whole document as JSON values: one keyword's object
// exists at a time, and the days go straight into the bytes. It opens the empty list at the end of
// the frame, writes the objects into it and closes list and document again.
QByteArray keywordExportDocumentText(const KeywordExportData &data, bool withHistory, const QDateTime &exportedAt)
{
    QByteArray out = QByteArray::fromStdString(documentFrame(data, withHistory, exportedAt).dump(2));
    // With no entries the frame's own [] is already the right text; going on would write a list
    // broken over two lines.
    if (data.entries.empty())
        return out;
    // The frame ends with the empty list: `"keywords": []` and the document's brace.
    const QByteArray emptyEnd = "[]\n}";
    out.chop(emptyEnd.size());
    out += "[\n";
    const bool idea = data.app.kind == EAppKind::idea;
    for (size_t i = 0; i < data.entries.size(); ++i) {
        const KeywordWithHistory &entry = data.entries[i];
        // Dumped alone with an empty history, then moved in by the list's indent; a dumped
        // text holds no line break but those between its members.
        QByteArray object =
            QByteArray::fromStdString(exportKeywordJson(data, KeywordWithHistory{entry.row, {}}, withHistory).dump(2));
        // The object was dumped as if it stood at the left edge. Four more spaces after each line
        // break, and four before its first line, bring it to its depth, so a member at 2 moves to
        // 6.
        object.replace('\n', "\n    ");
        out += "    ";
        if (withHistory && !entry.history.empty()) {
            // After the shift, the object ends in these 8 characters. They are cut, the days
            // written in their place and the brace put back. This has to come after the replace,
            // which gave the brace its four spaces; an entry without days keeps its dumped [].
            const QByteArray emptyHistory = "[]\n    }";
            object.chop(emptyHistory.size());
            out += object;
            appendHistoryText(out, entry.history, idea);
            out += "\n    }";
        } else {
            out += object;
        }
        out += i + 1 < data.entries.size() ? ",\n" : "\n";
    }
    out += "  ]\n}";
    return out;
}

} // namespace quorvel
