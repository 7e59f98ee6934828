// Single-pass compiler from source text to register bytecode, for the
// Squirrel 2.2 language.
//
// Choices where the language leaves the form open:
// - `in` and `instanceof` share one level, between `&&` and `|`, and
//   associate left to right;
// - the operands of `delegate P : T` are parsed above the ternary level;
// - the comma operator is accepted in expression statements, `for` clauses
//   and parentheses (elsewhere a comma separates list items);
// - a free variable that is no local of the enclosing function is looked up
//   (in `this`, then the root table) when the closure is made; assigning to
//   a free variable inside its closure is a compile error;
// - an enum member without a value is numbered by how many such members
//   came before it.
// - default parameter values cannot be combined with `...`.
//
// Map of the file, in order:
//  - a function's state (locals, loops, registers) and expression values;
//  - the compiler's driver, errors, tokens, registers and locals, emitting
//    and literals, discharging expressions;
//  - expressions, one level of precedence after another, from the comma
//    operator down through unary operators and increments;
//  - postfix forms and calls, primaries, names and constants, array and
//    table literals;
//  - attributes, class bodies, function bodies and default values;
//  - statements: if, loops, foreach, switch, local, function, class,
//    const, enum, try;
//  - sq_compile.
#include <cstdarg>
#include <cstdio>

#include "squirrel/src/sqlexer.h"
#include "squirrel/src/sqopcodes.h"
#include "squirrel/src/sqvm.h"

namespace
{

// Registers are numbered by stack position and travel in the eight-bit operands a0, a2 and a3, so
// the cap keeps a real register (0 to 249) from being cut short by Emit or mistaken for kNoReg.
// Raising it to 256 or more would break both.
constexpr int kMaxRegs = 250;
// Marks an operand with no register, such as the result of a store whose value is discarded.
// Several methods emit it first and overwrite a0 once the result register is known.
constexpr int kNoReg = 0xFF;
// Bounds the C++ recursion of the parser, since Expression, Unary, Statement and FunctionBody each
// hold a NestGuard. One pair of parentheses costs two levels, one in Expression and one in Unary.
constexpr int kMaxNesting = 180;

// One register of the function being compiled: its index in FuncState::slots is the register
// number. Naming a slot turns a temporary into a local in place, which changes who may free it,
// because FreeReg ignores named slots and only a scope end removes them.
struct LocalSlot
{
    SQObjectPtr name; // null for a temporary
    // Index of the next instruction when the name came into scope; PopScope copies it into the
    // debug record of the variable.
    SQInteger startop = 0;
    bool frozen = false; // a free variable: its value is the closure's, fixed when it was made
};

// Jumps out of one enclosing loop or switch that still lack a target. The object lives on the C++
// stack of the method that compiles the statement, and FuncState holds just a pointer to it, so
// BeginLoop and EndLoop must be paired within that method.
struct LoopInfo
{
    sqvector<SQInteger> breaks;
    // Kept apart from the breaks because the two go to different places: in a `for` loop a
    // continue lands on the increment, a break behind the whole loop.
    sqvector<SQInteger> continues;
    SQInteger traps = 0; // trap depth at loop entry
    bool isswitch = false;
};

// Everything gathered for one function while its body is parsed; BuildProto copies it into the
// finished prototype. Nested functions stack up through parent, and the compiler's _fs tells which
// one receives code and registers at the moment.
struct FuncState
{
    FuncState* parent = nullptr;
    SQSharedState* ss = nullptr;
    SQObjectPtr sourcename;
    SQObjectPtr name;
    sqvector<SQInstruction> instructions;
    sqvector<SQObjectPtr> literals;
    SQObjectPtr literalmap; // table: literal -> index
    sqvector<SQObjectPtr> functions;
    sqvector<SQObjectPtr> parameters;
    sqvector<SQOuterVar> outers;
    // Works as a stack: the size is the next free register. Locals and temporaries share it, so
    // temporaries must be gone before a statement's locals can be laid out next to each other.
    sqvector<LocalSlot> slots;
    sqvector<SQLocalVarInfo> localvarinfos;
    sqvector<SQLineInfo> lineinfos;
    // High-water mark of slots, not its current size; it becomes the stack size of the prototype,
    // so code that adds a slot has to update it.
    SQInteger maxstack = 0;
    // Line of the latest line record, or -1 to make the next Emit write a fresh one. Code that
    // removes or moves instructions resets it.
    SQInteger lastline = -1;
    // Instruction index that a jump was last aimed at. The peephole steps compare it with the
    // current end of the code, because an instruction before a jump target is not on every path
    // that reaches the target and so can't be merged with what follows.
    SQInteger lastjumptarget = -1;
    // Number of try blocks open at this point of the source. It is a compile-time count that lets
    // break and continue remove the right number of traps and stops a return inside a try from
    // becoming a tail call.
    SQInteger traps = 0;
    bool varparams = false;
    // Set when a yield is met, possibly long after other code of the function was emitted, so
    // decisions that depend on it wait for BuildProto.
    bool generator = false;
    SQInteger ndefaults = 0; // trailing parameters with a default value
    sqvector<LoopInfo*> loops;

    SQInteger Top() const { return SQInteger(slots.size()); }
    SQInteger PC() const { return SQInteger(instructions.size()); }
    // A register counts as a local when its slot has a name. One at or above Top(), such as a
    // temporary that was just freed, answers false, which CondJump relies on when it asks about a
    // register after freeing it.
    bool IsLocal(SQInteger r) const
    {
        return r >= 0 && r < Top() && _type(slots[uint32_t(r)].name) != OT_NULL;
    }
    // Searches from the newest slot down, so a name in an inner block hides the same name further
    // out. Names are compared by pointer, which needs equal strings to be one shared object, so a
    // name must come from the string table of the shared state.
    SQInteger FindLocal(SQString* n) const
    {
        for (SQInteger i = Top() - 1; i >= 0; i--)
            if (_type(slots[uint32_t(i)].name) == OT_STRING && _string(slots[uint32_t(i)].name) == n)
                return i;
        return -1;
    }
    // Free variables are only those the function lists after its parameters
    // (function(a) : (x, y)); any other name is looked up at run time.
    SQInteger FindOuter(SQString* n) const
    {
        for (uint32_t i = 0; i < outers.size(); i++)
            if (_string(outers[i]._name) == n)
                return SQInteger(i);
        return -1;
    }
};

// Where the value of a parsed expression is. EK_LOCAL is a named register that the expression
// doesn't own, EK_TEMP one that it must free. The two field kinds are slots not read yet, which
// lets the caller still decide to read, assign, delete, increment or call them.
enum ExpKind
{
    EK_VOID,
    EK_LOCAL,
    EK_TEMP,
    EK_FIELD,
    EK_FIELDK
};

// Describes a value without emitting code for it. For a field, r is the object's register and key
// the slot, so `a.b` stays a pair of operands until Discharge or an assignment picks the
// instruction.
struct Exp
{
    ExpKind k = EK_VOID;
    SQInteger r = 0;   // register, or outer index
    SQInteger key = 0; // key register (FIELD) or literal index (FIELDK)
    // Set for a bare name that is neither a local nor a constant. It selects the forms with a root
    // fallback: GETK with a3 = 1, SETKR and PREPCALLKR.
    bool root = false; // identifier lookup: falls back on the root table
};

// Parses and emits in the same pass, with no syntax tree: the grammar methods return an Exp and
// have already emitted the code for its parts. Registers are taken and freed in stack order, and
// jumps are emitted with offset 0 and patched when their target is reached. Errors leave through
// an exception that Compile catches, so the grammar methods don't return error codes.
class Compiler
{
public:
    Compiler(SQVM* v, const SQChar* src, SQInteger len, const SQChar* sourcename, bool raiseerror,
             bool lineinfo)
        : _vm(v), _ss(v->_ss), _lex(v->_ss, src, len, &Compiler::LexError, this), _raiseerror(raiseerror),
          _lineinfo(lineinfo)
    {
        _sourcename = SQObjectPtr(SQString::Create(_ss, sourcename));
    }

    // Compiles the whole source as a function called "main" that takes variable arguments and has
    // `this` in register 0. On a syntax error it returns false and leaves the message in
    // _lasterror; the error handler is called only if raiseerror was set and a handler exists.
    // Exceptions other than SQCompileError pass through to the caller.
    bool Compile(SQObjectPtr& out)
    {
        FuncState fs;
        InitFunc(fs, nullptr);
        fs.name = SQObjectPtr(SQString::Create(_ss, "main"));
        fs.varparams = true;
        PushLocal(fs, "this");
        try
        {
            _fs = &fs;
            Lex();
            while (_lex._token != TK_EOS)
                Statement();
            // Ends the script with a return without value, and gives jumps patched to the end of
            // the code an instruction to land on.
            Emit(_OP_RETURN, kNoReg, 0, 0, 0);
            out = SQObjectPtr(BuildProto(fs));
            return true;
        }
        catch (SQCompileError&)
        {
            if (_raiseerror && _ss->_compilererrorhandler)
            {
                _ss->_compilererrorhandler(_vm, _errbuf, _string(_sourcename)->_val, _errline, _errcol);
            }
            _vm->_lasterror = SQObjectPtr(SQString::Create(_ss, _errbuf));
            return false;
        }
    }

private:
    // Callback given to the lexer, with the compiler itself as user data. It records the message
    // and position but doesn't throw.
    static void LexError(void* ud, const char* msg)
    {
        Compiler* c = static_cast<Compiler*>(ud);
        c->SetError(msg);
    }
    // Copies through "%s" so that a percent sign in the message isn't read as a format. The
    // position is where the lexer stands now, which is why it must be taken before more tokens are
    // read.
    void SetError(const char* msg)
    {
        std::snprintf(_errbuf, sizeof _errbuf, "%s", msg);
        _errline = _lex._currentline;
        _errcol = _lex._currentcolumn;
    }
    // Formats the message, cutting it at 255 characters, records it and throws. Because it never
    // returns, callers need no return value or break after it.
    [[noreturn]] void Error(const char* fmt, ...)
    {
        char buf[256];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        SetError(buf);
        throw SQCompileError();
    }

    // Gives the state its own literal table, so literal indexes are valid just inside one
    // function. It doesn't make the state current; callers set _fs when they are ready to emit
    // into it.
    void InitFunc(FuncState& fs, FuncState* parent)
    {
        fs.parent = parent;
        fs.ss = _ss;
        fs.sourcename = _sourcename;
        fs.literalmap = SQObjectPtr(SQTable::Create(_ss, 0));
    }

    // --- tokens --------------------------------------------------------------
    void Lex() { _lex.Lex(); }
    SQInteger Tok() const { return _lex._token; }
    // Checks the current token and steps past it. A token with a spelling from Tok2Str is reported
    // by that text; otherwise the token value itself is printed as a character.
    void Expect(SQInteger tok)
    {
        if (Tok() != tok)
        {
            const char* s = _lex.Tok2Str(tok);
            if (s)
                Error("expected '%s'", s);
            else
                Error("expected '%c'", int(tok));
        }
        Lex();
    }
    SQObjectPtr ExpectId()
    {
        if (Tok() != TK_IDENTIFIER)
            Error("expected identifier");
        // The string has to be copied out before Lex() runs, because the next token may overwrite
        // _svalue.
        SQObjectPtr s = _lex._svalue;
        Lex();
        return s;
    }
    // Ends a statement at a semicolon, or at a closing brace, the end of input or a line break
    // before the current token. The brace is left in place, since the enclosing block needs it to
    // see its own end.
    void OptionalSemicolon()
    {
        if (Tok() == ';')
        {
            Lex();
            return;
        }
        if (Tok() == '}' || Tok() == TK_EOS || _lex._prevtoken_newline)
            return;
        Error("end of statement expected (; or lf)");
    }

