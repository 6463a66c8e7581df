#pragma once

// The Dava lexer: source text to tokens. Comments are tokens of their own, so tools can
// compare code with or without them; the list always ends with an end-of-file token.
//
// The parser reads lexemes: tokens that keep only their place in the source, with names
// and keywords numbered in a word list, so lexing makes no text per token. `tokenize`
// gives the same tokens with their texts, for tools.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel::dava {

class Heap;
using Sym = uint32_t; // as in value.h

enum class TokenKind : uint8_t {
    Identifier,
    Keyword,
    Integer,
    Real,
    Text, // a string literal, quotes included
    Punct,
    Comment,
    EndOfFile,
};

struct Token
{
    TokenKind kind = TokenKind::EndOfFile;
    QString text; // the exact source text of the token
    int offset = 0;
    int line = 1; // 1-based
    int column = 1; // 1-based, in UTF-16 code units

    template <size_t N>
    bool is(TokenKind k, const char (&t)[N]) const
    {
        if (kind != k || text.size() != qsizetype(N - 1))
            return false;
        const QChar *c = text.constData();
        for (size_t i = 0; i + 1 < N; ++i)
            if (c[i].unicode() != char16_t(static_cast<unsigned char>(t[i])))
                return false;
        return true;
    }
    template <size_t N>
    bool isPunct(const char (&t)[N]) const
    {
        return is(TokenKind::Punct, t);
    }
    template <size_t N>
    bool isKeyword(const char (&t)[N]) const
    {
        return is(TokenKind::Keyword, t);
    }
    bool operator==(const Token &other) const { return kind == other.kind && text == other.text; }
};

struct LexError
{
    int line = 0;
    int column = 0;
    QString message;
};

struct LexResult
{
    std::vector<Token> tokens; // ends with EndOfFile, also after an error
    std::optional<LexError> error; // the first fault; tokens stop there
    size_t charged = 0; // bytes charged to the heap given to tokenize
};

// With a heap, the tokens' memory is charged to it as they are made, so a huge text ends
// in the heap's limit error instead of exhausting the machine; the caller credits
// `charged` back when the tokens go.
LexResult tokenize(const QString &source, Heap *charge = nullptr);

// The reserved words of the language (the keywords).
bool isKeyword(const QString &word);
const std::vector<QString> &keywords();

// ---- what the parser reads ----

// Punctuation of up to three characters as one number, 8 bits a character.
template <size_t N>
constexpr uint64_t punctSpelling(const char (&p)[N])
{
    static_assert(N >= 2 && N <= 4, "punctuation has one to three characters");
    uint64_t code = 0;
    for (size_t i = 0; i + 1 < N; ++i)
        code |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return code;
}

// A keyword (lower-case letters, at most ten) as one number, 5 bits a letter.
template <size_t N>
constexpr uint64_t keywordSpelling(const char (&k)[N])
{
    static_assert(N >= 2 && N <= 11, "keywords have one to ten letters");
    uint64_t code = 0;
    for (size_t i = 0; i + 1 < N; ++i)
        code |= uint64_t(k[i] - 'a' + 1) << (5 * i);
    return code;
}

struct Lexeme
{
    TokenKind kind = TokenKind::EndOfFile;
    int word = -1; // names and keywords: the index in the word list
    uint64_t spelling = 0; // punctuation and keywords: their spelling as above
    int offset = 0;
    int length = 0;
    int line = 1; // 1-based
    int column = 1; // 1-based, in UTF-16 code units

    template <size_t N>
    bool isPunct(const char (&p)[N]) const
    {
        return kind == TokenKind::Punct && spelling == punctSpelling(p);
    }
    template <size_t N>
    bool isKeyword(const char (&k)[N]) const
    {
        return kind == TokenKind::Keyword && spelling == keywordSpelling(k);
    }
};

// The distinct names and keywords of one parse, each with one shared text.
class WordList
{
public:
    struct Word
    {
        QString text;
        bool keyword = false;
        uint64_t spelling = 0; // of a keyword
        bool hasSym = false; // `sym` is set once the parser interned the word
        Sym sym = 0;
    };

    WordList();
    // The index of the word, added when new; `hash` is the word's characters through `step`.
    int add(QStringView word, uint32_t hash);
    int add(QStringView word);
    size_t size() const { return m_words.size(); }
    // The bytes its lists and texts take as allocated, and the most that adding one more
    // word of `length` characters allocates at once while the old lists are still held.
    size_t heldBytes() const;
    size_t bytesToAddOne(qsizetype length) const;
    Word &operator[](int index) { return m_words[size_t(index)]; }
    const Word &operator[](int index) const { return m_words[size_t(index)]; }

    static uint32_t step(uint32_t hash, char16_t c) { return (hash ^ c) * 16777619u; }
    static constexpr uint32_t kHashStart = 2166136261u;

private:
    void grow();
    std::vector<Word> m_words;
    std::vector<int32_t> m_slots; // word index + 1, 0 free; a power of two long
    std::vector<uint32_t> m_hashes; // by word
    size_t m_textBytes = 0; // what the words' texts take
};

// Where a lexing starts and ends in its source: all of it, or the code of a text's
// interpolation, whose tokens keep the places they have in the whole source.
struct LexRange
{
    int begin = 0;
    int end = -1; // -1: the end of the source
    int line = 1;
    int lineStart = 0; // offset of the first character of `line`
};

struct Lexed
{
    std::vector<Lexeme> lexemes; // ends with EndOfFile, also after an error
    std::optional<LexError> error; // the first fault; lexemes stop there
    size_t charged = 0; // bytes charged to the heap given to lex
};

// With a heap, the lexemes are charged as tokenize's tokens are.
Lexed lex(QStringView source, WordList &words, Heap *charge = nullptr, LexRange range = {});

} // namespace quorvel::dava
