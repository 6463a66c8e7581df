/*
 * Turns text, bytes or a file on disk into a table of keyword lines, sorts those lines into an
 * app's markets and stores the phrases the app does not hold yet. Parsing bounds the size, refuses
 * markup, splits the text and finds the phrase and country columns by their heads. Planning
 * normalises the phrase of each line, then places it under its markets, drops it as a repeat or
 * counts why it was left out. Importing takes that plan, skips what is already tracked and adds
 * the rest in one call.
 */
#include "app/keywords/export/keyword_import.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/exchange/keyword_file_text.h"
#include "app/keywords/export/keyword_file_read.h"
#include "app/keywords/export/keyword_text_lines.h"
#include "app/keywords/ops/keyword_adding.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translation_table.h"
#include "app/texts/translations.h"
#include "platform/diagnostics/log.h"

#include <QHash>
#include <QSet>

namespace quorvel {

namespace {

// Applied both to the heads of a file and to the names they are compared with, so " Keyword "
// matches "keyword". A name put into a head set without this form would never match.
QString headKey(const QString &cell)
{
    return cell.trimmed().toLower();
}

// Adds the key's text in each locale of appLocales, so a file exported under another interface
// language is still recognised. A key without a text in some locale adds nothing for it.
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
    // Built on the first call and kept for the life of the process, since loading the translation
    // tables for every file would be wasteful.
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
        // A set, because several stores can have a market in the same country.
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
        // The codes go in after the names, so where a code and a translated name are spelled alike
        // the code wins. It also keeps a country without a translated name reachable by its code.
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
    // Only a quote followed by one of the four starts is dropped: "'=sum" becomes "=sum", while
    // "'tis" and a lone "'" stay as they are.
    if (cell.size() >= 2 && cell.front() == QLatin1Char('\'') && formulaStarts.contains(cell[1]))
        return cell.mid(1);
    return cell;
}

// The leftmost matching head wins when several match; without a match the caller gets nullopt, not
// an index of -1.
std::optional<int> columnOf(const QStringList &heads, const QSet<QString> &names)
{
    for (int i = 0; i < heads.size(); ++i)
        if (names.contains(headKey(heads[i])))
            return i;
    return std::nullopt;
}

// Decides whether the first line is a head row, which it is only when one of its cells is a known
// phrase head. Otherwise that line stays among the data and `heads` stays empty.
ParsedKeywordFile tableFile(std::vector<QStringList> lines)
{
    ParsedKeywordFile file;
    if (lines.empty())
        throw KeywordFileException(EKeywordFileTrouble::empty);
    const QStringList &first = lines.front();
    const std::optional<int> phraseColumn = columnOf(first, phraseHeads());
    if (phraseColumn) {
        // `first` refers into `lines`, so the heads must be copied before the line is erased.
        file.heads = first;
        lines.erase(lines.begin());
        file.phraseColumn = *phraseColumn;
        QStringList keys;
        for (const QString &head : file.heads)
            keys << headKey(head);
        // Every mark head has to be present for the file to count as an export, in any order. Only
        // then are favorite, note, meaning and the other marks read from its lines.
        file.fromExport = std::all_of(exportMarkHeads.begin(), exportMarkHeads.end(),
                                      [&](const QString &head) { return keys.contains(head); });
        // Our export names the market itself; a country alone is the fallback.
        const qsizetype market = keys.indexOf(QStringLiteral("market"));
        file.countryColumn =
            market >= 0 && file.fromExport ? std::optional<int>(int(market)) : columnOf(file.heads, countryHeads());
    } else if (first.size() >= 2 && countryOfCell(first[1])) {
        // With no head row, a second cell that names a country marks the second column as the
        // country column. Only the first line is tried, so a country that first appears further
        // down does not set it.
        file.countryColumn = 1;
    }
    // Checked a second time because a file holding nothing but its head row has just lost its only
    // line.
    if (lines.empty())
        throw KeywordFileException(EKeywordFileTrouble::empty);
    file.lines = std::move(lines);
    return file;
}

// Gives nullopt for a head the file lacks (column -1), for a line shorter than its heads and for
// an empty cell alike.
std::optional<QString> optionalCell(const QStringList &cells, qsizetype column)
{
    if (column < 0 || column >= cells.size() || cells[column].isEmpty())
        return std::nullopt;
    return unguarded(cells[column]);
}

} // namespace

// Names a column by its trimmed head or, when that is missing or blank, by its number counted from
// one and the start of its first cell: column 0 over "garden hose" gives "1 · garden hose". The
// cell is filled in last, so a "%1" inside it is left alone.
QString ParsedKeywordFile::columnName(int column) const
{
    if (column < heads.size() && !heads[column].trimmed().isEmpty())
        return heads[column].trimmed();
    const QString first = lines.empty() || column >= lines.front().size() ? QString() : lines.front()[column].left(40);
    return QStringLiteral("%1 · %2").arg(column + 1).arg(first);
}

