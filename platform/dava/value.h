#pragma once

// Values of the Dava interpreter: a small tagged value with reference-counted heap objects.
// Every heap object belongs to one interpreter's heap, which charges its memory against the
// script's limit and frees whatever is left (cycles included) when the interpreter goes.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel::dava {

using Sym = uint32_t;

enum class VType : uint8_t {
    Undefined, // an unassigned global; never seen by scripts
    Null,
    Bool,
    Int,
    Real,
    Object,
};

enum class OKind : uint8_t {
    Str,
    List,
    Struct,
    Function,
    Native,
    BoundMethod,
    Class,
    Instance,
    Enum,
    EnumValue,
    Future,
    External,
    MapEntry,
    Frame,
    TypeObject,
};

class Heap;
struct Object;

struct Value
{
    VType type = VType::Null;
    union {
        bool b;
        int64_t i;
        double d;
        Object *o;
    };

    Value() : i(0) {}
    static Value undefined()
    {
        Value v;
        v.type = VType::Undefined;
        return v;
    }
    static Value boolean(bool x)
    {
        Value v;
        v.type = VType::Bool;
        v.b = x;
        return v;
    }
    static Value integer(int64_t x)
    {
        Value v;
        v.type = VType::Int;
        v.i = x;
        return v;
    }
    static Value real(double x)
    {
        Value v;
        v.type = VType::Real;
        v.d = x;
        return v;
    }
    explicit Value(Object *obj); // takes a new reference

    Value(const Value &other);
    Value(Value &&other) noexcept : type(other.type), i(other.i) { other.type = VType::Null; }
    Value &operator=(const Value &other);
    Value &operator=(Value &&other) noexcept;
    ~Value();

    bool isNull() const { return type == VType::Null; }
    bool isUndefined() const { return type == VType::Undefined; }
    bool isNumber() const { return type == VType::Int || type == VType::Real; }
    bool isObject() const { return type == VType::Object; }
    bool is(OKind kind) const;
    double asReal() const { return type == VType::Int ? double(i) : d; }
    template <class T>
    T *as() const
    {
        return static_cast<T *>(o);
    }
};

struct Object
{
    uint32_t refs = 0;
    OKind kind;
    Heap *heap = nullptr;
    Object *prev = nullptr;
    Object *next = nullptr;
    size_t charged = 0;

    explicit Object(OKind k) : kind(k) {}
    virtual ~Object() = default;
    // Drops every value this object holds, so cycles can be broken when the heap goes.
    virtual void clearRefs() {}
};

inline bool Value::is(OKind kind) const
{
    return type == VType::Object && o->kind == kind;
}

void releaseObject(Object *o);

inline Value::Value(Object *obj) : type(VType::Object), o(obj)
{
    ++o->refs;
}
inline Value::Value(const Value &other) : type(other.type), i(other.i)
{
    if (type == VType::Object)
        ++o->refs;
}
inline Value &Value::operator=(const Value &other)
{
    if (other.type == VType::Object)
        ++other.o->refs;
    if (type == VType::Object)
        releaseObject(o);
    type = other.type;
    i = other.i;
    return *this;
}
inline Value &Value::operator=(Value &&other) noexcept
{
    if (this != &other) {
        if (type == VType::Object)
            releaseObject(o);
        type = other.type;
        i = other.i;
        other.type = VType::Null;
    }
    return *this;
}
inline Value::~Value()
{
    if (type == VType::Object)
        releaseObject(o);
}

// Memory of one interpreter: a list of live objects and a byte budget.
class Heap
{
public:
    explicit Heap(size_t limitBytes);
    ~Heap();

