// dava_run: runs a folder of Dava scripts the way a module's are loaded.
//
//   dava_run [--memory-limit MIB] FOLDER MAIN.ht [FUNCTION [JSON-ARGUMENT...]]
//   dava_run --tokens FILE
//   dava_run --declarations FILE
//
// Every ".ht" file under FOLDER (hidden ones left out) becomes a source "/module/<path>";
// MAIN.ht is evaluated, FUNCTION (default main) is called with the JSON arguments as script
// values, a future result is awaited, and the plain-data result is printed as JSON.
// A failure prints its text with file and line on standard error and exits with 1.

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <iostream>

using namespace quorvel::dava;

namespace {

// Gives back 1 so a caller can write "return fail(...)" and have that become the exit code. The
// text goes to standard error, which leaves standard output holding nothing but JSON.
int fail(const QString &text)
{
    std::cerr << text.toStdString() << std::endl;
    return 1;
}

// Leaves *out untouched when the file cannot be opened. Bytes that are not valid UTF-8 do not make
// it fail; they are decoded to replacement characters.
bool readText(const QString &path, QString *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = QString::fromUtf8(f.readAll());
    return true;
}

const char *kindName(TokenKind k)
{
    switch (k) {
    case TokenKind::Identifier:
        return "identifier";
    case TokenKind::Keyword:
        return "keyword";
    case TokenKind::Integer:
        return "integer";
    case TokenKind::Real:
        return "real";
    case TokenKind::Text:
        return "text";
    case TokenKind::Punct:
        return "punct";
    case TokenKind::Comment:
        return "comment";
    case TokenKind::EndOfFile:
        return "eof";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Both dump modes need exactly one file after the option. With any other count the option word
    // falls through to the folder mode below, where "--tokens" alone is too few arguments and
    // gives the usage text.
    if (args.size() == 2 && (args[0] == QLatin1String("--tokens") || args[0] == QLatin1String("--declarations"))) {
        QString text;
        if (!readText(args[1], &text))
            return fail(QStringLiteral("Cannot read %1").arg(args[1]));
        if (args[0] == QLatin1String("--tokens")) {
            LexResult lex = tokenize(text);
            auto out = nlohmann::ordered_json::array();
            for (const Token &t : lex.tokens)
                out.push_back({{"kind", kindName(t.kind)},
                               {"text", t.text.toStdString()},
                               {"line", t.line},
                               {"column", t.column}});
            // Printed before the error is looked at, so the tokens read ahead of a lexing fault
            // are still shown while the exit code reports the fault.
            std::cout << out.dump(1) << std::endl;
            if (lex.error)
                return fail(
                    QStringLiteral("%1:%2: %3").arg(lex.error->line).arg(lex.error->column).arg(lex.error->message));
            return 0;
        }
        SourceOutline outline = parseSource(text, args[1]);
        auto decls = nlohmann::ordered_json::array();
        // A declaration without a name is written with a JSON null, which keeps it apart from one
        // whose name is an empty text.
        for (const Declaration &d : outline.declarations)
            decls.push_back(
                {{"name", d.name ? nlohmann::ordered_json(d.name->toStdString()) : nlohmann::ordered_json()},
                 {"kind", d.kind.toStdString()},
                 {"line", d.line},
                 {"text", d.text.toStdString()}});
        auto errors = nlohmann::ordered_json::array();
        for (const SyntaxError &e : outline.errors)
            errors.push_back({{"line", e.line}, {"column", e.column}, {"message", e.message.toStdString()}});
        std::cout << nlohmann::ordered_json{{"declarations", decls}, {"errors", errors}}.dump(1) << std::endl;
        // Syntax errors are part of the printed document, so nothing goes to standard error here;
        // only the exit code repeats that there were some.
        return outline.errors.empty() ? 0 : 1;
    }
    size_t memoryLimit = 0;
    if (args.size() >= 2 && args[0] == QLatin1String("--memory-limit")) {
        bool ok = false;
        // Shifting by 20 turns MiB into bytes: 64 becomes 67108864. Zero is refused below because
        // memoryLimit 0 stands for "option not given" when the interpreter is set up.
        memoryLimit = size_t(args[1].toULongLong(&ok)) << 20;
        if (!ok || memoryLimit == 0)
            return fail(QStringLiteral("--memory-limit takes a number of MiB, not %1").arg(args[1]));
        // Drops the option and its value so that from here on args[0] is the folder and args[1]
        // the main script, with or without a limit.
        args = args.mid(2);
    }
    if (args.size() < 2) {
        std::cerr << "usage: dava_run [--memory-limit MIB] FOLDER MAIN.ht [FUNCTION [JSON-ARGUMENT...]]\n"
                     "       dava_run --tokens FILE | --declarations FILE\n";
        return 2;
    }
    QDir folder(args[0]);
    if (!folder.exists())
        return fail(QStringLiteral("No folder %1").arg(args[0]));
    Interpreter interp(QStringLiteral("/module"));
    if (memoryLimit)
        interp.setMemoryLimit(memoryLimit);
    QDirIterator it(folder.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = it.next();
        QString rel = folder.relativeFilePath(path);
        if (!rel.endsWith(QLatin1String(".ht")))
            continue;
        bool hidden = false;
        // Each part of the path is tested, so "lib/.old/a.ht" is left out as well as ".a.ht". The
        // path is relative to the folder, so a hidden directory above the folder itself does not
        // count.
        for (const QString &seg : rel.split(u'/'))
            hidden = hidden || seg.startsWith(u'.');
        if (hidden)
            continue;
        QString text;
        if (!readText(path, &text))
            return fail(QStringLiteral("Cannot read %1").arg(path));
        interp.addSource(QStringLiteral("/module/") + rel, text);
    }
    // Built with the same prefix as the keys given to addSource, so MAIN.ht has to be written
    // relative to FOLDER with forward slashes.
    QString main = QStringLiteral("/module/") + args[1];
    if (!interp.hasSource(main))
        return fail(QStringLiteral("The folder has no %1").arg(args[1]));
    // Futures of this tool complete only through the script itself; waiting runs the loop.
    interp.setAwaitHook([](const std::function<bool()> &settled) {
        // The bound counts turns of the loop, not time: processEvents comes back early when
        // nothing is pending and after about 10 ms otherwise. A future that never settles
        // therefore cannot hang the tool.
        for (int k = 0; k < 1000 && !settled(); ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    });
    try {
        interp.evaluate(main);
        QString function = args.size() > 2 ? args[2] : QStringLiteral("main");
        std::vector<Value> callArgs;
        // Script arguments start at index 3, after folder, main script and function: "m a.ht f 1
        // 2" calls f with 1 and 2.
        for (int k = 3; k < args.size(); ++k) {
            // Parsing with exceptions off yields a discarded value on bad input. A bare word such
            // as hello is not JSON; a text argument needs its own double quotes.
            nlohmann::json j = nlohmann::json::parse(args[k].toStdString(), nullptr, false);
            if (j.is_discarded())
                return fail(QStringLiteral("Not JSON: %1").arg(args[k]));
            callArgs.push_back(interp.fromJson(j));
        }
        Value result = interp.waitFor(interp.call(function, std::move(callArgs)));
        std::cout << interp.toPlain(result).dump() << std::endl;
        return 0;
    } catch (const Error &e) {
        return fail(e.text());
    }
}
