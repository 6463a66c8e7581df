#include "platform/dava/lexer.h"

#include "platform/dava/value.h"

#include <QHash>
#include <QSet>

#include <array>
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
constexpr const char *kPuncts[] = {
    "~/=", "?\?=", "...", "=>", "->", "==", "!=", "<=", ">=", "&&", "||", "??", "?.", "++",
    "--",  "+=",   "-=",  "*=", "/=", "%=", "~/", "(",  ")",  "[",  "]",  "{",  "}",  ",",
    ";",   ":",    ".",   "?",  "+",  "-",  "*",  "/",  "%",  "<",  ">",  "=",  "!",  "@",
};

uint64_t runtimeKeywordSpelling(const char *k)
{
    uint64_t code = 0;
    for (size_t i = 0; k[i]; ++i)
        code |= uint64_t(k[i] - 'a' + 1) << (5 * i);
    return code;
}

// What an ASCII character can begin or be part of.
enum : uint8_t { kNameStart = 1, kNamePart = 2, kDigit = 4, kPunctStart = 8 };
constexpr std::array<uint8_t, 128> kAscii = [] {
    std::array<uint8_t, 128> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = kNameStart | kNamePart;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] = kNameStart | kNamePart;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = kNamePart | kDigit;
    t[size_t('_')] = t[size_t('$')] = kNameStart | kNamePart;
    // punctuation, except '/' that may begin a comment
    for (const char *p : {"~", "?", ".", "=", "-", "!", "<", ">", "&", "|", "+", "*",
                          "%", "(", ")", "[", "]", "{", "}", ",", ";", ":", "@"})
        t[size_t(p[0])] |= kPunctStart;
    return t;
}();

bool isIdentStart(char16_t c)
{
    return c < 128 ? (kAscii[c] & kNameStart) != 0 : QChar(c).isLetter();
}
bool isIdentPart(char16_t c)
{
    return c < 128 ? (kAscii[c] & kNamePart) != 0 : QChar(c).isLetterOrNumber();
}
bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// One punctuation mark.
struct Punct
{
    const char *chars = nullptr;
    int length = 0;
    uint64_t spelling = 0;
};

// The marks by their first character, longest first (no character starts more than four).
struct PunctTable
{
    std::array<std::array<Punct, 4>, 128> byFirst{};
};
constexpr PunctTable kPunctTable = [] {
    PunctTable t;
    for (const char *p : kPuncts) {
        Punct mark;
        mark.chars = p;
        while (p[mark.length])
            ++mark.length;
        for (int i = 0; i < mark.length; ++i)
            mark.spelling |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        auto &marks = t.byFirst[size_t(static_cast<unsigned char>(p[0]))];
        size_t k = 0;
        while (marks[k].chars)
            ++k;
        marks[k] = mark;
    }
    return t;
}();

class Lexer
{
public:
    Lexer(QStringView s, WordList &words, Heap *heap, const LexRange &range)
        : m_s(s.utf16())
        , m_n(range.end < 0 ? int(s.size()) : range.end)
        , m_words(words)
        , m_heap(heap)
        , m_pos(range.begin)
        , m_line(range.line)
        , m_lineStart(range.lineStart)
    {}

    Lexed run()
    {
        Lexed out;
        try {
            lexAll(out);
        } catch (...) {
            if (m_heap)
                m_heap->creditRaw(m_charged);
            throw;
        }
        out.charged = m_charged;
        return out;
    }

    // Lexes one token at m_pos, after space; for skipping the code in interpolations.
    bool next(Lexeme &t);

private:
    void lexAll(Lexed &out)
    {
        std::vector<Lexeme> &list = out.lexemes;
        // about three characters a token in common code
        list.reserve(size_t(std::max(0, m_n - m_pos) / 3) + 16);
        size_t count = 0;
        while (true) {
            skipSpace();
            if (m_pos >= m_n)
                break;
            if (count == list.size())
                makeRoom(out, count);
            Lexeme &t = list[count];
            t.offset = m_pos;
            t.line = m_line;
            t.column = m_pos - m_lineStart + 1;
            if (!lexOne(t)) {
                out.error = m_error;
                break;
            }
            t.length = m_pos - t.offset;
            ++count;
        }
        // the slots made beyond the last token go back
        if (m_heap) {
            size_t unused = (list.size() - count) * sizeof(Lexeme);
            m_heap->creditRaw(unused);
            m_charged -= unused;
        }
        list.resize(count);
        Lexeme eof;
        eof.kind = TokenKind::EndOfFile;
        eof.offset = m_pos;
        eof.line = m_line;
        eof.column = m_pos - m_lineStart + 1;
        list.push_back(eof);
    }

