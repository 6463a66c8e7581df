#pragma once

// The Dava parser's state and its grammar, shared by the files that hold each area of
// it: parser.cpp (the run, names and scopes), parse_declarations.cpp,
// parse_statements.cpp and parse_expressions.cpp (texts with their interpolations too).
// Only those files include this.

#include "platform/dava/nodes.h"
#include "platform/dava/parser.h"
#include "platform/dava/runtime.h"

#include <QSet>

#include <array>
#include <memory>
#include <vector>

namespace quorvel::dava::parsing {

struct ParseFault
{
    SyntaxError error;
};

struct BlockScope
{
    std::vector<std::pair<int, std::pair<int, bool>>> names; // word -> slot, final
};

struct FnCtx
{
    FnCtx() { blocks.reserve(8); }
    FnCtx *parent = nullptr;
    FuncDecl *decl = nullptr;
    std::vector<BlockScope> blocks;
    bool topLevel = false;
    const ClassDecl *cls = nullptr; // class whose member this is
    int loops = 0;
};

struct Resolved
{
    enum { Local, Global, Implicit } kind = Global;
    int hops = 0;
    int slot = 0;
    bool isFinal = false;
    int thisHops = -1;
    const ClassDecl *cls = nullptr;
};

class Parser
{
public:
    Parser(Runtime &rt, const QString &source, const QString &name, bool outline)
        : m_rt(rt)
        , m_source(source)
        , m_name(name)
        , m_outline(outline)
    {}

    ParseOutput run();

private:
    // ---- tokens ----
    const Lexeme &peek(int ahead = 0) const
    {
        size_t k = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[k];
    }
    bool atEnd() const { return peek().kind == TokenKind::EndOfFile; }
    const Lexeme &advance()
    {
        const Lexeme &t = m_tokens[m_pos];
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return t;
    }
    template <size_t N>
    bool punct(const char (&p)[N]) const
    {
        return peek().isPunct(p);
    }
    template <size_t N>
    bool keyword(const char (&k)[N]) const
    {
        return peek().isKeyword(k);
    }
    template <size_t N>
    bool accept(const char (&p)[N])
    {
        if (punct(p)) {
            advance();
            return true;
        }
        return false;
    }
    template <size_t N>
    bool acceptKeyword(const char (&k)[N])
    {
        if (keyword(k)) {
            advance();
            return true;
        }
        return false;
    }
    [[noreturn]] void failAt(const Lexeme &t, const QString &message)
    {
        throw ParseFault{SyntaxError{t.line, t.column, message}};
    }
    QString shown(const Lexeme &t) const
    {
        if (t.kind == TokenKind::EndOfFile)
            return QStringLiteral("the end of the text");
        QStringView all = text(t);
        QString shownText = all.size() > 40 ? all.left(40).toString() + QStringLiteral("…") : all.toString();
        return QStringLiteral("'%1'").arg(shownText);
    }
    // The token's source text.
    QStringView text(const Lexeme &t) const { return QStringView(m_source).mid(t.offset, t.length); }
    // The shared text of a name or keyword.
    const QString &wordText(const Lexeme &t) const { return m_words[t.word].text; }
    // The interned name of a name or keyword.
    Sym symOf(int word)
    {
        WordList::Word &w = m_words[word];
        if (!w.hasSym) {
            w.sym = m_rt.syms.intern(w.text);
            w.hasSym = true;
        }
        return w.sym;
    }
    template <size_t N>
    void expect(const char (&p)[N])
    {
        if (!accept(p))
            failAt(peek(), QStringLiteral("Expected '%1' but found %2").arg(QLatin1String(p), shown(peek())));
    }
    template <size_t N>
    void expectKeyword(const char (&k)[N])
    {
        if (!acceptKeyword(k))
            failAt(peek(), QStringLiteral("Expected '%1' but found %2").arg(QLatin1String(k), shown(peek())));
    }
    QString identifier(const char *what = "a name")
    {
        if (peek().kind != TokenKind::Identifier) {
            if (peek().kind == TokenKind::Keyword)
                failAt(peek(),
                       QStringLiteral("'%1' is a reserved word and cannot be used as a name").arg(wordText(peek())));
            failAt(peek(), QStringLiteral("Expected %1 but found %2").arg(QLatin1String(what), shown(peek())));
        }
        return wordText(advance());
    }
    // A member name after a dot, or a key: reserved words are allowed there.
    QString memberName() { return m_words[memberWord()].text; }
    int memberWord()
    {
        if (peek().kind != TokenKind::Identifier && peek().kind != TokenKind::Keyword)
            failAt(peek(), QStringLiteral("Expected a member name but found %1").arg(shown(peek())));
        return advance().word;
    }
    // A statement ends with ';', or at a line break, a '}' or the end of the text.
    void endStatement()
    {
        if (accept(";"))
            return;
        if (punct("}") || atEnd())
            return;
        if (m_pos > 0 && peek().line > m_tokens[m_pos - 1].line)
            return;
        failAt(peek(), QStringLiteral("Expected ';' but found %1").arg(shown(peek())));
    }
    Pos pos(const Lexeme &t) const { return Pos{t.line, t.column, m_file}; }
    Pos here() const { return pos(peek()); }

