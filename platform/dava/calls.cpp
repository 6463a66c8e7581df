// Members, indexing, calls and classes.

#include "platform/dava/interpreter.h"
#include "platform/dava/nodes.h"
#include "platform/dava/runtime.h"

#include <vector>

namespace quorvel::dava {

namespace {

// Pairs enterCall with leaveCall through scope, so the call is also left when the body throws. If
// enterCall itself throws, the object was never built and leaveCall does not run.
struct CallGuard
{
    Runtime &rt;
    CallGuard(Runtime &r, const Pos &pos) : rt(r) { rt.enterCall(pos); }
    ~CallGuard() { rt.leaveCall(); }
};

// Gives the subject of an argument error: a function named area reads as 'area' in quotes, while
// one with an empty name reads as "The function".
QString functionLabel(const FuncDecl *d)
{
    return d->name.isEmpty() ? QStringLiteral("The function") : QStringLiteral("'%1'").arg(d->name);
}

} // namespace

// Takes a frame the heap can reuse for this slot count, or makes one. The slots of a newly made
// frame are charged on top of the object, so 3 slots add 3 * sizeof(Value) plus the allocation
// overhead, and a frame with no slots adds nothing. The captured value becomes the parent, through
// which a closure reaches outer variables.
Frame *Runtime::newFrame(const FuncDecl *decl, const Value &captured)
{
    Frame *f = heap.reuseFrame(uint32_t(decl->slotCount));
    if (!f) {
        f = heap.make<Frame>(uint32_t(decl->slotCount));
        if (f->count)
            heap.charge(f, (long long)(f->count * sizeof(Value) + Heap::kAllocOverhead));
    }
    f->parent = captured;
    return f;
}

// Fills the frame's parameter slots in a fixed order: given positional values, positional
// defaults, named values or their defaults, then fields set from parameters. Defaults are
// evaluated in the same frame, so a later default can read an earlier parameter. Where the
// function has a self, the caller must have put it in slot 0 beforehand. The values in
// args.positional are moved out, so args cannot be used for a second call.
void Runtime::bindArgs(const FuncDecl *d, Frame *f, CallArgs &args, const Pos &pos)
{
    size_t n = args.positional.size();
    // With one required parameter out of two and no arguments, required (1) differs from the
    // positional count (2), so the message says "expects 1 arguments at least but got 0".
    if (n < size_t(d->required))
        fail(pos,
             QStringLiteral("%1 expects %2 %3 but got %4")
                 .arg(functionLabel(d))
                 .arg(d->required)
                 .arg(d->required == int(d->positional.size()) ? QStringLiteral("arguments")
                                                               : QStringLiteral("arguments at least"))
                 .arg(n));
    if (n > d->positional.size())
        fail(pos,
             QStringLiteral("%1 expects at most %2 arguments but got %3")
                 .arg(functionLabel(d))
                 .arg(d->positional.size())
                 .arg(n));
    for (size_t k = 0; k < n; ++k)
        f->vars[d->positional[k].slot] = std::move(args.positional[k]);
    // Starts at the first parameter without an argument: with 1 value for 3 parameters, k runs
    // over 1 and 2. A parameter without a default becomes null.
    for (size_t k = n; k < d->positional.size(); ++k) {
        const Param &p = d->positional[k];
        f->vars[p.slot] = p.defaultValue ? p.defaultValue->eval(*this, f) : Value();
    }
    // Unknown names are refused before a named default is evaluated, so a misspelt name gives an
    // error instead of silently leaving the default in place.
    for (const auto &[name, value] : args.named) {
        bool known = false;
        for (const Param &p : d->named)
            if (p.name == name)
                known = true;
        if (!known)
            fail(pos, QStringLiteral("%1 has no parameter named '%2'").arg(functionLabel(d), syms.name(name)));
    }
    for (const Param &p : d->named) {
        const Value *given = args.namedArg(p.name);
        f->vars[p.slot] = given ? *given : p.defaultValue ? p.defaultValue->eval(*this, f) : Value();
    }
    // These parameters are copied into fields of self once all slots are filled. Going through
    // setMember means that a setter of that name runs, and that the field must already exist,
    // which is why initFields comes before the constructor.
    if (!d->thisParams.empty()) {
        const Value &self = f->vars[0];
        for (const auto &[slot, field] : d->thisParams)
            setMember(self, field, f->vars[slot], pos);
    }
}

// Runs either the single expression of an arrow function or the statements of a body. A return
// statement leaves its result in the runtime's shared returnValue and reports Flow::Return. A body
// that reaches its end without one gives null.
Value Runtime::runStatements(const FuncDecl *d, Frame *f)
{
    if (!d->isAsync) {
        if (d->arrow)
            return d->arrow->eval(*this, f);
        for (const StmtP &s : d->body)
            if (s->exec(*this, f) == Flow::Return) {
                // returnValue is shared by all calls of this runtime, so it is emptied as soon as
                // the result is taken. Otherwise it would hold on to the value after the call has
                // ended.
                Value r = std::move(returnValue);
                returnValue = Value();
                return r;
            }
        return Value();
    }
    // An async function runs to its end at once (awaits wait in place) and gives a future.
    Value future = newFuture();
    try {
        Value r;
        if (d->arrow)
            r = d->arrow->eval(*this, f);
        else
            for (const StmtP &s : d->body)
                if (s->exec(*this, f) == Flow::Return) {
                    r = std::move(returnValue);
                    returnValue = Value();
                    break;
                }
        completeFuture(future.as<FutureObj>(), std::move(r));
    } catch (const Error &e) {
        // A stop or an exceeded limit has to end the whole script. Stored in the future, it would
        // be seen only if the script looked at that future, and the script would run on. Other
        // errors of the Error type become the future's failure.
        if (e.kind() == Error::Kind::Stopped || e.kind() == Error::Kind::Limit)
            throw;
        failFuture(future.as<FutureObj>(), e);
    }
    return future;
}

// Calls a script function with a full argument list. Functions that onStack accepts get a frame in
// this C++ scope, the others a heap frame held by a Value until the call ends. On both paths self
// goes into slot 0 before bindArgs, since defaults and field parameters may read it.
Value Runtime::callFunction(const FunctionObj *fn, CallArgs &args, const Value &self, const Pos &pos)
{
    CallGuard guard(*this, pos);
    const FuncDecl *d = fn->decl;
    if (onStack(d)) {
        StackFrame sf(uint32_t(d->slotCount), fn->captured);
        Frame *f = sf.get();
        if (d->hasThis)
            f->vars[0] = self;
        bindArgs(d, f, args, pos);
        return runBody(d, f);
    }
    Value fv(newFrame(d, fn->captured));
    Frame *f = fv.as<Frame>();
    if (d->hasThis)
        f->vars[0] = self;
    bindArgs(d, f, args, pos);
    return runBody(d, f);
}

// The shorter way in for plain positional values, without building a CallArgs. It does not check
// the count: n must not exceed the number of positional parameters, because they are indexed
// directly. The caller's array is moved from, and parameters past n get their default or null.
Value Runtime::callPositional(const FunctionObj *fn, Value *args, size_t n, const Pos &pos)
{
    CallGuard guard(*this, pos);
    const FuncDecl *d = fn->decl;
    auto bind = [&](Frame *f) {
        for (size_t k = 0; k < n; ++k)
            f->vars[d->positional[k].slot] = std::move(args[k]);
        for (size_t k = n; k < d->positional.size(); ++k) {
            const Param &p = d->positional[k];
            f->vars[p.slot] = p.defaultValue ? p.defaultValue->eval(*this, f) : Value();
        }
    };
    if (onStack(d)) {
        StackFrame sf(uint32_t(d->slotCount), fn->captured);
        bind(sf.get());
        return runBody(d, sf.get());
    }
    Value fv(newFrame(d, fn->captured));
    bind(fv.as<Frame>());
    return runBody(d, fv.as<Frame>());
}

// Sends a call to the code for the callee's kind. Functions, natives, bound methods and classes
// can be called, and calling a class creates an instance. Anything else ends in fail, which must
// not return, as no value follows it.
Value Runtime::callValue(const Value &callee, CallArgs &args, const Pos &pos)
{
    if (callee.isObject()) {
        switch (callee.o->kind) {
        case OKind::Function:
            return callFunction(callee.as<FunctionObj>(), args, Value(), pos);
        case OKind::Native: {
            CallGuard guard(*this, pos);
            auto *n = callee.as<NativeObj>();
            // A native that carries its own receiver overrides the one in args. This is how a
            // built-in method read as a value by getMember finds its object again.
            if (!n->self.isNull())
                args.self = n->self;
            try {
                return n->fn(owner, args);
            } catch (Error &e) {
                // A native may throw without knowing where the script called it, so the call's
                // position is filled in. A position already set is kept, as it points closer to
                // the cause, and errors thrown by the script itself are left as they are. The
                // catch is by reference, so the rethrow carries the change.
                if (!e.hasPosition() && e.kind() != Error::Kind::Thrown)
                    e.setPosition(pos.line, pos.column, pos.file > 0 ? fileName(pos.file) : QString());
                throw;
            }
        }
        case OKind::BoundMethod: {
            auto *b = callee.as<BoundMethodObj>();
            // A script function takes its receiver through the self argument. For other callables
            // the receiver travels in args.self, and callValue is entered again with the inner
            // callable.
            if (b->function.is(OKind::Function))
                return callFunction(b->function.as<FunctionObj>(), args, b->receiver, pos);
            args.self = b->receiver;
            return callValue(b->function, args, pos);
        }
        case OKind::Class:
            return instantiate(callee.as<ClassObj>(), args, pos);
        default:
            break;
        }
    }
    if (callee.isNull())
        fail(pos, QStringLiteral("Cannot call null"));
    fail(pos, QStringLiteral("A %1 cannot be called").arg(typeName(callee)));
}

Value Runtime::classObject(const ClassDecl *decl)
{
    if (!decl || decl->globalSlot < 0)
        return Value();
    return globals[size_t(decl->globalSlot)];
}

// The nearest class that declares the field decides: if a subclass declares a final field of its
// base again without final, the answer is false. A name that no class in the chain declares is not
// final.
bool Runtime::isFinalField(ClassObj *cls, Sym name)
{
    for (ClassObj *c = cls; c; c = c->superclass.is(OKind::Class) ? c->superclass.as<ClassObj>() : nullptr)
        for (const ClassField &f : c->decl->fields)
            if (f.name == name)
                return f.isFinal;
    return false;
}

// Looks for the name from the class upwards, in the one table that matches the kind, so a
// subclass's method hides its base's. If where is given, it receives the class that holds the
// declaration; it is left untouched when nothing is found.
const FuncDecl *Runtime::findMethod(ClassObj *cls, Sym name, MemberKind kind, ClassObj **where)
{
    for (ClassObj *c = cls; c; c = c->superclass.is(OKind::Class) ? c->superclass.as<ClassObj>() : nullptr) {
        const ClassDecl *d = c->decl;
        const FuncDecl *fn = kind == MemberKind::Getter ? ClassDecl::findIn(d->getters, name)
            : kind == MemberKind::Setter                ? ClassDecl::findIn(d->setters, name)
                                                        : ClassDecl::findIn(d->methods, name);
        if (fn) {
            if (where)
                *where = c;
            return fn;
        }
    }
    return nullptr;
}

// Wraps a declaration in a new function object, with no captured frame. With a null self the plain
// function is returned, as static methods need; otherwise it is tied to self and can be passed
// around and called later.
Value Runtime::boundFunction(const FuncDecl *decl, const Value &self)
{
    Value fn(heap.make<FunctionObj>(decl, Value(), nullptr));
    if (self.isNull())
        return fn;
    return Value(heap.make<BoundMethodObj>(self, fn, syms.intern(decl->name)));
}

// Each class is searched completely before its superclass: static fields, then getters, then
// methods. A static method of the subclass therefore hides a static field of the same name in the
// base. found tells a member whose value is null from a missing one.
Value Runtime::findStatic(ClassObj *cls, Sym name, bool *found)
{
    *found = true;
    for (ClassObj *c = cls; c; c = c->superclass.is(OKind::Class) ? c->superclass.as<ClassObj>() : nullptr) {
        if (const Value *v = c->statics.find(name))
            return *v;
        if (const FuncDecl *g = ClassDecl::findIn(c->decl->staticGetters, name)) {
            CallArgs none;
            Value fn(heap.make<FunctionObj>(g, Value(), nullptr));
            // A getter is run here, and its call is recorded at the getter's own declaration,
            // since this method is given no position of the reading code.
            return callFunction(fn.as<FunctionObj>(), none, Value(), g->pos);
        }
        if (const FuncDecl *m = ClassDecl::findIn(c->decl->staticMethods, name))
            return boundFunction(m, Value());
    }
    *found = false;
    return Value();
}

// Reads a field first, then runs a getter, then binds a method to self. When the name is missing
// or self is no instance, found stays false and the choice of error is left to the caller.
Value Runtime::instanceMember(const Value &self, Sym name, bool *found, const Pos &pos)
{
    *found = false;
    if (!self.is(OKind::Instance))
        return Value();
    auto *inst = self.as<InstanceObj>();
    if (const Value *v = inst->fields.find(name)) {
        *found = true;
        return *v;
    }
    if (const FuncDecl *g = findMethod(inst->klass(), name, MemberKind::Getter)) {
        *found = true;
        CallArgs none;
        Value fn(heap.make<FunctionObj>(g, Value(), nullptr));
        return callFunction(fn.as<FunctionObj>(), none, self, pos);
    }
    if (const FuncDecl *m = findMethod(inst->klass(), name, MemberKind::Method)) {
        *found = true;
        return boundFunction(m, self);
    }
    return Value();
}

// Gives a new instance its declared fields, class by class, before a constructor runs. If C
// extends B and B extends A, the chain is collected as C, B, A and walked backwards, so A's fields
// exist when B's initialisers read them.
void Runtime::initFields(ClassObj *cls, const Value &self, const Pos &pos)
{
    // Base classes set their fields first. The chain is walked in a loop, never by
    // recursion: a script can make it as long as it likes, so its list is charged too.
    const auto superOf = [](ClassObj *c) {
        return c->superclass.is(OKind::Class) ? c->superclass.as<ClassObj>() : nullptr;
    };
    size_t length = 0;
    for (ClassObj *c = cls; c; c = superOf(c))
        ++length;
    // The length is counted first so that the list's memory is charged before it is allocated. A
    // chain that goes over the heap's limit then fails at the charge, not after the memory has
    // been taken.
    const size_t chainBytes = length * sizeof(ClassObj *) + Heap::kAllocOverhead;
    heap.chargeRaw(chainBytes);
    struct Credit
    {
        Heap &heap;
        size_t bytes;
        ~Credit() { heap.creditRaw(bytes); }
    } credit{heap, chainBytes};
    // Declared after credit, so the vector is freed before its bytes are credited back. The credit
    // also runs when an initialiser throws.
    std::vector<ClassObj *> chain;
    chain.reserve(length);
    for (ClassObj *c = cls; c; c = superOf(c))
        chain.push_back(c);
    auto *inst = self.as<InstanceObj>();
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        tick(pos);
        const ClassDecl *d = (*c)->decl;
        if (d->fields.empty())
            continue;
        // One frame serves all initialisers of a class, with the instance in slot 0. As they run
        // in the order of declaration, an initialiser can read fields set above it. A field
        // without one is still added, as null, because setMember assigns only to fields that
        // exist.
        Value fv(newFrame(&d->fieldInit, Value()));
        fv.as<Frame>()->vars[0] = self;
        for (const ClassField &f : d->fields)
            setChargedMember(heap, inst, inst->fields, f.name, f.init ? f.init->eval(*this, fv.as<Frame>()) : Value());
    }
}