    template <class T, class... A>
    T *make(A &&...args)
    {
        ensureRoom(sizeof(T) + kAllocOverhead);
        T *obj = new T(std::forward<A>(args)...);
        adopt(obj, sizeof(T) + kAllocOverhead);
        return obj;
    }
    // What the allocator adds to every block it hands out, and what a text's own block
    // holds besides its characters: charged too, so the limit is what the process uses.
    static constexpr size_t kAllocOverhead = 16;
    static constexpr size_t kTextOverhead = 48;
    void adopt(Object *obj, size_t bytes);
    // Charges or credits bytes of an object that grows or shrinks; throws the limit error.
    void charge(Object *obj, long long bytes);
    // Throws the limit error when `bytes` more would not fit.
    void ensureRoom(size_t bytes) const
    {
        if (bytes > m_limit || m_used + bytes > m_limit)
            refuse();
    }
    void release(Object *obj);
    // Memory that belongs to no object (the interpreter's table of names).
    void chargeRaw(size_t bytes)
    {
        ensureRoom(bytes);
        m_used += bytes;
    }
    void creditRaw(size_t bytes) { m_used -= std::min(bytes, m_used); }

    // Frames of calls are kept for reuse by their number of variables: most calls need one.
    struct Frame *reuseFrame(uint32_t count);
    static constexpr uint32_t kPooledFrameSizes = 16;
    // A new empty struct: one freed before is reused, with the room its members had (a
    // formula makes and drops a few for every row).
    struct StructObj *makeStruct();

    size_t used() const { return m_used; }
    size_t limit() const { return m_limit; }
    void setLimit(size_t bytes) { m_limit = bytes; }

private:
    [[noreturn]] void refuse() const;
    void drain();
    Object *m_first = nullptr;
    size_t m_used = 0;
    size_t m_limit;
    std::vector<Object *> m_dying;
    bool m_draining = false;
    bool m_closing = false;
    std::vector<Object *> m_framePool[kPooledFrameSizes];
    std::vector<Object *> m_structPool;
};

inline void releaseObject(Object *o)
{
    if (--o->refs == 0)
        o->heap->release(o);
}

// ---- heap object types ------------------------------------------------------------------

struct StrObj : Object
{
    QString s;
    Sym sym = 0; // the interned form, once the text was used as a key
    bool hasSym = false;
    explicit StrObj(QString text) : Object(OKind::Str), s(std::move(text)) {}
};

struct ListObj : Object
{
    std::vector<Value> items;
    ListObj() : Object(OKind::List) {}
    void clearRefs() override { std::vector<Value>().swap(items); }
};

// An ordered set of members: struct literals, declared structs, maps decoded from JSON,
// and the fields of class instances. Small ones are searched in order, larger ones indexed.
class Members
{
public:
    // What one member costs: its slot, with room for the list's growth.
    static constexpr long long kBytesPerMember = 32;
    const Value *find(Sym key) const;
    Value *find(Sym key);
    // Returns whether the member is new.
    bool set(Sym key, Value value);
    // Adds a member known to be new; gives where it is kept.
    Value *add(Sym key, Value value);
    bool remove(Sym key);
    size_t size() const { return m_items.size(); }
    const std::vector<std::pair<Sym, Value>> &items() const { return m_items; }
    void reserve(size_t n) { m_items.reserve(n); }
    void clear();
    // Drops every member but keeps the room they took.
    void clearKeepingRoom();
    size_t capacity() const { return m_items.capacity(); }
    bool indexed() const { return !m_index.empty(); }
    // The bytes its lists take as allocated, and the most that adding one more member
    // allocates at once (a list that doubles, an index made anew) while the old lists
    // are still held.
    size_t heldBytes() const;
    size_t bytesToAddOne() const;

private:
    static size_t indexSizeFor(size_t items);
    void rebuildIndex();
    void indexInsert(uint32_t item);
    std::vector<std::pair<Sym, Value>> m_items;
    // open addressing over item numbers + 1 (0 is free); a power of two long
    std::vector<uint32_t> m_index;
    uint32_t m_mask = 0;
};

// Sets a member of an object that is charged for what its members' lists really hold:
// the room for the lists' growth is checked before they grow, so a long chain of fields
// stops at the limit instead of past it. Gives whether the member is new.
bool setChargedMember(Heap &heap, Object *owner, Members &members, Sym key, Value value);

