// The Dava parser's run over a text's tokens, and the names and scopes it resolves.

#include "platform/dava/parser_internal.h"

#include <algorithm>

namespace quorvel::dava {

namespace parsing {

// Sets up the token lists and a top-level scope, then parses statement after statement until the
// end-of-file token. A fault leaves out.script null but keeps the declarations gathered before it.
ParseOutput Parser::run()
{
    ParseOutput out;
    Lexed lex = dava::lex(m_source, m_words, &m_rt.heap);
    // Kept in a member so that parseScript can give the charge back even when parsing throws.
    m_tokenCharge = lex.charged;
    // An outline needs two lists: m_tokens without comments for the grammar, and m_all with them
    // for the tokens of the declarations.
    if (m_outline) {
        m_tokens.reserve(lex.lexemes.size());
        for (const Lexeme &t : lex.lexemes)
            if (t.kind != TokenKind::Comment)
                m_tokens.push_back(t);
        m_all = std::move(lex.lexemes);
    } else {
        // only the outline needs the comments: the tokens move over without copies
        lex.lexemes.erase(std::remove_if(lex.lexemes.begin(), lex.lexemes.end(),
                                         [](const Lexeme &t) { return t.kind == TokenKind::Comment; }),
                          lex.lexemes.end());
        m_tokens = std::move(lex.lexemes);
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
    // This one block is what atGlobalLevel() counts: while it is the sole block, declare() makes
    // globals; a nested block makes locals.
    top.blocks.emplace_back();
    m_fn = &top;
    size_t allIndex = 0;
    try {
        while (!atEnd()) {
            const Lexeme &first = peek();
            Declaration d;
            d.offset = first.offset;
            d.line = first.line;
            StmtP stmt = topLevelStatement(d);
            if (!m_outline) {
                script->top.body.push_back(std::move(stmt));
                continue;
            }
            // m_pos is already past the statement, so its last token is one back. For `var a = 1;`
            // at offset 0, the `;` at offset 9 gives end 10, and a comment after it stays out.
            const Lexeme &lastTok = m_tokens[m_pos - 1];
            int end = lastTok.offset + lastTok.length;
            d.length = end - d.offset;
            d.text = m_source.mid(d.offset, d.length);
            // Comments between two declarations belong to neither. allIndex moves forward only, so
            // the whole text is walked once.
            while (allIndex < m_all.size() && m_all[allIndex].offset < d.offset)
                ++allIndex;
            while (allIndex < m_all.size() && m_all[allIndex].kind != TokenKind::EndOfFile &&
                   m_all[allIndex].offset < end)
                d.tokens.push_back(tokenOf(m_all[allIndex++]));
            out.declarations.push_back(std::move(d));
            script->top.body.push_back(std::move(stmt));
        }
        // The tokens before a lexer fault may parse without trouble, so the fault is raised here
        // to keep the script from being returned.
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

// Declares a name in the current block: a global at the top level of a script.
Resolved Parser::declare(const QString &name, bool isFinal, const Lexeme &at)
{
    const int word = m_words.add(name);
    if (atGlobalLevel()) {
        if (m_topDeclared.size() <= size_t(word))
            m_topDeclared.resize(m_words.size());
        // Duplicates are tracked apart from the runtime's slots, because resolve() also asks for a
        // slot when a name is merely used.
        if (m_topDeclared[size_t(word)])
            failAt(at, QStringLiteral("'%1' is already declared").arg(name));
        m_topDeclared[size_t(word)] = true;
        Resolved r;
        r.kind = Resolved::Global;
        r.slot = m_rt.globalSlot(name);
        r.isFinal = isFinal;
        return r;
    }
    int slot = declareLocal(word, isFinal, at);
    Resolved r;
    r.kind = Resolved::Local;
    r.slot = slot;
    r.isFinal = isFinal;
    return r;
}

int Parser::declareLocal(const QString &name, bool isFinal, const Lexeme &at)
{
    return declareLocal(m_words.add(name), isFinal, at);
}

int Parser::declareLocal(int word, bool isFinal, const Lexeme &at)
{
    // Only the innermost block is searched, so a name may shadow one of an outer block.
    BlockScope &b = m_fn->blocks.back();
    for (const auto &entry : b.names)
        if (entry.first == word)
            failAt(at, QStringLiteral("'%1' is already declared in this scope").arg(m_words[word].text));
    // Slots are numbered per function, not per block: with slotCount at 3, the new name gets slot
    // 3 and the count becomes 4.
    int slot = m_fn->decl->slotCount++;
    b.names.push_back({word, {slot, isFinal}});
    return slot;
}

Resolved Parser::resolve(const QString &name)
{
    return resolve(m_words.add(name));
}

// Names are told apart by their place in the word list.
Resolved Parser::resolve(int word)
{
    // Hops count function contexts, not blocks: a local of the directly enclosing function is 1
    // hop away, however deep its block.
    int hops = 0;
    for (FnCtx *f = m_fn; f; f = f->parent, ++hops) {
        size_t blocks = f->blocks.size();
        for (size_t b = blocks; b-- > 0;) {
            if (f->topLevel && b == 0)
                break; // the outermost block of a script holds globals
            for (const auto &entry : f->blocks[b].names)
                if (entry.first == word) {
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
    // This walk starts after no local was found in any context, so a local outside the class still
    // wins over a member.
    for (FnCtx *f = m_fn; f; f = f->parent, ++hops) {
        if (f->cls) {
            Resolved r;
            r.kind = Resolved::Implicit;
            r.cls = f->cls;
            r.thisHops = f->decl->hasThis ? hops : -1;
            // The global slot goes along with the class, since the choice between member and
            // global is not made here.
            r.slot = m_rt.globalSlot(m_words[word].text);
            return r;
        }
    }
    // An unknown name is no fault here: it becomes a global, which lets code use a global declared
    // further down.
    Resolved r;
    r.kind = Resolved::Global;
    r.slot = m_rt.globalSlot(m_words[word].text);
    return r;
}

ExprP Parser::nameExpr(const QString &name, const Pos &p)
{
    return nameExpr(m_words.add(name), p);
}

ExprP Parser::nameExpr(int word, const Pos &p)
{
    Resolved r = resolve(word);
    Sym sym = symOf(word);
    if (r.kind == Resolved::Local) {
        NodeP<LocalExpr> e = r.hops == 0 ? NodeP<LocalExpr>(node<OwnLocalExpr>(p)) : node<LocalExpr>(p);
        e->hops = r.hops;
        e->slot = r.slot;
        e->name = sym;
        m_lastFinal = r.isFinal;
        return e;
    }
    // Cleared for members and globals, so that a final local resolved earlier leaves no stale
    // answer.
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

// A token with its text, for the outline.
Token Parser::tokenOf(const Lexeme &l) const
{
    Token t;
    t.kind = l.kind;
    t.offset = l.offset;
    t.line = l.line;
    t.column = l.column;
    // A negative word means the token is not in the word list, so its text is cut from the source.
    t.text = l.word >= 0 ? m_words[l.word].text : m_source.mid(l.offset, l.length);
    return t;
}

// The tokens go with the parser; a failed parse leaves no tree behind either.
void Parser::releaseCharges(bool treeKept)
{
    // Node charges stay on the heap when the script lives on. Zeroing both counts makes a second
    // call credit nothing.
    m_rt.heap.creditRaw(m_tokenCharge + (treeKept ? 0 : m_nodeCharge));
    m_tokenCharge = m_nodeCharge = 0;
}

} // namespace parsing

ParseOutput parseScript(Runtime &rt, const QString &source, const QString &name, bool outline)
{
    parsing::Parser parser(rt, source, name, outline);
    ParseOutput out;
    try {
        out = parser.run();
    } catch (...) {
        // run() turns a ParseFault into an error entry, so what arrives here is some other
        // exception; no tree survives it.
        parser.releaseCharges(false);
        throw;
    }
    parser.releaseCharges(out.script != nullptr);
    return out;
}

} // namespace quorvel::dava
