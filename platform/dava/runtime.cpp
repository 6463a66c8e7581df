/*
 * Holds the shared state of one script interpreter and the operations its evaluator builds on:
 * interned names, globals, script loading, futures, errors, and turning values into text. Loading
 * a script resolves its path, looks its text up in memory, compiles it, declares its functions and
 * then runs the remaining statements. New names, globals, texts and lists are charged to one heap,
 * so the memory limit covers them. Failures leave as C++ exceptions of type Error, whose kind
 * tells script errors from limits and stops. A future keeps its outcome and a list of listeners,
 * and awaiting one hands control to a host hook until it settles.
 */
#include "platform/dava/runtime.h"

#include "platform/dava/nodes.h"
#include "platform/dava/parser.h"

#include <QDir>

#include <cmath>

namespace quorvel::dava {

// ---- symbols ----

Symbols::Symbols()
{
    // The same macro list produces the WellKnown enum, so the position of a name here equals its
    // S_ constant. Reordering one without the other would make built-in members resolve to the
    // wrong names.
    static const char *const names[] = {
#define DAVA_WK_STR(name) #name,
        DAVA_WELL_KNOWN(DAVA_WK_STR)
#undef DAVA_WK_STR
    };
    // A trailing "_" marks a name that clashes with C++: "construct_" is "construct",
    // and "empty_" is the empty name.
    for (const char *raw : names) {
        QString name = QString::fromLatin1(raw);
        if (name.endsWith(u'_'))
            name.chop(1);
        if (name == QLatin1String("empty"))
            name.clear();
        // insertSlot reads m_names and m_hashes at index s, so both must hold the new name before
        // it is called. No lookup happens here, which means the names in the list have to be
        // distinct.
        Sym s = Sym(m_names.size());
        m_names.push_back(name);
        m_utf8.push_back(name.toStdString());
        m_hashes.push_back(hashOf(name));
        insertSlot(s);
        m_byUtf8.emplace(m_utf8.back(), s);
    }
}

// Linear probing: start at the hash masked to the table size and step until the name or a free
// slot turns up. The loop ends because insertSlot keeps at least half of the table free. The
// stored hash is compared first, so texts are compared only when the hashes agree.
std::optional<Sym> Symbols::lookup(const QString &name, uint64_t hash) const
{
    if (m_slots.empty())
        return std::nullopt;
    size_t mask = m_slots.size() - 1;
    for (size_t k = size_t(hash) & mask;; k = (k + 1) & mask) {
        uint32_t at = m_slots[k];
        if (at == 0)
            return std::nullopt;
        if (m_hashes[at - 1] == hash && m_names[at - 1] == name)
            return Sym(at - 1);
    }
}

// Enters a symbol that is already in m_names and m_hashes. The table stores s + 1 because 0 marks
// a free slot, so symbol 0 is stored as 1.
void Symbols::insertSlot(Sym s)
{
    // Grows before the table is more than half full. With 1024 slots, the 512th name gives (512 +
    // 1) * 2 = 1026, so the table doubles to 2048. The size stays a power of two, which masking
    // with size - 1 depends on.
    if ((m_names.size() + 1) * 2 > m_slots.size()) {
        std::vector<uint32_t> old;
        old.swap(m_slots);
        m_slots.assign(std::max<size_t>(1024, old.size() * 2), 0);
        // A changed mask moves the home slot of a symbol, so each old entry is probed in again
        // from its stored hash. The new symbol is not among them; it is placed after this loop.
        for (uint32_t at : old)
            if (at != 0) {
                size_t mask = m_slots.size() - 1;
                for (size_t k = size_t(m_hashes[at - 1]) & mask;; k = (k + 1) & mask)
                    if (m_slots[k] == 0) {
                        m_slots[k] = at;
                        break;
                    }
            }
    }
    size_t mask = m_slots.size() - 1;
    for (size_t k = size_t(m_hashes[s]) & mask;; k = (k + 1) & mask)
        if (m_slots[k] == 0) {
            m_slots[k] = s + 1;
            return;
        }
}

// Returns the existing number for a known name and otherwise appends it, so equal names share one
// Sym and can be compared as integers. Numbers are indexes into the name lists and are not reused.
Sym Symbols::intern(const QString &name)
{
    uint64_t hash = hashOf(name);
    if (auto known = lookup(name, hash))
        return *known;
    // m_heap is still null while the constructor adds the well-known names, so those go uncharged.
    // Later names are charged by an estimate: 10 characters cost 10 * 5 + 256 = 306 bytes.
    if (m_heap)
        m_heap->chargeRaw(size_t(name.size()) * 5 + 256);
    Sym s = Sym(m_names.size());
    m_names.push_back(name);
    m_utf8.push_back(name.toStdString());
    m_hashes.push_back(hash);
    insertSlot(s);
    m_byUtf8.emplace(m_utf8.back(), s);
    return s;
}

// A shortcut for UTF-8 callers: a hit in m_byUtf8 avoids the conversion to QString. A miss goes
// through the other overload, which still finds a name that is already known, so both forms yield
// the same Sym.
Sym Symbols::intern(const std::string &utf8)
{
    auto it = m_byUtf8.find(utf8);
    if (it != m_byUtf8.end())
        return it->second;
    return intern(QString::fromStdString(utf8));
}

// Unlike intern, this adds nothing and charges nothing, so asking about an unknown name leaves the
// tables as they were.
std::optional<Sym> Symbols::find(const QString &name) const
{
    return lookup(name, hashOf(name));
}

// ---- runtime ----

Runtime::Runtime(Interpreter &o, QString r) : owner(o), root(std::move(r)), heap(Limits::kDefaultMemoryBytes)
{
    ownStop = std::make_shared<std::atomic<bool>>(false);
    stopFlag = ownStop.get();
    files.push_back(QString()); // file 0: no file
    // Must come before installCoreGlobals, so that names interned from there on are charged.
    syms.chargeTo(&heap);
    installCoreGlobals();
}

// Members are destroyed in reverse order of declaration, which would drop scripts before globals.
// Clearing the values here lets them go while the syntax trees that function values point into are
// still held.
Runtime::~Runtime()
{
    returnValue = Value();
    globals.clear();
    m_math = m_int = m_float = m_num = m_str = m_bool = m_list = m_future = Value();
}

// Finds or creates the slot of a global. A new one starts as undefined and not final. Slot numbers
// stay valid for the run, but adding a global can reallocate the vector, so keep the number rather
// than a reference to the Value.
int Runtime::globalSlot(const QString &name)
{
    auto it = globalIndex.constFind(name);
    if (it != globalIndex.constEnd())
        return it.value();
    // A global takes its value, its name and its place in the index for the rest of the
    // run (the lists with room to grow).
    heap.chargeRaw(2 * (sizeof(Value) + sizeof(QString) + 1) + Heap::kTextOverhead + 2 * size_t(name.size()) +
                   kGlobalIndexBytes);
    int slot = int(globals.size());
    globals.push_back(Value::undefined());
    globalNames.push_back(name);
    globalFinal.push_back(0);
    globalIndex.insert(name, slot);
    return slot;
}

// The id is the index in files. The search starts at 1 because entry 0 stands for no file, which
// makeError relies on.
int Runtime::fileId(const QString &name)
{
    for (size_t k = 1; k < files.size(); ++k)
        if (files[k] == name)
            return int(k);
    files.push_back(name);
    return int(files.size() - 1);
}

// An absolute path is used as it is; a relative one is joined to the folder of the importing
// script, or to root when from has no slash. For example, "../util" imported from "/lib/a/main" is
// joined to "/lib/a/../util" and becomes "/lib/util". Equal files thus get one spelling, which
// matters because sources and loadState are keyed by this text.
QString Runtime::resolveImport(const QString &from, const QString &path) const
{
    QString joined;
    if (path.startsWith(u'/'))
        joined = path;
    else {
        int slash = from.lastIndexOf(u'/');
        joined = (slash >= 0 ? from.left(slash + 1) : root + u'/') + path;
    }
    // Normalise "." and ".." without touching any file system.
    QStringList out;
    for (const QString &seg : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            // A ".." with nothing left to remove is dropped, so "/../x" becomes "/x".
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.push_back(seg);
    }
    return u'/' + out.join(u'/');
}

std::shared_ptr<Script> Runtime::compile(const QString &name, const QString &text)
{
    ParseOutput parsed;
    try {
        parsed = parseScript(*this, text, name, false);
    } catch (const Error &e) {
        // A limit error without a position says nothing about where it arose, so it is replaced by
        // one naming the script and its size. Errors that carry a position pass through unchanged.
        if (e.kind() != Error::Kind::Limit || e.hasPosition())
            throw;
        throw Error(Error::Kind::Limit,
                    QStringLiteral("Out of memory: compiling a script of %1 characters would take more than %2 MiB")
                        .arg(text.size())
                        .arg(heap.limit() >> 20),
                    0, 0, name);
    }
    // Only the first syntax error is reported, even when the parser collected several.
    if (!parsed.errors.empty()) {
        const SyntaxError &e = parsed.errors.front();
        throw Error(Error::Kind::Syntax, e.message, e.line, e.column, name);
    }
    // Keeps the syntax tree for the life of the runtime, since functions made from it hold
    // pointers to its declarations after the script has finished.
    scripts.push_back(parsed.script);
    return parsed.script;
}

// Runs a script at most once. An unknown name throws before loadState is touched, so the host can
// still add the source and try again.
void Runtime::runSource(const QString &name)
{
    auto it = sources.find(name);
    if (it == sources.end())
        throw Error(Error::Kind::Runtime, QStringLiteral("No script named %1").arg(name));
    int state = loadState.value(name);
    if (state != 0)
        return; // already run, or being run (an import cycle)
    // Marked before compiling and running, so that an import leading back to this script returns
    // at once instead of recursing.
    loadState.insert(name, 1);
    try {
        std::shared_ptr<Script> script = compile(name, it->second);
        // frameValue holds the frame for the whole run; frame is just a plain pointer into it.
        Value frameValue(newFrame(&script->top, Value()));
        Frame *frame = frameValue.as<Frame>();
        // Functions are visible to the whole script before its first statement runs.
        for (const StmtP &s : script->top.body)
            if (auto *f = dynamic_cast<const FunStmt *>(s.get()))
                f->exec(*this, frame);
        for (const StmtP &s : script->top.body) {
            if (dynamic_cast<const FunStmt *>(s.get()))
                continue;
            s->exec(*this, frame);
        }
    } catch (...) {
        // A failed script is marked as loaded too, so a later import returns without running it
        // again. The error itself reaches the first caller.
        loadState.insert(name, 2);
        throw;
    }
    loadState.insert(name, 2);
}

void Runtime::stopped(const Pos &pos)
{
    throw makeError(Error::Kind::Stopped, pos, QStringLiteral("The script was stopped"));
}

void Runtime::tooManySteps(const Pos &pos)
{
    throw makeError(Error::Kind::Limit, pos,
                    QStringLiteral("The script ran for more than %1 steps").arg(limits.maxSteps));
}

// Takes back the increment made by enterCall, since the call is not entered. The restored depth
// then tells the two causes apart: with a limit of 400, the 401st call comes back to 400 and gets
// the nesting message, while a lower depth means the stack size was exceeded.
void Runtime::callTooDeep(const Pos &pos)
{
    --depth;
    if (depth >= limits.maxCallDepth)
        failLimit(pos, QStringLiteral("Too deep recursion: more than %1 nested calls").arg(limits.maxCallDepth));
    failLimit(pos, QStringLiteral("Too deep recursion: the interpreter's stack is full"));
}

Error Runtime::makeError(Error::Kind kind, const Pos &pos, const QString &message) const
{
    return Error(kind, message, pos.line, pos.column, pos.file > 0 ? fileName(pos.file) : QString());
}

void Runtime::fail(const Pos &pos, const QString &message)
{
    throw makeError(Error::Kind::Runtime, pos, message);
}

void Runtime::failLimit(const Pos &pos, const QString &message)
{
    throw makeError(Error::Kind::Limit, pos, message);
}

// ---- values ----

Value Runtime::str(QString s)
{
    // The size is measured before the text is moved away and uses the capacity, which can exceed
    // the length. Room is secured before the allocation, so a refusal leaves no object behind.
    size_t bytes = sizeof(StrObj) + Heap::kAllocOverhead +
        (s.isEmpty() ? 0 : Heap::kTextOverhead + size_t(std::max(s.size(), s.capacity())) * 2);
    heap.ensureRoom(bytes);
    auto *o = new StrObj(std::move(s));
    heap.adopt(o, bytes);
    return Value(o);
}

Value Runtime::list(std::vector<Value> items)
{
    // Read the capacity before the move below, which takes the storage out of items.
    size_t bytes = items.capacity() * sizeof(Value) + (items.capacity() ? Heap::kAllocOverhead : 0);
    heap.ensureRoom(bytes + sizeof(ListObj));
    auto *l = heap.make<ListObj>();
    Value v(l);
    l->items = std::move(items);
    heap.charge(l, (long long)bytes);
    return v;
}

Value Runtime::newStruct()
{
    return Value(heap.makeStruct());
}

Value Runtime::native(const QString &name, NativeFn fn)
{
    return Value(heap.make<NativeObj>(name, std::move(fn)));
}

Value Runtime::newFuture()
{
    return Value(heap.make<FutureObj>());
}

// Settles a pending future and runs its listeners; a call on a settled one does nothing, so the
// first outcome stands.
void Runtime::completeFuture(FutureObj *f, Value v)
{
    if (f->state != FutureObj::State::Pending)
        return;
    Value keep(f);
    if (v.is(OKind::Future)) {
        // a future completed with a future follows it
        FutureObj *inner = v.as<FutureObj>();
        // The outer future stays pending until the inner one settles, then takes over its result
        // or its failure with the original error position. If the inner one has already settled,
        // listen runs this at once. The captured keep holds the outer future in the meantime.
        listen(inner, [this, keep](FutureObj *done) {
            FutureObj *outer = keep.as<FutureObj>();
            if (done->state == FutureObj::State::Done)
                completeFuture(outer, done->result);
            else {
                outer->state = FutureObj::State::Failed;
                outer->result = done->result;
                outer->interpreterError = done->interpreterError;
                outer->errorFile = done->errorFile;
                outer->errorLine = done->errorLine;
                outer->errorColumn = done->errorColumn;
                auto listeners = std::move(outer->listeners);
                for (auto &l : listeners)
                    l(outer);
            }
        });
        return;
    }
    f->state = FutureObj::State::Done;
    f->result = std::move(v);
    // State and result are set before the listeners run because they read them. The list is moved
    // out first, so a listener that calls listen on this future is answered directly and does not
    // disturb the loop.
    auto listeners = std::move(f->listeners);
    for (auto &l : listeners)
        l(f);
}

void Runtime::failFuture(FutureObj *f, const Error &e)
{
    if (f->state != FutureObj::State::Pending)
        return;
    Value keep(f);
    f->state = FutureObj::State::Failed;
    f->interpreterError = e.isInterpreterError();
    // An interpreter error is kept as its message text, a value thrown by the script as that
    // value. The interpreterError flag tells awaitValue which of the two to raise again.
    f->result = e.isInterpreterError() ? str(e.message()) : e.thrownValue();
    f->errorFile = e.file();
    f->errorLine = e.line();
    f->errorColumn = e.column();
    auto listeners = std::move(f->listeners);
    for (auto &l : listeners)
        l(f);
}

// Calls fn immediately when the future has settled, otherwise stores it to run in order of
// registration. Callers must be ready for fn to run before listen returns.
void Runtime::listen(FutureObj *f, std::function<void(FutureObj *)> fn)
{
    if (f->state != FutureObj::State::Pending)
        fn(f);
    else
        f->listeners.push_back(std::move(fn));
}

// A value that is not a future is returned as it is, so awaiting a plain value costs nothing.
Value Runtime::awaitValue(const Value &v, const Pos &pos)
{
    if (!v.is(OKind::Future))
        return v;
    Value keep = v;
    FutureObj *f = v.as<FutureObj>();
    if (f->state == FutureObj::State::Pending) {
        if (!awaitHook)
            fail(pos, QStringLiteral("Awaited a future that can never complete here"));
        // The condition also turns true on a stop, so the host's loop can end although the future
        // is still pending.
        awaitHook([&] { return f->state != FutureObj::State::Pending || stopFlag->load(); });
        // Checked before the pending test, so a stop is reported as a stop and not as a future
        // that did not complete.
        tick(pos);
        if (f->state == FutureObj::State::Pending)
            fail(pos, QStringLiteral("Awaited a future that did not complete"));
    }
    if (f->state == FutureObj::State::Done)
        return f->result;
    // The failure is raised with the position stored in the future, not with that of the await, so
    // the message points to where things went wrong.
    if (f->interpreterError)
        throw Error(Error::Kind::Runtime, f->result.is(OKind::Str) ? f->result.as<StrObj>()->s : QString(),
                    f->errorLine, f->errorColumn, f->errorFile);
    throw Error::thrown(f->result, textOf(f->result), f->errorLine, f->errorColumn, f->errorFile);
}

// Builds the struct that describes an error to a script. Lines and columns count from 1, so 0
// means unknown and leaves the member without a number, as an empty file name leaves it without a
// text.
Value Runtime::makeErrorStruct(const Error &e)
{
    Value s = newStruct();
    auto *o = s.as<StructObj>();
    o->declName = QStringLiteral("Error");
    o->members.set(S_message, str(e.message()));
    o->members.set(S_file, e.file().isEmpty() ? Value() : str(e.file()));
    o->members.set(S_line, e.line() > 0 ? Value::integer(e.line()) : Value());
    o->members.set(S_column, e.column() > 0 ? Value::integer(e.column()) : Value());
    return s;
}

QString Runtime::typeName(const Value &v)
{
    // The host's rule goes first and can rename even built-in types; an empty optional falls
    // through to the names below.
    if (typeNameRule) {
        if (auto named = typeNameRule(v))
            return *named;
    }
    switch (v.type) {
    case VType::Undefined:
    case VType::Null:
        return QStringLiteral("null");
    case VType::Bool:
        return QStringLiteral("bool");
    case VType::Int:
        return QStringLiteral("int");
    case VType::Real:
        return QStringLiteral("float");
    case VType::Object:
        break;
    }
    switch (v.o->kind) {
    case OKind::Str:
        return QStringLiteral("str");
    case OKind::List:
        return QStringLiteral("List");
    case OKind::Struct:
        return QStringLiteral("struct");
    case OKind::Function:
    case OKind::Native:
    case OKind::BoundMethod:
        return QStringLiteral("function");
    case OKind::Class:
        return QStringLiteral("class");
    case OKind::Instance:
        return v.as<InstanceObj>()->klass()->name;
    case OKind::Enum:
        return QStringLiteral("enum");
    case OKind::EnumValue:
        return v.as<EnumValueObj>()->owner->name;
    case OKind::Future:
        return QStringLiteral("Future");
    case OKind::External:
        return v.as<ExternalObj>()->binding->name;
    case OKind::MapEntry:
        return QStringLiteral("MapEntry");
    case OKind::Frame:
        return QStringLiteral("frame");
    case OKind::TypeObject:
        return QStringLiteral("type");
    }
    return QStringLiteral("value");
}

QString numberText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole numbers below 1e15 keep one decimal, so 3.0 prints as "3.0" and can be told from the
    // integer 3. Larger ones take the general path, where 1e15 gives "1e+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(d, 'f', 1);
    // 17 significant digits suffice for any double, so this is the fallback. The loop stops at the
    // first precision that reads back exactly: 0.1 needs 1 digit, while 0.1 + 0.2 needs all 17.
    QString s = QString::number(d, 'g', 17);
    // the shortest text that reads back as the same number
    for (int p = 1; p <= 17; ++p) {
        QString t = QString::number(d, 'g', p);
        if (t.toDouble() == d) {
            s = t;
            break;
        }
    }
    return s;
}

