/*
 * Carries each host request to one Runtime and turns JSON into script values and back. Evaluating
 * a source fills the runtime's globals, which call(), global() and hasFunction() then look up by
 * name through globalIndex, so a source has to run before its declarations can be found. Paths
 * that run or wait on script code open an Entry first, which sets the stack base for the outermost
 * one and clears it on the way out. The stop flag is shared with the host, while the runtime reads
 * it through a raw pointer.
 */
#include "platform/dava/interpreter.h"

#include "platform/dava/runtime.h"

#include <cmath>

namespace quorvel::dava {

namespace {

// Remembers where the host's stack starts, so the depth guard measures the script's use.
struct Entry
{
    // Only the Entry that finds no stack base sets and clears it. When a host binding calls back
    // into the interpreter, the inner Entry leaves the base alone, so depth is still counted from
    // the first call. The destructor also runs when an Error passes through, so the next call
    // starts with depth 0.
    Runtime &rt;
    bool outermost;
    explicit Entry(Runtime &r) : rt(r), outermost(r.stackBase == nullptr)
    {
        if (outermost)
            rt.stackBase = static_cast<const char *>(__builtin_frame_address(0));
    }
    ~Entry()
    {
        if (outermost) {
            rt.stackBase = nullptr;
            rt.depth = 0;
        }
    }
};

constexpr int kMaxPlainDepth = 256;

// Converts the whole tree at once, so the result keeps no reference to the JSON. The fromJson
// overloads taking a shared_ptr go through lazyChild instead and convert struct members when they
// are read.
template <class J>
Value jsonToValue(Runtime &rt, const J &j, int depth)
{
    // The root has depth 0, so a value 256 levels below it still converts and one at 257 throws.
    if (depth > kMaxPlainDepth)
        throw Error(Error::Kind::Runtime, QStringLiteral("The data is nested too deeply"));
    switch (j.type()) {
    case J::value_t::null:
    case J::value_t::discarded:
        return Value();
    case J::value_t::boolean:
        return Value::boolean(j.template get<bool>());
    case J::value_t::number_integer:
        return Value::integer(j.template get<int64_t>());
    case J::value_t::number_unsigned: {
        uint64_t u = j.template get<uint64_t>();
        // Script integers are signed 64-bit: 9223372036854775807 stays an integer, while
        // 9223372036854775808 becomes a real and may lose low digits at such sizes.
        return u <= uint64_t(INT64_MAX) ? Value::integer(int64_t(u)) : Value::real(double(u));
    }
    case J::value_t::number_float:
        return Value::real(j.template get<double>());
    case J::value_t::string:
        return rt.str(QString::fromStdString(j.template get_ref<const std::string &>()));
    case J::value_t::array: {
        // Asked before the vector reserves its storage, so a huge array meets the heap's check
        // ahead of the allocation.
        rt.heap.ensureRoom(j.size() * sizeof(Value));
        std::vector<Value> items;
        items.reserve(j.size());
        for (const auto &item : j)
            items.push_back(jsonToValue(rt, item, depth + 1));
        return rt.list(std::move(items));
    }
    case J::value_t::object: {
        Value s = rt.newStruct();
        auto *o = s.as<StructObj>();
        o->members.reserve(j.size());
        // The struct is charged by its member count before it is filled: three members charge 3 *
        // kBytesPerMember.
        rt.heap.charge(o, (long long)j.size() * Members::kBytesPerMember);
        for (auto it = j.begin(); it != j.end(); ++it)
            o->members.set(rt.syms.intern(it.key()), jsonToValue(rt, it.value(), depth + 1));
        return s;
    }
    case J::value_t::binary:
        return Value();
    }
    return Value();
}

nlohmann::ordered_json valueToJson(Runtime &rt, const Value &v, int depth)
{
    // Also ends the recursion for a list or struct that contains itself, which would otherwise
    // never finish.
    if (depth > kMaxPlainDepth)
        throw Error(Error::Kind::Runtime, QStringLiteral("The value is nested too deeply to be plain data"));
    switch (v.type) {
    case VType::Undefined:
    case VType::Null:
        return nullptr;
    case VType::Bool:
        return v.b;
    case VType::Int:
        return v.i;
    case VType::Real:
        return v.d;
    case VType::Object:
        break;
    }
    switch (v.o->kind) {
    case OKind::Str:
        return v.as<StrObj>()->s.toStdString();
    case OKind::List: {
        auto out = nlohmann::ordered_json::array();
        for (const Value &item : v.as<ListObj>()->items)
            out.push_back(valueToJson(rt, item, depth + 1));
        return out;
    }
    case OKind::Struct: {
        auto out = nlohmann::ordered_json::object();
        // A struct made from shared JSON holds in `members` only what scripts have read so far, so
        // it is taken through full() rather than read directly.
        for (const auto &[key, value] : rt.full(v.as<StructObj>())->members.items())
            out[rt.syms.name(key).toStdString()] = valueToJson(rt, value, depth + 1);
        return out;
    }
    default:
        return nullptr;
    }
}

} // namespace

// Parses without running anything. The scratch interpreter supplies the runtime the parser needs
// and is gone when this returns; only the moved declarations and errors remain.
SourceOutline parseSource(const QString &text, const QString &name)
{
    Interpreter scratch;
    ParseOutput out = parseScript(scratch.runtime(), text, name);
    return SourceOutline{std::move(out.declarations), std::move(out.errors)};
}

// Drops one trailing slash from the root, so "/module/" becomes "/module", but "/" alone stays as
// it is.
Interpreter::Interpreter(const QString &root)
    : m_rt(std::make_unique<Runtime>(*this, root.endsWith(u'/') && root.size() > 1 ? root.chopped(1) : root))
{
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_rt->stopFlag = m_stop.get();
}

// Defined here because Runtime is only forward-declared in the header, and unique_ptr needs the
// complete type to delete it.
Interpreter::~Interpreter() = default;

void Interpreter::addSource(const QString &name, const QString &text)
{
    m_rt->sources[name] = text;
}

bool Interpreter::hasSource(const QString &name) const
{
    return m_rt->sources.count(name) > 0;
}

void Interpreter::evaluate(const QString &name)
{
    Entry entry(*m_rt);
    m_rt->runSource(name);
}

void Interpreter::evaluate(const QString &name, const QString &text)
{
    addSource(name, text);
    // A source runs once, so its load state is forgotten to let the new text run under a name that
    // was evaluated before.
    m_rt->loadState.remove(name);
    evaluate(name);
}

void Interpreter::bindFunction(const QString &name, Function fn)
{
    m_rt->externalFunctions.insert(name, std::move(fn));
}

void Interpreter::bindClass(std::shared_ptr<ExternalClassBinding> binding)
{
    // Copied first: once the pointer is moved from, binding->name could no longer be read.
    QString name = binding->name;
    m_rt->externalClasses.insert(name, std::move(binding));
}

void Interpreter::setTypeNameRule(std::function<std::optional<QString>(const Value &)> rule)
{
    m_rt->typeNameRule = std::move(rule);
}

void Interpreter::setAwaitHook(std::function<void(const std::function<bool()> &)> hook)
{
    m_rt->awaitHook = std::move(hook);
}

bool Interpreter::hasFunction(const QString &name) const
{
    auto it = m_rt->globalIndex.constFind(name);
    if (it == m_rt->globalIndex.constEnd())
        return false;
    const Value &v = m_rt->globals[size_t(it.value())];
    // Classes do not count here, although call() accepts them.
    return v.is(OKind::Function) || v.is(OKind::Native) || v.is(OKind::BoundMethod);
}

Value Interpreter::global(const QString &name) const
{
    auto it = m_rt->globalIndex.constFind(name);
    if (it == m_rt->globalIndex.constEnd())
        return Value();
    const Value &v = m_rt->globals[size_t(it.value())];
    // A slot can exist while its value is still undefined; the host then gets the same result as
    // for an unknown name.
    return v.isUndefined() ? Value() : v;
}

Value Interpreter::call(const QString &name, std::vector<Value> args)
{
    auto it = m_rt->globalIndex.constFind(name);
    if (it == m_rt->globalIndex.constEnd() || m_rt->globals[size_t(it.value())].isUndefined())
        throw Error(Error::Kind::Runtime, QStringLiteral("There is no function '%1'").arg(name));
    // A copy, so a script that reassigns the global during the call does not change the value
    // being called.
    Value fn = m_rt->globals[size_t(it.value())];
    if (!(fn.is(OKind::Function) || fn.is(OKind::Native) || fn.is(OKind::BoundMethod) || fn.is(OKind::Class)))
        throw Error(Error::Kind::Runtime, QStringLiteral("'%1' is not a function").arg(name));
    return callValue(fn, std::move(args));
}

Value Interpreter::callValue(const Value &function, std::vector<Value> args)
{
    Entry entry(*m_rt);
    if (function.is(OKind::Function)) {
        const FunctionObj *fn = function.as<FunctionObj>();
        // Direct path for script functions that can take this many positional arguments, with no
        // CallArgs built. Otherwise `args` is still untouched and is moved into the general call
        // below.
        if (takesPositional(fn->decl, args.size()))
            return m_rt->callPositional(fn, args.data(), args.size(), fn->decl->pos);
    }
    CallArgs call;
    call.positional = std::move(args);
    Pos pos;
    if (function.is(OKind::Function))
        pos = function.as<FunctionObj>()->decl->pos;
    return m_rt->callValue(function, call, pos);
}

Value Interpreter::waitFor(const Value &value)
{
    // Waiting may run the host's event loop, and calls made from there nest inside this Entry.
    Entry entry(*m_rt);
    return m_rt->awaitValue(value, Pos());
}

Value Interpreter::text(const QString &s)
{
    return m_rt->str(s);
}
Value Interpreter::list(std::vector<Value> items)
{
    return m_rt->list(std::move(items));
}
Value Interpreter::newStruct()
{
    return m_rt->newStruct();
}

void Interpreter::setMember(const Value &structValue, const QString &key, Value v)
{
    m_rt->setMember(structValue, m_rt->syms.intern(key), std::move(v), Pos());
}

Value Interpreter::fromJson(const nlohmann::json &json)
{
    return jsonToValue(*m_rt, json, 0);
}
Value Interpreter::fromJson(const nlohmann::ordered_json &json)
{
    return jsonToValue(*m_rt, json, 0);
}
nlohmann::ordered_json Interpreter::toPlain(const Value &value)
{
    return valueToJson(*m_rt, value, 0);
}
QString Interpreter::textOf(const Value &value)
{
    return m_rt->textOf(value);
}
QString Interpreter::typeName(const Value &value)
{
    return m_rt->typeName(value);
}

Value Interpreter::newFuture()
{
    return m_rt->newFuture();
}

bool Interpreter::isPending(const Value &future) const
{
    return future.is(OKind::Future) && future.as<FutureObj>()->state == FutureObj::State::Pending;
}

void Interpreter::complete(const Value &future, Value result)
{
    // Values that are not futures are ignored, here and in fail().
    if (future.is(OKind::Future))
        m_rt->completeFuture(future.as<FutureObj>(), std::move(result));
}

void Interpreter::fail(const Value &future, Value thrown)
{
    if (future.is(OKind::Future)) {
        // The text is taken before the value is moved into the error.
        QString text = m_rt->textOf(thrown);
        m_rt->failFuture(future.as<FutureObj>(), Error::thrown(std::move(thrown), text, 0, 0, QString()));
    }
}

void Interpreter::raise(const QString &message)
{
    throw Error(Error::Kind::Runtime, message);
}

void Interpreter::throwValue(Value thrown)
{
    QString text = m_rt->textOf(thrown);
    throw Error::thrown(std::move(thrown), text, 0, 0, QString());
}

Limits &Interpreter::limits()
{
    return m_rt->limits;
}

std::shared_ptr<std::atomic<bool>> Interpreter::stopFlag() const
{
    return m_stop;
}

void Interpreter::setStopFlag(std::shared_ptr<std::atomic<bool>> flag)
{
    // A null flag is ignored, since requestStop() dereferences m_stop unchecked.
    if (!flag)
        return;
    m_stop = std::move(flag);
    // The runtime's raw pointer must follow m_stop, which keeps the flag alive. Holders of the
    // earlier flag no longer stop this interpreter.
    m_rt->stopFlag = m_stop.get();
}

void Interpreter::requestStop()
{
    // The flag stays set afterwards; this class never puts it back to false.
    m_stop->store(true);
}

size_t Interpreter::memoryUsed() const
{
    return m_rt->heap.used();
}

void Interpreter::setMemoryLimit(size_t bytes)
{
    m_rt->heap.setLimit(bytes);
}

} // namespace quorvel::dava
