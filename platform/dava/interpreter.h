#pragma once

// The embedding interface of the Dava interpreter: what the module and formula hosts call.
//
// One Interpreter holds one in-memory set of sources under a root ("/module", "/formula"),
// the globals their top-level declarations made, and the host's bindings. It is used from
// one thread; only requestStop() and the stop flag may be touched from another.

#include "platform/dava/error.h"
#include "platform/dava/lexer.h"
#include "platform/dava/parser.h"
#include "platform/dava/value.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::dava {

class Runtime;
struct Limits;
struct ExternalClassBinding;

// The top-level declarations of a source text and its syntax errors.
struct SourceOutline
{
    std::vector<Declaration> declarations;
    std::vector<SyntaxError> errors;
};

SourceOutline parseSource(const QString &text, const QString &name);

class Interpreter
{
public:
    explicit Interpreter(const QString &root = QStringLiteral("/"));
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    // ---- sources ----
    void addSource(const QString &name, const QString &text);
    bool hasSource(const QString &name) const;
    // Compiles and runs a source of the set once; its declarations become visible to all
    // that runs after. Throws Error (Syntax for a parse fault).
    void evaluate(const QString &name);
    // Adds the text under the name, then evaluates it.
    void evaluate(const QString &name, const QString &text);

    // ---- host bindings ----
    using Function = std::function<Value(Interpreter &, CallArgs &)>;
    // Bound to `external fun name(...)` when a script declares it.
    void bindFunction(const QString &name, Function fn);
    // Bound to `external class name { ... }`.
    void bindClass(std::shared_ptr<ExternalClassBinding> binding);
    // Names the type of a value (typeof, `is`, messages) before the built-in names apply.
    void setTypeNameRule(std::function<std::optional<QString>(const Value &)> rule);
    // How `await` waits for a pending future: run the host's event loop until `settled`
    // holds. Without a hook, awaiting a pending future is an error.
    void setAwaitHook(std::function<void(const std::function<bool()> &settled)> hook);

    // ---- calls ----
    bool hasFunction(const QString &name) const;
    // Calls a top-level function by name with positional arguments.
    Value call(const QString &name, std::vector<Value> args);
    Value callValue(const Value &function, std::vector<Value> args);
    // The value a future completes with (waiting through the await hook), or the value itself.
    Value waitFor(const Value &value);
    Value global(const QString &name) const;

    // ---- values ----
    Value text(const QString &s);
    Value list(std::vector<Value> items = {});
    Value newStruct();
    void setMember(const Value &structValue, const QString &key, Value v);
    // JSON-like data to script values: objects become structs (read by dots and by index),
    // arrays lists, nested alike.
    Value fromJson(const nlohmann::json &json);
    Value fromJson(const nlohmann::ordered_json &json);
    // The same over a shared document (a node of it, or the whole): the members of its
    // maps are converted only when a script reads them, so many large rows stay cheap.
    Value fromJson(std::shared_ptr<const nlohmann::json> root, const nlohmann::json *node = nullptr);
    Value fromJson(std::shared_ptr<const nlohmann::ordered_json> root, const nlohmann::ordered_json *node = nullptr);
    // Script values to plain data: lists stay lists, structs become objects, null, numbers,
    // booleans and texts stay; anything else (functions, instances, map entries) is null.
    nlohmann::ordered_json toPlain(const Value &value);
    QString textOf(const Value &value);
    QString typeName(const Value &value);

    // ---- futures ----
    Value newFuture();
    bool isPending(const Value &future) const;
    void complete(const Value &future, Value result);
    void fail(const Value &future, Value thrown);

    // ---- errors for bindings ----
    // An error of the interpreter with this message (the call site's line is added).
    [[noreturn]] void raise(const QString &message);
    // A script-level throw of the value, as if the script had thrown it.
    [[noreturn]] void throwValue(Value thrown);

    // ---- sandbox ----
    Limits &limits();
    // The flag checked on every loop turn and call; set it from any thread to stop.
    std::shared_ptr<std::atomic<bool>> stopFlag() const;
    void setStopFlag(std::shared_ptr<std::atomic<bool>> flag);
    void requestStop();
    size_t memoryUsed() const;
    // The most memory the script's values may take (512 MiB unless set).
    void setMemoryLimit(size_t bytes);

    Runtime &runtime() { return *m_rt; }

private:
    std::unique_ptr<Runtime> m_rt;
    std::shared_ptr<std::atomic<bool>> m_stop;
};

} // namespace quorvel::dava