// Runs the one constructor it finds. If B has none and its base A does, A's is run with B's
// instance and arguments, and its result is dropped. When no class in the chain has one, passing
// arguments is an error.
void Runtime::runConstructor(ClassObj *cls, const Value &self, CallArgs &args, const Pos &pos)
{
    // without a constructor of its own a class takes its nearest superclass's
    ClassObj *owner = cls;
    while (!owner->decl->constructor && owner->superclass.is(OKind::Class)) {
        tick(pos);
        owner = owner->superclass.as<ClassObj>();
    }
    const FuncDecl *ctor = owner->decl->constructor;
    if (!ctor) {
        if (!args.positional.empty() || !args.named.empty())
            fail(pos, QStringLiteral("%1 takes no arguments").arg(owner->name));
        return;
    }
    CallGuard guard(*this, pos);
    Value fv(newFrame(ctor, Value()));
    Frame *f = fv.as<Frame>();
    // Self must be in place before bindArgs, which reads slot 0 to set fields from parameters.
    f->vars[0] = self;
    bindArgs(ctor, f, args, pos);
    runBody(ctor, f);
}

// The order matters: the instance is held by self before script code runs, fields come before the
// constructor, and constructed is set last. Until then setMember lets final fields be assigned;
// afterwards it refuses. If a step throws, no instance is returned.
Value Runtime::instantiate(ClassObj *cls, CallArgs &args, const Pos &pos)
{
    auto *inst = heap.make<InstanceObj>();
    Value self(inst);
    inst->cls = Value(cls);
    initFields(cls, self, pos);
    runConstructor(cls, self, args, pos);
    inst->constructed = true;
    return self;
}

