#pragma once

// The syntax tree of Dava. The parser resolves every name while it builds the tree:
// locals become (frame hops, slot) pairs, top-level names become global vars, so the
// evaluator never looks a variable up by name.

#include "platform/dava/node_arena.h"
#include "platform/dava/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorvel::dava {

class Runtime;
struct ClassDecl;

struct Pos
{
    int line = 0;
    int column = 0;
    int file = 0; // index into the runtime's file names
};

struct Node
{
    Pos pos;
    virtual ~Node() = default;
};

struct Expr : Node
{
    virtual Value eval(Runtime &rt, Frame *frame) const = 0;
    // The value as a condition (it must be a bool); comparisons answer without making a Value.
    virtual bool test(Runtime &rt, Frame *frame) const;
};

enum class Flow { Normal, Break, Continue, Return };

struct Stmt : Node
{
    virtual Flow exec(Runtime &rt, Frame *frame) const = 0;
};

// Nodes live in their script's arena (see Script).
using ExprP = NodeP<Expr>;
using StmtP = NodeP<Stmt>;

struct Param
{
    Sym name = 0;
    int slot = 0;
    ExprP defaultValue;
};

struct FuncDecl
{
    QString name; // empty for an anonymous function
    Pos pos;
    std::vector<Param> positional; // required first
    int required = 0;
    std::vector<Param> named;
    std::vector<StmtP> body;
    ExprP arrow; // `=> expr` body
    int slotCount = 0;
    bool isAsync = false;
    bool hasThis = false; // methods, getters, setters and constructors: `this` in slot 0
    bool isStatic = false;
    bool isConstructor = false;
    bool escapes = false; // a closure made inside may outlive the call: its frame lives on the heap
    const ClassDecl *owner = nullptr; // the class of a method
    std::vector<std::pair<int, Sym>> thisParams; // `construct(this.x)`: slot to field
};

enum class MemberKind { Field, Method, Getter, Setter, Constructor };

struct ClassField
{
    Sym name = 0;
    ExprP init;
    bool isFinal = false;
};

struct ClassDecl
{
    QString name;
    Pos pos;
    int globalSlot = -1;
    int superSlot = -1; // global slot of the superclass name, or -1
    QString superName;
    std::vector<ClassField> fields;
    std::vector<ClassField> staticFields;
    FuncDecl fieldInit; // the scope field initialisers are evaluated in (with `this`)
    FuncDecl staticInit;
    std::vector<std::unique_ptr<FuncDecl>> functions; // owns every member function
    std::vector<std::pair<Sym, const FuncDecl *>> methods, getters, setters;
    std::vector<std::pair<Sym, const FuncDecl *>> staticMethods, staticGetters, staticSetters;
    const FuncDecl *constructor = nullptr;
    bool isExternal = false;

    static const FuncDecl *findIn(const std::vector<std::pair<Sym, const FuncDecl *>> &list, Sym name)
    {
        for (const auto &[key, fn] : list)
            if (key == name)
                return fn;
        return nullptr;
    }
};

// One compiled source text: its top-level code and everything the tree points at.
struct Script
{
    NodeArena arena; // first, so the nodes end before their memory goes
    QString name;
    int file = 0;
    FuncDecl top; // the top-level statements run in this function's frame
    std::vector<std::unique_ptr<FuncDecl>> functions;
    std::vector<std::unique_ptr<ClassDecl>> classes;
};

} // namespace quorvel::dava
