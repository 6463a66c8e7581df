#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// A keyword file's text: UTF-8 with or without a byte-order mark, or UTF-16 with one.
// Other bytes (a workbook, another code page, NUL bytes) raise KeywordFileException
// (encoding); no text at all raises it (empty).
QString keywordFileText(const QByteArray &bytes);

// The separator of a table's text: a tab, a semicolon or a comma, whichever the first
// line holds most of outside quotes; none (a null character) for one column.
QChar tableSeparatorOf(const QString &text);

// The lines of a delimited table, each split into cells: quoted cells may hold the
// separator, doubled quotes and line breaks; "\r\n", "\n" and "\r" end lines. A quote
// that is never closed is read as a plain character. Blank lines are left out.
std::vector<QStringList> delimitedTableLines(const QString &text, QChar separator);

} // namespace quorvel