// ---- members ----

Value Runtime::getMember(const Value &obj, Sym name, const Pos &pos)
{
    // Script-defined members are looked up first. Kinds that leave the switch by break go on to
    // the built-in properties and then the built-in methods, so a struct member called length
    // hides the built-in length. Instances, classes and enums end in their own error and do not
    // get that far.
    Value out;
    if (obj.isObject()) {
        switch (obj.o->kind) {
        case OKind::Struct: {
            auto *s = obj.as<StructObj>();
            // A function that uses self is bound to the struct it is read from, so it can be
            // stored and called later with the right receiver. Other members are returned as they
            // are.
            if (const Value *v = structFind(s, name)) {
                if (v->is(OKind::Function) && v->as<FunctionObj>()->decl->hasThis)
                    return Value(heap.make<BoundMethodObj>(obj, *v, name));
                return *v;
            }
            break;
        }
        case OKind::Instance: {
            bool found = false;
            Value v = instanceMember(obj, name, &found, pos);
            if (found)
                return v;
            fail(pos,
                 QStringLiteral("%1 has no member '%2'").arg(obj.as<InstanceObj>()->klass()->name, syms.name(name)));
        }
        case OKind::Class: {
            bool found = false;
            Value v = findStatic(obj.as<ClassObj>(), name, &found);
            if (found)
                return v;
            fail(pos, QStringLiteral("%1 has no static member '%2'").arg(obj.as<ClassObj>()->name, syms.name(name)));
        }
        case OKind::Enum: {
            auto *e = obj.as<EnumObj>();
            // The list of all values is checked first, so it wins over an enum value with the same
            // name.
            if (name == S_values)
                return e->values;
            for (const Value &v : e->values.as<ListObj>()->items)
                if (v.as<EnumValueObj>()->name == syms.name(name))
                    return v;
            fail(pos, QStringLiteral("%1 has no value '%2'").arg(e->name, syms.name(name)));
        }
        case OKind::EnumValue:
            if (name == S_name)
                return str(obj.as<EnumValueObj>()->name);
            if (name == S_index)
                return Value::integer(obj.as<EnumValueObj>()->index);
            break;
        case OKind::MapEntry:
            if (name == S_key)
                return obj.as<MapEntryObj>()->key;
            if (name == S_value)
                return obj.as<MapEntryObj>()->value;
            break;
        case OKind::External: {
            auto *x = obj.as<ExternalObj>();
            try {
                return x->binding->member(owner, obj, syms.name(name));
            } catch (Error &e) {
                if (!e.hasPosition())
                    e.setPosition(pos.line, pos.column, pos.file > 0 ? fileName(pos.file) : QString());
                throw;
            }
        }
        default:
            break;
        }
    } else if (obj.isNull()) {
        fail(pos, QStringLiteral("Cannot read '%1' of null").arg(syms.name(name)));
    }
    if (builtinProperty(obj, name, &out, pos))
        return out;
    // a built-in method read as a value
    CallArgs probe;
    bool exists = true;
    {
        // only names the core library answers become methods
        Value test;
        // Passing null for the result asks whether the method exists without running it; the empty
        // probe arguments are there to fill the parameter.
        exists = builtinMethod(obj, name, probe, nullptr, pos);
    }
    if (exists) {
        Sym n = name;
        Runtime *rt = this;
        Pos p = pos;
        // The function keeps the name and the place where the member was read, so later errors
        // point there. The object is not captured but stored as the native's self, which callValue
        // copies into args.self. It also holds a plain pointer to the runtime, which must outlive
        // it.
        Value fn = native(syms.name(name), [rt, n, p](Interpreter &, CallArgs &args) -> Value {
            Value self = args.self;
            Value r;
            rt->builtinMethod(self, n, args, &r, p);
            return r;
        });
        fn.as<NativeObj>()->self = obj;
        return fn;
    }
    if (obj.is(OKind::Struct))
        fail(pos, QStringLiteral("The struct has no member '%1'").arg(syms.name(name)));
    fail(pos, QStringLiteral("A %1 has no member '%2'").arg(typeName(obj), syms.name(name)));
}

