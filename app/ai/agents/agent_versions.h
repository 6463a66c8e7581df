#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Orders version names part by part (split at ".", "-", "+"): numbers as
// numbers, other parts by character codes; with equal parts, more parts is
// higher (so "1.0.0-beta" is above "1.0.0"). Negative, 0 or positive.
int compareVersionNames(const QString &left, const QString &right);
// The highest of the names that begin with a digit, or nothing.
std::optional<QString> highestVersionName(const QStringList &names);
// The sub-folder of the highest version among those whose name begins with a
// digit; nothing when there is none or the folder cannot be listed.
std::optional<QString> newestVersionFolder(const QString &folder);

} // namespace quorvel
