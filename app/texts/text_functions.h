#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel::texts {

// Two texts with one space between them.
QString joinWithSpace(const QString &first, const QString &second);
// "a or b or c"; one text as it is; no texts give the empty text.
QString joinWithOr(const QStringList &texts);
// A truth value as "true" or "false".
QString booleanText(bool value);
// A label maker for places that require one but show none.
std::function<QString(const QString &)> emptyLabel();

} // namespace quorvel::texts