    // --- registers -----------------------------------------------------------
    SQInteger PushTarget()
    {
        if (_fs->Top() >= kMaxRegs)
            Error("too many locals or temporaries in one function");
        _fs->slots.push_back(LocalSlot());
        if (_fs->Top() > _fs->maxstack)
            _fs->maxstack = _fs->Top();
        return _fs->Top() - 1;
    }
    // Drops the top slot without writing debug information, so it suits temporaries; named locals
    // go through PopScope.
    void PopTarget() { _fs->slots.pop_back(); }
    SQInteger PushLocal(FuncState& fs, const char* name)
    {
        return PushLocalObj(fs, SQObjectPtr(SQString::Create(_ss, name)));
    }
    // Takes the function state as an argument because FunctionBody declares parameters in the new
    // function while _fs still points at the enclosing one.
    SQInteger PushLocalObj(FuncState& fs, const SQObjectPtr& name)
    {
        if (fs.Top() >= kMaxRegs)
            Error("too many locals or temporaries in one function");
        LocalSlot s;
        s.name = name;
        s.startop = fs.PC();
        fs.slots.push_back(s);
        if (fs.Top() > fs.maxstack)
            fs.maxstack = fs.Top();
        return fs.Top() - 1;
    }
    // Turns the temporary in register r into a local where it stands, which saves a move. Call it
    // after the initializer is compiled: in `local x = x` the right-hand name must still find the
    // outer x.
    void NameTemp(SQInteger r, const SQObjectPtr& name)
    {
        _fs->slots[uint32_t(r)].name = name;
        _fs->slots[uint32_t(r)].startop = _fs->PC();
    }
    // Removes slots down to the given height and writes a debug record for each named one:
    // register, first instruction and last instruction emitted so far. Nameless slots vanish
    // without a record. It works on _fs, so BuildProto has to switch to the finished function
    // first.
    void PopScope(SQInteger top)
    {
        while (_fs->Top() > top)
        {
            LocalSlot& s = _fs->slots.top();
            if (_type(s.name) != OT_NULL)
            {
                SQLocalVarInfo lv;
                lv._name = s.name;
                lv._pos = _fs->Top() - 1;
                lv._start_op = s.startop;
                lv._end_op = _fs->PC() - 1;
                _fs->localvarinfos.push_back(lv);
            }
            _fs->slots.pop_back();
        }
    }
    bool IsTemp(SQInteger r) const { return r >= 0 && !_fs->IsLocal(r); }
    // Does nothing for a named local, so callers may pass any operand. Temporaries must be freed
    // from the top down: with Top() at 7 only register 6 can go, and freeing 5 is reported as an
    // internal error instead of letting two values share a register.
    void FreeReg(SQInteger r)
    {
        if (IsTemp(r))
        {
            if (r != _fs->Top() - 1)
                Error("internal compiler error (register order)");
            PopTarget();
        }
    }

    // --- code ----------------------------------------------------------------
    SQInteger Emit(SQInteger op, SQInteger a0, SQInteger a1, SQInteger a2, SQInteger a3)
    {
        // A line record is written just when the line changes. It uses the line of the previous
        // token because the parser has usually read one token ahead by the time it emits.
        if (_lineinfo && _lex._prevtokenline != _fs->lastline)
        {
            SQLineInfo li;
            li._line = _lex._prevtokenline;
            li._op = _fs->PC();
            _fs->lineinfos.push_back(li);
            _fs->lastline = li._line;
        }
        SQInstruction i;
        i.op = uint8_t(op);
        i.a0 = uint8_t(a0);
        i.a1 = int32_t(a1);
        i.a2 = uint8_t(a2);
        i.a3 = uint8_t(a3);
        _fs->instructions.push_back(i);
        return _fs->PC() - 1;
    }
    // The reference points into a growing vector, so it must not be kept across an Emit, which can
    // move the storage.
    SQInstruction& At(SQInteger pc) { return _fs->instructions[uint32_t(pc)]; }
    // Jumps are relative to the instruction after the jump.
    void PatchJumpHere(SQInteger pc)
    {
        At(pc).a1 = int32_t(_fs->PC() - pc - 1);
        _fs->lastjumptarget = _fs->PC();
    }
    // Emits a jump to code that already exists: from 20 to 12 the offset is 12 - 20 - 1 = -9. The
    // loop methods mark the target in lastjumptarget themselves, before they compile the code that
    // follows it.
    void EmitJumpBack(SQInteger op, SQInteger a0, SQInteger target)
    {
        SQInteger pc = _fs->PC();
        Emit(op, a0, target - pc - 1, 0, 0);
    }
    // Returns the index of a constant in the current function's literal list and adds it on first
    // use. literalmap remembers the index, so a name used many times takes one entry.
    SQInteger Literal(const SQObjectPtr& o)
    {
        SQObjectPtr idx;
        if (_table(_fs->literalmap)->Get(o, idx))
            return _integer(idx);
        _fs->literals.push_back(o);
        SQInteger n = SQInteger(_fs->literals.size() - 1);
        _table(_fs->literalmap)->NewSlot(o, SQObjectPtr(n));
        return n;
    }
    SQInteger StringLiteral(const char* s) { return Literal(SQObjectPtr(SQString::Create(_ss, s))); }

    // Lists the instructions whose a0 is nothing but the destination of the result, so that it can
    // be changed afterwards. An instruction that isn't listed costs an extra MOVE in MoveTempTo,
    // while listing one whose a0 has another role would corrupt the code.
    static bool Retargetable(uint8_t op)
    {
        switch (op)
        {
        case _OP_LOAD:
        case _OP_LOADINT:
        case _OP_LOADFLOAT:
        case _OP_LOADBOOL:
        case _OP_LOADROOT:
        case _OP_MOVE:
        case _OP_GETK:
        case _OP_GET:
        case _OP_ADD:
        case _OP_SUB:
        case _OP_MUL:
        case _OP_DIV:
        case _OP_MOD:
        case _OP_ADDI:
        case _OP_ARITHK:
        case _OP_BITW:
        case _OP_EQ:
        case _OP_NE:
        case _OP_CMP:
        case _OP_NEG:
        case _OP_NOT:
        case _OP_BWNOT:
        case _OP_TYPEOF:
        case _OP_INSTANCEOF:
        case _OP_IN:
        case _OP_CLONE:
        case _OP_CALL:
        case _OP_CLOSURE:
        case _OP_GETPARENT:
        case _OP_VARGC:
        case _OP_GETVARGV:
        case _OP_RESUME:
        case _OP_DELETE:
        case _OP_DELEGATE:
            return true;
        default:
            return false;
        }
    }
    // Moves the value of temp (top register, just computed) into dst, by
    // rewriting the instruction that produced it when possible.
    void MoveTempTo(SQInteger temp, SQInteger dst)
    {
        SQInteger pc = _fs->PC();
        if (pc > 0 && _fs->lastjumptarget != pc && At(pc - 1).a0 == temp && Retargetable(At(pc - 1).op))
        {
            At(pc - 1).a0 = uint8_t(dst);
        }
        else
        {
            Emit(_OP_MOVE, dst, temp, 0, 0);
        }
    }

    // --- expressions: discharge ----------------------------------------------
    void Discharge(Exp& e)
    {
        switch (e.k)
        {
        case EK_FIELDK:
        {
            // The object register is freed before the result is allocated, so the result usually
            // lands in the same register: reading `a.b` with a in temporary 5 gives GETK 5 from 5.
            FreeReg(e.r);
            SQInteger t = PushTarget();
            Emit(_OP_GETK, t, e.key, e.r, e.root ? 1 : 0);
            e.k = EK_TEMP;
            e.r = t;
            break;
        }
        case EK_FIELD:
        {
            // The key was computed after the object, so if both are temporaries it lies above and
            // has to be freed first.
            FreeReg(e.key);
            FreeReg(e.r);
            SQInteger t = PushTarget();
            Emit(_OP_GET, t, e.r, e.key, 0);
            e.k = EK_TEMP;
            e.r = t;
            break;
        }
        case EK_VOID:
            Error("expression expected");
        default:
            break;
        }
    }
    // Gives a register to read the value from, with no copy for a local. The caller must not write
    // to it, since it may belong to a variable.
    SQInteger AnyReg(Exp& e)
    {
        Discharge(e);
        return e.r;
    }
    // Like AnyReg, but copies a local into a fresh temporary. It is needed where the value must
    // have a register of its own at the top of the stack, as call arguments, free variables and
    // the arms of a ternary do.
    SQInteger NewTemp(Exp& e)
    {
        Discharge(e);
        if (e.k == EK_LOCAL)
        {
            SQInteger t = PushTarget();
            Emit(_OP_MOVE, t, e.r, 0, 0);
            e.k = EK_TEMP;
            e.r = t;
        }
        return e.r;
    }
    // Gives back the temporaries an expression holds without reading a pending slot. The kind
    // becomes EK_VOID afterwards, so freeing twice does nothing; the register number stays in r,
    // and callers often still name it in the next instruction.
    void FreeExp(Exp& e)
    {
        switch (e.k)
        {
        case EK_TEMP:
            FreeReg(e.r);
            break;
        case EK_FIELD:
            // Either operand may be a local, so the higher register is freed first to keep to
            // stack order.
            if (e.key > e.r)
            {
                FreeReg(e.key);
                FreeReg(e.r);
            }
            else
            {
                FreeReg(e.r);
                FreeReg(e.key);
            }
            break;
        case EK_FIELDK:
            FreeReg(e.r);
            break;
        default:
            break;
        }
        e.k = EK_VOID;
    }
    Exp TempExp(SQInteger r)
    {
        Exp e;
        e.k = EK_TEMP;
        e.r = r;
        return e;
    }

    // --- expressions: grammar ------------------------------------------------
    struct NestGuard
    {
        Compiler* c;
        explicit NestGuard(Compiler* cc) : c(cc)
        {
            if (++c->_nesting > kMaxNesting)
                c->Error("expression or statement nested too deeply");
        }
        ~NestGuard() { c->_nesting--; }
    };

