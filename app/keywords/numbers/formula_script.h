#pragma once

#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/builtin_kit.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// One top-level declaration of a formula script with the comments above it.
struct ScriptDeclaration
{
    std::optional<QString> name;
    QString text;
    bool operator==(const ScriptDeclaration &) const = default;
};

struct ScriptSplit
{
    std::vector<ScriptDeclaration> declarations;
    std::optional<QString> error; // "line: message" when the script does not parse
};

// The user sees and edits the whole script; the settings keep only the
// declarations that differ from the built-in formula (the own part), merged
// back before the formula runs.
ScriptSplit splitFormulaScript(const QString &text);
QString commentLines(const QString &text);
QString scriptWithBuiltIn(const QString &ownPart, const BuiltInFormula &builtIn);
QString builtInScriptTemplate(const BuiltInFormula &builtIn);
QString appendMissingBuiltIns(const QString &script, const BuiltInFormula &builtIn);
// Nothing when the script does not parse.
std::optional<QString> ownScriptPart(const QString &script, const BuiltInFormula &builtIn);
// The numbers the formula works out itself rather than leaving them built in.
std::set<NumberKind> formulaNumberKinds(const Formula &formula, const BuiltInFormula &builtIn);

} // namespace quorvel
