// The core library: members of numbers, texts, lists, structs and futures, and the
// global namespaces Math, int, float, num, str, List and Future. Nothing here reaches
// files, processes, the network or the clock.

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::dava {

namespace {

bool among(Sym name, std::initializer_list<Sym> names)
{
    for (Sym s : names)
        if (s == name)
            return true;
    return false;
}

int64_t intArg(Runtime &rt, CallArgs &a, size_t k, const Pos &pos, const char *what)
{
    const Value &v = a.at(k);
    if (v.type != VType::Int)
        rt.fail(pos, QStringLiteral("%1 must be an int, not %2").arg(QLatin1String(what), rt.typeName(v)));
    return v.i;
}

double numArg(Runtime &rt, CallArgs &a, size_t k, const Pos &pos, const char *what)
{
    const Value &v = a.at(k);
    if (!v.isNumber())
        rt.fail(pos, QStringLiteral("%1 must be a number, not %2").arg(QLatin1String(what), rt.typeName(v)));
    return v.asReal();
}

const QString &strArg(Runtime &rt, CallArgs &a, size_t k, const Pos &pos, const char *what)
{
    const Value &v = a.at(k);
    if (!v.is(OKind::Str))
        rt.fail(pos, QStringLiteral("%1 must be a text, not %2").arg(QLatin1String(what), rt.typeName(v)));
    return v.as<StrObj>()->s;
}

void needArgs(Runtime &rt, CallArgs &a, size_t min, size_t max, const QString &name, const Pos &pos)
{
    if (a.size() < min || a.size() > max) {
        if (min == max)
            rt.fail(pos, QStringLiteral("'%1' expects %2 arguments but got %3").arg(name).arg(min).arg(a.size()));
        rt.fail(pos,
                QStringLiteral("'%1' expects %2 to %3 arguments but got %4").arg(name).arg(min).arg(max).arg(a.size()));
    }
}

Value call1(Runtime &rt, const Value &fn, Value x, const Pos &pos)
{
    CallArgs args;
    args.positional.push_back(std::move(x));
    return rt.callValue(fn, args, pos);
}

Value call2(Runtime &rt, const Value &fn, Value x, Value y, const Pos &pos)
{
    CallArgs args;
    args.positional.push_back(std::move(x));
    args.positional.push_back(std::move(y));
    return rt.callValue(fn, args, pos);
}

int64_t toWhole(Runtime &rt, double d, const Pos &pos)
{
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        rt.fail(pos, QStringLiteral("%1 has no whole-number value").arg(numberText(d)));
    return int64_t(d);
}

void chargeGrowth(Runtime &rt, ListObj *l, size_t before)
{
    size_t after = l->items.capacity();
    if (after != before)
        rt.heap.charge(l, (long long)(after - before) * (long long)sizeof(Value));
}

// A merge sort that stays within bounds whatever the comparer answers.
void mergeSort(Runtime &rt, std::vector<Value> &v, const std::function<bool(const Value &, const Value &)> &less,
               const Pos &pos)
{
    size_t n = v.size();
    std::vector<Value> tmp(n);
    size_t steps = 0;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) {
                rt.pollStop(steps++, pos);
                tmp[k++] = less(v[b], v[a]) ? v[b++] : v[a++];
            }
            while (a < mid)
                tmp[k++] = v[a++];
            while (b < hi)
                tmp[k++] = v[b++];
        }
        v.swap(tmp);
    }
}

} // namespace

