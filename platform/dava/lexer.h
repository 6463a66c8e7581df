#pragma once

// The Dava lexer: source text to tokens. Comments are tokens of their own, so tools can
// compare code with or without them; the list always ends with an end-of-file token.

#include <QString>

#include <optional>
#include <vector>

namespace quorvel::dava {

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
};

LexResult tokenize(const QString &source);

// The reserved words of the language (the keywords).
bool isKeyword(const QString &word);
const std::vector<QString> &keywords();

} // namespace quorvel::dava
