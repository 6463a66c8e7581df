// The core library's members of lists.

#include "platform/dava/core_library_support.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <algorithm>
#include <functional>

namespace quorvel::dava {

using namespace library;

namespace {

// A merge sort that stays within bounds whatever the comparer answers.
void mergeSort(Runtime &rt, std::vector<Value> &v, const std::function<bool(const Value &, const Value &)> &less,
               const Pos &pos)
{
    size_t n = v.size();
    std::vector<Value> tmp(n);
    size_t steps = 0;
    // Bottom-up: runs of `width` items are already sorted and are merged in pairs. With five items
    // the widths are 1, 2 and 4; at width 2 the last pair has lo = 4 and mid = hi = 5, so the lone
    // item is just copied over.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) {
                // `steps` counts on across all passes, so the polls do not start over with every
                // merge.
                rt.pollStop(steps++, pos);
                // The right item goes first only when it is strictly less, so equal items keep
                // their order and the sort is stable.
                tmp[k++] = less(v[b], v[a]) ? v[b++] : v[a++];
            }
            while (a < mid)
                tmp[k++] = v[a++];
            while (b < hi)
                tmp[k++] = v[b++];
        }
        // The merged pass becomes the input of the next one, and the result ends up in `v`; `tmp`
        // then holds stale values that the next pass overwrites.
        v.swap(tmp);
    }
}

} // namespace

void Runtime::listAdd(ListObj *l, Value item)
{
    auto &items = l->items;
    size_t before = items.capacity();
    // Room is asked for before the vector reallocates, so the heap's limit can stop the growth
    // first. A full list of 8 asks for 8 more values, an empty one for 4.
    if (items.size() == before)
        heap.ensureRoom(std::max<size_t>(before, 4) * sizeof(Value));
    items.push_back(std::move(item));
    chargeGrowth(*this, l, before);
}