    // Bounds the parser's recursion and, with ChainGuard, the depth of the tree it
    // builds, so neither evaluating nor freeing the tree can exhaust the stack.
    struct NestGuard
    {
        Parser &p;
        explicit NestGuard(Parser &parser) : p(parser)
        {
            ++p.m_depth;
            if (++p.m_nesting > p.m_rt.limits.maxNesting || p.m_depth > kMaxTreeDepth)
                p.failAt(p.peek(), QStringLiteral("The code is nested too deeply"));
        }
        ~NestGuard()
        {
            --p.m_nesting;
            --p.m_depth;
        }
    };
    struct ChainGuard
    {
        Parser &p;
        int added = 0;
        explicit ChainGuard(Parser &parser) : p(parser) {}
        void link()
        {
            ++added;
            if (++p.m_depth > kMaxTreeDepth)
                p.failAt(p.peek(), QStringLiteral("The expression is too long: split it into parts"));
        }
        ~ChainGuard() { p.m_depth -= added; }
    };
    static constexpr int kMaxTreeDepth = 1500;

    // ---- scopes ----
    template <class T>
    NodeP<T> node(const Pos &p)
    {
        // the tree stays as long as the script: its nodes stay charged with it
        m_rt.heap.chargeRaw(sizeof(T) + kNodeOverhead);
        m_nodeCharge += sizeof(T) + kNodeOverhead;
        NodeP<T> n(new (m_script->arena.allocate(sizeof(T), alignof(T))) T());
        n->pos = p;
        return n;
    }

    // Memory of the tree besides its nodes (the declarations of functions and classes):
    // it stays as long as the script and is charged with it.
    void chargeTree(size_t bytes)
    {
        m_rt.heap.chargeRaw(bytes);
        m_nodeCharge += bytes;
    }
    static size_t textBytes(const QString &text) { return Heap::kTextOverhead + 2 * size_t(text.size()); }

    bool atGlobalLevel() const { return m_fn->topLevel && m_fn->blocks.size() == 1; }

    Resolved declare(const QString &name, bool isFinal, const Lexeme &at);
    int declareLocal(const QString &name, bool isFinal, const Lexeme &at);
    int declareLocal(int word, bool isFinal, const Lexeme &at);
    Resolved resolve(const QString &name);
    Resolved resolve(int word);
    ExprP nameExpr(const QString &name, const Pos &p);
    ExprP nameExpr(int word, const Pos &p);

    // ---- declarations (parse_declarations.cpp) ----
    StmtP topLevelStatement(Declaration &d);
    StmtP importStatement();
    StmtP varDeclaration();
    StmtP funDeclaration(bool isAsync);
    FuncDecl *function(const QString &name, const Pos &p, bool isAsync, bool hasThis, const ClassDecl *cls,
                       bool needBody, FuncDecl *into = nullptr);
    void parameters(FuncDecl *decl);
    StmtP enumDeclaration();
    StmtP structDeclaration();
    StmtP externalDeclaration();
    StmtP classDeclaration();
    ExprP fieldInitialiser(FuncDecl &scope, const ClassDecl *cls);

    // ---- statements (parse_statements.cpp) ----
    StmtP statement();
    StmtP block();
    StmtP scopedStatement();
    StmtP ifStatement();
    StmtP loopBody();
    StmtP whileStatement();
    StmtP doStatement();
    StmtP forStatement();
    StmtP varDeclarationInFor();
    StmtP whenStatement();
    StmtP tryStatement();
    StmtP assertStatement();

