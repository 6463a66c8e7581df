// Dava's declarations: top-level statements, imports, variables, functions and their
// parameters, enums, structs, external bindings and classes.

#include "platform/dava/parser_internal.h"

namespace quorvel::dava::parsing {

// An import and a class are taken here without going through statement(), so d gets its kind
// directly. For everything else the declaration methods leave what they found in m_lastKind and
// m_lastName, which are copied over once statement() has returned.
StmtP Parser::topLevelStatement(Declaration &d)
{
    const Lexeme &t = peek();
    if (t.isKeyword("import")) {
        d.kind = QStringLiteral("import");
        return importStatement();
    }
    if (t.isKeyword("class")) {
        d.kind = QStringLiteral("class");
        // The name is the token after `class`, read by looking ahead because classDeclaration()
        // consumes both.
        d.name = text(peek(1)).toString();
        return classDeclaration();
    }
    StmtP s = statement();
    d.kind = m_lastKind;
    // An empty m_lastName leaves d.name as the caller passed it.
    if (!m_lastName.isEmpty())
        d.name = m_lastName;
    return s;
}

StmtP Parser::importStatement()
{
    const Lexeme &at = advance();
    if (peek().kind != TokenKind::Text)
        failAt(peek(), QStringLiteral("Expected the name of a script to import"));
    const Lexeme &pathTok = advance();
    QString path = plainText(pathTok);
    endStatement();
    auto s = node<ImportStmt>(pos(at));
    // The path is resolved while parsing, against the name of this source, so the node carries the
    // result. plainText() refuses `$` parts, so a path cannot depend on a value known only at run
    // time.
    s->path = m_rt.resolveImport(m_name, path);
    if (m_nesting <= 1)
        m_lastKind = QStringLiteral("import");
    return s;
}

// `var a = 1, b` becomes one VarStmt for each name, collected in a BlockStmt. Only the first name
// goes to m_lastName, so that is the one topLevelStatement() reports for the whole declaration.
StmtP Parser::varDeclaration()
{
    const Lexeme &kw = advance();
    bool isFinal = !kw.isKeyword("var");
    // A declaration nested deeper, such as a variable in a function's body, must not replace the
    // kind and name that topLevelStatement() reads afterwards; the same test stands in the other
    // declaration methods.
    if (m_nesting <= 1)
        m_lastKind = wordText(kw);
    auto group = node<BlockStmt>(pos(kw));
    bool first = true;
    do {
        const Lexeme &nameTok = peek();
        QString name = identifier();
        if (first)
            if (m_nesting <= 1)
                m_lastName = name;
        first = false;
        auto s = node<VarStmt>(pos(nameTok));
        s->isFinal = isFinal;
        // A `var` without a value keeps a null init. The final forms must have one here, since
        // assignTo() refuses a later assignment to a final local.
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
    // With a single name the statement is taken out of the group and the emptied BlockStmt is
    // dropped, so the common case runs without a block around it.
    if (group->body.size() == 1)
        return std::move(group->body.front());
    // several names in one declaration share the enclosing block
    return group;
}

StmtP Parser::funDeclaration(bool isAsync)
{
    const Lexeme &kw = advance(); // fun
    const Lexeme &nameTok = peek();
    QString name = identifier("a function name");
    if (m_nesting <= 1)
        m_lastName = name;
    if (m_nesting <= 1)
        m_lastKind = QStringLiteral("fun");
    // Declared before the body is parsed, so the function can call itself by name. The name is
    // final, so assignTo() refuses a local function's name as a target.
    Resolved r = declare(name, true, nameTok);
    auto s = node<FunStmt>(pos(kw));
    s->global = r.kind == Resolved::Global;
    s->slot = r.slot;
    s->decl = function(name, pos(kw), isAsync, false, nullptr, true);
    return s;
}

// Parses parameters and body; the current token is '('.
FuncDecl *Parser::function(const QString &name, const Pos &p, bool isAsync, bool hasThis, const ClassDecl *cls,
                           bool needBody, FuncDecl *into)
{
    // With `into` the caller owns the FuncDecl, as for class members and the scratch one of an
    // external function. Otherwise the script owns it through a unique_ptr, so decl keeps its
    // address while nested functions are added to the same list.
    FuncDecl *decl = into;
    if (!decl) {
        chargeTree(sizeof(FuncDecl) + kNodeOverhead);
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
    // Every enclosing function is marked, not just the nearest one: a LocalExpr climbs any number
    // of parent frames, so the new function may read variables of each of them.
    for (FnCtx *outer = ctx.parent; outer; outer = outer->parent)
        outer->decl->escapes = true;
    m_fn = &ctx;
    // ctx lives on this call's stack, so m_fn must point back to the parent on every way out. The
    // destructor covers the early return for a missing body as well as a parse that fails by
    // exception.
    struct Restore
    {
        Parser &p;
        FnCtx *prev;
        ~Restore() { p.m_fn = prev; }
    } restore{*this, ctx.parent};
    // `this` is declared ahead of the parameters so that their default values can resolve it as
    // well as the body.
    if (hasThis)
        declareLocal(QStringLiteral("this"), true, peek());
    // The list may be left out altogether, which is how a getter is written.
    if (punct("("))
        parameters(decl);
    if (!needBody && (accept(";") || punct("}"))) {
        return decl;
    }
    // What follows `=>` is an expression, so `=> { a: 1 }` yields a struct literal and not a block
    // of statements. A declared function then ends its own statement, while one inside an
    // expression leaves that to the statement around it, as in `f((x) => x, 2)`.
    if (accept("=>")) {
        decl->arrow = expression();
        if (needBody)
            endStatement();
    } else if (punct("{")) {
        const Lexeme &open = advance();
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

// For `(a, b, [c = 3])` the positional list ends with three entries and `required` is 2, because
// only parameters outside a group move it. Named ones go to a list of their own and never count as
// positional.
void Parser::parameters(FuncDecl *decl)
{
    expect("(");
    bool optional = false, named = false;
    auto param = [&](bool isNamed, bool isOptional) {
        const Lexeme &at = peek();
        bool isThis = false;
        if (acceptKeyword("this")) {
            expect(".");
            isThis = true;
        }
        QString name = identifier("a parameter name");
        Param p;
        p.name = m_rt.syms.intern(name);
        // The default is parsed before the name is declared, so it can use the parameters to its
        // left but not itself. Only a named parameter may write `:` in place of `=`.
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
        // A trailing comma is accepted: the loop then finds ')' and ends.
        if (!accept(","))
            break;
    }
    expect(")");
}

StmtP Parser::enumDeclaration()
{
    const Lexeme &kw = advance();
    const Lexeme &nameTok = peek();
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
        // m_tokens[m_pos - 1] is the value identifier() has just consumed, so the message points
        // at the repeated value and not at what follows it.
        for (const QString &v : s->values)
            if (v == value)
                failAt(m_tokens[m_pos - 1], QStringLiteral("'%1' is already a value of %2").arg(value, name));
        s->values.push_back(value);
        if (!accept(","))
            break;
    }
    expect("}");
    // The values refer to nothing, so the name can be declared after them. Only a global will do,
    // since EnumStmt has a slot but no flag to say that it lies in a frame.
    Resolved r = declare(name, true, nameTok);
    if (r.kind != Resolved::Global)
        failAt(kw, QStringLiteral("An enum can only be declared at the top level of a script"));
    s->slot = r.slot;
    return s;
}

StmtP Parser::structDeclaration()
{
    const Lexeme &kw = advance();
    const Lexeme &nameTok = peek();
    QString name = identifier("a struct name");
    if (m_nesting <= 1)
        m_lastName = name;
    if (m_nesting <= 1)
        m_lastKind = QStringLiteral("struct");
    // Declared before the members are parsed, so that the struct's methods can refer to it by
    // name.
    Resolved r = declare(name, true, nameTok);
    if (r.kind != Resolved::Global)
        failAt(kw, QStringLiteral("A struct can only be declared at the top level of a script"));
    auto s = node<StructStmt>(pos(kw));
    s->name = name;
    s->slot = r.slot;
    const Lexeme &open = peek();
    expect("{");
    s->members = structBody(open);
    return s;
}

StmtP Parser::externalDeclaration()
{
    const Lexeme &kw = advance();
    if (m_nesting <= 1)
        m_lastKind = QStringLiteral("external");
    bool isClass = keyword("class");
    if (!isClass && !keyword("fun"))
        failAt(peek(), QStringLiteral("Expected 'fun' or 'class' after 'external'"));
    advance();
    const Lexeme &nameTok = peek();
    QString name = identifier();
    if (m_nesting <= 1)
        m_lastName = name;
    Resolved r = declare(name, true, nameTok);
    if (r.kind != Resolved::Global)
        failAt(kw, QStringLiteral("An external declaration only stands at the top level of a script"));
    // Functions and classes make the same kind of node: of the whole declaration only the name and
    // its slot are kept.
    auto s = node<ExternalFunStmt>(pos(kw));
    s->name = name;
    s->slot = r.slot;
    if (isClass) {
        // The members are those of the C++ binding; their list here documents them.
        const Lexeme &open = peek();
        expect("{");
        // The count starts at 1 for the brace just read. For `{ a { } }` it goes 1, 2, 1, 0, and
        // the advance() at the end of the loop also consumes the brace that brought it to 0.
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
        // The header is parsed for its syntax alone. Passing `scratch` keeps this FuncDecl out of
        // the script's list, and it is gone when the branch ends.
        FuncDecl scratch;
        function(name, pos(kw), false, false, nullptr, false, &scratch);
        endStatement();
    }
    return s;
}

StmtP Parser::classDeclaration()
{
    const Lexeme &kw = advance();
    const Lexeme &nameTok = peek();
    QString name = identifier("a class name");
    if (m_nesting <= 1)
        m_lastName = name;
    if (m_nesting <= 1)
        m_lastKind = QStringLiteral("class");
    chargeTree(sizeof(ClassDecl) + kNodeOverhead + textBytes(name));
    m_script->classes.push_back(std::make_unique<ClassDecl>());
    // The ClassStmt, the members' FuncDecls and expressions inside them keep plain pointers to the
    // class. It sits behind a unique_ptr, so the script's list may grow without moving it.
    ClassDecl *cls = m_script->classes.back().get();
    cls->name = name;
    cls->pos = pos(kw);
    // Declared before the members, so that methods and initialisers can name their own class.
    Resolved r = declare(name, true, nameTok);
    cls->globalSlot = r.slot;
    if (acceptKeyword("extends")) {
        cls->superName = identifier("a class name");
        chargeTree(textBytes(cls->superName));
        // The superclass is held as the global slot of its name, not as a ClassDecl. superExpr()
        // takes a slot below 0 to mean that the class extends nothing.
        cls->superSlot = m_rt.globalSlot(cls->superName);
    }
    auto memberScope = [&](FuncDecl &scope, bool hasThis) {
        scope.hasThis = hasThis;
        scope.owner = cls;
        scope.pos = pos(kw);
        // Slot 0 is set aside for `this`, the slot that fieldInitialiser() gives it.
        if (hasThis && scope.slotCount == 0)
            scope.slotCount = 1;
    };
    memberScope(cls->fieldInit, true);
    memberScope(cls->staticInit, false);
    const Lexeme &open = peek();
    expect("{");
    QSet<QString> names;
    auto claim = [&](const QString &n, const Lexeme &at, const char *kind) {
        // The prefix keeps a getter "gx" and a setter "sx" of one name apart, so they can stand
        // side by side, while fields and methods share "m" and exclude each other. Static and
        // instance members are claimed in the same set.
        QString key = QLatin1String(kind) + n;
        if (names.contains(key))
            failAt(at, QStringLiteral("'%1' is already declared in %2").arg(n, name));
        names.insert(key);
    };
    while (!accept("}")) {
        if (atEnd())
            failAt(open, QStringLiteral("This '{' is never closed"));
        // The order is fixed: `static` comes before `async`.
        bool isStatic = acceptKeyword("static");
        bool isAsync = acceptKeyword("async");
        const Lexeme &at = peek();
        if (keyword("var") || keyword("final") || keyword("const")) {
            bool isFinal = !advance().isKeyword("var");
            do {
                const Lexeme &fieldTok = peek();
                QString field = identifier("a field name");
                claim(field, fieldTok, "m");
                // a field's place in the list, with room for the list's growth
                chargeTree(2 * sizeof(ClassField));
                ClassField f;
                f.name = m_rt.syms.intern(field);
                f.isFinal = isFinal;
                // Values of static and instance fields are parsed in separate scopes, because only
                // fieldInit has a `this` for them to use.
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
            chargeTree(sizeof(FuncDecl) + kNodeOverhead);
            cls->functions.push_back(std::make_unique<FuncDecl>());
            // Set before function() parses the body, because superExpr() looks at it there to
            // decide whether `super(...)` is allowed.
            cls->functions.back()->isConstructor = true;
            cls->constructor = function(name, pos(at), false, true, cls, true, cls->functions.back().get());
            continue;
        }
        MemberKind kind = MemberKind::Method;
        // `get` and `set` open an accessor only when something other than punctuation follows,
        // which is then read as the member's name.
        if (keyword("get") && peek(1).kind != TokenKind::Punct) {
            advance();
            kind = MemberKind::Getter;
        } else if (keyword("set") && peek(1).kind != TokenKind::Punct) {
            advance();
            kind = MemberKind::Setter;
        } else {
            expectKeyword("fun");
        }
        const Lexeme &memberTok = peek();
        QString member = memberName();
        claim(member, memberTok, kind == MemberKind::Getter ? "g" : kind == MemberKind::Setter ? "s" : "m");
        Sym sym = m_rt.syms.intern(member);
        chargeTree(sizeof(FuncDecl) + kNodeOverhead + 2 * sizeof(std::pair<Sym, const FuncDecl *>));
        cls->functions.push_back(std::make_unique<FuncDecl>());
        FuncDecl *fn = cls->functions.back().get();
        fn->isStatic = isStatic;
        // function() would accept a parameter list here, so it has to be refused first, even an
        // empty `()`.
        if (kind == MemberKind::Getter && punct("("))
            failAt(peek(), QStringLiteral("A getter has no parameters"));
        function(member, pos(memberTok), isAsync, !isStatic, cls, true, fn);
        // `required` is tested too, so `set x([v])` is refused: it has one positional parameter
        // but none that must be given.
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

ExprP Parser::fieldInitialiser(FuncDecl &scope, const ClassDecl *cls)
{
    // Each initialiser gets a context of its own over the FuncDecl shared by all fields of its
    // kind. `this` is entered by hand at slot 0, the same place for every field, to match the
    // slotCount set in classDeclaration().
    FnCtx ctx;
    ctx.parent = m_fn;
    ctx.decl = &scope;
    ctx.cls = cls;
    ctx.blocks.emplace_back();
    if (scope.hasThis)
        ctx.blocks.back().names.push_back({m_words.add(u"this"), {0, true}});
    m_fn = &ctx;
    ExprP e;
    try {
        e = expression();
    } catch (...) {
        // ctx is about to go out of scope, so m_fn must not be left pointing at it when the parse
        // fails.
        m_fn = ctx.parent;
        throw;
    }
    m_fn = ctx.parent;
    return e;
}

} // namespace quorvel::dava::parsing
