/*
 * Reads the built-in kit from JSON and refuses it at the first thing that is wrong. Control runs
 * from the embedded resource through the JSON parse to readBuiltInKit, which hands each of its two
 * parts to a reader of its own. Problems found here are raised as FormatError, so a caller gets
 * either a whole kit or an exception.
 */
#include "app/keywords/numbers/builtin_kit.h"

#include "app/core/util/parse_functions.h"

#include <QFile>
#include <QSet>

namespace quorvel {

BuiltInFormula readBuiltInFormula(const nlohmann::ordered_json &value)
{
    if (!value.is_array() || value.empty())
        throw FormatError("the built-in formula has no declarations");
    BuiltInFormula formula;
    QSet<QString> names;
    for (const auto &item : value) {
        const auto name = item.is_object() ? item.find("name") : item.end();
        const auto code = item.is_object() ? item.find("code") : item.end();
        // The type checks come before the reads, since get and the iterators are only usable once
        // the item is an object holding both strings. Code made up of white space alone is
        // refused, but accepted code is stored untrimmed.
        if (!item.is_object() || name == item.end() || !name->is_string() || name->get<std::string>().empty() ||
            code == item.end() || !code->is_string() ||
            QString::fromStdString(code->get<std::string>()).trimmed().isEmpty())
            throw FormatError("a declaration of the built-in formula is no name and code");
        BuiltInDeclaration declaration{QString::fromStdString(name->get<std::string>()),
                                       QString::fromStdString(code->get<std::string>())};
        if (names.contains(declaration.name))
            throw FormatError("the built-in formula declares " + name->get<std::string>() + " twice");
        names.insert(declaration.name);
        formula.push_back(std::move(declaration));
    }
    for (const char *needed : {"volume", "difficulty"})
        if (!names.contains(QString::fromLatin1(needed)))
            throw FormatError(std::string("the built-in formula has no ") + needed);
    return formula;
}

BuiltInKit readBuiltInKit(const nlohmann::ordered_json &value)
{
    if (!value.is_object())
        throw FormatError("the kit is no object");
    // A null value stands in for an absent key, so readBuiltInFormula refuses a missing list the
    // same way as a value that is no array.
    static const nlohmann::ordered_json missing;
    const auto calibration = value.find("calibration");
    const auto formula = value.find("formula");
    BuiltInKit kit;
    kit.calibration = readFormulaCalibration(calibration == value.end() ? missing : *calibration);
    kit.formula = readBuiltInFormula(formula == value.end() ? missing : *formula);
    return kit;
}

BuiltInKit readShippedBuiltInKit()
{
    QFile file(QStringLiteral(":/quorvel/keywords/builtin_kit.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError("the app holds no built-in kit");
    // With exceptions switched off, a syntax error comes back as a discarded value, which is
    // turned into a FormatError below.
    const auto decoded = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    if (decoded.is_discarded())
        throw FormatError("the built-in kit is no JSON");
    return readBuiltInKit(decoded);
}

} // namespace quorvel
