/*
 * Checks the text work on formula scripts: cutting a script into declarations, taking the user's
 * own part out of an edited template, merging it with the built-in declarations, and telling which
 * numbers it changes. The shipped formula is the base, so the snippets the tests search for must
 * occur in it. Merging an own part and extracting it again must give the same text.
 */
#include "app/keywords/numbers/formula_script.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

BuiltInFormula builtIn()
{
    return readShippedBuiltInKit().formula;
}

// Gives the exact text of one built-in declaration, or an empty string when none has that name.
QString codeOf(const QString &name)
{
    for (const BuiltInDeclaration &declaration : builtIn())
        if (declaration.name == name)
            return declaration.code;
    return {};
}

TEST(FormulaScript, SplittingKeepsTheCommentsAboveEachDeclaration)
{
    const ScriptSplit split =
        splitFormulaScript("// head\nfun a() => 1;\n\n// about b\n/* more */\nfun b() {\n  return 2;\n}\nvar c = 3;\n");
    ASSERT_FALSE(split.error);
    ASSERT_EQ(split.declarations.size(), 3u);
    // Comments directly above go with the declaration below them, while the blank lines between
    // declarations belong to neither.
    EXPECT_EQ(split.declarations[0], (ScriptDeclaration{"a", "// head\nfun a() => 1;"}));
    EXPECT_EQ(split.declarations[1], (ScriptDeclaration{"b", "// about b\n/* more */\nfun b() {\n  return 2;\n}"}));
    EXPECT_EQ(split.declarations[2], (ScriptDeclaration{"c", "var c = 3;"}));
    EXPECT_TRUE(splitFormulaScript("").declarations.empty());
    const ScriptSplit broken = splitFormulaScript("fun a() => 1;\n\nfun b() => ;\nfun c() => 2;\n");
    ASSERT_TRUE(broken.error);
    EXPECT_TRUE(broken.error->startsWith("3: ")) << broken.error->toStdString();
    EXPECT_EQ(commentLines("one\ntwo"), "// one\n// two");
}

TEST(FormulaScript, TheTemplateAndTheOwnPart)
{
    const QString templateScript = builtInScriptTemplate(builtIn());
    // The helpers' heading stands once, right above the first helper.
    EXPECT_EQ(templateScript.count("// What the functions above use"), 1);
    EXPECT_LT(templateScript.indexOf("fun difficulty"), templateScript.indexOf("// What the functions above use"));
    EXPECT_LT(templateScript.indexOf("// What the functions above use"), templateScript.indexOf("fun scale"));
    for (const BuiltInDeclaration &declaration : builtIn())
        EXPECT_TRUE(templateScript.contains(declaration.code)) << declaration.name.toStdString();
    EXPECT_TRUE(templateScript.contains("// The logarithm to base 10.\nfun log10"));
    EXPECT_EQ(ownScriptPart(templateScript, builtIn()), "");

    // Only comments and indentation changed: no own part, no kinds.
    QString restyled = templateScript;
    restyled.replace("fun scale(mass, t) =>", "// my note\nfun   scale(mass,t)  =>");
    EXPECT_EQ(ownScriptPart(restyled, builtIn()), "");
    struct Case
    {
        QString change; // in the template
        QString with;
        std::set<NumberKind> kinds;
    };
    // A changed helper counts for each number that uses it: log10 serves both, the Math.min line
    // volume alone. Adding 0 to x gives the same value but still counts, as the code is compared
    // and not its result. An added function that nothing calls is part of the own script yet
    // changes no number.
    const Case cases[] = {
        {"Math.min(spread / t.fullSpread, 1.0)", "Math.min(spread / t.fullSpread, 0.9)", {NumberKind::volume}},
        {"Math.log10(x)", "Math.log10(x + 0)", {NumberKind::volume, NumberKind::difficulty}},
        {"(base + apart).round()", "(base + apart).round() + 1", {NumberKind::volume}},
        {"fun clamp", "fun unused() => 1;\nfun clamp", {}},
    };
    for (const Case &c : cases) {
        QString script = templateScript;
        script.replace(c.change, c.with);
        const std::optional<QString> own = ownScriptPart(script, builtIn());
        ASSERT_TRUE(own) << c.with.toStdString();
        // Just the first line is looked for, because the last case puts in two and the second, fun
        // clamp, is unchanged built-in code.
        EXPECT_TRUE(own->contains(c.with.section('\n', 0, 0))) << own->toStdString();
        Formula formula;
        formula.script = true;
        formula.code = *own;
        EXPECT_EQ(formulaNumberKinds(formula, builtIn()), c.kinds) << c.with.toStdString();
        // The own part merged back gives the edited script's meaning again.
        EXPECT_EQ(ownScriptPart(scriptWithBuiltIn(*own, builtIn()), builtIn()), own);
    }
    // A script that does not parse cannot tell which numbers it changes, so both are reported.
    Formula broken;
    broken.script = true;
    broken.code = "fun volume(k {";
    EXPECT_EQ(formulaNumberKinds(broken, builtIn()),
              (std::set<NumberKind>{NumberKind::volume, NumberKind::difficulty}));
    Formula expression;
    expression.volume = "40 * hints";
    // Spaces alone count as an empty expression, which leaves difficulty built-in.
    expression.difficulty = "   ";
    EXPECT_EQ(formulaNumberKinds(expression, builtIn()), (std::set<NumberKind>{NumberKind::volume}));
}

TEST(FormulaScript, MergingAndCompleting)
{
    // The own volume takes the place of the built-in one at the top, while extra, which replaces
    // nothing, goes to the end. Built-in declarations without a replacement, such as difficulty,
    // stay as they are.
    const QString own = "// mine\nfun volume(k) => 7;\n\nfun extra() => 1;";
    const QString whole = scriptWithBuiltIn(own, builtIn());
    EXPECT_TRUE(whole.startsWith("// mine\nfun volume(k) => 7;\n\n")) << whole.toStdString();
    EXPECT_FALSE(whole.contains("Demand, 0"));
    EXPECT_TRUE(whole.endsWith("fun extra() => 1;\n"));
    EXPECT_TRUE(whole.contains(codeOf("difficulty")));
    // A text that does not parse is kept whole, after the built-in declarations.
    EXPECT_TRUE(scriptWithBuiltIn("fun (", builtIn()).endsWith("\n\nfun (\n"));

    QString edited = builtInScriptTemplate(builtIn());
    edited.remove(codeOf("share"));
    // A removed built-in comes back at the end, not at its old place. A second call finds nothing
    // missing and returns the same text, and a text that does not parse comes back unchanged.
    const QString completed = appendMissingBuiltIns(edited, builtIn());
    EXPECT_TRUE(completed.endsWith("\n\n" + codeOf("share") + "\n"));
    EXPECT_EQ(appendMissingBuiltIns(completed, builtIn()), completed);
    EXPECT_EQ(appendMissingBuiltIns("fun (", builtIn()), "fun (");
}

} // namespace
} // namespace quorvel