QString Runtime::textOf(const Value &v, int depth)
{
    // Ends the recursion for a list or struct that contains itself, which would otherwise exhaust
    // the C++ stack.
    if (depth > 32)
        return QStringLiteral("…");
    switch (v.type) {
    case VType::Undefined:
    case VType::Null:
        return QStringLiteral("null");
    case VType::Bool:
        return v.b ? QStringLiteral("true") : QStringLiteral("false");
    case VType::Int:
        return QString::number(v.i);
    case VType::Real:
        return numberText(v.d);
    case VType::Object:
        break;
    }
    switch (v.o->kind) {
    case OKind::Str:
        return v.as<StrObj>()->s;
    case OKind::List: {
        QString out = QStringLiteral("[");
        bool first = true;
        for (const Value &item : v.as<ListObj>()->items) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += textOf(item, depth + 1);
        }
        return out + u']';
    }
    case OKind::Struct: {
        QString out = QStringLiteral("{");
        bool first = true;
        // full() converts a struct still backed by JSON data first, so its members are there to
        // list. Script functions are left out, and since first changes only after that test, a
        // skipped one leaves no stray comma.
        for (const auto &[key, value] : full(v.as<StructObj>())->members.items()) {
            if (value.is(OKind::Function))
                continue;
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += syms.name(key) + QStringLiteral(": ") + textOf(value, depth + 1);
        }
        return out + u'}';
    }
    case OKind::Function: {
        const QString &n = v.as<FunctionObj>()->decl->name;
        return n.isEmpty() ? QStringLiteral("function") : QStringLiteral("function %1").arg(n);
    }
    case OKind::Native:
        return QStringLiteral("function %1").arg(v.as<NativeObj>()->name);
    case OKind::BoundMethod:
        return QStringLiteral("function %1").arg(syms.name(v.as<BoundMethodObj>()->name));
    case OKind::Class:
        return QStringLiteral("class %1").arg(v.as<ClassObj>()->name);
    case OKind::Instance:
        return QStringLiteral("instance of %1").arg(v.as<InstanceObj>()->klass()->name);
    case OKind::Enum:
        return QStringLiteral("enum %1").arg(v.as<EnumObj>()->name);
    case OKind::EnumValue:
        return v.as<EnumValueObj>()->owner->name + u'.' + v.as<EnumValueObj>()->name;
    case OKind::Future:
        return QStringLiteral("Future");
    case OKind::External:
        return QStringLiteral("instance of %1").arg(v.as<ExternalObj>()->binding->name);
    case OKind::MapEntry: {
        auto *e = v.as<MapEntryObj>();
        return QStringLiteral("MapEntry(%1: %2)").arg(textOf(e->key, depth + 1), textOf(e->value, depth + 1));
    }
    case OKind::Frame:
        return QStringLiteral("frame");
    case OKind::TypeObject:
        return v.as<TypeObject>()->name;
    }
    return QString();
}

