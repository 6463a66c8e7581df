/*
 * Turns the lines of a parsed table into volume and difficulty numbers per market and phrase, and
 * remembers the table's layout for the next import. Columns come from a saved layout or from the
 * heads of our own exports; planNumberImport makes rows of the lines without storing anything;
 * ImportNumbersFileUseCase stamps and stores the rows, then saves the source and layout in the
 * settings. Detection reads those layouts back, so the signature written by settingsWithNumberFile
 * and the one sought by detectImportColumnProfile must be made the same way. A source is known by
 * the id derived from its name.
 */
#include "app/ui/exchange/number_import.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/sources/calls/numbers_answers.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/day_key.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translation_table.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/number_scale_row.h"

#include <QSet>

namespace quorvel {

namespace {

// Our own exports name the numbers' maker by the product.
const QString ownProfileName = QStringLiteral("Quorvel");

// Heads compare without regard to case or spacing: "  Search   Volume " becomes "search volume".
QString headKey(const QString &cell)
{
    return cell.simplified().toLower();
}

std::optional<int> columnOfHead(const QStringList &heads, const std::optional<QString> &head)
{
    if (!head)
        return std::nullopt;
    const QString wanted = headKey(*head);
    for (int i = 0; i < heads.size(); ++i)
        if (headKey(heads[i]) == wanted)
            return i;
    return std::nullopt;
}

// A column outside the heads gives nothing, while a blank head gives an empty string; the phrase
// check in settingsWithNumberFile has to test for both.
std::optional<QString> headOfColumn(const QStringList &heads, std::optional<int> column)
{
    if (!column || *column < 0 || *column >= heads.size())
        return std::nullopt;
    return heads[*column].trimmed();
}

// The heads of one language of our exports: the machine form, then each table's.
struct OwnHeads
{
    QString keyword;
    QString country;
    QString volume;
    QString difficulty;
};

// Built on the first call and kept for the whole run. Holding each app language lets an export
// made in one be read while the app shows another.
const std::vector<OwnHeads> &ownHeads()
{
    static const std::vector<OwnHeads> heads = [] {
        std::vector<OwnHeads> made{{QStringLiteral("keyword"), QStringLiteral("country"), QStringLiteral("volume"),
                                    QStringLiteral("difficulty")}};
        for (const texts::AppLocale locale : texts::appLocales) {
            const auto table = texts::makeTranslationTable(locale);
            const auto text = [&](const char *key) { return table->translationByKey(key).text(); };
            made.push_back({text("exchange.columns.keyword"), text("exchange.columns.country"),
                            text("exchange.columns.volume"), text("exchange.columns.difficulty")});
        }
        return made;
    }();
    return heads;
}

// Columns are found by head, not by stored position. Only the phrase is a must; another head that
// isn't found just leaves its column unset.
std::optional<NumberImportColumns> columnsOfSavedLayout(const QStringList &heads, const NumberFileLayout &layout)
{
    const std::optional<int> phrase = columnOfHead(heads, layout.phrase);
    if (!phrase)
        return std::nullopt;
    NumberImportColumns columns;
    columns.phrase = *phrase;
    columns.country = columnOfHead(heads, layout.country);
    columns.volume = columnOfHead(heads, layout.volume);
    columns.difficulty = columnOfHead(heads, layout.difficulty);
    columns.volumeScale = layout.volumeScale;
    columns.difficultyScale = layout.difficultyScale;
    return columns;
}

// A line shorter than the heads is no error: the missing cell simply has no number.
std::optional<double> numberOfCell(const QStringList &cells, std::optional<int> column)
{
    if (!column || *column < 0 || *column >= cells.size())
        return std::nullopt;
    return parseImportedNumber(cells[*column]);
}

QString cellOf(const QStringList &cells, std::optional<int> column)
{
    return column && *column >= 0 && *column < cells.size() ? cells[*column].trimmed() : QString();
}

} // namespace

// Saved layouts go before our own heads, so what the user once confirmed for a table wins. The
// last field of the result tells the two apart: true for a saved layout.
std::optional<ImportColumnProfile> detectImportColumnProfile(const QStringList &heads,
                                                             const std::vector<NumberFileLayout> &layouts)
{
    // A table headed keyword, volume, difficulty gets no profile here, yet numberColumnsOfFile
    // still finds its number columns by the same heads.
    if (heads.size() < 4)
        return std::nullopt;
    const QString signature = layoutSignature(heads);
    for (const NumberFileLayout &layout : layouts) {
        if (layout.signature != signature)
            continue;
        // A layout whose signature fits but whose phrase head isn't found is passed over, and the
        // search goes on.
        if (auto columns = columnsOfSavedLayout(heads, layout))
            return ImportColumnProfile{layout.source, *columns, true};
    }
    for (const OwnHeads &own : ownHeads()) {
        const std::optional<int> phrase = columnOfHead(heads, own.keyword);
        const std::optional<int> volume = columnOfHead(heads, own.volume);
        const std::optional<int> difficulty = columnOfHead(heads, own.difficulty);
        // Phrase and number must match within one language's heads, and one number column is
        // enough. The country is optional, and the scales stay at their defaults.
        if (!phrase || (!volume && !difficulty))
            continue;
        NumberImportColumns columns;
        columns.phrase = *phrase;
        columns.country = columnOfHead(heads, own.country);
        columns.volume = volume;
        columns.difficulty = difficulty;
        return ImportColumnProfile{ownProfileName, columns, false};
    }
    return std::nullopt;
}

// Without a profile, the file's own phrase and country columns are kept and only the numbers are
// sought by head. Volume and difficulty may then match in different languages. No result means the
// table has no known number column.
std::optional<NumberImportColumns> numberColumnsOfFile(const ParsedKeywordFile &file,
                                                       const std::vector<NumberFileLayout> &layouts)
{
    if (const std::optional<ImportColumnProfile> profile = detectImportColumnProfile(file.heads, layouts))
        return profile->columns;
    NumberImportColumns columns;
    columns.phrase = file.phraseColumn;
    columns.country = file.countryColumn;
    for (const OwnHeads &own : ownHeads()) {
        if (!columns.volume)
            columns.volume = columnOfHead(file.heads, own.volume);
        if (!columns.difficulty)
            columns.difficulty = columnOfHead(file.heads, own.difficulty);
    }
    if (!columns.volume && !columns.difficulty)
        return std::nullopt;
    return columns;
}

QString normalisedSourceName(const QString &name)
{
    return name.simplified();
}

// "My  Tool 2" and "my tool 2" both give "file-my-tool-2", so they are one source. Letters of any
// script stay; each other UTF-16 unit becomes a dash.
QString numberFileSourceId(const QString &name)
{
    // Letters and digits only: the id goes into leads ("source:<id>|ours") and formulas.
    QString id = QStringLiteral("file-");
    for (const QChar c : normalisedSourceName(name).toLower())
        id.append(c.isLetterOrNumber() ? c : QLatin1Char('-'));
    return id;
}

// A line is tested for its phrase, then a number, then its market, and the first failure alone
// counts it, so the three counters never overlap. `day` and `readAt` are provisional: the import
// overwrites them.
NumberImportPlan planNumberImport(const ParsedKeywordFile &file, const NumberImportColumns &columns,
                                  const TrackedApp &app, const QString &sourceId, const QString &day,
                                  const QDateTime &readAt)
{
    NumberImportPlan plan;
    QSet<QString> seen; // market|phrase: the first line of a pair holds
    for (const QStringList &cells : file.lines) {
        const QString phrase = normalisedPhrase(cellOf(cells, columns.phrase));
        // The length is counted in code points, so an emoji outside the basic plane counts as 1,
        // where QString::size() would say 2.
        if (phrase.isEmpty() || phrase.toUcs4().size() > keywordPhraseMaxLength) {
            ++plan.invalid;
            continue;
        }
        const std::optional<double> rawVolume = columns.volume ? numberOfCell(cells, columns.volume) : std::nullopt;
        const std::optional<double> rawDifficulty =
            columns.difficulty ? numberOfCell(cells, columns.difficulty) : std::nullopt;
        // Tests for presence, not value: a parsed 0 is a number and keeps the line. One of the two
        // is enough.
        if (!rawVolume && !rawDifficulty) {
            ++plan.noNumber;
            continue;
        }
        QStringList markets;
        if (columns.country) {
            const QString cell = cellOf(cells, columns.country).toLower();
            // The app's own market codes are tried first, against the lower-cased cell. Otherwise
            // the cell is read as a country and mapped for the app's store; a code found that way
            // is taken without a look into app.markets.
            QString market = app.markets.contains(cell) ? cell : QString();
            if (market.isEmpty()) {
                if (const std::optional<QString> country = countryOfCell(cell))
                    if (const std::optional<Market> found = marketCodeFor(app.store, *country))
                        market = found->code;
            }
            if (market.isEmpty()) {
                ++plan.unknownCountry;
                continue;
            }
            markets << market;
        } else {
            // Without a country column the line counts for each market of the app: 3 markets make
            // 3 rows from one line.
            markets = app.markets;
        }
        // The cells as written, volume before difficulty, joined by a tab; with a single number
        // column there is no tab.
        QStringList raw;
        for (std::optional<int> column : {columns.volume, columns.difficulty})
            if (column)
                raw << cellOf(cells, column);
        for (const QString &market : markets) {
            // Repeats are judged per market and dropped without being counted. A phrase given for
            // "us" and later for "de" keeps both rows; a second "us" line is skipped even if its
            // numbers differ.
            if (seen.contains(market + QLatin1Char('|') + phrase))
                continue;
            seen.insert(market + QLatin1Char('|') + phrase);
            PhraseNumber number;
            number.source = sourceId;
            number.marketCode = market;
            number.phrase = phrase;
            number.day = day;
            number.rawVolume = rawVolume;
            number.rawDifficulty = rawDifficulty;
            number.volume = scaledNumber(columns.volumeScale, rawVolume);
            number.difficulty = scaledNumber(columns.difficultyScale, rawDifficulty);
            number.raw = raw.join(QLatin1Char('\t'));
            number.readAt = readAt;
            plan.numbers.push_back(std::move(number));
        }
    }
    return plan;
}

// Works on a copy and returns it; saving is the caller's part. An entry with the same id takes the
// newly typed spelling instead of being listed twice.
AppSettings settingsWithNumberFile(const AppSettings &settings, const QString &sourceName, const QStringList &heads,
                                   const NumberImportColumns &columns)
{
    const QString name = normalisedSourceName(sourceName);
    const QString id = numberFileSourceId(name);
    AppSettings next = settings;
    auto listed = std::find_if(next.numberFiles.begin(), next.numberFiles.end(),
                               [&](const NumberSourceEntry &entry) { return entry.id == id; });
    if (listed == next.numberFiles.end())
        next.numberFiles.push_back({id, name, NumberSourceKind::file});
    else
        listed->name = name;
    // A table without heads has nothing to know its layout by next time.
    const std::optional<QString> phraseHead = headOfColumn(heads, columns.phrase);
    // The source stays listed even when no layout can be kept.
    if (!phraseHead || phraseHead->isEmpty())
        return next;
    NumberFileLayout layout;
    layout.source = name;
    layout.phrase = *phraseHead;
    layout.country = headOfColumn(heads, columns.country);
    layout.volume = headOfColumn(heads, columns.volume);
    layout.difficulty = headOfColumn(heads, columns.difficulty);
    layout.volumeScale = columns.volumeScale;
    layout.difficultyScale = columns.difficultyScale;
    layout.signature = layoutSignature(heads);
    // One layout per signature. Detection takes the first that fits, so an older one left in place
    // would win over this one. Importing the same heads under another source name therefore moves
    // the layout to that source.
    std::erase_if(next.numberLayouts, [&](const NumberFileLayout &kept) { return kept.signature == layout.signature; });
    next.numberLayouts.push_back(std::move(layout));
    return next;
}

// The announcement follows the finished save, so listeners that read the store find the new rows.
// No rows means no write and no announcement.
QCoro::Task<void> storePhraseNumbers(NumbersStore &numbers, std::vector<PhraseNumber> rows)
{
    if (rows.empty())
        co_return;
    co_await numbers.savePhraseNumbers(std::move(rows));
    numbers.announceNumbersChanged();
}

// Returns the number of rows handed to the store. With no rows the source and layout are still
// saved, and the result is 0.
QCoro::Task<int> ImportNumbersFileUseCase::operator()(QString sourceName, QStringList heads,
                                                      NumberImportColumns columns, std::vector<PhraseNumber> rows) const
{
    const AppSettings current = settings->current();
    const QDateTime now = appClock().now();
    const QString day = dayKey(current, now);
    // Overwrites the plan's stamps, so all rows share the moment of the import, however long ago
    // they were planned.
    for (PhraseNumber &number : rows) {
        number.day = day;
        number.readAt = now;
    }
    // Counted before the move, after which the size of `rows` can't be relied on.
    const int kept = int(rows.size());
    // The numbers first, in one batch: a failed write leaves the settings as they were.
    co_await storePhraseNumbers(*numbers, std::move(rows));
    // The settings are read afresh, not taken from `current`: a change saved elsewhere during the
    // await above would otherwise be overwritten. If this save throws, the numbers are already
    // stored.
    co_await settings->saveSettings(settingsWithNumberFile(settings->current(), sourceName, heads, columns));
    co_return kept;
}

} // namespace quorvel