    // Parses an expression. discard: the value is not used.
    Exp Expression(bool discard = false)
    {
        NestGuard g(this);
        Exp e = Ternary();
        SQInteger op = Tok();
        switch (op)
        {
        case '=':
        case TK_NEWSLOT:
        case TK_PLUSEQ:
        case TK_MINUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ:
            break;
        default:
            return e;
        }
        // A slot that was already read is an EK_TEMP and no longer assignable, which is why the
        // postfix forms hand back fields unread.
        if (e.k != EK_LOCAL && e.k != EK_FIELD && e.k != EK_FIELDK)
            Error("can't assign expression");
        CheckNotFrozen(e);
        Lex();
        if (op == TK_NEWSLOT)
        {
            if (e.k != EK_FIELD && e.k != EK_FIELDK)
                Error("can't 'create' a local slot");
            // NEWSLOT takes its key from a register, so a literal key is loaded first. The
            // register lies above the object's, the order in which FreeExp releases them.
            if (e.k == EK_FIELDK)
            {
                SQInteger kr = PushTarget();
                Emit(_OP_LOAD, kr, e.key, 0, 0);
                e.k = EK_FIELD;
                e.key = kr;
            }
            Exp v = Expression();
            SQInteger rv = AnyReg(v);
            SQInteger pc = Emit(_OP_NEWSLOT, kNoReg, e.r, e.key, rv);
            FreeExp(v);
            FreeExp(e);
            if (discard)
                return Exp();
            // The result register is chosen after the operands are freed and patched into the
            // instruction. With object 3, key 4 and value 5, all three are released and the result
            // takes 3.
            SQInteger t = PushTarget();
            At(pc).a0 = uint8_t(t);
            return TempExp(t);
        }
        if (op == '=')
        {
            switch (e.k)
            {
            case EK_LOCAL:
            {
                Exp v = Expression();
                Discharge(v);
                // A computed value is written straight to the variable where possible. If the
                // value is itself a local it is copied, unless it is the same variable. The
                // expression's result is the variable, so no temporary is used.
                if (v.k == EK_TEMP)
                {
                    MoveTempTo(v.r, e.r);
                    FreeExp(v);
                }
                else if (v.r != e.r)
                {
                    Emit(_OP_MOVE, e.r, v.r, 0, 0);
                }
                return e;
            }
            case EK_FIELDK:
            case EK_FIELD:
            {
                Exp v = Expression();
                SQInteger rv = AnyReg(v);
                SQInteger pc;
                // A bare name uses SETKR, which falls back on the root table in the same way as
                // the read of such a name; `a.b` uses SETK, and a computed key uses SET.
                if (e.k == EK_FIELDK)
                    pc = Emit(e.root ? _OP_SETKR : _OP_SETK, kNoReg, e.key, e.r, rv);
                else
                    pc = Emit(_OP_SET, kNoReg, e.r, e.key, rv);
                FreeExp(v);
                FreeExp(e);
                if (discard)
                    return Exp();
                SQInteger t = PushTarget();
                At(pc).a0 = uint8_t(t);
                return TempExp(t);
            }
            default:
                break;
            }
        }
        // compound assignment
        SQInteger arith = op == TK_PLUSEQ    ? _OP_ADD
                          : op == TK_MINUSEQ ? _OP_SUB
                          : op == TK_MULEQ   ? _OP_MUL
                          : op == TK_DIVEQ   ? _OP_DIV
                                             : _OP_MOD;
        switch (e.k)
        {
        case EK_LOCAL:
        {
            Exp v = Expression();
            SQInteger rv = AnyReg(v);
            Emit(arith, e.r, e.r, rv, 0);
            FreeExp(v);
            return e;
        }
        default:
        {
            if (e.k == EK_FIELDK)
            {
                // The old value is fetched before the right side is compiled, so in `a.b += f()`
                // the slot is read before f runs. The temporary t then collects the result and is
                // freed before the operands below it.
                SQInteger t = PushTarget();
                Emit(_OP_GETK, t, e.key, e.r, e.root ? 1 : 0);
                Exp v = Expression();
                SQInteger rv = AnyReg(v);
                Emit(arith, t, t, rv, 0);
                FreeExp(v);
                SQInteger pc = Emit(e.root ? _OP_SETKR : _OP_SETK, kNoReg, e.key, e.r, t);
                FreeReg(t);
                FreeExp(e);
                if (discard)
                    return Exp();
                SQInteger t2 = PushTarget();
                At(pc).a0 = uint8_t(t2);
                return TempExp(t2);
            }
            SQInteger t = PushTarget();
            Emit(_OP_GET, t, e.r, e.key, 0);
            Exp v = Expression();
            SQInteger rv = AnyReg(v);
            Emit(arith, t, t, rv, 0);
            FreeExp(v);
            SQInteger pc = Emit(_OP_SET, kNoReg, e.r, e.key, t);
            FreeReg(t);
            FreeExp(e);
            if (discard)
                return Exp();
            SQInteger t2 = PushTarget();
            At(pc).a0 = uint8_t(t2);
            return TempExp(t2);
        }
        }
    }

    // a, b, c: each is evaluated in turn, the value is the last one's. Used
    // where a list cannot be meant: statements, for clauses, parentheses.
    Exp CommaExpression(bool discard)
    {
        SQInteger top = _fs->Top();
        Exp e = Expression(discard);
        while (Tok() == ',')
        {
            Lex();
            if (e.k == EK_FIELD || e.k == EK_FIELDK)
                Discharge(e); // a slot read still runs
            FreeExp(e);
            while (_fs->Top() > top)
                PopTarget();
            e = Expression(discard);
        }
        return e;
    }

    // Both arms must leave their value in the same register. The first arm's temporary is freed
    // before the second is compiled, so with Top() at 4 each of them ends up in 4, and the check
    // on t2 guards this. Arms are full expressions and may contain assignments.
    Exp Ternary()
    {
        Exp c = LogicalOr();
        if (Tok() != '?')
            return c;
        Lex();
        SQInteger rc = AnyReg(c);
        FreeExp(c);
        SQInteger jz = Emit(_OP_JZ, rc, 0, 0, 0);
        Exp a = Expression();
        // NewTemp, not AnyReg: an arm that is a plain local has to be copied, or the two paths
        // would leave their values in different registers.
        SQInteger t = NewTemp(a);
        FreeReg(t);
        SQInteger jend = Emit(_OP_JMP, 0, 0, 0, 0);
        PatchJumpHere(jz);
        Expect(':');
        Exp b = Expression();
        SQInteger t2 = NewTemp(b);
        if (t2 != t)
            Error("internal compiler error (ternary)");
        PatchJumpHere(jend);
        return TempExp(t);
    }

    // a || b and a && b: the right side runs only when the left one does not
    // decide (is false for ||, true for &&); the result is the deciding value.
    Exp LogicalOr() { return ShortCircuit(TK_OR, _OP_JNZ, &Compiler::LogicalAnd); }
    Exp LogicalAnd() { return ShortCircuit(TK_AND, _OP_JZ, &Compiler::Membership); }
    // The left value is copied to temporary t and tested there. If the jump is taken, t already
    // holds the result; if not, t is freed and the right side is computed into the same register.
    // Without the copy, a local on the left would be overwritten by the right side. A chain `a ||
    // b || c` repeats this on the result so far.
    Exp ShortCircuit(SQInteger tok, SQInteger jump, Exp (Compiler::*operand)())
    {
        Exp l = (this->*operand)();
        while (Tok() == tok)
        {
            Lex();
            SQInteger t = NewTemp(l);
            SQInteger j = Emit(jump, t, 0, 0, 0);
            FreeReg(t);
            Exp r = (this->*operand)();
            SQInteger t2 = NewTemp(r);
            if (t2 != t)
                Error("internal compiler error (%s)", tok == TK_OR ? "||" : "&&");
            PatchJumpHere(j);
            l = TempExp(t);
        }
        return l;
    }
    // "in" and "instanceof" bind tighter than "&&" and looser than "|" (left
    // to right): 0 && "a" in t is 0.
    Exp Membership()
    {
        Exp l = BitwiseOr();
        for (;;)
        {
            if (Tok() == TK_IN)
            {
                Lex();
                l = Binary(l, _OP_IN, 0, &Compiler::BitwiseOr);
            }
            else if (Tok() == TK_INSTANCEOF)
            {
                Lex();
                l = Binary(l, _OP_INSTANCEOF, 0, &Compiler::BitwiseOr);
            }
            else
                return l;
        }
    }

    // Compiles the right operand with the next tighter level and combines it with l. The left
    // register stays reserved meanwhile, so the right side can't overwrite a temporary there.
    // Since the callers loop and feed the result back in as l, `a - b - c` groups as `(a - b) -
    // c`.
    Exp Binary(Exp& l, SQInteger op, SQInteger a3, Exp (Compiler::*next)())
    {
        SQInteger rl = AnyReg(l);
        SQInteger pc0 = _fs->PC();
        Exp r = (this->*next)();
        SQInteger rr = AnyReg(r);
        // Detects that the right operand was exactly one instruction loading a number. A jump that
        // lands on that load is fine, as in `(c ? a : b) + 1`, because the replacement takes the
        // same position; a later target would mean the operand has several paths.
        if ((op == _OP_ADD || op == _OP_SUB || op == _OP_MUL || op == _OP_DIV || op == _OP_MOD) &&
            r.k == EK_TEMP && _fs->PC() == pc0 + 1 && At(pc0).a0 == rr &&
            (At(pc0).op == _OP_LOADINT || At(pc0).op == _OP_LOADFLOAT) && _fs->lastjumptarget <= pc0)
        {
            // arithmetic with a constant right operand
            SQInstruction k = At(pc0);
            _fs->instructions.pop_back();
            FreeExp(r);
            FreeExp(l);
            SQInteger t = PushTarget();
            // Adding an integer has its own instruction with the number in a1, so `x + 1` becomes
            // one ADDI. Other cases use ARITHK, with the number in a1 and the operator in a3.
            if (k.op == _OP_LOADINT && op == _OP_ADD)
            {
                Emit(_OP_ADDI, t, k.a1, rl, 0);
                return TempExp(t);
            }
            char opc = op == _OP_ADD   ? '+'
                       : op == _OP_SUB ? '-'
                       : op == _OP_MUL ? '*'
                       : op == _OP_DIV ? '/'
                                       : '%';
            // The operator's character fits in seven bits, which leaves the top bit to say that a1
            // holds the bits of a float: '+' is 0x2B, and with a float constant 0x2B | 0x80 =
            // 0xAB.
            Emit(_OP_ARITHK, t, k.a1, rl, opc | (k.op == _OP_LOADFLOAT ? 0x80 : 0));
            return TempExp(t);
        }
        FreeExp(r);
        FreeExp(l);
        SQInteger t = PushTarget();
        Emit(op, t, rl, rr, a3);
        return TempExp(t);
    }

    // From here to Multiplicative each method handles one level and takes its operands from the
    // next tighter one. Comparison binds tighter than the bitwise operators, as in C, so `a & b ==
    // c` means `a & (b == c)`.
    Exp BitwiseOr()
    {
        Exp l = BitwiseXor();
        while (Tok() == '|')
        {
            Lex();
            l = Binary(l, _OP_BITW, BW_OR, &Compiler::BitwiseXor);
        }
        return l;
    }
    Exp BitwiseXor()
    {
        Exp l = BitwiseAnd();
        while (Tok() == '^')
        {
            Lex();
            l = Binary(l, _OP_BITW, BW_XOR, &Compiler::BitwiseAnd);
        }
        return l;
    }
    Exp BitwiseAnd()
    {
        Exp l = Equality();
        while (Tok() == '&')
        {
            Lex();
            l = Binary(l, _OP_BITW, BW_AND, &Compiler::Equality);
        }
        return l;
    }
    Exp Equality()
    {
        Exp l = Compare();
        for (;;)
        {
            switch (Tok())
            {
            case TK_EQ:
                Lex();
                l = Binary(l, _OP_EQ, 0, &Compiler::Compare);
                break;
            case TK_NE:
                Lex();
                l = Binary(l, _OP_NE, 0, &Compiler::Compare);
                break;
            default:
                return l;
            }
        }
    }
    // The four comparisons share one instruction and differ in a3. CondJump looks for this CMP to
    // turn it into a combined compare and jump, so a change to its operand layout has to be made
    // there too.
    Exp Compare()
    {
        Exp l = Shift();
        for (;;)
        {
            switch (Tok())
            {
            case '>':
                Lex();
                l = Binary(l, _OP_CMP, CMP_G, &Compiler::Shift);
                break;
            case '<':
                Lex();
                l = Binary(l, _OP_CMP, CMP_L, &Compiler::Shift);
                break;
            case TK_GE:
                Lex();
                l = Binary(l, _OP_CMP, CMP_GE, &Compiler::Shift);
                break;
            case TK_LE:
                Lex();
                l = Binary(l, _OP_CMP, CMP_LE, &Compiler::Shift);
                break;
            default:
                return l;
            }
        }
    }
    Exp Shift()
    {
        Exp l = Additive();
        for (;;)
        {
            switch (Tok())
            {
            case TK_SHIFTL:
                Lex();
                l = Binary(l, _OP_BITW, BW_SHIFTL, &Compiler::Additive);
                break;
            case TK_SHIFTR:
                Lex();
                l = Binary(l, _OP_BITW, BW_SHIFTR, &Compiler::Additive);
                break;
            case TK_USHIFTR:
                Lex();
                l = Binary(l, _OP_BITW, BW_USHIFTR, &Compiler::Additive);
                break;
            default:
                return l;
            }
        }
    }
    // Line breaks aren't checked here: a line that starts with '-' continues the expression before
    // it, unlike one that starts with '[' or '++'.
    Exp Additive()
    {
        Exp l = Multiplicative();
        for (;;)
        {
            if (Tok() == '+' || Tok() == '-')
            {
                SQInteger op = Tok();
                Lex();
                l = Binary(l, op == '+' ? _OP_ADD : _OP_SUB, 0, &Compiler::Multiplicative);
            }
            else
            {
                return l;
            }
        }
    }
    Exp Multiplicative()
    {
        Exp l = Unary();
        for (;;)
        {
            switch (Tok())
            {
            case '*':
                Lex();
                l = Binary(l, _OP_MUL, 0, &Compiler::Unary);
                break;
            case '/':
                Lex();
                l = Binary(l, _OP_DIV, 0, &Compiler::Unary);
                break;
            case '%':
                Lex();
                l = Binary(l, _OP_MOD, 0, &Compiler::Unary);
                break;
            default:
                return l;
            }
        }
    }

