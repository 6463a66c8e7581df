// Russian messages whose wording a plural form alone cannot give.
#include "app/texts/table_data.h"

namespace quorvel::texts {

namespace {

const MessageValue *valueAt(const MessageCall &call, int index)
{
    return index < call.count ? call.values[index] : nullptr;
}

} // namespace

// "карточки — по одной за запрос" belongs to exactly one card per request; 21 or 31
// cards read "до 21", though the plural rule would put them with 1.
QString russianCardsPerRequest(const MessageCall &call)
{
    const MessageValue *count = valueAt(call, 0);
    if (count && count->isNumber() && count->toCount() == 1.0)
        return QStringLiteral("карточки — по одной за запрос");
    const QString n = count ? count->toText() : QString();
    return QStringLiteral("карточки — до ") + n + QStringLiteral(" за запрос");
}

} // namespace quorvel::texts
