#include "app/keywords/export/keyword_import.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/keyword_file_text.h"
#include "app/keywords/ops/keyword_adding.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translation_table.h"
#include "app/texts/translations.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The heads of our machine form that carry marks; with them a table is an export of ours.
const QStringList exportMarkHeads = {QStringLiteral("keyword"),  QStringLiteral("market"),
                                     QStringLiteral("favorite"), QStringLiteral("brand"),
                                     QStringLiteral("hidden"),   QStringLiteral("note"),
                                     QStringLiteral("meaning"),  QStringLiteral("meaning_language")};

QString headKey(const QString &cell)
{
    return cell.trimmed().toLower();
}

void addEnglishAndRussian(const char *key, QSet<QString> &into)
{
    for (const texts::AppLocale locale : texts::appLocales) {
        const auto table = texts::makeTranslationTable(locale);
        const auto entry = table->translationByKey(key);
        if (entry.isText())
            into.insert(headKey(entry.text()));
    }
}

const QSet<QString> &phraseHeads()
{
    static const QSet<QString> heads = [] {
        QSet<QString> set{QStringLiteral("keyword"), QStringLiteral("keywords"), QStringLiteral("phrase"),
                          QStringLiteral("phrases"), QStringLiteral("query"),    QStringLiteral("search term"),
                          QStringLiteral("term"),    QStringLiteral("ключ"),     QStringLiteral("ключи"),
                          QStringLiteral("фраза"),   QStringLiteral("запрос")};
        addEnglishAndRussian("exchange.columns.keyword", set);
        addEnglishAndRussian("exchange.import.phrasesColumn", set);
        return set;
    }();
    return heads;
}

const QSet<QString> &countryHeads()
{
    static const QSet<QString> heads = [] {
        QSet<QString> set{QStringLiteral("country"), QStringLiteral("countries"), QStringLiteral("market"),
                          QStringLiteral("region"),  QStringLiteral("страна"),    QStringLiteral("рынок")};
        addEnglishAndRussian("exchange.columns.country", set);
        addEnglishAndRussian("exchange.columns.market", set);
        return set;
    }();
    return heads;
}

// Lower-cased country names in English and Russian, and the country codes themselves.
const QHash<QString, QString> &countriesByName()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> byName;
        QSet<QString> countries;
        for (const EStore store : enumMembers<EStore>())
            for (const Market &market : marketsOfStore(store))
                countries.insert(market.country.toLower());
        for (const texts::AppLocale locale : texts::appLocales) {
            const auto table = texts::makeTranslationTable(locale);
            for (const QString &country : countries) {
                const auto entry = table->translationByKey(QStringLiteral("countries.") + country);
                if (entry.isText())
                    byName.insert(entry.text().trimmed().toLower(), country);
            }
        }
        for (const QString &country : countries)
            byName.insert(country, country);
        return byName;
    }();
    return names;
}

// A cell a spreadsheet would have run is written with a leading "'": taken off again.
QString unguarded(const QString &cell)
{
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (cell.size() >= 2 && cell.front() == QLatin1Char('\'') && formulaStarts.contains(cell[1]))
        return cell.mid(1);
    return cell;
}

std::optional<int> columnOf(const QStringList &heads, const QSet<QString> &names)
{
    for (int i = 0; i < heads.size(); ++i)
        if (names.contains(headKey(heads[i])))
            return i;
    return std::nullopt;
}

ParsedKeywordFile tableFile(std::vector<QStringList> lines)
{
    ParsedKeywordFile file;
    if (lines.empty())
        throw KeywordFileException(EKeywordFileTrouble::empty);
    const QStringList &first = lines.front();
    const std::optional<int> phraseColumn = columnOf(first, phraseHeads());
    if (phraseColumn) {
        file.heads = first;
        lines.erase(lines.begin());
        file.phraseColumn = *phraseColumn;
        QStringList keys;
        for (const QString &head : file.heads)
            keys << headKey(head);
        file.fromExport = std::all_of(exportMarkHeads.begin(), exportMarkHeads.end(),
                                      [&](const QString &head) { return keys.contains(head); });
        // Our export names the market itself; a country alone is the fallback.
        const qsizetype market = keys.indexOf(QStringLiteral("market"));
        file.countryColumn =
            market >= 0 && file.fromExport ? std::optional<int>(int(market)) : columnOf(file.heads, countryHeads());
    } else if (first.size() >= 2 && countryOfCell(first[1])) {
        file.countryColumn = 1;
    }
    if (lines.empty())
        throw KeywordFileException(EKeywordFileTrouble::empty);
    file.lines = std::move(lines);
    return file;
}

