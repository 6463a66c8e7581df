#pragma once

// The private state of one interpreter and the operations the evaluator shares.

#include "platform/dava/ast.h"
#include "platform/dava/error.h"
#include "platform/dava/value.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel::dava {

class Interpreter;

// Names the core library knows, interned first so their numbers are fixed.
// clang-format off
#define DAVA_WELL_KNOWN(X) \
    X(empty_) X(length) X(add) X(addAll) X(removeAt) X(removeLast) X(remove) X(insert) \
    X(indexOf) X(lastIndexOf) X(contains) X(map) X(where) X(any) X(every) X(fold) X(reduce) \
    X(forEach) X(sort) X(join) X(sublist) X(first) X(last) X(isEmpty) X(isNotEmpty) X(reversed) \
    X(clear) X(toList) X(keys) X(values) X(entries) X(containsKey) X(key) X(value) X(substring) \
    X(startsWith) X(endsWith) X(split) X(trim) X(trimLeft) X(trimRight) X(toLowerCase) \
    X(toUpperCase) X(replaceAll) X(replaceFirst) X(padLeft) X(padRight) X(codeUnitAt) X(round) \
    X(floor) X(ceil) X(toStringAsFixed) X(abs) X(toInt) X(toDouble) X(isNaN) X(isFinite) \
    X(toString) X(clamp) X(compareTo) X(then) X(name) X(index) X(message) X(line) X(column) \
    X(file) X(parse) X(tryParse) X(wait) X(filled) X(generate) X(log) X(log10) X(pow) X(sqrt) \
    X(exp) X(min) X(max) X(sin) X(cos) X(tan) X(atan) X(atan2) X(pi) X(e) X(infinity) X(nan) \
    X(sign) X(truncate) X(isInteger) X(catchError) X(error) X(ln2) X(ln10) X(whenComplete) \
    X(hasAll) X(sum) X(update) X(putIfAbsent) X(expand) X(take) X(skip) X(lastWhere) \
    X(firstWhere) X(indexWhere) X(toStringAsPrecision) X(offline) X(construct_) \
    X(isNegative) X(asin) X(acos) X(floorDivide) X(runtimeType) X(setAll) X(fillRange) X(count) \
    X(trimmed) X(string) X(input) X(lines) X(codeUnits) X(fromCharCode) X(remainder)
// clang-format on

enum WellKnown : Sym {
#define DAVA_WK_ENUM(name) S_##name,
    DAVA_WELL_KNOWN(DAVA_WK_ENUM)
#undef DAVA_WK_ENUM
        S_count_
};

class Symbols
{
public:
    Symbols();
    // Every name added from now on is charged to the heap: names are never freed.
    void chargeTo(Heap *heap) { m_heap = heap; }
    Sym intern(const QString &name);
    Sym intern(const std::string &utf8);
    const QString &name(Sym s) const { return m_names[s]; }
    const std::string &utf8(Sym s) const { return m_utf8[s]; }
    std::optional<Sym> find(const QString &name) const;

private:
    static uint64_t hashOf(const QString &s)
    {
        uint64_t h = 1469598103934665603ull; // FNV-1a: fast on the short names scripts use
        for (QChar c : s)
            h = (h ^ c.unicode()) * 1099511628211ull;
        return h;
    }
    std::optional<Sym> lookup(const QString &name, uint64_t hash) const;
    void insertSlot(Sym s);
    // open addressing over Sym + 1 (0 is free), a power of two long
    std::vector<uint32_t> m_slots;
    std::vector<uint64_t> m_hashes; // by Sym
    std::unordered_map<std::string, Sym> m_byUtf8;
    std::vector<QString> m_names;
    std::vector<std::string> m_utf8;
    Heap *m_heap = nullptr;
};

struct ExternalClassBinding
{
    QString name;
    // Makes the C++ object from the constructor's arguments.
    std::function<std::shared_ptr<ExternalData>(Interpreter &, CallArgs &)> construct;
    // A member of an object: a value for a getter, a native function for a method.
    // Unknown members throw the interpreter's undefined-member error.
    std::function<Value(Interpreter &, const Value &self, const QString &member)> member;
};

// The sandbox's limits; memory is limited by the heap (Interpreter::setMemoryLimit).
struct Limits
{
    static constexpr size_t kDefaultMemoryBytes = 512u << 20;
    int maxCallDepth = 400;
    size_t maxStackBytes = 6u << 20;
    uint64_t maxSteps = 0; // 0: no limit
    int maxNesting = 600; // of brackets, blocks and operands in source text
};

class Runtime
{
public:
    Runtime(Interpreter &owner, QString root);
    ~Runtime();

    Interpreter &owner;
    QString root;
    Heap heap;
    Symbols syms;
    Limits limits;

