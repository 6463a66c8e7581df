// The core library's global namespaces: Math, int, float, num, str, List and Future.

#include "platform/dava/core_library_support.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <cmath>
#include <limits>

namespace quorvel::dava {

using namespace library;

namespace {

// The two want flags choose the reading: int passes only wantInt, float only wantReal, and num
// both. With both set an integer is tried first, so "12" becomes an integer and "1.5" a real. Text
// that cannot be read gives null when orNull is set and otherwise ends in rt.fail, which must not
// return because no value follows it.
Value parseNumber(Runtime &rt, const QString &text, bool wantInt, bool wantReal, bool orNull, const Pos &pos)
{
    QString t = text.trimmed();
    bool ok = false;
    if (!wantReal || !wantInt) {
        if (wantInt) {
            // Only a leading lowercase "0x" selects base 16: "0x1F" loses its first two characters
            // and gives 31. A number outside 64 bits clears ok and counts as unreadable.
            qlonglong v = t.startsWith(QLatin1String("0x")) ? t.mid(2).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
            if (ok)
                return Value::integer(v);
        } else {
            double d = t.toDouble(&ok);
            if (ok && !t.isEmpty())
                return Value::real(d);
            if (t == QLatin1String("NaN"))
                return Value::real(std::numeric_limits<double>::quiet_NaN());
            if (t == QLatin1String("Infinity"))
                return Value::real(std::numeric_limits<double>::infinity());
            if (t == QLatin1String("-Infinity"))
                return Value::real(-std::numeric_limits<double>::infinity());
        }
    } else {
        // Whole numbers too large for 64 bits fail here and are read again as a double, so
        // "9223372036854775808" gives a rounded real instead of an error.
        qlonglong v = t.toLongLong(&ok, 10);
        if (ok)
            return Value::integer(v);
        double d = t.toDouble(&ok);
        if (ok && !t.isEmpty())
            return Value::real(d);
    }
    if (orNull)
        return Value();
    rt.fail(pos, QStringLiteral("Not a number: “%1”").arg(text.left(60)));
}

double realPow(double x, double y)
{
    return std::pow(x, y);
}

} // namespace

// Returns false and leaves *result unwritten for a name it does not handle. Arguments outside a
// function's domain are not errors here: the square root of -1 is NaN.
bool Runtime::mathOfOne(Sym name, double x, double *result)
{
    switch (name) {
    case S_log:
        *result = std::log(x);
        return true;
    case S_log10:
        *result = std::log10(x);
        return true;
    case S_sqrt:
        *result = std::sqrt(x);
        return true;
    case S_exp:
        *result = std::exp(x);
        return true;
    case S_sin:
        *result = std::sin(x);
        return true;
    case S_cos:
        *result = std::cos(x);
        return true;
    case S_tan:
        *result = std::tan(x);
        return true;
    case S_atan:
        *result = std::atan(x);
        return true;
    case S_asin:
        *result = std::asin(x);
        return true;
    case S_acos:
        *result = std::acos(x);
        return true;
    default:
        return false;
    }
}

// A null out turns the call into a question: does this namespace have such a method? The answer
// comes before any argument is looked at. Otherwise true means *out was written, false means the
// name is not known here, and bad arguments leave through fail. Comparing obj.o with each
// namespace's object picks the branch.
bool Runtime::namespaceMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;
    const QString &mname = syms.name(name);
    if (obj.o == m_math.o) {
        // The list must match the branches below: whatever is left after them goes to mathOfOne,
        // whose return value is not checked.
        if (!among(name,
                   {S_log, S_log10, S_pow, S_sqrt, S_exp, S_abs, S_min, S_max, S_sin, S_cos, S_tan, S_atan, S_atan2,
                    S_asin, S_acos, S_floor, S_ceil, S_round}))
            return false;
        if (probe)
            return true;
        if (name == S_pow) {
            needArgs(*this, a, 2, 2, mname, pos);
            const Value &x = a.at(0), &y = a.at(1);
            // Whole powers are computed by repeated squaring, so the result stays an integer. For
            // 3 to the 5th, r becomes 3, b goes 9 then 81, and r ends at 243. An exponent of 0
            // skips the loop and gives 1; a negative one takes the real branch, so 2 to the -1
            // gives 0.5.
            if (x.type == VType::Int && y.type == VType::Int && y.i >= 0) {
                int64_t r = 1, b = x.i;
                for (int64_t e = y.i; e > 0; e >>= 1) {
                    if (e & 1)
                        r = wrapMul(r, b);
                    // This squares once more than the result needs: for 10 to the 16th, b reaches
                    // 10 to the 32nd although the answer fits. A plain signed product would be
                    // undefined behaviour there.
                    b = wrapMul(b, b);
                }
                *out = Value::integer(r);
            } else {
                *out = Value::real(
                    realPow(numArg(*this, a, 0, pos, "The base"), numArg(*this, a, 1, pos, "The exponent")));
            }
            return true;
        }
        if (name == S_min || name == S_max) {
            needArgs(*this, a, 2, 2, mname, pos);
            // These calls are made for their type checks alone. The values are used as given, so
            // an integer that wins stays an integer.
            numArg(*this, a, 0, pos, "The first number");
            numArg(*this, a, 1, pos, "The second number");
            const Value &x = a.at(0), &y = a.at(1);
            // NaN has no place in an ordering, so it is settled before compare. Below, the first
            // value is taken when "first is not greater" agrees with "min was asked": for 2 and 5,
            // min gives 2 and max gives 5. On a tie min returns the first argument and max the
            // second.
            if (std::isnan(x.asReal()) || std::isnan(y.asReal()))
                *out = Value::real(std::numeric_limits<double>::quiet_NaN());
            else
                *out = (compare(x, y, pos) <= 0) == (name == S_min) ? x : y;
            return true;
        }
        if (name == S_atan2) {
            needArgs(*this, a, 2, 2, mname, pos);
            *out = Value::real(std::atan2(numArg(*this, a, 0, pos, "y"), numArg(*this, a, 1, pos, "x")));
            return true;
        }
        needArgs(*this, a, 1, 1, mname, pos);
        if (name == S_abs) {
            const Value &x = a.at(0);
            // The check has to come before x.i or x.d is read. The smallest integer has no
            // positive counterpart in 64 bits, which is why the negation goes through wrapSub.
            numArg(*this, a, 0, pos, "The number");
            *out = x.type == VType::Int ? Value::integer(x.i < 0 ? wrapSub(0, x.i) : x.i) : Value::real(std::fabs(x.d));
            return true;
        }
        double x = numArg(*this, a, 0, pos, "The number");
        // Integers are returned untouched, since a trip through double would lose digits above 2
        // to the 53rd. For reals, round moves halves away from zero: -2.5 gives -3.
        if (name == S_floor || name == S_ceil || name == S_round) {
            *out = a.at(0).type == VType::Int ? a.at(0)
                                              : Value::integer(toWhole(*this,
                                                                       name == S_floor      ? std::floor(x)
                                                                           : name == S_ceil ? std::ceil(x)
                                                                                            : std::round(x),
                                                                       pos));
            return true;
        }
        double r = 0;
        mathOfOne(name, x, &r);
        *out = Value::real(r);
        return true;
    }
    if (obj.o == m_int.o || obj.o == m_float.o || obj.o == m_num.o) {
        if (!among(name, {S_parse, S_tryParse}))
            return false;
        if (probe)
            return true;
        needArgs(*this, a, 1, 1, mname, pos);
        if (!a.at(0).is(OKind::Str)) {
            // tryParse answers null for a value that is not text, just as it does for unreadable
            // text.
            if (name == S_tryParse) {
                *out = Value();
                return true;
            }
            // Called only to raise the error for a wrong type; the cast to StrObj below relies on
            // it not returning.
            strArg(*this, a, 0, pos, "The text to read");
        }
        *out =
            parseNumber(*this, a.at(0).as<StrObj>()->s, obj.o != m_float.o, obj.o != m_int.o, name == S_tryParse, pos);
        return true;
    }
    if (obj.o == m_str.o) {
        if (name != S_fromCharCode)
            return false;
        if (probe)
            return true;
        int64_t c = intArg(*this, a, 0, pos, "The code");
        if (c < 0 || c > 0x10FFFF)
            fail(pos, QStringLiteral("%1 is not a character code").arg(c));
        // A code above 0xFFFF takes two UTF-16 units, so 0x1F600 makes a text of length 2.
        char32_t cp = char32_t(c);
        *out = str(QString::fromUcs4(&cp, 1));
        return true;
    }
    if (obj.o == m_list.o) {
        if (!among(name, {S_filled, S_generate}))
            return false;
        if (probe)
            return true;
        needArgs(*this, a, 2, 2, mname, pos);
        int64_t n = intArg(*this, a, 0, pos, "The length");
        // Negative lengths must be refused before the unsigned cast below, which would turn -1
        // into a huge number and report it as lack of memory.
        if (n < 0)
            fail(pos, QStringLiteral("A list cannot have the length %1").arg(n));
        // Dividing the limit, rather than multiplying n, keeps the test itself from overflowing,
        // and makes the product on the next line fit as well.
        if (uint64_t(n) > heap.limit() / sizeof(Value))
            failLimit(pos, QStringLiteral("Out of memory: a list of %1 items is too large").arg(n));
        heap.ensureRoom(size_t(n) * sizeof(Value));
        std::vector<Value> items;
        // filled puts copies of one Value in all slots, so a list or struct given here is shared
        // by them. generate calls the function once per index, in rising order: a length of 3
        // passes 0, 1 and 2.
        if (name == S_filled)
            items.assign(size_t(n), a.at(1));
        else {
            items.reserve(size_t(n));
            Value fn = a.at(1);
            for (int64_t k = 0; k < n; ++k)
                items.push_back(call1(*this, fn, Value::integer(k), pos));
        }
        *out = list(std::move(items));
        return true;
    }
    if (obj.o == m_future.o) {
        if (!among(name, {S_wait, S_value, S_error}))
            return false;
        if (probe)
            return true;
        needArgs(*this, a, 1, 1, mname, pos);
        if (name == S_value) {
            Value f = newFuture();
            completeFuture(f.as<FutureObj>(), a.at(0));
            *out = f;
            return true;
        }
        if (name == S_error) {
            Value f = newFuture();
            QString text = textOf(a.at(0));
            // The failed future keeps the thrown value together with its text and the position of
            // this call; the file name stays empty when pos.file is not positive.
            failFuture(
                f.as<FutureObj>(),
                Error::thrown(a.at(0), text, pos.line, pos.column, pos.file > 0 ? fileName(pos.file) : QString()));
            *out = f;
            return true;
        }
        if (!a.at(0).is(OKind::List))
            fail(pos, QStringLiteral("Future.wait takes a list, not %1").arg(typeName(a.at(0))));
        // completes with every result in order, or fails with the first failure
        std::vector<Value> futures = a.at(0).as<ListObj>()->items;
        Value all = newFuture();
        // Sized in advance so that a future writes to its own index and the results keep the
        // list's order, whatever order they finish in. Results and counter are shared pointers
        // because the listeners use them after this call has returned.
        auto results = std::make_shared<std::vector<Value>>(futures.size());
        auto left = std::make_shared<size_t>(futures.size());
        Runtime *rt = this;
        // With no items the loop never runs and nothing would bring the counter to zero, so the
        // future is completed here.
        if (futures.empty())
            completeFuture(all.as<FutureObj>(), list());
        for (size_t k = 0; k < futures.size(); ++k) {
            // A plain value counts as already finished. For [1, f, 3] with f pending the counter
            // drops from 3 to 1 here, and f's listener completes the list. A failed future never
            // lowers the counter, so it cannot reach zero after a failure.
            if (!futures[k].is(OKind::Future)) {
                (*results)[k] = futures[k];
                if (--*left == 0)
                    completeFuture(all.as<FutureObj>(), list(*results));
                continue;
            }
            listen(futures[k].as<FutureObj>(), [rt, all, results, left, k](FutureObj *done) {
                FutureObj *target = all.as<FutureObj>();
                // The first failure settles the target; whatever finishes later is ignored.
                if (target->state != FutureObj::State::Pending)
                    return;
                // The error fields are copied one by one, so the target reports the position where
                // the failure first arose.
                if (done->state == FutureObj::State::Failed) {
                    target->state = FutureObj::State::Failed;
                    target->result = done->result;
                    target->interpreterError = done->interpreterError;
                    target->errorFile = done->errorFile;
                    target->errorLine = done->errorLine;
                    target->errorColumn = done->errorColumn;
                    // Moved out before the calls, so a listener that registers another one on
                    // target does not disturb this loop.
                    auto listeners = std::move(target->listeners);
                    for (auto &l : listeners)
                        l(target);
                    return;
                }
                (*results)[k] = done->result;
                if (--*left == 0)
                    rt->completeFuture(target, rt->list(*results));
            });
        }
        *out = all;
        return true;
    }
    return false;
}

} // namespace quorvel::dava
