/*
 * Turns keyword rows into the tab-separated text of an app's keyword table. keywordTableColumns
 * builds an ordered list that pairs each key and translated label with a function making a cell
 * from a row; keywordRowsAsTsv uses the list for the header and again for each row, and
 * tsvCellText writes every cell. The helpers at the top also mark whether a cell is a number,
 * which later decides whether the formula guard applies. Labels are translated when the columns
 * are built, but words such as yes and no when a cell is made, so a list should not be kept across
 * a change of language.
 */
#include "app/keywords/ops/keyword_table_text.h"

#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/builtin_numbers.h"
#include "app/keywords/numbers/keyword_row_facts.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QLocale>

#include <cmath>

namespace quorvel {

namespace {

// A key without a text comes back as it is, so a gap in the translations shows as "exchange.yes"
// and not as an empty cell.
QString textOf(const QString &key)
{
    const auto entry = texts::currentTranslations().translationByKey(QStringView(key));
    return entry.isText() ? entry.text() : key;
}

KeywordTableCell text(const QString &value)
{
    return {value, false};
}

// An absent value gives an empty cell that is still marked as a number, while 0 is written as "0".
// QString::number adds no group separators, so 12500 stays "12500".
KeywordTableCell number(std::optional<qint64> value)
{
    return {value ? QString::number(*value) : QString(), true};
}

KeywordTableCell yesNo(bool value)
{
    return text(textOf(value ? QStringLiteral("exchange.yes") : QStringLiteral("exchange.no")));
}

// Places count from 1: the store id at index 0 has place 1. A row never scanned and a rival
// missing from the ranking both give none, so the two look alike in the table.
std::optional<qint64> rivalPlace(const KeywordRow &row, const QString &storeId)
{
    if (!row.day())
        return std::nullopt;
    const qsizetype index = row.ranking().indexOf(storeId);
    if (index < 0)
        return std::nullopt;
    return qint64(index + 1);
}

// The id "ours" stands for the row's built-in numbers, which are kept outside numbersBySource. A
// source with no entry for this row gives none, which ends up as an empty cell.
std::optional<qint64> sourceNumber(const KeywordRow &row, const ExtraNumberColumn &column)
{
    if (column.sourceId == QLatin1String("ours"))
        return column.kind == NumberKind::volume ? row.builtIn.volume : row.builtIn.difficulty;
    const auto found = row.numbersBySource.find(column.sourceId);
    if (found == row.numbersBySource.end())
        return std::nullopt;
    return column.kind == NumberKind::volume ? found->second.volume : found->second.difficulty;
}

QString ledLabel(const QString &column, const std::optional<QString> &source)
{
    if (!source)
        return column;
    return texts::currentTranslations().exchange().columns().ledBy({.column = column, .source = *source});
}

QString columnLabel(const char *key)
{
    return textOf(QStringLiteral("exchange.columns.") + QLatin1String(key));
}

} // namespace

// The cell functions capture what they need by value (the idea flag, the store, a rival's id, the
// extra column), so the returned columns stay usable after the context is gone.
std::vector<KeywordTableColumn> keywordTableColumns(const KeywordTableContext &context)
{
    const bool idea = context.app.kind == EAppKind::idea;
    const EStore store = context.app.store;
    const auto &columnTexts = texts::currentTranslations().exchange().columns();
    std::vector<KeywordTableColumn> columns;
    // The column key and the label key are passed apart because they can differ in spelling:
    // "rank_before" takes its label from "exchange.columns.rankBefore".
    const auto add = [&](const char *key, const char *labelKey,
                         std::function<KeywordTableCell(const KeywordRow &)> cell) {
        columns.push_back({QString::fromLatin1(key), columnLabel(labelKey), std::move(cell)});
    };
    add("keyword", "keyword", [](const KeywordRow &r) { return text(r.keyword.phrase); });
    // A code the market tables do not know is shown as it stands, so the row can still be told
    // apart.
    add("country", "country", [](const KeywordRow &r) {
        return text(marketByCode(r.keyword.marketCode) ? countryDisplayName(r.keyword.marketCode)
                                                       : r.keyword.marketCode);
    });
    add("store", "store",
        [](const KeywordRow &r) { return text(storeDisplayName(storeOfMarketCode(r.keyword.marketCode))); });
    if (!idea) {
        add("rank", "rank",
            [](const KeywordRow &r) { return number(r.rank() ? std::optional<qint64>(*r.rank()) : std::nullopt); });
        // The earlier rank is written only when there was an earlier scan; otherwise the cell is
        // empty, as it is for an app that was not ranked then.
        add("rank_before", "rankBefore", [](const KeywordRow &r) {
            return number(hasEarlierScan(r) && r.rankBefore() ? std::optional<qint64>(*r.rankBefore()) : std::nullopt);
        });
        add("change", "change", [](const KeywordRow &r) {
            if (!hasEarlierScan(r) || !r.rank() || !r.rankBefore())
                return number(std::nullopt);
            // Before minus now, since a smaller rank is better: from 12 to 5 gives 7, from 5 to 12
            // gives -7.
            return number(qint64(*r.rankBefore() - *r.rank()));
        });
        add("move", "move", [](const KeywordRow &r) {
            const std::optional<ERankMove> move = rankMoveOf(r);
            return text(move ? textOf(QStringLiteral("exchange.moves.") + enumName(*move)) : QString());
        });
    }
    // These two columns bypass `add` because their labels are not plain lookups: ledLabel puts the
    // chosen source into them when there is one.
    columns.push_back({QStringLiteral("volume"), ledLabel(columnLabel("volume"), context.volumeSourceLabel),
                       [](const KeywordRow &r) { return number(rowVolumeOf(r)); }});
    columns.push_back({QStringLiteral("difficulty"), ledLabel(columnLabel("difficulty"), context.difficultySourceLabel),
                       [](const KeywordRow &r) { return number(rowDifficultyOf(r)); }});
    add("verdict", "verdict", [idea](const KeywordRow &r) { return text(verdictIconAndLabel(r.verdict, idea).label); });
    if (idea) {
        add("in_titles", "inTitles", [](const KeywordRow &r) { return number(leadersTitledWith(r)); });
        add("entry_floor", "entryFloor", [store](const KeywordRow &r) { return number(leadersEntryFloor(r, store)); });
    } else {
        add("listing", "listing",
            [](const KeywordRow &r) { return text(textOf(QStringLiteral("exchange.listing.") + enumName(r.spot))); });
    }
    add("favorite", "favorite", [](const KeywordRow &r) { return yesNo(r.keyword.favorite); });
    add("brand", "brand", [](const KeywordRow &r) { return yesNo(r.keyword.brand); });
    // Whether the store's search box suggests the phrase: yes, no, or not asked yet.
    add("proof", "proof", [](const KeywordRow &r) {
        // The unchecked state is tested first, as it would otherwise fall through to "no"; after
        // it, whatever is not confirmed counts as "no".
        if (r.keyword.proof == enumName(EKeywordProof::unchecked))
            return text(textOf(QStringLiteral("keywords.proof.unchecked")));
        return yesNo(r.keyword.proof == enumName(EKeywordProof::confirmed));
    });
    add("hidden", "hidden", [](const KeywordRow &r) { return yesNo(r.keyword.muted); });
    add("note", "note", [](const KeywordRow &r) { return text(r.keyword.note); });
    add("meaning", "meaning", [](const KeywordRow &r) { return text(r.keyword.meaning.value_or(QString())); });
    add("added", "added", [](const KeywordRow &r) {
        // The moment is moved to local time before its date is taken, so one at 23:30 UTC shows
        // the next day for a user at UTC+2.
        return text(r.keyword.since.isValid() ? r.keyword.since.toLocalTime().date().toString(Qt::ISODate) : QString());
    });
    add("scanned", "scanned", [](const KeywordRow &r) { return text(r.day().value_or(QString())); });
    // The size is written only for a scanned row, which keeps "0 results" apart from "not scanned
    // yet", an empty cell.
    add("results", "results",
        [](const KeywordRow &r) { return number(r.day() ? std::optional<qint64>(r.answerSize) : std::nullopt); });
    if (!idea) {
        for (const auto &rival : context.rivals) {
            const QString id = rival.id;
            columns.push_back({QStringLiteral("rival:") + id, columnTexts.rival({.app = rival.name}),
                               [id](const KeywordRow &r) { return number(rivalPlace(r, id)); }});
        }
    }
    for (const auto &extra : context.extraColumns) {
        // One source can have both a volume and a difficulty column; the prefix keeps their keys
        // distinct.
        const bool volume = extra.kind == NumberKind::volume;
        columns.push_back({(volume ? QStringLiteral("volume:") : QStringLiteral("difficulty:")) + extra.sourceId,
                           volume ? columnTexts.sourceVolume({.name = extra.sourceName})
                                  : columnTexts.sourceDifficulty({.name = extra.sourceName}),
                           [extra](const KeywordRow &r) { return number(sourceNumber(r, extra)); }});
    }
    return columns;
}

// The guard runs before the quoting so that its apostrophe lands inside the quotes: the text -5"
// first becomes '-5" and is then written as "'-5""".
QString tsvCellText(const KeywordTableCell &cell)
{
    QString value = cell.text;
    // A spreadsheet runs a text that starts like a formula; the quote keeps it text.
    static const QString formulaStarts = QStringLiteral("=+-@");
    // Number cells are left out, or a change of -7 would be turned into text. The check for an
    // empty value must come before front(), which needs at least one character.
    if (!cell.number && !value.isEmpty() && formulaStarts.contains(value.front()))
        value.prepend(QLatin1Char('\''));
    if (value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n')) ||
        value.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return value;
}

QString keywordRowsAsTsv(const KeywordTableContext &context, const std::vector<KeywordRow> &rows)
{
    if (rows.empty())
        return {};
    // The header and the rows share this one list, which keeps each cell under its own label.
    const auto columns = keywordTableColumns(context);
    QString out;
    const auto writeLine = [&out](const QStringList &cells) {
        out += cells.join(QLatin1Char('\t'));
        out += QStringLiteral("\r\n");
    };
    QStringList header;
    // Labels pass through tsvCellText as text cells do, so a tab or a quote in one cannot shift
    // the header against the rows.
    for (const auto &column : columns)
        header << tsvCellText(text(column.label));
    writeLine(header);
    for (const auto &row : rows) {
        QStringList cells;
        for (const auto &column : columns)
            cells << tsvCellText(column.cell(row));
        writeLine(cells);
    }
    return out;
}

} // namespace quorvel
