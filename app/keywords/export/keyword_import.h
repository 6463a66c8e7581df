#pragma once

#include "app/core/records/domain_records.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

class KeywordsStore;

// The marks an export of ours carries with a phrase.
struct ImportedMarks
{
    bool favorite = false;
    bool brand = false;
    bool hidden = false;
    QString note;
    std::optional<QString> meaning;
    std::optional<QString> meaningLanguage;
    bool operator==(const ImportedMarks &) const = default;
};

// One line of a keyword file: its phrase cell, its country cell (empty when none) and,
// from an export of ours, its marks.
struct ImportedLine
{
    QString phrase;
    QString country;
    std::optional<ImportedMarks> marks;
};

// A keyword file read as a table.
struct ParsedKeywordFile
{
    QStringList heads; // empty when the file has no head row
    std::vector<QStringList> lines; // the cells of each line under the head
    int phraseColumn = 0;
    std::optional<int> countryColumn;
    bool fromExport = false; // our CSV export or our JSON: the marks come along
    std::vector<ImportedLine> importedLines() const;
    // What a column goes by in a picker: its head, else its number and the first line's cell.
    QString columnName(int column) const;
};

// A pasted or read text: a JSON export of ours or a JSON list of phrases, else a table
// (tab, semicolon or comma; one phrase a line without either). Raises KeywordFileException.
ParsedKeywordFile parseKeywordText(const QString &text);
// The file's bytes decoded (UTF-8, UTF-16 with its mark) and parsed as above; a file that
// cannot be read raises FileSystemError.
ParsedKeywordFile parseKeywordFile(const QString &path);
ParsedKeywordFile parseKeywordBytes(const QByteArray &bytes);

// The country code a cell names: a country code, a market code, or a country's English
// or Russian name; none when it names none.
std::optional<QString> countryOfCell(const QString &cell);

// Where the lines go in an app.
struct KeywordImportPlan
{
    std::map<QString, std::vector<ImportedLine>> byMarket; // market code, its lines (phrases normalised, no repeats)
    std::map<QString, int> untracked; // country code the app does not track, lines
    int noCountry = 0; // lines without a country, or with one not recognised
    int invalid = 0; // empty phrases, or longer than a keyword may be
    int lines = 0;
    bool fromExport = false;
};

// By the file's countries when no markets are chosen; into each chosen market otherwise.
KeywordImportPlan planKeywordImport(const ParsedKeywordFile &file, const TrackedApp &app,
                                    const QStringList &chosenMarkets = {});
// The same, letting go of each line of the file once it is planned.
KeywordImportPlan planKeywordImport(ParsedKeywordFile &&file, const TrackedApp &app,
                                    const QStringList &chosenMarkets = {});

struct KeywordImportOutcome
{
    int added = 0;
    int existing = 0;
};

// Adds the plan's phrases the app's markets do not track yet, with their marks from an
// export of ours, in one write.
QCoro::Task<KeywordImportOutcome> importKeywordPlan(KeywordsStore &keywords, TrackedApp app, KeywordImportPlan plan);

} // namespace quorvel