int Runtime::compare(const Value &a, const Value &b, const Pos &pos)
{
    if (a.isNumber() && b.isNumber()) {
        if (a.type == VType::Int && b.type == VType::Int)
            return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        double x = a.asReal(), y = b.asReal();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.is(OKind::Str) && b.is(OKind::Str)) {
        int c = a.as<StrObj>()->s.compare(b.as<StrObj>()->s);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.type == VType::Bool && b.type == VType::Bool)
        return int(a.b) - int(b.b);
    fail(pos, QStringLiteral("Cannot compare %1 and %2").arg(typeName(a), typeName(b)));
}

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
        case S_isNegative:
            *out = Value::boolean(d < 0 || (d == 0 && std::signbit(d)));
            return true;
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
            if (items.empty())
                fail(pos, QStringLiteral("The list is empty: it has no %1 item").arg(syms.name(name)));
            *out = name == S_first ? items.front() : items.back();
            return true;
        case S_reversed:
            *out = list(std::vector<Value>(items.rbegin(), items.rend()));
            return true;
        default:
            return false;
        }
    }
    case OKind::Struct: {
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
        const QString &t = obj.as<TypeObject>()->name;
        if (t == QLatin1String("Math")) {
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
        if (t == QLatin1String("float")) {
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

static Value parseNumber(Runtime &rt, const QString &text, bool wantInt, bool wantReal, bool orNull, const Pos &pos)
{
    QString t = text.trimmed();
    bool ok = false;
    if (!wantReal || !wantInt) {
        if (wantInt) {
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

static double realPow(double x, double y)
{
    return std::pow(x, y);
}

bool Runtime::builtinMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;
    const QString &mname = syms.name(name);

    // ---- numbers ----
    if (obj.isNumber()) {
        if (!among(name,
                   {S_round, S_floor, S_ceil, S_truncate, S_toInt, S_toDouble, S_toStringAsFixed, S_toStringAsPrecision,
                    S_abs, S_clamp, S_compareTo, S_toString, S_remainder}))
            return false;
        if (probe)
            return true;
        bool isInt = obj.type == VType::Int;
        double d = obj.asReal();
        switch (name) {
        case S_round:
        case S_floor:
        case S_ceil:
        case S_truncate:
        case S_toInt:
            needArgs(*this, a, 0, 0, mname, pos);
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
            if (!std::isfinite(d)) {
                *out = str(numberText(d));
                return true;
            }
            *out = str(QString::number(d, 'f', int(digits)));
            return true;
        }
        case S_toStringAsPrecision: {
            int64_t digits = intArg(*this, a, 0, pos, "The precision");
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
    // ---- texts ----
    case OKind::Str: {
        if (!among(name,
                   {S_substring, S_indexOf, S_lastIndexOf, S_contains, S_startsWith, S_endsWith, S_split, S_trim,
                    S_trimLeft, S_trimRight, S_toLowerCase, S_toUpperCase, S_replaceAll, S_replaceFirst, S_padLeft,
                    S_padRight, S_codeUnitAt, S_compareTo, S_toString}))
            return false;
        if (probe)
            return true;
        const QString &s = obj.as<StrObj>()->s;
        auto range = [&](int64_t v, const char *what) {
            if (v < 0 || v > s.size())
                fail(pos,
                     QStringLiteral("%1 %2 is out of range for a text of length %3")
                         .arg(QLatin1String(what))
                         .arg(v)
                         .arg(s.size()));
            return qsizetype(v);
        };
        switch (name) {
        case S_substring: {
            needArgs(*this, a, 1, 2, mname, pos);
            qsizetype start = range(intArg(*this, a, 0, pos, "The start"), "The start");
            qsizetype end =
                a.size() > 1 && !a.at(1).isNull() ? range(intArg(*this, a, 1, pos, "The end"), "The end") : s.size();
            if (end < start)
                fail(pos, QStringLiteral("The end %1 comes before the start %2").arg(end).arg(start));
            *out = str(s.mid(start, end - start));
            return true;
        }
        case S_indexOf:
        case S_lastIndexOf: {
            needArgs(*this, a, 1, 2, mname, pos);
            const QString &what = strArg(*this, a, 0, pos, "The text to find");
            if (name == S_indexOf) {
                qsizetype from = a.size() > 1 ? range(intArg(*this, a, 1, pos, "The start"), "The start") : 0;
                *out = Value::integer(s.indexOf(what, from));
            } else {
                qsizetype from = a.size() > 1 ? range(intArg(*this, a, 1, pos, "The start"), "The start") : -1;
                *out = Value::integer(s.lastIndexOf(what, from));
            }
            return true;
        }
        case S_contains:
            *out = Value::boolean(s.contains(strArg(*this, a, 0, pos, "The text to find")));
            return true;
        case S_startsWith:
            *out = Value::boolean(s.startsWith(strArg(*this, a, 0, pos, "The prefix")));
            return true;
        case S_endsWith:
            *out = Value::boolean(s.endsWith(strArg(*this, a, 0, pos, "The suffix")));
            return true;
        case S_split: {
            needArgs(*this, a, 1, 1, mname, pos);
            const QString &sep = strArg(*this, a, 0, pos, "The separator");
            std::vector<Value> items;
            if (sep.isEmpty()) {
                heap.ensureRoom(size_t(s.size()) * (sizeof(Value) + sizeof(StrObj)));
                for (QChar c : s) {
                    pollStop(items.size(), pos);
                    items.push_back(str(QString(c)));
                }
            } else {
                size_t pieces = size_t(s.count(sep)) + 1;
                items.reserve(pieces);
                // Texts cut into many pieces mostly repeat a few words: equal short pieces
                // share one text (texts never change), unless the pieces prove mostly distinct.
                QHash<QStringView, Value> seen;
                bool share = pieces >= 64;
                size_t fresh = 0;
                QStringView all(s);
                auto piece = [&](qsizetype from, qsizetype length) {
                    QStringView view = all.mid(from, length);
                    if (!share || length > 64) {
                        items.push_back(str(view.toString()));
                        return;
                    }
                    auto known = seen.constFind(view);
                    if (known != seen.constEnd()) {
                        items.push_back(known.value());
                        return;
                    }
                    items.push_back(str(view.toString()));
                    if (++fresh > 4096 && fresh * 2 > items.size()) {
                        share = false;
                        seen.clear();
                    } else {
                        seen.insert(view, items.back());
                    }
                };
                qsizetype from = 0;
                while (true) {
                    pollStop(items.size(), pos);
                    qsizetype at = s.indexOf(sep, from);
                    if (at < 0) {
                        piece(from, s.size() - from);
                        break;
                    }
                    piece(from, at - from);
                    from = at + sep.size();
                }
            }
            *out = list(std::move(items));
            return true;
        }
        case S_trim:
            *out = str(s.trimmed());
            return true;
        case S_trimLeft: {
            qsizetype k = 0;
            while (k < s.size() && s[k].isSpace())
                ++k;
            *out = str(s.mid(k));
            return true;
        }
        case S_trimRight: {
            qsizetype k = s.size();
            while (k > 0 && s[k - 1].isSpace())
                --k;
            *out = str(s.left(k));
            return true;
        }
        case S_toLowerCase:
            *out = str(s.toLower());
            return true;
        case S_toUpperCase:
            *out = str(s.toUpper());
            return true;
        case S_replaceAll:
        case S_replaceFirst: {
            needArgs(*this, a, 2, 2, mname, pos);
            const QString &from = strArg(*this, a, 0, pos, "The text to replace");
            const QString &to = strArg(*this, a, 1, pos, "The replacement");
            if (from.isEmpty())
                fail(pos, QStringLiteral("The text to replace is empty"));
            QString r = s;
            if (name == S_replaceAll) {
                qsizetype count = s.count(from);
                heap.ensureRoom(size_t(s.size() + count * (to.size() - from.size() + 1)) * 2);
                r.replace(from, to);
            } else {
                qsizetype at = s.indexOf(from);
                if (at >= 0)
                    r.replace(at, from.size(), to);
            }
            *out = str(std::move(r));
            return true;
        }
        case S_padLeft:
        case S_padRight: {
            needArgs(*this, a, 1, 2, mname, pos);
            int64_t width = intArg(*this, a, 0, pos, "The width");
            QString pad = a.size() > 1 ? strArg(*this, a, 1, pos, "The padding") : QStringLiteral(" ");
            if (width > s.size()) {
                size_t extra = size_t(width - s.size()) * size_t(std::max<qsizetype>(pad.size(), 1));
                if (width > (1 << 28))
                    failLimit(pos, QStringLiteral("Out of memory: a text of %1 characters is too long").arg(width));
                heap.ensureRoom(extra * 2);
                QString fill = pad.repeated(qsizetype(width - s.size()));
                *out = str(name == S_padLeft ? fill + s : s + fill);
            } else {
                *out = obj;
            }
            return true;
        }
        case S_codeUnitAt: {
            int64_t k = intArg(*this, a, 0, pos, "The index");
            if (k < 0 || k >= s.size())
                fail(pos, QStringLiteral("Index %1 is out of range for a text of length %2").arg(k).arg(s.size()));
            *out = Value::integer(s[qsizetype(k)].unicode());
            return true;
        }
        case S_compareTo:
            *out = Value::integer(compare(obj, a.at(0), pos));
            return true;
        case S_toString:
            *out = obj;
            return true;
        default:
            return false;
        }
    }

    // ---- lists ----
    case OKind::List: {
        if (!among(name, {S_add,        S_addAll, S_removeAt, S_removeLast, S_remove,     S_insert, S_indexOf,
                          S_contains,   S_map,    S_where,    S_any,        S_every,      S_fold,   S_reduce,
                          S_forEach,    S_sort,   S_join,     S_sublist,    S_clear,      S_toList, S_firstWhere,
                          S_indexWhere, S_take,   S_skip,     S_toString,   S_lastIndexOf}))
            return false;
        if (probe)
            return true;
        auto *l = obj.as<ListObj>();
        auto &items = l->items;
        auto index = [&](size_t k, size_t limit, const char *what) {
            int64_t v = intArg(*this, a, k, pos, what);
            if (v < 0 || uint64_t(v) > limit)
                fail(pos, QStringLiteral("Index %1 is out of range for a list of length %2").arg(v).arg(items.size()));
            return size_t(v);
        };
        switch (name) {
        case S_add: {
            needArgs(*this, a, 1, 1, mname, pos);
            size_t before = items.capacity();
            if (items.size() == before)
                heap.ensureRoom(std::max<size_t>(before, 4) * sizeof(Value));
            items.push_back(a.at(0));
            chargeGrowth(*this, l, before);
            *out = Value();
            return true;
        }
        case S_addAll: {
            needArgs(*this, a, 1, 1, mname, pos);
            if (!a.at(0).is(OKind::List))
                fail(pos, QStringLiteral("addAll takes a list, not %1").arg(typeName(a.at(0))));
            std::vector<Value> more = a.at(0).as<ListObj>()->items;
            heap.ensureRoom((items.size() + more.size()) * sizeof(Value));
            size_t before = items.capacity();
            items.insert(items.end(), more.begin(), more.end());
            chargeGrowth(*this, l, before);
            *out = Value();
            return true;
        }
        case S_removeAt: {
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
            Value keep = obj;
            std::vector<Value> result;
            for (size_t k = 0; k < l->items.size(); ++k) {
                Value item = l->items[k];
                Value r = call1(*this, fn, item, pos);
                if (name == S_map) {
                    result.push_back(std::move(r));
                    continue;
                }
                if (name == S_forEach)
                    continue;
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
            if (name == S_map || name == S_where)
                *out = list(std::move(result));
            else if (name == S_any)
                *out = Value::boolean(false);
            else if (name == S_every)
                *out = Value::boolean(true);
            else if (name == S_indexWhere)
                *out = Value::integer(-1);
            else if (name == S_firstWhere) {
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
                if (size_t(r.size()) * 2 > heap.limit())
                    failLimit(pos, QStringLiteral("The text would be too long"));
            }
            *out = str(std::move(r));
            return true;
        }
        case S_sublist: {
            needArgs(*this, a, 1, 2, mname, pos);
            size_t start = index(0, items.size(), "The start");
            size_t end = a.size() > 1 && !a.at(1).isNull() ? index(1, items.size(), "The end") : items.size();
            if (end < start)
                fail(pos, QStringLiteral("The end %1 comes before the start %2").arg(end).arg(start));
            *out = list(std::vector<Value>(items.begin() + long(start), items.begin() + long(end)));
            return true;
        }
        case S_take:
        case S_skip: {
            int64_t n = intArg(*this, a, 0, pos, "The count");
            size_t k = size_t(std::clamp<int64_t>(n, 0, int64_t(items.size())));
            *out = name == S_take ? list(std::vector<Value>(items.begin(), items.begin() + long(k)))
                                  : list(std::vector<Value>(items.begin() + long(k), items.end()));
            return true;
        }
        case S_clear: {
            long long before = (long long)items.capacity();
            std::vector<Value> gone;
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

    // ---- structs ----
    case OKind::Struct: {
        if (!among(name, {S_containsKey, S_remove, S_forEach, S_toString, S_addAll}))
            return false;
        if (probe)
            return true;
        auto *s = full(obj.as<StructObj>());
        switch (name) {
        case S_containsKey: {
            const Value &k = a.at(0);
            if (!k.is(OKind::Str)) {
                *out = Value::boolean(false);
                return true;
            }
            auto key = syms.find(k.as<StrObj>()->s);
            *out = Value::boolean(key && s->members.find(*key));
            return true;
        }
        case S_remove: {
            if (s->frozen)
                fail(pos, QStringLiteral("The struct cannot be changed"));
            Sym key = keyOf(a.at(0), pos);
            const Value *v = s->members.find(key);
            *out = v ? *v : Value();
            s->members.remove(key);
            return true;
        }
        case S_forEach: {
            Value fn = a.at(0), keep = obj;
            std::vector<std::pair<Sym, Value>> copy = s->members.items();
            for (auto &[key, value] : copy)
                call2(*this, fn, str(syms.name(key)), value, pos);
            *out = Value();
            return true;
        }
        case S_addAll: {
            if (!a.at(0).is(OKind::Struct))
                fail(pos, QStringLiteral("addAll takes a struct, not %1").arg(typeName(a.at(0))));
            std::vector<std::pair<Sym, Value>> copy = full(a.at(0).as<StructObj>())->members.items();
            for (auto &[key, value] : copy)
                setMember(obj, key, value, pos);
            *out = Value();
            return true;
        }
        case S_toString:
            *out = str(textOf(obj));
            return true;
        default:
            return false;
        }
    }

    // ---- futures ----
    case OKind::Future: {
        if (!among(name, {S_then, S_catchError, S_whenComplete}))
            return false;
        if (probe)
            return true;
        needArgs(*this, a, 1, 1, mname, pos);
        Value fn = a.at(0);
        Value next = newFuture();
        Runtime *rt = this;
        Pos p = pos;
        Sym which = name;
        listen(obj.as<FutureObj>(), [rt, fn, next, p, which](FutureObj *done) {
            FutureObj *n = next.as<FutureObj>();
            try {
                if (done->state == FutureObj::State::Done) {
                    if (which == S_catchError)
                        rt->completeFuture(n, done->result);
                    else if (which == S_whenComplete) {
                        CallArgs none;
                        rt->callValue(fn, none, p);
                        rt->completeFuture(n, done->result);
                    } else
                        rt->completeFuture(n, call1(*rt, fn, done->result, p));
                } else if (which == S_then) {
                    n->state = FutureObj::State::Failed;
                    n->result = done->result;
                    n->interpreterError = done->interpreterError;
                    n->errorFile = done->errorFile;
                    n->errorLine = done->errorLine;
                    n->errorColumn = done->errorColumn;
                    auto listeners = std::move(n->listeners);
                    for (auto &l : listeners)
                        l(n);
                } else {
                    Value r;
                    if (which == S_catchError)
                        r = call1(*rt, fn, done->result, p);
                    else {
                        CallArgs none;
                        rt->callValue(fn, none, p);
                    }
                    rt->completeFuture(n, r);
                }
            } catch (const Error &e) {
                if (e.kind() == Error::Kind::Stopped || e.kind() == Error::Kind::Limit)
                    throw;
                rt->failFuture(n, e);
            }
        });
        *out = next;
        return true;
    }

    // ---- namespaces ----
    case OKind::TypeObject: {
        const QString &t = obj.as<TypeObject>()->name;
        if (t == QLatin1String("Math")) {
            if (!among(name,
                       {S_log, S_log10, S_pow, S_sqrt, S_exp, S_abs, S_min, S_max, S_sin, S_cos, S_tan, S_atan, S_atan2,
                        S_asin, S_acos, S_floor, S_ceil, S_round}))
                return false;
            if (probe)
                return true;
            if (name == S_pow) {
                needArgs(*this, a, 2, 2, mname, pos);
                const Value &x = a.at(0), &y = a.at(1);
                if (x.type == VType::Int && y.type == VType::Int && y.i >= 0) {
                    int64_t r = 1, b = x.i;
                    for (int64_t e = y.i; e > 0; e >>= 1) {
                        if (e & 1)
                            r = wrapMul(r, b);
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
                numArg(*this, a, 0, pos, "The first number");
                numArg(*this, a, 1, pos, "The second number");
                const Value &x = a.at(0), &y = a.at(1);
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
                numArg(*this, a, 0, pos, "The number");
                *out = x.type == VType::Int ? Value::integer(x.i < 0 ? wrapSub(0, x.i) : x.i)
                                            : Value::real(std::fabs(x.d));
                return true;
            }
            double x = numArg(*this, a, 0, pos, "The number");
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
            switch (name) {
            case S_log:
                r = std::log(x);
                break;
            case S_log10:
                r = std::log10(x);
                break;
            case S_sqrt:
                r = std::sqrt(x);
                break;
            case S_exp:
                r = std::exp(x);
                break;
            case S_sin:
                r = std::sin(x);
                break;
            case S_cos:
                r = std::cos(x);
                break;
            case S_tan:
                r = std::tan(x);
                break;
            case S_atan:
                r = std::atan(x);
                break;
            case S_asin:
                r = std::asin(x);
                break;
            case S_acos:
                r = std::acos(x);
                break;
            default:
                break;
            }
            *out = Value::real(r);
            return true;
        }
        if (t == QLatin1String("int") || t == QLatin1String("float") || t == QLatin1String("num")) {
            if (!among(name, {S_parse, S_tryParse}))
                return false;
            if (probe)
                return true;
            needArgs(*this, a, 1, 1, mname, pos);
            if (!a.at(0).is(OKind::Str)) {
                if (name == S_tryParse) {
                    *out = Value();
                    return true;
                }
                strArg(*this, a, 0, pos, "The text to read");
            }
            *out = parseNumber(*this, a.at(0).as<StrObj>()->s, t != QLatin1String("float"), t != QLatin1String("int"),
                               name == S_tryParse, pos);
            return true;
        }
        if (t == QLatin1String("str")) {
            if (name != S_fromCharCode)
                return false;
            if (probe)
                return true;
            int64_t c = intArg(*this, a, 0, pos, "The code");
            if (c < 0 || c > 0x10FFFF)
                fail(pos, QStringLiteral("%1 is not a character code").arg(c));
            char32_t cp = char32_t(c);
            *out = str(QString::fromUcs4(&cp, 1));
            return true;
        }
        if (t == QLatin1String("List")) {
            if (!among(name, {S_filled, S_generate}))
                return false;
            if (probe)
                return true;
            needArgs(*this, a, 2, 2, mname, pos);
            int64_t n = intArg(*this, a, 0, pos, "The length");
            if (n < 0)
                fail(pos, QStringLiteral("A list cannot have the length %1").arg(n));
            if (uint64_t(n) > heap.limit() / sizeof(Value))
                failLimit(pos, QStringLiteral("Out of memory: a list of %1 items is too large").arg(n));
            heap.ensureRoom(size_t(n) * sizeof(Value));
            std::vector<Value> items;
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
        if (t == QLatin1String("Future")) {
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
            auto results = std::make_shared<std::vector<Value>>(futures.size());
            auto left = std::make_shared<size_t>(futures.size());
            Runtime *rt = this;
            if (futures.empty())
                completeFuture(all.as<FutureObj>(), list());
            for (size_t k = 0; k < futures.size(); ++k) {
                if (!futures[k].is(OKind::Future)) {
                    (*results)[k] = futures[k];
                    if (--*left == 0)
                        completeFuture(all.as<FutureObj>(), list(*results));
                    continue;
                }
                listen(futures[k].as<FutureObj>(), [rt, all, results, left, k](FutureObj *done) {
                    FutureObj *target = all.as<FutureObj>();
                    if (target->state != FutureObj::State::Pending)
                        return;
                    if (done->state == FutureObj::State::Failed) {
                        target->state = FutureObj::State::Failed;
                        target->result = done->result;
                        target->interpreterError = done->interpreterError;
                        target->errorFile = done->errorFile;
                        target->errorLine = done->errorLine;
                        target->errorColumn = done->errorColumn;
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
    default:
        return false;
    }
}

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
