#pragma once

// The tree the VBScript parser builds and the interpreter walks. Names are
// resolved once, after a whole text has been parsed: every identifier carries a
// NameRef telling where its value lives (a frame slot, a global entry, a field
// of Me, a built-in), so running code never looks a name up by its text.

#include "script/core/Variant.h"
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptBuiltins.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cronsage {

struct VbsProc;
struct VbsClass;
struct VbsGlobal;

enum class RefKind : uint8_t {
    Unresolved,
    Local,     // index: frame slot
    Global,    // global: the entry (variable, constant, procedure or class)
    Field,     // index: member variable of Me
    MeMember,  // index: method or property of Me's class
    Builtin,   // builtin
    Intrinsic, // index: Eval, Execute, ExecuteGlobal, GetRef
    Constant,  // constant: a language constant (vbCrLf ...)
    Late,      // looked up in the global table when first run (Option Explicit)
};

enum class Intrinsic : int32_t { Eval, Execute, ExecuteGlobal, GetRef, Err };

// One pointer at a time, the one `kind` names: a big text has an Expr per name
// and operator, so the bytes count.
struct NameRef {
    RefKind kind = RefKind::Unresolved;
    int32_t index = 0;
    union {
        VbsGlobal* global = nullptr; // Global
        const BuiltinInfo* builtin;  // Builtin
        const Variant* constant;     // Constant
    };
};

enum class ExprKind : uint8_t {
    Literal, // value
    Ident,   // name [ (args) ]
    Member,  // object . name [ (args) ]   (object null: the innermost With)
    Apply,   // object (args): a call or index on the result of an expression
    Unary,   // op on left
    Binary,  // left op right
    Is,      // left Is right
    Paren,   // ( left ): a value, never a reference
    New,     // New name
    Me,
};

enum class UnaryOp : uint8_t { Neg, Plus, Not };

struct Expr {
    ExprKind kind = ExprKind::Literal;
    BinaryOp binOp = BinaryOp::Add;
    UnaryOp unOp = UnaryOp::Neg;
    // Bits, so that the header with the position fits 16 bytes: a big text
    // has an Expr per name and operator.
    bool hasParens : 1 = false;      // Ident/Member written with an argument list
    bool numericLiteral : 1 = false; // a literal number (not a negated one), for comparisons
    bool stringLiteral : 1 = false;  // a literal string, for comparisons
    int32_t line = 0;
    int32_t column = 0;
    int32_t withSlot = -1; // Member without object: the frame slot of the With value
    std::u16string name;
    NameRef ref;
    Variant value;
    std::unique_ptr<Expr> left;
    std::unique_ptr<Expr> right;
    std::vector<std::unique_ptr<Expr>> args; // null entries are omitted arguments
};

// How an operand was written, for the comparison of a string with a number.
inline Operand operandOf(const Expr& e) {
    return e.numericLiteral  ? Operand::NumericLiteral
           : e.stringLiteral ? Operand::StringLiteral
                             : Operand::Value;
}

using ExprPtr = std::unique_ptr<Expr>;

enum class StmtKind : uint8_t {
    Call,      // expr (an Ident/Member/Apply) run as a call
    Assign,    // target = value
    SetAssign, // Set target = value
    Append,    // target = target & value, in place
    Dim,       // declares arrays with bounds (scalars need no code)
    ReDim,
    Erase,
    If,
    Select,
    For,
    ForEach,
    Do, // condition before or after, While or Until
    Exit,
    With,
    OnErrorResumeNext,
    OnErrorGoto0,
    Nop,
};

enum class ExitKind : uint8_t { Do, For, Function, Sub, Property };

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct CaseClause {
    // Each test: a value (lo), a range (lo To hi) or a comparison (Is op lo).
    struct Test {
        ExprPtr lo;
        ExprPtr hi;
        bool isCompare = false;
        BinaryOp op = BinaryOp::Eq;
    };
    std::vector<Test> tests; // empty: Case Else
    Block body;
};

struct DimItem {
    ExprPtr target;              // an Ident resolved to the variable
    std::vector<ExprPtr> bounds; // upper bounds; empty with `()`: a dynamic array
    bool isArray = false;
};

// What only some statements have, kept apart so that the common ones (a
// call, an assignment) stay small: a big text has a statement per line.
struct StmtParts {
    ExprPtr expr2;             // For end
    ExprPtr expr3;             // For step
    std::vector<DimItem> dims; // Dim, ReDim, Erase (targets only)
    Block elseBody;            // If: the Else part (an ElseIf is a nested If)
    std::vector<CaseClause> cases;
};

struct Stmt {
    StmtKind kind = StmtKind::Nop;
    ExitKind exitKind = ExitKind::Do;
    bool preserve = false;  // ReDim Preserve
    bool testFirst = true;  // Do: condition before the body
    bool untilLoop = false; // Do: Until instead of While
    int32_t line = 0;
    int32_t column = 0;
    int32_t withSlot = -1; // With: the frame slot holding the object
    ExprPtr target;        // Assign/Set/For/ForEach target; Call expression
    ExprPtr expr;          // value; If/Do condition; Select subject; For start; With object
    Block body;
    std::unique_ptr<StmtParts> parts; // null when the statement has none of them

    // The parts, made on first use (by the parser).
    StmtParts& more() {
        if (!parts) parts = std::make_unique<StmtParts>();
        return *parts;
    }
};

enum class ProcKind : uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet, TopLevel };

