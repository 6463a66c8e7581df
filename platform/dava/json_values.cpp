// Script values from JSON data: eager conversion, and structs that convert a member when
// it is first read (what formula rows need: a few members of many large maps).

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <nlohmann/json.hpp>

namespace quorvel::dava {

namespace {

template<class J> Value lazyChild(Runtime &rt, const J &j, const std::shared_ptr<const void> &root, int depth);

template<class J> Value lazyList(Runtime &rt, const J &j, const std::shared_ptr<const void> &root, int depth)
{
    if (depth > 256)
        throw Error(Error::Kind::Runtime, QStringLiteral("The data is nested too deeply"));
    rt.heap.ensureRoom(j.size() * sizeof(Value));
    std::vector<Value> items;
    items.reserve(j.size());
    for (const auto &item : j)
        items.push_back(lazyChild(rt, item, root, depth + 1));
    return rt.list(std::move(items));
}

template<class J> Value lazyChild(Runtime &rt, const J &j, const std::shared_ptr<const void> &root, int depth)
{
    switch (j.type()) {
    case J::value_t::null:
    case J::value_t::discarded:
    case J::value_t::binary: return Value();
    case J::value_t::boolean: return Value::boolean(j.template get<bool>());
    case J::value_t::number_integer: return Value::integer(j.template get<int64_t>());
    case J::value_t::number_unsigned: {
        uint64_t u = j.template get<uint64_t>();
        return u <= uint64_t(INT64_MAX) ? Value::integer(int64_t(u)) : Value::real(double(u));
    }
    case J::value_t::number_float: return Value::real(j.template get<double>());
    case J::value_t::string: return rt.str(QString::fromStdString(j.template get_ref<const std::string &>()));
    case J::value_t::array: return lazyList(rt, j, root, depth);
    case J::value_t::object: return rt.lazyStruct(root, &j, std::is_same_v<J, nlohmann::ordered_json>);
    }
    return Value();
}

template<class J> const Value *findLazy(Runtime &rt, StructObj *s, Sym name)
{
    const J *j = static_cast<const J *>(s->lazy);
    auto it = j->find(rt.syms.utf8(name));
    if (it == j->end())
        return nullptr;
    s->members.set(name, lazyChild(rt, *it, s->lazyRoot, 0));
    return s->members.find(name);
}

template<class J> void fillAll(Runtime &rt, StructObj *s)
{
    const J *j = static_cast<const J *>(s->lazy);
    Members all;
    all.reserve(j->size());
    for (auto it = j->begin(); it != j->end(); ++it) {
        Sym key = rt.syms.intern(it.key());
        const Value *cached = s->members.find(key);
        all.set(key, cached ? *cached : lazyChild(rt, it.value(), s->lazyRoot, 0));
    }
    s->members = std::move(all);
}

} // namespace

Value Runtime::lazyStruct(std::shared_ptr<const void> root, const void *object, bool ordered)
{
    auto *s = heap.make<StructObj>();
    Value v(s);
    s->lazyRoot = std::move(root);
    s->lazy = object;
    s->lazyOrdered = ordered;
    return v;
}

const Value *Runtime::structFind(StructObj *s, Sym name)
{
    if (const Value *v = s->members.find(name))
        return v;
    if (!s->lazy)
        return nullptr;
    return s->lazyOrdered ? findLazy<nlohmann::ordered_json>(*this, s, name) : findLazy<nlohmann::json>(*this, s, name);
}

void Runtime::materialize(StructObj *s)
{
    if (!s->lazy)
        return;
    if (s->lazyOrdered)
        fillAll<nlohmann::ordered_json>(*this, s);
    else
        fillAll<nlohmann::json>(*this, s);
    heap.charge(s, (long long)(s->members.size() * 24));
    s->lazy = nullptr;
    s->lazyRoot.reset();
}

Value Interpreter::fromJson(std::shared_ptr<const nlohmann::json> root, const nlohmann::json *node)
{
    const nlohmann::json &j = node ? *node : *root;
    std::shared_ptr<const void> keep = root;
    return lazyChild(*m_rt, j, keep, 0);
}

Value Interpreter::fromJson(std::shared_ptr<const nlohmann::ordered_json> root, const nlohmann::ordered_json *node)
{
    const nlohmann::ordered_json &j = node ? *node : *root;
    std::shared_ptr<const void> keep = root;
    return lazyChild(*m_rt, j, keep, 0);
}

} // namespace quorvel::dava
