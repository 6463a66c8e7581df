#pragma once

// The concrete nodes of the tree; their evaluation lives in eval_*.cpp.

#include "platform/dava/ast.h"

namespace quorvel::dava {

// ---- expressions ----

struct LiteralExpr : Expr
{
    Value value;
    Value eval(Runtime &, Frame *) const override { return value; }
};

struct InterpolationExpr : Expr
{
    std::vector<ExprP> parts; // literal texts and expressions, in order
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct ListExpr : Expr
{
    std::vector<ExprP> items;
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct StructExpr : Expr
{
    std::vector<std::pair<Sym, ExprP>> members;
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct LocalExpr : Expr
{
    int hops = 0;
    int slot = 0;
    Sym name = 0;
    Value eval(Runtime &, Frame *frame) const override
    {
        Frame *f = frame;
        for (int h = hops; h > 0; --h)
            f = f->parent.as<Frame>();
        return f->vars[slot];
    }
};

// A local of the running function itself, the most common read of all.
struct OwnLocalExpr : LocalExpr
{
    Value eval(Runtime &, Frame *frame) const override { return frame->vars[slot]; }
};

struct GlobalExpr : Expr
{
    int slot = 0;
    Sym name = 0;
    Value eval(Runtime &rt, Frame *frame) const override;
};

// A bare name inside a class's code that is not a local: a member of `this`, a static of
// the class, or else a global.
struct ImplicitMemberExpr : Expr
{
    Sym name = 0;
    int thisHops = -1; // -1 in static code
    int globalSlot = 0;
    const ClassDecl *cls = nullptr;
    const ClassDecl *cls_() const { return cls; }
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct MemberExpr : Expr
{
    ExprP object;
    Sym name = 0;
    bool nullSafe = false;
    int objectSlot = -1; // the object is a local of the running function: read in place
    Value eval(Runtime &rt, Frame *frame) const override;
    // This member of a value already made.
    Value read(Runtime &rt, const Value &obj) const;
    // The object when it is itself a member read (`a.b` of `a.b.c`), found on the first run.
    mutable const MemberExpr *chained = nullptr;
    mutable bool chainKnown = false;
};

struct IndexExpr : Expr
{
    ExprP object;
    ExprP index;
    bool nullSafe = false;
    // Operands that are locals of the running function, read in place as a binary
    // operator's are (a read by index runs no script code): their slots, or -1.
    int objectSlot = -1;
    int indexSlot = -1;
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct Argument
{
    Sym name = 0; // 0 for a positional argument
    ExprP value;
};

struct CallExpr : Expr
{
    ExprP callee;
    std::vector<Argument> args;
    bool hasNamed = false;
    Value eval(Runtime &rt, Frame *frame) const override;
    Value callee_eval(Runtime &rt, Frame *frame) const;
    // Calls `callee`, which may be a reference into the globals: it is read before the
    // arguments are evaluated, since they may assign the global.
    Value invoke(Runtime &rt, Frame *frame, const Value &callee) const;
};

// A call of a global known when compiling (most calls of top-level functions): the
// callee is read in place from its slot, with no evaluation or copy of it.
struct GlobalCallExpr : CallExpr
{
    int slot = 0;
    Sym name = 0;
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct MethodCallExpr : Expr
{
    ExprP object;
    Sym name = 0;
    std::vector<Argument> args;
    bool hasNamed = false;
    bool nullSafe = false;
    Value eval(Runtime &rt, Frame *frame) const override;
};

// super(...) in a constructor, super.name and super.name(...) in a method.
struct SuperExpr : Expr
{
    int thisHops = 0;
    const ClassDecl *cls = nullptr;
    Sym name = 0; // 0: the superclass's constructor
    bool isCall = false;
    std::vector<Argument> args;
    bool hasNamed = false;
    Value eval(Runtime &rt, Frame *frame) const override;
};

enum class UnOp { Neg, Not, TypeOf, Await };

struct UnaryExpr : Expr
{
    UnOp op;
    ExprP operand;
    Value eval(Runtime &rt, Frame *frame) const override;
};

enum class BinOp { Add, Sub, Mul, Div, IntDiv, Mod, Eq, Ne, Lt, Le, Gt, Ge, And, Or, IfNull };

struct BinaryExpr : Expr
{
    BinOp op;
    ExprP left, right;
    // Operands that are locals of the running function are read in place, with no copy:
    // their slots, or -1. The left one only when the right one cannot assign it.
    int leftSlot = -1;
    int rightSlot = -1;
    Value eval(Runtime &rt, Frame *frame) const override;
    bool test(Runtime &rt, Frame *frame) const override;
};

// A binary operator known when parsing, so the evaluator needs no dispatch on it.
template <BinOp OP>
struct BinaryOpExpr : BinaryExpr
{
    Value eval(Runtime &rt, Frame *frame) const override;
    bool test(Runtime &rt, Frame *frame) const override;
};

// The same with an integer literal on the right (`n - 1`, `i < 10`): the common case
// needs neither the literal's evaluation nor a look at its type.
template <BinOp OP>
struct BinaryIntOperandExpr : BinaryExpr
{
    int64_t operand = 0;
    Value eval(Runtime &rt, Frame *frame) const override;
    bool test(Runtime &rt, Frame *frame) const override;
};

struct ConditionalExpr : Expr
{
    ExprP cond, then, otherwise;
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct IsExpr : Expr
{
    ExprP operand;
    QString typeName;
    int globalSlot = -1; // for class, enum and external type names
    bool negate = false;
    bool cast = false; // `as`
    Value eval(Runtime &rt, Frame *frame) const override;
};

enum class AssignOp { Set, Add, Sub, Mul, Div, IntDiv, Mod, IfNull };

// Assignment, compound assignment and ++/--, to any assignable place.
struct AssignExpr : Expr
{
    enum class Target { Local, Global, Member, Index, Implicit } target;
    ExprP place; // LocalExpr, GlobalExpr, MemberExpr, IndexExpr or ImplicitMemberExpr
    AssignOp op = AssignOp::Set;
    ExprP value; // null for ++/--
    int step = 0; // +1 or -1 for ++/--
    bool postfix = false;
    bool finalPlace = false; // assigning a final local: refused at compile time already
    Value eval(Runtime &rt, Frame *frame) const override;
};

// Assignment to a local of the running function: `i++` and `s += x` on numbers change the
// slot in place; every other form takes the general path.
struct OwnLocalAssignExpr : AssignExpr
{
    int slot = 0;
    Value eval(Runtime &rt, Frame *frame) const override;
};

struct FunctionExpr : Expr
{
    const FuncDecl *decl = nullptr;
    Value eval(Runtime &rt, Frame *frame) const override;
};

// ---- statements ----

struct ExprStmt : Stmt
{
    ExprP expr;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct VarStmt : Stmt
{
    bool global = false;
    int slot = 0;
    bool isFinal = false;
    ExprP init;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct FunStmt : Stmt
{
    bool global = false;
    int slot = 0;
    const FuncDecl *decl = nullptr;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct BlockStmt : Stmt
{
    std::vector<StmtP> body;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct IfStmt : Stmt
{
    ExprP cond;
    StmtP then, otherwise;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct WhileStmt : Stmt
{
    ExprP cond;
    StmtP body;
    bool doWhile = false;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct ForStmt : Stmt
{
    StmtP init;
    ExprP cond, update;
    StmtP body;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct ForInStmt : Stmt
{
    int slot = 0; // the loop variable, always a local of the enclosing frame
    ExprP iterable;
    StmtP body;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct WhenStmt : Stmt
{
    ExprP subject; // null: each case is a condition
    struct Case
    {
        std::vector<ExprP> values;
        StmtP body;
    };
    std::vector<Case> cases;
    StmtP otherwise;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct JumpStmt : Stmt
{
    Flow flow;
    Flow exec(Runtime &, Frame *) const override { return flow; }
};

struct ReturnStmt : Stmt
{
    ExprP value;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct ThrowStmt : Stmt
{
    ExprP value;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct TryStmt : Stmt
{
    StmtP body;
    int catchSlot = -1; // -1: no catch clause
    bool hasCatch = false;
    StmtP catchBody;
    StmtP finallyBody;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct AssertStmt : Stmt
{
    ExprP cond, message;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct ClassStmt : Stmt
{
    const ClassDecl *decl = nullptr;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct EnumStmt : Stmt
{
    int slot = 0;
    QString name;
    std::vector<QString> values;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct StructStmt : Stmt
{
    int slot = 0;
    QString name;
    std::vector<std::pair<Sym, ExprP>> members; // methods are function expressions with `this`
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct ExternalFunStmt : Stmt
{
    int slot = 0;
    QString name;
    Flow exec(Runtime &rt, Frame *frame) const override;
};

struct ImportStmt : Stmt
{
    QString path; // already resolved against the importing source
    Flow exec(Runtime &rt, Frame *frame) const override;
};

} // namespace quorvel::dava