struct StructObj : Object
{
    Members members;
    QString declName; // the name of a declared struct
    bool frozen = false;
    // A struct made from JSON converts a member when a script first reads it; anything
    // that needs all members (keys, length, a change, plain data) converts the rest first.
    std::shared_ptr<const void> lazyRoot; // keeps the JSON document alive
    const void *lazy = nullptr; // the JSON object not yet fully converted
    bool lazyOrdered = false; // an ordered_json rather than a json
    StructObj() : Object(OKind::Struct) {}
    void clearRefs() override
    {
        members.clear();
        lazy = nullptr;
        lazyRoot.reset();
    }
    // Whether a freed struct is small enough to keep for reuse.
    bool reusable() const { return members.capacity() <= 16 && !members.indexed(); }
    // Back to a new struct's state, keeping the room of its members.
    void reset()
    {
        members.clearKeepingRoom();
        declName = QString();
        frozen = false;
        lazy = nullptr;
        lazyOrdered = false;
        lazyRoot.reset();
    }
};

struct Frame : Object
{
    Value parent; // the enclosing function's frame, or null
    uint32_t count;
    Value *vars;
    explicit Frame(uint32_t n) : Object(OKind::Frame), count(n), vars(n ? new Value[n] : nullptr) {}
    // A frame whose variables live elsewhere (on the C++ stack of a call no closure outlives).
    Frame(uint32_t n, Value *storage, const Value &enclosing)
        : Object(OKind::Frame)
        , parent(enclosing)
        , count(n)
        , vars(storage)
        , owns(false)
    {
        refs = 1;
    }
    ~Frame() override
    {
        if (owns)
            delete[] vars;
    }
    bool owns = true;
    void clearRefs() override
    {
        for (uint32_t k = 0; k < count; ++k)
            vars[k] = Value();
        parent = Value();
    }
};

struct FuncDecl;
struct ClassDecl;

struct FunctionObj : Object
{
    const FuncDecl *decl;
    Value captured; // Frame or null
    std::shared_ptr<void> keep; // keeps the code alive
    FunctionObj(const FuncDecl *d, Value cap, std::shared_ptr<void> k)
        : Object(OKind::Function)
        , decl(d)
        , captured(std::move(cap))
        , keep(std::move(k))
    {}
    void clearRefs() override { captured = Value(); }
};

class Interpreter;
struct CallArgs;
using NativeFn = std::function<Value(Interpreter &, CallArgs &)>;

struct NativeObj : Object
{
    QString name;
    NativeFn fn;
    Value self; // bound receiver for built-in methods, or null
    NativeObj(QString n, NativeFn f) : Object(OKind::Native), name(std::move(n)), fn(std::move(f)) {}
    void clearRefs() override { self = Value(); }
};

struct BoundMethodObj : Object
{
    Value receiver;
    Value function; // FunctionObj or NativeObj
    Sym name;
    BoundMethodObj(Value r, Value f, Sym n)
        : Object(OKind::BoundMethod)
        , receiver(std::move(r))
        , function(std::move(f))
        , name(n)
    {}
    void clearRefs() override
    {
        receiver = Value();
        function = Value();
    }
};

struct ClassObj : Object
{
    QString name;
    const ClassDecl *decl = nullptr;
    Value superclass; // ClassObj or null
    Members statics;
    std::shared_ptr<void> keep;
    ClassObj() : Object(OKind::Class) {}
    void clearRefs() override
    {
        statics.clear();
        superclass = Value();
    }
};

struct InstanceObj : Object
{
    Value cls; // ClassObj
    Members fields;
    bool constructed = false; // final fields are set only until the constructor ends
    InstanceObj() : Object(OKind::Instance) {}
    void clearRefs() override
    {
        fields.clear();
        cls = Value();
    }
    ClassObj *klass() const { return cls.as<ClassObj>(); }
};

struct EnumObj : Object
{
    QString name;
    Value values; // ListObj of EnumValueObj
    EnumObj() : Object(OKind::Enum) {}
    void clearRefs() override { values = Value(); }
};

struct EnumValueObj : Object
{
    EnumObj *owner; // weak: the enum keeps its values
    QString name;
    int64_t index;
    EnumValueObj(EnumObj *e, QString n, int64_t k) : Object(OKind::EnumValue), owner(e), name(std::move(n)), index(k) {}
};