    // Adds a batch of token slots, charged before they are filled.
    void makeRoom(Lexed &out, size_t count)
    {
        std::vector<Lexeme> &list = out.lexemes;
        // at most a token every two characters are left to come, mostly fewer
        const size_t batch = std::min<size_t>(1024, size_t(m_n - m_pos) / 2 + 1);
        if (m_heap) {
            if (count + batch > list.capacity())
                m_heap->ensureRoom(list.size() * sizeof(Lexeme)); // old and new list, for a moment
            charge(batch * sizeof(Lexeme));
        }
        list.resize(count + batch);
    }

    // The common tokens straight away, the rest through next().
    bool lexOne(Lexeme &t)
    {
        const char16_t c = m_s[m_pos];
        if (c < 128) {
            const uint8_t kind = kAscii[c];
            if ((kind & kNameStart) && !(c == u'r' && (at(m_pos + 1) == u'\'' || at(m_pos + 1) == u'"')))
                return word(t);
            if (kind & kPunctStart)
                return punct(t, c);
        }
        return next(t);
    }

    void charge(size_t bytes)
    {
        m_heap->chargeRaw(bytes);
        m_charged += bytes;
    }

    char16_t at(int k) const { return k < m_n ? m_s[k] : char16_t(0); }

    void newline(int k)
    {
        ++m_line;
        m_lineStart = k + 1;
    }

    void skipSpace()
    {
        int pos = m_pos;
        while (pos < m_n) {
            char16_t c = m_s[pos];
            if (c == u' ') {
                ++pos;
                continue;
            }
            if (c == u'\n')
                newline(pos);
            else if (!(c == u'\t' || c == u'\r' || c == 0xFEFF || c == u'\f' || c == u'\v'))
                break;
            ++pos;
        }
        m_pos = pos;
    }

    bool fail(int line, int column, const QString &message)
    {
        m_error = LexError{line, column, message};
        return false;
    }

    bool word(Lexeme &t)
    {
        const int start = m_pos;
        int pos = start;
        uint32_t hash = WordList::kHashStart;
        while (pos < m_n && isIdentPart(m_s[pos]))
            hash = WordList::step(hash, m_s[pos++]);
        m_pos = pos;
        // a word is usually written many times: its tokens share one entry, with one text
        QStringView text(m_s + start, pos - start);
        size_t known = m_words.size();
        const size_t before = m_heap ? m_words.heldBytes() : 0;
        if (m_heap)
            m_heap->ensureRoom(m_words.bytesToAddOne(text.size()));
        int index = m_words.add(text, hash);
        if (m_heap && m_words.size() > known)
            charge(m_words.heldBytes() - before);
        const WordList::Word &w = m_words[index];
        if (w.keyword) {
            t.kind = TokenKind::Keyword;
            t.spelling = w.spelling;
        } else {
            t.kind = TokenKind::Identifier;
        }
        t.word = index;
        return true;
    }

    bool punct(Lexeme &t, char16_t c)
    {
        for (const Punct &p : kPunctTable.byFirst[c]) {
            if (!p.chars)
                break;
            int k = 1;
            while (k < p.length && at(m_pos + k) == char16_t(p.chars[k]))
                ++k;
            if (k == p.length) {
                t.kind = TokenKind::Punct;
                t.spelling = p.spelling;
                m_pos += p.length;
                return true;
            }
        }
        return next(t);
    }

    bool number(Lexeme &t);
    bool string(Lexeme &t, bool raw, int depth = 0);
    bool skipCode(int line, int column, int depth);

