// The core library's members of numbers: rounding, conversions, texts of numbers.

#include "platform/dava/core_library_support.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <cmath>
#include <limits>

namespace quorvel::dava {

using namespace library;

// Members of both integers and reals. As in the other method tables, a null out only asks whether
// the name exists, and the name list must agree with the cases of the switch.
bool Runtime::numberMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;
    const QString &mname = syms.name(name);
    if (!among(name,
               {S_round, S_floor, S_ceil, S_truncate, S_toInt, S_toDouble, S_toStringAsFixed, S_toStringAsPrecision,
                S_abs, S_clamp, S_compareTo, S_toString, S_remainder}))
        return false;
    if (probe)
        return true;
    bool isInt = obj.type == VType::Int;
    // Exact for integers only up to 2 to the 53rd, so branches that must keep an integer exact use
    // obj itself or obj.i.
    double d = obj.asReal();
    switch (name) {
    case S_round:
    case S_floor:
    case S_ceil:
    case S_truncate:
    case S_toInt:
        needArgs(*this, a, 0, 0, mname, pos);
        // An integer is already whole and is returned as it is. For -2.7, round and floor give -3,
        // while ceil, truncate and toInt give -2.
        if (isInt) {
            *out = obj;
            return true;
        }
        *out = Value::integer(toWhole(*this,
                                      name == S_round       ? std::round(d)
                                          : name == S_floor ? std::floor(d)
                                          : name == S_ceil  ? std::ceil(d)
                                                            : std::trunc(d),
                                      pos));
        return true;
    case S_toDouble:
        *out = Value::real(d);
        return true;
    case S_toStringAsFixed: {
        int64_t digits = intArg(*this, a, 0, pos, "The number of digits");
        if (digits < 0 || digits > 20)
            fail(pos, QStringLiteral("toStringAsFixed takes 0 to 20 digits, not %1").arg(digits));
        // Infinities and NaN have no digits to fix, so their text comes from numberText.
        if (!std::isfinite(d)) {
            *out = str(numberText(d));
            return true;
        }
        *out = str(QString::number(d, 'f', int(digits)));
        return true;
    }
    case S_toStringAsPrecision: {
        int64_t digits = intArg(*this, a, 0, pos, "The precision");
        // The precision counts significant digits, and the 'g' format changes to an exponent when
        // they do not reach the units: 1234.5 with 2 digits gives "1.2e+03".
        if (digits < 1 || digits > 21)
            fail(pos, QStringLiteral("toStringAsPrecision takes 1 to 21 digits, not %1").arg(digits));
        *out = str(QString::number(d, 'g', int(digits)));
        return true;
    }
    case S_abs:
        *out = isInt ? Value::integer(obj.i < 0 ? wrapSub(0, obj.i) : obj.i) : Value::real(std::fabs(d));
        return true;
    case S_clamp: {
        needArgs(*this, a, 2, 2, mname, pos);
        const Value &lo = a.at(0), &hi = a.at(1);
        if (!lo.isNumber() || !hi.isNumber())
            fail(pos, QStringLiteral("clamp takes two numbers"));
        // Crossed bounds are refused first, since the result would otherwise depend on which bound
        // is tested first. The chosen value keeps its own type: 7 clamped to 0 and 4.5 gives the
        // real 4.5.
        if (compare(lo, hi, pos) > 0)
            fail(pos, QStringLiteral("clamp: the lower bound is above the upper one"));
        *out = compare(obj, lo, pos) < 0 ? lo : compare(obj, hi, pos) > 0 ? hi : obj;
        return true;
    }
    case S_compareTo:
        *out = Value::integer(compare(obj, a.at(0), pos));
        return true;
    case S_toString:
        *out = str(textOf(obj));
        return true;
    case S_remainder: {
        const Value &y = a.at(0);
        if (isInt && y.type == VType::Int) {
            // Zero is refused before the % operator, where it would be undefined. A divisor of -1
            // gives 0 directly, because the smallest integer % -1 overflows. The sign follows the
            // dividend: -7 and 3 give -1. In the real branch a zero divisor gives NaN, not an
            // error.
            if (y.i == 0)
                fail(pos, QStringLiteral("Integer division by zero"));
            *out = Value::integer(y.i == -1 ? 0 : obj.i % y.i);
        } else {
            *out = Value::real(std::fmod(d, numArg(*this, a, 0, pos, "The divisor")));
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace quorvel::dava