struct FutureObj : Object
{
    enum class State { Pending, Done, Failed } state = State::Pending;
    Value result; // the value, or what was thrown
    bool interpreterError = false; // failed with an interpreter error
    QString errorFile;
    int errorLine = 0;
    int errorColumn = 0;
    std::vector<std::function<void(FutureObj *)>> listeners;
    FutureObj() : Object(OKind::Future) {}
    void clearRefs() override
    {
        result = Value();
        listeners.clear();
    }
};

struct MapEntryObj : Object
{
    Value key;
    Value value;
    MapEntryObj(Value k, Value v) : Object(OKind::MapEntry), key(std::move(k)), value(std::move(v)) {}
    void clearRefs() override
    {
        key = Value();
        value = Value();
    }
};

// A C++ object behind an external class.
class ExternalData
{
public:
    virtual ~ExternalData() = default;
};

struct ExternalClassBinding;

struct ExternalObj : Object
{
    const ExternalClassBinding *binding;
    std::shared_ptr<ExternalData> data;
    ExternalObj(const ExternalClassBinding *b, std::shared_ptr<ExternalData> d)
        : Object(OKind::External)
        , binding(b)
        , data(std::move(d))
    {}
};

// The built-in namespaces and type names: int, float, num, str, bool, List, Future, Math.
struct TypeObject : Object
{
    QString name;
    explicit TypeObject(QString n) : Object(OKind::TypeObject), name(std::move(n)) {}
};

// Arguments of a call: positional first, then named.
// The positional arguments of a call: most calls have few, so those live inside the
// arguments themselves and a call allocates nothing; more spill to the heap.
class ArgumentList
{
public:
    static constexpr size_t kInline = 4;
    ArgumentList() = default;
    ArgumentList(const ArgumentList &) = delete;
    ArgumentList &operator=(const ArgumentList &) = delete;
    ~ArgumentList() { clear(); }
    ArgumentList &operator=(std::vector<Value> &&values)
    {
        clear();
        if (values.size() > kInline) {
            m_spilled = std::move(values);
            return *this;
        }
        for (Value &v : values)
            push_back(std::move(v));
        return *this;
    }

    size_t size() const { return m_spilled.empty() ? m_count : m_spilled.size(); }
    bool empty() const { return size() == 0; }
    void reserve(size_t n)
    {
        if (n > kInline && m_spilled.empty())
            m_spilled.reserve(n);
    }
    void push_back(Value v)
    {
        if (m_spilled.empty() && m_count < kInline) {
            new (slot(m_count++)) Value(std::move(v));
            return;
        }
        if (m_spilled.empty()) {
            m_spilled.reserve(kInline * 2);
            for (size_t k = 0; k < m_count; ++k)
                m_spilled.push_back(std::move(*slot(k)));
            destroyInline();
        }
        m_spilled.push_back(std::move(v));
    }
    Value &operator[](size_t k) { return m_spilled.empty() ? *slot(k) : m_spilled[k]; }
    const Value &operator[](size_t k) const
    {
        return m_spilled.empty() ? *const_cast<ArgumentList *>(this)->slot(k) : m_spilled[k];
    }

private:
    Value *slot(size_t k) { return reinterpret_cast<Value *>(m_storage) + k; }
    void destroyInline()
    {
        for (size_t k = 0; k < m_count; ++k)
            slot(k)->~Value();
        m_count = 0;
    }
    void clear()
    {
        destroyInline();
        m_spilled.clear();
    }

    alignas(Value) unsigned char m_storage[kInline * sizeof(Value)];
    size_t m_count = 0; // values in m_storage while nothing spilled
    std::vector<Value> m_spilled;
};

struct CallArgs
{
    ArgumentList positional;
    std::vector<std::pair<Sym, Value>> named;
    Value self; // the receiver of a method, or null

    size_t size() const { return positional.size(); }
    const Value &at(size_t k) const
    {
        static const Value none;
        return k < positional.size() ? positional[k] : none;
    }
    const Value *namedArg(Sym name) const
    {
        for (const auto &[key, value] : named)
            if (key == name)
                return &value;
        return nullptr;
    }
};

} // namespace quorvel::dava
