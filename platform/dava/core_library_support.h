/*
 * Checks the arguments of built-in methods and turns them into C++ values. The count is tested by
 * needArgs and the types by the readers, which end in rt.fail at the script's position; fail must
 * not return, as the code after it relies on the type. Callbacks go through callValue, so natives,
 * bound methods and classes work as well as script functions.
 */
#pragma once

// What the parts of the core library share: reading the arguments of a built-in call,
// calling back into the script, and charging a list's growth.

#include "platform/dava/runtime.h"

#include <QString>

#include <cmath>
#include <initializer_list>

namespace quorvel::dava::library {

inline bool among(Sym name, std::initializer_list<Sym> names)
{
    for (Sym s : names)
        if (s == name)
            return true;
    return false;
}

inline int64_t intArg(Runtime &rt, CallArgs &a, size_t k, const Pos &pos, const char *what)
{
    const Value &v = a.at(k);
    // The type must match exactly: the real 2.0 is refused, not converted.
    if (v.type != VType::Int)
        rt.fail(pos, QStringLiteral("%1 must be an int, not %2").arg(QLatin1String(what), rt.typeName(v)));
    return v.i;
}

inline double numArg(Runtime &rt, CallArgs &a, size_t k, const Pos &pos, const char *what)
{
    const Value &v = a.at(k);
    if (!v.isNumber())
        rt.fail(pos, QStringLiteral("%1 must be a number, not %2").arg(QLatin1String(what), rt.typeName(v)));
    return v.asReal();
}

// The result refers to the text inside the argument, so it is valid only while that text object
// lives.
inline const QString &strArg(Runtime &rt, CallArgs &a, size_t k, const Pos &pos, const char *what)
{
    const Value &v = a.at(k);
    if (!v.is(OKind::Str))
        rt.fail(pos, QStringLiteral("%1 must be a text, not %2").arg(QLatin1String(what), rt.typeName(v)));
    return v.as<StrObj>()->s;
}

inline void needArgs(Runtime &rt, CallArgs &a, size_t min, size_t max, const QString &name, const Pos &pos)
{
    if (a.size() < min || a.size() > max) {
        if (min == max)
            rt.fail(pos, QStringLiteral("'%1' expects %2 arguments but got %3").arg(name).arg(min).arg(a.size()));
        rt.fail(pos,
                QStringLiteral("'%1' expects %2 to %3 arguments but got %4").arg(name).arg(min).arg(max).arg(a.size()));
    }
}

inline Value call1(Runtime &rt, const Value &fn, Value x, const Pos &pos)
{
    CallArgs args;
    args.positional.push_back(std::move(x));
    return rt.callValue(fn, args, pos);
}

inline Value call2(Runtime &rt, const Value &fn, Value x, Value y, const Pos &pos)
{
    CallArgs args;
    args.positional.push_back(std::move(x));
    args.positional.push_back(std::move(y));
    return rt.callValue(fn, args, pos);
}

inline int64_t toWhole(Runtime &rt, double d, const Pos &pos)
{
    // The bound lies just under 2^63 (about 9.223e18), since casting a larger double to int64_t is
    // undefined. The cast drops the fraction: -2.7 gives -2.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        rt.fail(pos, QStringLiteral("%1 has no whole-number value").arg(numberText(d)));
    return int64_t(d);
}

// before is the capacity, not the size, read before the list was changed. Growing from 4 to 8
// charges 4 * sizeof(Value); items that fit the old capacity cost nothing.
inline void chargeGrowth(Runtime &rt, ListObj *l, size_t before)
{
    size_t after = l->items.capacity();
    if (after != before)
        rt.heap.charge(l, (long long)(after - before) * (long long)sizeof(Value));
}

} // namespace quorvel::dava::library
