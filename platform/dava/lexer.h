#pragma once

// The Dava lexer: source text to tokens. Comments are tokens of their own, so tools can
// compare code with or without them; the list always ends with an end-of-file token.

#include <QString>

#include <optional>
#include <vector>

namespace quorvel::dava {

class Heap;

enum class TokenKind {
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

// What one token costs in memory: its slot and its text, unless the text is shared (the
// lexer shares the texts of names, keywords and punctuation).
inline size_t tokenBytes(const Token &t)
{
    bool ownText = !t.text.isEmpty() && t.text.isDetached();
    return sizeof(Token) + (ownText ? 32 + 2 * size_t(t.text.size()) : 0);
}

// The reserved words of the language (the keywords).
bool isKeyword(const QString &word);
const std::vector<QString> &keywords();

} // namespace quorvel::dava
