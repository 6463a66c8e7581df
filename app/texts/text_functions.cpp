/*
 * Small helpers for joining and labelling texts. An empty list joins to an empty text, a single
 * text gets no separator, and the function from emptyLabel ignores its argument.
 */
#include "app/texts/text_functions.h"

namespace quorvel::texts {

QString joinWithSpace(const QString &first, const QString &second)
{
    return first + u' ' + second;
}

QString joinWithOr(const QStringList &texts)
{
    return texts.join(QStringLiteral(" or "));
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::function<QString(const QString &)> emptyLabel()
{
    return [](const QString &) { return QString(); };
}

} // namespace quorvel::texts
