#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// The heads of our machine form that carry marks; with them a table is an export of ours.
extern const QStringList exportMarkHeads;

// The lines of a keyword list's text, each split into cells. An object is JSON: our
// export, under exportMarkHeads. A list is JSON when it parses as JSON: its phrases under
// the head "keyword"; else, like any other text, a table (tab, semicolon or comma; one
// phrase a line without either). JSON is read with the bounds of outside JSON (size,
// nesting) and nothing of it is copied. Raises KeywordFileException: json for JSON that
// is none of ours or past the bounds, empty for no text.
std::vector<QStringList> keywordTextLines(const QString &text);

} // namespace quorvel