    // globals
    std::vector<Value> globals;
    std::vector<QString> globalNames;
    std::vector<uint8_t> globalFinal;
    QHash<QString, int> globalIndex;
    int globalSlot(const QString &name);
    // What one entry of the index of globals takes (its node and its share of the table).
    static constexpr size_t kGlobalIndexBytes = 64;

    // sources and scripts
    std::map<QString, QString> sources;
    QHash<QString, int> loadState; // 1 loading, 2 loaded
    std::vector<QString> files;
    std::vector<std::shared_ptr<Script>> scripts;
    int fileId(const QString &name);
    const QString &fileName(int id) const { return files[size_t(id)]; }
    QString resolveImport(const QString &from, const QString &path) const;
    void runSource(const QString &name);
    std::shared_ptr<Script> compile(const QString &name, const QString &text);

    // host bindings
    QHash<QString, NativeFn> externalFunctions;
    QHash<QString, std::shared_ptr<ExternalClassBinding>> externalClasses;
    std::function<std::optional<QString>(const Value &)> typeNameRule;
    std::function<void(const std::function<bool()> &)> awaitHook;

    // sandbox
    std::atomic<bool> *stopFlag = nullptr;
    std::shared_ptr<std::atomic<bool>> ownStop;
    uint64_t steps = 0;
    int depth = 0;
    const char *stackBase = nullptr;
    void tick(const Pos &pos)
    {
        if (stopFlag->load(std::memory_order_relaxed))
            stopped(pos);
        if (limits.maxSteps && ++steps > limits.maxSteps)
            tooManySteps(pos);
    }
    // Built-ins that walk user data call this for each item: every few thousand items it
    // looks at the stop flag, so a stop does not wait for a long sort or join to end.
    void pollStop(size_t item, const Pos &pos)
    {
        if ((item & 0xfff) == 0 && stopFlag->load(std::memory_order_relaxed))
            stopped(pos);
    }
    [[noreturn]] void stopped(const Pos &pos);
    [[noreturn]] void tooManySteps(const Pos &pos);
    void enterCall(const Pos &pos)
    {
        char here;
        if (++depth > limits.maxCallDepth ||
            (stackBase && size_t(stackBase > &here ? stackBase - &here : &here - stackBase) > limits.maxStackBytes))
            callTooDeep(pos);
        tick(pos);
    }
    [[noreturn]] void callTooDeep(const Pos &pos);
    void leaveCall() { --depth; }

    // `return` hands its value over here
    Value returnValue;

    // errors
    [[noreturn]] void fail(const Pos &pos, const QString &message);
    [[noreturn]] void failLimit(const Pos &pos, const QString &message);
    Error makeError(Error::Kind kind, const Pos &pos, const QString &message) const;

    // values
    Value str(QString s);
    Value list(std::vector<Value> items = {});
    Value newStruct();
    Value mapEntry(Value k, Value v) { return Value(heap.make<MapEntryObj>(std::move(k), std::move(v))); }
    Value native(const QString &name, NativeFn fn);
    Value newFuture();
    void completeFuture(FutureObj *f, Value v);
    void failFuture(FutureObj *f, const Error &e);
    void listen(FutureObj *f, std::function<void(FutureObj *)> fn);
    Value awaitValue(const Value &v, const Pos &pos);
    Value makeErrorStruct(const Error &e);

    QString typeName(const Value &v);
    QString textOf(const Value &v, int depth = 0);
    bool equals(const Value &a, const Value &b) const;
    bool truth(const Value &v, const Pos &pos)
    {
        if (v.type == VType::Bool)
            return v.b;
        notBool(v, pos);
    }
    [[noreturn]] void notBool(const Value &v, const Pos &pos);
    Sym keyOf(const Value &key, const Pos &pos);
    QString describe(const Value &v) { return typeName(v); }

