#include "platform/dava/value.h"

#include "platform/dava/error.h"

namespace quorvel::dava {

Heap::Heap(size_t limitBytes) : m_limit(limitBytes) {}

Heap::~Heap()
{
    // Whatever is still alive (cycles, values held by the host) goes now: first every
    // object lets go of its children, then all are freed.
    m_closing = true;
    for (Object *o = m_first; o; o = o->next)
        o->clearRefs();
    Object *o = m_first;
    while (o) {
        Object *next = o->next;
        delete o;
        o = next;
    }
    m_first = nullptr;
    for (auto &pool : m_framePool)
        for (Object *f : pool)
            delete f;
    for (Object *s : m_structPool)
        delete s;
}

StructObj *Heap::makeStruct()
{
    if (m_structPool.empty())
        return make<StructObj>();
    constexpr size_t bytes = sizeof(StructObj) + kAllocOverhead;
    ensureRoom(bytes);
    auto *s = static_cast<StructObj *>(m_structPool.back());
    m_structPool.pop_back();
    s->refs = 0;
    s->prev = nullptr;
    adopt(s, bytes);
    return s;
}

Frame *Heap::reuseFrame(uint32_t count)
{
    if (count >= kPooledFrameSizes || m_framePool[count].empty())
        return nullptr;
    auto *f = static_cast<Frame *>(m_framePool[count].back());
    m_framePool[count].pop_back();
    f->refs = 0;
    f->prev = nullptr;
    adopt(f, f->charged);
    return f;
}

void Heap::adopt(Object *obj, size_t bytes)
{
    obj->heap = this;
    obj->next = m_first;
    if (m_first)
        m_first->prev = obj;
    m_first = obj;
    obj->charged = bytes;
    m_used += bytes;
}

void Heap::refuse() const
{
    throw Error(Error::Kind::Limit,
                QStringLiteral("Out of memory: the script uses more than %1 MiB").arg(m_limit >> 20));
}

void Heap::charge(Object *obj, long long bytes)
{
    if (bytes > 0)
        ensureRoom(size_t(bytes));
    else if (size_t(-bytes) > obj->charged)
        bytes = -(long long)obj->charged; // never credit more than was charged
    obj->charged = size_t((long long)obj->charged + bytes);
    m_used = size_t((long long)m_used + bytes);
}

void Heap::release(Object *obj)
{
    if (m_closing)
        return; // the destructor frees everything in one sweep
    m_dying.push_back(obj);
    if (!m_draining)
        drain();
}

void Heap::drain()
{
    // Freeing an object releases its children; they queue here instead of recursing, so a
    // long chain of nested values cannot exhaust the stack.
    m_draining = true;
    while (!m_dying.empty()) {
        Object *o = m_dying.back();
        m_dying.pop_back();
        if (o->prev)
            o->prev->next = o->next;
        else
            m_first = o->next;
        if (o->next)
            o->next->prev = o->prev;
        m_used -= o->charged;
        if (o->kind == OKind::Frame && static_cast<Frame *>(o)->count < kPooledFrameSizes &&
            m_framePool[static_cast<Frame *>(o)->count].size() < 64) {
            o->clearRefs(); // its values may queue more objects here
            m_framePool[static_cast<Frame *>(o)->count].push_back(o);
            continue;
        }
        if (o->kind == OKind::Struct && m_structPool.size() < 64 && static_cast<StructObj *>(o)->reusable()) {
            static_cast<StructObj *>(o)->reset(); // its members may queue more objects here
            m_structPool.push_back(o);
            continue;
        }
        delete o;
    }
    m_draining = false;
}

// ---- members ----

static inline uint32_t slotOf(Sym key, uint32_t mask)
{
    return (key * 2654435761u) & mask;
}

const Value *Members::find(Sym key) const
{
    if (!m_index.empty()) {
        for (uint32_t k = slotOf(key, m_mask);; k = (k + 1) & m_mask) {
            uint32_t at = m_index[k];
            if (at == 0)
                return nullptr;
            if (m_items[at - 1].first == key)
                return &m_items[at - 1].second;
        }
    }
    for (const auto &item : m_items)
        if (item.first == key)
            return &item.second;
    return nullptr;
}

Value *Members::find(Sym key)
{
    return const_cast<Value *>(static_cast<const Members *>(this)->find(key));
}

bool Members::set(Sym key, Value value)
{
    if (Value *v = find(key)) {
        *v = std::move(value);
        return false;
    }
    add(key, std::move(value));
    return true;
}

Value *Members::add(Sym key, Value value)
{
    m_items.emplace_back(key, std::move(value));
    if (!m_index.empty()) {
        if (m_items.size() * 2 > m_index.size())
            rebuildIndex();
        else
            indexInsert(uint32_t(m_items.size() - 1));
    } else if (m_items.size() > 24) {
        rebuildIndex();
    }
    return &m_items.back().second;
}

bool Members::remove(Sym key)
{
    for (size_t k = 0; k < m_items.size(); ++k)
        if (m_items[k].first == key) {
            m_items.erase(m_items.begin() + long(k));
            if (!m_index.empty())
                rebuildIndex();
            return true;
        }
    return false;
}

void Members::clear()
{
    std::vector<std::pair<Sym, Value>> gone;
    gone.swap(m_items);
    m_index.clear();
    m_mask = 0;
}

void Members::clearKeepingRoom()
{
    m_items.clear();
    std::vector<uint32_t>().swap(m_index);
    m_mask = 0;
}

void Members::indexInsert(uint32_t item)
{
    for (uint32_t k = slotOf(m_items[item].first, m_mask);; k = (k + 1) & m_mask)
        if (m_index[k] == 0) {
            m_index[k] = item + 1;
            return;
        }
}

size_t Members::indexSizeFor(size_t items)
{
    size_t size = 64;
    while (size < items * 4)
        size *= 2;
    return size;
}

size_t Members::heldBytes() const
{
    size_t bytes = 0;
    if (m_items.capacity() > 0)
        bytes += m_items.capacity() * sizeof(m_items[0]) + Heap::kAllocOverhead;
    if (m_index.capacity() > 0)
        bytes += m_index.capacity() * sizeof(uint32_t) + Heap::kAllocOverhead;
    return bytes;
}

size_t Members::bytesToAddOne() const
{
    const size_t items = m_items.size() + 1;
    size_t bytes = 0;
    if (m_items.size() == m_items.capacity())
        bytes += std::max<size_t>(1, 2 * m_items.capacity()) * sizeof(m_items[0]) + Heap::kAllocOverhead;
    // as add() decides below
    if (m_index.empty() ? items > 24 : items * 2 > m_index.size())
        bytes += indexSizeFor(items) * sizeof(uint32_t) + Heap::kAllocOverhead;
    return bytes;
}

bool setChargedMember(Heap &heap, Object *owner, Members &members, Sym key, Value value)
{
    if (Value *v = members.find(key)) {
        *v = std::move(value);
        return false;
    }
    heap.ensureRoom(members.bytesToAddOne());
    const size_t before = members.heldBytes();
    members.add(key, std::move(value));
    heap.charge(owner, (long long)members.heldBytes() - (long long)before);
    return true;
}

void Members::rebuildIndex()
{
    const size_t size = indexSizeFor(m_items.size());
    // the old index goes first: the new one never stands beside it
    std::vector<uint32_t>().swap(m_index);
    m_index.assign(size, 0);
    m_mask = uint32_t(size - 1);
    for (size_t k = 0; k < m_items.size(); ++k)
        indexInsert(uint32_t(k));
}

// ---- errors ----

QString Error::text() const
{
    QString where;
    if (!m_file.isEmpty())
        where = m_file;
    if (m_line > 0) {
        if (!where.isEmpty())
            where += u':';
        where += QString::number(m_line);
        if (m_column > 0)
            where += u':' + QString::number(m_column);
    }
    return where.isEmpty() ? m_message : where + QStringLiteral(": ") + m_message;
}

const char *Error::what() const noexcept
{
    m_what = text().toUtf8();
    return m_what.constData();
}

} // namespace quorvel::dava