    // ---- expressions (parse_expressions.cpp) ----
    ExprP expression();
    static bool assignOp(const Lexeme &t, AssignOp *op);
    NodeP<AssignExpr> assignTo(ExprP place, const Lexeme &at);
    ExprP assignment();
    ExprP conditional();
    NodeP<BinaryExpr> binaryNode(BinOp op, const Pos &p);
    NodeP<BinaryExpr> intOperandNode(BinOp op, const Expr *right, const Pos &p);
    ExprP binary(BinOp op, ExprP l, ExprP r, const Lexeme &at);

    // The binary operators and their precedence levels, loosest first. A level's operands
    // are expressions of the tighter levels; the tightest take unary expressions. `is`
    // and `as` (type tests) bind as the comparisons do.
    struct BinaryOperator
    {
        char text[3]; // one or two characters
        int level;
        BinOp op;
        constexpr uint64_t spelling() const { return uint8_t(text[0]) | uint64_t(uint8_t(text[1])) << 8; }
    };
    static constexpr int kTypeTestLevel = 4;
    // clang-format off
    static constexpr BinaryOperator kBinaryOperators[] = {
        {"??", 0, BinOp::IfNull},
        {"||", 1, BinOp::Or},
        {"&&", 2, BinOp::And},
        {"==", 3, BinOp::Eq},  {"!=", 3, BinOp::Ne},
        {"<",  4, BinOp::Lt},  {"<=", 4, BinOp::Le},  {">",  4, BinOp::Gt},     {">=", 4, BinOp::Ge},
        {"+",  5, BinOp::Add}, {"-",  5, BinOp::Sub},
        {"*",  6, BinOp::Mul}, {"/",  6, BinOp::Div}, {"~/", 6, BinOp::IntDiv}, {"%",  6, BinOp::Mod},
    };
    // clang-format on

    // The first characters of the operators, one bit each: most tokens after an operand
    // are no operator, and this tells so at once.
    static constexpr std::array<uint64_t, 2> kOperatorStarts = [] {
        std::array<uint64_t, 2> bits{};
        for (const BinaryOperator &op : kBinaryOperators)
            bits[size_t(op.text[0]) >> 6] |= uint64_t(1) << (op.text[0] & 63);
        return bits;
    }();
    static const BinaryOperator *binaryOperatorOf(const Lexeme &t);
    ExprP binaryExpression(int minLevel = 0);
    ExprP typeTest(ExprP operand);
    ExprP unary();
    void arguments(std::vector<Argument> &args, bool &hasNamed);
    ExprP postfix();
    bool lambdaAhead() const;
    ExprP primary();
    ExprP lambdaFromSingle(const Lexeme &nameTok);
    std::vector<std::pair<Sym, ExprP>> structBody(const Lexeme &open);
    ExprP superExpr();

    // ---- texts (parse_expressions.cpp) ----
    struct TextShape
    {
        bool raw = false;
        int quoteLen = 1;
        int start = 0; // offset of the content within the token text
    };
    static TextShape shapeOf(QStringView text);
    QString plainText(const Lexeme &t);
    ExprP textLiteral();
    bool textParts(const Lexeme &t, QString *plain, std::vector<ExprP> *parts);
    // Parses the code of an interpolation, its tokens given.
    ExprP subExpression(std::vector<Lexeme> toks);

    Token tokenOf(const Lexeme &l) const;

public:
    void releaseCharges(bool treeKept);

private:
    // A node's allocation overhead and its place in its parent's list.
    static constexpr size_t kNodeOverhead = 32;

    Runtime &m_rt;
    size_t m_tokenCharge = 0;
    size_t m_nodeCharge = 0;
    const QString &m_source;
    QString m_name;
    bool m_outline = true;
    int m_file = 0;
    Script *m_script = nullptr;
    WordList m_words;
    std::vector<Lexeme> m_tokens;
    std::vector<Lexeme> m_all;
    size_t m_pos = 0;
    FnCtx *m_fn = nullptr;
    int m_nesting = 0;
    int m_depth = 0;
    std::vector<bool> m_topDeclared; // by word: names declared at the top level
    QString m_lastName;
    QString m_lastKind;
    bool m_lastFinal = false;
};

} // namespace quorvel::dava::parsing