    // The operand is parsed by Unary, so prefix operators nest from the right: `!typeof x` negates
    // the result of typeof. The operand's register is freed first, and a temporary is then
    // normally reused for the result.
    Exp UnaryOp(SQInteger op)
    {
        Lex();
        Exp e = Unary();
        SQInteger r = AnyReg(e);
        FreeExp(e);
        SQInteger t = PushTarget();
        Emit(op, t, r, 0, 0);
        return TempExp(t);
    }

    // Returns a field unread if no operator comes before it, which is what `delete` and the
    // increments need to work on a slot instead of its value.
    Exp Unary()
    {
        NestGuard g(this);
        switch (Tok())
        {
        case '-':
            Lex();
            if (Tok() == TK_INTEGER || Tok() == TK_FLOAT)
            {
                // fold negative literals
                SQInteger t = PushTarget();
                // Subtracting from an unsigned zero wraps round instead of overflowing: for 5 it
                // gives 0xFFFFFFFB, which is -5 in the 32-bit operand. Folding also lets Binary
                // treat `x + -1` as an addition with a constant.
                if (Tok() == TK_INTEGER)
                    Emit(_OP_LOADINT, t, SQInteger(0u - uint32_t(_lex._nvalue)), 0, 0);
                else
                    EmitFloat(t, -_lex._fvalue);
                Lex();
                // Postfix forms apply to the folded number, so the minus belongs to the literal in
                // `-1 .foo`, while in `-x.foo` the slot is read first and then negated.
                return PostfixOf(TempExp(t));
            }
            else
            {
                Exp e = Unary();
                SQInteger r = AnyReg(e);
                FreeExp(e);
                SQInteger t = PushTarget();
                Emit(_OP_NEG, t, r, 0, 0);
                return TempExp(t);
            }
        case '!':
            return UnaryOp(_OP_NOT);
        case '~':
            return UnaryOp(_OP_BWNOT);
        case TK_TYPEOF:
            return UnaryOp(_OP_TYPEOF);
        case TK_RESUME:
            return UnaryOp(_OP_RESUME);
        case TK_CLONE:
            return UnaryOp(_OP_CLONE);
        case TK_DELETE:
        {
            Lex();
            Exp e = Unary();
            // Only a pending slot can be deleted; a local or a computed value has no object and
            // key to name. DELETE also yields a value, whose register is patched in after the
            // operands are freed.
            if (e.k != EK_FIELD && e.k != EK_FIELDK)
                Error("can't delete an expression");
            if (e.k == EK_FIELDK)
            {
                SQInteger kr = PushTarget();
                Emit(_OP_LOAD, kr, e.key, 0, 0);
                e.k = EK_FIELD;
                e.key = kr;
            }
            SQInteger pc = Emit(_OP_DELETE, 0, e.r, e.key, 0);
            FreeExp(e);
            SQInteger t = PushTarget();
            At(pc).a0 = uint8_t(t);
            return TempExp(t);
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
        {
            SQInteger inc = Tok() == TK_PLUSPLUS ? 1 : -1;
            Lex();
            Exp e = Unary();
            return PrefixIncr(e, inc);
        }
        default:
            return Postfix();
        }
    }

    // A free variable holds the value it had when the closure was made.
    void CheckNotFrozen(const Exp& e)
    {
        if (e.k == EK_LOCAL && _fs->slots[uint32_t(e.r)].frozen)
            Error("free variables cannot be modified");
    }

    // For a local the increment is done in place and the local itself is the result. For a slot
    // the value is read, changed and stored, and the result comes from the SET instruction. The
    // step -1 is stored as 0xFF in the byte operand a3.
    Exp PrefixIncr(Exp& e, SQInteger inc)
    {
        CheckNotFrozen(e);
        switch (e.k)
        {
        case EK_LOCAL:
            Emit(_OP_INC, e.r, e.r, 0, inc & 0xFF);
            return e;
        case EK_FIELD:
        case EK_FIELDK:
        {
            // The key goes into a register because both the GET and the SET below take it from
            // one.
            if (e.k == EK_FIELDK)
            {
                SQInteger kr = PushTarget();
                Emit(_OP_LOAD, kr, e.key, 0, 0);
                e.k = EK_FIELD;
                e.key = kr;
            }
            SQInteger t = PushTarget();
            Emit(_OP_GET, t, e.r, e.key, 0);
            Emit(_OP_INC, t, t, 0, inc & 0xFF);
            SQInteger pc = Emit(_OP_SET, kNoReg, e.r, e.key, t);
            FreeReg(t);
            FreeExp(e);
            SQInteger t2 = PushTarget();
            At(pc).a0 = uint8_t(t2);
            return TempExp(t2);
        }
        default:
            Error("can't '++' or '--' an expression");
        }
    }

    // The result is the value before the change, so a local is first copied to a temporary.
    // Statement recognizes this exact pair of MOVE and INC and drops the copy when the value isn't
    // used; keep the two in step.
    Exp PostfixIncr(Exp& e, SQInteger inc)
    {
        CheckNotFrozen(e);
        switch (e.k)
        {
        case EK_LOCAL:
        {
            SQInteger t = PushTarget();
            Emit(_OP_MOVE, t, e.r, 0, 0);
            Emit(_OP_INC, e.r, e.r, 0, inc & 0xFF);
            return TempExp(t);
        }
        case EK_FIELD:
        case EK_FIELDK:
        {
            if (e.k == EK_FIELDK)
            {
                SQInteger kr = PushTarget();
                Emit(_OP_LOAD, kr, e.key, 0, 0);
                e.k = EK_FIELD;
                e.key = kr;
            }
            SQInteger t = PushTarget();
            Emit(_OP_GET, t, e.r, e.key, 0);
            // Old and new values need separate registers here, since t is still wanted as the
            // result after t2 has been stored.
            SQInteger t2 = PushTarget();
            Emit(_OP_INC, t2, t, 0, inc & 0xFF);
            Emit(_OP_SET, kNoReg, e.r, e.key, t2);
            PopTarget();
            PopTarget();
            FreeExp(e);
            SQInteger t3 = PushTarget();
            // Freeing the operands can move the result register down. With object 3, key 4 and old
            // value 5, the result goes to 3 and needs a move from 5; the freed register still
            // holds the value, as nothing was emitted in between. When object and key are locals,
            // t3 equals t.
            if (t3 != t)
                Emit(_OP_MOVE, t3, t, 0, 0);
            return TempExp(t3);
        }
        default:
            Error("can't '++' or '--' an expression");
        }
    }

    // Carries the bits of the float in the integer operand a1. The copy through memcpy avoids
    // reading the float through a pointer of another type, and it takes four bytes, so SQFloat has
    // to be that size.
    void EmitFloat(SQInteger t, SQFloat f)
    {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        Emit(_OP_LOADFLOAT, t, bits, 0, 0);
    }

    Exp Postfix() { return PostfixOf(Primary()); }

    // Applies the forms that follow a primary from left to right. Each step first reads the slot
    // left pending by the one before, so in `a.b.c` the slots a and b are read and c is handed
    // back unread for the caller to use.
    Exp PostfixOf(Exp e)
    {
        for (;;)
        {
            switch (Tok())
            {
            case '.':
            {
                Lex();
                if (Tok() == TK_PARENT)
                {
                    // the read-only pseudo-slot: a table's delegate, a class's base
                    Lex();
                    SQInteger r = AnyReg(e);
                    FreeExp(e);
                    SQInteger t = PushTarget();
                    Emit(_OP_GETPARENT, t, r, 0, 0);
                    e = TempExp(t);
                    break;
                }
                SQObjectPtr id;
                // The word is a keyword and doesn't arrive as an identifier, so it needs a case of
                // its own to be usable as a slot name.
                if (Tok() == TK_CONSTRUCTOR)
                {
                    id = SQObjectPtr(SQString::Create(_ss, "constructor"));
                    Lex();
                }
                else
                {
                    id = ExpectId();
                }
                SQInteger r = AnyReg(e);
                e.k = EK_FIELDK;
                e.r = r;
                e.key = Literal(id);
                e.root = false;
                break;
            }
            case '[':
            {
                if (_lex._prevtoken_newline)
                    return e; // a new statement starting with an array
                Lex();
                // The object is put in a register before the key is compiled, which fixes the
                // evaluation order and places the key above the object on the register stack.
                SQInteger r = AnyReg(e);
                Exp k = Expression();
                SQInteger kr = AnyReg(k);
                Expect(']');
                e.k = EK_FIELD;
                e.r = r;
                e.key = kr;
                e.root = false;
                break;
            }
            case '(':
            {
                e = Call(e);
                break;
            }
            case TK_PLUSPLUS:
            case TK_MINUSMINUS:
            {
                // After a line break the operator belongs to the next statement as a prefix, so
                // `a` followed by `++b` on a new line is two statements.
                if (_lex._prevtoken_newline)
                    return e;
                SQInteger inc = Tok() == TK_PLUSPLUS ? 1 : -1;
                Lex();
                e = PostfixIncr(e, inc);
                break;
            }
            default:
                return e;
            }
        }
    }

    // Lays out consecutive registers: function, `this`, then the arguments. For `a.b(x, y)` with
    // the function in 3, `this` is 4, x and y are 5 and 6, and nargs is 3 because `this` counts.
    // The result replaces the function in its register.
    Exp Call(Exp& callee)
    {
        Lex(); // (
        SQInteger f, th;
        if (callee.k == EK_FIELDK || callee.k == EK_FIELD)
        {
            // The operands are copied because FreeExp clears the kind. Their registers may become
            // f and th at once, so the prepare instruction has to read object and key before it
            // writes its two results.
            Exp c = callee;
            FreeExp(callee);
            f = PushTarget();
            th = PushTarget();
            if (c.k == EK_FIELDK)
                Emit(c.root ? _OP_PREPCALLKR : _OP_PREPCALLK, f, c.key, c.r, th);
            else
                Emit(_OP_PREPCALL, f, c.key, c.r, th);
        }
        else
        {
            f = NewTemp(callee);
            th = PushTarget();
            // A call on something other than a slot passes on the caller's own `this`, which is
            // kept in register 0.
            Emit(_OP_MOVE, th, 0, 0, 0);
        }
        SQInteger nargs = 1;
        while (Tok() != ')')
        {
            Exp a = Expression();
            // Arguments must sit in consecutive registers, so even a plain local is copied. The
            // cap on registers also keeps nargs small enough for its byte operand.
            NewTemp(a);
            nargs++;
            if (Tok() == ',')
            {
                Lex();
                if (Tok() == ')')
                    Error("expression expected, found ')'");
            }
            else if (Tok() != ')')
            {
                Error("expected ')' or ','");
            }
        }
        Lex();
        while (_fs->Top() > f + 1)
            PopTarget();
        Emit(_OP_CALL, f, f, th, nargs);
        return TempExp(f);
    }

    Exp Primary()
    {
        switch (Tok())
        {
        case TK_STRING_LITERAL:
        {
            SQInteger t = PushTarget();
            // The literal is taken from the lexer before Lex() moves on and replaces _svalue.
            Emit(_OP_LOAD, t, Literal(_lex._svalue), 0, 0);
            Lex();
            return TempExp(t);
        }
        case TK_INTEGER:
        {
            SQInteger t = PushTarget();
            Emit(_OP_LOADINT, t, _lex._nvalue, 0, 0);
            Lex();
            return TempExp(t);
        }
        case TK_FLOAT:
        {
            SQInteger t = PushTarget();
            EmitFloat(t, _lex._fvalue);
            Lex();
            return TempExp(t);
        }
        case TK_NULL:
        {
            SQInteger t = PushTarget();
            Emit(_OP_LOADNULLS, t, 1, 0, 0);
            Lex();
            return TempExp(t);
        }
        case TK_TRUE:
        case TK_FALSE:
        {
            SQInteger t = PushTarget();
            Emit(_OP_LOADBOOL, t, Tok() == TK_TRUE ? 1 : 0, 0, 0);
            Lex();
            return TempExp(t);
        }
        case TK_VARGC:
        {
            if (!_fs->varparams)
                Error("vargc can only be used in a function with variable arguments");
            SQInteger t = PushTarget();
            Emit(_OP_VARGC, t, 0, 0, 0);
            Lex();
            return TempExp(t);
        }
        case TK_VARGV:
        {
            if (!_fs->varparams)
                Error("vargv can only be used in a function with variable arguments");
            // `vargv` is not a value of its own: the index in brackets must follow directly, and
            // the pair becomes one instruction.
            Lex();
            Expect('[');
            Exp i = Expression();
            SQInteger r = AnyReg(i);
            Expect(']');
            FreeExp(i);
            SQInteger t = PushTarget();
            Emit(_OP_GETVARGV, t, r, 0, 0);
            return TempExp(t);
        }
        case '(':
        {
            Lex();
            Exp e = CommaExpression(false);
            Expect(')');
            // Reading the slot at the closing parenthesis changes its meaning: `(a.b)(x)` calls
            // the function with the current `this` instead of a, and `(a.b)` can no longer be
            // assigned to.
            Discharge(e);
            return e;
        }
        case TK_THIS:
        {
            Lex();
            Exp e;
            // Treated as a local in register 0, where both Compile and FunctionBody place it
            // before any other slot.
            e.k = EK_LOCAL;
            e.r = 0;
            return e;
        }
        case TK_DELEGATE:
        {
            // delegate P : T makes P (a table or null) the delegate of table T and
            // yields T. Both operands are parsed above the ternary level.
            Lex();
            Exp p = LogicalOr();
            SQInteger rp = AnyReg(p);
            Expect(':');
            Exp tb = LogicalOr();
            SQInteger rt = AnyReg(tb);
            // The second operand was allocated last, so it is freed first.
            FreeExp(tb);
            FreeExp(p);
            SQInteger t = PushTarget();
            Emit(_OP_DELEGATE, t, rp, rt, 0);
            return TempExp(t);
        }
        case TK_DOUBLE_COLON:
        {
            Lex();
            SQInteger t = PushTarget();
            Emit(_OP_LOADROOT, t, 0, 0, 0);
            SQObjectPtr id = ExpectId();
            Exp e;
            // The lookup starts at the root table itself, so the root flag stays false, and a
            // local or constant of the same name is not considered.
            e.k = EK_FIELDK;
            e.r = t;
            e.key = Literal(id);
            return e;
        }
        case TK_IDENTIFIER:
            return Identifier();
        case '[':
            return ArrayLiteral();
        case '{':
            return TableLiteral();
        case TK_FUNCTION:
        {
            Lex();
            // The target is reserved before the body is compiled, so values of free variables land
            // above it and can be dropped without touching the closure.
            SQInteger t = PushTarget();
            FunctionBody(SQObjectPtr(SQString::Create(_ss, "unnamed")), t);
            return TempExp(t);
        }
        case TK_CLASS:
        {
            Lex();
            SQInteger t = ClassBody();
            return TempExp(t);
        }
        default:
            if (Tok() == TK_EOS)
                Error("unexpected end of script");
            {
                const char* s = _lex.Tok2Str(Tok());
                if (s)
                    Error("expression expected, found '%s'", s);
                else
                    Error("expression expected, found '%c'", int(Tok()));
            }
        }
    }

    Exp Identifier()
    {
        SQObjectPtr id = _lex._svalue;
        Lex();
        return NameExp(id);
    }

    // Resolves a name in the current function: local, free variable, constant,
    // else a run-time lookup in `this` and then the root table.
    Exp NameExp(const SQObjectPtr& id)
    {
        SQString* n = _string(id);
        Exp e;
        SQInteger r = _fs->FindLocal(n);
        if (r >= 0)
        {
            e.k = EK_LOCAL;
            e.r = r;
            return e;
        }
        // compile-time constants and enums
        SQObjectPtr cv;
        // Constants are looked up while compiling, so a `const` or `enum` works from its
        // declaration onward in the text. A local of the same name wins, while a slot in `this` or
        // the root table loses. The table belongs to the shared state, so it outlives this
        // compiler.
        if (_type(_ss->_consts) == OT_TABLE && _table(_ss->_consts)->Get(id, cv))
        {
            // A table here is an enum: its name has to be followed by a member, which is resolved
            // now and compiled as a plain constant.
            if (_type(cv) == OT_TABLE)
            {
                Expect('.');
                SQObjectPtr mid = ExpectId();
                SQObjectPtr v;
                if (!_table(cv)->Get(mid, v))
                    Error("invalid enum [no '%s' field in '%s']", _string(mid)->_val, n->_val);
                cv = v;
            }
            return ConstExp(cv);
        }
        // Nothing is known about the name at compile time, so a misspelled variable isn't reported
        // here; it turns into a slot lookup on `this` with the root fallback.
        e.k = EK_FIELDK;
        e.r = 0;
        e.key = Literal(id);
        e.root = true;
        return e;
    }

    Exp ConstExp(const SQObjectPtr& v)
    {
        SQInteger t = PushTarget();
        switch (_type(v))
        {
        case OT_INTEGER:
            Emit(_OP_LOADINT, t, _integer(v), 0, 0);
            break;
        case OT_FLOAT:
            EmitFloat(t, _float(v));
            break;
        case OT_BOOL:
            Emit(_OP_LOADBOOL, t, _integer(v), 0, 0);
            break;
        case OT_NULL:
            Emit(_OP_LOADNULLS, t, 1, 0, 0);
            break;
        default:
            Emit(_OP_LOAD, t, Literal(v), 0, 0);
            break;
        }
        return TempExp(t);
    }

    // Each element is appended as soon as it is computed, so the number of registers doesn't grow
    // with the length. Commas between elements are optional and a trailing one is accepted.
    Exp ArrayLiteral()
    {
        Lex();
        SQInteger t = PushTarget();
        SQInteger pc = Emit(_OP_NEWARRAY, t, 0, 0, 0);
        SQInteger n = 0;
        while (Tok() != ']')
        {
            Exp v = Expression();
            SQInteger r = AnyReg(v);
            Emit(_OP_APPENDARRAY, t, r, 0, 0);
            FreeExp(v);
            n++;
            if (Tok() == ',')
                Lex();
        }
        Lex();
        // The count is known only at the closing bracket, so it is patched into the NEWARRAY
        // emitted at the start.
        At(pc).a1 = int32_t(n);
        return TempExp(t);
    }

    // Emits one NEWSLOT for each entry, with key and value in the two registers above the table.
    // Both use NewTemp or PushTarget, because the two PopTarget calls after the store assume that
    // each owns a slot even if the source was a local.
    Exp TableLiteral()
    {
        Lex();
        SQInteger t = PushTarget();
        SQInteger pc = Emit(_OP_NEWTABLE, t, 0, 0, 0);
        SQInteger n = 0;
        while (Tok() != '}')
        {
            SQInteger kr, vr;
            if (Tok() == TK_FUNCTION)
            {
                Lex();
                SQObjectPtr id = ExpectId();
                kr = PushTarget();
                Emit(_OP_LOAD, kr, Literal(id), 0, 0);
                vr = PushTarget();
                FunctionBody(id, vr);
            }
            else
            {
                if (Tok() == '[')
                {
                    Lex();
                    Exp k = Expression();
                    kr = NewTemp(k);
                    Expect(']');
                }
                else
                {
                    if (Tok() == TK_STRING_LITERAL)
                        Error("a table slot is 'name = value' or '[key] = value'");
                    SQObjectPtr id = ExpectId();
                    kr = PushTarget();
                    Emit(_OP_LOAD, kr, Literal(id), 0, 0);
                }
                if (Tok() == ':')
                    Error("a table slot is 'name = value' or '[key] = value'");
                Expect('=');
                Exp v = Expression();
                vr = NewTemp(v);
            }
            Emit(_OP_NEWSLOT, kNoReg, t, kr, vr);
            PopTarget();
            PopTarget();
            n++;
            if (Tok() == ',')
                Lex();
        }
        Lex();
        At(pc).a1 = int32_t(n);
        return TempExp(t);
    }

    // Parses "</ key = value, ... />" into a new table in a new temp register.
    SQInteger Attributes()
    {
        Lex(); // </
        SQInteger t = PushTarget();
        Emit(_OP_NEWTABLE, t, 0, 0, 0);
        while (Tok() != TK_ATTR_CLOSE)
        {
            SQObjectPtr id = ExpectId();
            SQInteger kr = PushTarget();
            Emit(_OP_LOAD, kr, Literal(id), 0, 0);
            SQInteger vr;
            if (Tok() == '=')
            {
                Lex();
                Exp v = Expression();
                vr = NewTemp(v);
            }
            else
            {
                vr = PushTarget();
                Emit(_OP_LOADNULLS, vr, 1, 0, 0);
            }
            Emit(_OP_NEWSLOT, kNoReg, t, kr, vr);
            PopTarget();
            PopTarget();
            if (Tok() == ',')
                Lex();
        }
        Lex();
        return t;
    }

    // class [extends expr] [attributes] { members }: the class ends in a new
    // temp register, which is returned.
    SQInteger ClassBody()
    {
        SQInteger base = -1, attrs = kNoReg;
        if (Tok() == TK_EXTENDS)
        {
            Lex();
            Exp b = Expression();
            base = NewTemp(b);
        }
        if (Tok() == TK_ATTR_OPEN)
            attrs = Attributes();
        if (attrs != kNoReg)
            PopTarget();
        if (base >= 0)
            PopTarget();
        SQInteger t = PushTarget();
        // A missing base is -1 in the signed 32-bit operand; missing attributes are 0xFF, as that
        // operand is one byte.
        Emit(_OP_CLASS, t, base, attrs, 0);
        Expect('{');
        while (Tok() != '}')
        {
            SQInteger mattrs = -1;
            if (Tok() == TK_ATTR_OPEN)
                mattrs = Attributes();
            bool isstatic = false;
            if (Tok() == TK_STATIC)
            {
                isstatic = true;
                Lex();
            }
            SQInteger kr, vr;
            if (Tok() == TK_FUNCTION)
            {
                Lex();
                SQObjectPtr id = ExpectId();
                kr = PushTarget();
                Emit(_OP_LOAD, kr, Literal(id), 0, 0);
                vr = PushTarget();
                FunctionBody(id, vr);
            }
            else if (Tok() == TK_CONSTRUCTOR)
            {
                Lex();
                SQObjectPtr id(SQString::Create(_ss, "constructor"));
                kr = PushTarget();
                Emit(_OP_LOAD, kr, Literal(id), 0, 0);
                vr = PushTarget();
                FunctionBody(id, vr);
            }
            else
            {
                if (Tok() == '[')
                {
                    Lex();
                    Exp k = Expression();
                    kr = NewTemp(k);
                    Expect(']');
                }
                else
                {
                    SQObjectPtr id = ExpectId();
                    kr = PushTarget();
                    Emit(_OP_LOAD, kr, Literal(id), 0, 0);
                }
                Expect('=');
                Exp v = Expression();
                vr = NewTemp(v);
            }
            // Bit 1 marks a static member and bit 2 one with attributes. The instruction names no
            // register for the attributes, so their place is part of the contract: directly below
            // the key, for example class 5, attributes 6, key 7, value 8.
            SQInteger flags = (isstatic ? 1 : 0) | (mattrs >= 0 ? 2 : 0);
            Emit(_OP_NEWSLOTA, flags, t, kr, vr);
            PopTarget();
            PopTarget();
            if (mattrs >= 0)
                PopTarget();
            if (Tok() == ';' || Tok() == ',')
                Lex();
        }
        Lex();
        return t;
    }

    // Compiles a function (after the keyword and name) into register t.
    void FunctionBody(const SQObjectPtr& name, SQInteger t)
    {
        NestGuard g(this);
        FuncState fs;
        InitFunc(fs, _fs);
        fs.name = name;
        PushLocal(fs, "this");
        Expect('(');
        sqvector<SQLexer::State> defaults; // where each default value starts
        while (Tok() != ')')
        {
            if (Tok() == TK_VARPARAMS)
            {
                if (defaults.size())
                    Error("a function with default parameters cannot have '...'");
                fs.varparams = true;
                Lex();
                if (Tok() != ')')
                    Error("expected ')'");
                break;
            }
            SQObjectPtr p = ExpectId();
            for (uint32_t i = 0; i < fs.parameters.size(); i++)
                if (_string(fs.parameters[i]) == _string(p))
                    Error("duplicate parameter '%s'", _string(p)->_val);
            fs.parameters.push_back(p);
            PushLocalObj(fs, p);
            if (Tok() == '=')
            {
                // compiled later into the function's prologue, once every parameter
                // has its register: skip the expression for now
                Lex();
                // Stores the lexer position at the first token of the expression, so that it can
                // be parsed again later by the new function.
                defaults.push_back(_lex.Save());
                SkipDefaultValue();
            }
            else if (defaults.size())
            {
                Error("parameter '%s' needs a default value (it follows one)", _string(p)->_val);
            }
            if (Tok() == ',')
            {
                Lex();
                if (Tok() == ')')
                    Error("expected identifier");
            }
            else if (Tok() != ')')
            {
                Error("expected ')' or ','");
            }
        }
        Lex();
        // Values of free variables are collected in the enclosing function from this register up;
        // the CLOSURE instruction gets just the base.
        SQInteger outerbase = _fs->Top();
        if (Tok() == ':')
        {
            // explicit free variables: function(a) : (x, y) { ... }. Each name is
            // evaluated in the enclosing function now; the closure made from this
            // function copies the values when it is created.
            Lex();
            Expect('(');
            while (Tok() != ')')
            {
                SQObjectPtr id = ExpectId();
                if (fs.FindOuter(_string(id)) >= 0)
                    Error("duplicate free variable '%s'", _string(id)->_val);
                for (uint32_t i = 0; i < fs.parameters.size(); i++)
                    if (_string(fs.parameters[i]) == _string(id))
                        Error("'%s' is both a parameter and a free variable", _string(id)->_val);
                // Resolved in the enclosing function, since _fs hasn't been switched yet. NewTemp
                // puts the values side by side, so variable number i is in register outerbase + i,
                // which matches its _src.
                Exp v = NameExp(id);
                NewTemp(v);
                // a local of the new function, set on each call
                fs.slots[uint32_t(PushLocalObj(fs, id))].frozen = true;
                SQOuterVar ov;
                ov._name = id;
                ov._src = SQInteger(fs.outers.size());
                ov._type = otLOCAL;
                fs.outers.push_back(ov);
                if (Tok() == ',')
                {
                    Lex();
                }
                else if (Tok() != ')')
                {
                    Error("expected ')' or ','");
                }
            }
            Lex();
        }
        // From here until the restore, code, literals and registers go to the new function. The
        // catch block puts the old pointer back before the exception leaves, because fs is
        // destroyed with this call.
        FuncState* saved = _fs;
        _fs = &fs;
        try
        {
            if (defaults.size())
            {
                // if (the call passed fewer arguments) param = default value
                SQLexer::State body = _lex.Save();
                // The added 1 skips `this`. For `f(a, b = 1, c = 2)` there are three parameters
                // and two defaults, so first is 3 - 2 + 1 = 2: b is register 2 and c is 3.
                SQInteger first = SQInteger(fs.parameters.size() - defaults.size()) + 1;
                for (uint32_t k = 0; k < defaults.size(); k++)
                {
                    _lex.Restore(defaults[k]);
                    SQInteger reg = first + SQInteger(k);
                    // Each default gets its own test, which jumps over the assignment. The
                    // expression is compiled inside the new function and defaults run in order, so
                    // a later one can use earlier parameters, as in `c = b + 1`.
                    SQInteger jmp = Emit(_OP_JARGS, reg, 0, 0, 0);
                    Exp d = Expression();
                    Discharge(d);
                    if (d.k == EK_TEMP)
                    {
                        MoveTempTo(d.r, reg);
                        FreeExp(d);
                    }
                    else if (d.r != reg)
                    {
                        Emit(_OP_MOVE, reg, d.r, 0, 0);
                    }
                    // The first pass just counted brackets, so leftover tokens after a complete
                    // expression are noticed here.
                    if (Tok() != ',' && Tok() != ')')
                        Error("expected ')' or ','");
                    PatchJumpHere(jmp);
                }
                fs.ndefaults = SQInteger(defaults.size());
                // Puts the lexer back to the start of the body, which was saved before the jumps
                // to the default values.
                _lex.Restore(body);
            }
            // The body is one statement, so braces aren't required.
            Statement();
        }
        catch (...)
        {
            _fs = saved;
            throw;
        }
        Emit(_OP_RETURN, kNoReg, 0, 0, 0);
        _fs = saved;
        SQFunctionProto* p = BuildProto(fs);
        SQObjectPtr hold(p);
        _fs->functions.push_back(hold);
        // Emitted after _fs is back on the enclosing function, whose list the prototype index
        // refers to. The collected free variables are popped afterwards; t remains allocated.
        Emit(_OP_CLOSURE, t, SQInteger(_fs->functions.size() - 1), outerbase, 0);
        while (_fs->Top() > outerbase)
            PopTarget();
    }

    // Skips one default value in a parameter list: up to a ',' or ')' outside
    // any brackets.
    void SkipDefaultValue()
    {
        int depth = 0;
        for (;;)
        {
            SQInteger t = Tok();
            if (t == TK_EOS)
                Error("unexpected end of script");
            if (depth == 0 && (t == ',' || t == ')'))
                break;
            if (t == '(' || t == '[' || t == '{')
                depth++;
            if (t == ')' || t == ']' || t == '}')
                depth--;
            Lex();
        }
    }

    // Copies the collected state into a new prototype. The returned object carries no reference,
    // so the caller must wrap it in an SQObjectPtr right away, as both callers do.
    SQFunctionProto* BuildProto(FuncState& fs)
    {
        FuncState* saved = _fs;
        _fs = &fs;
        // Closes the slots still open, such as `this` and the parameters, so they get debug
        // records too. _fs is switched for the moment because PopScope works on it.
        PopScope(0);
        _fs = saved;
        SQFunctionProto* p = SQFunctionProto::Create();
        SQObjectPtr hold(p);
        p->_sourcename = fs.sourcename;
        p->_name = fs.name;
        p->_stacksize = fs.maxstack;
        p->_bgenerator = fs.generator;
        // Done at the end because a yield can come after a `return f()` in the text. A RETURN
        // follows each TAILCALL, so the plain call put back here still has its result returned.
        if (fs.generator)
        {
            // a generator's frame lives on in the generator: no tail calls there
            for (uint32_t k = 0; k < fs.instructions.size(); k++)
                if (fs.instructions[k].op == _OP_TAILCALL)
                    fs.instructions[k].op = _OP_CALL;
        }
        p->_varparams = fs.varparams;
        p->_ndefaultparams = fs.ndefaults;
        p->_instructions.copyfrom(fs.instructions);
        p->_literals.copyfrom(fs.literals);
        p->_functions.copyfrom(fs.functions);
        p->_parameters.copyfrom(fs.parameters);
        p->_outervalues.copyfrom(fs.outers);
        p->_localvarinfos.copyfrom(fs.localvarinfos);
        p->_lineinfos.copyfrom(fs.lineinfos);
        // Gives up the reference held by hold without destroying the object: the count is lowered
        // by hand, and the null type keeps the destructor of hold from releasing it again.
        p->_uiRef--;
        hold._type = OT_NULL;
        return p;
    }

    // --- statements ----------------------------------------------------------
    void Statement()
    {
        NestGuard g(this);
        switch (Tok())
        {
        case ';':
            Lex();
            break;
        case '{':
        {
            Lex();
            SQInteger top = _fs->Top();
            while (Tok() != '}')
            {
                if (Tok() == TK_EOS)
                    Error("expected '}'");
                Statement();
            }
            Lex();
            PopScope(top);
            break;
        }
        case TK_IF:
            IfStatement();
            break;
        case TK_WHILE:
            WhileStatement();
            break;
        case TK_DO:
            DoWhileStatement();
            break;
        case TK_FOR:
            ForStatement();
            break;
        case TK_FOREACH:
            ForEachStatement();
            break;
        case TK_SWITCH:
            SwitchStatement();
            break;
        case TK_LOCAL:
            LocalStatement();
            break;
        case TK_RETURN:
        case TK_YIELD:
        {
            bool isyield = Tok() == TK_YIELD;
            if (isyield)
                _fs->generator = true;
            Lex();
            // A value has to start on the same line as the keyword; an expression on the next line
            // is a separate statement.
            if (Tok() == ';' || Tok() == '}' || Tok() == TK_EOS || _lex._prevtoken_newline)
            {
                Emit(isyield ? _OP_YIELD : _OP_RETURN, kNoReg, 0, 0, 0);
            }
            else
            {
                SQInteger pcstart = _fs->PC();
                Exp e = Expression();
                SQInteger r = AnyReg(e);
                SQInteger pc = _fs->PC();
                // only a call this return statement itself made
                if (!isyield && _fs->traps == 0 && pc > pcstart && _fs->lastjumptarget != pc &&
                    At(pc - 1).op == _OP_CALL && At(pc - 1).a0 == r)
                {
                    // return f(...): the callee may take over this frame
                    At(pc - 1).op = _OP_TAILCALL;
                }
                // The first operand tells the two forms apart: 1 with a value in r, 0xFF without.
                Emit(isyield ? _OP_YIELD : _OP_RETURN, 1, r, 0, 0);
                FreeExp(e);
            }
            OptionalSemicolon();
            break;
        }
        case TK_BREAK:
        case TK_CONTINUE:
        {
            bool isbreak = Tok() == TK_BREAK;
            LoopInfo* li = nullptr;
            // Searches from the innermost entry outward. A break stops at the first one, while a
            // continue passes over switches to the loop around them. The list belongs to the
            // current function, so a jump can't leave it.
            for (SQInteger i = SQInteger(_fs->loops.size()) - 1; i >= 0; i--)
            {
                LoopInfo* l = _fs->loops[uint32_t(i)];
                if (isbreak || !l->isswitch)
                {
                    li = l;
                    break;
                }
            }
            if (!li)
                Error(isbreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
            // Traps opened since the loop began must be removed before jumping out of their try
            // blocks. In a loop with traps at 0, a break within one try emits POPTRAP 1 and then
            // the jump.
            if (_fs->traps > li->traps)
                Emit(_OP_POPTRAP, _fs->traps - li->traps, 0, 0, 0);
            SQInteger pc = Emit(_OP_JMP, 0, 0, 0, 0);
            (isbreak ? li->breaks : li->continues).push_back(pc);
            Lex();
            OptionalSemicolon();
            break;
        }
        case TK_FUNCTION:
            FunctionStatement();
            break;
        case TK_CLASS:
            ClassStatement();
            break;
        case TK_ENUM:
            EnumStatement();
            break;
        case TK_CONST:
            ConstStatement();
            break;
        case TK_TRY:
            TryStatement();
            break;
        case TK_THROW:
        {
            Lex();
            Exp e = Expression();
            SQInteger r = AnyReg(e);
            Emit(_OP_THROW, r, 0, 0, 0);
            FreeExp(e);
            OptionalSemicolon();
            break;
        }
        default:
        {
            SQInteger top = _fs->Top();
            Exp e = CommaExpression(true);
            // a slot read as a statement still runs (it may fail or call _get)
            if (e.k == EK_FIELD || e.k == EK_FIELDK)
                Discharge(e);
            // "i++;" as a statement only needs the increment
            if (e.k == EK_TEMP && _fs->PC() >= 2)
            {
                SQInstruction& a = At(_fs->PC() - 2);
                SQInstruction& b = At(_fs->PC() - 1);
                // Matches the pair emitted by PostfixIncr for a local: MOVE 5,2 and INC 2 become
                // just INC 2. A jump to the MOVE is harmless, because the INC takes its place, but
                // a later target blocks the change.
                if (a.op == _OP_MOVE && a.a0 == e.r && b.op == _OP_INC && b.a0 == a.a1 &&
                    _fs->lastjumptarget < _fs->PC() - 1)
                {
                    a = b;
                    _fs->instructions.pop_back();
                }
            }
            FreeExp(e);
            while (_fs->Top() > top)
                PopTarget();
            OptionalSemicolon();
            break;
        }
        }
    }

    // Compiles a condition and emits a jump taken when it is false.
    SQInteger CondJump()
    {
        Exp c = Expression();
        SQInteger r = AnyReg(c);
        FreeExp(c);
        SQInteger pc = _fs->PC();
        // The comparison result must not be needed elsewhere. In `a && b < c` a jump lands behind
        // the CMP, and in `x = a < b` the CMP writes the variable x, so both keep the plain JZ.
        if (pc > 0 && _fs->lastjumptarget != pc && At(pc - 1).op == _OP_CMP && At(pc - 1).a0 == r &&
            IsTemp(r))
        {
            // fuse compare + jump
            SQInstruction& i = At(pc - 1);
            // Operands change places because a1 is the only field wide enough for the jump offset:
            // the left register moves to a2 and the right one to a0.
            SQInteger lhs = i.a1, rhs = i.a2, cmp = i.a3;
            i.op = _OP_JCMP;
            i.a0 = uint8_t(rhs);
            i.a1 = 0;
            i.a2 = uint8_t(lhs);
            i.a3 = uint8_t(cmp);
            // compare with a constant loaded just before
            if (pc >= 2 && _fs->lastjumptarget <= pc - 2 && rhs >= _fs->Top() && lhs != rhs)
            {
                SQInstruction& ld = At(pc - 2);
                SQInteger lit = -1;
                if (ld.a0 == rhs)
                {
                    if (ld.op == _OP_LOADINT)
                        lit = Literal(SQObjectPtr(SQInteger(ld.a1)));
                    else if (ld.op == _OP_LOADFLOAT)
                    {
                        SQFloat f;
                        std::memcpy(&f, &ld.a1, 4);
                        lit = Literal(SQObjectPtr(f));
                    }
                    else if (ld.op == _OP_LOAD)
                        lit = ld.a1;
                }
                // The literal index has to fit in the byte operand a0; larger indexes keep the
                // register form, which is already complete.
                if (lit >= 0 && lit < 255)
                {
                    SQInstruction j = At(pc - 1);
                    j.op = _OP_JCMPK;
                    j.a0 = uint8_t(lit);
                    // The fused jump takes the place of the load and the compare is dropped. For
                    // `i < 10` with LOADINT at 7 and CMP at 8, a single JCMPK remains at 7, and 7
                    // is returned.
                    ld = j;
                    _fs->instructions.pop_back();
                    // A line record for the dropped instruction would point past the end of the
                    // code. Resetting lastline makes the next Emit write a new one.
                    while (_fs->lineinfos.size() && _fs->lineinfos.top()._op > pc - 2)
                        _fs->lineinfos.pop_back();
                    _fs->lastline = -1;
                    return pc - 2;
                }
            }
            return pc - 1;
        }
        return Emit(_OP_JZ, r, 0, 0, 0);
    }

    // if / else if / else: a chain of any length is compiled in a loop, not by
    // recursion, so long dispatch chains do not count as nesting.
    void IfStatement()
    {
        sqvector<SQInteger> ends;
        for (;;)
        {
            Lex(); // if
            Expect('(');
            SQInteger jz = CondJump();
            Expect(')');
            ScopedStatement();
            if (Tok() != TK_ELSE)
            {
                PatchJumpHere(jz);
                break;
            }
            // The jump over the else part must be emitted before jz is patched; otherwise a false
            // condition would land on that jump and skip the else part as well.
            ends.push_back(Emit(_OP_JMP, 0, 0, 0, 0));
            PatchJumpHere(jz);
            Lex(); // else
            if (Tok() == TK_IF)
                continue;
            ScopedStatement();
            break;
        }
        for (uint32_t k = 0; k < ends.size(); k++)
            PatchJumpHere(ends[k]);
    }

    // Ends the locals of a body written without braces, as in `if (c) local x = 1`. Without this
    // the register count after the statement would depend on a branch that may not have run.
    void ScopedStatement()
    {
        SQInteger top = _fs->Top();
        Statement();
        PopScope(top);
    }

    // Records the trap depth at entry, which break and continue compare with their own. li must
    // stay alive until EndLoop.
    void BeginLoop(LoopInfo& li, bool isswitch = false)
    {
        li.traps = _fs->traps;
        li.isswitch = isswitch;
        _fs->loops.push_back(&li);
    }
    // Must be called when the code position is the exit of the loop, because breaks are aimed
    // there. Continues go to the given target, which the caller has already marked as a jump
    // target.
    void EndLoop(LoopInfo& li, SQInteger continuetarget)
    {
        _fs->loops.pop_back();
        for (uint32_t i = 0; i < li.continues.size(); i++)
        {
            SQInteger pc = li.continues[i];
            At(pc).a1 = int32_t(continuetarget - pc - 1);
        }
        for (uint32_t i = 0; i < li.breaks.size(); i++)
            PatchJumpHere(li.breaks[i]);
    }

    void WhileStatement()
    {
        Lex();
        SQInteger start = _fs->PC();
        // The jump back here is emitted later, so the target is marked by hand. Otherwise a
        // peephole step in the condition could merge with an instruction before the loop.
        _fs->lastjumptarget = start;
        Expect('(');
        SQInteger jz = CondJump();
        Expect(')');
        LoopInfo li;
        BeginLoop(li);
        ScopedStatement();
        EmitJumpBack(_OP_JMP, 0, start);
        PatchJumpHere(jz);
        EndLoop(li, start);
    }

    void DoWhileStatement()
    {
        Lex();
        SQInteger start = _fs->PC();
        _fs->lastjumptarget = start;
        LoopInfo li;
        BeginLoop(li);
        ScopedStatement();
        // A continue goes to the test, not to the start of the body. The body's scope is closed by
        // now, so the condition can't see locals declared in it.
        SQInteger cont = _fs->PC();
        _fs->lastjumptarget = cont;
        Expect(TK_WHILE);
        Expect('(');
        Exp c = Expression();
        SQInteger r = AnyReg(c);
        FreeExp(c);
        EmitJumpBack(_OP_JNZ, r, start);
        Expect(')');
        EndLoop(li, cont);
    }

    // The parts are laid out as start value, condition, body, increment, jump back. Since the
    // increment comes before the body in the text, its instructions are cut out and appended after
    // it.
    void ForStatement()
    {
        Lex();
        SQInteger top = _fs->Top();
        Expect('(');
        if (Tok() == TK_LOCAL)
            LocalStatement(false);
        else if (Tok() != ';')
        {
            Exp e = CommaExpression(true);
            FreeExp(e);
            while (_fs->Top() > top)
                PopTarget();
        }
        Expect(';');
        SQInteger start = _fs->PC();
        _fs->lastjumptarget = start;
        // Stays -1 without a condition, so there is no exit jump to patch and the loop ends by
        // break or another way out.
        SQInteger jz = -1;
        if (Tok() != ';')
            jz = CondJump();
        Expect(';');
        // the increment is compiled now but placed after the body
        SQInteger incstart = _fs->PC();
        if (Tok() != ')')
        {
            SQInteger t2 = _fs->Top();
            Exp e = CommaExpression(true);
            FreeExp(e);
            while (_fs->Top() > t2)
                PopTarget();
        }
        Expect(')');
        SQInteger incend = _fs->PC();
        sqvector<SQInstruction> inc;
        sqvector<SQLineInfo> incl;
        // The block moves as a whole, so relative jumps inside it stay right, and literals and
        // nested functions keep their indexes because those lists aren't cut back.
        for (SQInteger i = incstart; i < incend; i++)
            inc.push_back(At(i));
        while (_fs->PC() > incstart)
            _fs->instructions.pop_back();
        // Records are taken from the end, so incl is in reverse order; they are put back from its
        // last element to restore the order.
        while (_fs->lineinfos.size() && _fs->lineinfos.top()._op >= incstart)
        {
            incl.push_back(_fs->lineinfos.top());
            _fs->lineinfos.pop_back();
        }
        _fs->lastline = -1;
        LoopInfo li;
        BeginLoop(li);
        ScopedStatement();
        SQInteger cont = _fs->PC();
        _fs->lastjumptarget = cont;
        for (uint32_t i = 0; i < incl.size(); i++)
        {
            SQLineInfo l = incl[incl.size() - 1 - i];
            // Shifts a record with its instruction: one at 12 in a block cut from 10 and placed at
            // 25 becomes 12 - 10 + 25 = 27.
            l._op = l._op - incstart + cont;
            _fs->lineinfos.push_back(l);
        }
        for (uint32_t i = 0; i < inc.size(); i++)
            _fs->instructions.push_back(inc[i]);
        _fs->lastline = -1;
        EmitJumpBack(_OP_JMP, 0, start);
        if (jz >= 0)
            PatchJumpHere(jz);
        EndLoop(li, cont);
        PopScope(top);
    }

    // Four neighbouring registers hold container, index, value and iterator, and the loop
    // instructions are given the first two numbers. With a single name the variable is the value,
    // and the index gets a hidden name.
    void ForEachStatement()
    {
        Lex();
        Expect('(');
        SQObjectPtr idname, valname = ExpectId();
        if (Tok() == ',')
        {
            Lex();
            idname = valname;
            valname = ExpectId();
        }
        else
        {
            idname = SQObjectPtr(SQString::Create(_ss, "@INDEX@"));
        }
        Expect(TK_IN);
        SQInteger top = _fs->Top();
        // Compiled before the loop variables are declared, so `foreach (x in x)` iterates over the
        // outer x.
        Exp c = Expression();
        SQInteger cr = NewTemp(c);
        Expect(')');
        NameTemp(cr, SQObjectPtr(SQString::Create(_ss, "@CONTAINER@")));
        SQInteger kr = PushLocalObj(*_fs, idname);
        PushLocalObj(*_fs, valname);
        PushLocalObj(*_fs, SQObjectPtr(SQString::Create(_ss, "@ITERATOR@")));
        // Clears index, value and iterator in one instruction, so the loop doesn't start with
        // leftovers from earlier use of those registers.
        Emit(_OP_LOADNULLS, kr, 3, 0, 0);
        SQInteger start = _fs->PC();
        _fs->lastjumptarget = start;
        // Both instructions have an exit offset in a1, patched to the end of the loop. A continue
        // returns to the FOREACH to fetch the next element.
        SQInteger fe = Emit(_OP_FOREACH, cr, 0, kr, 0);
        SQInteger pf = Emit(_OP_POSTFOREACH, cr, 0, kr, 0);
        LoopInfo li;
        BeginLoop(li);
        ScopedStatement();
        EmitJumpBack(_OP_JMP, 0, start);
        PatchJumpHere(fe);
        PatchJumpHere(pf);
        EndLoop(li, start);
        PopScope(top);
    }

    // Compiled as a chain of tests in source order. Falling from one body into the next must not
    // run the next test, so each body ends with a jump over it: after `case 1: A` control goes to
    // B in `case 2: B` without comparing with 2.
    void SwitchStatement()
    {
        Lex();
        Expect('(');
        SQInteger top = _fs->Top();
        Exp v = Expression();
        SQInteger vr = NewTemp(v);
        // Naming the register keeps the value until the scope ends, as each test compares with it.
        NameTemp(vr, SQObjectPtr(SQString::Create(_ss, "@SWITCH@")));
        Expect(')');
        Expect('{');
        LoopInfo li;
        BeginLoop(li, true);
        SQInteger skipnexttest = -1; // jump from the end of a body over the next test
        SQInteger nexttest = -1;     // jump from a failed test to the next test
        while (Tok() == TK_CASE)
        {
            Lex();
            if (nexttest >= 0)
                PatchJumpHere(nexttest);
            Exp c = Expression();
            SQInteger cr = AnyReg(c);
            FreeExp(c);
            SQInteger t = PushTarget();
            Emit(_OP_EQ, t, vr, cr, 0);
            // The register is released before the JZ reads it, and no code between them can
            // overwrite the result.
            PopTarget();
            nexttest = Emit(_OP_JZ, t, 0, 0, 0);
            Expect(':');
            if (skipnexttest >= 0)
                PatchJumpHere(skipnexttest);
            SQInteger btop = _fs->Top();
            while (Tok() != TK_CASE && Tok() != TK_DEFAULT && Tok() != '}')
            {
                if (Tok() == TK_EOS)
                    Error("expected '}'");
                Statement();
            }
            // Locals end with their case, because a jump to a later case would skip their
            // initialization.
            PopScope(btop);
            skipnexttest = Emit(_OP_JMP, 0, 0, 0, 0);
        }
        // The last failed test goes to the default body, or to the end if there is none. A
        // `default` has to be the final entry, since the loop over cases ends there.
        if (nexttest >= 0)
            PatchJumpHere(nexttest);
        if (Tok() == TK_DEFAULT)
        {
            Lex();
            Expect(':');
            if (skipnexttest >= 0)
                PatchJumpHere(skipnexttest);
            skipnexttest = -1;
            SQInteger btop = _fs->Top();
            while (Tok() != '}')
            {
                if (Tok() == TK_EOS)
                    Error("expected '}'");
                Statement();
            }
            PopScope(btop);
        }
        Expect('}');
        if (skipnexttest >= 0)
            PatchJumpHere(skipnexttest);
        // The target 0 is never used: a continue passes over switch entries, so none is recorded
        // here.
        EndLoop(li, 0);
        PopScope(top);
    }

    // The parameter decides just whether the end of the statement is consumed; a `for` header
    // passes false.
    void LocalStatement(bool allowfunction = true)
    {
        Lex();
        if (Tok() == TK_FUNCTION)
            Error("'local function' is not supported; write 'local name = function(...) {...}'");
        for (;;)
        {
            SQObjectPtr id = ExpectId();
            if (Tok() == '=')
            {
                Lex();
                Exp e = Expression();
                // Forces a register of its own, so that `local a = b` copies b instead of giving
                // both names one register.
                SQInteger t = NewTemp(e);
                NameTemp(t, id);
            }
            else
            {
                SQInteger t = PushTarget();
                // The null is written explicitly because the register may hold an old value, for
                // instance from the previous round of a loop.
                Emit(_OP_LOADNULLS, t, 1, 0, 0);
                NameTemp(t, id);
            }
            if (Tok() != ',')
                break;
            Lex();
        }
        if (allowfunction)
            OptionalSemicolon();
    }

    // function a.b.c(...) / function a::b(...)
    void FunctionStatement()
    {
        Lex();
        SQObjectPtr id = ExpectId();
        Exp e;
        e.k = EK_FIELDK;
        e.r = 0;
        e.key = Literal(id);
        bool first = true;
        while (Tok() == '.' || Tok() == TK_DOUBLE_COLON)
        {
            Lex();
            e.root = first;
            first = false;
            SQInteger r = AnyReg(e);
            if (Tok() == TK_CONSTRUCTOR)
            {
                // function Class::constructor(...) { ... }
                id = SQObjectPtr(SQString::Create(_ss, "constructor"));
                Lex();
            }
            else
            {
                id = ExpectId();
            }
            e.k = EK_FIELDK;
            e.r = r;
            e.key = Literal(id);
            e.root = false;
        }
        SQInteger kr = PushTarget();
        Emit(_OP_LOAD, kr, e.key, 0, 0);
        SQInteger vr = PushTarget();
        FunctionBody(id, vr);
        Emit(_OP_NEWSLOT, kNoReg, e.r, kr, vr);
        PopTarget();
        PopTarget();
        // Frees the object if a path was given; for a single name it is register 0, a named slot,
        // and nothing happens.
        FreeReg(e.r);
    }

    // Finds the target as FunctionStatement does. ClassBody returns the register directly above
    // the key, so the two PopTarget calls release the class and then the key.
    void ClassStatement()
    {
        Lex();
        Exp e;
        SQObjectPtr id = ExpectId();
        e.k = EK_FIELDK;
        e.r = 0;
        e.key = Literal(id);
        bool first = true;
        while (Tok() == '.' || Tok() == TK_DOUBLE_COLON)
        {
            Lex();
            e.root = first;
            first = false;
            SQInteger r = AnyReg(e);
            id = ExpectId();
            e.k = EK_FIELDK;
            e.r = r;
            e.key = Literal(id);
            e.root = false;
        }
        SQInteger kr = PushTarget();
        Emit(_OP_LOAD, kr, e.key, 0, 0);
        SQInteger t = ClassBody();
        Emit(_OP_NEWSLOT, kNoReg, e.r, kr, t);
        PopTarget();
        PopTarget();
        FreeReg(e.r);
    }

    // Accepts a literal number, with an optional minus, or a string. Names and expressions are
    // refused, as the value must be known without running code.
    SQObjectPtr ConstantValue()
    {
        bool neg = false;
        if (Tok() == '-')
        {
            neg = true;
            Lex();
        }
        SQObjectPtr v;
        switch (Tok())
        {
        case TK_INTEGER:
            v = SQObjectPtr(neg ? SQInteger(0u - uint32_t(_lex._nvalue)) : _lex._nvalue);
            break;
        case TK_FLOAT:
            v = SQObjectPtr(neg ? -_lex._fvalue : _lex._fvalue);
            break;
        case TK_STRING_LITERAL:
            if (neg)
                Error("scalar expected : integer, float");
            v = _lex._svalue;
            break;
        default:
            Error("scalar expected : integer, float or string");
        }
        Lex();
        return v;
    }

    // Emits no instruction: the constant is registered while compiling, so a `const` inside a
    // branch takes effect even if the branch never runs, and it doesn't end with its block.
    void ConstStatement()
    {
        Lex();
        SQObjectPtr id = ExpectId();
        Expect('=');
        SQObjectPtr v = ConstantValue();
        _table(_ss->_consts)->NewSlot(id, v);
        OptionalSemicolon();
    }

    void EnumStatement()
    {
        Lex();
        SQObjectPtr id = ExpectId();
        Expect('{');
        SQObjectPtr table(SQTable::Create(_ss, 0));
        // a member without a value of its own is numbered by how many such
        // members came before it: an explicit value does not move the count
        SQInteger next = 0;
        while (Tok() != '}')
        {
            SQObjectPtr key = ExpectId();
            SQObjectPtr v;
            if (Tok() == '=')
            {
                Lex();
                v = ConstantValue();
            }
            else
            {
                // In `enum E { A, B = 10, C }` A is 0, B is 10 and C is 1.
                v = SQObjectPtr(next++);
            }
            _table(table)->NewSlot(key, v);
            if (Tok() == ',')
                Lex();
        }
        Lex();
        _table(_ss->_consts)->NewSlot(id, table);
    }

    // PUSHTRAP names the register for the exception and, through its patched offset, the start of
    // the catch part. That register is the first free one at entry, where the catch variable is
    // declared afterwards, so the value is in place with no move.
    void TryStatement()
    {
        Lex();
        SQInteger exreg = _fs->Top();
        SQInteger trap = Emit(_OP_PUSHTRAP, exreg, 0, 0, 0);
        _fs->traps++;
        ScopedStatement();
        // Lowered before the catch part is compiled, because the trap isn't active there: a break
        // in the catch body must not remove it again.
        _fs->traps--;
        Emit(_OP_POPTRAP, 1, 0, 0, 0);
        SQInteger jend = Emit(_OP_JMP, 0, 0, 0, 0);
        PatchJumpHere(trap);
        Expect(TK_CATCH);
        Expect('(');
        SQObjectPtr id = ExpectId();
        Expect(')');
        SQInteger top = _fs->Top();
        SQInteger r = PushLocalObj(*_fs, id);
        // Holds as long as the try body gives back all registers it took, which ScopedStatement
        // does for locals.
        if (r != exreg)
            Error("internal compiler error (catch)");
        ScopedStatement();
        PopScope(top);
        PatchJumpHere(jend);
    }

    SQVM* _vm;
    SQSharedState* _ss;
    // Built with `this` as callback data, before the members below it are initialized.
    SQLexer _lex;
    // Controls the call of the error handler alone; the message is saved in _lasterror either way.
    bool _raiseerror;
    bool _lineinfo;
    SQObjectPtr _sourcename;
    // Function that receives the code. FunctionBody and BuildProto change it for a while and must
    // put it back.
    FuncState* _fs = nullptr;
    int _nesting = 0;
    char _errbuf[256] = {0};
    SQInteger _errline = 0;
    SQInteger _errcol = 0;
};

} // namespace

// Reads the whole source through the callback until it returns 0, then compiles it. Returns false
// for a compile error, with the message in _lasterror, while running out of memory is thrown.
bool sq_compile(SQVM* vm, SQLEXREADFUNC rg, SQUserPointer up, const SQChar* sourcename, SQObjectPtr& out,
                bool raiseerror, bool lineinfo)
{
    sqvector<SQChar> buf;
    for (;;)
    {
        SQInteger c = rg(up);
        if (c == 0)
            break;
        buf.push_back(SQChar(c));
        // Limits the source to 64 * 1048576 = 67108864 characters, so a callback that never
        // returns 0 can't fill the memory.
        if (buf.size() > (64u << 20))
            throw SQOutOfMemory();
    }
    buf.push_back('\0');
    // The length leaves out the terminator just added. The buffer outlives the compiler, whose
    // lexer was handed a pointer into it.
    Compiler c(vm, buf.data(), SQInteger(buf.size() - 1), sourcename ? sourcename : "unnamed", raiseerror,
               lineinfo);
    return c.Compile(out);
}
