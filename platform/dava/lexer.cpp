#include "platform/dava/lexer.h"

#include "platform/dava/value.h"

#include <QHash>
#include <QSet>

#include <cstring>
#include <vector>

namespace quorvel::dava {

namespace {

const char *const kKeywords[] = {
    "abstract",  "as",       "assert",  "async",   "await",   "break",  "case",      "catch",  "class",   "const",
    "construct", "continue", "default", "delete",  "do",      "else",   "enum",      "export", "extends", "external",
    "factory",   "false",    "final",   "finally", "for",     "fun",    "function",  "get",    "if",      "implements",
    "import",    "in",       "is",      "late",    "library", "mixin",  "namespace", "new",    "null",    "of",
    "return",    "set",      "static",  "struct",  "super",   "switch", "this",      "throw",  "true",    "try",
    "type",      "typeof",   "var",     "when",    "while",   "with",
};

// Longest first, so "??=" wins over "??" and "?".
const char *const kPuncts[] = {
    "~/=", "?\?=", "...", "=>", "->", "==", "!=", "<=", ">=", "&&", "||", "??", "?.", "++",
    "--",  "+=",   "-=",  "*=", "/=", "%=", "~/", "(",  ")",  "[",  "]",  "{",  "}",  ",",
    ";",   ":",    ".",   "?",  "+",  "-",  "*",  "/",  "%",  "<",  ">",  "=",  "!",  "@",
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The shared text of a reserved word, or null for any other word.
const QString *keywordText(QStringView word)
{
    static const QHash<QStringView, QString> table = [] {
        static std::vector<QString> texts;
        texts.reserve(std::size(kKeywords));
        QHash<QStringView, QString> out;
        for (const char *k : kKeywords) {
            texts.push_back(QString::fromLatin1(k));
            out.insert(QStringView(texts.back()), texts.back());
        }
        return out;
    }();
    if (word.size() < 2 || word.size() > 10)
        return nullptr;
    auto it = table.constFind(word);
    return it == table.constEnd() ? nullptr : &it.value();
}

class Lexer
{
public:
    Lexer(const QString &s, Heap *heap) : m_s(s), m_n(int(s.size())), m_heap(heap) {}

    LexResult run()
    {
        LexResult out;
        size_t reserved = size_t(m_n / 4) + 16;
        try {
            lexAll(out, reserved);
        } catch (...) {
            if (m_heap)
                m_heap->creditRaw(out.charged);
            throw;
        }
        return out;
    }

private:
    void lexAll(LexResult &out, size_t reserved)
    {
        out.tokens.reserve(reserved);
        while (true) {
            skipSpace();
            if (m_pos >= m_n)
                break;
            Token t;
            t.offset = m_pos;
            t.line = m_line;
            t.column = m_pos - m_lineStart + 1;
            if (!next(t)) {
                out.error = m_error;
                break;
            }
            if (t.text.isNull())
                t.text = m_s.mid(t.offset, m_pos - t.offset);
            if (m_heap && out.tokens.size() == out.tokens.capacity())
                m_heap->ensureRoom(out.tokens.size() * sizeof(Token)); // old and new list, for a moment
            charge(out, tokenBytes(t));
            out.tokens.push_back(std::move(t));
        }
        Token eof;
        eof.kind = TokenKind::EndOfFile;
        eof.offset = m_pos;
        eof.line = m_line;
        eof.column = m_pos - m_lineStart + 1;
        out.tokens.push_back(eof);
    }

    void charge(LexResult &out, size_t bytes)
    {
        if (!m_heap)
            return;
        m_heap->chargeRaw(bytes);
        out.charged += bytes;
    }

    QChar at(int k) const { return k < m_n ? m_s[k] : QChar(); }

    void newline(int k)
    {
        ++m_line;
        m_lineStart = k + 1;
    }

    void skipSpace()
    {
        while (m_pos < m_n) {
            QChar c = m_s[m_pos];
            if (c == u'\n')
                newline(m_pos);
            else if (!(c == u' ' || c == u'\t' || c == u'\r' || c == QChar(0xFEFF) || c == u'\f' || c == u'\v'))
                return;
            ++m_pos;
        }
    }

    bool fail(int line, int column, const QString &message)
    {
        m_error = LexError{line, column, message};
        return false;
    }

    bool next(Token &t)
    {
        QChar c = m_s[m_pos];
        if (c == u'/' && at(m_pos + 1) == u'/') {
            t.kind = TokenKind::Comment;
            while (m_pos < m_n && m_s[m_pos] != u'\n')
                ++m_pos;
            return true;
        }
        if (c == u'/' && at(m_pos + 1) == u'*') {
            t.kind = TokenKind::Comment;
            m_pos += 2;
            while (m_pos < m_n && !(m_s[m_pos] == u'*' && at(m_pos + 1) == u'/')) {
                if (m_s[m_pos] == u'\n')
                    newline(m_pos);
                ++m_pos;
            }
            if (m_pos >= m_n)
                return fail(t.line, t.column, QStringLiteral("Unterminated comment"));
            m_pos += 2;
            return true;
        }
        if (c == u'r' && (at(m_pos + 1) == u'\'' || at(m_pos + 1) == u'"')) {
            t.kind = TokenKind::Text;
            ++m_pos;
            return string(t, true);
        }
        if (isIdentStart(c)) {
            int start = m_pos;
            while (m_pos < m_n && isIdentPart(m_s[m_pos]))
                ++m_pos;
            QStringView word = QStringView(m_s).mid(start, m_pos - start);
            // a word is usually written many times: its tokens share one text, and the
            // table of reserved words is asked once per distinct word
            auto known = m_words.constFind(word);
            if (known == m_words.constEnd()) {
                const QString *k = keywordText(word);
                known = m_words.insert(word, k ? Word{*k, true} : Word{word.toString(), false});
            }
            t.kind = known->keyword ? TokenKind::Keyword : TokenKind::Identifier;
            t.text = known->text;
            return true;
        }
        if (c.isDigit() && c.unicode() < 128)
            return number(t);
        if (c == u'\'' || c == u'"') {
            t.kind = TokenKind::Text;
            return string(t, false);
        }
        struct Punct
        {
            const char *chars;
            int length;
            QString text;
        };
        // by first character, longest first
        static const std::vector<std::vector<Punct>> puncts = [] {
            std::vector<std::vector<Punct>> out(128);
            for (const char *p : kPuncts)
                out[size_t(static_cast<unsigned char>(p[0]))].push_back(
                    Punct{p, int(strlen(p)), QString::fromLatin1(p)});
            return out;
        }();
        if (c.unicode() < 128) {
            for (const Punct &p : puncts[c.unicode()]) {
                int k = 1;
                while (k < p.length && at(m_pos + k).unicode() == char16_t(p.chars[k]))
                    ++k;
                if (k == p.length) {
                    t.kind = TokenKind::Punct;
                    t.text = p.text;
                    m_pos += p.length;
                    return true;
                }
            }
        }
        return fail(t.line, t.column, QStringLiteral("Unexpected character '%1'").arg(c));
    }

    bool number(Token &t)
    {
        t.kind = TokenKind::Integer;
        if (m_s[m_pos] == u'0' && (at(m_pos + 1) == u'x' || at(m_pos + 1) == u'X')) {
            m_pos += 2;
            int start = m_pos;
            while (m_pos < m_n && m_s[m_pos].unicode() < 128 && isxdigit(m_s[m_pos].toLatin1()))
                ++m_pos;
            if (m_pos == start)
                return fail(t.line, t.column, QStringLiteral("A hexadecimal number needs digits"));
        } else {
            auto digits = [&] {
                while (m_pos < m_n && m_s[m_pos].unicode() < 128 && m_s[m_pos].isDigit())
                    ++m_pos;
            };
            digits();
            if (at(m_pos) == u'.' && at(m_pos + 1).unicode() < 128 && at(m_pos + 1).isDigit()) {
                t.kind = TokenKind::Real;
                ++m_pos;
                digits();
            }
            if (at(m_pos) == u'e' || at(m_pos) == u'E') {
                int k = m_pos + 1;
                if (at(k) == u'+' || at(k) == u'-')
                    ++k;
                if (at(k).unicode() < 128 && at(k).isDigit()) {
                    t.kind = TokenKind::Real;
                    m_pos = k;
                    digits();
                }
            }
        }
        if (m_pos < m_n && isIdentPart(m_s[m_pos]))
            return fail(m_line, m_pos - m_lineStart + 1, QStringLiteral("A number runs into a name"));
        return true;
    }

    // Reads a quoted text whose opening quote is at m_pos; nested `${...}` parts are skipped
    // as code (they may hold texts of their own).
    bool string(Token &t, bool raw, int depth = 0)
    {
        if (depth > 64)
            return fail(t.line, t.column, QStringLiteral("Texts are nested too deeply"));
        QChar q = m_s[m_pos];
        bool triple = at(m_pos + 1) == q && at(m_pos + 2) == q;
        int startLine = m_line, startColumn = m_pos - m_lineStart + 1;
        m_pos += triple ? 3 : 1;
        while (true) {
            if (m_pos >= m_n)
                return fail(startLine, startColumn, QStringLiteral("Unterminated text"));
            QChar c = m_s[m_pos];
            if (c == q && (!triple || (at(m_pos + 1) == q && at(m_pos + 2) == q))) {
                m_pos += triple ? 3 : 1;
                return true;
            }
            if (c == u'\n') {
                if (!triple)
                    return fail(startLine, startColumn, QStringLiteral("Unterminated text"));
                newline(m_pos);
                ++m_pos;
                continue;
            }
            if (c == u'\\' && !raw) {
                m_pos += 2;
                if (m_pos - 1 < m_n && m_s[m_pos - 1] == u'\n')
                    newline(m_pos - 1);
                continue;
            }
            if (c == u'$' && !raw && at(m_pos + 1) == u'{') {
                m_pos += 2;
                if (!skipCode(startLine, startColumn, depth))
                    return false;
                continue;
            }
            ++m_pos;
        }
    }

    // Skips the code of an interpolation up to its closing brace.
    bool skipCode(int line, int column, int depth)
    {
        int braces = 1;
        while (true) {
            skipSpace();
            if (m_pos >= m_n)
                return fail(line, column, QStringLiteral("Unterminated text"));
            QChar c = m_s[m_pos];
            if (c == u'{') {
                ++braces;
                ++m_pos;
            } else if (c == u'}') {
                ++m_pos;
                if (--braces == 0)
                    return true;
            } else if (c == u'\'' || c == u'"') {
                Token inner;
                inner.line = m_line;
                inner.column = m_pos - m_lineStart + 1;
                if (!string(inner, false, depth + 1))
                    return false;
            } else if (c == u'/' && (at(m_pos + 1) == u'/' || at(m_pos + 1) == u'*')) {
                Token inner;
                inner.line = m_line;
                inner.column = m_pos - m_lineStart + 1;
                if (!next(inner))
                    return false;
            } else {
                ++m_pos;
            }
        }
    }

    struct Word
    {
        QString text;
        bool keyword = false;
    };
    const QString &m_s;
    QHash<QStringView, Word> m_words;
    int m_n;
    Heap *m_heap;
    int m_pos = 0;
    int m_line = 1;
    int m_lineStart = 0;
    LexError m_error;
};

} // namespace

const std::vector<QString> &keywords()
{
    static const std::vector<QString> list = [] {
        std::vector<QString> out;
        for (const char *k : kKeywords)
            out.push_back(QString::fromLatin1(k));
        return out;
    }();
    return list;
}

bool isKeyword(const QString &word)
{
    static const QSet<QString> set = [] {
        QSet<QString> out;
        for (const QString &k : keywords())
            out.insert(k);
        return out;
    }();
    return set.contains(word);
}

LexResult tokenize(const QString &source, Heap *charge)
{
    return Lexer(source, charge).run();
}

} // namespace quorvel::dava
