#include "app/core/util/enum_names.h"

namespace quorvel {

EnumTable::EnumTable(const char *typeName, const char *memberList) : m_typeName(QString::fromLatin1(typeName))
{
    const auto parts = QString::fromLatin1(memberList).split(QLatin1Char(','));
    for (const auto &part : parts) {
        // A member that is a C++ keyword is declared with a trailing underscore
        // ("auto_") and still written by its real name.
        QString name = part.trimmed();
        if (name.endsWith(QLatin1Char('_')))
            name.chop(1);
        m_names.append(name);
    }
}

} // namespace quorvel
