// The core library's members of futures: then, catchError, whenComplete.

#include "platform/dava/core_library_support.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

namespace quorvel::dava {

using namespace library;

// With a null `out` this only answers whether `name` is one of the three members. Otherwise it
// hands back the new future `next` straight away, and the listener on `obj` settles that future
// later from the outcome of `obj` and of `fn`.
bool Runtime::futureMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;
    const QString &mname = syms.name(name);
    if (!among(name, {S_then, S_catchError, S_whenComplete}))
        return false;
    if (probe)
        return true;
    needArgs(*this, a, 1, 1, mname, pos);
    Value fn = a.at(0);
    Value next = newFuture();
    Runtime *rt = this;
    // `pos` is a reference that the listener could outlive, so the listener holds this copy.
    Pos p = pos;
    Sym which = name;
    listen(obj.as<FutureObj>(), [rt, fn, next, p, which](FutureObj *done) {
        FutureObj *n = next.as<FutureObj>();
        try {
            if (done->state == FutureObj::State::Done) {
                // On success catchError passes the result through without calling `fn`, while
                // whenComplete calls `fn`, drops its answer and keeps the original result.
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
                // The list is moved out first, so a listener that registers another one on `n`
                // cannot disturb the loop.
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
            // Stopped and Limit errors leave the listener, so script code cannot swallow them with
            // catchError.
            if (e.kind() == Error::Kind::Stopped || e.kind() == Error::Kind::Limit)
                throw;
            rt->failFuture(n, e);
        }
    });
    *out = next;
    return true;
}

} // namespace quorvel::dava