QString jsonText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QString jsonTruth(const Json &value)
{
    return value.is_boolean() && value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
}

ParsedKeywordFile jsonFile(const QString &text)
{
    Json json;
    try {
        json = Json::parse(text.toStdString());
    } catch (const Json::parse_error &) {
        throw KeywordFileException(EKeywordFileTrouble::json);
    }
    std::vector<QStringList> lines;
    if (json.is_array()) {
        lines.push_back({QStringLiteral("keyword")});
        for (const Json &item : json) {
            if (!item.is_string())
                throw KeywordFileException(EKeywordFileTrouble::json);
            lines.push_back({jsonText(item)});
        }
    } else if (json.is_object() && json.value("format", Json()) == "quorvel-export" &&
               json.value("version", Json()) == 1 && json.contains("keywords") && json["keywords"].is_array()) {
        lines.push_back(exportMarkHeads);
        for (const Json &item : json["keywords"]) {
            if (!item.is_object())
                throw KeywordFileException(EKeywordFileTrouble::json);
            lines.push_back({jsonText(item.value("keyword", Json())), jsonText(item.value("market", Json())),
                             jsonTruth(item.value("favorite", Json())), jsonTruth(item.value("brand", Json())),
                             jsonTruth(item.value("hidden", Json())), jsonText(item.value("note", Json())),
                             jsonText(item.value("meaning", Json())), jsonText(item.value("meaningLanguage", Json()))});
        }
    } else {
        throw KeywordFileException(EKeywordFileTrouble::json);
    }
    if (lines.size() < 2)
        throw KeywordFileException(EKeywordFileTrouble::empty);
    return tableFile(std::move(lines));
}

std::optional<QString> optionalCell(const QStringList &cells, qsizetype column)
{
    if (column < 0 || column >= cells.size() || cells[column].isEmpty())
        return std::nullopt;
    return unguarded(cells[column]);
}

} // namespace

QString ParsedKeywordFile::columnName(int column) const
{
    if (column < heads.size() && !heads[column].trimmed().isEmpty())
        return heads[column].trimmed();
    const QString first = lines.empty() || column >= lines.front().size() ? QString() : lines.front()[column].left(40);
    return QStringLiteral("%1 · %2").arg(column + 1).arg(first);
}

std::vector<ImportedLine> ParsedKeywordFile::importedLines() const
{
    QStringList keys;
    for (const QString &head : heads)
        keys << headKey(head);
    const auto column = [&keys](const char *name) { return keys.indexOf(QLatin1String(name)); };
    const qsizetype favorite = column("favorite");
    const qsizetype brand = column("brand");
    const qsizetype hidden = column("hidden");
    const qsizetype note = column("note");
    const qsizetype meaning = column("meaning");
    const qsizetype language = column("meaning_language");
    const auto truth = [](const QStringList &cells, qsizetype at) {
        return at >= 0 && at < cells.size() && cells[at].trimmed().toLower() == QLatin1String("true");
    };
    std::vector<ImportedLine> imported;
    imported.reserve(lines.size());
    for (const QStringList &cells : lines) {
        ImportedLine line;
        line.phrase = phraseColumn < cells.size() ? unguarded(cells[phraseColumn]) : QString();
        if (countryColumn && *countryColumn < cells.size())
            line.country = cells[*countryColumn].trimmed();
        if (fromExport) {
            ImportedMarks marks;
            marks.favorite = truth(cells, favorite);
            marks.brand = truth(cells, brand);
            marks.hidden = truth(cells, hidden);
            marks.note = optionalCell(cells, note).value_or(QString());
            marks.meaning = optionalCell(cells, meaning);
            marks.meaningLanguage = optionalCell(cells, language);
            line.marks = marks;
        }
        imported.push_back(std::move(line));
    }
    return imported;
}