// With a null `out` this is a probe: it tells whether lists have the member and runs nothing.
// Otherwise it runs the member and puts the answer in `*out`. False means that the name is not a
// list member, while bad arguments end in an error.
bool Runtime::listMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;
    const QString &mname = syms.name(name);
    // This set and the cases of the switch must agree: a name listed only here would pass the
    // probe and then reach `default`, which answers false.
    if (!among(name,
               {S_add,   S_addAll, S_removeAt,   S_removeLast, S_remove, S_insert,  S_indexOf,  S_contains,   S_map,
                S_where, S_any,    S_every,      S_fold,       S_reduce, S_forEach, S_sort,     S_join,       S_sublist,
                S_clear, S_toList, S_firstWhere, S_indexWhere, S_take,   S_skip,    S_toString, S_lastIndexOf}))
        return false;
    if (probe)
        return true;
    auto *l = obj.as<ListObj>();
    auto &items = l->items;
    // `limit` is inclusive: removeAt passes the last index, while insert and sublist pass the
    // length. The negative check comes first, since a negative number cast to unsigned would be
    // huge.
    auto index = [&](size_t k, size_t limit, const char *what) {
        int64_t v = intArg(*this, a, k, pos, what);
        if (v < 0 || uint64_t(v) > limit)
            fail(pos, QStringLiteral("Index %1 is out of range for a list of length %2").arg(v).arg(items.size()));
        return size_t(v);
    };
    switch (name) {
    case S_add: {
        needArgs(*this, a, 1, 1, mname, pos);
        listAdd(l, a.at(0));
        *out = Value();
        return true;
    }
    case S_addAll: {
        needArgs(*this, a, 1, 1, mname, pos);
        if (!a.at(0).is(OKind::List))
            fail(pos, QStringLiteral("addAll takes a list, not %1").arg(typeName(a.at(0))));
        // The items are copied because the argument may be this very list, and a vector must not
        // insert a range of itself.
        std::vector<Value> more = a.at(0).as<ListObj>()->items;
        heap.ensureRoom((items.size() + more.size()) * sizeof(Value));
        size_t before = items.capacity();
        items.insert(items.end(), more.begin(), more.end());
        chargeGrowth(*this, l, before);
        *out = Value();
        return true;
    }
    case S_removeAt: {
        // This has to come before the index check: on an empty list `items.size() - 1` would wrap
        // around to a huge limit.
        if (items.empty())
            fail(pos, QStringLiteral("The list is empty"));
        size_t k = index(0, items.size() - 1, "The index");
        *out = items[k];
        items.erase(items.begin() + long(k));
        return true;
    }
    case S_removeLast:
        if (items.empty())
            fail(pos, QStringLiteral("The list is empty"));
        *out = items.back();
        items.pop_back();
        return true;
    case S_remove:
        // Only the first equal item goes; the answer tells whether there was one.
        for (size_t k = 0; k < items.size(); ++k) {
            pollStop(k, pos);
            if (equals(items[k], a.at(0))) {
                items.erase(items.begin() + long(k));
                *out = Value::boolean(true);
                return true;
            }
        }
        *out = Value::boolean(false);
        return true;
    case S_insert: {
        needArgs(*this, a, 2, 2, mname, pos);
        // An index equal to the length is allowed and appends.
        size_t k = index(0, items.size(), "The index");
        size_t before = items.capacity();
        heap.ensureRoom((items.size() + 1) * sizeof(Value));
        items.insert(items.begin() + long(k), a.at(1));
        chargeGrowth(*this, l, before);
        *out = Value();
        return true;
    }
    case S_indexOf:
    case S_lastIndexOf: {
        int64_t found = -1;
        for (size_t k = 0; k < items.size(); ++k) {
            pollStop(k, pos);
            if (equals(items[k], a.at(0))) {
                found = int64_t(k);
                // indexOf stops at the first match, while lastIndexOf runs on and keeps the
                // latest. For 5 in [5, 7, 5] they give 0 and 2.
                if (name == S_indexOf)
                    break;
            }
        }
        *out = Value::integer(found);
        return true;
    }
    case S_contains: {
        bool found = false;
        for (size_t k = 0; k < items.size() && !found; ++k) {
            pollStop(k, pos);
            found = equals(items[k], a.at(0));
        }
        *out = Value::boolean(found);
        return true;
    }
    case S_map:
    case S_where:
    case S_any:
    case S_every:
    case S_forEach:
    case S_firstWhere:
    case S_indexWhere: {
        needArgs(*this, a, 1, name == S_firstWhere ? 2 : 1, mname, pos);
        Value fn = a.at(0);
        // `obj` is only a reference, so `keep` holds a Value of the list itself while script code
        // runs.
        Value keep = obj;
        std::vector<Value> result;
        // `fn` may change the list, so the size is read again every round and the item is copied
        // before the call. Items that `fn` appends are visited too.
        for (size_t k = 0; k < l->items.size(); ++k) {
            Value item = l->items[k];
            Value r = call1(*this, fn, item, pos);
            if (name == S_map) {
                result.push_back(std::move(r));
                continue;
            }
            if (name == S_forEach)
                continue;
            // map and forEach have moved on by now, so their callbacks may return anything; the
            // other members need an answer that `truth` accepts.
            bool t = truth(r, pos);
            if (name == S_where) {
                if (t)
                    result.push_back(item);
            } else if (name == S_any && t) {
                *out = Value::boolean(true);
                return true;
            } else if (name == S_every && !t) {
                *out = Value::boolean(false);
                return true;
            } else if (name == S_firstWhere && t) {
                *out = item;
                return true;
            } else if (name == S_indexWhere && t) {
                *out = Value::integer(int64_t(k));
                return true;
            }
        }
        // Getting here means no item decided the answer early. So on an empty list any gives
        // false, every gives true and indexWhere gives -1.
        if (name == S_map || name == S_where)
            *out = list(std::move(result));
        else if (name == S_any)
            *out = Value::boolean(false);
        else if (name == S_every)
            *out = Value::boolean(true);
        else if (name == S_indexWhere)
            *out = Value::integer(-1);
        else if (name == S_firstWhere) {
            // The optional second argument is a function, called only when nothing matched;
            // without it a miss is an error.
            if (a.size() < 2)
                fail(pos, QStringLiteral("No item matches"));
            CallArgs none;
            *out = callValue(a.at(1), none, pos);
        } else
            *out = Value();
        return true;
    }
    case S_fold: {
        needArgs(*this, a, 2, 2, mname, pos);
        Value acc = a.at(0), fn = a.at(1), keep = obj;
        // Folding [1, 2, 3] from 10 with addition gives 11, 13 and then 16. An empty list gives
        // back the start value without calling `fn`.
        for (size_t k = 0; k < l->items.size(); ++k)
            acc = call2(*this, fn, acc, l->items[k], pos);
        *out = acc;
        return true;
    }
    case S_reduce: {
        needArgs(*this, a, 1, 1, mname, pos);
        if (items.empty())
            fail(pos, QStringLiteral("Cannot reduce an empty list"));
        Value fn = a.at(0), keep = obj;
        // The first item is the start value, hence the error on an empty list; a list of one item
        // returns it without calling `fn`.
        Value acc = l->items[0];
        for (size_t k = 1; k < l->items.size(); ++k)
            acc = call2(*this, fn, acc, l->items[k], pos);
        *out = acc;
        return true;
    }
    case S_sort: {
        needArgs(*this, a, 0, 1, mname, pos);
        // the sort holds a copy and a work area as long as the list
        heap.ensureRoom(2 * items.size() * sizeof(Value));
        // Sorting a copy keeps `items` intact while the comparer runs, so an error thrown by it
        // leaves the list in its old order.
        std::vector<Value> copy = items;
        Value fn = a.at(0), keep = obj;
        if (fn.isNull())
            mergeSort(
                *this, copy, [&](const Value &x, const Value &y) { return compare(x, y, pos) < 0; }, pos);
        else
            mergeSort(
                *this, copy,
                [&](const Value &x, const Value &y) {
                    Value r = call2(*this, fn, x, y, pos);
                    if (!r.isNumber())
                        fail(pos, QStringLiteral("A comparer gives a number, not %1").arg(typeName(r)));
                    // Only a negative number puts `x` before `y`; zero leaves equal items in the
                    // order they had.
                    return r.asReal() < 0;
                },
                pos);
        l->items = std::move(copy);
        *out = Value();
        return true;
    }
    case S_join: {
        needArgs(*this, a, 0, 1, mname, pos);
        QString sep = a.size() > 0 ? strArg(*this, a, 0, pos, "The separator") : QString();
        QString r;
        for (size_t k = 0; k < items.size(); ++k) {
            pollStop(k, pos);
            if (k)
                r += sep;
            r += textOf(items[k]);
            // A UTF-16 unit takes two bytes. Checking after each item stops the text soon after it
            // passes the limit, not once the whole list is joined.
            if (size_t(r.size()) * 2 > heap.limit())
                failLimit(pos, QStringLiteral("The text would be too long"));
        }
        *out = str(std::move(r));
        return true;
    }
    case S_sublist: {
        needArgs(*this, a, 1, 2, mname, pos);
        size_t start = index(0, items.size(), "The start");
        // The end is exclusive, and a null end counts as the length. On five items, 1 and 3 give
        // the items at 1 and 2, while equal bounds give an empty list.
        size_t end = a.size() > 1 && !a.at(1).isNull() ? index(1, items.size(), "The end") : items.size();
        if (end < start)
            fail(pos, QStringLiteral("The end %1 comes before the start %2").arg(end).arg(start));
        *out = list(std::vector<Value>(items.begin() + long(start), items.begin() + long(end)));
        return true;
    }
    case S_take:
    case S_skip: {
        int64_t n = intArg(*this, a, 0, pos, "The count");
        // Counts out of range are clamped, not refused: on three items, take with 9 gives all
        // three and skip with 9 gives none; a negative count acts as 0.
        size_t k = size_t(std::clamp<int64_t>(n, 0, int64_t(items.size())));
        *out = name == S_take ? list(std::vector<Value>(items.begin(), items.begin() + long(k)))
                              : list(std::vector<Value>(items.begin() + long(k), items.end()));
        return true;
    }
    case S_clear: {
        // Signed, because it is negated below to credit the heap.
        long long before = (long long)items.capacity();
        std::vector<Value> gone;
        // Swapping gives up the storage as well, which `clear()` on the vector would keep. That is
        // why the whole old capacity is credited, not just the items in use.
        gone.swap(items);
        heap.charge(l, -before * (long long)sizeof(Value));
        *out = Value();
        return true;
    }
    case S_toList:
        *out = list(items);
        return true;
    case S_toString:
        *out = str(textOf(obj));
        return true;
    default:
        return false;
    }
}

} // namespace quorvel::dava
