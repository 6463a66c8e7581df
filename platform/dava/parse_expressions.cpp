// Dava's expressions: assignments, the binary operators by their precedence table, unary
// and postfix forms, literals, lambdas, and texts with their interpolations.

#include "platform/dava/parser_internal.h"

#include <algorithm>
#include <typeinfo>

namespace quorvel::dava::parsing {

namespace {

// Whether evaluating `e` cannot assign any variable: a literal or a read of a local.
bool assignsNothing(const Expr &e)
{
    // typeid matches the exact class, so OwnLocalExpr is listed beside its base LocalExpr.
    // Anything not listed counts as able to assign; a call, for one, may run code that does. A
    // wrong "no" costs only a copy, a wrong "yes" would read a changed value.
    return typeid(e) == typeid(LiteralExpr) || typeid(e) == typeid(OwnLocalExpr) || typeid(e) == typeid(LocalExpr);
}

// The slot of `e` when it reads a local of the running function, else -1.
int ownLocalSlot(const Expr &e)
{
    // The exact type match makes the static_cast valid. The -1 is the value the nodes use for an
    // operand that is evaluated in the ordinary way.
    return typeid(e) == typeid(OwnLocalExpr) ? static_cast<const OwnLocalExpr &>(e).slot : -1;
}

} // namespace

ExprP Parser::expression()
{
    // expression(), assignment() and unary() each take a NestGuard because each can recurse
    // without the others: `((x))` comes back through here, `a = b = c` through assignment() and
    // `!!x` through unary().
    NestGuard guard(*this);
    return assignment();
}

// *op is written only on a match. assignment() passes an uninitialised one and reads it only when
// the answer is true.
bool Parser::assignOp(const Lexeme &t, AssignOp *op)
{
    if (t.kind != TokenKind::Punct)
        return false;
    static constexpr std::pair<uint64_t, AssignOp> ops[] = {
        {punctSpelling("="), AssignOp::Set},  {punctSpelling("+="), AssignOp::Add},
        {punctSpelling("-="), AssignOp::Sub}, {punctSpelling("*="), AssignOp::Mul},
        {punctSpelling("/="), AssignOp::Div}, {punctSpelling("~/="), AssignOp::IntDiv},
        {punctSpelling("%="), AssignOp::Mod}, {punctSpelling("?\?="), AssignOp::IfNull},
    };
    for (const auto &[spelling, value] : ops)
        if (t.spelling == spelling) {
            *op = value;
            return true;
        }
    return false;
}

// Builds the node shared by `=`, the compound operators and ++/--, and leaves op, value and step
// for the caller to fill in. It takes over `place`, so the slot is read before the move. A local
// of the running function gets the node that can change its slot in place.
NodeP<AssignExpr> Parser::assignTo(ExprP place, const Lexeme &at)
{
    NodeP<AssignExpr> a;
    if (const int slot = ownLocalSlot(*place); slot >= 0) {
        auto own = node<OwnLocalAssignExpr>(pos(at));
        own->slot = slot;
        a = std::move(own);
    } else {
        a = node<AssignExpr>(pos(at));
    }
    // The cast matches OwnLocalExpr too, as it derives from LocalExpr, so both kinds of local are
    // tested for being final and get the same target.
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

ExprP Parser::assignment()
{
    NestGuard guard(*this);
    ExprP left = conditional();
    AssignOp op;
    if (assignOp(peek(), &op)) {
        const Lexeme &at = advance();
        // assignTo() comes before the right side is parsed: it reads m_lastFinal, which belongs to
        // the parser and not to the node, so the place must be the last thing parsed.
        auto a = assignTo(std::move(left), at);
        a->op = op;
        // Calling assignment() again groups to the right: `a = b = 1` is `a = (b = 1)`. The left
        // side was read as a conditional, so `a + b = 1` gets this far only to be refused by
        // assignTo().
        a->value = assignment();
        return a;
    }
    return left;
}

ExprP Parser::conditional()
{
    ExprP cond = binaryExpression();
    if (punct("?")) {
        const Lexeme &at = advance();
        auto c = node<ConditionalExpr>(pos(at));
        c->cond = std::move(cond);
        c->then = assignment();
        expect(":");
        // Both branches take a whole assignment, so `a ? b : c ? d : e` is `a ? b : (c ? d : e)`
        // and `a ? b : c = d` assigns to c inside the last branch.
        c->otherwise = assignment();
        return c;
    }
    return cond;
}

// A template argument must be known to the compiler, so this switch turns the operator at hand
// into one node type for each. And, Or and IfNull have no case and get the plain BinaryExpr, which
// needs the `op` that binary() sets.
NodeP<BinaryExpr> Parser::binaryNode(BinOp op, const Pos &p)
{
    switch (op) {
    case BinOp::Add:
        return node<BinaryOpExpr<BinOp::Add>>(p);
    case BinOp::Sub:
        return node<BinaryOpExpr<BinOp::Sub>>(p);
    case BinOp::Mul:
        return node<BinaryOpExpr<BinOp::Mul>>(p);
    case BinOp::Div:
        return node<BinaryOpExpr<BinOp::Div>>(p);
    case BinOp::IntDiv:
        return node<BinaryOpExpr<BinOp::IntDiv>>(p);
    case BinOp::Mod:
        return node<BinaryOpExpr<BinOp::Mod>>(p);
    case BinOp::Eq:
        return node<BinaryOpExpr<BinOp::Eq>>(p);
    case BinOp::Ne:
        return node<BinaryOpExpr<BinOp::Ne>>(p);
    case BinOp::Lt:
        return node<BinaryOpExpr<BinOp::Lt>>(p);
    case BinOp::Le:
        return node<BinaryOpExpr<BinOp::Le>>(p);
    case BinOp::Gt:
        return node<BinaryOpExpr<BinOp::Gt>>(p);
    case BinOp::Ge:
        return node<BinaryOpExpr<BinOp::Ge>>(p);
    default:
        return node<BinaryExpr>(p);
    }
}

// The node for an operator with an integer literal on its right, or null.
NodeP<BinaryExpr> Parser::intOperandNode(BinOp op, const Expr *right, const Pos &p)
{
    // The right side must be the literal itself: `n - 1` qualifies with operand 1, while in `n -
    // -1` the right side is a UnaryExpr and the ordinary node is used.
    if (typeid(*right) != typeid(LiteralExpr))
        return nullptr;
    auto *literal = static_cast<const LiteralExpr *>(right);
    if (literal->value.type != VType::Int)
        return nullptr;
    NodeP<BinaryExpr> b;
    // Each instantiation is a type of its own, and BinaryExpr has no `operand`. The lambda
    // therefore fills it in while the exact type is still known, then stores the node under its
    // base type.
    auto make = [&](auto node) {
        node->operand = literal->value.i;
        b = std::move(node);
    };
    switch (op) {
    case BinOp::Add:
        make(node<BinaryIntOperandExpr<BinOp::Add>>(p));
        break;
    case BinOp::Sub:
        make(node<BinaryIntOperandExpr<BinOp::Sub>>(p));
        break;
    case BinOp::Mul:
        make(node<BinaryIntOperandExpr<BinOp::Mul>>(p));
        break;
    case BinOp::Eq:
        make(node<BinaryIntOperandExpr<BinOp::Eq>>(p));
        break;
    case BinOp::Ne:
        make(node<BinaryIntOperandExpr<BinOp::Ne>>(p));
        break;
    case BinOp::Lt:
        make(node<BinaryIntOperandExpr<BinOp::Lt>>(p));
        break;
    case BinOp::Le:
        make(node<BinaryIntOperandExpr<BinOp::Le>>(p));
        break;
    case BinOp::Gt:
        make(node<BinaryIntOperandExpr<BinOp::Gt>>(p));
        break;
    case BinOp::Ge:
        make(node<BinaryIntOperandExpr<BinOp::Ge>>(p));
        break;
    // Div, IntDiv, Mod, And, Or and IfNull have no such node. b stays null, and binary() falls
    // back to binaryNode().
    default:
        break;
    }
    return b;
}

ExprP Parser::binary(BinOp op, ExprP l, ExprP r, const Lexeme &at)
{
    NodeP<BinaryExpr> b = intOperandNode(op, r.get(), pos(at));
    if (!b)
        b = binaryNode(op, pos(at));
    b->op = op;
    // Reading the left local in place is sound only when evaluating the right side cannot
    // assign it.
    if (assignsNothing(*r))
        b->leftSlot = ownLocalSlot(*l);
    // The right operand needs no such test, as no other operand is evaluated after it. Both slots
    // are taken before the moves below empty l and r.
    b->rightSlot = ownLocalSlot(*r);
    b->left = std::move(l);
    b->right = std::move(r);
    return b;
}

// The binary operator the token spells, or null (type tests are looked for apart).
const Parser::BinaryOperator *Parser::binaryOperatorOf(const Lexeme &t)
{
    if (t.kind != TokenKind::Punct)
        return nullptr;
    // The low byte of a spelling is its first character, looked up in a bitmap of two 64-bit
    // words: '<' is 60, so word 0, bit 60, and '|' is 124, so word 1, bit 60. This turns away most
    // tokens that follow an operand, such as ')' or ',', without a walk along the table. An
    // operator whose first character is not marked there would never be found.
    const uint64_t first = t.spelling & 0xff;
    if (first >= 128 || !((kOperatorStarts[first >> 6] >> (first & 63)) & 1))
        return nullptr;
    for (const BinaryOperator &op : kBinaryOperators)
        if (op.spelling() == t.spelling)
            return &op;
    return nullptr;
}

// Operators of `minLevel` and tighter, left to right: each right operand takes only
// the operators that bind tighter than its own, so `a - b * c - d` is `(a - (b * c)) - d`.
ExprP Parser::binaryExpression(int minLevel)
{
    ExprP l = unary();
    // In `a + b + c + ...` the parser loops and does not recurse, yet each turn puts the tree so
    // far one level deeper under a new node. NestGuard does not see that depth, so the links are
    // counted apart.
    ChainGuard chain(*this);
    while (true) {
        const Lexeme &t = peek();
        if (t.kind == TokenKind::Keyword && (t.isKeyword("is") || t.isKeyword("as"))) {
            // An operator too loose for this call is left unread, and the call further out, with
            // its lower minLevel, takes it.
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
        // The operator has to be consumed before the next line parses its right operand. Asking
        // there for level + 1 groups equal operators to the left: in `a - b - c` the inner call
        // stops at the second `-`, and this loop takes it with `a - b` as its left side.
        const Lexeme &at = advance();
        l = binary(op->op, std::move(l), binaryExpression(op->level + 1), at);
    }
    return l;
}

// `x is T`, `x is! T` and `x as T`, the keyword next.
ExprP Parser::typeTest(ExprP operand)
{
    const Lexeme &at = advance();
    auto e = node<IsExpr>(pos(at));
    e->cast = at.isKeyword("as");
    // `!` belongs to `is` only. After `as` it is left in place and refused as something that is
    // not a type name.
    if (!e->cast && accept("!"))
        e->negate = true;
    const Lexeme &typeTok = peek();
    if (typeTok.kind != TokenKind::Identifier && !typeTok.isKeyword("struct") && !typeTok.isKeyword("null") &&
        !typeTok.isKeyword("fun"))
        failAt(typeTok, QStringLiteral("Expected a type name but found %1").arg(shown(typeTok)));
    e->typeName = wordText(advance());
    // An identifier may name a class, an enum or an external type, so its global slot is noted.
    // The keywords struct, null and fun keep -1.
    if (typeTok.kind == TokenKind::Identifier)
        e->globalSlot = m_rt.globalSlot(e->typeName);
    e->operand = std::move(operand);
    return e;
}

ExprP Parser::unary()
{
    NestGuard guard(*this);
    const Lexeme &t = peek();
    auto un = [&](UnOp op) {
        const Lexeme &at = advance();
        auto u = node<UnaryExpr>(pos(at));
        u->op = op;
        // Recursing here applies prefixes from the inside out, so `!-x` is `!(-x)`. Postfix forms
        // are parsed below this level and bind tighter: `-a.b` negates the member.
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
        const Lexeme &at = advance();
        // The operand is parsed in full before it is judged as a place, so `++a.b` steps the
        // member, while in `++x++` the operand is already an AssignExpr and is refused. The node
        // gets a step and keeps a null value.
        ExprP target = unary();
        auto a = assignTo(std::move(target), at);
        a->step = at.isPunct("++") ? 1 : -1;
        return a;
    }
    return postfix();
}

void Parser::arguments(std::vector<Argument> &args, bool &hasNamed)
{
    expect("(");
    while (!punct(")")) {
        Argument a;
        // A name counts as an argument's name only with ':' right after it. In `f(a ? b : c)` the
        // token after `a` is `?`, so the argument is read as an expression. Keywords may serve as
        // names too.
        if ((peek().kind == TokenKind::Identifier || peek().kind == TokenKind::Keyword) && peek(1).isPunct(":")) {
            a.name = symOf(advance().word);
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

ExprP Parser::postfix()
{
    // Every form found wraps what has been read so far, so `a.b(1)[2]` becomes an index of a
    // method call on `a`.
    ExprP e = primary();
    ChainGuard chain(*this);
    while (true) {
        chain.link();
        const Lexeme &t = peek();
        if (t.isPunct(".") || t.isPunct("?.")) {
            const Lexeme &at = advance();
            bool nullSafe = at.isPunct("?.");
            Sym name = symOf(memberWord());
            // `a.b(...)` becomes one MethodCallExpr that keeps object and name together, not a
            // call of a member that was read first.
            if (punct("(")) {
                auto c = node<MethodCallExpr>(pos(at));
                c->object = std::move(e);
                c->name = name;
                c->nullSafe = nullSafe;
                arguments(c->args, c->hasNamed);
                e = std::move(c);
            } else {
                auto m = node<MemberExpr>(pos(at));
                // Only a name follows the object, and nothing in it can assign the local, so the
                // slot is taken without the test an index needs. It has to be read before `e` is
                // moved away.
                m->objectSlot = ownLocalSlot(*e);
                m->object = std::move(e);
                m->name = name;
                m->nullSafe = nullSafe;
                e = std::move(m);
            }
        } else if (t.isPunct("[")) {
            const Lexeme &at = advance();
            auto ix = node<IndexExpr>(pos(at));
            ix->object = std::move(e);
            ix->index = expression();
            expect("]");
            // as a binary operator's operands: the object in place only when the index
            // cannot assign it
            if (assignsNothing(*ix->index))
                ix->objectSlot = ownLocalSlot(*ix->object);
            ix->indexSlot = ownLocalSlot(*ix->index);
            e = std::move(ix);
        } else if (t.isPunct("(")) {
            const Lexeme &at = peek();
            NodeP<CallExpr> c;
            // The callee's slot and name are copied into the call so that it can be read in place.
            // The GlobalExpr itself is still handed over as `callee` below.
            if (const auto *global = dynamic_cast<const GlobalExpr *>(e.get())) {
                auto direct = node<GlobalCallExpr>(pos(at));
                direct->slot = global->slot;
                direct->name = global->name;
                c = std::move(direct);
            } else {
                c = node<CallExpr>(pos(at));
            }
            c->callee = std::move(e);
            arguments(c->args, c->hasNamed);
            e = std::move(c);
        } else if ((t.isPunct("++") || t.isPunct("--")) && t.line == m_tokens[m_pos - 1].line) {
            // ++ and -- count as postfix only on the line of the token before them. At the start
            // of a new line they are left for the next statement, where they are a prefix.
            const Lexeme &at = advance();
            auto a = assignTo(std::move(e), at);
            a->step = at.isPunct("++") ? 1 : -1;
            a->postfix = true;
            e = std::move(a);
        } else {
            return e;
        }
    }
}

// Decides between a lambda and a parenthesised expression without consuming anything; the current
// token must be the '('.
bool Parser::lambdaAhead() const
{
    // '(' names... ')' '=>' : scan to the matching bracket
    int depth = 0;
    // All three kinds of bracket share one count, so brackets inside default values are passed
    // over: `(a, [b = f(1)]) =>` goes 1, 2, 3, 2, 1, 0, and only the token after the last ')'
    // decides.
    for (size_t k = m_pos; k < m_tokens.size(); ++k) {
        const Lexeme &t = m_tokens[k];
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

ExprP Parser::primary()
{
    const Lexeme &t = peek();
    switch (t.kind) {
    case TokenKind::Integer: {
        const Lexeme &at = advance();
        bool ok = false;
        QStringView digits = text(at);
        // The digits carry no sign, since a minus is an operator of its own, so the largest
        // literal is 9223372036854775807, and 0x7FFFFFFFFFFFFFFF in hexadecimal. Beyond that `ok`
        // is false.
        qlonglong v = digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))
            ? digits.mid(2).toLongLong(&ok, 16)
            : digits.toLongLong(&ok, 10);
        if (!ok)
            failAt(at, QStringLiteral("The number %1 is too large").arg(digits.left(40)));
        auto lit = node<LiteralExpr>(pos(at));
        lit->value = Value::integer(v);
        return lit;
    }
    case TokenKind::Real: {
        const Lexeme &at = advance();
        auto lit = node<LiteralExpr>(pos(at));
        lit->value = Value::real(text(at).toDouble());
        return lit;
    }
    case TokenKind::Text:
        return textLiteral();
    case TokenKind::Identifier: {
        const Lexeme &at = advance();
        if (punct("=>")) // x => ...
            return lambdaFromSingle(at);
        return nameExpr(at.word, pos(at));
    }
    case TokenKind::Keyword: {
        if (t.isKeyword("true") || t.isKeyword("false") || t.isKeyword("null")) {
            const Lexeme &at = advance();
            auto lit = node<LiteralExpr>(pos(at));
            lit->value = at.isKeyword("null") ? Value() : Value::boolean(at.isKeyword("true"));
            return lit;
        }
        if (t.isKeyword("this")) {
            const Lexeme &at = advance();
            // `this` is an ordinary local entered by function() or fieldInitialiser(). Enclosing
            // functions are searched too, so a lambda inside a method finds the method's own.
            Resolved r = resolve(at.word);
            if (r.kind != Resolved::Local)
                failAt(at, QStringLiteral("'this' is only known inside a method"));
            return nameExpr(at.word, pos(at));
        }
        if (t.isKeyword("super"))
            return superExpr();
        if (t.isKeyword("fun") || (t.isKeyword("async") && peek(1).isKeyword("fun"))) {
            const Lexeme &at = peek();
            bool isAsync = acceptKeyword("async");
            advance();
            // The name is optional and only stored in the FuncDecl; unlike a declaration, it makes
            // no variable.
            QString name;
            if (peek().kind == TokenKind::Identifier)
                name = wordText(advance());
            if (!punct("("))
                failAt(peek(), QStringLiteral("Expected '(' but found %1").arg(shown(peek())));
            auto f = node<FunctionExpr>(pos(at));
            f->decl = function(name, pos(at), isAsync, false, nullptr, false);
            return f;
        }
        if (t.isKeyword("async") && peek(1).isPunct("(")) {
            const Lexeme &at = advance();
            if (!lambdaAhead())
                failAt(at, QStringLiteral("Expected a function after 'async'"));
            auto f = node<FunctionExpr>(pos(at));
            f->decl = function(QString(), pos(at), true, false, nullptr, false);
            return f;
        }
        if (t.isKeyword("new")) {
            // `new` leaves no trace in the tree: `new Foo(1)` parses to the same nodes as
            // `Foo(1)`.
            advance();
            return postfix();
        }
        break;
    }
    case TokenKind::Punct: {
        if (t.isPunct("(")) {
            if (lambdaAhead()) {
                const Lexeme &at = peek();
                auto f = node<FunctionExpr>(pos(at));
                f->decl = function(QString(), pos(at), false, false, nullptr, false);
                return f;
            }
            const Lexeme &open = advance();
            ExprP inner = expression();
            if (!accept(")"))
                failAt(punct(")") || atEnd() ? open : peek(),
                       atEnd() ? QStringLiteral("This '(' is never closed")
                               : QStringLiteral("Expected ')' but found %1").arg(shown(peek())));
            // No node is made for the parentheses, so `(x) = 1` is the same assignment as `x = 1`,
            // and a parenthesised local can still be read in place.
            return inner;
        }
        if (t.isPunct("[")) {
            const Lexeme &open = advance();
            auto l = node<ListExpr>(pos(open));
            while (!punct("]")) {
                if (atEnd())
                    failAt(open, QStringLiteral("This '[' is never closed"));
                l->items.push_back(expression());
                // A trailing comma is allowed: `[1, ]` has one item, as the loop then meets the
                // ']'.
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
            const Lexeme &open = advance();
            auto s = node<StructExpr>(pos(open));
            s->members = structBody(open);
            return s;
        }
        break;
    }
    default:
        break;
    }
    // Keywords and punctuation that cannot begin an expression break out of the switch and end
    // here. Neither call returns, so the function needs no value at its end.
    if (t.kind == TokenKind::EndOfFile)
        failAt(t, QStringLiteral("Unexpected end of the text"));
    failAt(t, QStringLiteral("Unexpected %1").arg(shown(t)));
}

// Does for `x => ...` what function() does for a bracketed list: one required positional parameter
// and an expression as the body. ctx.cls is not set, so superExpr() passes over this function and
// looks further out for the method.
ExprP Parser::lambdaFromSingle(const Lexeme &nameTok)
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
        p.name = symOf(nameTok.word);
        p.slot = declareLocal(nameTok.word, false, nameTok);
        decl->positional.push_back(std::move(p));
        decl->required = 1;
        // The caller has only looked at the arrow, so it is consumed here, after the parameter is
        // declared and before the body that uses it.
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
std::vector<std::pair<Sym, ExprP>> Parser::structBody(const Lexeme &open)
{
    std::vector<std::pair<Sym, ExprP>> members;
    // a few members are told apart by a look along the list, many by a set
    constexpr size_t kLookedAlong = 16;
    QSet<Sym> seen;
    // Members 1 to 16 are compared with those before them. The 17th finds 16 in the list, so the
    // set is filled from it once and then kept up by each claim, which keeps a long literal from
    // costing a full walk for every member.
    auto claim = [&](Sym sym) {
        if (members.size() < kLookedAlong) {
            for (const auto &member : members)
                if (member.first == sym)
                    return false;
            return true;
        }
        if (seen.isEmpty())
            for (const auto &member : members)
                seen.insert(member.first);
        if (seen.contains(sym))
            return false;
        seen.insert(sym);
        return true;
    };
    while (!accept("}")) {
        if (atEnd())
            failAt(open, QStringLiteral("This '{' is never closed"));
        const Lexeme &keyTok = peek();
        // `fun` and `async` open a method only when a word follows. With a ':' after them they are
        // plain keys, as in `{fun: 1}`.
        if ((keyTok.isKeyword("fun") || keyTok.isKeyword("async")) &&
            (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::Keyword) && !peek(1).isPunct(":")) {
            bool isAsync = acceptKeyword("async");
            expectKeyword("fun");
            const Lexeme &nameTok = peek();
            QString name = memberName();
            Sym sym = symOf(nameTok.word);
            if (!claim(sym))
                failAt(nameTok, QStringLiteral("'%1' is already a member").arg(name));
            auto f = node<FunctionExpr>(pos(nameTok));
            // The method has a `this` but no class, so superExpr() does not take it for a method
            // of one.
            f->decl = function(name, pos(nameTok), isAsync, true, nullptr, false);
            members.push_back({sym, std::move(f)});
            // The comma after a method is optional, unlike the one between `key: value` members.
            accept(",");
            continue;
        }
        QString key;
        Sym sym;
        if (keyTok.kind == TokenKind::Text) {
            // A quoted key may hold characters no name can, but no `$` parts, since its symbol has
            // to be known while parsing.
            key = plainText(advance());
            sym = m_rt.syms.intern(key);
        } else {
            key = memberName();
            sym = symOf(keyTok.word);
        }
        if (!claim(sym))
            failAt(keyTok, QStringLiteral("'%1' is already a member").arg(key));
        expect(":");
        members.push_back({sym, expression()});
        // Without a comma the next token must be '}', which the loop's own test then consumes.
        // With one, '}' may still follow, so a trailing comma is fine.
        if (!accept(",")) {
            if (!punct("}"))
                failAt(atEnd() ? open : peek(),
                       atEnd() ? QStringLiteral("This '{' is never closed")
                               : QStringLiteral("Expected ',' or '}' but found %1").arg(shown(peek())));
        }
    }
    return members;
}

ExprP Parser::superExpr()
{
    const Lexeme &at = advance();
    FnCtx *method = nullptr;
    int hops = 0;
    // Looks outward for the nearest function that belongs to a class and has `this`, counting the
    // functions passed on the way: 0 hops in the method itself, 1 in a lambda inside it. Lambdas
    // have no class and static methods no `this`, so both are skipped.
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
        // The test is on the method found, not on the innermost function, so a lambda inside a
        // constructor may hold the call as well. `name` stays 0, which stands for the superclass's
        // constructor.
        if (!method->decl->isConstructor)
            failAt(at, QStringLiteral("'super(...)' is only called in a constructor"));
        s->isCall = true;
        arguments(s->args, s->hasNamed);
        return s;
    }
    expect(".");
    s->name = symOf(memberWord());
    if (punct("(")) {
        s->isCall = true;
        arguments(s->args, s->hasNamed);
    }
    return s;
}

Parser::TextShape Parser::shapeOf(QStringView text)
{
    TextShape s;
    int k = 0;
    if (text.startsWith(u'r')) {
        s.raw = true;
        k = 1;
    }
    QChar q = text[k];
    // Three quotes need room for three more at the end, hence the 6. The empty text `''` has only
    // two characters, so it is one quote on each side, and `''''''` is an empty triple-quoted
    // text. For `r'''ab'''` the result is raw, quoteLen 3 and start 4.
    s.quoteLen = (text.size() >= k + 6 && text[k + 1] == q && text[k + 2] == q) ? 3 : 1;
    s.start = k + s.quoteLen;
    return s;
}

// A text without interpolation (an import path, a struct key).
QString Parser::plainText(const Lexeme &t)
{
    std::vector<ExprP> parts;
    QString out;
    // Passing no list for the parts makes textParts() refuse an interpolation, so when it returns,
    // `out` holds the whole text.
    textParts(t, &out, nullptr);
    return out;
}

ExprP Parser::textLiteral()
{
    const Lexeme &t = advance();
    auto interp = node<InterpolationExpr>(pos(t));
    QString whole;
    bool plain = textParts(t, &whole, &interp->parts);
    // adjacent literals on one line concatenate: 'a' 'b'
    while (peek().kind == TokenKind::Text && peek().line == m_tokens[m_pos - 1].line) {
        const Lexeme &next = advance();
        QString more;
        std::vector<ExprP> parts;
        bool morePlain = textParts(next, &more, &parts);
        // Two plain texts are joined while parsing, so `'a' 'b'` leaves a single literal holding
        // 'ab' and no work for run time.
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
bool Parser::textParts(const Lexeme &t, QString *plain, std::vector<ExprP> *parts)
{
    const QStringView s = text(t);
    TextShape shape = shapeOf(s);
    // `end` is the index of the closing quotes. Every look ahead below is held against it and not
    // against s.size(), so that the quotes are never taken for content.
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
        // An empty piece is normally left out, but the first part is a literal even when empty:
        // `'$a$b'` gives an empty text, a, b, and no empty text between the two.
        if (!current.isEmpty() || parts->empty()) {
            auto lit = node<LiteralExpr>(pos(t));
            lit->value = m_rt.str(current);
            parts->push_back(std::move(lit));
        }
        current.clear();
    };
    // On the token's first line the column counts on from the token's own; on later lines it is
    // the distance from that line's start, plus 1. With the token at column 10, index 3 is column
    // 13.
    auto column = [&](int at) { return line == t.line ? t.column + at : (t.offset + at) - lineStart + 1; };
    while (k < end) {
        // a run of plain characters goes over in one step
        int run = k;
        // The run stops at every line break, even in a raw text, because the code below has to
        // count lines for the positions of what follows.
        while (run < end && s[run] != u'\n' && (shape.raw || (s[run] != u'\\' && s[run] != u'$')))
            ++run;
        if (run > k) {
            current += s.mid(k, run - k);
            k = run;
            continue;
        }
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
            // Moves past the backslash and its letter before the switch, so each case finds k on
            // the first character after them and advances only over its own digits.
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
                // A code point above FFFF takes two QChars, which is why it goes through
                // fromUcs4() and not through a single QChar.
                current += QString::fromUcs4(&cp, 1);
                break;
            }
            case '\n':
                // A backslash at the end of a line joins it to the next: nothing is added to the
                // text. The break is already consumed, so it has to be counted here.
                ++line;
                lineStart = t.offset + k;
                break;
            default:
                // Any other character stands for itself, which is how quotes, the backslash and a
                // literal `$` are written.
                current += e;
            }
            continue;
        }
        // A `$` opens an interpolation only before '{', a letter or '_'. In `'cost $5'`, or at the
        // end of the text, it is an ordinary character.
        if (c == u'$' && k + 1 < end && (s[k + 1] == u'{' || s[k + 1].isLetter() || s[k + 1] == u'_')) {
            interpolated = true;
            if (!parts) {
                failAt(t, QStringLiteral("This text cannot hold '$' parts"));
            }
            // The text gathered so far must go into the list before the expression, or the parts
            // would come out of order.
            flush();
            if (s[k + 1] == u'{') {
                // The code runs to the brace that closes it, found by its tokens (it may
                // hold texts and braces of its own); it is lexed in place, so its tokens
                // have their places in the whole source.
                const int codeStart = k + 2;
                LexRange range;
                range.begin = t.offset + codeStart;
                range.end = t.offset + end;
                range.line = line;
                // On the token's first line, lineStart holds the token's offset and not that of
                // the line, so the line's start is worked out from the column: a token at offset
                // 100 and column 5 has its line begin at 96.
                range.lineStart = line == t.line ? t.offset - (t.column - 1) : lineStart;
                // Where the code ends is not known yet, so everything up to the closing quotes is
                // lexed. Tokens after the matching brace are really text, and the resize below
                // drops them.
                Lexed inner = lex(m_source, m_words, nullptr, range);
                // Starts at 1 for the brace of `${`. In `${ {a: 1}.a }` the count goes 1, 2, 1, 0,
                // so the struct's own brace does not end the code.
                int depth = 1;
                size_t close = 0;
                for (; close < inner.lexemes.size(); ++close) {
                    const Lexeme &it = inner.lexemes[close];
                    if (it.kind == TokenKind::EndOfFile)
                        break;
                    if (it.isPunct("{"))
                        ++depth;
                    else if (it.isPunct("}") && --depth == 0)
                        break;
                }
                if (close == inner.lexemes.size() || inner.lexemes[close].kind == TokenKind::EndOfFile)
                    failAt(t, QStringLiteral("A '${' in a text is never closed"));
                // Copied and not referred to, because the resize destroys this element while its
                // place is still needed for the end marker and for k.
                const Lexeme closing = inner.lexemes[close];
                // the code's tokens, comments left out, end where the brace stands
                inner.lexemes.resize(close);
                inner.lexemes.erase(std::remove_if(inner.lexemes.begin(), inner.lexemes.end(),
                                                   [](const Lexeme &l) { return l.kind == TokenKind::Comment; }),
                                    inner.lexemes.end());
                // The parser needs an end token to stop at. Made from the closing brace, it keeps
                // the brace's position, so a message about code that breaks off points there.
                Lexeme eof = closing;
                eof.kind = TokenKind::EndOfFile;
                eof.word = -1;
                eof.spelling = 0;
                eof.length = 0;
                inner.lexemes.push_back(eof);
                parts->push_back(subExpression(std::move(inner.lexemes)));
                // Lexemes are placed by their offset in the whole source and k by its index in
                // this token, hence the subtraction; the 1 steps over the brace.
                k = closing.offset - t.offset + 1;
            } else {
                int j = k + 1;
                // The short form takes a bare name and nothing more: `$a.b` is the value of a
                // followed by the text `.b`.
                while (j < end && (s[j].isLetterOrNumber() || s[j] == u'_'))
                    ++j;
                QString name = s.mid(k + 1, j - k - 1).toString();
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
    // Adds the text after the last expression. If there is none, nothing is added, since the list
    // already has parts.
    flush();
    return false;
}

ExprP Parser::subExpression(std::vector<Lexeme> toks)
{
    // Puts the inner tokens in the parser's place, so the ordinary methods parse them while m_fn,
    // and with it every visible name, stays as it is. Swapping vectors moves no elements, so the
    // Lexeme references held by callers such as textParts() remain valid.
    std::swap(toks, m_tokens);
    size_t savedPos = m_pos;
    m_pos = 0;
    struct Back
    {
        Parser &p;
        std::vector<Lexeme> &saved;
        size_t pos;
        ~Back()
        {
            std::swap(saved, p.m_tokens);
            p.m_pos = pos;
        }
    } back{*this, toks, savedPos};
    // Checked only once `back` exists, so a failure here or in the parse below still gives the
    // outer tokens and position back.
    if (atEnd())
        failAt(peek(), QStringLiteral("A '${}' in a text is empty"));
    ExprP e = expression();
    // One expression has to use up all the tokens: `${a b}` stops at b.
    if (!atEnd())
        failAt(peek(), QStringLiteral("Unexpected %1").arg(shown(peek())));
    return e;
}

} // namespace quorvel::dava::parsing
