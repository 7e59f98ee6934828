// The shared state of a family of machines and the machine (thread) itself.
#ifndef SQUIRREL_SQVM_H
#define SQUIRREL_SQVM_H

#include "squirrel/src/sqobject.h"

// Limits that keep untrusted scripts from exhausting the host.
#define SQ_MAX_CALLS 10000       // script frames on one thread
#define SQ_MAX_NATIVE_NESTING 96 // re-entries of the interpreter on the C stack
#define SQ_MAX_STACK (1 << 20)   // stack slots of one thread

struct SQVM;

struct SQSharedState
{
    SQStringTable _stringtable;
    SQCollectable* _gc_chain = nullptr;
    SQObjectPtr _metamethodnames[MT_LAST];
    SQObjectPtr _constructoridx; // the string "constructor"
    SQObjectPtr _outofmemory;    // made in advance: reporting a refused block needs no block
    SQObjectPtr _registry;
    SQObjectPtr _consts;
    SQObjectPtr _refs_table; // object -> count, for sq_addref
    SQObjectPtr _table_default_delegate;
    SQObjectPtr _array_default_delegate;
    SQObjectPtr _string_default_delegate;
    SQObjectPtr _number_default_delegate;
    SQObjectPtr _generator_default_delegate;
    SQObjectPtr _closure_default_delegate;
    SQObjectPtr _thread_default_delegate;
    SQObjectPtr _class_default_delegate;
    SQObjectPtr _instance_default_delegate;
    SQObjectPtr _weakref_default_delegate;
    SQObjectPtr _debughook; // closure called on calls, lines and returns; shared by all threads
    SQPRINTFUNCTION _printfunc = nullptr;
    SQCOMPILERERROR _compilererrorhandler = nullptr;
    bool _debuginfo = true;
    bool _notifyallexceptions = false;
    SQVM* _rootvm = nullptr;
    SQChar* _scratchpad = nullptr;
    SQInteger _scratchpadsize = 0;
    int64_t _instructionbudget = -1; // < 0: unlimited (used by the fuzz tests)
    SQSTOPHOOK _stophook = nullptr;  // the host's, called at every jump back and call (sq_setstophook)
    bool _instophook = false;
    bool _stopping = false; // the stop hook has stopped the scripts: no trap catches, every check fails
    SQObjectPtr _stoperror;
    SQInteger _activeruns =
        0; // interpreter runs and native calls under way; the last one out clears _stopping

    void Init();
    void Destroy();
    SQChar* GetScratchPad(SQInteger size);
    SQInteger GetMetaMethodIdx(const SQObjectPtr& name) const;
    SQInteger CollectGarbage(SQVM* vm);
};

// A try block being run: where its catch goes on, and how much of the
// machine an error unwinds to reach it.
struct SQTrap
{
    SQInteger _stackbase;
    SQInteger _stacksize;
    const SQInstruction* _ip; // the catch block
    SQInteger _catchreg;      // register of the catch variable
    SQInteger _callsdepth;    // number of frames when the trap was pushed
};

struct CallInfo
{
    const SQInstruction* _ip;
    SQObjectPtr _closure;
    SQFunctionProto* _proto; // null for a native frame
    SQInteger _stackbase;
    SQInteger _target; // caller register that receives the result, -1 for none
    // Not next to _stackbase: the compiler would copy the machine's _top and
    // _stackbase, just stored one by one, with one wide load, which stalls.
    SQInteger _prevtop;
    SQInteger _nargs;     // values the call passed, `this` included (parameters only)
    SQInteger _vargsbase; // index into _vargsstack
    SQInteger _vargs;
    SQInteger _etraps;
    bool _root; // returning from this frame leaves the interpreter loop
    bool _generator;
    SQObjectPtr _gen; // the generator this frame runs, if any
};

struct SQGenerator : public SQCollectable
{
    enum State
    {
        eRunning,
        eSuspended,
        eDead
    };
    SQObjectPtr _closure;
    sqvector<SQObjectPtr> _stack;
    sqvector<SQObjectPtr> _vargs;
    sqvector<SQTrap> _etraps;
    const SQInstruction* _ip = nullptr;
    SQInteger _target = -1;
    SQInteger _nargs = 0; // as CallInfo::_nargs, for default parameter values
    State _state = eSuspended;