// Assigns to a struct, an instance or a class. A struct accepts new names, while instances and
// classes accept only names they already have.
void Runtime::setMember(const Value &obj, Sym name, Value v, const Pos &pos)
{
    if (obj.isObject()) {
        switch (obj.o->kind) {
        case OKind::Struct: {
            // full comes before the write, so that a struct whose data is still unread is filled
            // in first. The heap is charged only when set returns true.
            auto *s = full(obj.as<StructObj>());
            if (s->frozen)
                fail(pos, QStringLiteral("The struct cannot be changed"));
            if (s->members.set(name, std::move(v)))
                heap.charge(s, Members::kBytesPerMember);
            return;
        }
        case OKind::Instance: {
            auto *inst = obj.as<InstanceObj>();
            // A setter has priority over a field of the same name, whereas instanceMember reads
            // the field before a getter.
            if (const FuncDecl *setter = findMethod(inst->klass(), name, MemberKind::Setter)) {
                CallArgs args;
                args.positional.push_back(std::move(v));
                Value fn(heap.make<FunctionObj>(setter, Value(), nullptr));
                callFunction(fn.as<FunctionObj>(), args, obj, pos);
                return;
            }
            if (Value *field = inst->fields.find(name)) {
                // Finality counts only once the instance is constructed, which leaves initialisers
                // and the constructor free to assign.
                if (inst->constructed && isFinalField(inst->klass(), name))
                    fail(pos,
                         QStringLiteral("'%1' of %2 is final and cannot be assigned")
                             .arg(syms.name(name), inst->klass()->name));
                *field = std::move(v);
                return;
            }
            if (findMethod(inst->klass(), name, MemberKind::Getter))
                fail(pos,
                     QStringLiteral("'%1' of %2 has a getter but no setter").arg(syms.name(name), inst->klass()->name));
            fail(pos, QStringLiteral("%1 has no field '%2'").arg(inst->klass()->name, syms.name(name)));
        }
        case OKind::Class: {
            // Assigning through a subclass changes the class that owns the field: if count is
            // static in A and B extends A, setting B.count writes A's field and makes no copy in
            // B. In each class a static setter is tried before a static field.
            for (Value c = obj; c.is(OKind::Class); c = c.as<ClassObj>()->superclass) {
                auto *cls = c.as<ClassObj>();
                if (const FuncDecl *setter = ClassDecl::findIn(cls->decl->staticSetters, name)) {
                    CallArgs args;
                    args.positional.push_back(std::move(v));
                    Value fn(heap.make<FunctionObj>(setter, Value(), nullptr));
                    callFunction(fn.as<FunctionObj>(), args, Value(), pos);
                    return;
                }
                if (Value *field = cls->statics.find(name)) {
                    *field = std::move(v);
                    return;
                }
            }
            fail(pos, QStringLiteral("%1 has no static field '%2'").arg(obj.as<ClassObj>()->name, syms.name(name)));
        }
        default:
            break;
        }
    }
    if (obj.isNull())
        fail(pos, QStringLiteral("Cannot set '%1' of null").arg(syms.name(name)));
    fail(pos, QStringLiteral("Cannot set '%1' of a %2").arg(syms.name(name), typeName(obj)));
}

