/*
 * Cuts a formula script into its top-level declarations and moves between two forms of it: the
 * whole script the user edits and the user's own part that is stored. ownScriptPart drops the
 * declarations that match built-in ones, and scriptWithBuiltIn puts the built-in ones back. Both
 * pair declarations by name and rest on splitFormulaScript, which gives either declarations or an
 * error. The same comparison tells which numbers a formula works out itself.
 */
#include "app/keywords/numbers/formula_script.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/lexer.h"

#include <QSet>

namespace quorvel {

namespace {

const QString scriptName = QStringLiteral("/formula/script.ht");

// A built-in text of the current language, empty when the tables lack it.
QString builtInText(const QString &key)
{
    const auto entry = texts::currentTranslations().translationByKey(QStringView(key));
    return entry.isText() ? entry.text() : QString();
}

// Looks at one line by itself and does not track whether a block comment is open, so the lines
// inside one are known by their leading star.
bool isCommentOrBlank(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1String("/*")) ||
        trimmed.startsWith(QLatin1Char('*')) || trimmed.endsWith(QLatin1String("*/"));
}

// The tokens that make a text's meaning: no comments, no end of file.
std::vector<dava::Token> meaningTokens(const QString &text)
{
    std::vector<dava::Token> tokens;
    for (const dava::Token &token : dava::tokenize(text).tokens) {
        if (token.kind == dava::TokenKind::EndOfFile)
            break;
        if (token.kind != dava::TokenKind::Comment)
            tokens.push_back(token);
    }
    return tokens;
}

// The pointer leads into builtIn and lasts only as long as it does; null means the name is not a
// built-in one.
const BuiltInDeclaration *builtInNamed(const BuiltInFormula &builtIn, const QString &name)
{
    for (const BuiltInDeclaration &declaration : builtIn)
        if (declaration.name == name)
            return &declaration;
    return nullptr;
}

} // namespace

// The pieces cover the whole text: the first starts at 0, so anything above the first declaration
// belongs to it, each ends where the next starts, and the last runs to the end. On an error the
// list stays empty.
ScriptSplit splitFormulaScript(const QString &text)
{
    ScriptSplit split;
    const dava::SourceOutline outline = dava::parseSource(text, scriptName);
    if (!outline.errors.empty()) {
        split.error =
            QString::number(outline.errors.front().line) + QStringLiteral(": ") + outline.errors.front().message;
        return split;
    }
    std::vector<qsizetype> starts;
    for (size_t i = 0; i < outline.declarations.size(); ++i) {
        const dava::Declaration &declaration = outline.declarations[i];
        if (i == 0) {
            starts.push_back(0);
            continue;
        }
        // The start of its first line, moved up over the comments and blank
        // lines right above it, never into the declaration before.
        const qsizetype floor = outline.declarations[i - 1].offset + outline.declarations[i - 1].length;
        qsizetype start = text.lastIndexOf(QLatin1Char('\n'), qsizetype(declaration.offset) - 1) + 1;
        // For "fun a() {}", "// x" and "fun b() {}" on three lines, the first declaration ends at
        // 10, which is the floor. The start for b is 16; the line above begins at 11 and is a
        // comment, so the start moves to 11. The next line up begins at 0, below the floor, and
        // the climb stops.
        while (start > floor) {
            const qsizetype above = text.lastIndexOf(QLatin1Char('\n'), start - 2) + 1;
            if (above < floor || !isCommentOrBlank(text.mid(above, start - 1 - above)))
                break;
            start = above;
        }
        // When two declarations share a line, the line's start lies before the end of the first
        // one; the floor then keeps the pieces from overlapping.
        starts.push_back(std::max(start, floor));
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        split.declarations.push_back({outline.declarations[i].name, text.mid(starts[i], end - starts[i]).trimmed()});
    }
    return split;
}

QString commentLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.prepend(QStringLiteral("// "));
    return lines.join(QLatin1Char('\n'));
}