struct VbsParam {
    std::u16string name;
    bool byVal = false;
    bool isArray = false;
};

struct VbsProc {
    std::u16string name;
    ProcKind kind = ProcKind::Sub;
    bool isPublic = true;
    bool isDefault = false;
    int32_t line = 0;
    int32_t column = 0;
    std::vector<VbsParam> params;
    // Frame layout: params first, then the result (functions and Property Get),
    // then declared and implicit locals, then hidden slots (With values).
    int32_t resultSlot = -1;
    int32_t slotCount = 0;
    std::vector<std::u16string> slotNames;                  // declared names ("" for hidden slots)
    std::vector<std::pair<std::u16string, Variant>> consts; // local Const values
    Block body;
    VbsClass* owner = nullptr;
    int32_t unit = 0; // the text it came from
};

struct VbsField {
    std::u16string name;
    bool isPublic = true;
    std::vector<int32_t> bounds; // a fixed array's upper bounds
    bool isArray = false;
};

// A class member that is not a field: the procedures answering to one name.
struct VbsMember {
    std::u16string name;
    VbsProc* method = nullptr; // Sub or Function
    VbsProc* get = nullptr;
    VbsProc* let = nullptr;
    VbsProc* set = nullptr;
    bool isPublic = true;
};

struct VbsClass {
    std::u16string name;
    std::vector<VbsField> fields;
    std::vector<VbsMember> members;
    std::vector<std::unique_ptr<VbsProc>> procs;
    int32_t defaultMember = -1;
    VbsProc* initialize = nullptr;
    VbsProc* terminate = nullptr;
    std::vector<std::pair<std::u16string, Variant>> consts;
    int32_t unit = 0;

    // Adds a field or a member (the parser has checked the name is new).
    void addField(VbsField f);
    VbsMember& addMember(const std::u16string& memberName);
    // A case-insensitive name to dispatch id: fields 1..n, members n+1..
    int32_t findField(std::u16string_view name) const;
    int32_t findMember(std::u16string_view name) const;

private:
    // Past a few names, the folded name to a field's index (0..) or a
    // member's (-1 ...): a class of thousands of methods is found in by
    // name for each one it declares and each name its code uses.
    std::unordered_map<std::u16string, int32_t> byName_;
    void index(const std::u16string& added, int32_t entry);
};

// What one text compiles to.
struct VbsUnit {
    std::vector<std::unique_ptr<VbsProc>> procs;
    std::vector<std::shared_ptr<VbsClass>> classes;
    std::unique_ptr<VbsProc> top;                           // the top-level statements
    std::vector<std::pair<std::u16string, Variant>> consts; // global Const values
    std::vector<std::u16string> globalsDeclared;            // Dim/Public/Private at top level
    bool optionExplicit = false;
    ExprPtr evalExpr; // Eval: the expression (its hidden slots live in `top`)
};

} // namespace cronsage