    const char16_t *m_s;
    int m_n;
    WordList &m_words;
    Heap *m_heap;
    int m_pos;
    int m_line;
    int m_lineStart;
    size_t m_charged = 0; // to the heap: token slots and the texts of new words
    LexError m_error;
};

bool Lexer::next(Lexeme &t)
{
    char16_t c = m_s[m_pos];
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
    if (isIdentStart(c))
        return word(t);
    if (isAsciiDigit(c))
        return number(t);
    if (c == u'\'' || c == u'"') {
        t.kind = TokenKind::Text;
        return string(t, false);
    }
    if (c < 128) {
        for (const Punct &p : kPunctTable.byFirst[c]) {
            if (!p.chars)
                break;
            int k = 1;
            while (k < p.length && at(m_pos + k) == char16_t(p.chars[k]))
                ++k;
            if (k == p.length) {
                t.kind = TokenKind::Punct;
                t.spelling = p.spelling;
                m_pos += p.length;
                return true;
            }
        }
    }
    return fail(t.line, t.column, QStringLiteral("Unexpected character '%1'").arg(QChar(c)));
}

bool Lexer::number(Lexeme &t)
{
    t.kind = TokenKind::Integer;
    if (m_s[m_pos] == u'0' && (at(m_pos + 1) == u'x' || at(m_pos + 1) == u'X')) {
        m_pos += 2;
        int start = m_pos;
        while (m_pos < m_n && m_s[m_pos] < 128 && isxdigit(int(m_s[m_pos])))
            ++m_pos;
        if (m_pos == start)
            return fail(t.line, t.column, QStringLiteral("A hexadecimal number needs digits"));
    } else {
        auto digits = [&] {
            while (m_pos < m_n && isAsciiDigit(m_s[m_pos]))
                ++m_pos;
        };
        digits();
        if (at(m_pos) == u'.' && isAsciiDigit(at(m_pos + 1))) {
            t.kind = TokenKind::Real;
            ++m_pos;
            digits();
        }
        if (at(m_pos) == u'e' || at(m_pos) == u'E') {
            int k = m_pos + 1;
            if (at(k) == u'+' || at(k) == u'-')
                ++k;
            if (isAsciiDigit(at(k))) {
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
bool Lexer::string(Lexeme &t, bool raw, int depth)
{
    if (depth > 64)
        return fail(t.line, t.column, QStringLiteral("Texts are nested too deeply"));
    char16_t q = m_s[m_pos];
    bool triple = at(m_pos + 1) == q && at(m_pos + 2) == q;
    int startLine = m_line, startColumn = m_pos - m_lineStart + 1;
    m_pos += triple ? 3 : 1;
    while (true) {
        if (m_pos >= m_n)
            return fail(startLine, startColumn, QStringLiteral("Unterminated text"));
        char16_t c = m_s[m_pos];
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
bool Lexer::skipCode(int line, int column, int depth)
{
    int braces = 1;
    while (true) {
        skipSpace();
        if (m_pos >= m_n)
            return fail(line, column, QStringLiteral("Unterminated text"));
        char16_t c = m_s[m_pos];
        if (c == u'{') {
            ++braces;
            ++m_pos;
        } else if (c == u'}') {
            ++m_pos;
            if (--braces == 0)
                return true;
        } else if (c == u'\'' || c == u'"') {
            Lexeme inner;
            inner.line = m_line;
            inner.column = m_pos - m_lineStart + 1;
            if (!string(inner, false, depth + 1))
                return false;
        } else if (c == u'/' && (at(m_pos + 1) == u'/' || at(m_pos + 1) == u'*')) {
            Lexeme inner;
            inner.line = m_line;
            inner.column = m_pos - m_lineStart + 1;
            if (!next(inner))
                return false;
        } else {
            ++m_pos;
        }
    }
}

const QString &punctText(uint64_t spelling)
{
    static const QHash<uint64_t, QString> texts = [] {
        QHash<uint64_t, QString> out;
        for (const auto &group : kPunctTable.byFirst)
            for (const Punct &p : group)
                if (p.chars)
                    out.insert(p.spelling, QString::fromLatin1(p.chars));
        return out;
    }();
    return *texts.constFind(spelling);
}

} // namespace

WordList::WordList()
{
    m_words.reserve(256);
    m_slots.assign(512, 0);
    for (const char *k : kKeywords) {
        QString text = QString::fromLatin1(k);
        uint32_t hash = kHashStart;
        for (QChar c : text)
            hash = step(hash, c.unicode());
        Word &w = m_words[size_t(add(text, hash))];
        w.keyword = true;
        w.spelling = runtimeKeywordSpelling(k);
    }
}

namespace {

template <class T>
size_t listBytes(const std::vector<T> &list)
{
    return list.capacity() * sizeof(T) + (list.capacity() ? Heap::kAllocOverhead : 0);
}

// What a list of `size` items allocates when one more is added: its new room when it is full.
template <class T>
size_t growthBytes(const std::vector<T> &list)
{
    return list.size() < list.capacity() ? 0
                                         : std::max<size_t>(1, 2 * list.capacity()) * sizeof(T) + Heap::kAllocOverhead;
}

size_t wordTextBytes(qsizetype length)
{
    return Heap::kTextOverhead + 2 * size_t(length);
}

} // namespace

size_t WordList::heldBytes() const
{
    return listBytes(m_words) + listBytes(m_slots) + listBytes(m_hashes) + m_textBytes;
}

size_t WordList::bytesToAddOne(qsizetype length) const
{
    size_t bytes = growthBytes(m_words) + growthBytes(m_hashes) + wordTextBytes(length);
    if ((m_words.size() + 1) * 2 > m_slots.size())
        bytes += 2 * m_slots.size() * sizeof(int32_t) + Heap::kAllocOverhead;
    return bytes;
}

int WordList::add(QStringView word)
{
    uint32_t hash = kHashStart;
    for (QChar c : word)
        hash = step(hash, c.unicode());
    return add(word, hash);
}

int WordList::add(QStringView word, uint32_t hash)
{
    size_t mask = m_slots.size() - 1;
    size_t k = hash & mask;
    for (;; k = (k + 1) & mask) {
        int32_t at = m_slots[k];
        if (at == 0)
            break;
        if (m_hashes[size_t(at - 1)] == hash) {
            const QString &known = m_words[size_t(at - 1)].text;
            if (known.size() == word.size() &&
                memcmp(known.constData(), word.data(), size_t(word.size()) * sizeof(QChar)) == 0)
                return at - 1;
        }
    }
    int index = int(m_words.size());
    m_words.push_back(Word{word.toString()});
    m_textBytes += wordTextBytes(word.size());
    m_hashes.push_back(hash);
    m_slots[k] = index + 1;
    if (m_words.size() * 2 > m_slots.size())
        grow();
    return index;
}

void WordList::grow()
{
    m_slots.assign(m_slots.size() * 2, 0);
    size_t mask = m_slots.size() - 1;
    for (size_t w = 0; w < m_words.size(); ++w) {
        size_t k = m_hashes[w] & mask;
        while (m_slots[k] != 0)
            k = (k + 1) & mask;
        m_slots[k] = int32_t(w + 1);
    }
}

Lexed lex(QStringView source, WordList &words, Heap *charge, LexRange range)
{
    return Lexer(source, words, charge, range).run();
}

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
    WordList words;
    Lexed lexed = lex(source, words, charge);
    LexResult out;
    out.error = std::move(lexed.error);
    out.charged = lexed.charged;
    out.tokens.reserve(lexed.lexemes.size());
    for (const Lexeme &l : lexed.lexemes) {
        Token t;
        t.kind = l.kind;
        t.offset = l.offset;
        t.line = l.line;
        t.column = l.column;
        if (l.word >= 0)
            t.text = words[l.word].text;
        else if (l.kind == TokenKind::Punct)
            t.text = punctText(l.spelling);
        else if (l.kind != TokenKind::EndOfFile)
            t.text = source.mid(l.offset, l.length);
        out.tokens.push_back(std::move(t));
    }
    return out;
}

} // namespace quorvel::dava
