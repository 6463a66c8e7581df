#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <nlohmann/json.hpp>

namespace quorvel {

// "09:05" in the moment's own time zone.
QString timeOfDayText(const QDateTime &moment);
// "2024-05-01 09-05-03": safe in file names (no colon).
QString fileTimestamp(const QDateTime &moment);
// Every surrogate without its partner becomes U+FFFD: UTF-8 would write it as "?", like
// a real question mark, and a replace by regular expression leaves such text unchanged.
QString withoutLoneSurrogates(const QString &text);
// Every run of white space becomes one space; both ends trimmed; lone surrogates U+FFFD.
QString collapseSpaces(const QString &text);
// 1 to 100 characters and at most five words.
bool isUsablePhrase(const QString &text);
// The value when it is a list, else an empty list.
nlohmann::ordered_json listOrEmpty(const nlohmann::ordered_json &value);
// Backup files sort newest first by their base names.
bool compareFilesNewestFirst(const QFileInfo &a, const QFileInfo &b);
// An agent's or the command line's path: "~" expanded, must then be absolute.
// Throws OperationError (invalid) with a hint otherwise.
QString absolutePathArg(const QString &path);

} // namespace quorvel