QString scriptWithBuiltIn(const QString &ownPart, const BuiltInFormula &builtIn)
{
    const ScriptSplit split = splitFormulaScript(ownPart);
    std::map<QString, QString> replaced;
    QStringList added;
    if (split.error) {
        // A part that does not parse is kept whole behind the built-in declarations, so the user's
        // text is not lost.
        if (!ownPart.trimmed().isEmpty())
            added << ownPart.trimmed();
    } else {
        for (const ScriptDeclaration &declaration : split.declarations) {
            // Only the first declaration of a built-in name takes the built-in one's place. A
            // second one of that name, a new name or a declaration without a name goes to the end
            // of the script.
            if (declaration.name && builtInNamed(builtIn, *declaration.name) && !replaced.count(*declaration.name))
                replaced[*declaration.name] = declaration.text;
            else
                added << declaration.text;
        }
    }
    QStringList pieces;
    bool headingPlaced = false;
    const QString heading = builtInText(QStringLiteral("formulas.builtIn.helpers"));
    for (const BuiltInDeclaration &declaration : builtIn) {
        const bool helper =
            declaration.name != QLatin1String("volume") && declaration.name != QLatin1String("difficulty");
        const bool firstHelper = helper && !headingPlaced;
        if (firstHelper)
            headingPlaced = true;
        const auto user = replaced.find(declaration.name);
        if (user != replaced.end()) {
            // The user's piece already carries the comments that stood above it, so the built-in
            // comment is not added again.
            pieces << user->second;
            continue;
        }
        QStringList piece;
        if (firstHelper && !heading.isEmpty())
            piece << commentLines(heading);
        const QString comment = builtInText(QStringLiteral("formulas.builtIn.") + declaration.name);
        if (!comment.isEmpty())
            piece << commentLines(comment);
        piece << declaration.code;
        pieces << piece.join(QLatin1Char('\n'));
    }
    pieces << added;
    return pieces.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString builtInScriptTemplate(const BuiltInFormula &builtIn)
{
    // An empty own part replaces and adds nothing, which leaves the built-in declarations with
    // their comments.
    return scriptWithBuiltIn(QString(), builtIn);
}

// Goes by name only, so a built-in declaration the user changed counts as present. A script that
// does not parse, or lacks nothing, comes back unchanged.
QString appendMissingBuiltIns(const QString &script, const BuiltInFormula &builtIn)
{
    const ScriptSplit split = splitFormulaScript(script);
    if (split.error)
        return script;
    QSet<QString> declared;
    for (const ScriptDeclaration &declaration : split.declarations)
        if (declaration.name)
            declared.insert(*declaration.name);
    QStringList missing;
    for (const BuiltInDeclaration &declaration : builtIn)
        if (!declared.contains(declaration.name))
            missing << declaration.code;
    if (missing.isEmpty())
        return script;
    QString trimmed = script;
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    return trimmed + QStringLiteral("\n\n") + missing.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

std::optional<QString> ownScriptPart(const QString &script, const BuiltInFormula &builtIn)
{
    const ScriptSplit split = splitFormulaScript(script);
    if (split.error)
        return std::nullopt;
    QStringList own;
    for (const ScriptDeclaration &declaration : split.declarations) {
        const BuiltInDeclaration *original = declaration.name ? builtInNamed(builtIn, *declaration.name) : nullptr;
        // Tokens are compared without comments because scriptWithBuiltIn puts explanations above
        // the built-in code; comparing the text would make every untouched declaration look like
        // the user's. A built-in declaration the user deleted leaves no trace here and returns
        // with the next merge.
        if (!original || meaningTokens(declaration.text) != meaningTokens(original->code))
            own << declaration.text;
    }
    return own.join(QStringLiteral("\n\n"));
}

std::set<NumberKind> formulaNumberKinds(const Formula &formula, const BuiltInFormula &builtIn)
{
    std::set<NumberKind> kinds;
    if (!formula.script) {
        if (!formula.volume.trimmed().isEmpty())
            kinds.insert(NumberKind::volume);
        if (!formula.difficulty.trimmed().isEmpty())
            kinds.insert(NumberKind::difficulty);
        return kinds;
    }
    const std::optional<QString> own = ownScriptPart(formula.code, builtIn);
    // A broken script counts for both numbers, just as the worker reports its error under both.
    if (!own)
        return {NumberKind::volume, NumberKind::difficulty};
    QSet<QString> declared;
    for (const ScriptDeclaration &declaration : splitFormulaScript(*own).declarations)
        if (declaration.name)
            declared.insert(*declaration.name);
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        // The built-in declarations the kind's function reaches, itself among them.
        QSet<QString> reached{enumName(kind)};
        QStringList work{enumName(kind)};
        while (!work.isEmpty()) {
            const BuiltInDeclaration *declaration = builtInNamed(builtIn, work.takeLast());
            if (!declaration)
                continue;
            for (const dava::Token &token : meaningTokens(declaration->code))
                if (!reached.contains(token.text) && builtInNamed(builtIn, token.text)) {
                    // Marked before it is queued, so declarations that name each other are visited
                    // once and the walk ends.
                    reached.insert(token.text);
                    work << token.text;
                }
        }
        for (const QString &name : reached)
            if (declared.contains(name)) {
                kinds.insert(kind);
                break;
            }
    }
    return kinds;
}

} // namespace quorvel