ParsedKeywordFile parseKeywordText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw KeywordFileException(EKeywordFileTrouble::empty);
    if (trimmed.front() == QLatin1Char('{') || trimmed.front() == QLatin1Char('['))
        return jsonFile(trimmed);
    return tableFile(delimitedTableLines(text, tableSeparatorOf(text)));
}

ParsedKeywordFile parseKeywordBytes(const QByteArray &bytes)
{
    return parseKeywordText(keywordFileText(bytes));
}

ParsedKeywordFile parseKeywordFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(file.errorString(), path);
    return parseKeywordBytes(file.readAll());
}

std::optional<QString> countryOfCell(const QString &cell)
{
    const QString key = cell.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    if (const auto found = countriesByName().constFind(key); found != countriesByName().constEnd())
        return *found;
    if (const std::optional<Market> market = marketByCode(key))
        return market->country.toLower();
    return std::nullopt;
}

KeywordImportPlan planKeywordImport(const ParsedKeywordFile &file, const TrackedApp &app,
                                    const QStringList &chosenMarkets)
{
    KeywordImportPlan plan;
    plan.fromExport = file.fromExport;
    std::map<QString, QSet<QString>> seen;
    const auto place = [&](const QString &market, ImportedLine line) {
        if (seen[market].contains(line.phrase))
            return;
        seen[market].insert(line.phrase);
        plan.byMarket[market].push_back(std::move(line));
    };
    for (ImportedLine line : file.importedLines()) {
        ++plan.lines;
        line.phrase = normalisedPhrase(line.phrase);
        if (line.phrase.isEmpty() || line.phrase.toUcs4().size() > keywordPhraseMaxLength) {
            ++plan.invalid;
            continue;
        }
        if (!chosenMarkets.isEmpty()) {
            for (const QString &market : chosenMarkets)
                place(market, line);
            continue;
        }
        // A market code of the app's own store goes there as it is.
        const QString cell = line.country.toLower();
        if (app.markets.contains(cell)) {
            place(cell, std::move(line));
            continue;
        }
        const std::optional<QString> country = countryOfCell(line.country);
        if (!country) {
            ++plan.noCountry;
            continue;
        }
        const std::optional<Market> market = marketCodeFor(app.store, *country);
        if (!market || !app.markets.contains(market->code)) {
            ++plan.untracked[*country];
            continue;
        }
        place(market->code, std::move(line));
    }
    return plan;
}

QCoro::Task<KeywordImportOutcome> importKeywordPlan(KeywordsStore &keywords, TrackedApp app, KeywordImportPlan plan)
{
    auto loading = keywords.loadAppKeywords(app.id);
    const std::vector<TrackedKeyword> present = co_await loading;
    QSet<QString> tracked;
    for (const TrackedKeyword &keyword : present)
        tracked.insert(phraseMarketKey(keyword.phrase, keyword.marketCode));

    KeywordImportOutcome outcome;
    std::vector<TrackedKeyword> rows;
    for (const auto &[market, lines] : plan.byMarket) {
        for (const ImportedLine &line : lines) {
            if (tracked.contains(phraseMarketKey(line.phrase, market))) {
                ++outcome.existing;
                continue;
            }
            std::vector<TrackedKeyword> made = phraseKeywordRows(app.id, {line.phrase}, {market});
            for (TrackedKeyword &keyword : made) {
                if (line.marks) {
                    keyword.favorite = line.marks->favorite;
                    keyword.brand = line.marks->brand;
                    keyword.muted = line.marks->hidden;
                    keyword.note = line.marks->note;
                    keyword.meaning = line.marks->meaning;
                    keyword.meaningLang = line.marks->meaning ? line.marks->meaningLanguage : std::nullopt;
                }
                rows.push_back(std::move(keyword));
            }
        }
    }
    if (!rows.empty()) {
        auto adding = keywords.addKeywordRows(std::move(rows));
        outcome.added = co_await adding;
    }
    co_return outcome;
}

} // namespace quorvel
