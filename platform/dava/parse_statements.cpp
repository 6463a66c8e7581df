// Dava's statements: blocks, conditionals, loops, `when`, `try` and `assert`.

#include "platform/dava/parser_internal.h"

namespace quorvel::dava::parsing {

// Turns the tokens of one statement into a syntax tree node, choosing the parser by the leading
// token and its lookahead, and treating whatever is left as an expression statement. Compound
// statements call back into this method for their bodies, so nesting in the source becomes
// recursion here. The parsers share the current function context m_fn: its stack of blocks holds
// the open scopes, and its loop count decides whether a jump is legal. Each scope pushed and each
// loop counted must be undone once its body is parsed, or later statements would see the wrong
// context.
StmtP Parser::statement()
{
    NestGuard guard(*this);
    // Only an outermost statement resets these two, so a statement nested in a body leaves the
    // values recorded so far alone.
    if (m_nesting <= 1) {
        m_lastName.clear();
        m_lastKind = QStringLiteral("statement");
    }
    const Lexeme &t = peek();
    if (t.kind == TokenKind::Punct) {
        if (t.isPunct("{"))
            return block();
        // A lone semicolon yields an empty block rather than null, so a body such as the one in
        // `while (x) ;` still has a node.
        if (t.isPunct(";")) {
            advance();
            return node<BlockStmt>(pos(t));
        }
    }
    if (t.kind == TokenKind::Keyword) {
        if (t.isKeyword("var") || t.isKeyword("final") || t.isKeyword("const"))
            return varDeclaration();
        // The name after `fun` is what makes this a declaration. Without one, the token falls
        // through to the expression parser at the end; `async fun` and `struct` are told apart the
        // same way.
        if (t.isKeyword("fun") && peek(1).kind == TokenKind::Identifier)
            return funDeclaration(false);
        if (t.isKeyword("async") && peek(1).isKeyword("fun") && peek(2).kind == TokenKind::Identifier) {
            advance();
            return funDeclaration(true);
        }
        if (t.isKeyword("if"))
            return ifStatement();
        if (t.isKeyword("while"))
            return whileStatement();
        if (t.isKeyword("do"))
            return doStatement();
        if (t.isKeyword("for"))
            return forStatement();
        if (t.isKeyword("when"))
            return whenStatement();
        if (t.isKeyword("break") || t.isKeyword("continue")) {
            advance();
            // The count is above zero only while loopBody() is parsing a body, so a jump in a
            // loop's condition does not count as inside that loop.
            if (m_fn->loops == 0)
                failAt(t, QStringLiteral("'%1' outside a loop").arg(wordText(t)));
            auto s = node<JumpStmt>(pos(t));
            s->flow = t.isKeyword("break") ? Flow::Break : Flow::Continue;
            endStatement();
            return s;
        }
        if (t.isKeyword("return")) {
            advance();
            if (m_fn->topLevel)
                failAt(t, QStringLiteral("'return' outside a function"));
            auto s = node<ReturnStmt>(pos(t));
            if (!punct(";") && !punct("}") && !atEnd() && peek().line == t.line)
                s->value = expression();
            endStatement();
            return s;
        }
        if (t.isKeyword("throw")) {
            advance();
            auto s = node<ThrowStmt>(pos(t));
            s->value = expression();
            endStatement();
            return s;
        }
        if (t.isKeyword("try"))
            return tryStatement();
        if (t.isKeyword("assert"))
            return assertStatement();
        if (t.isKeyword("class"))
            failAt(t, QStringLiteral("A class can only be declared at the top level of a script"));
        if (t.isKeyword("import"))
            failAt(t, QStringLiteral("'import' only stands at the top level of a script"));
        if (t.isKeyword("enum"))
            return enumDeclaration();
        if (t.isKeyword("struct") && peek(1).kind == TokenKind::Identifier)
            return structDeclaration();
        if (t.isKeyword("external"))
            return externalDeclaration();
    }
    auto s = node<ExprStmt>(pos(t));
    s->expr = expression();
    endStatement();
    return s;
}

StmtP Parser::block()
{
    // The opening brace is kept so that an unclosed block is reported where it began, not at the
    // end of the input.
    const Lexeme &open = peek();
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
StmtP Parser::scopedStatement()
{
    m_fn->blocks.emplace_back();
    StmtP s = statement();
    m_fn->blocks.pop_back();
    return s;
}

// An `else` goes to the nearest `if`: in `if (a) if (b) {} else {}` the inner call sees the `else`
// first and takes it, leaving none for the outer one.
StmtP Parser::ifStatement()
{
    const Lexeme &kw = advance();
    auto s = node<IfStmt>(pos(kw));
    expect("(");
    s->cond = expression();
    expect(")");
    s->then = scopedStatement();
    if (acceptKeyword("else"))
        s->otherwise = scopedStatement();
    return s;
}

// Counts the loop only around its body, which is what makes `break` and `continue` legal there.
// Nested loops add up, so leaving an inner loop still leaves the outer one counted.
StmtP Parser::loopBody()
{
    ++m_fn->loops;
    StmtP body = scopedStatement();
    --m_fn->loops;
    return body;
}

StmtP Parser::whileStatement()
{
    const Lexeme &kw = advance();
    auto s = node<WhileStmt>(pos(kw));
    expect("(");
    s->cond = expression();
    expect(")");
    s->body = loopBody();
    return s;
}

// Shares WhileStmt with the plain loop, and doWhile marks that the body comes first. The body's
// scope is closed before the condition is parsed, so locals declared in the body are out of scope
// there.
StmtP Parser::doStatement()
{
    const Lexeme &kw = advance();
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

StmtP Parser::forStatement()
{
    const Lexeme &kw = advance();
    expect("(");
    // This scope holds the variables of the header and stays open through the body, which opens
    // its own scope inside it. The destructor below closes it on both return paths.
    m_fn->blocks.emplace_back();
    struct Pop
    {
        FnCtx *&fn;
        ~Pop() { fn->blocks.pop_back(); }
    } pop{m_fn};
    bool declares = keyword("var") || keyword("final");
    // Looks ahead without consuming anything, because `for (var i in xs)` and `for (var i = 0;
    // ...)` differ only at the third token.
    if (declares && peek(1).kind == TokenKind::Identifier && peek(2).isKeyword("in")) {
        advance();
        const Lexeme &nameTok = peek();
        QString name = identifier();
        advance(); // in
        auto s = node<ForInStmt>(pos(kw));
        s->iterable = expression();
        expect(")");
        // Declared after the iterable is parsed, so the loop variable is not yet in scope within
        // its own iterable expression.
        s->slot = declareLocal(name, false, nameTok);
        s->body = loopBody();
        return s;
    }
    auto s = node<ForStmt>(pos(kw));
    // Every header part may be missing: `for (;;)` leaves init, cond and update null. Each branch
    // here consumes the first semicolon, the declaration branch inside varDeclarationInFor().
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

// Gathers the declarations into a BlockStmt that opens no scope, so the names land in the scope of
// the loop. Each name is declared after its own initializer but before the next: in `var i = 0, n
// = i + 1`, `i` is already declared when `n` is parsed.
StmtP Parser::varDeclarationInFor()
{
    const Lexeme &kw = advance();
    bool isFinal = !kw.isKeyword("var");
    auto group = node<BlockStmt>(pos(kw));
    do {
        const Lexeme &nameTok = peek();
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

// The subject is optional and stays null without parentheses. Each case keeps its values in source
// order, so `1, 2 -> f()` becomes one case with two values and one body.
StmtP Parser::whenStatement()
{
    const Lexeme &kw = advance();
    auto s = node<WhenStmt>(pos(kw));
    if (accept("(")) {
        s->subject = expression();
        expect(")");
    }
    const Lexeme &open = peek();
    expect("{");
    while (!accept("}")) {
        if (atEnd())
            failAt(open, QStringLiteral("This '{' is never closed"));
        // `else` may stand anywhere among the cases, since it is stored apart from them and
        // parsing goes on until the closing brace.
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

// Calls block() directly, so the braces are required even around a single statement.
StmtP Parser::tryStatement()
{
    const Lexeme &kw = advance();
    auto s = node<TryStmt>(pos(kw));
    s->body = block();
    if (acceptKeyword("catch")) {
        s->hasCatch = true;
        // The caught name gets a scope around the catch block, closed before `finally` is parsed,
        // so the name does not reach there. The parentheses may be left out, and then no slot is
        // declared.
        m_fn->blocks.emplace_back();
        if (accept("(")) {
            const Lexeme &nameTok = peek();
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

StmtP Parser::assertStatement()
{
    const Lexeme &kw = advance();
    auto s = node<AssertStmt>(pos(kw));
    expect("(");
    s->cond = expression();
    // The comma is consumed before the check for a closing parenthesis, so `assert(x,)` is
    // accepted and simply has no message.
    if (accept(",") && !punct(")"))
        s->message = expression();
    expect(")");
    endStatement();
    return s;
}

} // namespace quorvel::dava::parsing
