#pragma once

// ECMAScript regular expressions for scripts, built on QRegularExpression: the classes
// RegExp and RegExpMatch that a host binds with bindRegExp() and declares in a script with
// regExpDeclarations().

#include <QRegularExpression>
#include <QString>

namespace quorvel::dava {

class Interpreter;

struct RegExpFlags
{
    bool multiLine = false;
    bool caseSensitive = true;
    bool unicode = false;
    bool dotAll = false;
};

// Rewrites the ECMAScript forms that QRegularExpression reads otherwise; the result is
// the pattern QRegularExpression compiles, or an empty text with *error set.
QString translateEcmaPattern(const QString &source, const RegExpFlags &flags, QString *error);

// A compiled expression; isValid() is false with errorString() when the pattern is bad.
QRegularExpression compileEcmaPattern(const QString &source, const RegExpFlags &flags, QString *error);

// Registers the external classes "RegExp" and "RegExpMatch".
void bindRegExp(Interpreter &interp);

// The script text that declares both classes (for a host's bindings script).
QString regExpDeclarations();

} // namespace quorvel::dava
