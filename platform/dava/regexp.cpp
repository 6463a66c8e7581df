/*
 * Gives Dava scripts the RegExp and RegExpMatch classes on top of QRegularExpression. A pattern
 * written in ECMAScript syntax is first rewritten for PCRE, then compiled with options taken from
 * the flags, and the result is stored in the script object. Reading a method such as firstMatch
 * from that object yields a native function that shares the compiled pattern, runs it over the
 * input and wraps a hit in a match object. Results of searches pass through one check that turns a
 * matcher that gave up into a script error, so it is not mistaken for finding nothing.
 */
#include "platform/dava/regexp.h"

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

namespace quorvel::dava {

namespace {

// The payload of a RegExp object. Native functions taken from the object share ownership of it, so
// they keep working after the object itself is gone.
class RegExpData : public ExternalData
{
public:
    QRegularExpression re;
};

// The payload of a RegExpMatch. The Qt match carries its own expression, so group counts can be
// read without the RegExp that produced it.
class MatchData : public ExternalData
{
public:
    QRegularExpressionMatch match;
};

// PCRE2 ends a match that backtracks past its match or depth limit with an error, which
// QRegularExpression reports as an invalid match: that is a failure, never a miss.
const QRegularExpressionMatch &checked(Interpreter &in, const QRegularExpressionMatch &m)
{
    if (!m.isValid())
        in.raise(QStringLiteral("the regular expression gave up: /%1/ needs more backtracking over this text "
                                "than the matcher allows")
                     .arg(m.regularExpression().pattern().left(80)));
    // The argument itself comes back by reference. A caller that passes a temporary must use or
    // copy the result within the same full expression.
    return m;
}

bool isHex(QChar c)
{
    return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
}

} // namespace

// Rewrites the pattern in one pass from left to right, tracking whether it is inside a character
// class. On failure it sets *error and returns an empty text; on success *error is left untouched,
// so the caller has to pass it in empty.
QString translateEcmaPattern(const QString &s, const RegExpFlags &flags, QString *error)
{
    QString out;
    out.reserve(s.size() + 8);
    bool inClass = false;
    for (qsizetype k = 0; k < s.size(); ++k) {
        QChar c = s[k];
        // Escapes are handled before the class test, so an escaped `\]` does not close a class and
        // the rewriting below applies inside classes too.
        if (c == u'\\') {
            if (k + 1 >= s.size()) {
                *error = QStringLiteral("the pattern ends with a lone backslash");
                return QString();
            }
            QChar e = s[k + 1];
            if (e == u'u') {
                // \uXXXX, and \u{X...} with the unicode flag: PCRE writes \x{...}
                if (flags.unicode && k + 2 < s.size() && s[k + 2] == u'{') {
                    qsizetype close = s.indexOf(u'}', k + 3);
                    if (close < 0) {
                        *error = QStringLiteral("an unclosed \\u{...}");
                        return QString();
                    }
                    out += QStringLiteral("\\x{") + s.mid(k + 3, close - k - 3) + u'}';
                    // Stops on the closing brace; the loop's own increment then steps past it.
                    k = close;
                    continue;
                }
                if (k + 5 < s.size() && isHex(s[k + 2]) && isHex(s[k + 3]) && isHex(s[k + 4]) && isHex(s[k + 5])) {
                    out += QStringLiteral("\\x{") + s.mid(k + 2, 4) + u'}';
                    k += 5;
                    continue;
                }
                out += u'u'; // ECMAScript without the unicode flag reads a stray \u as "u"
                ++k;
                continue;
            }
            // These escapes are copied as they stand, as are escaped punctuation marks. Both
            // characters are taken together, so in `\\` the second backslash does not start
            // another escape.
            if (e == u'd' || e == u'D' || e == u'w' || e == u'W' || e == u's' || e == u'S' || e == u'b' || e == u'B' ||
                e.isDigit() || e == u'p' || e == u'P' || e == u'k' || e == u'c' || e == u'x' || e == u'n' ||
                e == u'r' || e == u't' || e == u'f' || e == u'v' || !e.isLetterOrNumber()) {
                // In PCRE `\v` matches any vertical white space, while ECMAScript means the
                // vertical tab alone.
                if (e == u'v') {
                    out += QStringLiteral("\\x{0B}");
                } else {
                    out += c;
                    out += e;
                }
                ++k;
                continue;
            }
            // any other escaped letter stands for itself
            out += e;
            // The backslash must go, because PCRE gives meanings to letters that ECMAScript does
            // not: `\A` would anchor to the start of the text and `\h` would match horizontal
            // space. Here they become `A` and `h`.
            ++k;
            continue;
        }
        // Inside a class, `$` and `[` are ordinary characters, so they must not reach the
        // rewriting below.
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            // ECMAScript reads `[^]` as any character, line breaks included. PCRE would take the
            // `]` as the first member of the class and go on looking for its end.
            if (s.mid(k, 3) == QLatin1String("[^]")) {
                out += QStringLiteral("[\\s\\S]");
                k += 2;
                continue;
            }
            // An empty class can match nothing, which an always failing lookahead expresses. PCRE
            // would again read the `]` as a member.
            if (s.mid(k, 2) == QLatin1String("[]")) {
                out += QStringLiteral("(?!)");
                k += 1;
                continue;
            }
            inClass = true;
            out += c;
            if (k + 1 < s.size() && s[k + 1] == u'^') {
                out += u'^';
                ++k;
            }
            continue;
        }
        // A plain PCRE `$` also matches before a final line break, so `a$` would be found in "a"
        // followed by one. With multiLine the `$` stays, and the option set at compile time makes
        // it match at line ends.
        if (c == u'$' && !flags.multiLine) {
            out += QStringLiteral("\\z"); // only at the very end, not before a final line break
            continue;
        }
        out += c;
    }
    return out;
}