// Reads an item of a list, a character of a text or a member of a struct. Bad positions in lists
// and texts are errors, while a missing struct key gives null.
Value Runtime::getIndex(const Value &obj, const Value &index, const Pos &pos)
{
    if (obj.is(OKind::List)) {
        const auto &items = obj.as<ListObj>()->items;
        if (index.type != VType::Int)
            fail(pos, QStringLiteral("A list's index is an int, not %1").arg(typeName(index)));
        // The sign is tested before the cast, since -1 as an unsigned number would be huge. A list
        // of 3 items accepts 0 to 2.
        if (index.i < 0 || uint64_t(index.i) >= items.size())
            fail(pos,
                 QStringLiteral("Index %1 is out of range for a list of length %2").arg(index.i).arg(items.size()));
        return items[size_t(index.i)];
    }
    if (obj.is(OKind::Str)) {
        const QString &s = obj.as<StrObj>()->s;
        if (index.type != VType::Int)
            fail(pos, QStringLiteral("A text's index is an int, not %1").arg(typeName(index)));
        if (index.i < 0 || index.i >= s.size())
            fail(pos, QStringLiteral("Index %1 is out of range for a text of length %2").arg(index.i).arg(s.size()));
        // A QString is indexed by UTF-16 units, so a character outside the basic plane takes two
        // positions and each gives half of it.
        return str(QString(s[qsizetype(index.i)]));
    }
    if (obj.is(OKind::Struct)) {
        if (!index.is(OKind::Str))
            fail(pos, QStringLiteral("A struct's keys are texts, not %1").arg(typeName(index)));
        auto *t = index.as<StrObj>();
        if (obj.as<StructObj>()->lazy)
            keyOf(index, pos); // the keys of data not yet read are not interned yet
        // The symbol is looked up, not created, so that asking for unknown keys does not fill the
        // symbol table. Once found it is kept in the text object, and the next access with the
        // same text skips the search.
        if (!t->hasSym) {
            auto known = syms.find(t->s);
            if (!known)
                return Value(); // a text never used as a key is no member
            t->sym = *known;
            t->hasSym = true;
        }
        const Value *v = structFind(obj.as<StructObj>(), t->sym);
        return v ? *v : Value();
    }
    if (obj.isNull())
        fail(pos, QStringLiteral("Cannot index null"));
    fail(pos, QStringLiteral("A %1 cannot be indexed").arg(typeName(obj)));
}

