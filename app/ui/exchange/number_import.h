#pragma once
// Another tool's keyword numbers read from a table: which columns hold the phrase, the
// country, the volume and the difficulty, how each number column maps onto 0–100, and
// the rows kept under the named source.
#include "app/core/records/number_records.h"
#include "app/core/settings/app_settings.h"
#include "app/keywords/export/keyword_import.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>
#include <vector>

namespace quorvel {

class NumbersStore;
class SettingsStore;

// The columns of a numbers table and the scales of its number columns.
struct NumberImportColumns
{
    int phrase = 0;
    std::optional<int> country;
    std::optional<int> volume;
    std::optional<int> difficulty;
    NumberScale volumeScale{0, 100, false};
    NumberScale difficultyScale{0, 100, false};
    bool operator==(const NumberImportColumns &) const = default;
};

// A layout known from a file's head: a saved one of the settings or a built-in one.
struct ImportColumnProfile
{
    QString name; // seeds the source name
    NumberImportColumns columns;
    bool saved = false;
};

// None for a head of fewer than four columns; else the saved layout whose signature the
// head gives, else the built-in layout of our own CSV or workbook heads, else none.
std::optional<ImportColumnProfile> detectImportColumnProfile(const QStringList &heads,
                                                             const std::vector<NumberFileLayout> &layouts);

// The number columns a read table offers: the detected layout's, else the phrase and
// country columns the reader found with the heads named like our volume and difficulty;
// none when the table has no number column.
std::optional<NumberImportColumns> numberColumnsOfFile(const ParsedKeywordFile &file,
                                                       const std::vector<NumberFileLayout> &layouts);

// The source name as kept: inner spaces folded, ends trimmed.
QString normalisedSourceName(const QString &name);
// The id the numbers of a named file source are kept under.
QString numberFileSourceId(const QString &name);

struct NumberImportPlan
{
    std::vector<PhraseNumber> numbers;
    int noNumber = 0; // lines with neither number read
    int unknownCountry = 0; // lines whose country the app's store does not have
    int invalid = 0; // empty phrases, or longer than a keyword may be
};

// The numbers of each line under the source: into the market the line's country names
// in the app's store, or, without a country column, into each of the app's markets.
NumberImportPlan planNumberImport(const ParsedKeywordFile &file, const NumberImportColumns &columns,
                                  const TrackedApp &app, const QString &sourceId, const QString &day,
                                  const QDateTime &readAt);

// The settings with the file source listed and its layout kept for the head's signature.
AppSettings settingsWithNumberFile(const AppSettings &settings, const QString &sourceName, const QStringList &heads,
                                   const NumberImportColumns &columns);

// Writes the numbers in one batch and tells the numbers' listeners; nothing for none.
QCoro::Task<void> storePhraseNumbers(NumbersStore &numbers, std::vector<PhraseNumber> rows);

// The numbers of a file kept, stamped with today's day, then the source listed with its
// layout; gives how many. A failed write of the numbers lists nothing.
struct ImportNumbersFileUseCase
{
    SettingsStore *settings = nullptr;
    NumbersStore *numbers = nullptr;
    QCoro::Task<int> operator()(QString sourceName, QStringList heads, NumberImportColumns columns,
                                std::vector<PhraseNumber> rows) const;
};

} // namespace quorvel