    static SQGenerator* Create(SQSharedState* ss, SQClosure* closure);
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_GENERATOR; }
    bool Yield(SQVM* v, SQInteger target);
    bool Resume(SQVM* v, SQInteger target);
};

struct SQVM : public SQCollectable
{
    enum ExecutionType
    {
        ET_CALL,
        ET_RESUME_GENERATOR,
        ET_RESUME_VM
    };

    SQSharedState* _ss = nullptr;
    sqvector<SQObjectPtr> _stack;
    SQInteger _top = 0;
    SQInteger _stackbase = 0;
    sqvector<CallInfo> _callsstack;
    CallInfo* ci = nullptr;
    sqvector<SQObjectPtr> _vargsstack;
    sqvector<SQTrap> _etraps;
    SQObjectPtr _roottable;
    SQObjectPtr _lasterror;
    SQObjectPtr _errorhandler;
    SQUserPointer _foreignptr = nullptr;
    SQInteger _nnativecalls = 0;
    SQInteger _suspended = 0; // true while suspended
    bool _suspended_root = false;
    SQInteger _suspended_target = -1;
    bool _suspendrequest = false; // set by a native to suspend when it returns
    bool _inerrorhandler = false;
    bool _inhook = false;       // the debug hook is running on this thread (it is not called again)
    bool _errorhandled = false; // the error handler has seen the current error

