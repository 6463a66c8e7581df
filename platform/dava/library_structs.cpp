// The core library's members of structs.

#include "platform/dava/core_library_support.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

namespace quorvel::dava {

using namespace library;

bool Runtime::structMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;
    if (!among(name, {S_containsKey, S_remove, S_forEach, S_toString, S_addAll}))
        return false;
    if (probe)
        return true;
    auto *s = full(obj.as<StructObj>());
    switch (name) {
    case S_containsKey: {
        const Value &k = a.at(0);
        // A key that is not text cannot name a member, so the answer is false, not an error.
        if (!k.is(OKind::Str)) {
            *out = Value::boolean(false);
            return true;
        }
        // A text without a symbol cannot be a member's key, so the members are searched only when
        // one is found.
        auto key = syms.find(k.as<StrObj>()->s);
        *out = Value::boolean(key && s->members.find(*key));
        return true;
    }
    case S_remove: {
        if (s->frozen)
            fail(pos, QStringLiteral("The struct cannot be changed"));
        Sym key = keyOf(a.at(0), pos);
        // The pointer leads into the members, so the value is copied out before the removal. A
        // missing key gives null.
        const Value *v = s->members.find(key);
        *out = v ? *v : Value();
        s->members.remove(key);
        return true;
    }
    case S_forEach: {
        Value fn = a.at(0), keep = obj;
        // The callback may change the struct, so the loop runs over a snapshot: members added
        // meanwhile are not visited, and removed ones still are.
        std::vector<std::pair<Sym, Value>> copy = s->members.items();
        for (auto &[key, value] : copy)
            call2(*this, fn, str(syms.name(key)), value, pos);
        *out = Value();
        return true;
    }
    case S_addAll: {
        if (!a.at(0).is(OKind::Struct))
            fail(pos, QStringLiteral("addAll takes a struct, not %1").arg(typeName(a.at(0))));
        // The copy lets a struct be added to itself. If setMember fails partway, the members
        // already set remain.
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

} // namespace quorvel::dava
