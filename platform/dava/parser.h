#pragma once

// The Dava parser: tokens to a resolved tree, plus the list of top-level declarations
// that editing tools work with.

#include "platform/dava/ast.h"
#include "platform/dava/lexer.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel::dava {

class Runtime;

struct SyntaxError
{
    int line = 0;
    int column = 0;
    QString message;
};

// One top-level declaration or statement of a source text.
struct Declaration
{
    std::optional<QString> name; // the declared name; none for a statement or an import
    QString kind; // "fun", "var", "final", "const", "class", "enum", "struct", "external", "import", "statement"
    QString text; // the exact source text
    int offset = 0;
    int length = 0;
    int line = 0;
    std::vector<Token> tokens; // comments included, no end-of-file token
};

struct ParseOutput
{
    std::shared_ptr<Script> script; // null when there are errors
    std::vector<Declaration> declarations;
    std::vector<SyntaxError> errors; // the first fault stops the parse
};

// With `outline` false the declarations are left out (compiling to run needs none).
ParseOutput parseScript(Runtime &rt, const QString &source, const QString &name, bool outline = true);

} // namespace quorvel::dava
