#include "platform/dava/parser.h"

#include "platform/dava/nodes.h"
#include "platform/dava/runtime.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace quorvel::dava {

namespace {

struct ParseFault
{
    SyntaxError error;
};

struct BlockScope
{
    std::vector<std::pair<QString, std::pair<int, bool>>> names; // name -> slot, final
};

struct FnCtx
{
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

    ParseOutput run()
    {
        ParseOutput out;
        LexResult lex = tokenize(m_source, &m_rt.heap);
        m_tokenCharge = lex.charged;
        if (m_outline) {
            m_tokens.reserve(lex.tokens.size());
            for (const Token &t : lex.tokens)
                if (t.kind != TokenKind::Comment)
                    m_tokens.push_back(t);
            m_all = std::move(lex.tokens);
        } else {
            // only the outline needs the comments: the tokens move over without copies
            lex.tokens.erase(std::remove_if(lex.tokens.begin(), lex.tokens.end(),
                                            [](const Token &t) { return t.kind == TokenKind::Comment; }),
                             lex.tokens.end());
            m_tokens = std::move(lex.tokens);
        }
        auto script = std::make_shared<Script>();
        script->name = m_name;
        script->file = m_rt.fileId(m_name);
        m_file = script->file;
        m_script = script.get();
        script->top.name = QStringLiteral("<top>");
        FnCtx top;
        top.decl = &script->top;
        top.topLevel = true;
        top.blocks.emplace_back();
        m_fn = &top;
        size_t allIndex = 0;
        try {
            while (!atEnd()) {
                const Token &first = peek();
                Declaration d;
                d.offset = first.offset;
                d.line = first.line;
                StmtP stmt = topLevelStatement(d);
                if (!m_outline) {
                    script->top.body.push_back(std::move(stmt));
                    continue;
                }
                const Token &lastTok = m_tokens[m_pos - 1];
                int end = lastTok.offset + int(lastTok.text.size());
                d.length = end - d.offset;
                d.text = m_source.mid(d.offset, d.length);
                while (allIndex < m_all.size() && m_all[allIndex].offset < d.offset)
                    ++allIndex;
                while (allIndex < m_all.size() && m_all[allIndex].kind != TokenKind::EndOfFile &&
                       m_all[allIndex].offset < end)
                    d.tokens.push_back(m_all[allIndex++]);
                out.declarations.push_back(std::move(d));
                script->top.body.push_back(std::move(stmt));
            }
            if (lex.error)
                throw ParseFault{SyntaxError{lex.error->line, lex.error->column, lex.error->message}};
        } catch (const ParseFault &fault) {
            // A lexer fault stops the tokens early; report it rather than what followed.
            if (lex.error)
                out.errors.push_back(SyntaxError{lex.error->line, lex.error->column, lex.error->message});
            else
                out.errors.push_back(fault.error);
            return out;
        }
        script->top.slotCount = std::max(script->top.slotCount, 0);
        out.script = script;
        return out;
    }

private:
    // ---- tokens ----
    const Token &peek(int ahead = 0) const
    {
        size_t k = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[k];
    }
    bool atEnd() const { return peek().kind == TokenKind::EndOfFile; }
    const Token &advance()
    {
        const Token &t = m_tokens[m_pos];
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
    [[noreturn]] void failAt(const Token &t, const QString &message)
    {
        throw ParseFault{SyntaxError{t.line, t.column, message}};
    }
    QString shown(const Token &t) const
    {
        if (t.kind == TokenKind::EndOfFile)
            return QStringLiteral("the end of the text");
        QString text = t.text.size() > 40 ? t.text.left(40) + QStringLiteral("…") : t.text;
        return QStringLiteral("'%1'").arg(text);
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
                failAt(peek(), QStringLiteral("'%1' is a reserved word and cannot be used as a name").arg(peek().text));
            failAt(peek(), QStringLiteral("Expected %1 but found %2").arg(QLatin1String(what), shown(peek())));
        }
        return advance().text;
    }
    // A member name after a dot, or a key: reserved words are allowed there.
    QString memberName()
    {
        if (peek().kind != TokenKind::Identifier && peek().kind != TokenKind::Keyword)
            failAt(peek(), QStringLiteral("Expected a member name but found %1").arg(shown(peek())));
        return advance().text;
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
    Pos pos(const Token &t) const { return Pos{t.line, t.column, m_file}; }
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
    std::unique_ptr<T> node(const Pos &p)
    {
        // the tree stays as long as the script: its nodes stay charged with it
        m_rt.heap.chargeRaw(sizeof(T) + kNodeOverhead);
        m_nodeCharge += sizeof(T) + kNodeOverhead;
        auto n = std::make_unique<T>();
        n->pos = p;
        return n;
    }

    bool atGlobalLevel() const { return m_fn->topLevel && m_fn->blocks.size() == 1; }

    // Declares a name in the current block: a global at the top level of a script.
    Resolved declare(const QString &name, bool isFinal, const Token &at)
    {
        if (atGlobalLevel()) {
            if (m_topNames.contains(name))
                failAt(at, QStringLiteral("'%1' is already declared").arg(name));
            m_topNames.insert(name);
            Resolved r;
            r.kind = Resolved::Global;
            r.slot = m_rt.globalSlot(name);
            r.isFinal = isFinal;
            return r;
        }
        BlockScope &b = m_fn->blocks.back();
        for (const auto &entry : b.names)
            if (entry.first == name)
                failAt(at, QStringLiteral("'%1' is already declared in this scope").arg(name));
        int slot = m_fn->decl->slotCount++;
        b.names.push_back({name, {slot, isFinal}});
        Resolved r;
        r.kind = Resolved::Local;
        r.slot = slot;
        r.isFinal = isFinal;
        return r;
    }
    int declareLocal(const QString &name, bool isFinal, const Token &at)
    {
        BlockScope &b = m_fn->blocks.back();
        for (const auto &entry : b.names)
            if (entry.first == name)
                failAt(at, QStringLiteral("'%1' is already declared in this scope").arg(name));
        int slot = m_fn->decl->slotCount++;
        b.names.push_back({name, {slot, isFinal}});
        return slot;
    }

    Resolved resolve(const QString &name)
    {
        int hops = 0;
        for (FnCtx *f = m_fn; f; f = f->parent, ++hops) {
            size_t blocks = f->blocks.size();
            for (size_t b = blocks; b-- > 0;) {
                if (f->topLevel && b == 0)
                    break; // the outermost block of a script holds globals
                for (const auto &entry : f->blocks[b].names)
                    if (entry.first == name) {
                        Resolved r;
                        r.kind = Resolved::Local;
                        r.hops = hops;
                        r.slot = entry.second.first;
                        r.isFinal = entry.second.second;
                        return r;
                    }
            }
        }
        // inside a class: a member of `this` or a static comes before a global
        hops = 0;
        for (FnCtx *f = m_fn; f; f = f->parent, ++hops) {
            if (f->cls) {
                Resolved r;
                r.kind = Resolved::Implicit;
                r.cls = f->cls;
                r.thisHops = f->decl->hasThis ? hops : -1;
                r.slot = m_rt.globalSlot(name);
                return r;
            }
        }
        Resolved r;
        r.kind = Resolved::Global;
        r.slot = m_rt.globalSlot(name);
        return r;
    }

    ExprP nameExpr(const QString &name, const Pos &p)
    {
        Resolved r = resolve(name);
        Sym sym = m_rt.syms.intern(name);
        if (r.kind == Resolved::Local) {
            std::unique_ptr<LocalExpr> e =
                r.hops == 0 ? std::unique_ptr<LocalExpr>(node<OwnLocalExpr>(p)) : node<LocalExpr>(p);
            e->hops = r.hops;
            e->slot = r.slot;
            e->name = sym;
            m_lastFinal = r.isFinal;
            return e;
        }
        m_lastFinal = false;
        if (r.kind == Resolved::Implicit) {
            auto e = node<ImplicitMemberExpr>(p);
            e->name = sym;
            e->thisHops = r.thisHops;
            e->globalSlot = r.slot;
            e->cls = r.cls;
            return e;
        }
        auto e = node<GlobalExpr>(p);
        e->slot = r.slot;
        e->name = sym;
        return e;
    }

    // ---- top level ----
    StmtP topLevelStatement(Declaration &d)
    {
        const Token &t = peek();
        if (t.isKeyword("import")) {
            d.kind = QStringLiteral("import");
            return importStatement();
        }
        if (t.isKeyword("class")) {
            d.kind = QStringLiteral("class");
            d.name = peek(1).text;
            return classDeclaration();
        }
        StmtP s = statement();
        d.kind = m_lastKind;
        if (!m_lastName.isEmpty())
            d.name = m_lastName;
        return s;
    }

    StmtP importStatement()
    {
        const Token &at = advance();
        if (peek().kind != TokenKind::Text)
            failAt(peek(), QStringLiteral("Expected the name of a script to import"));
        const Token &pathTok = advance();
        QString path = plainText(pathTok);
        endStatement();
        auto s = node<ImportStmt>(pos(at));
        s->path = m_rt.resolveImport(m_name, path);
        if (m_nesting <= 1)
            m_lastKind = QStringLiteral("import");
        return s;
    }

    // ---- statements ----
    StmtP statement()
    {
        NestGuard guard(*this);
        if (m_nesting <= 1) {
            m_lastName.clear();
            m_lastKind = QStringLiteral("statement");
        }
        const Token &t = peek();
        if (t.kind == TokenKind::Punct) {
            if (t.isPunct("{"))
                return block();
            if (t.isPunct(";")) {
                advance();
                return node<BlockStmt>(pos(t));
            }
        }
        if (t.kind == TokenKind::Keyword) {
            const QString &k = t.text;
            if (k == QLatin1String("var") || k == QLatin1String("final") || k == QLatin1String("const"))
                return varDeclaration();
            if (k == QLatin1String("fun") && peek(1).kind == TokenKind::Identifier)
                return funDeclaration(false);
            if (k == QLatin1String("async") && peek(1).isKeyword("fun") && peek(2).kind == TokenKind::Identifier) {
                advance();
                return funDeclaration(true);
            }
            if (k == QLatin1String("if"))
                return ifStatement();
            if (k == QLatin1String("while"))
                return whileStatement();
            if (k == QLatin1String("do"))
                return doStatement();
            if (k == QLatin1String("for"))
                return forStatement();
            if (k == QLatin1String("when"))
                return whenStatement();
            if (k == QLatin1String("break") || k == QLatin1String("continue")) {
                advance();
                if (m_fn->loops == 0)
                    failAt(t, QStringLiteral("'%1' outside a loop").arg(k));
                auto s = node<JumpStmt>(pos(t));
                s->flow = k == QLatin1String("break") ? Flow::Break : Flow::Continue;
                endStatement();
                return s;
            }
            if (k == QLatin1String("return")) {
                advance();
                if (m_fn->topLevel)
                    failAt(t, QStringLiteral("'return' outside a function"));
                auto s = node<ReturnStmt>(pos(t));
                if (!punct(";") && !punct("}") && !atEnd() && peek().line == t.line)
                    s->value = expression();
                endStatement();
                return s;
            }
            if (k == QLatin1String("throw")) {
                advance();
                auto s = node<ThrowStmt>(pos(t));
                s->value = expression();
                endStatement();
                return s;
            }
            if (k == QLatin1String("try"))
                return tryStatement();
            if (k == QLatin1String("assert"))
                return assertStatement();
            if (k == QLatin1String("class"))
                failAt(t, QStringLiteral("A class can only be declared at the top level of a script"));
            if (k == QLatin1String("import"))
                failAt(t, QStringLiteral("'import' only stands at the top level of a script"));
            if (k == QLatin1String("enum"))
                return enumDeclaration();
            if (k == QLatin1String("struct") && peek(1).kind == TokenKind::Identifier)
                return structDeclaration();
            if (k == QLatin1String("external"))
                return externalDeclaration();
        }
        auto s = node<ExprStmt>(pos(t));
        s->expr = expression();
        endStatement();
        return s;
    }

    StmtP block()
    {
        const Token &open = peek();
        expect("{");
        auto b = node<BlockStmt>(pos(open));
        m_fn->blocks.emplace_back();
        while (!punct("}")) {
            if (atEnd())
                failAt(open, QStringLiteral("This '{' is never closed"));
            b->body.push_back(statement());
        }
        advance();
        m_fn->blocks.pop_back();
        return b;
    }

    // A body that opens a scope of its own even when it is a single statement.
    StmtP scopedStatement()
    {
        m_fn->blocks.emplace_back();
        StmtP s = statement();
        m_fn->blocks.pop_back();
        return s;
    }

    StmtP varDeclaration()
    {
        const Token &kw = advance();
        bool isFinal = kw.text != QLatin1String("var");
        if (m_nesting <= 1)
            m_lastKind = kw.text;
        auto group = node<BlockStmt>(pos(kw));
        bool first = true;
        do {
            const Token &nameTok = peek();
            QString name = identifier();
            if (first)
                if (m_nesting <= 1)
                    m_lastName = name;
            first = false;
            auto s = node<VarStmt>(pos(nameTok));
            s->isFinal = isFinal;
            if (accept("="))
                s->init = expression();
            else if (isFinal)
                failAt(peek(), QStringLiteral("'%1' needs a value").arg(name));
            // the name is visible only after its initialiser
            Resolved r = declare(name, isFinal, nameTok);
            s->global = r.kind == Resolved::Global;
            s->slot = r.slot;
            group->body.push_back(std::move(s));
        } while (accept(","));
        endStatement();
        if (group->body.size() == 1)
            return std::move(group->body.front());
        // several names in one declaration share the enclosing block
        return group;
    }

    StmtP funDeclaration(bool isAsync)
    {
        const Token &kw = advance(); // fun
        const Token &nameTok = peek();
        QString name = identifier("a function name");
        if (m_nesting <= 1)
            m_lastName = name;
        if (m_nesting <= 1)
            m_lastKind = QStringLiteral("fun");
        Resolved r = declare(name, true, nameTok);
        auto s = node<FunStmt>(pos(kw));
        s->global = r.kind == Resolved::Global;
        s->slot = r.slot;
        s->decl = function(name, pos(kw), isAsync, false, nullptr, true);
        return s;
    }

    // Parses parameters and body; the current token is '('.
    FuncDecl *function(const QString &name, const Pos &p, bool isAsync, bool hasThis, const ClassDecl *cls,
                       bool needBody, FuncDecl *into = nullptr)
    {
        FuncDecl *decl = into;
        if (!decl) {
            m_script->functions.push_back(std::make_unique<FuncDecl>());
            decl = m_script->functions.back().get();
        }
        decl->name = name;
        decl->pos = p;
        decl->isAsync = isAsync;
        decl->hasThis = hasThis;
        decl->owner = cls;
        FnCtx ctx;
        ctx.parent = m_fn;
        ctx.decl = decl;
        ctx.cls = cls;
        ctx.blocks.emplace_back();
        for (FnCtx *outer = ctx.parent; outer; outer = outer->parent)
            outer->decl->escapes = true;
        m_fn = &ctx;
        struct Restore
        {
            Parser &p;
            FnCtx *prev;
            ~Restore() { p.m_fn = prev; }
        } restore{*this, ctx.parent};
        if (hasThis)
            declareLocal(QStringLiteral("this"), true, peek());
        if (punct("("))
            parameters(decl);
        if (!needBody && (accept(";") || punct("}"))) {
            return decl;
        }
        if (accept("=>")) {
            decl->arrow = expression();
            if (needBody)
                endStatement();
        } else if (punct("{")) {
            const Token &open = advance();
            int loops = m_fn->loops;
            m_fn->loops = 0;
            while (!punct("}")) {
                if (atEnd())
                    failAt(open, QStringLiteral("This '{' is never closed"));
                decl->body.push_back(statement());
            }
            advance();
            m_fn->loops = loops;
        } else {
            failAt(peek(), QStringLiteral("Expected the body of the function but found %1").arg(shown(peek())));
        }
        return decl;
    }

    void parameters(FuncDecl *decl)
    {
        expect("(");
        bool optional = false, named = false;
        auto param = [&](bool isNamed, bool isOptional) {
            const Token &at = peek();
            bool isThis = false;
            if (acceptKeyword("this")) {
                expect(".");
                isThis = true;
            }
            QString name = identifier("a parameter name");
            Param p;
            p.name = m_rt.syms.intern(name);
            if (accept("=") || (isNamed && accept(":")))
                p.defaultValue = expression();
            p.slot = declareLocal(name, false, at);
            if (isThis)
                decl->thisParams.push_back({p.slot, p.name});
            if (isNamed)
                decl->named.push_back(std::move(p));
            else {
                if (!isOptional && p.defaultValue)
                    failAt(at, QStringLiteral("A parameter with a default value goes in [ ] or { }"));
                decl->positional.push_back(std::move(p));
                if (!isOptional)
                    decl->required = int(decl->positional.size());
            }
        };
        while (!punct(")")) {
            if (accept("[")) {
                if (optional || named)
                    failAt(peek(), QStringLiteral("Only one group of optional parameters is allowed"));
                optional = true;
                while (!punct("]")) {
                    param(false, true);
                    if (!accept(","))
                        break;
                }
                expect("]");
            } else if (accept("{")) {
                if (optional || named)
                    failAt(peek(), QStringLiteral("Only one group of optional parameters is allowed"));
                named = true;
                while (!punct("}")) {
                    param(true, true);
                    if (!accept(","))
                        break;
                }
                expect("}");
            } else {
                if (optional || named)
                    failAt(peek(), QStringLiteral("Required parameters come before optional ones"));
                param(false, false);
            }
            if (!accept(","))
                break;
        }
        expect(")");
    }

    StmtP ifStatement()
    {
        const Token &kw = advance();
        auto s = node<IfStmt>(pos(kw));
        expect("(");
        s->cond = expression();
        expect(")");
        s->then = scopedStatement();
        if (acceptKeyword("else"))
            s->otherwise = scopedStatement();
        return s;
    }

    StmtP loopBody()
    {
        ++m_fn->loops;
        StmtP body = scopedStatement();
        --m_fn->loops;
        return body;
    }

    StmtP whileStatement()
    {
        const Token &kw = advance();
        auto s = node<WhileStmt>(pos(kw));
        expect("(");
        s->cond = expression();
        expect(")");
        s->body = loopBody();
        return s;
    }

    StmtP doStatement()
    {
        const Token &kw = advance();
        auto s = node<WhileStmt>(pos(kw));
        s->doWhile = true;
        s->body = loopBody();
        expectKeyword("while");
        expect("(");
        s->cond = expression();
        expect(")");
        endStatement();
        return s;
    }

    StmtP forStatement()
    {
        const Token &kw = advance();
        expect("(");
        m_fn->blocks.emplace_back();
        struct Pop
        {
            FnCtx *&fn;
            ~Pop() { fn->blocks.pop_back(); }
        } pop{m_fn};
        bool declares = keyword("var") || keyword("final");
        if (declares && peek(1).kind == TokenKind::Identifier && peek(2).isKeyword("in")) {
            advance();
            const Token &nameTok = peek();
            QString name = identifier();
            advance(); // in
            auto s = node<ForInStmt>(pos(kw));
            s->iterable = expression();
            expect(")");
            s->slot = declareLocal(name, false, nameTok);
            s->body = loopBody();
            return s;
        }
        auto s = node<ForStmt>(pos(kw));
        if (!accept(";")) {
            if (declares) {
                s->init = varDeclarationInFor();
            } else {
                auto e = node<ExprStmt>(here());
                e->expr = expression();
                s->init = std::move(e);
                expect(";");
            }
        }
        if (!punct(";"))
            s->cond = expression();
        expect(";");
        if (!punct(")"))
            s->update = expression();
        expect(")");
        s->body = loopBody();
        return s;
    }

    StmtP varDeclarationInFor()
    {
        const Token &kw = advance();
        bool isFinal = kw.text != QLatin1String("var");
        auto group = node<BlockStmt>(pos(kw));
        do {
            const Token &nameTok = peek();
            QString name = identifier();
            auto s = node<VarStmt>(pos(nameTok));
            s->isFinal = isFinal;
            if (accept("="))
                s->init = expression();
            s->slot = declareLocal(name, isFinal, nameTok);
            group->body.push_back(std::move(s));
        } while (accept(","));
        expect(";");
        return group;
    }

    StmtP whenStatement()
    {
        const Token &kw = advance();
        auto s = node<WhenStmt>(pos(kw));
        if (accept("(")) {
            s->subject = expression();
            expect(")");
        }
        const Token &open = peek();
        expect("{");
        while (!accept("}")) {
            if (atEnd())
                failAt(open, QStringLiteral("This '{' is never closed"));
            if (acceptKeyword("else")) {
                if (s->otherwise)
                    failAt(peek(), QStringLiteral("A 'when' has only one 'else'"));
                expect("->");
                s->otherwise = scopedStatement();
                continue;
            }
            WhenStmt::Case c;
            do {
                c.values.push_back(expression());
            } while (accept(","));
            expect("->");
            c.body = scopedStatement();
            s->cases.push_back(std::move(c));
        }
        return s;
    }

    StmtP tryStatement()
    {
        const Token &kw = advance();
        auto s = node<TryStmt>(pos(kw));
        s->body = block();
        if (acceptKeyword("catch")) {
            s->hasCatch = true;
            m_fn->blocks.emplace_back();
            if (accept("(")) {
                const Token &nameTok = peek();
                QString name = identifier();
                s->catchSlot = declareLocal(name, false, nameTok);
                expect(")");
            }
            s->catchBody = block();
            m_fn->blocks.pop_back();
        }
        if (acceptKeyword("finally"))
            s->finallyBody = block();
        if (!s->hasCatch && !s->finallyBody)
            failAt(peek(), QStringLiteral("A 'try' needs a 'catch' or a 'finally'"));
        return s;
    }

    StmtP assertStatement()
    {
        const Token &kw = advance();
        auto s = node<AssertStmt>(pos(kw));
        expect("(");
        s->cond = expression();
        if (accept(",") && !punct(")"))
            s->message = expression();
        expect(")");
        endStatement();
        return s;
    }

    StmtP enumDeclaration()
    {
        const Token &kw = advance();
        const Token &nameTok = peek();
        QString name = identifier("an enum name");
        if (m_nesting <= 1)
            m_lastName = name;
        if (m_nesting <= 1)
            m_lastKind = QStringLiteral("enum");
        auto s = node<EnumStmt>(pos(kw));
        s->name = name;
        expect("{");
        while (!punct("}")) {
            QString value = identifier("an enum value");
            for (const QString &v : s->values)
                if (v == value)
                    failAt(m_tokens[m_pos - 1], QStringLiteral("'%1' is already a value of %2").arg(value, name));
            s->values.push_back(value);
            if (!accept(","))
                break;
        }
        expect("}");
        Resolved r = declare(name, true, nameTok);
        if (r.kind != Resolved::Global)
            failAt(kw, QStringLiteral("An enum can only be declared at the top level of a script"));
        s->slot = r.slot;
        return s;
    }

    StmtP structDeclaration()
    {
        const Token &kw = advance();
        const Token &nameTok = peek();
        QString name = identifier("a struct name");
        if (m_nesting <= 1)
            m_lastName = name;
        if (m_nesting <= 1)
            m_lastKind = QStringLiteral("struct");
        Resolved r = declare(name, true, nameTok);
        if (r.kind != Resolved::Global)
            failAt(kw, QStringLiteral("A struct can only be declared at the top level of a script"));
        auto s = node<StructStmt>(pos(kw));
        s->name = name;
        s->slot = r.slot;
        const Token &open = peek();
        expect("{");
        s->members = structBody(open);
        return s;
    }

    StmtP externalDeclaration()
    {
        const Token &kw = advance();
        if (m_nesting <= 1)
            m_lastKind = QStringLiteral("external");
        bool isClass = keyword("class");
        if (!isClass && !keyword("fun"))
            failAt(peek(), QStringLiteral("Expected 'fun' or 'class' after 'external'"));
        advance();
        const Token &nameTok = peek();
        QString name = identifier();
        if (m_nesting <= 1)
            m_lastName = name;
        Resolved r = declare(name, true, nameTok);
        if (r.kind != Resolved::Global)
            failAt(kw, QStringLiteral("An external declaration only stands at the top level of a script"));
        auto s = node<ExternalFunStmt>(pos(kw));
        s->name = name;
        s->slot = r.slot;
        if (isClass) {
            // The members are those of the C++ binding; their list here documents them.
            const Token &open = peek();
            expect("{");
            int depth = 1;
            while (depth > 0) {
                if (atEnd())
                    failAt(open, QStringLiteral("This '{' is never closed"));
                if (punct("{"))
                    ++depth;
                else if (punct("}"))
                    --depth;
                advance();
            }
        } else {
            FuncDecl scratch;
            function(name, pos(kw), false, false, nullptr, false, &scratch);
            endStatement();
        }
        return s;
    }

    StmtP classDeclaration()
    {
        const Token &kw = advance();
        const Token &nameTok = peek();
        QString name = identifier("a class name");
        if (m_nesting <= 1)
            m_lastName = name;
        if (m_nesting <= 1)
            m_lastKind = QStringLiteral("class");
        m_script->classes.push_back(std::make_unique<ClassDecl>());
        ClassDecl *cls = m_script->classes.back().get();
        cls->name = name;
        cls->pos = pos(kw);
        Resolved r = declare(name, true, nameTok);
        cls->globalSlot = r.slot;
        if (acceptKeyword("extends")) {
            cls->superName = identifier("a class name");
            cls->superSlot = m_rt.globalSlot(cls->superName);
        }
        auto memberScope = [&](FuncDecl &scope, bool hasThis) {
            scope.hasThis = hasThis;
            scope.owner = cls;
            scope.pos = pos(kw);
            if (hasThis && scope.slotCount == 0)
                scope.slotCount = 1;
        };
        memberScope(cls->fieldInit, true);
        memberScope(cls->staticInit, false);
        const Token &open = peek();
        expect("{");
        QSet<QString> names;
        auto claim = [&](const QString &n, const Token &at, const char *kind) {
            QString key = QLatin1String(kind) + n;
            if (names.contains(key))
                failAt(at, QStringLiteral("'%1' is already declared in %2").arg(n, name));
            names.insert(key);
        };
        while (!accept("}")) {
            if (atEnd())
                failAt(open, QStringLiteral("This '{' is never closed"));
            bool isStatic = acceptKeyword("static");
            bool isAsync = acceptKeyword("async");
            const Token &at = peek();
            if (keyword("var") || keyword("final") || keyword("const")) {
                bool isFinal = advance().text != QLatin1String("var");
                do {
                    const Token &fieldTok = peek();
                    QString field = identifier("a field name");
                    claim(field, fieldTok, "m");
                    ClassField f;
                    f.name = m_rt.syms.intern(field);
                    f.isFinal = isFinal;
                    if (accept("="))
                        f.init = fieldInitialiser(isStatic ? cls->staticInit : cls->fieldInit, cls);
                    (isStatic ? cls->staticFields : cls->fields).push_back(std::move(f));
                } while (accept(","));
                endStatement();
                continue;
            }
            if (keyword("construct")) {
                advance();
                if (isStatic)
                    failAt(at, QStringLiteral("A constructor cannot be static"));
                if (cls->constructor)
                    failAt(at, QStringLiteral("%1 already has a constructor").arg(name));
                cls->functions.push_back(std::make_unique<FuncDecl>());
                cls->functions.back()->isConstructor = true;
                cls->constructor = function(name, pos(at), false, true, cls, true, cls->functions.back().get());
                continue;
            }
            MemberKind kind = MemberKind::Method;
            if (keyword("get") && peek(1).kind != TokenKind::Punct) {
                advance();
                kind = MemberKind::Getter;
            } else if (keyword("set") && peek(1).kind != TokenKind::Punct) {
                advance();
                kind = MemberKind::Setter;
            } else {
                expectKeyword("fun");
            }
            const Token &memberTok = peek();
            QString member = memberName();
            claim(member, memberTok, kind == MemberKind::Getter ? "g" : kind == MemberKind::Setter ? "s" : "m");
            Sym sym = m_rt.syms.intern(member);
            cls->functions.push_back(std::make_unique<FuncDecl>());
            FuncDecl *fn = cls->functions.back().get();
            fn->isStatic = isStatic;
            if (kind == MemberKind::Getter && punct("("))
                failAt(peek(), QStringLiteral("A getter has no parameters"));
            function(member, pos(memberTok), isAsync, !isStatic, cls, true, fn);
            if (kind == MemberKind::Setter && (fn->positional.size() != 1 || fn->required != 1))
                failAt(memberTok, QStringLiteral("A setter takes exactly one parameter"));
            auto &list = kind == MemberKind::Getter ? (isStatic ? cls->staticGetters : cls->getters)
                : kind == MemberKind::Setter        ? (isStatic ? cls->staticSetters : cls->setters)
                                                    : (isStatic ? cls->staticMethods : cls->methods);
            list.push_back({sym, fn});
        }
        auto s = node<ClassStmt>(pos(kw));
        s->decl = cls;
        return s;
    }

    ExprP fieldInitialiser(FuncDecl &scope, const ClassDecl *cls)
    {
        FnCtx ctx;
        ctx.parent = m_fn;
        ctx.decl = &scope;
        ctx.cls = cls;
        ctx.blocks.emplace_back();
        if (scope.hasThis)
            ctx.blocks.back().names.push_back({QStringLiteral("this"), {0, true}});
        m_fn = &ctx;
        ExprP e;
        try {
            e = expression();
        } catch (...) {
            m_fn = ctx.parent;
            throw;
        }
        m_fn = ctx.parent;
        return e;
    }

    // ---- expressions ----
    ExprP expression()
    {
        NestGuard guard(*this);
        return assignment();
    }

    static bool assignOp(const Token &t, AssignOp *op)
    {
        if (t.kind != TokenKind::Punct || t.text.isEmpty() || t.text.back() != u'=')
            return false;
        static const std::pair<const char *, AssignOp> ops[] = {
            {"=", AssignOp::Set},  {"+=", AssignOp::Add},     {"-=", AssignOp::Sub}, {"*=", AssignOp::Mul},
            {"/=", AssignOp::Div}, {"~/=", AssignOp::IntDiv}, {"%=", AssignOp::Mod}, {"?\?=", AssignOp::IfNull},
        };
        for (const auto &[text, value] : ops)
            if (t.text == QLatin1String(text)) {
                *op = value;
                return true;
            }
        return false;
    }

    std::unique_ptr<AssignExpr> assignTo(ExprP place, const Token &at)
    {
        auto a = node<AssignExpr>(pos(at));
        if (dynamic_cast<LocalExpr *>(place.get())) {
            if (m_lastFinal)
                failAt(at,
                       QStringLiteral("'%1' is final and cannot be assigned")
                           .arg(m_rt.syms.name(static_cast<LocalExpr *>(place.get())->name)));
            a->target = AssignExpr::Target::Local;
        } else if (dynamic_cast<GlobalExpr *>(place.get()))
            a->target = AssignExpr::Target::Global;
        else if (auto *m = dynamic_cast<MemberExpr *>(place.get())) {
            if (m->nullSafe)
                failAt(at, QStringLiteral("'?.' cannot be assigned to"));
            a->target = AssignExpr::Target::Member;
        } else if (dynamic_cast<IndexExpr *>(place.get()))
            a->target = AssignExpr::Target::Index;
        else if (dynamic_cast<ImplicitMemberExpr *>(place.get()))
            a->target = AssignExpr::Target::Implicit;
        else
            failAt(at, QStringLiteral("This cannot be assigned to"));
        a->place = std::move(place);
        return a;
    }

    ExprP assignment()
    {
        NestGuard guard(*this);
        ExprP left = conditional();
        AssignOp op;
        if (assignOp(peek(), &op)) {
            const Token &at = advance();
            auto a = assignTo(std::move(left), at);
            a->op = op;
            a->value = assignment();
            return a;
        }
        return left;
    }

    ExprP conditional()
    {
        ExprP cond = binaryExpression();
        if (punct("?")) {
            const Token &at = advance();
            auto c = node<ConditionalExpr>(pos(at));
            c->cond = std::move(cond);
            c->then = assignment();
            expect(":");
            c->otherwise = assignment();
            return c;
        }
        return cond;
    }

    static std::unique_ptr<BinaryExpr> binaryNode(BinOp op)
    {
        switch (op) {
        case BinOp::Add:
            return std::make_unique<BinaryOpExpr<BinOp::Add>>();
        case BinOp::Sub:
            return std::make_unique<BinaryOpExpr<BinOp::Sub>>();
        case BinOp::Mul:
            return std::make_unique<BinaryOpExpr<BinOp::Mul>>();
        case BinOp::Div:
            return std::make_unique<BinaryOpExpr<BinOp::Div>>();
        case BinOp::IntDiv:
            return std::make_unique<BinaryOpExpr<BinOp::IntDiv>>();
        case BinOp::Mod:
            return std::make_unique<BinaryOpExpr<BinOp::Mod>>();
        case BinOp::Eq:
            return std::make_unique<BinaryOpExpr<BinOp::Eq>>();
        case BinOp::Ne:
            return std::make_unique<BinaryOpExpr<BinOp::Ne>>();
        case BinOp::Lt:
            return std::make_unique<BinaryOpExpr<BinOp::Lt>>();
        case BinOp::Le:
            return std::make_unique<BinaryOpExpr<BinOp::Le>>();
        case BinOp::Gt:
            return std::make_unique<BinaryOpExpr<BinOp::Gt>>();
        case BinOp::Ge:
            return std::make_unique<BinaryOpExpr<BinOp::Ge>>();
        default:
            return std::make_unique<BinaryExpr>();
        }
    }

    ExprP binary(BinOp op, ExprP l, ExprP r, const Token &at)
    {
        auto b = binaryNode(op);
        b->pos = pos(at);
        b->op = op;
        b->left = std::move(l);
        b->right = std::move(r);
        return b;
    }

    // The binary operators and their precedence levels, loosest first. A level's operands
    // are expressions of the tighter levels; the tightest take unary expressions. `is`
    // and `as` (type tests) bind as the comparisons do.
    struct BinaryOperator
    {
        char text[3]; // one or two characters
        int level;
        BinOp op;
        bool spelledBy(const Token &t) const
        {
            const qsizetype n = text[1] ? 2 : 1;
            const QChar *c = t.text.constData();
            return t.text.size() == n && c[0] == QLatin1Char(text[0]) && (n == 1 || c[1] == QLatin1Char(text[1]));
        }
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

    // The binary operator the token spells, or null (type tests are looked for apart).
    static const BinaryOperator *binaryOperatorOf(const Token &t)
    {
        if (t.kind != TokenKind::Punct || t.text.isEmpty())
            return nullptr;
        const char16_t first = t.text.front().unicode();
        if (first >= 128 || !((kOperatorStarts[first >> 6] >> (first & 63)) & 1))
            return nullptr;
        for (const BinaryOperator &op : kBinaryOperators)
            if (op.spelledBy(t))
                return &op;
        return nullptr;
    }

    // Operators of `minLevel` and tighter, left to right: each right operand takes only
    // the operators that bind tighter than its own, so `a - b * c - d` is `(a - (b * c)) - d`.
    ExprP binaryExpression(int minLevel = 0)
    {
        ExprP l = unary();
        ChainGuard chain(*this);
        while (true) {
            const Token &t = peek();
            if (t.kind == TokenKind::Keyword && (t.isKeyword("is") || t.isKeyword("as"))) {
                if (kTypeTestLevel < minLevel)
                    break;
                chain.link();
                l = typeTest(std::move(l));
                continue;
            }
            const BinaryOperator *op = binaryOperatorOf(t);
            if (!op || op->level < minLevel)
                break;
            chain.link();
            const Token &at = advance();
            l = binary(op->op, std::move(l), binaryExpression(op->level + 1), at);
        }
        return l;
    }

    // `x is T`, `x is! T` and `x as T`, the keyword next.
    ExprP typeTest(ExprP operand)
    {
        const Token &at = advance();
        auto e = node<IsExpr>(pos(at));
        e->cast = at.text == QLatin1String("as");
        if (!e->cast && accept("!"))
            e->negate = true;
        const Token &typeTok = peek();
        if (typeTok.kind != TokenKind::Identifier && !typeTok.isKeyword("struct") && !typeTok.isKeyword("null") &&
            !typeTok.isKeyword("fun"))
            failAt(typeTok, QStringLiteral("Expected a type name but found %1").arg(shown(typeTok)));
        e->typeName = advance().text;
        if (typeTok.kind == TokenKind::Identifier)
            e->globalSlot = m_rt.globalSlot(e->typeName);
        e->operand = std::move(operand);
        return e;
    }
    ExprP unary()
    {
        NestGuard guard(*this);
        const Token &t = peek();
        auto un = [&](UnOp op) {
            const Token &at = advance();
            auto u = node<UnaryExpr>(pos(at));
            u->op = op;
            u->operand = unary();
            return u;
        };
        if (t.isPunct("-"))
            return un(UnOp::Neg);
        if (t.isPunct("!"))
            return un(UnOp::Not);
        if (t.isKeyword("typeof"))
            return un(UnOp::TypeOf);
        if (t.isKeyword("await"))
            return un(UnOp::Await);
        if (t.isPunct("++") || t.isPunct("--")) {
            const Token &at = advance();
            ExprP target = unary();
            auto a = assignTo(std::move(target), at);
            a->step = at.text == QLatin1String("++") ? 1 : -1;
            return a;
        }
        return postfix();
    }

    void arguments(std::vector<Argument> &args, bool &hasNamed)
    {
        expect("(");
        while (!punct(")")) {
            Argument a;
            if ((peek().kind == TokenKind::Identifier || peek().kind == TokenKind::Keyword) && peek(1).isPunct(":")) {
                a.name = m_rt.syms.intern(advance().text);
                advance();
                hasNamed = true;
            } else if (hasNamed) {
                failAt(peek(), QStringLiteral("Positional arguments come before named ones"));
            }
            a.value = expression();
            args.push_back(std::move(a));
            if (!accept(","))
                break;
        }
        expect(")");
    }

    ExprP postfix()
    {
        ExprP e = primary();
        ChainGuard chain(*this);
        while (true) {
            chain.link();
            const Token &t = peek();
            if (t.isPunct(".") || t.isPunct("?.")) {
                const Token &at = advance();
                bool nullSafe = at.text == QLatin1String("?.");
                Sym name = m_rt.syms.intern(memberName());
                if (punct("(")) {
                    auto c = node<MethodCallExpr>(pos(at));
                    c->object = std::move(e);
                    c->name = name;
                    c->nullSafe = nullSafe;
                    arguments(c->args, c->hasNamed);
                    e = std::move(c);
                } else {
                    auto m = node<MemberExpr>(pos(at));
                    m->object = std::move(e);
                    m->name = name;
                    m->nullSafe = nullSafe;
                    e = std::move(m);
                }
            } else if (t.isPunct("[")) {
                const Token &at = advance();
                auto ix = node<IndexExpr>(pos(at));
                ix->object = std::move(e);
                ix->index = expression();
                expect("]");
                e = std::move(ix);
            } else if (t.isPunct("(")) {
                const Token &at = peek();
                auto c = node<CallExpr>(pos(at));
                c->callee = std::move(e);
                arguments(c->args, c->hasNamed);
                e = std::move(c);
            } else if ((t.isPunct("++") || t.isPunct("--")) && t.line == m_tokens[m_pos - 1].line) {
                const Token &at = advance();
                auto a = assignTo(std::move(e), at);
                a->step = at.text == QLatin1String("++") ? 1 : -1;
                a->postfix = true;
                e = std::move(a);
            } else {
                return e;
            }
        }
    }

    bool lambdaAhead() const
    {
        // '(' names... ')' '=>' : scan to the matching bracket
        int depth = 0;
        for (size_t k = m_pos; k < m_tokens.size(); ++k) {
            const Token &t = m_tokens[k];
            if (t.kind == TokenKind::EndOfFile)
                return false;
            if (t.isPunct("(") || t.isPunct("[") || t.isPunct("{"))
                ++depth;
            else if (t.isPunct(")") || t.isPunct("]") || t.isPunct("}")) {
                if (--depth == 0)
                    return k + 1 < m_tokens.size() && m_tokens[k + 1].isPunct("=>");
            }
        }
        return false;
    }

    ExprP primary()
    {
        const Token &t = peek();
        switch (t.kind) {
        case TokenKind::Integer: {
            const Token &at = advance();
            bool ok = false;
            qlonglong v = at.text.startsWith(QLatin1String("0x")) || at.text.startsWith(QLatin1String("0X"))
                ? at.text.mid(2).toLongLong(&ok, 16)
                : at.text.toLongLong(&ok, 10);
            if (!ok)
                failAt(at, QStringLiteral("The number %1 is too large").arg(at.text.left(40)));
            auto lit = node<LiteralExpr>(pos(at));
            lit->value = Value::integer(v);
            return lit;
        }
        case TokenKind::Real: {
            const Token &at = advance();
            auto lit = node<LiteralExpr>(pos(at));
            lit->value = Value::real(at.text.toDouble());
            return lit;
        }
        case TokenKind::Text:
            return textLiteral();
        case TokenKind::Identifier: {
            const Token &at = advance();
            if (punct("=>")) // x => ...
                return lambdaFromSingle(at);
            return nameExpr(at.text, pos(at));
        }
        case TokenKind::Keyword: {
            if (t.isKeyword("true") || t.isKeyword("false") || t.isKeyword("null")) {
                const Token &at = advance();
                auto lit = node<LiteralExpr>(pos(at));
                lit->value =
                    at.text == QLatin1String("null") ? Value() : Value::boolean(at.text == QLatin1String("true"));
                return lit;
            }
            if (t.isKeyword("this")) {
                const Token &at = advance();
                Resolved r = resolve(QStringLiteral("this"));
                if (r.kind != Resolved::Local)
                    failAt(at, QStringLiteral("'this' is only known inside a method"));
                return nameExpr(QStringLiteral("this"), pos(at));
            }
            if (t.isKeyword("super"))
                return superExpr();
            if (t.isKeyword("fun") || (t.isKeyword("async") && peek(1).isKeyword("fun"))) {
                const Token &at = peek();
                bool isAsync = acceptKeyword("async");
                advance();
                QString name;
                if (peek().kind == TokenKind::Identifier)
                    name = advance().text;
                if (!punct("("))
                    failAt(peek(), QStringLiteral("Expected '(' but found %1").arg(shown(peek())));
                auto f = node<FunctionExpr>(pos(at));
                f->decl = function(name, pos(at), isAsync, false, nullptr, false);
                return f;
            }
            if (t.isKeyword("async") && peek(1).isPunct("(")) {
                const Token &at = advance();
                if (!lambdaAhead())
                    failAt(at, QStringLiteral("Expected a function after 'async'"));
                auto f = node<FunctionExpr>(pos(at));
                f->decl = function(QString(), pos(at), true, false, nullptr, false);
                return f;
            }
            if (t.isKeyword("new")) {
                advance();
                return postfix();
            }
            break;
        }
        case TokenKind::Punct: {
            if (t.isPunct("(")) {
                if (lambdaAhead()) {
                    const Token &at = peek();
                    auto f = node<FunctionExpr>(pos(at));
                    f->decl = function(QString(), pos(at), false, false, nullptr, false);
                    return f;
                }
                const Token &open = advance();
                ExprP inner = expression();
                if (!accept(")"))
                    failAt(punct(")") || atEnd() ? open : peek(),
                           atEnd() ? QStringLiteral("This '(' is never closed")
                                   : QStringLiteral("Expected ')' but found %1").arg(shown(peek())));
                return inner;
            }
            if (t.isPunct("[")) {
                const Token &open = advance();
                auto l = node<ListExpr>(pos(open));
                while (!punct("]")) {
                    if (atEnd())
                        failAt(open, QStringLiteral("This '[' is never closed"));
                    l->items.push_back(expression());
                    if (!accept(","))
                        break;
                }
                if (!accept("]"))
                    failAt(atEnd() ? open : peek(),
                           atEnd() ? QStringLiteral("This '[' is never closed")
                                   : QStringLiteral("Expected ']' but found %1").arg(shown(peek())));
                return l;
            }
            if (t.isPunct("{")) {
                const Token &open = advance();
                auto s = node<StructExpr>(pos(open));
                s->members = structBody(open);
                return s;
            }
            break;
        }
        default:
            break;
        }
        if (t.kind == TokenKind::EndOfFile)
            failAt(t, QStringLiteral("Unexpected end of the text"));
        failAt(t, QStringLiteral("Unexpected %1").arg(shown(t)));
    }

    ExprP lambdaFromSingle(const Token &nameTok)
    {
        m_script->functions.push_back(std::make_unique<FuncDecl>());
        FuncDecl *decl = m_script->functions.back().get();
        decl->pos = pos(nameTok);
        FnCtx ctx;
        ctx.parent = m_fn;
        ctx.decl = decl;
        ctx.blocks.emplace_back();
        for (FnCtx *outer = ctx.parent; outer; outer = outer->parent)
            outer->decl->escapes = true;
        m_fn = &ctx;
        try {
            Param p;
            p.name = m_rt.syms.intern(nameTok.text);
            p.slot = declareLocal(nameTok.text, false, nameTok);
            decl->positional.push_back(std::move(p));
            decl->required = 1;
            expect("=>");
            decl->arrow = expression();
        } catch (...) {
            m_fn = ctx.parent;
            throw;
        }
        m_fn = ctx.parent;
        auto f = node<FunctionExpr>(pos(nameTok));
        f->decl = decl;
        return f;
    }

    // Members of a struct literal or declaration; the '{' is already read.
    std::vector<std::pair<Sym, ExprP>> structBody(const Token &open)
    {
        std::vector<std::pair<Sym, ExprP>> members;
        QSet<Sym> seen;
        while (!accept("}")) {
            if (atEnd())
                failAt(open, QStringLiteral("This '{' is never closed"));
            const Token &keyTok = peek();
            if ((keyTok.isKeyword("fun") || keyTok.isKeyword("async")) &&
                (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::Keyword) &&
                !peek(1).isPunct(":")) {
                bool isAsync = acceptKeyword("async");
                expectKeyword("fun");
                const Token &nameTok = peek();
                QString name = memberName();
                Sym sym = m_rt.syms.intern(name);
                if (seen.contains(sym))
                    failAt(nameTok, QStringLiteral("'%1' is already a member").arg(name));
                seen.insert(sym);
                auto f = node<FunctionExpr>(pos(nameTok));
                f->decl = function(name, pos(nameTok), isAsync, true, nullptr, false);
                members.push_back({sym, std::move(f)});
                accept(",");
                continue;
            }
            QString key;
            if (keyTok.kind == TokenKind::Text)
                key = plainText(advance());
            else
                key = memberName();
            Sym sym = m_rt.syms.intern(key);
            if (seen.contains(sym))
                failAt(keyTok, QStringLiteral("'%1' is already a member").arg(key));
            seen.insert(sym);
            expect(":");
            members.push_back({sym, expression()});
            if (!accept(",")) {
                if (!punct("}"))
                    failAt(atEnd() ? open : peek(),
                           atEnd() ? QStringLiteral("This '{' is never closed")
                                   : QStringLiteral("Expected ',' or '}' but found %1").arg(shown(peek())));
            }
        }
        return members;
    }

    ExprP superExpr()
    {
        const Token &at = advance();
        FnCtx *method = nullptr;
        int hops = 0;
        for (FnCtx *f = m_fn; f; f = f->parent, ++hops)
            if (f->cls && f->decl->hasThis) {
                method = f;
                break;
            }
        if (!method || method->cls->superSlot < 0)
            failAt(at, QStringLiteral("'super' is only known in a class that extends another"));
        auto s = node<SuperExpr>(pos(at));
        s->thisHops = hops;
        s->cls = method->cls;
        if (punct("(")) {
            if (!method->decl->isConstructor)
                failAt(at, QStringLiteral("'super(...)' is only called in a constructor"));
            s->isCall = true;
            arguments(s->args, s->hasNamed);
            return s;
        }
        expect(".");
        s->name = m_rt.syms.intern(memberName());
        if (punct("(")) {
            s->isCall = true;
            arguments(s->args, s->hasNamed);
        }
        return s;
    }

    // ---- texts ----
    struct TextShape
    {
        bool raw = false;
        int quoteLen = 1;
        int start = 0; // offset of the content within the token text
    };
    static TextShape shapeOf(const QString &text)
    {
        TextShape s;
        int k = 0;
        if (text.startsWith(u'r')) {
            s.raw = true;
            k = 1;
        }
        QChar q = text[k];
        s.quoteLen = (text.size() >= k + 6 && text[k + 1] == q && text[k + 2] == q) ? 3 : 1;
        s.start = k + s.quoteLen;
        return s;
    }

    // A text without interpolation (an import path, a struct key).
    QString plainText(const Token &t)
    {
        std::vector<ExprP> parts;
        QString out;
        textParts(t, &out, nullptr);
        return out;
    }

    ExprP textLiteral()
    {
        const Token &t = advance();
        auto interp = node<InterpolationExpr>(pos(t));
        QString whole;
        bool plain = textParts(t, &whole, &interp->parts);
        // adjacent literals on one line concatenate: 'a' 'b'
        while (peek().kind == TokenKind::Text && peek().line == m_tokens[m_pos - 1].line) {
            const Token &next = advance();
            QString more;
            std::vector<ExprP> parts;
            bool morePlain = textParts(next, &more, &parts);
            if (plain && morePlain) {
                whole += more;
            } else {
                if (plain) {
                    auto lit = node<LiteralExpr>(pos(t));
                    lit->value = m_rt.str(whole);
                    interp->parts.clear();
                    interp->parts.push_back(std::move(lit));
                    plain = false;
                }
                for (auto &p : parts)
                    interp->parts.push_back(std::move(p));
            }
        }
        if (plain) {
            auto lit = node<LiteralExpr>(pos(t));
            lit->value = m_rt.str(whole);
            return lit;
        }
        return interp;
    }

    // Splits a text token into literal pieces and interpolated expressions. Returns whether
    // it has no interpolation (then *plain holds the whole text).
    bool textParts(const Token &t, QString *plain, std::vector<ExprP> *parts)
    {
        TextShape shape = shapeOf(t.text);
        const QString &s = t.text;
        int end = int(s.size()) - shape.quoteLen;
        int k = shape.start;
        int line = t.line, lineStart = t.offset; // for positions inside the text
        if (shape.quoteLen == 3) {
            // a line break right after the opening quotes is not part of the text
            if (k < end && s[k] == u'\r')
                ++k;
            if (k < end && s[k] == u'\n') {
                ++k;
                ++line;
                lineStart = t.offset + k;
            }
        }
        QString current;
        bool interpolated = false;
        auto flush = [&] {
            if (!parts)
                return;
            if (!current.isEmpty() || parts->empty()) {
                auto lit = node<LiteralExpr>(pos(t));
                lit->value = m_rt.str(current);
                parts->push_back(std::move(lit));
            }
            current.clear();
        };
        auto column = [&](int at) { return line == t.line ? t.column + at : (t.offset + at) - lineStart + 1; };
        while (k < end) {
            QChar c = s[k];
            if (c == u'\n') {
                ++line;
                lineStart = t.offset + k + 1;
            }
            if (shape.raw) {
                current += c;
                ++k;
                continue;
            }
            if (c == u'\\') {
                if (k + 1 >= end)
                    failAt(t, QStringLiteral("A text ends with a lone '\\'"));
                QChar e = s[k + 1];
                k += 2;
                switch (e.unicode()) {
                case 'n':
                    current += u'\n';
                    break;
                case 't':
                    current += u'\t';
                    break;
                case 'r':
                    current += u'\r';
                    break;
                case 'b':
                    current += u'\b';
                    break;
                case 'f':
                    current += u'\f';
                    break;
                case 'v':
                    current += u'\v';
                    break;
                case '0':
                    current += QChar(0);
                    break;
                case 'x': {
                    bool ok = false;
                    uint v = s.mid(k, 2).toUInt(&ok, 16);
                    if (!ok || k + 2 > end)
                        failAt(t, QStringLiteral("A '\\x' escape needs two hexadecimal digits"));
                    current += QChar(v);
                    k += 2;
                    break;
                }
                case 'u': {
                    uint v = 0;
                    bool ok = false;
                    if (k < end && s[k] == u'{') {
                        int close = s.indexOf(u'}', k);
                        if (close < 0 || close >= end || close - k > 7)
                            failAt(t, QStringLiteral("A '\\u{...}' escape is not closed"));
                        v = s.mid(k + 1, close - k - 1).toUInt(&ok, 16);
                        k = close + 1;
                    } else {
                        v = s.mid(k, 4).toUInt(&ok, 16);
                        ok = ok && k + 4 <= end;
                        k += 4;
                    }
                    if (!ok || v > 0x10FFFF)
                        failAt(t, QStringLiteral("A '\\u' escape needs a hexadecimal code point"));
                    char32_t cp = v;
                    current += QString::fromUcs4(&cp, 1);
                    break;
                }
                case '\n':
                    ++line;
                    lineStart = t.offset + k;
                    break;
                default:
                    current += e;
                }
                continue;
            }
            if (c == u'$' && k + 1 < end && (s[k + 1] == u'{' || s[k + 1].isLetter() || s[k + 1] == u'_')) {
                interpolated = true;
                if (!parts) {
                    failAt(t, QStringLiteral("This text cannot hold '$' parts"));
                }
                flush();
                if (s[k + 1] == u'{') {
                    int codeStart = k + 2;
                    int depth = 1;
                    int j = codeStart;
                    // the lexer has already checked that the braces close
                    LexResult inner = tokenize(s.mid(codeStart, end - codeStart));
                    int closeAt = -1;
                    for (const Token &it : inner.tokens) {
                        if (it.isPunct("{"))
                            ++depth;
                        else if (it.isPunct("}") && --depth == 0) {
                            closeAt = codeStart + it.offset;
                            break;
                        }
                    }
                    if (closeAt < 0)
                        failAt(t, QStringLiteral("A '${' in a text is never closed"));
                    (void)j;
                    parts->push_back(subExpression(s.mid(codeStart, closeAt - codeStart), line, column(codeStart), t));
                    k = closeAt + 1;
                } else {
                    int j = k + 1;
                    while (j < end && (s[j].isLetterOrNumber() || s[j] == u'_'))
                        ++j;
                    QString name = s.mid(k + 1, j - k - 1);
                    if (isKeyword(name) && name != QLatin1String("this"))
                        failAt(t, QStringLiteral("'$%1' names a reserved word").arg(name));
                    Pos p{line, column(k), m_file};
                    if (name == QLatin1String("this")) {
                        if (resolve(name).kind != Resolved::Local)
                            failAt(t, QStringLiteral("'this' is only known inside a method"));
                    }
                    parts->push_back(nameExpr(name, p));
                    k = j;
                }
                continue;
            }
            current += c;
            ++k;
        }
        if (!interpolated) {
            if (plain)
                *plain = current;
            if (parts)
                parts->clear();
            return true;
        }
        flush();
        return false;
    }

    ExprP subExpression(const QString &code, int line, int column, const Token &owner)
    {
        LexResult lex = tokenize(code);
        if (lex.error)
            failAt(owner, lex.error->message);
        std::vector<Token> toks;
        for (Token tk : lex.tokens) {
            if (tk.kind == TokenKind::Comment)
                continue;
            if (tk.line == 1)
                tk.column += column - 1;
            tk.line += line - 1;
            tk.offset = owner.offset; // declarations never split inside a text
            toks.push_back(tk);
        }
        std::swap(toks, m_tokens);
        size_t savedPos = m_pos;
        m_pos = 0;
        struct Back
        {
            Parser &p;
            std::vector<Token> &saved;
            size_t pos;
            ~Back()
            {
                std::swap(saved, p.m_tokens);
                p.m_pos = pos;
            }
        } back{*this, toks, savedPos};
        if (atEnd())
            failAt(peek(), QStringLiteral("A '${}' in a text is empty"));
        ExprP e = expression();
        if (!atEnd())
            failAt(peek(), QStringLiteral("Unexpected %1").arg(shown(peek())));
        return e;
    }

public:
    // The tokens go with the parser; a failed parse leaves no tree behind either.
    void releaseCharges(bool treeKept)
    {
        m_rt.heap.creditRaw(m_tokenCharge + (treeKept ? 0 : m_nodeCharge));
        m_tokenCharge = m_nodeCharge = 0;
    }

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
    std::vector<Token> m_tokens;
    std::vector<Token> m_all;
    size_t m_pos = 0;
    FnCtx *m_fn = nullptr;
    int m_nesting = 0;
    int m_depth = 0;
    QSet<QString> m_topNames;
    QString m_lastName;
    QString m_lastKind;
    bool m_lastFinal = false;
};

} // namespace

ParseOutput parseScript(Runtime &rt, const QString &source, const QString &name, bool outline)
{
    Parser parser(rt, source, name, outline);
    ParseOutput out;
    try {
        out = parser.run();
    } catch (...) {
        parser.releaseCharges(false);
        throw;
    }
    parser.releaseCharges(out.script != nullptr);
    return out;
}

} // namespace quorvel::dava