bool Runtime::equals(const Value &a, const Value &b) const
{
    // Two integers are compared exactly, other number pairs as doubles, so 1 equals 1.0. The
    // separate path matters for large values: 9007199254740993 and 9007199254740992 differ as
    // integers but are the same double.
    if (a.type == VType::Int && b.type == VType::Int)
        return a.i == b.i;
    if (a.isNumber() && b.isNumber())
        return a.asReal() == b.asReal();
    if (a.type != b.type) {
        // Null and undefined count as equal; other values of different types do not, so true is
        // not equal to 1.
        return (a.type == VType::Null || a.type == VType::Undefined) &&
            (b.type == VType::Null || b.type == VType::Undefined);
    }
    switch (a.type) {
    case VType::Undefined:
    case VType::Null:
        return true;
    case VType::Bool:
        return a.b == b.b;
    case VType::Object:
        break;
    default:
        return false;
    }
    // Objects are equal when they are the same object. Texts also compare by content and map
    // entries by key and value, but two separate lists with equal items are different.
    if (a.o == b.o)
        return true;
    if (a.o->kind == OKind::Str && b.o->kind == OKind::Str)
        return a.as<StrObj>()->s == b.as<StrObj>()->s;
    if (a.o->kind == OKind::MapEntry && b.o->kind == OKind::MapEntry)
        return equals(a.as<MapEntryObj>()->key, b.as<MapEntryObj>()->key) &&
            equals(a.as<MapEntryObj>()->value, b.as<MapEntryObj>()->value);
    return false;
}

void Runtime::notBool(const Value &v, const Pos &pos)
{
    fail(pos, QStringLiteral("Expected true or false but got %1").arg(typeName(v)));
}

// Interns the text on first use and stores the symbol in the text object, so repeated indexing
// with the same object skips hashing. This holds as long as the text does not change once hasSym
// is set.
Sym Runtime::keyOf(const Value &key, const Pos &pos)
{
    if (key.is(OKind::Str)) {
        auto *t = key.as<StrObj>();
        if (!t->hasSym) {
            t->sym = syms.intern(t->s);
            t->hasSym = true;
        }
        return t->sym;
    }
    fail(pos, QStringLiteral("A struct's keys are texts, not %1").arg(typeName(key)));
}

} // namespace quorvel::dava
