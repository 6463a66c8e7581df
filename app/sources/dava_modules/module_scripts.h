#pragma once

#include <QString>

#include <map>
#include <stdexcept>

namespace quorvel {

// Why a module's scripts cannot be used; its message is for the user.
class ModuleScriptsError : public std::runtime_error
{
public:
    explicit ModuleScriptsError(QString message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The most the scripts of one module may hold, in UTF-16 code units.
inline constexpr qsizetype moduleScriptsLimit = 1'048'576;

// Every ".ht" file of the folder (links not followed, nothing hidden), by its
// path relative to the folder joined with "/". Throws ModuleScriptsError when
// they hold more than the limit, one is not UTF-8, or the main script is missing.
std::map<QString, QString> collectModuleScripts(const QString &folder, const QString &mainScript);

} // namespace quorvel