    explicit SQVM(SQSharedState* ss);
    ~SQVM() override;
    bool Init(SQVM* friendvm, SQInteger stacksize);
    void Release() override;
    void Mark() override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_THREAD; }

    // Calls closure with nparams arguments starting at stackbase (the first
    // being `this`); the result goes to outres.
    bool Call(SQObjectPtr& closure, SQInteger nparams, SQInteger stackbase, SQObjectPtr& outres,
              bool raiseerror);
    bool Execute(SQObjectPtr& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                 bool raiseerror, ExecutionType et = ET_CALL);
    int Loop(SQObjectPtr& outres, SQInteger rootdepth);

    // The interpreter loop fetches each instruction and jumps to the label of
    // its opcode, where that opcode's handler runs. The handlers, grouped by
    // kind in sqloop_*.h, are inlined into the loop: each label dispatches
    // the next instruction itself, with no call and no shared switch in
    // between. What a handler returns tells the loop what comes next.
    enum class Step : uint8_t
    {
        Next,      // the next instruction
        NextClear, // the next instruction, once the loop's temporaries are dropped
        Call,      // the CALL handler takes the instruction over
        Error,     // an error is set: unwind
        Done,      // the run's root frame returned (or yielded)
        Suspended  // the thread suspended itself
    };
    // The loop's working values, local to the loop so that the compiler can
    // keep them in registers. Reloaded after anything that may run other
    // code (which may also move the stack, or set or clear the hooks).
    struct LoopRegs
    {
        const SQInstruction* ip;  // past the instruction being run
        SQObjectPtr* stk;         // the frame's registers
        const SQObjectPtr* lits;  // the frame's literals
        void* const* labels;      // where each opcode runs: plainLabels, or hookLabels while hooked
        void* const* plainLabels; // the loop's two label tables
        void* const* hookLabels;
        bool checked; // Checked(): a checkpoint at each jump back and call
    };
    // Values the slow paths hold while they call out: the loop owns them,
    // since its labels are entered by computed goto, which skips destructors.
    struct LoopTemps
    {
        SQObjectPtr t1, t2, t3, t4, u1, u2, u3;
        SQ_INLINE void Clear()
        {
            t1.Null();
            t2.Null();
            t3.Null();
            t4.Null();
            u1.Null();
            u2.Null();
            u3.Null();
        }
    };
    SQ_INLINE void Sync(const LoopRegs& r) { ci->_ip = r.ip; }
    // After other code ran: the frame's registers, the hook and the checks.
    void Refresh(LoopRegs& r);
    // After a frame was entered or left: all of it.
    void Reload(LoopRegs& r);
    // Sync and fail, for errors raised by the handler itself.
    SQ_INLINE Step Fail(const LoopRegs& r)
    {
        Sync(r);
        return Step::Error;
    }
    // The checkpoint at a jump back or a call; false when it stops the script.
    bool PassCheckpoint(LoopRegs& r);
    // The end of a slow path that called the general operation (ok: it
    // succeeded): its result, in t3, goes to register a0.
    Step SetResult(bool ok, const SQInstruction& i, LoopRegs& r, LoopTemps& t);

    // Loads, moves and slot access (sqloop_loads.h).
    Step OpLoad(const SQInstruction& i, LoopRegs& r);
    Step OpLoadInt(const SQInstruction& i, LoopRegs& r);
    Step OpLoadFloat(const SQInstruction& i, LoopRegs& r);
    Step OpLoadNulls(const SQInstruction& i, LoopRegs& r);
    Step OpLoadBool(const SQInstruction& i, LoopRegs& r);
    Step OpLoadRoot(const SQInstruction& i, LoopRegs& r);
    Step OpMove(const SQInstruction& i, LoopRegs& r);
    Step OpGetK(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpGet(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpSetK(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpSet(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpNewSlot(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpDelete(const SQInstruction& i, LoopRegs& r, LoopTemps& t);

    // Arithmetic, comparison and the other operators (sqloop_arith.h).
    template <char kOp> // '+', '-' or '*'
    Step OpArith(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpDivMod(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpAddI(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpArithK(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpInc(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpNeg(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpBitwise(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpBwNot(const SQInstruction& i, LoopRegs& r);
    Step OpEquals(const SQInstruction& i, LoopRegs& r);
    Step OpCompare(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpNot(const SQInstruction& i, LoopRegs& r);
    Step OpTypeOf(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpInstanceOf(const SQInstruction& i, LoopRegs& r);
    Step OpIn(const SQInstruction& i, LoopRegs& r, LoopTemps& t);

    // Jumps (sqloop_jumps.h).
    Step OpJmp(const SQInstruction& i, LoopRegs& r);
    Step OpJz(const SQInstruction& i, LoopRegs& r);
    Step OpJnz(const SQInstruction& i, LoopRegs& r);
    Step OpJargs(const SQInstruction& i, LoopRegs& r);
    Step OpJCmp(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpJCmpK(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step JumpUnlessOrdered(const SQInstruction& i, LoopRegs& r, LoopTemps& t, const SQObjectPtr& y);

    // Calls, returns, closures and variable arguments (sqloop_calls.h).
    Step OpPrepCall(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpCall(const SQInstruction& i, LoopRegs& r, LoopTemps& t, SQObjectPtr& outres);
    Step OpTailCall(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpReturn(const SQInstruction& i, LoopRegs& r, LoopTemps& t, SQObjectPtr& outres);
    Step OpClosure(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpVargc(const SQInstruction& i, LoopRegs& r);
    Step OpGetVargv(const SQInstruction& i, LoopRegs& r);

    // Tables, arrays and classes (sqloop_objects.h).
    Step OpNewTable(const SQInstruction& i, LoopRegs& r);
    Step OpNewArray(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpAppendArray(const SQInstruction& i, LoopRegs& r);
    Step OpGetParent(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpDelegate(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpClone(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpClass(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpNewSlotA(const SQInstruction& i, LoopRegs& r, LoopTemps& t);

    // foreach, generators (sqloop_iteration.h).
    Step OpForeach(const SQInstruction& i, LoopRegs& r, LoopTemps& t);
    Step OpPostForeach(const SQInstruction& i, LoopRegs& r);
    Step OpYield(const SQInstruction& i, LoopRegs& r, LoopTemps& t, SQObjectPtr& outres);
    Step OpResume(const SQInstruction& i, LoopRegs& r, LoopTemps& t);

    // try, catch and throw (sqloop_traps.h).
    Step OpPushTrap(const SQInstruction& i, LoopRegs& r);
    Step OpPopTrap(const SQInstruction& i);
    Step OpThrow(const SQInstruction& i, LoopRegs& r);

    // sq_call of a script function that is not a generator function.
    SQRESULT CallScriptFromHost(SQClosure* cl, SQInteger params, bool retval, bool raiseerror);
    // Execute's parts: a generator function's call, the run of the frame it
    // set up, and the unwinding after an error (rare, so out of line).
    bool StartGenerator(SQClosure* cl, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                        bool raiseerror) __attribute__((noinline, cold));
    bool Run(SQObjectPtr& outres, SQInteger rootdepth, bool raiseerror);
    int GuardedLoop(SQObjectPtr& outres, SQInteger rootdepth);
    bool Recover(SQObjectPtr& outres, SQInteger rootdepth, bool raiseerror) __attribute__((noinline, cold));
    void MarkGeneratorDead();
    // Debug hook: events 'c' (function entered), 'l' (a new line is about to
    // run, only for code with line information) and 'r' (function returns).
    bool Hooked() const { return _type(_ss->_debughook) != OT_NULL && !_inhook; }
    bool CallDebugHook(SQInteger type, SQFunctionProto* f, SQInteger line);
    bool DebugHookStep(const SQInstruction* at, SQInteger op);
    // At each jump back and call while the machine has an instruction budget
    // or a stop hook: false (with the error raised) stops the script.
    bool Checkpoint() __attribute__((noinline, cold));
    bool Checked() const { return _ss->_instructionbudget >= 0 || _ss->_stophook || _ss->_stopping; }
    void ReportError(bool raiseerror);
    bool CallNative(SQNativeClosure* nclosure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& retval,
                    bool& suspend);
    // The body of StartCall, for the host's entry into the interpreter.
    bool StartCallInline(SQClosure* closure, SQInteger target, SQInteger nargs, SQInteger stackbase,
                         bool tailcall);
    bool StartCall(SQClosure* closure, SQInteger target, SQInteger nargs, SQInteger stackbase, bool tailcall);
    bool CallMetaMethod(const SQObjectPtr& mm, SQInteger nparams, SQObjectPtr& outres);
    bool CallMetaMethod1(const SQObjectPtr& mm, const SQObjectPtr& self, const SQObjectPtr& arg,
                         SQObjectPtr& outres);
    bool CallMetaMethod0(const SQObjectPtr& mm, const SQObjectPtr& self, SQObjectPtr& outres);
    bool CallMetaMethodQuietly(const SQObjectPtr& mm, const SQObjectPtr& self, const SQObjectPtr* arg,
                               SQObjectPtr& outres);

    // Slot access. fetchroot: fall back on the root table (identifier lookup).
    bool Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool fetchroot);
    bool Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool fetchroot);
    bool NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
    bool DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res);
    bool Clone(const SQObjectPtr& self, SQObjectPtr& target);
    enum
    {
        GET_OK,
        GET_NOTFOUND,
        GET_ERROR
    };
    int GetImpl(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool fetchroot);
    int CallGetMetaMethod(const SQObjectPtr& mm, const SQObjectPtr& self, const SQObjectPtr& key,
                          SQObjectPtr& dest);
    // A key the object itself lacks: its delegate chain, then _get.
    int GetThroughDelegate(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw);
    // The built-in methods of the value's type (len, tostring...).
    bool GetBuiltinMethod(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest);
    bool SetThroughDelegate(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                            bool& handled);

    // Operators.
    // _add, _sub, _mul, _div, _modulo of the left operand.
    bool OperatorMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest);
    bool ArithOp(SQInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool BitwiseOp(SQInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool NegOp(SQObjectPtr& trg, const SQObjectPtr& o);
    bool ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res);
    bool CmpOp(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& res);
    bool IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2);
    bool StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest);
    bool ToString(const SQObjectPtr& o, SQObjectPtr& res);
    bool TypeOf(const SQObjectPtr& obj, SQObjectPtr& dest);
    bool CreateClassInstance(SQClass* theclass, SQObjectPtr& inst, SQObjectPtr& constructor);
    bool DoClass(SQObjectPtr& target, const SQObjectPtr* base, const SQObjectPtr* attrs);

    // Errors.
    void RaiseError(const SQChar* fmt, ...);
    void RaiseError(const SQObjectPtr& desc);
    void RaiseOutOfMemory();
    void RaiseMissingIndex(const SQObject& o);
    void RaiseCompareError(const SQObject& o1, const SQObject& o2);
    void RaiseParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type);
    void CallErrorHandler(SQObjectPtr& e);
    SQString* IndexText(const SQObject& o); // a key as error texts show it

    // Stack.
    // Any value, a host's handle included: counted once, by the slot, with no
    // temporary between.
    // The host pushes on every call it makes, and the slot above the top is
    // almost always empty with room to spare: that push is a few stores with
    // no call, so the host's entry points need no frame of their own. A full
    // stack or a slot still holding a reference goes out of line.
    void Push(const SQObject& o)
    {
        if (__builtin_expect(_top < SQInteger(_stack.size()), 1))
        {
            SQObjectPtr& s = _stack._vals[uint32_t(_top)];
            if (__builtin_expect(!ISREFCOUNTED(s._type), 1))
            {
                if (ISREFCOUNTED(o._type))
                    o._unVal.pRefCounted->_uiRef++;
                s._type = o._type;
                s._unVal = o._unVal;
                ++_top;
                return;
            }
        }
        PushSlow(o);
    }
    // A value that holds no reference (null, a number, a bool, a user
    // pointer), written straight into the slot.
    void PushPlain(SQObjectType t, SQObjectValue w)
    {
        if (__builtin_expect(_top < SQInteger(_stack.size()), 1))
        {
            SQObjectPtr& s = _stack._vals[uint32_t(_top)];
            if (__builtin_expect(!ISREFCOUNTED(s._type), 1))
            {
                s._type = t;
                s._unVal = w;
                ++_top;
                return;
            }
        }
        PushPlainSlow(t, w);
    }
    [[gnu::noinline]] void PushSlow(const SQObject& o);
    [[gnu::noinline]] void PushPlainSlow(SQObjectType t, SQObjectValue w);
    void Pop() { _stack[uint32_t(--_top)].Null(); }
    void Pop(SQInteger n)
    {
        // The new top is stored first and the slots walked by pointer: a
        // slot's type is an int, so the compiler would otherwise reload and
        // store _top around every slot it clears. A release may run a
        // destructor, which sees the stack already shortened.
        SQObjectPtr* o = &_stack._vals[uint32_t(_top)];
        SQObjectPtr* const end = o - n;
        _top -= n;
        while (o != end)
        {
            --o;
            if (ISREFCOUNTED(o->_type))
                o->Null();
            else
            {
                o->_type = OT_NULL; // nothing to release
                o->_unVal.raw = nullptr;
            }
        }
    }
    void Remove(SQInteger n);
    SQObjectPtr& Top() { return _stack[uint32_t(_top - 1)]; }
    SQObjectPtr& PopGet() { return _stack[uint32_t(--_top)]; }
    SQObjectPtr& GetUp(SQInteger n) { return _stack[uint32_t(_top + n)]; }
    SQObjectPtr& GetAt(SQInteger n) { return _stack[uint32_t(n)]; }
    // Inline: every call checks; growing is the rare case.
    bool EnsureStack(SQInteger size) { return size <= SQInteger(_stack.size()) || GrowStackTo(size); }
    bool GrowStackTo(SQInteger size);
    void GrowStack(SQInteger size);

    bool EnterFrame(SQInteger newbase, SQInteger newtop, bool tailcall);
    void LeaveFrame();

    SQSharedState* SS() { return _ss; }
};

const SQChar* GetTypeName(const SQObject& obj);
const SQChar* RawTypeName(SQObjectType type);

SQString* sq_tostringobj(SQSharedState* ss, const SQObject& o); // no metamethods
bool sq_compile(SQVM* vm, SQLEXREADFUNC rg, SQUserPointer up, const SQChar* sourcename, SQObjectPtr& out,
                bool raiseerror, bool lineinfo);
void sq_base_register(SQVM* v);
void sq_init_default_delegates(SQSharedState* ss, SQVM* v);

// A value by host stack index: 1 is the frame's base (`this`), -1 the top.
inline SQObjectPtr& StackAt(SQVM* v, SQInteger idx)
{
    return idx >= 0 ? v->GetAt(idx + v->_stackbase - 1) : v->GetUp(idx);
}

#endif