namespace {

// Turns the cells of a file's lines into imported lines, its columns found once.
class LineReader
{
public:
    // Keeps a reference to the file, which must outlive the reader. The mark columns are looked up
    // here once; one that is absent stays -1, which the cell readers below treat as no value.
    explicit LineReader(const ParsedKeywordFile &file) : m_file(file)
    {
        QStringList keys;
        for (const QString &head : file.heads)
            keys << headKey(head);
        const auto column = [&keys](const char *name) { return keys.indexOf(QLatin1String(name)); };
        m_favorite = column("favorite");
        m_brand = column("brand");
        m_hidden = column("hidden");
        m_note = column("note");
        m_meaning = column("meaning");
        m_language = column("meaning_language");
    }

    ImportedLine operator()(const QStringList &cells) const
    {
        // Only "true", in any case and with blanks around it, counts as set; "1", "yes" or a
        // missing cell read as false.
        const auto truth = [&cells](qsizetype at) {
            return at >= 0 && at < cells.size() && cells[at].trimmed().toLower() == QLatin1String("true");
        };
        ImportedLine line;
        // A line too short to reach the phrase column gives an empty phrase, which planning then
        // counts as invalid.
        line.phrase = m_file.phraseColumn < cells.size() ? unguarded(cells[m_file.phraseColumn]) : QString();
        if (m_file.countryColumn && *m_file.countryColumn < cells.size())
            line.country = cells[*m_file.countryColumn].trimmed();
        // Without export heads `marks` stays empty, and the import then leaves the new keyword's
        // own defaults untouched instead of overwriting them with false.
        if (m_file.fromExport) {
            ImportedMarks marks;
            marks.favorite = truth(m_favorite);
            marks.brand = truth(m_brand);
            marks.hidden = truth(m_hidden);
            marks.note = optionalCell(cells, m_note).value_or(QString());
            marks.meaning = optionalCell(cells, m_meaning);
            marks.meaningLanguage = optionalCell(cells, m_language);
            line.marks = std::move(marks);
        }
        return line;
    }

private:
    const ParsedKeywordFile &m_file;
    qsizetype m_favorite = -1;
    qsizetype m_brand = -1;
    qsizetype m_hidden = -1;
    qsizetype m_note = -1;
    qsizetype m_meaning = -1;
    qsizetype m_language = -1;
};

// The size of the text in UTF-8, counted without making it.
qint64 utf8Size(const QString &text)
{
    // For example, "ключ" is four units of two bytes, 8 in all, "€" is 3, and an emoji stored as a
    // surrogate pair is 2 + 2 = 4.
    qint64 size = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair is four bytes: two for each half.
        size += unit < 0x80 ? 1 : unit < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return size;
}

// The text read as above, its size already checked.
// An XML document or an HTML page is no table of keywords: its lines would come in as
// phrases. It is refused as it is, its entities never read.
bool isMarkup(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    // Nine characters are enough for the longest opening, "<!doctype". Text that is all blanks
    // leaves an empty view, which matches none of them.
    const QStringView start = QStringView(text).mid(at, 9);
    for (const QLatin1String opening :
         {QLatin1String("<?xml"), QLatin1String("<!doctype"), QLatin1String("<!entity"), QLatin1String("<html")})
        if (start.startsWith(opening, Qt::CaseInsensitive))
            return true;
    return false;
}

ParsedKeywordFile parsedText(const QString &text)
{
    if (isMarkup(text))
        throw KeywordFileException(EKeywordFileTrouble::markup);
    return tableFile(keywordTextLines(text));
}

} // namespace

std::vector<ImportedLine> ParsedKeywordFile::importedLines() const
{
    const LineReader read(*this);
    std::vector<ImportedLine> imported;
    imported.reserve(lines.size());
    for (const QStringList &cells : lines)
        imported.push_back(read(cells));
    return imported;
}

ParsedKeywordFile parseKeywordText(const QString &text)
{
    // Measured in UTF-8 so that text handed over directly meets the same byte limit as a file,
    // before any of it is split into lines.
    if (const qint64 size = utf8Size(text); size > maxKeywordFileBytes)
        throw KeywordFileException(EKeywordFileTrouble::tooLarge, size);
    return parsedText(text);
}

ParsedKeywordFile parseKeywordBytes(const QByteArray &bytes)
{
    if (bytes.size() > maxKeywordFileBytes)
        throw KeywordFileException(EKeywordFileTrouble::tooLarge, bytes.size());
    return parsedText(keywordFileText(bytes));
}

// No size check of its own: readKeywordFileBytes already refuses a file above the limit.
ParsedKeywordFile parseKeywordFile(const QString &path)
{
    // The bytes go as soon as they are text: the file is never held twice.
    const QString text = keywordFileText(readKeywordFileBytes(path));
    return parsedText(text);
}

