#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace quorvel {

// A stored member name that matches no member. Readers of stored rows and
// documents let it through as a failure of that record: there is no default.
class ArgumentError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// The name table of one enumeration: the members' names in declaration order.
class EnumTable
{
public:
    EnumTable(const char *typeName, const char *memberList);
    const QString &typeName() const { return m_typeName; }
    const QStringList &names() const { return m_names; }

private:
    QString m_typeName;
    QStringList m_names;
};

template <typename E>
struct EnumInfo; // specialised by QUORVEL_ENUM

template <typename E>
const EnumTable &enumTable()
{
    return EnumInfo<E>::table();
}

template <typename E>
QString enumName(E value)
{
    const auto &names = enumTable<E>().names();
    const auto index = static_cast<qsizetype>(value);
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

// Diagnostics only: "EStore.googlePlay".
template <typename E>
QString enumText(E value)
{
    return enumTable<E>().typeName() + QLatin1Char('.') + enumName(value);
}

template <typename E>
std::vector<E> enumMembers()
{
    std::vector<E> members;
    const auto count = enumTable<E>().names().size();
    for (qsizetype i = 0; i < count; ++i)
        members.push_back(static_cast<E>(i));
    return members;
}

template <typename E>
std::optional<E> tryEnumFromName(const QString &name)
{
    const auto index = enumTable<E>().names().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return static_cast<E>(index);
}

// Exact lookup; an unknown name throws ArgumentError.
template <typename E>
E enumFromName(const QString &name)
{
    if (auto member = tryEnumFromName<E>(name))
        return *member;
    throw ArgumentError(QStringLiteral("No enum value with that name: %1 has no member \"%2\"")
                            .arg(enumTable<E>().typeName(), name)
                            .toStdString());
}

} // namespace quorvel

// Declares `enum class Name { members... }` with its one name table.
// Member names are the names written out, so they are spelled exactly.
#define QUORVEL_ENUM(Name, ...)                                                                                        \
    enum class Name { __VA_ARGS__ };                                                                                   \
    template <>                                                                                                        \
    struct EnumInfo<Name>                                                                                              \
    {                                                                                                                  \
        static const EnumTable &table()                                                                                \
        {                                                                                                              \
            static const EnumTable t(#Name, #__VA_ARGS__);                                                             \
            return t;                                                                                                  \
        }                                                                                                              \
    };
