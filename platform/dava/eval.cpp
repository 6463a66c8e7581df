// Evaluation of expressions and statements.

#include "platform/dava/nodes.h"
#include "platform/dava/runtime.h"

#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

namespace quorvel::dava {

namespace {

inline Frame *hop(Frame *f, int hops)
{
    for (; hops > 0; --hops)
        f = f->parent.as<Frame>();
    return f;
}

// Calls `use` with an operand: a local read in place from its slot, or else the value its
// expression gives.
template <class Use>
inline auto withOperand(Runtime &rt, Frame *frame, const ExprP &e, int slot, Use &&use)
{
    if (slot >= 0)
        return use(std::as_const(frame->vars[slot]));
    const Value v = e->eval(rt, frame);
    return use(v);
}

struct CallGuard
{
    Runtime &rt;
    CallGuard(Runtime &r, const Pos &pos) : rt(r) { rt.enterCall(pos); }
    ~CallGuard() { rt.leaveCall(); }
};

const char *opText(BinOp op)
{
    switch (op) {
    case BinOp::Add:
        return "+";
    case BinOp::Sub:
        return "-";
    case BinOp::Mul:
        return "*";
    case BinOp::Div:
        return "/";
    case BinOp::IntDiv:
        return "~/";
    case BinOp::Mod:
        return "%";
    case BinOp::Lt:
        return "<";
    case BinOp::Le:
        return "<=";
    case BinOp::Gt:
        return ">";
    case BinOp::Ge:
        return ">=";
    default:
        return "?";
    }
}

} // namespace

Value arithmetic(Runtime &rt, BinOp op, const Value &a, const Value &b, const Pos &pos)
{
    if (a.type == VType::Int && b.type == VType::Int) {
        int64_t x = a.i, y = b.i;
        switch (op) {
        case BinOp::Add:
            return Value::integer(wrapAdd(x, y));
        case BinOp::Sub:
            return Value::integer(wrapSub(x, y));
        case BinOp::Mul:
            return Value::integer(wrapMul(x, y));
        case BinOp::Div:
            return Value::real(double(x) / double(y));
        case BinOp::IntDiv:
            if (y == 0)
                rt.fail(pos, QStringLiteral("Integer division by zero"));
            if (y == -1)
                return Value::integer(wrapSub(0, x));
            return Value::integer(x / y);
        case BinOp::Mod: {
            if (y == 0)
                rt.fail(pos, QStringLiteral("Integer division by zero"));
            if (y == -1)
                return Value::integer(0);
            int64_t r = x % y;
            if (r < 0)
                r = y < 0 ? r - y : r + y;
            return Value::integer(r);
        }
        case BinOp::Lt:
            return Value::boolean(x < y);
        case BinOp::Le:
            return Value::boolean(x <= y);
        case BinOp::Gt:
            return Value::boolean(x > y);
        case BinOp::Ge:
            return Value::boolean(x >= y);
        default:
            break;
        }
    } else if (a.isNumber() && b.isNumber()) {
        double x = a.asReal(), y = b.asReal();
        switch (op) {
        case BinOp::Add:
            return Value::real(x + y);
        case BinOp::Sub:
            return Value::real(x - y);
        case BinOp::Mul:
            return Value::real(x * y);
        case BinOp::Div:
            return Value::real(x / y);
        case BinOp::IntDiv: {
            double q = std::trunc(x / y);
            if (!std::isfinite(q) || std::fabs(q) >= 9.2e18)
                rt.fail(pos, QStringLiteral("The result of ~/ is not a whole number: %1").arg(numberText(x / y)));
            return Value::integer(int64_t(q));
        }
        case BinOp::Mod: {
            double r = std::fmod(x, y);
            if (r < 0)
                r += std::fabs(y);
            return Value::real(r);
        }
        case BinOp::Lt:
            return Value::boolean(x < y);
        case BinOp::Le:
            return Value::boolean(x <= y);
        case BinOp::Gt:
            return Value::boolean(x > y);
        case BinOp::Ge:
            return Value::boolean(x >= y);
        default:
            break;
        }
    } else if (a.is(OKind::Str) && b.is(OKind::Str)) {
        const QString &x = a.as<StrObj>()->s;
        const QString &y = b.as<StrObj>()->s;
        switch (op) {
        case BinOp::Add:
            rt.heap.ensureRoom(size_t(x.size() + y.size()) * 2);
            if (size_t(x.size()) + size_t(y.size()) > size_t(std::numeric_limits<int>::max() / 2))
                rt.failLimit(pos, QStringLiteral("The text would be too long"));
            return rt.str(x + y);
        case BinOp::Lt:
            return Value::boolean(x < y);
        case BinOp::Le:
            return Value::boolean(x <= y);
        case BinOp::Gt:
            return Value::boolean(x > y);
        case BinOp::Ge:
            return Value::boolean(x >= y);
        default:
            break;
        }
    } else if (op == BinOp::Add && a.is(OKind::List) && b.is(OKind::List)) {
        const auto &x = a.as<ListObj>()->items;
        const auto &y = b.as<ListObj>()->items;
        rt.heap.ensureRoom((x.size() + y.size()) * sizeof(Value));
        std::vector<Value> out;
        out.reserve(x.size() + y.size());
        out.insert(out.end(), x.begin(), x.end());
        out.insert(out.end(), y.begin(), y.end());
        return rt.list(std::move(out));
    }
    if (a.isNull() || b.isNull())
        rt.fail(pos, QStringLiteral("Cannot apply '%1' to null").arg(QLatin1String(opText(op))));
    rt.fail(pos,
            QStringLiteral("Cannot apply '%1' to %2 and %3")
                .arg(QLatin1String(opText(op)), rt.typeName(a), rt.typeName(b)));
}

// ---- expressions ----

Value InterpolationExpr::eval(Runtime &rt, Frame *frame) const
{
    QString out;
    for (const ExprP &p : parts) {
        Value v = p->eval(rt, frame);
        if (v.is(OKind::Str))
            out += v.as<StrObj>()->s;
        else
            out += rt.textOf(v);
        if (size_t(out.size()) * 2 > rt.heap.limit())
            rt.failLimit(pos, QStringLiteral("The text would be too long"));
    }
    return rt.str(std::move(out));
}

Value ListExpr::eval(Runtime &rt, Frame *frame) const
{
    std::vector<Value> out;
    out.reserve(items.size());
    for (const ExprP &e : items)
        out.push_back(e->eval(rt, frame));
    return rt.list(std::move(out));
}

Value StructExpr::eval(Runtime &rt, Frame *frame) const
{
    Value s = rt.newStruct();
    auto *o = s.as<StructObj>();
    o->members.reserve(members.size());
    rt.heap.charge(o, (long long)members.size() * Members::kBytesPerMember);
    for (const auto &[key, e] : members)
        o->members.set(key, e->eval(rt, frame));
    return s;
}

Value GlobalExpr::eval(Runtime &rt, Frame *) const
{
    const Value &v = rt.globals[size_t(slot)];
    if (v.type == VType::Undefined)
        rt.fail(pos, QStringLiteral("'%1' is not defined").arg(rt.syms.name(name)));
    return v;
}

Value ImplicitMemberExpr::eval(Runtime &rt, Frame *frame) const
{
    if (thisHops >= 0) {
        const Value &self = hop(frame, thisHops)->vars[0];
        bool found = false;
        Value v = rt.instanceMember(self, name, &found, pos);
        if (found)
            return v;
    }
    Value cls = rt.classObject(cls_());
    if (cls.is(OKind::Class)) {
        bool found = false;
        Value v = rt.findStatic(cls.as<ClassObj>(), name, &found);
        if (found)
            return v;
    }
    const Value &g = rt.globals[size_t(globalSlot)];
    if (g.type == VType::Undefined)
        rt.fail(pos, QStringLiteral("'%1' is not defined").arg(rt.syms.name(name)));
    return g;
}

Value MemberExpr::eval(Runtime &rt, Frame *frame) const
{
    if (!chainKnown) {
        const Expr &inner = *object;
        chained = typeid(inner) == typeid(MemberExpr) ? static_cast<const MemberExpr *>(&inner) : nullptr;
        chainKnown = true;
    }
    if (chained) {
        return withOperand(rt, frame, chained->object, chained->objectSlot, [&](const Value &base) {
            // `row.ours.volume` on data not yet read: the number comes straight from the
            // data, with no struct made for `row.ours` (none could be seen)
            Value leaf;
            if (base.is(OKind::Struct) && rt.readThroughData(base.as<StructObj>(), chained->name, name, &leaf))
                return leaf;
            const Value middle = chained->read(rt, base);
            return read(rt, middle);
        });
    }
    return withOperand(rt, frame, object, objectSlot, [&](const Value &obj) { return read(rt, obj); });
}

Value MemberExpr::read(Runtime &rt, const Value &obj) const
{
    if (nullSafe && obj.isNull())
        return Value();
    if (obj.is(OKind::Struct)) {
        if (const Value *v = rt.structFind(obj.as<StructObj>(), name)) {
            if (!v->is(OKind::Function))
                return *v;
        }
    } else if (obj.isObject() &&
               (obj.o->kind == OKind::Str || obj.o->kind == OKind::List || obj.o->kind == OKind::TypeObject)) {
        // `text.isEmpty`, `list.length`, Math.pi and the like: answered without the general
        // member search (these kinds have only the core library's members)
        Value out;
        if (rt.builtinProperty(obj, name, &out, pos))
            return out;
    }
    // a getter may run code that assigns the local `obj` was read from: hold it
    const Value held = obj;
    return rt.getMember(held, name, pos);
}

Value IndexExpr::eval(Runtime &rt, Frame *frame) const
{
    return withOperand(rt, frame, object, objectSlot, [&](const Value &obj) {
        if (nullSafe && obj.isNull())
            return Value();
        return withOperand(rt, frame, index, indexSlot, [&](const Value &idx) {
            if (obj.is(OKind::List) && idx.type == VType::Int) {
                const auto &items = obj.as<ListObj>()->items;
                if (idx.i >= 0 && uint64_t(idx.i) < items.size())
                    return items[size_t(idx.i)];
            }
            return rt.getIndex(obj, idx, pos);
        });
    });
}

static void collectArgs(Runtime &rt, Frame *frame, const std::vector<Argument> &args, CallArgs &out)
{
    out.positional.reserve(args.size());
    for (const Argument &a : args) {
        if (a.name)
            out.named.emplace_back(a.name, a.value->eval(rt, frame));
        else
            out.positional.push_back(a.value->eval(rt, frame));
    }
}

Value CallExpr::eval(Runtime &rt, Frame *frame) const
{
    const Value callee = callee_eval(rt, frame);
    return invoke(rt, frame, callee);
}

Value GlobalCallExpr::eval(Runtime &rt, Frame *frame) const
{
    const Value &target = rt.globals[size_t(slot)];
    if (target.type == VType::Undefined)
        rt.fail(callee->pos, QStringLiteral("'%1' is not defined").arg(rt.syms.name(name)));
    return invoke(rt, frame, target);
}

Value CallExpr::invoke(Runtime &rt, Frame *frame, const Value &callee) const
{
    if (!hasNamed && callee.is(OKind::Function)) {
        // the common case: positional arguments straight into the new frame. The frame
        // takes the captured values before any argument runs; the code itself lives as
        // long as the runtime keeps its scripts.
        auto *fn = callee.as<FunctionObj>();
        const FuncDecl *d = fn->decl;
        size_t n = args.size();
        if (takesPositional(d, n)) {
            CallGuard guard(rt, pos);
            if (onStack(d)) {
                StackFrame sf(uint32_t(d->slotCount), fn->captured);
                Frame *f = sf.get();
                // the slots are fresh nulls: each argument is made in its slot, with no move
                for (size_t k = 0; k < n; ++k)
                    new (&f->vars[d->positional[k].slot]) Value(args[k].value->eval(rt, frame));
                for (size_t k = n; k < d->positional.size(); ++k) {
                    const Param &p = d->positional[k];
                    f->vars[p.slot] = p.defaultValue ? p.defaultValue->eval(rt, f) : Value();
                }
                return rt.runBody(d, f);
            }
            Value fv(rt.newFrame(d, fn->captured));
            Frame *f = fv.as<Frame>();
            for (size_t k = 0; k < n; ++k)
                new (&f->vars[d->positional[k].slot]) Value(args[k].value->eval(rt, frame));
            for (size_t k = n; k < d->positional.size(); ++k) {
                const Param &p = d->positional[k];
                f->vars[p.slot] = p.defaultValue ? p.defaultValue->eval(rt, f) : Value();
            }
            return rt.runBody(d, f);
        }
    }
    const Value held = callee; // the arguments may assign the global it came from
    CallArgs call;
    collectArgs(rt, frame, args, call);
    return rt.callValue(held, call, pos);
}

Value CallExpr::callee_eval(Runtime &rt, Frame *frame) const
{
    return callee->eval(rt, frame);
}

Value MethodCallExpr::eval(Runtime &rt, Frame *frame) const
{
    Value obj = object->eval(rt, frame);
    if (nullSafe && obj.isNull())
        return Value();
    if (args.size() == 1 && !hasNamed && obj.type == VType::Object && obj.o == rt.m_math.o) {
        // Math.log(x) and its kin straight to the function, with no method look-up; any
        // other name or argument takes the general path with the argument already made
        Value x = args[0].value->eval(rt, frame);
        double r = 0;
        if (x.isNumber() && Runtime::mathOfOne(name, x.asReal(), &r))
            return Value::real(r);
        CallArgs call;
        call.positional.push_back(std::move(x));
        return rt.callMethod(obj, name, call, pos);
    }
    if (name == S_add && args.size() == 1 && !hasNamed && obj.is(OKind::List)) {
        // lists have only the core library's methods: no look-up or argument list needed
        rt.listAdd(obj.as<ListObj>(), args[0].value->eval(rt, frame));
        return Value();
    }
    CallArgs call;
    collectArgs(rt, frame, args, call);
    return rt.callMethod(obj, name, call, pos);
}

Value SuperExpr::eval(Runtime &rt, Frame *frame) const
{
    Value self = hop(frame, thisHops)->vars[0];
    Value clsv = rt.classObject(cls);
    Value super = clsv.is(OKind::Class) ? clsv.as<ClassObj>()->superclass : Value();
    if (!super.is(OKind::Class))
        rt.fail(pos, QStringLiteral("%1 has no superclass").arg(cls->name));
    auto *sc = super.as<ClassObj>();
    CallArgs call;
    collectArgs(rt, frame, args, call);
    if (name == 0) {
        rt.runConstructor(sc, self, call, pos);
        return Value();
    }
    if (const FuncDecl *getter = rt.findMethod(sc, name, MemberKind::Getter); getter && !isCall) {
        CallArgs none;
        Value fn(rt.heap.make<FunctionObj>(getter, Value(), nullptr));
        return rt.callFunction(fn.as<FunctionObj>(), none, self, pos);
    }
    const FuncDecl *m = rt.findMethod(sc, name, MemberKind::Method);
    if (!m)
        rt.fail(pos, QStringLiteral("%1 has no member '%2'").arg(sc->name, rt.syms.name(name)));
    if (!isCall)
        return rt.boundFunction(m, self);
    Value fn(rt.heap.make<FunctionObj>(m, Value(), nullptr));
    return rt.callFunction(fn.as<FunctionObj>(), call, self, pos);
}

Value UnaryExpr::eval(Runtime &rt, Frame *frame) const
{
    Value v = operand->eval(rt, frame);
    switch (op) {
    case UnOp::Neg:
        if (v.type == VType::Int)
            return Value::integer(wrapSub(0, v.i));
        if (v.type == VType::Real)
            return Value::real(-v.d);
        rt.fail(pos, QStringLiteral("Cannot negate %1").arg(rt.typeName(v)));
    case UnOp::Not:
        return Value::boolean(!rt.truth(v, pos));
    case UnOp::TypeOf:
        return rt.str(rt.typeName(v));
    case UnOp::Await:
        return rt.awaitValue(v, pos);
    }
    return Value();
}

Value BinaryExpr::eval(Runtime &rt, Frame *frame) const
{
    switch (op) {
    case BinOp::And: {
        if (!left->test(rt, frame))
            return Value::boolean(false);
        return Value::boolean(right->test(rt, frame));
    }
    case BinOp::Or: {
        if (left->test(rt, frame))
            return Value::boolean(true);
        return Value::boolean(right->test(rt, frame));
    }
    case BinOp::IfNull: {
        Value l = left->eval(rt, frame);
        if (!l.isNull())
            return l;
        return right->eval(rt, frame);
    }
    case BinOp::Eq:
    case BinOp::Ne: {
        Value l = left->eval(rt, frame);
        Value r = right->eval(rt, frame);
        bool eq = rt.equals(l, r);
        return Value::boolean(op == BinOp::Eq ? eq : !eq);
    }
    default:
        break;
    }
    Value l = left->eval(rt, frame);
    Value r = right->eval(rt, frame);
    if (l.type == VType::Int && r.type == VType::Int) {
        switch (op) {
        case BinOp::Add:
            return Value::integer(wrapAdd(l.i, r.i));
        case BinOp::Sub:
            return Value::integer(wrapSub(l.i, r.i));
        case BinOp::Lt:
            return Value::boolean(l.i < r.i);
        case BinOp::Le:
            return Value::boolean(l.i <= r.i);
        case BinOp::Gt:
            return Value::boolean(l.i > r.i);
        case BinOp::Ge:
            return Value::boolean(l.i >= r.i);
        default:
            break;
        }
    }
    return arithmetic(rt, op, l, r, pos);
}

namespace {

template <BinOp OP>
constexpr bool isComparison()
{
    return OP == BinOp::Eq || OP == BinOp::Ne || OP == BinOp::Lt || OP == BinOp::Le || OP == BinOp::Gt ||
        OP == BinOp::Ge;
}

template <BinOp OP, class T>
constexpr bool compareAs(T x, T y)
{
    if constexpr (OP == BinOp::Eq)
        return x == y;
    else if constexpr (OP == BinOp::Ne)
        return x != y;
    else if constexpr (OP == BinOp::Lt)
        return x < y;
    else if constexpr (OP == BinOp::Le)
        return x <= y;
    else if constexpr (OP == BinOp::Gt)
        return x > y;
    else
        return x >= y;
}

template <BinOp OP>
Value compute(Runtime &rt, const Value &l, const Value &r, const Pos &pos)
{
    if (l.type == VType::Int && r.type == VType::Int) {
        if constexpr (OP == BinOp::Add)
            return Value::integer(wrapAdd(l.i, r.i));
        if constexpr (OP == BinOp::Sub)
            return Value::integer(wrapSub(l.i, r.i));
        if constexpr (OP == BinOp::Mul)
            return Value::integer(wrapMul(l.i, r.i));
        if constexpr (isComparison<OP>())
            return Value::boolean(compareAs<OP>(l.i, r.i));
        if constexpr (OP == BinOp::Div)
            return Value::real(double(l.i) / double(r.i));
    } else if (l.isNumber() && r.isNumber()) {
        // a real on either side: the sum is taken in reals, as `arithmetic` does
        const double x = l.asReal(), y = r.asReal();
        if constexpr (OP == BinOp::Add)
            return Value::real(x + y);
        if constexpr (OP == BinOp::Sub)
            return Value::real(x - y);
        if constexpr (OP == BinOp::Mul)
            return Value::real(x * y);
        if constexpr (OP == BinOp::Div)
            return Value::real(x / y);
        if constexpr (OP == BinOp::Lt || OP == BinOp::Le || OP == BinOp::Gt || OP == BinOp::Ge)
            return Value::boolean(compareAs<OP>(x, y));
    }
    if constexpr (OP == BinOp::Eq)
        return Value::boolean(rt.equals(l, r));
    else if constexpr (OP == BinOp::Ne)
        return Value::boolean(!rt.equals(l, r));
    else
        return arithmetic(rt, OP, l, r, pos);
}

// A comparison as a condition: the same answer as `compute`, with no Value made.
template <BinOp OP>
bool decide(Runtime &rt, const Value &l, const Value &r, const Pos &pos)
{
    if (l.type == VType::Int && r.type == VType::Int)
        return compareAs<OP>(l.i, r.i);
    if constexpr (OP == BinOp::Eq)
        return rt.equals(l, r);
    else if constexpr (OP == BinOp::Ne)
        return !rt.equals(l, r);
    else {
        if (l.isNumber() && r.isNumber())
            return compareAs<OP>(l.asReal(), r.asReal());
        return arithmetic(rt, OP, l, r, pos).b;
    }
}

} // namespace

bool Expr::test(Runtime &rt, Frame *frame) const
{
    return rt.truth(eval(rt, frame), pos);
}

bool BinaryExpr::test(Runtime &rt, Frame *frame) const
{
    if (op == BinOp::And)
        return left->test(rt, frame) && right->test(rt, frame);
    if (op == BinOp::Or)
        return left->test(rt, frame) || right->test(rt, frame);
    return Expr::test(rt, frame);
}

template <BinOp OP>
Value BinaryOpExpr<OP>::eval(Runtime &rt, Frame *frame) const
{
    return withOperand(rt, frame, left, leftSlot, [&](const Value &l) {
        return withOperand(rt, frame, right, rightSlot, [&](const Value &r) { return compute<OP>(rt, l, r, pos); });
    });
}

template <BinOp OP>
bool BinaryOpExpr<OP>::test(Runtime &rt, Frame *frame) const
{
    if constexpr (isComparison<OP>()) {
        return withOperand(rt, frame, left, leftSlot, [&](const Value &l) {
            return withOperand(rt, frame, right, rightSlot, [&](const Value &r) { return decide<OP>(rt, l, r, pos); });
        });
    } else {
        return Expr::test(rt, frame);
    }
}

template <BinOp OP>
Value BinaryIntOperandExpr<OP>::eval(Runtime &rt, Frame *frame) const
{
    return withOperand(rt, frame, left, leftSlot, [&](const Value &l) {
        if (l.type == VType::Int) {
            if constexpr (OP == BinOp::Add)
                return Value::integer(wrapAdd(l.i, operand));
            if constexpr (OP == BinOp::Sub)
                return Value::integer(wrapSub(l.i, operand));
            if constexpr (OP == BinOp::Mul)
                return Value::integer(wrapMul(l.i, operand));
            if constexpr (isComparison<OP>())
                return Value::boolean(compareAs<OP>(l.i, operand));
        }
        return compute<OP>(rt, l, Value::integer(operand), pos);
    });
}

template <BinOp OP>
bool BinaryIntOperandExpr<OP>::test(Runtime &rt, Frame *frame) const
{
    if constexpr (isComparison<OP>()) {
        return withOperand(rt, frame, left, leftSlot, [&](const Value &l) {
            if (l.type == VType::Int)
                return compareAs<OP>(l.i, operand);
            return decide<OP>(rt, l, Value::integer(operand), pos);
        });
    } else {
        return Expr::test(rt, frame);
    }
}

template struct BinaryIntOperandExpr<BinOp::Add>;
template struct BinaryIntOperandExpr<BinOp::Sub>;
template struct BinaryIntOperandExpr<BinOp::Mul>;
template struct BinaryIntOperandExpr<BinOp::Eq>;
template struct BinaryIntOperandExpr<BinOp::Ne>;
template struct BinaryIntOperandExpr<BinOp::Lt>;
template struct BinaryIntOperandExpr<BinOp::Le>;
template struct BinaryIntOperandExpr<BinOp::Gt>;
template struct BinaryIntOperandExpr<BinOp::Ge>;

template struct BinaryOpExpr<BinOp::Add>;
template struct BinaryOpExpr<BinOp::Sub>;
template struct BinaryOpExpr<BinOp::Mul>;
template struct BinaryOpExpr<BinOp::Div>;
template struct BinaryOpExpr<BinOp::IntDiv>;
template struct BinaryOpExpr<BinOp::Mod>;
template struct BinaryOpExpr<BinOp::Eq>;
template struct BinaryOpExpr<BinOp::Ne>;
template struct BinaryOpExpr<BinOp::Lt>;
template struct BinaryOpExpr<BinOp::Le>;
template struct BinaryOpExpr<BinOp::Gt>;
template struct BinaryOpExpr<BinOp::Ge>;

Value ConditionalExpr::eval(Runtime &rt, Frame *frame) const
{
    return cond->test(rt, frame) ? then->eval(rt, frame) : otherwise->eval(rt, frame);
}

static bool isType(Runtime &rt, const Value &v, const QString &name, int globalSlot)
{
    if (name == QLatin1String("null"))
        return v.isNull();
    if (name == QLatin1String("int"))
        return v.type == VType::Int;
    if (name == QLatin1String("float"))
        return v.type == VType::Real;
    if (name == QLatin1String("num"))
        return v.isNumber();
    if (name == QLatin1String("bool"))
        return v.type == VType::Bool;
    if (name == QLatin1String("str"))
        return v.is(OKind::Str);
    if (name == QLatin1String("List"))
        return v.is(OKind::List);
    if (name == QLatin1String("struct"))
        return v.is(OKind::Struct);
    if (name == QLatin1String("fun") || name == QLatin1String("function"))
        return v.is(OKind::Function) || v.is(OKind::Native) || v.is(OKind::BoundMethod) || v.is(OKind::Class);
    if (name == QLatin1String("Future"))
        return v.is(OKind::Future);
    if (name == QLatin1String("Object"))
        return !v.isNull();
    if (globalSlot >= 0) {
        const Value &t = rt.globals[size_t(globalSlot)];
        if (t.is(OKind::Class)) {
            if (!v.is(OKind::Instance))
                return false;
            for (Value c = v.as<InstanceObj>()->cls; c.is(OKind::Class); c = c.as<ClassObj>()->superclass)
                if (c.o == t.o)
                    return true;
            return false;
        }
        if (t.is(OKind::Enum))
            return v.is(OKind::EnumValue) && v.as<EnumValueObj>()->owner == t.o;
    }
    return rt.typeName(v) == name;
}

Value IsExpr::eval(Runtime &rt, Frame *frame) const
{
    Value v = operand->eval(rt, frame);
    bool match = isType(rt, v, typeName, globalSlot);
    if (cast) {
        if (!match)
            rt.fail(pos, QStringLiteral("Cannot use a %1 as %2").arg(rt.typeName(v), typeName));
        return v;
    }
    return Value::boolean(negate ? !match : match);
}

Value AssignExpr::eval(Runtime &rt, Frame *frame) const
{
    // Works out the new value from the old one; `store` is false when ??= keeps the old.
    auto combine = [&](const Value &old, bool *store) -> Value {
        *store = true;
        if (step) {
            if (!old.isNumber())
                rt.fail(pos, QStringLiteral("Cannot apply '%1' to %2").arg(step > 0 ? "++" : "--", rt.typeName(old)));
            return arithmetic(rt, BinOp::Add, old, Value::integer(step), pos);
        }
        switch (op) {
        case AssignOp::Set:
            return value->eval(rt, frame);
        case AssignOp::IfNull:
            if (!old.isNull()) {
                *store = false;
                return old;
            }
            return value->eval(rt, frame);
        case AssignOp::Add:
            return arithmetic(rt, BinOp::Add, old, value->eval(rt, frame), pos);
        case AssignOp::Sub:
            return arithmetic(rt, BinOp::Sub, old, value->eval(rt, frame), pos);
        case AssignOp::Mul:
            return arithmetic(rt, BinOp::Mul, old, value->eval(rt, frame), pos);
        case AssignOp::Div:
            return arithmetic(rt, BinOp::Div, old, value->eval(rt, frame), pos);
        case AssignOp::IntDiv:
            return arithmetic(rt, BinOp::IntDiv, old, value->eval(rt, frame), pos);
        case AssignOp::Mod:
            return arithmetic(rt, BinOp::Mod, old, value->eval(rt, frame), pos);
        }
        return Value();
    };
    bool simple = !step && op == AssignOp::Set;
    bool store = true;
    switch (target) {
    case Target::Local: {
        auto *l = static_cast<LocalExpr *>(place.get());
        Frame *f = hop(frame, l->hops);
        if (simple) {
            Value v = value->eval(rt, frame);
            f->vars[l->slot] = v;
            return v;
        }
        Value old = f->vars[l->slot];
        if (step && old.type == VType::Int) {
            f->vars[l->slot] = Value::integer(wrapAdd(old.i, step));
            return postfix ? old : f->vars[l->slot];
        }
        Value nv = combine(old, &store);
        if (store)
            f->vars[l->slot] = nv;
        return postfix ? old : nv;
    }
    case Target::Global: {
        auto *g = static_cast<GlobalExpr *>(place.get());
        size_t slot = size_t(g->slot);
        if (rt.globalFinal[slot])
            rt.fail(pos, QStringLiteral("'%1' is final and cannot be assigned").arg(rt.syms.name(g->name)));
        if (simple) {
            Value v = value->eval(rt, frame);
            if (rt.globals[slot].isUndefined())
                rt.fail(pos, QStringLiteral("'%1' is not defined").arg(rt.syms.name(g->name)));
            rt.globals[slot] = v;
            return v;
        }
        Value old = g->eval(rt, frame);
        Value nv = combine(old, &store);
        if (store)
            rt.globals[slot] = nv;
        return postfix ? old : nv;
    }
    case Target::Member: {
        auto *m = static_cast<MemberExpr *>(place.get());
        Value obj = m->object->eval(rt, frame);
        if (simple) {
            Value v = value->eval(rt, frame);
            rt.setMember(obj, m->name, v, pos);
            return v;
        }
        Value old = rt.getMember(obj, m->name, pos);
        Value nv = combine(old, &store);
        if (store)
            rt.setMember(obj, m->name, nv, pos);
        return postfix ? old : nv;
    }
    case Target::Index: {
        auto *ix = static_cast<IndexExpr *>(place.get());
        Value obj = ix->object->eval(rt, frame);
        Value idx = ix->index->eval(rt, frame);
        if (simple) {
            Value v = value->eval(rt, frame);
            rt.setIndex(obj, idx, v, pos);
            return v;
        }
        Value old = rt.getIndex(obj, idx, pos);
        Value nv = combine(old, &store);
        if (store)
            rt.setIndex(obj, idx, nv, pos);
        return postfix ? old : nv;
    }
    case Target::Implicit: {
        auto *im = static_cast<ImplicitMemberExpr *>(place.get());
        Value old = simple ? Value() : im->eval(rt, frame);
        Value nv = combine(old, &store);
        if (!store)
            return old;
        if (im->thisHops >= 0) {
            const Value &self = hop(frame, im->thisHops)->vars[0];
            if (self.is(OKind::Instance)) {
                auto *inst = self.as<InstanceObj>();
                if (inst->fields.find(im->name) || rt.findMethod(inst->klass(), im->name, MemberKind::Setter)) {
                    rt.setMember(self, im->name, nv, pos);
                    return postfix ? old : nv;
                }
            }
        }
        Value cls = rt.classObject(im->cls_());
        if (cls.is(OKind::Class)) {
            for (Value c = cls; c.is(OKind::Class); c = c.as<ClassObj>()->superclass)
                if (c.as<ClassObj>()->statics.find(im->name) ||
                    ClassDecl::findIn(c.as<ClassObj>()->decl->staticSetters, im->name)) {
                    rt.setMember(c, im->name, nv, pos);
                    return postfix ? old : nv;
                }
        }
        size_t slot = size_t(im->globalSlot);
        if (rt.globals[slot].isUndefined())
            rt.fail(pos, QStringLiteral("'%1' is not defined").arg(rt.syms.name(im->name)));
        if (rt.globalFinal[slot])
            rt.fail(pos, QStringLiteral("'%1' is final and cannot be assigned").arg(rt.syms.name(im->name)));
        rt.globals[slot] = nv;
        return postfix ? old : nv;
    }
    }
    return Value();
}

Value OwnLocalAssignExpr::eval(Runtime &rt, Frame *frame) const
{
    Value &place = frame->vars[slot];
    if (step) {
        if (place.type != VType::Int)
            return AssignExpr::eval(rt, frame);
        const int64_t old = place.i;
        place.i = wrapAdd(old, step);
        return Value::integer(postfix ? old : place.i);
    }
    if ((op != AssignOp::Add && op != AssignOp::Sub) || !place.isNumber())
        return AssignExpr::eval(rt, frame);
    // the old value is taken before the right side runs, as the general path takes it
    const Value old = place;
    const Value right = value->eval(rt, frame);
    Value result;
    if (right.type == VType::Int && old.type == VType::Int)
        result = Value::integer(op == AssignOp::Add ? wrapAdd(old.i, right.i) : wrapSub(old.i, right.i));
    else
        result = arithmetic(rt, op == AssignOp::Add ? BinOp::Add : BinOp::Sub, old, right, pos);
    // the right side may have made the frame's slot hold another value: it is replaced
    frame->vars[slot] = result;
    return result;
}

Value FunctionExpr::eval(Runtime &rt, Frame *frame) const
{
    return Value(rt.heap.make<FunctionObj>(decl, Value(frame), nullptr));
}

// ---- statements ----

Flow ExprStmt::exec(Runtime &rt, Frame *frame) const
{
    expr->eval(rt, frame);
    return Flow::Normal;
}

Flow VarStmt::exec(Runtime &rt, Frame *frame) const
{
    Value v = init ? init->eval(rt, frame) : Value();
    if (global) {
        rt.globals[size_t(slot)] = std::move(v);
        rt.globalFinal[size_t(slot)] = isFinal;
    } else {
        frame->vars[slot] = std::move(v);
    }
    return Flow::Normal;
}

Flow FunStmt::exec(Runtime &rt, Frame *frame) const
{
    Value fn(rt.heap.make<FunctionObj>(decl, Value(frame), nullptr));
    if (global) {
        rt.globals[size_t(slot)] = std::move(fn);
        rt.globalFinal[size_t(slot)] = 1;
    } else {
        frame->vars[slot] = std::move(fn);
    }
    return Flow::Normal;
}

Flow BlockStmt::exec(Runtime &rt, Frame *frame) const
{
    for (const StmtP &s : body) {
        Flow f = s->exec(rt, frame);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Flow IfStmt::exec(Runtime &rt, Frame *frame) const
{
    if (cond->test(rt, frame))
        return then->exec(rt, frame);
    if (otherwise)
        return otherwise->exec(rt, frame);
    return Flow::Normal;
}

Flow WhileStmt::exec(Runtime &rt, Frame *frame) const
{
    if (doWhile) {
        do {
            rt.tick(pos);
            Flow f = body->exec(rt, frame);
            if (f == Flow::Break)
                break;
            if (f == Flow::Return)
                return f;
        } while (cond->test(rt, frame));
        return Flow::Normal;
    }
    while (true) {
        rt.tick(pos);
        if (!cond->test(rt, frame))
            break;
        Flow f = body->exec(rt, frame);
        if (f == Flow::Break)
            break;
        if (f == Flow::Return)
            return f;
    }
    return Flow::Normal;
}

Flow ForStmt::exec(Runtime &rt, Frame *frame) const
{
    if (init)
        init->exec(rt, frame);
    while (true) {
        rt.tick(pos);
        if (cond && !cond->test(rt, frame))
            break;
        Flow f = body->exec(rt, frame);
        if (f == Flow::Break)
            break;
        if (f == Flow::Return)
            return f;
        if (update)
            update->eval(rt, frame);
    }
    return Flow::Normal;
}

Flow ForInStmt::exec(Runtime &rt, Frame *frame) const
{
    Value it = iterable->eval(rt, frame);
    if (!it.is(OKind::List)) {
        if (it.is(OKind::Struct))
            rt.fail(iterable->pos, QStringLiteral("A struct is not a list: loop over its keys, values or entries"));
        rt.fail(iterable->pos, QStringLiteral("Cannot loop over %1").arg(rt.typeName(it)));
    }
    auto *list = it.as<ListObj>();
    for (size_t k = 0; k < list->items.size(); ++k) {
        rt.tick(pos);
        frame->vars[slot] = list->items[k];
        Flow f = body->exec(rt, frame);
        if (f == Flow::Break)
            break;
        if (f == Flow::Return)
            return f;
    }
    return Flow::Normal;
}

Flow WhenStmt::exec(Runtime &rt, Frame *frame) const
{
    Value subj = subject ? subject->eval(rt, frame) : Value();
    for (const Case &c : cases) {
        for (const ExprP &v : c.values) {
            Value candidate = v->eval(rt, frame);
            bool match = subject ? rt.equals(subj, candidate) : rt.truth(candidate, v->pos);
            if (match)
                return c.body->exec(rt, frame);
        }
    }
    if (otherwise)
        return otherwise->exec(rt, frame);
    return Flow::Normal;
}

Flow ReturnStmt::exec(Runtime &rt, Frame *frame) const
{
    rt.returnValue = value ? value->eval(rt, frame) : Value();
    return Flow::Return;
}

Flow ThrowStmt::exec(Runtime &rt, Frame *frame) const
{
    Value v = value->eval(rt, frame);
    QString text = rt.textOf(v);
    throw Error::thrown(std::move(v), text, pos.line, pos.column, pos.file > 0 ? rt.fileName(pos.file) : QString());
}

Flow TryStmt::exec(Runtime &rt, Frame *frame) const
{
    Flow result = Flow::Normal;
    auto runFinally = [&]() -> Flow {
        if (!finallyBody)
            return Flow::Normal;
        Value saved = rt.returnValue;
        Flow f = finallyBody->exec(rt, frame);
        if (f == Flow::Normal)
            rt.returnValue = saved;
        return f;
    };
    try {
        result = body->exec(rt, frame);
    } catch (const Error &e) {
        bool catchable = hasCatch && e.kind() != Error::Kind::Stopped && e.kind() != Error::Kind::Limit;
        if (!catchable) {
            if (e.kind() != Error::Kind::Stopped && e.kind() != Error::Kind::Limit) {
                Flow f = runFinally();
                if (f != Flow::Normal)
                    return f;
            }
            throw;
        }
        if (catchSlot >= 0)
            frame->vars[catchSlot] = e.kind() == Error::Kind::Thrown ? e.thrownValue() : rt.makeErrorStruct(e);
        try {
            result = catchBody->exec(rt, frame);
        } catch (const Error &inner) {
            if (inner.kind() != Error::Kind::Stopped && inner.kind() != Error::Kind::Limit) {
                Flow f = runFinally();
                if (f != Flow::Normal)
                    return f;
            }
            throw;
        }
    }
    Flow f = runFinally();
    return f != Flow::Normal ? f : result;
}

Flow AssertStmt::exec(Runtime &rt, Frame *frame) const
{
    if (cond->test(rt, frame))
        return Flow::Normal;
    QString text = QStringLiteral("Assertion failed");
    if (message)
        text += QStringLiteral(": ") + rt.textOf(message->eval(rt, frame));
    rt.fail(pos, text);
}

Flow ClassStmt::exec(Runtime &rt, Frame *frame) const
{
    auto *cls = rt.heap.make<ClassObj>();
    Value v(cls);
    cls->name = decl->name;
    cls->decl = decl;
    if (decl->superSlot >= 0) {
        const Value &super = rt.globals[size_t(decl->superSlot)];
        if (!super.is(OKind::Class))
            rt.fail(decl->pos, QStringLiteral("'%1' is not a class").arg(decl->superName));
        cls->superclass = super;
    }
    rt.globals[size_t(decl->globalSlot)] = v;
    rt.globalFinal[size_t(decl->globalSlot)] = 1;
    if (!decl->staticFields.empty()) {
        Value fv(rt.newFrame(&decl->staticInit, Value(frame)));
        for (const ClassField &f : decl->staticFields)
            setChargedMember(rt.heap, cls, cls->statics, f.name, f.init ? f.init->eval(rt, fv.as<Frame>()) : Value());
    }
    return Flow::Normal;
}

Flow EnumStmt::exec(Runtime &rt, Frame *) const
{
    auto *e = rt.heap.make<EnumObj>();
    Value ev(e);
    e->name = name;
    std::vector<Value> items;
    for (size_t k = 0; k < values.size(); ++k)
        items.push_back(Value(rt.heap.make<EnumValueObj>(e, values[k], int64_t(k))));
    e->values = rt.list(std::move(items));
    rt.globals[size_t(slot)] = ev;
    rt.globalFinal[size_t(slot)] = 1;
    return Flow::Normal;
}

Flow StructStmt::exec(Runtime &rt, Frame *frame) const
{
    Value s = rt.newStruct();
    auto *o = s.as<StructObj>();
    o->declName = name;
    for (const auto &[key, e] : members)
        o->members.set(key, e->eval(rt, frame));
    rt.globals[size_t(slot)] = s;
    rt.globalFinal[size_t(slot)] = 1;
    return Flow::Normal;
}

Flow ExternalFunStmt::exec(Runtime &rt, Frame *) const
{
    Value bound;
    auto fn = rt.externalFunctions.constFind(name);
    if (fn != rt.externalFunctions.constEnd()) {
        bound = rt.native(name, fn.value());
    } else if (std::shared_ptr<ExternalClassBinding> binding = rt.externalClasses.value(name)) {
        // the class is its constructor: calling it makes the C++ object
        Runtime *r = &rt;
        bound = rt.native(name, [binding, r](Interpreter &owner, CallArgs &args) -> Value {
            std::shared_ptr<ExternalData> data = binding->construct(owner, args);
            return Value(r->heap.make<ExternalObj>(binding.get(), std::move(data)));
        });
    } else {
        rt.fail(pos, QStringLiteral("The host binds nothing called '%1'").arg(name));
    }
    rt.globals[size_t(slot)] = bound;
    rt.globalFinal[size_t(slot)] = 1;
    return Flow::Normal;
}

Flow ImportStmt::exec(Runtime &rt, Frame *) const
{
    if (rt.sources.find(path) == rt.sources.end())
        rt.fail(pos, QStringLiteral("Cannot import %1: there is no such script").arg(path));
    // A chain of imports nests the loading of scripts: it counts as nested calls do.
    if (rt.depth >= rt.limits.maxCallDepth)
        rt.failLimit(pos,
                     QStringLiteral("Imports are nested too deeply: a chain of more than %1 scripts")
                         .arg(rt.limits.maxCallDepth));
    CallGuard guard(rt, pos);
    rt.runSource(path);
    return Flow::Normal;
}

} // namespace quorvel::dava