// Accepts a country's name in a locale of the app, its code or a market code, and returns the
// country's code in lower case. Names and country codes are tried before market codes, so a
// spelling that is both resolves as the former.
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

namespace {

// `release`, the file's own lines when it is given up: each line's cells go once it is
// planned, so that the file and its plan are not held whole together.
KeywordImportPlan plannedLines(const ParsedKeywordFile &file, std::vector<QStringList> *release, const TrackedApp &app,
                               const QStringList &chosenMarkets)
{
    KeywordImportPlan plan;
    plan.fromExport = file.fromExport;
    // Phrases already placed, per market. The first line with a phrase wins with its marks; later
    // repeats in that market are dropped and add to no counter but `lines`. The same phrase may
    // still go to another market.
    std::map<QString, QSet<QString>> seen;
    const auto place = [&](const QString &market, ImportedLine line) {
        if (seen[market].contains(line.phrase))
            return;
        seen[market].insert(line.phrase);
        line.country = QString(); // its market is known now; a large file need not keep the cell
        plan.byMarket[market].push_back(std::move(line));
    };
    const LineReader read(file);
    for (std::size_t at = 0; at < file.lines.size(); ++at) {
        ImportedLine line = read(file.lines[at]);
        // When set, `release` points at the very vector the loop walks. Only the cells are
        // emptied, never the element removed, so the size and the indexes stay valid; `line` was
        // built from them beforehand.
        if (release)
            (*release)[at] = QStringList();
        ++plan.lines;
        // Normalised before the length check and the search for repeats, so two spellings that
        // normalise alike count as one phrase.
        line.phrase = normalisedPhrase(line.phrase);
        // Length is counted in code points, not UTF-16 units, so an emoji made of a surrogate pair
        // counts as one character.
        if (line.phrase.isEmpty() || line.phrase.toUcs4().size() > keywordPhraseMaxLength) {
            ++plan.invalid;
            continue;
        }
        // Chosen markets override whatever country the file gives. Each takes its own copy of the
        // line, so one line with three chosen markets can become three keywords.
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
        // A known country can still have no market in the app's store, or one the app does not
        // follow. Both are counted under the country: two such lines for "fr" leave
        // untracked["fr"] at 2.
        const std::optional<Market> market = marketCodeFor(app.store, *country);
        if (!market || !app.markets.contains(market->code)) {
            ++plan.untracked[*country];
            continue;
        }
        place(market->code, std::move(line));
    }
    if (release)
        *release = {};
    return plan;
}

} // namespace

KeywordImportPlan planKeywordImport(const ParsedKeywordFile &file, const TrackedApp &app,
                                    const QStringList &chosenMarkets)
{
    return plannedLines(file, nullptr, app, chosenMarkets);
}

// Consumes the file: its `lines` are empty afterwards, while its heads and columns remain.
KeywordImportPlan planKeywordImport(ParsedKeywordFile &&file, const TrackedApp &app, const QStringList &chosenMarkets)
{
    return plannedLines(file, &file.lines, app, chosenMarkets);
}

namespace {

// The app and the plan are taken by value, so they live in the coroutine's frame across its
// suspensions. `keywords` is a reference and must outlive the task.
QCoro::Task<KeywordImportOutcome> addPlannedKeywords(KeywordsStore &keywords, TrackedApp app, KeywordImportPlan plan)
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
            // `tracked` need not grow as rows are made, because the plan holds a phrase at most
            // once per market.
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
                    // A language is kept only together with a meaning; a line with a language but
                    // an empty meaning stores neither.
                    keyword.meaningLang = line.marks->meaning ? line.marks->meaningLanguage : std::nullopt;
                }
                rows.push_back(std::move(keyword));
            }
        }
    }
    // When every phrase is already tracked nothing is written, and the outcome carries just the
    // count of existing ones.
    if (!rows.empty()) {
        auto adding = keywords.addKeywordRows(std::move(rows));
        outcome.added = co_await adding;
    }
    co_return outcome;
}

} // namespace

QCoro::Task<KeywordImportOutcome> importKeywordPlan(KeywordsStore &keywords, TrackedApp app, KeywordImportPlan plan)
{
    // The database's own words name its statement and its file: they go to the log, the
    // user reads what became of the import.
    std::string failure;
    // The task is awaited inside the try, since its exceptions surface at the co_await. Other
    // kinds of exception pass through to the caller unchanged.
    try {
        auto adding = addPlannedKeywords(keywords, std::move(app), std::move(plan));
        co_return co_await adding;
    } catch (const DatabaseError &error) {
        // Copied into a string because the exception object is gone once its handler ends.
        failure = error.what();
    } catch (const nlohmann::json::exception &error) {
        failure = error.what();
    }
    // Reached only through one of the handlers, as success has already returned.
    logEvent("keyword import", failure);
    throw OperationError(EActionFailure::failed, texts::currentTranslations().exchange().import().notStored());
}

} // namespace quorvel