// Translates and compiles. On either kind of failure *error holds the reason and the returned
// expression is invalid. The unicode flag has no option here: it affects the translation alone.
QRegularExpression compileEcmaPattern(const QString &source, const RegExpFlags &flags, QString *error)
{
    QString err;
    QString pattern = translateEcmaPattern(source, flags, &err);
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (flags.multiLine)
        options |= QRegularExpression::MultilineOption;
    if (!flags.caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (flags.dotAll)
        options |= QRegularExpression::DotMatchesEverythingOption;
    QRegularExpression re(err.isEmpty() ? pattern : QString(), options);
    if (!err.isEmpty()) {
        *error = err;
        // A lone parenthesis does not compile, so a caller that tests isValid() also sees the
        // failure; the empty pattern compiled above would pass as valid.
        return QRegularExpression(QStringLiteral("("));
    }
    if (!re.isValid())
        *error = re.errorString();
    return re;
}

// Dava source for the two external classes. The member and parameter names must agree with the
// strings that bindRegExp compares against, or a declared member ends in its "no member" error.
QString regExpDeclarations()
{
    return QStringLiteral(
        "external class RegExp {\n"
        "  construct(source, {multiLine = false, caseSensitive = true, unicode = false, dotAll = false});\n"
        "  fun hasMatch(input);\n"
        "  fun firstMatch(input);\n"
        "  fun allMatches(input, [start = 0]);\n"
        "  fun matchAsPrefix(input, [start = 0]);\n"
        "}\n"
        "external class RegExpMatch {\n"
        "  get start;\n"
        "  get end;\n"
        "  get groupCount;\n"
        "  fun group(index);\n"
        "}\n");
}

// Builds both bindings and registers them. The match binding comes first because the RegExp
// binding needs its address to create match objects. The runtime is captured by reference, so it
// has to outlive the constructor binding.
void bindRegExp(Interpreter &interp)
{
    Runtime &rt = interp.runtime();
    auto matchBinding = std::make_shared<ExternalClassBinding>();
    matchBinding->name = QStringLiteral("RegExpMatch");
    matchBinding->construct = [](Interpreter &i, CallArgs &) -> std::shared_ptr<ExternalData> {
        i.raise(QStringLiteral("A RegExpMatch is made by a RegExp, not by its constructor"));
    };
    std::weak_ptr<ExternalClassBinding> matchWeak = matchBinding;
    matchBinding->member = [](Interpreter &i, const Value &self, const QString &member) -> Value {
        // The cast relies on makeMatch below being what attaches data to these objects; the
        // constructor above just raises.
        auto *m = static_cast<MatchData *>(self.as<ExternalObj>()->data.get());
        if (member == QLatin1String("start"))
            return Value::integer(m->match.capturedStart(0));
        if (member == QLatin1String("end"))
            return Value::integer(m->match.capturedEnd(0));
        // The whole match is not counted: `(a)(b)` gives 2, while group() accepts 0, 1 and 2.
        if (member == QLatin1String("groupCount"))
            return Value::integer(m->match.regularExpression().captureCount());
        if (member == QLatin1String("group")) {
            // The returned function holds the match data itself, so a script may store `m.group`
            // and call it after dropping m.
            std::shared_ptr<ExternalData> keep = self.as<ExternalObj>()->data;
            return i.runtime().native(QStringLiteral("group"), [keep](Interpreter &in, CallArgs &a) -> Value {
                auto *md = static_cast<MatchData *>(keep.get());
                const Value &idx = a.at(0);
                if (idx.type != VType::Int)
                    in.raise(QStringLiteral("group takes an int, not %1").arg(in.typeName(idx)));
                int count = md->match.regularExpression().captureCount();
                // Index 0, the whole match, is allowed. This range check also has to come before
                // the casts to int below.
                if (idx.i < 0 || idx.i > count)
                    in.raise(QStringLiteral("The match has no group %1").arg(idx.i));
                // A group that took no part has no start: `(a)|b` over "b" gives an empty Value
                // for group 1, whereas a group that matched nothing but took part gives an empty
                // text.
                if (md->match.capturedStart(int(idx.i)) < 0)
                    return Value();
                return in.text(md->match.captured(int(idx.i)));
            });
        }
        i.raise(QStringLiteral("A RegExpMatch has no member '%1'").arg(member));
    };

    auto reBinding = std::make_shared<ExternalClassBinding>();
    reBinding->name = QStringLiteral("RegExp");
    reBinding->construct = [&rt](Interpreter &i, CallArgs &a) -> std::shared_ptr<ExternalData> {
        if (a.size() != 1 || !a.at(0).is(OKind::Str))
            i.raise(QStringLiteral("RegExp takes the text of a pattern"));
        RegExpFlags flags;
        auto flag = [&](const char *name, bool *target, bool onlyWhenTrue) {
            const Value *v = a.namedArg(rt.syms.intern(QString::fromLatin1(name)));
            if (!v)
                return;
            // A value that is not a bool falls back to the default: multiLine, unicode and dotAll
            // turn on only for true, and caseSensitive turns off only for false. An omitted flag
            // leaves the target as it was.
            if (onlyWhenTrue)
                *target = v->type == VType::Bool && v->b;
            else
                *target = !(v->type == VType::Bool && !v->b);
        };
        // Names are checked before any flag is read, so a misspelt one raises an error instead of
        // being silently ignored.
        for (const auto &[name, value] : a.named) {
            const QString &n = rt.syms.name(name);
            if (n != QLatin1String("multiLine") && n != QLatin1String("caseSensitive") &&
                n != QLatin1String("unicode") && n != QLatin1String("dotAll"))
                i.raise(QStringLiteral("RegExp has no parameter named '%1'").arg(n));
        }
        flag("multiLine", &flags.multiLine, true);
        flag("caseSensitive", &flags.caseSensitive, false);
        flag("unicode", &flags.unicode, true);
        flag("dotAll", &flags.dotAll, true);
        auto data = std::make_shared<RegExpData>();
        QString error;
        data->re = compileEcmaPattern(a.at(0).as<StrObj>()->s, flags, &error);
        if (!error.isEmpty())
            i.raise(QStringLiteral("Not a regular expression: /%1/: %2").arg(a.at(0).as<StrObj>()->s.left(80), error));
        return data;
    };
    // Match objects refer to their binding by raw pointer. The member function below also captures
    // the shared pointer, which keeps that address valid for as long as the RegExp binding exists.
    const ExternalClassBinding *matchRaw = matchBinding.get();
    reBinding->member = [matchBinding, matchRaw](Interpreter &i, const Value &self, const QString &member) -> Value {
        std::shared_ptr<ExternalData> keep = self.as<ExternalObj>()->data;
        auto makeMatch = [matchRaw](Interpreter &in, const QRegularExpressionMatch &m) -> Value {
            auto data = std::make_shared<MatchData>();
            data->match = m;
            return Value(in.runtime().heap.make<ExternalObj>(matchRaw, std::move(data)));
        };
        auto input = [](Interpreter &in, CallArgs &a) -> QString {
            if (!a.at(0).is(OKind::Str))
                in.raise(QStringLiteral("The input must be a text, not %1").arg(in.typeName(a.at(0))));
            return a.at(0).as<StrObj>()->s;
        };
        auto startOf = [](Interpreter &in, CallArgs &a, qsizetype length) -> qsizetype {
            if (a.size() < 2 || a.at(1).isNull())
                return 0;
            if (a.at(1).type != VType::Int)
                in.raise(QStringLiteral("The start must be an int"));
            // A start equal to the length is accepted, since an empty match is possible at the
            // very end.
            if (a.at(1).i < 0 || a.at(1).i > length)
                in.raise(
                    QStringLiteral("The start %1 is out of range for a text of length %2").arg(a.at(1).i).arg(length));
            return qsizetype(a.at(1).i);
        };
        auto re = [keep]() -> const QRegularExpression & { return static_cast<RegExpData *>(keep.get())->re; };
        if (member == QLatin1String("hasMatch"))
            return i.runtime().native(member, [re, input](Interpreter &in, CallArgs &a) -> Value {
                return Value::boolean(checked(in, re().match(input(in, a))).hasMatch());
            });
        if (member == QLatin1String("firstMatch"))
            return i.runtime().native(member, [re, input, makeMatch](Interpreter &in, CallArgs &a) -> Value {
                const QRegularExpressionMatch m = checked(in, re().match(input(in, a)));
                return m.hasMatch() ? makeMatch(in, m) : Value();
            });
        if (member == QLatin1String("allMatches"))
            return i.runtime().native(member, [re, input, startOf, makeMatch](Interpreter &in, CallArgs &a) -> Value {
                QString text = input(in, a);
                std::vector<Value> items;
                // The text is fetched first because the valid range of the start depends on its
                // length.
                qsizetype from = startOf(in, a, text.size());
                auto it = re().globalMatch(text, from);
                bool lastEmpty = false;
                while (it.hasNext()) {
                    in.runtime().pollStop(items.size(), Pos{});
                    const QRegularExpressionMatch m = it.next();
                    from = m.capturedEnd(0);
                    // An empty match ends where it began, so searching there again would find it
                    // once more. For `(?=b)` over "ab" the match is at 1, and the closing check
                    // searches from 2.
                    lastEmpty = m.capturedLength(0) == 0;
                    items.push_back(makeMatch(in, m));
                }
                // The iteration ends at the first failed search, whether nothing more matched or
                // the matcher gave up; the same search again tells which.
                if (lastEmpty && from < text.size())
                    from += text[from].isHighSurrogate() && from + 1 < text.size() ? 2 : 1;
                // Without a single match, from is still the requested start, so the first search
                // is repeated. Passing the whole text with an offset lets a lookbehind see what
                // comes before it.
                if (from <= text.size())
                    checked(in, re().match(text, from));
                return in.list(std::move(items));
            });
        if (member == QLatin1String("matchAsPrefix"))
            return i.runtime().native(member, [re, input, startOf, makeMatch](Interpreter &in, CallArgs &a) -> Value {
                QString text = input(in, a);
                // The match has to begin exactly at the start given: `b` over "ab" finds nothing
                // from 0 but matches from 1.
                const QRegularExpressionMatch m =
                    checked(in,
                            re().match(text, startOf(in, a, text.size()), QRegularExpression::NormalMatch,
                                       QRegularExpression::AnchorAtOffsetMatchOption));
                return m.hasMatch() ? makeMatch(in, m) : Value();
            });
        i.raise(QStringLiteral("A RegExp has no member '%1'").arg(member));
    };
    interp.bindClass(reBinding);
    interp.bindClass(matchBinding);
}

} // namespace quorvel::dava
