/*
 * Reads a command file's text into the lines that pass on the caller's arguments and the values
 * its set statements give, then lists the command lines these could make. Conditions and jumps are
 * not evaluated, so a variable set in two branches keeps both values and each can yield its own
 * candidate. A kept line is cut to its last command and split into tokens; each token is expanded
 * and normalised, then combined with the ones before it. Parsed content is handed from step to
 * step, so the functions share no changing state.
 */
#include "platform/desktop/launch/command_file.h"

#include <QRegularExpression>

namespace quorvel::launch {

namespace {

// Bounds how deep values may refer to other variables, which also ends a variable whose value
// names itself.
constexpr int maxExpansionDepth = 5;
constexpr qsizetype maxCandidatesPerLine = 16;

void readSetStatement(const QString &line, qsizetype matchStart, qsizetype matchEnd,
                      std::map<QString, QStringList> &variables)
{
    QString rest = line.mid(matchEnd).trimmed();
    if (rest.startsWith(QLatin1Char('/')))
        return; // arithmetic or a prompt
    if (rest.startsWith(QLatin1Char('"'))) {
        // The closing quote ends the assignment, so text after it is not part of the value;
        // without one the statement is dropped.
        const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            return;
        rest = rest.mid(1, close - 1);
    } else if (line.left(matchStart + 1).contains(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) {
        rest = rest.chopped(1).trimmed(); // a set inside a parenthesised block
    }
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    // -1 means there is no equals sign and 0 an empty name; neither is an assignment.
    if (equals <= 0)
        return;
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString name = rest.left(equals).trimmed();
    if (!validName.match(name).hasMatch())
        return;
    // Appended, not replaced, because the reader cannot know which branch would run. The
    // upper-case key makes names match in any case, as cmd does, and "set X=" still adds an empty
    // value.
    variables[name.toUpper()].append(rest.mid(equals + 1));
}

bool isAbsoluteWindowsPath(const QString &text)
{
    // A drive letter needs its slash: "C:\a" and "C:/a" match, while "C:a" depends on the drive's
    // current folder and does not. A share must start with two backslashes.
    static const QRegularExpression absolute(QStringLiteral("^(?:[A-Za-z]:[\\\\/]|\\\\\\\\)"));
    return absolute.match(text).hasMatch();
}

QString folderOf(const QString &filePath)
{
    const qsizetype slash = std::max(filePath.lastIndexOf(QLatin1Char('\\')), filePath.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : filePath.left(slash);
}

QString fileNameOf(const QString &filePath)
{
    const qsizetype slash = std::max(filePath.lastIndexOf(QLatin1Char('\\')), filePath.lastIndexOf(QLatin1Char('/')));
    // Without a slash the index is -1, so the whole text is the name.
    return filePath.mid(slash + 1);
}

std::optional<QString> fileToken(const QString &token, const QString &filePath)
{
    const QString lower = token.toLower();
    // The folder comes with its closing backslash, so in C:\t\x.cmd the text "%~dp0\a.js" becomes
    // "C:\t\\a.js"; normalisedWindowsPath later drops the doubled one.
    if (lower == QLatin1String("~dp0"))
        return folderOf(filePath) + QLatin1Char('\\');
    if (lower == QLatin1String("~f0"))
        return filePath;
    if (lower == QLatin1String("~nx0"))
        return fileNameOf(filePath);
    if (lower == QLatin1String("~n0")) {
        const QString name = fileNameOf(filePath);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A name whose only dot comes first, such as ".cmd", is kept whole instead of becoming
        // empty.
        return dot <= 0 ? name : name.left(dot);
    }
    return std::nullopt;
}

// The command after the last "&" or "|" outside double quotes.
QString lastCommandOf(const QString &line)
{
    // In title x & "a&b.exe" y the first & moves the start and the quoted one does not, leaving
    // "a&b.exe" y.
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('&') || c == QLatin1Char('|')))
            start = i + 1;
    }
    return line.mid(start).trimmed();
}

QStringList tokensOf(const QString &command)
{
    QStringList tokens;
    qsizetype i = 0;
    while (i < command.size()) {
        if (command.at(i).isSpace()) {
            ++i;
            continue;
        }
        if (command.at(i) == QLatin1Char('"')) {
            // A quoted token loses its quotes and may hold blanks; an unclosed one runs to the end
            // of the text.
            const qsizetype close = command.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? command.size() : close;
            tokens.append(command.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        qsizetype end = i;
        while (end < command.size() && !command.at(end).isSpace())
            ++end;
        const QString token = command.mid(i, end - i);
        // A lone bracket opens a block; left in, it would be taken for the program.
        if (token != QLatin1String("("))
            tokens.append(token);
        i = end;
    }
    return tokens;
}

} // namespace

CommandFileContent readCommandFile(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r?\\n"));
    // Needs a line start, blank, bracket or & before the word and a blank after it, so neither
    // "reset x" nor "setlocal" counts.
    static const QRegularExpression setWord(QStringLiteral("(?:^|[\\s(&])set\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    CommandFileContent content;
    for (QString line : text.split(lineEnd)) {
        line = line.trimmed();
        // The echo-off mark goes first, so that "@rem" and "@set" are recognised below.
        if (line.startsWith(QLatin1Char('@')))
            line = line.mid(1).trimmed();
        const QString upper = line.toUpper();
        // REM must stand alone or have a space after it, so a command such as remove.exe is still
        // read.
        if (line.isEmpty() || line.startsWith(QLatin1String("::")) || upper == QLatin1String("REM") ||
            upper.startsWith(QLatin1String("REM ")))
            continue;
        const qsizetype arguments = line.indexOf(QLatin1String("%*"));
        if (arguments >= 0) {
            // Decided before the set check, so a line holding "%*" never adds a variable.
            content.commandLines.append(line.left(arguments));
            continue;
        }
        const QRegularExpressionMatch set = setWord.match(line);
        if (set.hasMatch())
            readSetStatement(line, set.capturedStart(), set.capturedEnd(), content.variables);
    }
    return content;
}

QStringList expandCommandText(const QString &text, const QString &filePath,
                              const std::map<QString, QStringList> &variables, const EnvironmentLookup &environment,
                              int depth)
{
    static const QRegularExpression reference(QStringLiteral("%(~[a-z]+0|[A-Za-z_][A-Za-z0-9_]*%)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = reference.match(text);
    // With no reference left, a remaining "%" is something this reader cannot resolve, and the
    // text is given up instead of passed on half expanded.
    if (!match.hasMatch())
        return text.contains(QLatin1Char('%')) ? QStringList{} : QStringList{text};
    // Reached only while a reference remains; plain text at this depth is still returned above.
    if (depth >= maxExpansionDepth)
        return {};
    const QString token = match.captured(1);
    QStringList values;
    if (token.startsWith(QLatin1Char('~'))) {
        const auto value = fileToken(token, filePath);
        if (!value)
            return {};
        values.append(*value);
    } else {
        const QString name = token.chopped(1).toUpper();
        if (auto assigned = variables.find(name); assigned != variables.end()) {
            // A file variable hides the environment's one of the same name, even when none of its
            // values can be expanded. Only this step into a value raises the depth.
            for (const QString &value : assigned->second)
                values += expandCommandText(value, filePath, variables, environment, depth + 1);
        } else if (auto value = environment ? environment(name) : std::nullopt) {
            // Taken as it stands: a "%" inside an environment value is not expanded again.
            values.append(*value);
        } else {
            return {};
        }
    }
    const QString before = text.left(match.capturedStart());
    // The rest of the text is no deeper, only shorter, so the depth stays. If it expands to
    // nothing, the product below is empty too.
    const QStringList after = expandCommandText(text.mid(match.capturedEnd()), filePath, variables, environment, depth);
    QStringList expansions;
    // Pairs every value with every tail: two values and three tails give six texts, those of the
    // first value first.
    for (const QString &value : values) {
        for (const QString &tail : after)
            expansions.append(before + value + tail);
    }
    return expansions;
}

QString normalisedWindowsPath(const QString &path)
{
    if (!isAbsoluteWindowsPath(path))
        return path;
    const bool share = path.startsWith(QLatin1String("\\\\"));
    QStringList parts;
    const QStringList pieces = path.mid(share ? 2 : 0).split(QRegularExpression(QStringLiteral("[\\\\/]")));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        if (piece.isEmpty() || piece == QLatin1String(".")) {
            // The first piece is the root and stays even when it is a dot, as in "\\.\pipe".
            if (i == 0)
                parts.append(piece);
            continue;
        }
        if (piece == QLatin1String("..")) {
            // "C:\a\..\..\b" removes "a" at the first "..", keeps "C:" at the second and ends as
            // "C:\b".
            if (parts.size() > 1)
                parts.removeLast(); // never above the drive or share
            continue;
        }
        parts.append(piece);
    }
    return (share ? QStringLiteral("\\\\") : QString()) + parts.join(QLatin1Char('\\'));
}

QList<QStringList> commandFileCandidates(const QString &text, const QString &filePath,
                                         const EnvironmentLookup &environment)
{
    const CommandFileContent content = readCommandFile(text);
    QList<QStringList> all;
    for (const QString &line : content.commandLines) {
        QStringList tokens = tokensOf(lastCommandOf(line));
        if (!tokens.isEmpty() && tokens.first().compare(QLatin1String("call"), Qt::CaseInsensitive) == 0)
            tokens.removeFirst();
        if (tokens.isEmpty())
            continue;
        // One empty candidate gives the first token something to extend; an empty list would stay
        // empty.
        QList<QStringList> candidates{QStringList{}};
        for (const QString &token : tokens) {
            QList<QStringList> extended;
            for (QString expansion : expandCommandText(token, filePath, content.variables, environment)) {
                expansion = normalisedWindowsPath(expansion);
                for (const QStringList &candidate : candidates)
                    extended.append(candidate + QStringList{expansion});
            }
            // Cut after each token, so the list cannot multiply along the line: 16 candidates and
            // a token with two expansions make 32, of which the 16 with the first expansion stay.
            // A token without expansions drops the whole line.
            candidates = extended.mid(0, maxCandidatesPerLine);
            if (candidates.isEmpty())
                break;
        }
        all += candidates;
    }
    return all;
}

std::optional<QString> commandFileNodePath(const QString &text, const QString &filePath,
                                           const EnvironmentLookup &environment)
{
    const CommandFileContent content = readCommandFile(text);
    const auto assigned = content.variables.find(QStringLiteral("NODE_PATH"));
    if (assigned == content.variables.end() || assigned->second.isEmpty())
        return std::nullopt;
    // Only the first assignment counts, and no file variables are passed in, so a name inside the
    // value is looked up in the environment alone.
    const QStringList expansions = expandCommandText(assigned->second.first(), filePath, {}, environment);
    if (expansions.isEmpty() || expansions.first().isEmpty())
        return std::nullopt;
    const std::optional<QString> own = environment ? environment(QStringLiteral("NODE_PATH")) : std::nullopt;
    // An empty variable of the app adds no trailing ";". A file value of C:\n and an own value of
    // D:\m give "C:\n;D:\m".
    if (own && !own->isEmpty())
        return expansions.first() + QLatin1Char(';') + *own;
    return expansions.first();
}

std::optional<QString> powerShellScriptOf(const QStringList &tokens)
{
    // Stops one short of the end, so a final "-File" with nothing after it falls through to the
    // ".ps1" search.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens.at(i).compare(QLatin1String("-file"), Qt::CaseInsensitive) == 0)
            return tokens.at(i + 1);
    }
    for (const QString &token : tokens) {
        if (token.endsWith(QLatin1String(".ps1"), Qt::CaseInsensitive))
            return token;
    }
    return std::nullopt;
}

} // namespace quorvel::launch
