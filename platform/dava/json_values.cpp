// Script values from JSON data: eager conversion, and structs that convert a member when
// it is first read (what formula rows need: a few members of many large maps).

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorvel::dava {

namespace {

template <class J>
Value lazyChild(Runtime &rt, const J &j, const std::shared_ptr<const void> &root, int depth);

template <class J>
Value lazyList(Runtime &rt, const J &j, const std::shared_ptr<const void> &root, int depth)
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

template <class J>
Value lazyChild(Runtime &rt, const J &j, const std::shared_ptr<const void> &root, int depth)
{
    switch (j.type()) {
    case J::value_t::null:
    case J::value_t::discarded:
    case J::value_t::binary:
        return Value();
    case J::value_t::boolean:
        return Value::boolean(j.template get<bool>());
    case J::value_t::number_integer:
        return Value::integer(j.template get<int64_t>());
    case J::value_t::number_unsigned: {
        uint64_t u = j.template get<uint64_t>();
        return u <= uint64_t(INT64_MAX) ? Value::integer(int64_t(u)) : Value::real(double(u));
    }
    case J::value_t::number_float:
        return Value::real(j.template get<double>());
    case J::value_t::string:
        return rt.str(QString::fromStdString(j.template get_ref<const std::string &>()));
    case J::value_t::array:
        return lazyList(rt, j, root, depth);
    case J::value_t::object:
        // its members are read soon after: start fetching the map from memory now
        __builtin_prefetch(&j.template get_ref<const typename J::object_t &>());
        return rt.lazyStruct(root, &j, std::is_same_v<J, nlohmann::ordered_json>);
    }
    return Value();
}

// Starts fetching the entries of a map from memory.
template <class J>
void prefetchEntries(const J &j)
{
    const auto &items = j.template get_ref<const typename J::object_t &>();
    if (items.empty())
        return;
    const char *from = reinterpret_cast<const char *>(&*items.begin());
    const char *to = from + std::min<size_t>(items.size() * sizeof(*items.begin()), 1024);
    for (const char *p = from; p < to; p += 64)
        __builtin_prefetch(p);
}

// `firstRead`: nothing of the map was read yet.
template <class J>
const J *findInJson(Runtime &rt, const J &j, Sym name, bool firstRead)
{
    const std::string &key = rt.syms.utf8(name);
    if constexpr (std::is_same_v<J, nlohmann::ordered_json>) {
        // Rows of one data set list their keys in the same order: try where this name was
        // found last before searching.
        const auto &items = j.template get_ref<const typename J::object_t &>();
        if (name >= rt.lazyHints.size())
            rt.lazyHints.resize(size_t(name) + 1, 0);
        uint32_t &hint = rt.lazyHints[name];
        auto first = items.begin();
        if (firstRead)
            prefetchEntries(j); // the first read of a map: fetch its entries together
        if (hint < items.size() && first[hint].first == key)
            return &first[hint].second;
        for (size_t k = 0; k < items.size(); ++k)
            if (first[k].first == key) {
                hint = uint32_t(k);
                return &first[k].second;
            }
        return nullptr;
    } else {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
}

// Converts a member found in the JSON map of `s` and keeps it there.
template <class J>
const Value *keepConverted(Runtime &rt, StructObj *s, Sym name, const J &member)
{
    if (s->members.size() == 0)
        s->members.reserve(std::min<size_t>(static_cast<const J *>(s->lazy)->size(), 8));
    return s->members.add(name, lazyChild(rt, member, s->lazyRoot, 0));
}

template <class J>
const Value *findLazy(Runtime &rt, StructObj *s, Sym name)
{
    const J *j = static_cast<const J *>(s->lazy);
    const J *member = findInJson(rt, *j, name, s->members.size() == 0);
    return member ? keepConverted(rt, s, name, *member) : nullptr;
}

template <class J>
bool readThrough(Runtime &rt, StructObj *s, Sym middle, Sym leaf, Value *out)
{
    const J *j = static_cast<const J *>(s->lazy);
    const J *m = findInJson(rt, *j, middle, s->members.size() == 0);
    if (!m || !m->is_object())
        return false;
    const J *l = findInJson(rt, *m, leaf, false);
    if (!l)
        return false;
    if (l->is_object() || l->is_array()) {
        // a map or list can be changed and read again: both are kept, as two reads keep them
        auto *kept = keepConverted(rt, s, middle, *m)->template as<StructObj>();
        *out = *keepConverted(rt, kept, leaf, *l);
        return true;
    }
    *out = lazyChild(rt, *l, s->lazyRoot, 0);
    return true;
}

template <class J>
void fillAll(Runtime &rt, StructObj *s)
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

// A host reads the rows of an array one after another, each from memory far from the
// last: while this row runs, the ones after it are fetched, each step one pointer deeper
// (the map of the row three on, the entries of the row two on, the maps in the next row).
template <class J>
void prefetchFollowingRows(const J &root, const J *row)
{
    if (!root.is_array())
        return;
    const auto &rows = root.template get_ref<const typename J::array_t &>();
    if (rows.empty() || row < rows.data() || row >= rows.data() + rows.size())
        return;
    const size_t at = size_t(row - rows.data());
    if (at + 3 < rows.size() && rows[at + 3].is_object())
        __builtin_prefetch(&rows[at + 3].template get_ref<const typename J::object_t &>());
    if (at + 2 < rows.size() && rows[at + 2].is_object())
        prefetchEntries(rows[at + 2]);
    if (at + 1 < rows.size() && rows[at + 1].is_object())
        for (const auto &member : rows[at + 1].items())
            if (member.value().is_object())
                __builtin_prefetch(&member.value().template get_ref<const typename J::object_t &>());
}

} // namespace

Value Runtime::lazyStruct(std::shared_ptr<const void> root, const void *object, bool ordered)
{
    auto *s = heap.makeStruct();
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

bool Runtime::readThroughData(StructObj *s, Sym middle, Sym leaf, Value *out)
{
    if (!s->lazy || s->members.find(middle))
        return false;
    return s->lazyOrdered ? readThrough<nlohmann::ordered_json>(*this, s, middle, leaf, out)
                          : readThrough<nlohmann::json>(*this, s, middle, leaf, out);
}

void Runtime::materialize(StructObj *s)
{
    if (!s->lazy)
        return;
    if (s->lazyOrdered)
        fillAll<nlohmann::ordered_json>(*this, s);
    else
        fillAll<nlohmann::json>(*this, s);
    heap.charge(s, (long long)s->members.size() * Members::kBytesPerMember);
    s->lazy = nullptr;
    s->lazyRoot.reset();
}

Value Interpreter::fromJson(std::shared_ptr<const nlohmann::json> root, const nlohmann::json *node)
{
    const nlohmann::json &j = node ? *node : *root;
    prefetchFollowingRows(*root, &j);
    std::shared_ptr<const void> keep = std::move(root);
    return lazyChild(*m_rt, j, keep, 0);
}

Value Interpreter::fromJson(std::shared_ptr<const nlohmann::ordered_json> root, const nlohmann::ordered_json *node)
{
    const nlohmann::ordered_json &j = node ? *node : *root;
    prefetchFollowingRows(*root, &j);
    std::shared_ptr<const void> keep = std::move(root);
    return lazyChild(*m_rt, j, keep, 0);
}

} // namespace quorvel::dava