void Runtime::setIndex(const Value &obj, const Value &index, Value v, const Pos &pos)
{
    if (obj.is(OKind::List)) {
        auto &items = obj.as<ListObj>()->items;
        if (index.type != VType::Int)
            fail(pos, QStringLiteral("A list's index is an int, not %1").arg(typeName(index)));
        // An index equal to the length is refused as well: assignment by index replaces an item
        // and cannot append one, so the list's charge stays the same.
        if (index.i < 0 || uint64_t(index.i) >= items.size())
            fail(pos,
                 QStringLiteral("Index %1 is out of range for a list of length %2").arg(index.i).arg(items.size()));
        items[size_t(index.i)] = std::move(v);
        return;
    }
    if (obj.is(OKind::Struct)) {
        // Struct writes go through setMember, so the frozen check and the charge for new members
        // apply here too.
        setMember(obj, keyOf(index, pos), std::move(v), pos);
        return;
    }
    if (obj.isNull())
        fail(pos, QStringLiteral("Cannot index null"));
    fail(pos, QStringLiteral("A %1 cannot be changed by index").arg(typeName(obj)));
}

// Calls a member directly where possible, without first creating a bound method as getMember
// followed by callValue would. Script members come first, built-in methods last.
Value Runtime::callMethod(const Value &obj, Sym name, CallArgs &args, const Pos &pos)
{
    if (obj.isObject()) {
        switch (obj.o->kind) {
        case OKind::Struct: {
            if (const Value *v = structFind(obj.as<StructObj>(), name)) {
                // The member is copied into a local Value before the call, because the function
                // may change or remove that member of the struct while it runs.
                Value member = *v;
                if (member.is(OKind::Function))
                    return callFunction(member.as<FunctionObj>(), args, obj, pos);
                return callValue(member, args, pos);
            }
            break;
        }
        case OKind::Instance: {
            auto *inst = obj.as<InstanceObj>();
            // Declared methods are tried first, then a field or getter whose value can be called.
            // Here a method wins over a field of the same name, unlike in instanceMember.
            if (const FuncDecl *m = findMethod(inst->klass(), name, MemberKind::Method)) {
                Value fn(heap.make<FunctionObj>(m, Value(), nullptr));
                return callFunction(fn.as<FunctionObj>(), args, obj, pos);
            }
            bool found = false;
            Value member = instanceMember(obj, name, &found, pos);
            if (found)
                return callValue(member, args, pos);
            fail(pos, QStringLiteral("%1 has no method '%2'").arg(inst->klass()->name, syms.name(name)));
        }
        case OKind::Class:
        case OKind::External:
        case OKind::Enum:
        case OKind::MapEntry:
        case OKind::EnumValue: {
            // Enum values get toString here, since getMember knows just their name and index and
            // would fail.
            if (obj.o->kind == OKind::EnumValue && name == S_toString)
                return str(textOf(obj));
            Value member = getMember(obj, name, pos);
            return callValue(member, args, pos);
        }
        default:
            break;
        }
    } else if (obj.isNull()) {
        fail(pos, QStringLiteral("Cannot call '%1' on null").arg(syms.name(name)));
    }
    Value out;
    if (builtinMethod(obj, name, args, &out, pos))
        return out;
    if (obj.is(OKind::Struct))
        fail(pos, QStringLiteral("The struct has no member '%1'").arg(syms.name(name)));
    fail(pos, QStringLiteral("A %1 has no method '%2'").arg(typeName(obj), syms.name(name)));
}

} // namespace quorvel::dava