    // members and calls
    Value getMember(const Value &obj, Sym name, const Pos &pos);
    void setMember(const Value &obj, Sym name, Value v, const Pos &pos);
    Value getIndex(const Value &obj, const Value &index, const Pos &pos);
    void setIndex(const Value &obj, const Value &index, Value v, const Pos &pos);
    Value callValue(const Value &callee, CallArgs &args, const Pos &pos);
    Value callMethod(const Value &obj, Sym name, CallArgs &args, const Pos &pos);
    Value callFunction(const FunctionObj *fn, CallArgs &args, const Value &self, const Pos &pos);
    // A call the host makes with values it has (takesPositional holds): each moves into its slot.
    Value callPositional(const FunctionObj *fn, Value *args, size_t n, const Pos &pos);
    Value runBody(const FuncDecl *decl, Frame *frame)
    {
        if (decl->arrow && !decl->isAsync)
            return decl->arrow->eval(*this, frame);
        return runStatements(decl, frame);
    }
    Value runStatements(const FuncDecl *decl, Frame *frame);
    Frame *newFrame(const FuncDecl *decl, const Value &captured);
    void bindArgs(const FuncDecl *decl, Frame *frame, CallArgs &args, const Pos &pos);
    Value instantiate(ClassObj *cls, CallArgs &args, const Pos &pos);
    void initFields(ClassObj *cls, const Value &self, const Pos &pos);
    void runConstructor(ClassObj *cls, const Value &self, CallArgs &args, const Pos &pos);
    const FuncDecl *findMethod(ClassObj *cls, Sym name, MemberKind kind, ClassObj **where = nullptr);
    Value findStatic(ClassObj *cls, Sym name, bool *found);
    bool isFinalField(ClassObj *cls, Sym name);
    Value boundFunction(const FuncDecl *decl, const Value &self);
    Value classObject(const ClassDecl *decl);
    Value instanceMember(const Value &self, Sym name, bool *found, const Pos &pos);

    // structs made from JSON (json_values.cpp)
    const Value *structFind(StructObj *s, Sym name);
    StructObj *full(StructObj *s)
    {
        if (s->lazy)
            materialize(s);
        return s;
    }
    void materialize(StructObj *s);
    // `s.middle.leaf` read from the data of `s` when `middle` was never converted: a plain
    // leaf (null, bool, number, text) with no struct made for `middle`, a map or list kept
    // as two reads would keep it; false leaves it to the general path, nothing changed.
    bool readThroughData(StructObj *s, Sym middle, Sym leaf, Value *out);
    std::vector<uint32_t> lazyHints; // by name: where the name was last found in a JSON map
    Value lazyStruct(std::shared_ptr<const void> root, const void *object, bool ordered);

    // core library (core_library.cpp); a null `out` asks only whether the member exists
    bool builtinProperty(const Value &obj, Sym name, Value *out, const Pos &pos);
    bool builtinMethod(const Value &obj, Sym name, CallArgs &args, Value *out, const Pos &pos);
    // the methods of each kind of value, one file each (library_*.cpp)
    bool numberMethod(const Value &obj, Sym name, CallArgs &args, Value *out, const Pos &pos);
    bool textMethod(const Value &obj, Sym name, CallArgs &args, Value *out, const Pos &pos);
    bool listMethod(const Value &obj, Sym name, CallArgs &args, Value *out, const Pos &pos);
    // `list.add(item)`: the one way an item is appended, its growth charged to the heap.
    void listAdd(ListObj *l, Value item);
    bool structMethod(const Value &obj, Sym name, CallArgs &args, Value *out, const Pos &pos);
    bool futureMethod(const Value &obj, Sym name, CallArgs &args, Value *out, const Pos &pos);
    bool namespaceMethod(const Value &obj, Sym name, CallArgs &args, Value *out, const Pos &pos);
    // Math's functions of one real number (log, sqrt, sin, ...): false for any other name.
    static bool mathOfOne(Sym name, double x, double *result);
    void installCoreGlobals();
    int compare(const Value &a, const Value &b, const Pos &pos);

    Value m_math, m_int, m_float, m_num, m_str, m_bool, m_list, m_future;
};

// The frame of a call whose variables no closure can outlive: no heap traffic at all.
class StackFrame
{
public:
    static constexpr uint32_t kMaxVars = 16;
    StackFrame(uint32_t n, const Value &parent) : m_frame(n, reinterpret_cast<Value *>(m_storage), parent)
    {
        for (uint32_t k = 0; k < n; ++k)
            new (reinterpret_cast<Value *>(m_storage) + k) Value();
    }
    ~StackFrame()
    {
        for (uint32_t k = 0; k < m_frame.count; ++k)
            reinterpret_cast<Value *>(m_storage)[k].~Value();
    }
    Frame *get() { return &m_frame; }

private:
    alignas(Value) unsigned char m_storage[kMaxVars * sizeof(Value)];
    Frame m_frame;
};

inline bool onStack(const FuncDecl *d)
{
    return !d->escapes && uint32_t(d->slotCount) <= StackFrame::kMaxVars;
}

// Whether `n` positional arguments bind to the function's parameters one for one, with no
// named parameter or receiver to fill: no checks or messages are needed.
inline bool takesPositional(const FuncDecl *d, size_t n)
{
    return !d->hasThis && d->named.empty() && n >= size_t(d->required) && n <= d->positional.size();
}

// Integer arithmetic that wraps instead of overflowing.
inline int64_t wrapAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
inline int64_t wrapSub(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}
inline int64_t wrapMul(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}

QString numberText(double d);

} // namespace quorvel::dava
