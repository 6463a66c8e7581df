// The core library: members of numbers, texts, lists, structs and futures, and the
// global namespaces Math, int, float, num, str, List and Future. Nothing in it reaches
// files, processes, the network or the clock. Here: the properties, the ordering of
// values, the installation of the namespaces, and the dispatch of a method call to the
// file of its kind of value (library_*.cpp).

#include "platform/dava/core_library_support.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::dava {

using namespace library;

// Orders two values as -1, 0 or 1, and fails for pairs that have no order, such as a text and a
// number.
int Runtime::compare(const Value &a, const Value &b, const Pos &pos)
{
    if (a.isNumber() && b.isNumber()) {
        // Two ints are compared as ints, because large ones lose digits as doubles. A mixed pair
        // goes through double: 1 against 1.5 becomes 1.0 < 1.5 and gives -1.
        if (a.type == VType::Int && b.type == VType::Int)
            return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        double x = a.asReal(), y = b.asReal();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.is(OKind::Str) && b.is(OKind::Str)) {
        // QString::compare is case-sensitive here and goes by character codes, not by the user's
        // language, so "Z" comes before "a". Its result can be any int, hence the reduction to -1,
        // 0 or 1.
        int c = a.as<StrObj>()->s.compare(b.as<StrObj>()->s);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // false counts as 0 and true as 1, so false against true gives -1.
    if (a.type == VType::Bool && b.type == VType::Bool)
        return int(a.b) - int(b.b);
    fail(pos, QStringLiteral("Cannot compare %1 and %2").arg(typeName(a), typeName(b)));
}

// Answers the properties that need no call. False means that there is no such property and out was
// not written; getMember then goes on to look for a built-in method of that name.
bool Runtime::builtinProperty(const Value &obj, Sym name, Value *out, const Pos &pos)
{
    if (obj.isNumber()) {
        double d = obj.asReal();
        switch (name) {
        case S_isNaN:
            *out = Value::boolean(std::isnan(d));
            return true;
        case S_isFinite:
            *out = Value::boolean(std::isfinite(d));
            return true;
        // The sign bit is asked for because -0.0 < 0 is false; negative zero therefore counts as
        // negative, while the int 0 does not.
        case S_isNegative:
            *out = Value::boolean(d < 0 || (d == 0 && std::signbit(d)));
            return true;
        // The result keeps the type of the number: the int -7 gives the int -1, and 2.5 gives 1.0.
        // A real that is neither above nor below zero is returned itself, which preserves -0.0 and
        // NaN.
        case S_sign:
            *out = obj.type == VType::Int ? Value::integer(obj.i > 0       ? 1
                                                               : obj.i < 0 ? -1
                                                                           : 0)
                                          : Value::real(d > 0       ? 1.0
                                                            : d < 0 ? -1.0
                                                                    : d);
            return true;
        default:
            return false;
        }
    }
    if (!obj.isObject())
        return false;
    switch (obj.o->kind) {
    case OKind::Str: {
        const QString &s = obj.as<StrObj>()->s;
        switch (name) {
        // Counts UTF-16 units, the same units getIndex uses, so length - 1 is the last valid
        // index.
        case S_length:
            *out = Value::integer(s.size());
            return true;
        case S_isEmpty:
            *out = Value::boolean(s.isEmpty());
            return true;
        case S_isNotEmpty:
            *out = Value::boolean(!s.isEmpty());
            return true;
        default:
            return false;
        }
    }
    case OKind::List: {
        auto &items = obj.as<ListObj>()->items;
        switch (name) {
        case S_length:
            *out = Value::integer(int64_t(items.size()));
            return true;
        case S_isEmpty:
            *out = Value::boolean(items.empty());
            return true;
        case S_isNotEmpty:
            *out = Value::boolean(!items.empty());
            return true;
        case S_first:
        case S_last:
            // An empty list has no item to give, and front or back on an empty vector is
            // undefined, so this check must stay ahead of them.
            if (items.empty())
                fail(pos, QStringLiteral("The list is empty: it has no %1 item").arg(syms.name(name)));
            *out = name == S_first ? items.front() : items.back();
            return true;
        // Builds a new list from the items in reverse; the original keeps its order, and later
        // changes to either list's items do not show in the other.
        case S_reversed:
            *out = list(std::vector<Value>(items.rbegin(), items.rend()));
            return true;
        default:
            return false;
        }
    }
    case OKind::Struct: {
        // full is called first, so that data not yet read is present before members are counted or
        // listed.
        auto &m = full(obj.as<StructObj>())->members;
        switch (name) {
        case S_length:
            *out = Value::integer(int64_t(m.size()));
            return true;
        case S_isEmpty:
            *out = Value::boolean(m.size() == 0);
            return true;
        case S_isNotEmpty:
            *out = Value::boolean(m.size() != 0);
            return true;
        case S_keys:
        case S_values:
        case S_entries: {
            // Room is asked for before the vector is reserved, as its memory is taken ahead of the
            // list that will own it. For 1000 members this is 1000 * sizeof(Value). The result is
            // a snapshot: adding members later does not extend it.
            heap.ensureRoom(m.size() * sizeof(Value));
            std::vector<Value> items;
            items.reserve(m.size());
            for (const auto &[key, value] : m.items()) {
                if (name == S_keys)
                    items.push_back(str(syms.name(key)));
                else if (name == S_values)
                    items.push_back(value);
                else
                    items.push_back(mapEntry(str(syms.name(key)), value));
            }
            *out = list(std::move(items));
            return true;
        }
        default:
            return false;
        }
    }
    case OKind::TypeObject: {
        // Namespaces are told apart by object identity, not by name, so this works only after
        // installCoreGlobals has filled m_math and m_float.
        if (obj.o == m_math.o) {
            switch (name) {
            case S_pi:
                *out = Value::real(M_PI);
                return true;
            case S_e:
                *out = Value::real(M_E);
                return true;
            case S_ln2:
                *out = Value::real(M_LN2);
                return true;
            case S_ln10:
                *out = Value::real(M_LN10);
                return true;
            case S_infinity:
                *out = Value::real(std::numeric_limits<double>::infinity());
                return true;
            case S_nan:
                *out = Value::real(std::numeric_limits<double>::quiet_NaN());
                return true;
            default:
                return false;
            }
        }
        if (obj.o == m_float.o) {
            if (name == S_infinity) {
                *out = Value::real(std::numeric_limits<double>::infinity());
                return true;
            }
            if (name == S_nan) {
                *out = Value::real(std::numeric_limits<double>::quiet_NaN());
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

// Runs a built-in method, or, when out is null, just tells whether it exists. The methods for each
// kind receive the null out as well and must then answer without doing the work, since getMember
// asks with empty arguments. False means the name is unknown, and the caller reports the error.
bool Runtime::builtinMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;

    if (obj.isNumber())
        return numberMethod(obj, name, a, out, pos);
    if (obj.type == VType::Bool) {
        if (name != S_toString)
            return false;
        if (!probe)
            *out = str(textOf(obj));
        return true;
    }
    if (!obj.isObject())
        return false;

    switch (obj.o->kind) {
    case OKind::Str:
        return textMethod(obj, name, a, out, pos);
    case OKind::List:
        return listMethod(obj, name, a, out, pos);
    case OKind::Struct:
        return structMethod(obj, name, a, out, pos);
    case OKind::Future:
        return futureMethod(obj, name, a, out, pos);
    case OKind::TypeObject:
        return namespaceMethod(obj, name, a, out, pos);
    default:
        return false;
    }
}

// Creates one object per namespace and stores it twice: in a global slot, where scripts find it by
// name, and in a runtime member, where builtinProperty compares against it. The slot is marked
// final.
void Runtime::installCoreGlobals()
{
    auto install = [&](const char *name, Value &keep) {
        keep = Value(heap.make<TypeObject>(QString::fromLatin1(name)));
        int slot = globalSlot(QString::fromLatin1(name));
        globals[size_t(slot)] = keep;
        globalFinal[size_t(slot)] = 1;
    };
    install("Math", m_math);
    install("int", m_int);
    install("float", m_float);
    install("num", m_num);
    install("str", m_str);
    install("bool", m_bool);
    install("List", m_list);
    install("Future", m_future);
}

} // namespace quorvel::dava
