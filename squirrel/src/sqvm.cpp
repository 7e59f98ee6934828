// The virtual machine of Squirrel 2.2: calls (with tail calls), slot access
// through delegates and metamethods, operators and the interpreter loop,
// whose opcode handlers are in sqloop_*.h, one file for each group.
//
// Choices where the language leaves the behaviour open:
// - error texts are short English sentences in the 2.x manner ("the index
//   'x' does not exist", "wrong number of parameters", "arith op - on between
//   'string' and 'integer'"); no text is specified for most errors;
// - `throw null` inside _get means "not found" (the lookup goes on), inside
//   _set the plain error of a missing index; any other error inside a
//   script's _get becomes that plain error (a native _get's own error is
//   kept: host bindings report their own messages), and one inside
//   _tostring or _cmp is ignored;
// - _cmp is used only between two values of the same type. Ordering never
//   fails but for a number with a string: null comes first, two values of
//   one other type order by identity (bools by value), values of different
//   types by type;
// - _nexti ends an iteration by returning null; an instance without one
//   cannot be iterated;
// - _newslot on a table's delegate replaces the creation of the slot; on a
//   class it takes an instance's `<-` of a missing slot.
//
// Map of the file, in order:
//  - the shared state; type names; generators;
//  - the machine, its stack and frames; errors;
//  - calls (with tail calls); slot access through delegates and
//    metamethods; operators;
//  - the interpreter loop, its opcode handlers grouped in sqloop_*.h.
//
// Limitations:
// [ ] debug hook events for native functions: the hook sees only script functions
// [ ] the 'r' event for frames left through an error: the hook
#include "squirrel/src/sqvm.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "squirrel/src/sqopcodes.h"

namespace
{
// Runs Squirrel bytecode and carries out the operations that bytecode and host ask of values. A
// call enters through Call, Execute or CallScriptFromHost; StartCallInline or Resume pushes a
// CallInfo frame and Run enters Loop. A failing operation returns false with its value in
// _lasterror, and a thrown SQOutOfMemory is turned into the same; Recover then unwinds to a trap
// or out of the run. Registers live on one growable stack addressed from _stackbase, so raw
// pointers into it must be taken again after anything that may run code. This counter spans the
// machines of a thread, since they share its native stack.
thread_local int t_nesting = 0; // interpreter re-entries on this OS thread

// One run of the interpreter started from native code, counted on the OS
// thread and on the machine for as long as it lasts.
struct RunNesting
{
    SQVM* v;
    explicit RunNesting(SQVM* vm) : v(vm)
    {
        t_nesting++;
        v->_nnativecalls++;
        v->_ss->_activeruns++;
    }
    ~RunNesting()
    {
        t_nesting--;
        v->_nnativecalls--;
        // a stop lasts until the host's outermost call returns
        if (--v->_ss->_activeruns == 0)
            v->_ss->_stopping = false;
    }
    // A copy would count the same run down twice, so copying is ruled out.
    RunNesting(const RunNesting&) = delete;
    RunNesting& operator=(const RunNesting&) = delete;
};

// Whether one more run would nest the interpreter too deeply; the error is
// then set and reported.
bool RunRefused(SQVM* v, bool raiseerror)
{
    // Asks before anything is counted: callers make their RunNesting only after a false answer, so
    // a refused run leaves the counters as they were.
    if (__builtin_expect(t_nesting + 1 <= SQ_MAX_NATIVE_NESTING, 1))
        return false;
    v->RaiseError("native stack overflow");
    v->ReportError(raiseerror);
    return true;
}

// The position is the meaning: entry n names metamethod n of the enum, and GetMetaMethodIdx
// returns that position. A new metamethod has to go to the same place in both.
const char* const kMetaNames[MT_LAST] = {
    "_add",   "_sub", "_mul",  "_div",    "_unm",     "_modulo",  "_set",      "_get",       "_typeof",
    "_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};
} // namespace

// ---------------------------------------------------------------------------
// Shared state.
void SQSharedState::Init()
{
    // The names below are strings made through this table, so it has to be ready first.
    _stringtable.Init();
    for (int i = 0; i < MT_LAST; i++)
        _metamethodnames[i] = SQObjectPtr(SQString::Create(this, kMetaNames[i]));
    _constructoridx = SQObjectPtr(SQString::Create(this, "constructor"));
    // Made ahead of time so that RaiseOutOfMemory can report a refused block without asking for
    // another one.
    _outofmemory = SQObjectPtr(SQString::Create(this, "out of memory"));
    _registry = SQObjectPtr(SQTable::Create(this, 0));
    _consts = SQObjectPtr(SQTable::Create(this, 0));
    _refs_table = SQObjectPtr(SQTable::Create(this, 0));
}

void SQSharedState::Destroy()
{
    // The state lets go of its own references before the collection, so that the objects they held
    // can be collected with the rest.
    _registry.Null();
    _consts.Null();
    _refs_table.Null();
    _table_default_delegate.Null();
    _array_default_delegate.Null();
    _string_default_delegate.Null();
    _number_default_delegate.Null();
    _generator_default_delegate.Null();
    _closure_default_delegate.Null();
    _thread_default_delegate.Null();
    _class_default_delegate.Null();
    _instance_default_delegate.Null();
    _weakref_default_delegate.Null();
    _debughook.Null();
    _stoperror.Null();
    // everything left is unreachable: break all cycles
    SQVM* root = _rootvm;
    _rootvm = nullptr;
    CollectGarbage(nullptr);
    (void)root;
    for (int i = 0; i < MT_LAST; i++)
        _metamethodnames[i].Null();
    _constructoridx.Null();
    _outofmemory.Null();
    if (_scratchpad)
        sq_vm_free(_scratchpad, size_t(_scratchpadsize));
    _scratchpad = nullptr;
    // The string table goes last, since the names released above were made through it.
    _stringtable.Destroy();
}

SQChar* SQSharedState::GetScratchPad(SQInteger size)
{
    if (size < 0)
        size = 0;
    if (_scratchpadsize < size)
    {
        // Grows by half and 16 more, so a request for 100 gives a pad of 166 and slowly rising
        // requests do not reallocate each time. The block may move, so a pointer from an earlier
        // call must not be used after this one. The new size is stored only after the reallocation
        // returns, which keeps pad and size in step if it throws.
        SQInteger ns = size + size / 2 + 16;
        _scratchpad = static_cast<SQChar*>(sq_vm_realloc(_scratchpad, size_t(_scratchpadsize), size_t(ns)));
        _scratchpadsize = ns;
    }
    else if (!_scratchpad)
    {
        // A request for zero with no pad yet lands here, so the caller still gets a usable block.
        _scratchpad = static_cast<SQChar*>(sq_vm_malloc(64));
        _scratchpadsize = 64;
    }
    return _scratchpad;
}

SQInteger SQSharedState::GetMetaMethodIdx(const SQObjectPtr& name) const
{
    if (_type(name) != OT_STRING)
        return -1;
    // Comparing pointers is enough because Squirrel interns its strings: equal texts are one
    // SQString.
    for (int i = 0; i < MT_LAST; i++)
        if (_string(_metamethodnames[i]) == _string(name))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
const SQChar* RawTypeName(SQObjectType type)
{
    // Flag bits are masked off first, so a full type such as OT_TABLE and a bare type bit, as
    // RaiseParamTypeError passes it, both find their name. An unknown bit gives null, which a
    // caller walking over a mask has to skip.
    switch (_RAW_TYPE(type))
    {
    case _RT_NULL:
        return "null";
    case _RT_INTEGER:
        return "integer";
    case _RT_FLOAT:
        return "float";
    case _RT_BOOL:
        return "bool";
    case _RT_STRING:
        return "string";
    case _RT_TABLE:
        return "table";
    case _RT_ARRAY:
        return "array";
    case _RT_GENERATOR:
        return "generator";
    case _RT_CLOSURE:
    case _RT_NATIVECLOSURE:
        return "function";
    case _RT_USERDATA:
        return "userdata";
    case _RT_USERPOINTER:
        return "userpointer";
    case _RT_THREAD:
        return "thread";
    case _RT_FUNCPROTO:
        return "function";
    case _RT_CLASS:
        return "class";
    case _RT_INSTANCE:
        return "instance";
    case _RT_WEAKREF:
        return "weakref";
    default:
        return nullptr;
    }
}

const SQChar* GetTypeName(const SQObject& obj)
{
    return RawTypeName(obj._type);
}

SQString* sq_tostringobj(SQSharedState* ss, const SQObject& o)
{
    char buf[64];
    switch (o._type)
    {
    case OT_STRING:
        // A string is handed back as it is, without a copy. The result is a bare pointer, which
        // callers here wrap in an SQObjectPtr to keep the string alive.
        return o._unVal.pString;
    case OT_INTEGER:
        std::snprintf(buf, sizeof buf, "%d", o._unVal.nInteger);
        break;
    case OT_FLOAT:
        // %g keeps six significant digits and drops a zero fraction: 1.0 reads "1" and 1234567.0
        // reads "1.23457e+06".
        std::snprintf(buf, sizeof buf, "%g", double(o._unVal.fFloat));
        break;
    case OT_BOOL:
        return SQString::Create(ss, o._unVal.nInteger ? "true" : "false");
    case OT_NULL:
        return SQString::Create(ss, "null");
    default:
    {
        // "(closure : 0x...)": functions are named by kind here, unlike typeof
        // ("function"); a native one reads "nativeclosure". The pointer is
        // printed as the C library's %p prints it.
        const char* name = o._type == OT_CLOSURE         ? "closure"
                           : o._type == OT_NATIVECLOSURE ? "nativeclosure"
                                                         : GetTypeName(o);
        std::snprintf(buf, sizeof buf, "(%s : %p)", name, o._unVal.raw);
        break;
    }
    }
    return SQString::Create(ss, buf);
}

// ---------------------------------------------------------------------------
// Generators.
SQGenerator* SQGenerator::Create(SQSharedState* ss, SQClosure* closure)
{
    SQGenerator* g = sq_new<SQGenerator>();
    g->_closure = SQObjectPtr(closure);
    g->AddToChain(ss);
    return g;
}

void SQGenerator::Release()
{
    RemoveFromChain();
    sq_delete(this);
}

void SQGenerator::Mark()
{
    // Between a yield and the next resume the saved registers and extra arguments are held by the
    // generator alone, so the collector can reach what they refer to only through these marks.
    sq_markobject(_closure);
    for (uint32_t i = 0; i < _stack.size(); i++)
        sq_markobject(_stack[i]);
    for (uint32_t i = 0; i < _vargs.size(); i++)
        sq_markobject(_vargs[i]);
}

void SQGenerator::Finalize()
{
    _stack.resize(0);
    _vargs.resize(0);
    _closure.Null();
    // The dead state makes a later Resume refuse, which matters because the closure it would read
    // is gone by now.
    _state = eDead;
}

// Saves the running generator frame (the current frame of v) and leaves it.
bool SQGenerator::Yield(SQVM* v, SQInteger target)
{
    (void)target;
    CallInfo* ci = v->ci;
    SQInteger size = ci->_proto->_stacksize;
    // The whole register area is saved, not just the part in use, so Resume can put each register
    // back at the same offset from a new base.
    _stack.resize(uint32_t(size));
    for (SQInteger i = 0; i < size; i++)
        _stack[uint32_t(i)] = v->_stack[uint32_t(v->_stackbase + i)];
    _vargs.resize(0);
    for (SQInteger i = 0; i < ci->_vargs; i++)
        _vargs.push_back(v->_vargsstack[uint32_t(ci->_vargsbase + i)]);
    _etraps.resize(0);
    while (SQInteger(v->_etraps.size()) > ci->_etraps)
    {
        // Traps come off the machine's stack from the top, and inserting each at the front keeps
        // the outermost first. Positions are saved relative to the frame: with a base of 100, a
        // trap at 112 is stored as 12, and Resume adds whatever base the generator gets next.
        SQTrap t = v->_etraps.top();
        t._stackbase -= v->_stackbase;
        t._stacksize -= v->_stackbase;
        _etraps.insert(0, t);
        v->_etraps.pop_back();
    }
    // Takes the position from the frame, so the interpreter must have written its own ip back
    // before it calls this. The frame is still on the call stack when Yield returns.
    _ip = ci->_ip;
    _state = eSuspended;
    return true;
}

// Pushes a frame that continues the generator; the caller continues
// executing it. target: register of the current frame receiving the values.
bool SQGenerator::Resume(SQVM* v, SQInteger target)
{
    if (_state == eDead)
    {
        v->RaiseError("resuming dead generator");
        return false;
    }
    if (_state == eRunning)
    {
        v->RaiseError("resuming active generator");
        return false;
    }
    if (SQInteger(v->_callsstack.size()) >= SQ_MAX_CALLS)
    {
        v->RaiseError("stack overflow");
        return false;
    }
    SQFunctionProto* f = _closure(_closure)->Proto();
    // The frame starts at the present top, which need not be where the generator ran before. This
    // is why registers are copied in and trap positions are moved by newbase.
    SQInteger newbase = v->_top;
    SQInteger size = f->_stacksize;
    if (!v->EnsureStack(newbase + size + 16))
        return false;
    if (!v->EnterFrame(newbase, newbase + size, false))
        return false;
    CallInfo* ci = v->ci;
    ci->_closure = _closure;
    ci->_proto = f;
    ci->_ip = _ip;
    ci->_target = target;
    ci->_generator = true;
    // The base is noted before the extra arguments are pushed, so that LeaveFrame pops exactly
    // those this frame added.
    ci->_vargsbase = SQInteger(v->_vargsstack.size());
    ci->_vargs = SQInteger(_vargs.size());
    for (uint32_t i = 0; i < _vargs.size(); i++)
        v->_vargsstack.push_back(_vargs[i]);
    ci->_etraps = SQInteger(v->_etraps.size());
    ci->_nargs = _nargs;
    for (uint32_t i = 0; i < _etraps.size(); i++)
    {
        SQTrap t = _etraps[i];
        t._stackbase += newbase;
        t._stacksize += newbase;
        // The depth counts the frame just entered. Recover pops frames while the depth is greater
        // than this, so the generator's own frame stays to run its catch code.
        t._callsdepth = SQInteger(v->_callsstack.size());
        v->_etraps.push_back(t);
    }
    _etraps.resize(0);
    for (SQInteger i = 0; i < size && i < SQInteger(_stack.size()); i++)
        v->_stack[uint32_t(newbase + i)] = _stack[uint32_t(i)];
    // The frame owns the values now; keeping the saved copies would hold objects alive that the
    // running generator has already let go.
    _stack.resize(0);
    _vargs.resize(0);
    // the generator object itself is `this`-independent: slot 0 keeps its this
    _state = eRunning;
    return true;
}

// ---------------------------------------------------------------------------
SQVM::SQVM(SQSharedState* ss) : _ss(ss) {}

SQVM::~SQVM()
{
    RemoveFromChain();
    Finalize();
}

bool SQVM::Init(SQVM* friendvm, SQInteger stacksize)
{
    if (stacksize < 64)
        stacksize = 64;
    _stack.resize(uint32_t(stacksize));
    _callsstack.reserve(16);
    _top = 0;
    _stackbase = 0;
    if (friendvm)
    {
        // The friend's root table is shared and not copied, so a global set through one machine is
        // seen by the other. The error handler is only taken over at this moment: a later change
        // on one side does not reach the other.
        _roottable = friendvm->_roottable;
        _errorhandler = friendvm->_errorhandler;
        _foreignptr = friendvm->_foreignptr;
    }
    else
    {
        _roottable = SQObjectPtr(SQTable::Create(_ss, 0));
    }
    return true;
}

void SQVM::Release()
{
    sq_delete(this);
}

void SQVM::Mark()
{
    // The walk covers the whole stack and not just the part below _top, so a value left above the
    // top would be kept alive. LeaveFrame nulls the slots it gives up for the same reason.
    for (uint32_t i = 0; i < _stack.size(); i++)
        sq_markobject(_stack[i]);
    for (uint32_t i = 0; i < _vargsstack.size(); i++)
        sq_markobject(_vargsstack[i]);
    for (uint32_t i = 0; i < _callsstack.size(); i++)
    {
        sq_markobject(_callsstack[i]._closure);
        sq_markobject(_callsstack[i]._gen);
    }
    sq_markobject(_roottable);
    sq_markobject(_lasterror);
    sq_markobject(_errorhandler);
}

void SQVM::Finalize()
{
    _roottable.Null();
    _lasterror.Null();
    _errorhandler.Null();
    _callsstack.resize(0);
    ci = nullptr;
    _vargsstack.resize(0);
    _etraps.resize(0);
    for (uint32_t i = 0; i < _stack.size(); i++)
        _stack[i].Null();
    _top = 0;
    _stackbase = 0;
    _suspended = 0;
}

void SQVM::PushSlow(const SQObject& o)
{
    // Growing can move the slots, so o must not refer into this stack when it is full. Callers
    // such as CallMetaMethod0 copy a value that may be a register into a local before they push
    // it.
    if (_top >= SQInteger(_stack.size()))
        GrowStack(_top + 1);
    _stack[uint32_t(_top++)] = o;
}

void SQVM::PushPlainSlow(SQObjectType t, SQObjectValue w)
{
    if (_top >= SQInteger(_stack.size()))
        GrowStack(_top + 1);
    SQObjectPtr& s = _stack[uint32_t(_top++)];
    // The old value is released only after the slot holds the new one, because a release can run a
    // hook that looks at the stack. No reference is added for the new value, so the caller must
    // pass one that needs none.
    const SQObjectType oldType = s._type;
    const SQObjectValue oldValue = s._unVal;
    s._type = t;
    s._unVal = w;
    __Release(oldType, oldValue);
}

void SQVM::GrowStack(SQInteger size)
{
    if (size > SQ_MAX_STACK)
    {
        // A push has no way to return failure, so this throws and leaves it to the surrounding run
        // to catch; GrowStackTo, whose callers test its result, raises a script error instead.
        throw SQOutOfMemory();
    }
    // Doubling keeps repeated pushes cheap. With 1024 slots and a request for 1025 the stack goes
    // to 2048, unless the cap is lower; a request above the double is met exactly.
    SQInteger ns = SQInteger(_stack.size()) * 2;
    if (ns < size)
        ns = size;
    if (ns > SQ_MAX_STACK)
        ns = SQ_MAX_STACK;
    _stack.resize(uint32_t(ns));
}

bool SQVM::GrowStackTo(SQInteger size)
{
    if (size > SQ_MAX_STACK)
    {
        RaiseError("stack overflow");
        return false;
    }
    GrowStack(size);
    return true;
}

void SQVM::Remove(SQInteger n)
{
    // A positive index counts from 1 at the frame's base and a negative one from the top. With
    // base 10 and top 15, index 2 is slot 11 and index -1 is slot 14.
    n = (n >= 0) ? n + _stackbase - 1 : _top + n;
    for (SQInteger i = n; i < _top - 1; i++)
        _stack[uint32_t(i)] = _stack[uint32_t(i + 1)];
    // After the values above have moved down, the last slot still holds a second reference to the
    // top value; it is dropped here.
    _stack[uint32_t(_top - 1)].Null();
    _top--;
}

// Inline: it is most of the cost of starting a call.
SQ_INLINE bool SQVM::EnterFrame(SQInteger newbase, SQInteger newtop, bool tailcall)
{
    (void)tailcall;
    if (SQInteger(_callsstack.size()) >= SQ_MAX_CALLS)
    {
        RaiseError("stack overflow");
        return false;
    }
    // Depth and stack space are both checked before the frame exists, so a refusal leaves base,
    // top and call stack as they were. Sixteen slots beyond the new top are secured as well.
    if (!EnsureStack(newtop + 16))
        return false;
    // Growing may move the array of frames, so a CallInfo reference taken before a call must not
    // be used after it. ci itself is set anew from the slot just filled.
    if (_callsstack._size == _callsstack._allocated)
        _callsstack.reserve(_callsstack._allocated ? _callsstack._allocated * 2 : 16);
    CallInfo& n = *new (&_callsstack._vals[_callsstack._size++]) CallInfo;
    ci = &n;
    n._ip = nullptr;
    n._proto = nullptr;
    // The caller's top and base are kept in the callee's frame, and LeaveFrame restores both from
    // there.
    n._prevtop = _top;
    n._stackbase = _stackbase; // the caller's base, restored on leave
    n._target = -1;
    n._nargs = 0;
    n._vargsbase = SQInteger(_vargsstack.size());
    n._vargs = 0;
    n._etraps = SQInteger(_etraps.size());
    n._root = false;
    n._generator = false;
    _stackbase = newbase;
    _top = newtop;
    return true;
}

void SQVM::LeaveFrame()
{
    CallInfo& c = _callsstack.top();
    // The extent of the frame is noted first, because _stackbase and _top go back to the caller's
    // values before the slots are cleared.
    SQInteger from = _stackbase;
    SQInteger to = _top;
    _stackbase = c._stackbase;
    _top = c._prevtop;
    while (SQInteger(_vargsstack.size()) > c._vargsbase)
        _vargsstack.pop_back();
    while (SQInteger(_etraps.size()) > c._etraps)
        _etraps.pop_back();
    _callsstack.pop_back();
    ci = _callsstack.size() ? &_callsstack.top() : nullptr;
    // Clearing comes last: releasing a value can run a release hook, and by now the machine
    // already stands in the caller's frame with its call stack in order.
    for (SQInteger i = from; i < to; i++)
    {
        SQObjectPtr& s = _stack[uint32_t(i)];
        if (s._type != OT_NULL)
            s.Null();
    }
}

// ---------------------------------------------------------------------------
// Errors.
void SQVM::RaiseError(const SQChar* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // Text beyond 511 characters is cut off, not refused. Messages that quote script text limit it
    // themselves, as the %.200s in RaiseMissingIndex does.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    _lasterror = SQObjectPtr(SQString::Create(_ss, buf));
    // Marks the error as new, so that ReportError will offer it to the handler even if an earlier
    // one was already reported.
    _errorhandled = false;
}

void SQVM::RaiseOutOfMemory()
{
    _lasterror = _ss->_outofmemory;
    _errorhandled = false;
}

void SQVM::RaiseError(const SQObjectPtr& desc)
{
    _lasterror = desc;
    _errorhandled = false;
}

// Hands the current error to the error handler once, when no script trap of
// this thread is going to catch it.
void SQVM::ReportError(bool raiseerror)
{
    if (!raiseerror || _inerrorhandler || _errorhandled)
        return;
    // a trap will catch it, unless the host's stop hook raised it
    if (!_ss->_notifyallexceptions && _etraps.size() != 0 && !_ss->_stopping)
        return;
    // Set before the handler runs and left set, so the same error passing up through several
    // nested runs is reported once. The next RaiseError clears it.
    _errorhandled = true;
    // The handler may raise and lose errors of its own, so the original is kept and put back for
    // the code that is still unwinding.
    SQObjectPtr e = _lasterror;
    CallErrorHandler(e);
    _lasterror = e;
}

SQString* SQVM::IndexText(const SQObject& o)
{
    switch (o._type)
    {
    case OT_STRING:
        return o._unVal.pString;
    case OT_INTEGER:
    case OT_FLOAT:
        return sq_tostringobj(_ss, o);
    default:
        return SQString::Create(_ss, GetTypeName(o));
    }
}

void SQVM::RaiseMissingIndex(const SQObject& o)
{
    SQObjectPtr s(IndexText(o));
    RaiseError("the index '%.200s' does not exist", _string(s)->_val);
}

void SQVM::RaiseCompareError(const SQObject& o1, const SQObject& o2)
{
    RaiseError("comparison between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
}

void SQVM::RaiseParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type)
{
    char expected[256] = {0};
    size_t len = 0;
    for (SQInteger i = 0; i < 24; i++)
    {
        SQInteger mask = SQInteger(1) << i;
        if (typemask & mask)
        {
            const char* n = RawTypeName(SQObjectType(mask));
            if (!n)
                continue;
            // Both kinds of closure are called "function", so the native one is skipped when the
            // script one is listed too; the word would otherwise appear twice.
            if (mask == _RT_NATIVECLOSURE && (typemask & _RT_CLOSURE))
                continue;
            // snprintf returns the length it wanted to write, so len can run past the buffer. The
            // test below then ends the loop before `sizeof expected - len` could wrap round to a
            // huge size.
            len += size_t(std::snprintf(expected + len, sizeof expected - len, "%s%s", len ? "|" : "", n));
            if (len >= sizeof expected)
                break;
        }
    }
    RaiseError("parameter %d has an invalid type '%s' ; expected: '%s'", nparam,
               RawTypeName(SQObjectType(type)), expected);
}

void SQVM::CallErrorHandler(SQObjectPtr& error)
{
    if (_inerrorhandler)
        return;
    if (_type(_errorhandler) != OT_CLOSURE && _type(_errorhandler) != OT_NATIVECLOSURE)
        return;
    // While this is set, an error inside the handler is not handed to the handler again, which
    // could go on without end.
    _inerrorhandler = true;
    SQObjectPtr out;
    // A copy, because the handler may install another one while it runs and so drop the machine's
    // reference to itself.
    SQObjectPtr h = _errorhandler;
    SQObjectPtr e = error;
    SQInteger top = _top;
    try
    {
        Push(_roottable);
        Push(e);
        Call(h, 2, _top - 2, out, false);
    }
    catch (SQOutOfMemory&)
    {
        // the report is lost; the error itself still unwinds
    }
    // Call leaves its arguments on the stack, and a throw may have come after just one push, so
    // the depth noted above decides how much to pop.
    while (_top > top)
        Pop();
    _inerrorhandler = false;
}

// ---------------------------------------------------------------------------
// Calls.
SQ_INLINE bool SQVM::StartCallInline(SQClosure* closure, SQInteger target, SQInteger nargs,
                                     SQInteger stackbase, bool tailcall)
{
    SQFunctionProto* f = closure->Proto();
    // Counts `this` as well. A function with two declared parameters, one of them with a default,
    // has paramssize 3 and takes 2 or 3 arguments. If it also takes variable arguments and gets 5,
    // then nvargs is 2 and passed is 3.
    SQInteger paramssize = SQInteger(f->_parameters.size()) + 1;
    SQInteger nvargs = 0;
    SQInteger passed = nargs;
    if (nargs != paramssize)
    {
        if (f->_varparams && nargs >= paramssize)
        {
            nvargs = nargs - paramssize;
            passed = paramssize;
        }
        else if (nargs < paramssize && nargs >= paramssize - f->_ndefaultparams)
        {
            // the left-out parameters get their default values in the prologue
            if (!EnsureStack(stackbase + paramssize))
                return false;
            // The registers may still hold old values, so they are nulled here. _nargs keeps the
            // number really passed, which tells the prologue where the defaults begin.
            for (SQInteger k = nargs; k < paramssize; k++)
                _stack[uint32_t(stackbase + k)].Null();
        }
        else
        {
            RaiseError("wrong number of parameters");
            return false;
        }
    }
    // A bound environment takes the place of the caller's `this`. It is held weakly, so once its
    // object is gone the `this` that was passed is used.
    if (_type(closure->_env) == OT_WEAKREF && _type(_weakref(closure->_env)->_obj) != OT_NULL)
        _stack[uint32_t(stackbase)] = _weakref(closure->_env)->_obj;
    SQInteger vbase = SQInteger(_vargsstack.size());
    for (SQInteger i = 0; i < nvargs; i++)
    {
        // Extra arguments move to a stack of their own, because the registers after the parameters
        // are needed for outer values and locals.
        _vargsstack.push_back(_stack[uint32_t(stackbase + paramssize + i)]);
        _stack[uint32_t(stackbase + paramssize + i)].Null();
    }
    SQInteger newtop = stackbase + f->_stacksize;
    if (!EnterFrame(stackbase, newtop, tailcall))
    {
        // No frame was entered, so LeaveFrame will not drop the extra arguments pushed above; they
        // are taken off here.
        while (SQInteger(_vargsstack.size()) > vbase)
            _vargsstack.pop_back();
        return false;
    }
    ci->_closure._type = OT_CLOSURE; // the fresh frame's slot is null: no release
    ci->_closure._unVal.pClosure = closure;
    closure->_uiRef++;
    ci->_proto = f;
    ci->_ip = f->_instructions._vals;
    ci->_target = target;
    // EnterFrame ran after the extra arguments were pushed and so recorded too high a base. This
    // lowers it to the first of them, which lets LeaveFrame pop them.
    ci->_vargsbase = vbase;
    ci->_vargs = nvargs;
    ci->_nargs = passed;
    // free variables are locals after the parameters, passed in on every call
    for (SQInteger k = 0; k < closure->_noutervalues; k++)
        _stack[uint32_t(stackbase + paramssize + k)] = closure->_outervalues[k];
    return true;
}

// Out of line for the interpreter's own calls.
bool SQVM::StartCall(SQClosure* closure, SQInteger target, SQInteger nargs, SQInteger stackbase,
                     bool tailcall)
{
    return StartCallInline(closure, target, nargs, stackbase, tailcall);
}

bool SQVM::CallNative(SQNativeClosure* nclosure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& retval,
                      bool& suspend)
{
    suspend = false;
    // The count includes `this`: 3 asks for exactly three, -2 for at least two, and 0 turns the
    // check off.
    SQInteger nparamscheck = nclosure->_nparamscheck;
    if ((nparamscheck > 0 && nparamscheck != nargs) || (nparamscheck < 0 && nargs < -nparamscheck))
    {
        RaiseError("wrong number of parameters");
        return false;
    }
    uint32_t tcs = nclosure->_typecheck.size();
    for (uint32_t i = 0; i < tcs && SQInteger(i) < nargs; i++)
    {
        // A mask of -1 accepts any type. Masks beyond the arguments given are not looked at, so an
        // optional parameter is checked only when it is passed.
        SQInteger mask = nclosure->_typecheck[i];
        if (mask != -1 && !(_stack[uint32_t(stackbase + SQInteger(i))]._type & mask))
        {
            RaiseParamTypeError(SQInteger(i), mask, _stack[uint32_t(stackbase + SQInteger(i))]._type);
            return false;
        }
    }
    // Native functions count towards the nesting limit as well, since each one takes room on the
    // native stack even if it starts no interpreter run.
    if (t_nesting + 1 > SQ_MAX_NATIVE_NESTING)
    {
        RaiseError("native stack overflow");
        return false;
    }
    if (!EnterFrame(stackbase, stackbase + nargs, false))
        return false;
    // The frame holds its own reference, so the closure outlives its call even if the function
    // drops the last other one.
    ci->_closure = SQObjectPtr(nclosure);
    if (_type(nclosure->_env) == OT_WEAKREF && _type(_weakref(nclosure->_env)->_obj) != OT_NULL)
        _stack[uint32_t(stackbase)] = _weakref(nclosure->_env)->_obj;
    // Outer values are pushed after the arguments, so the function finds them at the top of its
    // frame and not before its parameters.
    for (SQInteger i = 0; i < nclosure->_noutervalues; i++)
        Push(nclosure->_outervalues[i]);
    // Cleared before the call, so that only a request made by this function suspends the thread
    // afterwards.
    _suspendrequest = false;
    t_nesting++;
    _ss->_activeruns++;
    SQInteger ret = nclosure->_function(this);
    t_nesting--;
    if (--_ss->_activeruns == 0)
        _ss->_stopping = false;
    // The flag is compared before the sign is tested, so that a suspension cannot be taken for an
    // error.
    if (ret == SQ_SUSPEND_FLAG)
    {
        suspend = true;
        if (_top > _stackbase + 1)
            retval = Top();
        else
            retval.Null();
        LeaveFrame();
        return true;
    }
    if (ret < 0)
    {
        LeaveFrame();
        return false;
    }
    // The result is the top value, and it has to be copied out before LeaveFrame clears the slots.
    // A function that reports a result but left its frame empty gives null.
    if (ret > 0 && _top > _stackbase)
        retval = Top();
    else
        retval.Null();
    if (_suspendrequest)
    {
        _suspendrequest = false;
        suspend = true;
    }
    LeaveFrame();
    return true;
}

bool SQVM::Call(SQObjectPtr& closure, SQInteger nparams, SQInteger stackbase, SQObjectPtr& outres,
                bool raiseerror)
{
    switch (_type(closure))
    {
    case OT_CLOSURE:
        return Execute(closure, nparams, stackbase, outres, raiseerror);
    case OT_NATIVECLOSURE:
    {
        bool suspend;
        // The copy keeps the closure alive and in place while the function runs, since the
        // variable behind the reference may be overwritten or moved by then.
        SQObjectPtr c = closure;
        if (!CallNative(_nativeclosure(c), nparams, stackbase, outres, suspend))
        {
            ReportError(raiseerror);
            return false;
        }
        return true;
    }
    case OT_CLASS:
    {
        SQObjectPtr constr, temp;
        SQObjectPtr cls = closure;
        if (!CreateClassInstance(_class(cls), outres, constr))
            return false;
        if (_type(constr) != OT_NULL)
        {
            // The new instance takes the slot of `this`. What the constructor returns goes to temp
            // and is dropped, so calling a class yields the instance in outres.
            _stack[uint32_t(stackbase)] = outres;
            return Call(constr, nparams, stackbase, temp, raiseerror);
        }
        return true;
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        SQObjectPtr mm;
        // An instance finds its metamethods through its class, a table or userdata through its
        // delegate. The operators below make the same distinction.
        bool found = _type(closure) == OT_INSTANCE
                         ? _instance(closure)->GetMetaMethod(MT_CALL, mm)
                         : static_cast<SQDelegable*>(_refcounted(closure))->GetMetaMethod(_ss, MT_CALL, mm);
        if (found)
        {
            // _call(this = object, original this, args...)
            SQObjectPtr obj = closure;
            if (!EnsureStack(_top + 1))
                return false;
            // Opens a slot at stackbase by moving the arguments up from the top down, so that none
            // is overwritten: [this, a] becomes [object, this, a], and the count goes from 2 to 3.
            for (SQInteger i = _top; i > stackbase; i--)
                _stack[uint32_t(i)] = _stack[uint32_t(i - 1)];
            _top++;
            _stack[uint32_t(stackbase)] = obj;
            bool ok = Call(mm, nparams + 1, stackbase, outres, raiseerror);
            return ok;
        }
    }
        [[fallthrough]]; // an instance without _call cannot be called
    default:
        RaiseError("attempt to call '%s'", GetTypeName(closure));
        ReportError(raiseerror);
        return false;
    }
}

// The arguments must be the top nparams values, with `this` lowest. They are popped whether or not
// the call worked, so a caller has nothing to clean up after a failure.
bool SQVM::CallMetaMethod(const SQObjectPtr& mm, SQInteger nparams, SQObjectPtr& outres)
{
    SQObjectPtr m = mm;
    bool ok = Call(m, nparams, _top - nparams, outres, true);
    Pop(nparams);
    return ok;
}

bool SQVM::CallMetaMethod0(const SQObjectPtr& mm, const SQObjectPtr& self, SQObjectPtr& outres)
{
    // self may be a register, and the push can move the stack under it, so a copy is pushed. The
    // other helpers that push operands do the same.
    SQObjectPtr s = self;
    Push(s);
    return CallMetaMethod(mm, 1, outres);
}

bool SQVM::CallMetaMethod1(const SQObjectPtr& mm, const SQObjectPtr& self, const SQObjectPtr& arg,
                           SQObjectPtr& outres)
{
    SQObjectPtr s = self, a = arg;
    Push(s);
    Push(a);
    return CallMetaMethod(mm, 2, outres);
}

// A metamethod whose error the caller ignores: it is not reported and the
// machine's last error is left as it was.
bool SQVM::CallMetaMethodQuietly(const SQObjectPtr& mm, const SQObjectPtr& self, const SQObjectPtr* arg,
                                 SQObjectPtr& outres)
{
    SQObjectPtr m = mm, s = self, a = arg ? *arg : SQObjectPtr(), lasterror = _lasterror;
    const SQInteger nparams = arg ? 2 : 1;
    Push(s);
    if (arg)
        Push(a);
    bool ok = Call(m, nparams, _top - nparams, outres, false);
    Pop(nparams);
    // An ignored error must not replace one that was set before. A stop is the exception: its
    // error stays, because the callers test _stopping and pass it on.
    if (!ok && !_ss->_stopping)
        _lasterror = lasterror;
    return ok;
}

bool SQVM::CreateClassInstance(SQClass* theclass, SQObjectPtr& inst, SQObjectPtr& constructor)
{
    inst = SQObjectPtr(theclass->CreateInstance());
    // A class without a constructor gives null, which Call takes as nothing to run: the arguments
    // are then ignored.
    if (!theclass->GetConstructor(constructor))
        constructor.Null();
    return true;
}

// ---------------------------------------------------------------------------
// Slot access. A weak reference stored in a slot reads as its target (null
// once the target is gone); only a local keeps the weak reference itself.
#define SQ_DEREF_WEAK(o)                                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (_type(o) == OT_WEAKREF)                                                                          \
            (o) = _weakref(o)->_obj;                                                                         \
    } while (0)

bool SQVM::GetBuiltinMethod(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    // GetImpl asks here only after the value's own slots and its delegates, so a table slot with
    // the name of a built-in method hides that method.
    SQTable* ddel = nullptr;
    switch (_type(self))
    {
    case OT_CLASS:
        ddel = _table(_ss->_class_default_delegate);
        break;
    case OT_TABLE:
        ddel = _table(_ss->_table_default_delegate);
        break;
    case OT_ARRAY:
        ddel = _table(_ss->_array_default_delegate);
        break;
    case OT_STRING:
        ddel = _table(_ss->_string_default_delegate);
        break;
    case OT_INSTANCE:
        ddel = _table(_ss->_instance_default_delegate);
        break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
        ddel = _table(_ss->_number_default_delegate);
        break;
    case OT_GENERATOR:
        ddel = _table(_ss->_generator_default_delegate);
        break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        ddel = _table(_ss->_closure_default_delegate);
        break;
    case OT_THREAD:
        ddel = _table(_ss->_thread_default_delegate);
        break;
    case OT_WEAKREF:
        ddel = _table(_ss->_weakref_default_delegate);
        break;
    default:
        return false;
    }
    return ddel && ddel->Get(key, dest);
}

// Lookup past the object's own slots: delegates and the _get metamethod.
// _get for a missing key. Its `throw null` means "not found": the lookup
// goes on as if there were no _get. Any other error a script's _get raises
// becomes the plain error of a missing key; a native _get's error (a host
// binding's own message) is kept.
int SQVM::CallGetMetaMethod(const SQObjectPtr& mm, const SQObjectPtr& self, const SQObjectPtr& key,
                            SQObjectPtr& dest)
{
    SQObjectPtr m = mm, s = self, k = key;
    Push(s);
    Push(k);
    // Called without reporting, because `throw null` is an ordinary answer here and must not reach
    // the error handler.
    bool ok = Call(m, 2, _top - 2, dest, false);
    Pop(2);
    if (ok)
        return GET_OK;
    // Tested before the error value, so that a stop is neither read as "not found" nor replaced by
    // the missing-index text.
    if (_ss->_stopping)
        return GET_ERROR;
    if (_type(_lasterror) == OT_NULL)
        return GET_NOTFOUND;
    // a host's _get (a native class binding) reports its own error
    if (_type(m) == OT_NATIVECLOSURE)
        return GET_ERROR;
    RaiseMissingIndex(k);
    return GET_ERROR;
}

int SQVM::GetThroughDelegate(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw)
{
    switch (_type(self))
    {
    case OT_TABLE:
    case OT_USERDATA:
    {
        SQTable* d = static_cast<SQDelegable*>(_refcounted(self))->_delegate;
        if (!d)
            return GET_NOTFOUND;
        SQObjectPtr dobj(d);
        // The recursion walks the chain of delegates. It passes false for fetchroot, so the root
        // table is tried once, by the outermost call, after the whole chain. It also tries the
        // built-in table methods on the delegate, so _get is asked only for keys that neither the
        // chain nor those methods supply.
        int r = GetImpl(dobj, key, dest, raw, false);
        if (r != GET_NOTFOUND)
            return r;
        if (raw)
            return GET_NOTFOUND;
        SQObjectPtr mm;
        if (d->Get(_ss->_metamethodnames[MT_GET], mm))
            return CallGetMetaMethod(mm, self, key, dest);
        return GET_NOTFOUND;
    }
    case OT_INSTANCE:
    {
        if (raw)
            return GET_NOTFOUND;
        SQObjectPtr mm;
        if (_instance(self)->GetMetaMethod(MT_GET, mm))
            return CallGetMetaMethod(mm, self, key, dest);
        return GET_NOTFOUND;
    }
    default:
        return GET_NOTFOUND;
    }
}

int SQVM::GetImpl(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw,
                  bool fetchroot)
{
    switch (_type(self))
    {
    case OT_TABLE:
        if (_table(self)->Get(key, dest))
            return GET_OK;
        break;
    case OT_ARRAY:
        if (sq_isnumber(key))
        {
            // A number used on an array is final: out of range is an error at once, without a look
            // at delegates or the root table. Other keys go on, which is how the array methods are
            // found.
            if (_array(self)->Get(tointeger(key), dest))
                return GET_OK;
            RaiseMissingIndex(key);
            return GET_ERROR;
        }
        break;
    case OT_INSTANCE:
        if (_instance(self)->Get(key, dest))
            return GET_OK;
        break;
    case OT_CLASS:
        if (_class(self)->Get(key, dest))
            return GET_OK;
        break;
    case OT_STRING:
        if (sq_isnumber(key))
        {
            SQInteger n = tointeger(key);
            if (n >= 0 && n < _string(self)->_len)
            {
                // A character reads as its byte value from 0 to 255; without the unsigned cast,
                // bytes above 127 could come out negative.
                dest = SQObjectPtr(SQInteger(static_cast<unsigned char>(_string(self)->_val[n])));
                return GET_OK;
            }
            RaiseMissingIndex(key);
            return GET_ERROR;
        }
        break;
    default:
        break;
    }
    int r = GetThroughDelegate(self, key, dest, raw);
    if (r != GET_NOTFOUND)
        return r;
    if (GetBuiltinMethod(self, key, dest))
        return GET_OK;
    if (fetchroot && _type(_roottable) == OT_TABLE)
    {
        // When self is the root table it was already searched above, so it is not asked a second
        // time.
        if (_rawval(_roottable) != _rawval(self) && _table(_roottable)->Get(key, dest))
            return GET_OK;
    }
    return GET_NOTFOUND;
}

bool SQVM::Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool fetchroot)
{
    int r = GetImpl(self, key, dest, raw, fetchroot);
    if (r == GET_OK)
    {
        SQ_DEREF_WEAK(dest);
        return true;
    }
    // With GET_ERROR the message is already set, perhaps a native _get's own, and must not be
    // overwritten.
    if (r == GET_NOTFOUND)
        RaiseMissingIndex(key);
    return false;
}

bool SQVM::SetThroughDelegate(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                              bool& handled)
{
    // The return value says whether to go on and handled whether the assignment is done. No _set,
    // or one that throws null, gives true with handled false; a _set that worked gives true and
    // true; any other error gives false.
    handled = false;
    SQObjectPtr mm, out;
    switch (_type(self))
    {
    case OT_TABLE:
    case OT_USERDATA:
        if (static_cast<SQDelegable*>(_refcounted(self))->GetMetaMethod(_ss, MT_SET, mm))
            break;
        return true;
    case OT_INSTANCE:
        if (_instance(self)->GetMetaMethod(MT_SET, mm))
            break;
        return true;
    default:
        return true;
    }
    // `throw null` in _set: as if there were no _set (the plain error)
    SQObjectPtr s = self, k = key, v = val;
    Push(s);
    Push(k);
    Push(v);
    bool ok = Call(mm, 3, _top - 3, out, false);
    Pop(3);
    handled = ok || _ss->_stopping || _type(_lasterror) != OT_NULL;
    return ok || !handled;
}

bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool fetchroot)
{
    switch (_type(self))
    {
    case OT_TABLE:
        // Set changes a slot that exists and fails on a missing one, so a plain assignment does
        // not create slots here; that is the work of NewSlot.
        if (_table(self)->Set(key, val))
            return true;
        // a slot the table lacks but a delegate has is assigned in that delegate
        for (SQTable* d = _table(self)->_delegate; d; d = d->_delegate)
            if (d->Set(key, val))
                return true;
        break;
    case OT_INSTANCE:
        if (_instance(self)->Set(key, val))
            return true;
        break;
    case OT_ARRAY:
        if (!sq_isnumber(key))
        {
            RaiseError("indexing %s with %s", GetTypeName(self), GetTypeName(key));
            return false;
        }
        if (!_array(self)->Set(tointeger(key), val))
        {
            RaiseMissingIndex(key);
            return false;
        }
        return true;
    case OT_CLASS:
    {
        SQObjectPtr tmp;
        if (_class(self)->Get(key, tmp))
        {
            // The lock is tested only for a member that exists. Assigning an unknown name falls
            // through to the missing-index error, locked or not.
            if (_class(self)->_locked)
            {
                RaiseError("trying to modify a class that has already been instantiated");
                return false;
            }
            return _class(self)->NewSlot(_ss, key, val, false);
        }
        break;
    }
    case OT_USERDATA:
        // Userdata has no slots of its own, so the search starts at its delegate.
        for (SQTable* d = _userdata(self)->_delegate; d; d = d->_delegate)
            if (d->Set(key, val))
                return true;
        break;
    default:
        RaiseError("trying to set '%s'", GetTypeName(self));
        return false;
    }
    bool handled;
    if (!SetThroughDelegate(self, key, val, handled))
        return false;
    if (handled)
        return true;
    if (fetchroot && _type(_roottable) == OT_TABLE && _rawval(_roottable) != _rawval(self))
    {
        if (_table(_roottable)->Set(key, val))
            return true;
    }
    RaiseMissingIndex(key);
    return false;
}

bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    if (_type(key) == OT_NULL)
    {
        RaiseError("null cannot be used as index");
        return false;
    }
    switch (_type(self))
    {
    case OT_TABLE:
    {
        bool rawcall = true;
        if (_table(self)->_delegate)
        {
            SQObjectPtr res;
            // _newslot is asked only for a key the table itself lacks. `t.x <- 1` on a table that
            // already has x overwrites the slot without calling it.
            if (!_table(self)->Get(key, res))
            {
                SQObjectPtr mm;
                if (_table(self)->GetMetaMethod(_ss, MT_NEWSLOT, mm))
                {
                    SQObjectPtr s = self, k = key, v = val, out;
                    Push(s);
                    Push(k);
                    Push(v);
                    if (!CallMetaMethod(mm, 3, out))
                        return false;
                    rawcall = false;
                }
            }
        }
        if (rawcall)
            _table(self)->NewSlot(key, val);
        return true;
    }
    case OT_INSTANCE:
    {
        // an instance gets no new members, but its class's _newslot may
        // take a missing one
        SQObjectPtr mm;
        // Members are looked up in the class, which holds the names for its instances. A name the
        // class already has does not reach _newslot and ends in the error below.
        if (!_instance(self)->_class->_members->GetPtr(key) && _instance(self)->GetMetaMethod(MT_NEWSLOT, mm))
        {
            SQObjectPtr s = self, k = key, v = val, out;
            Push(s);
            Push(k);
            Push(v);
            return CallMetaMethod(mm, 3, out);
        }
        RaiseError("class instances do not support the new slot operator");
        return false;
    }
    case OT_CLASS:
    {
        // _newmember sees only the members of the class body (NEWSLOTA):
        // a member added later is added as it is
        SQClass* c = _class(self);
        if (!c->NewSlot(_ss, key, val, bstatic))
        {
            if (c->_locked)
                RaiseError("trying to modify a class that has already been instantiated");
            else
                RaiseError("cannot add a member to this class");
            return false;
        }
        return true;
    }
    default:
        RaiseError("indexing %s with %s", GetTypeName(self), GetTypeName(key));
        return false;
    }
}

bool SQVM::DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res)
{
    switch (_type(self))
    {
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA:
    {
        SQObjectPtr t, mm;
        bool handled = false;
        // a _delslot metamethod replaces the deletion
        if (_type(self) == OT_INSTANCE)
            handled = _instance(self)->GetMetaMethod(MT_DELSLOT, mm);
        else
            handled = static_cast<SQDelegable*>(_refcounted(self))->GetMetaMethod(_ss, MT_DELSLOT, mm);
        if (handled)
            return CallMetaMethod1(mm, self, key, res);
        if (_type(self) == OT_TABLE)
        {
            if (_table(self)->Get(key, t))
            {
                // The removed value is the result of the expression, so t holds it through the
                // removal, and s does the same for the table.
                SQObjectPtr s = self;
                _table(s)->Remove(key);
                res = t;
                return true;
            }
            RaiseMissingIndex(key);
            return false;
        }
        RaiseError("cannot delete a slot from %s", GetTypeName(self));
        return false;
    }
    default:
        RaiseError("attempt to delete a slot from a %s", GetTypeName(self));
        return false;
    }
}

bool SQVM::Clone(const SQObjectPtr& self, SQObjectPtr& target)
{
    SQObjectPtr newobj;
    SQObjectPtr mm;
    switch (_type(self))
    {
    case OT_TABLE:
        newobj = SQObjectPtr(_table(self)->Clone());
        // The metamethod is looked up on the copy, which becomes `this`, with the original as the
        // argument. The target is assigned only after it has worked, so a failure leaves the old
        // value there.
        if (_table(newobj)->GetMetaMethod(_ss, MT_CLONED, mm))
        {
            SQObjectPtr out;
            if (!CallMetaMethod1(mm, newobj, self, out))
                return false;
        }
        target = newobj;
        return true;
    case OT_INSTANCE:
        newobj = SQObjectPtr(_instance(self)->Clone(_ss));
        if (_instance(newobj)->GetMetaMethod(MT_CLONED, mm))
        {
            SQObjectPtr out;
            if (!CallMetaMethod1(mm, newobj, self, out))
                return false;
        }
        target = newobj;
        return true;
    case OT_ARRAY:
        target = SQObjectPtr(_array(self)->Clone());
        return true;
    default:
        RaiseError("cloning a %s", GetTypeName(self));
        return false;
    }
}

// ---------------------------------------------------------------------------
// Operators.
bool SQVM::OperatorMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest)
{
    SQMetaMethod mm;
    switch (op)
    {
    case '+':
        mm = MT_ADD;
        break;
    case '-':
        mm = MT_SUB;
        break;
    case '/':
        mm = MT_DIV;
        break;
    case '*':
        mm = MT_MUL;
        break;
    // Operators arrive as characters, and '%' is the one left for this branch.
    default:
        mm = MT_MODULO;
        break;
    }
    SQObjectPtr closure;
    bool found = false;
    // Only the left operand is asked for a metamethod. `v * 2` with an instance v can find _mul,
    // while `2 * v` goes to the error below.
    if (_type(o1) == OT_INSTANCE)
        found = _instance(o1)->GetMetaMethod(mm, closure);
    else if (_type(o1) == OT_TABLE || _type(o1) == OT_USERDATA)
        found = static_cast<SQDelegable*>(_refcounted(o1))->GetMetaMethod(_ss, mm, closure);
    if (found)
        return CallMetaMethod1(closure, o1, o2, dest);
    RaiseError("arith op %c on between '%s' and '%s'", int(op), GetTypeName(o1), GetTypeName(o2));
    return false;
}

bool SQVM::ArithOp(SQInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    if (_type(o1) == OT_INTEGER && _type(o2) == OT_INTEGER)
    {
        // Sums, differences and products are taken unsigned, where overflow wraps; signed overflow
        // is undefined in C++. 2147483647 + 1 gives -2147483648.
        uint32_t a = uint32_t(_integer(o1)), b = uint32_t(_integer(o2));
        SQInteger ia = _integer(o1), ib = _integer(o2);
        switch (op)
        {
        case '+':
            trg = SQInteger(a + b);
            return true;
        case '-':
            trg = SQInteger(a - b);
            return true;
        case '*':
            trg = SQInteger(a * b);
            return true;
        case '/':
            if (ib == 0)
            {
                RaiseError("division by zero");
                return false;
            }
            // -2147483648 / -1 does not fit in 32 bits and traps on common processors. The
            // unsigned negation wraps instead and gives -2147483648 again; for other values it is
            // the plain quotient.
            if (ib == -1)
            {
                trg = SQInteger(0u - a);
                return true;
            }
            // Integer division drops the fraction towards zero: 7 / 2 is 3 and -7 / 2 is -3.
            trg = SQInteger(ia / ib);
            return true;
        case '%':
            if (ib == 0)
            {
                RaiseError("modulo by zero");
                return false;
            }
            if (ib == -1)
            {
                // The remainder by -1 is zero for every integer, and computing it with % would
                // meet the same overflow as the division.
                trg = SQInteger(0);
                return true;
            }
            // The sign follows the left operand, so -7 % 3 is -1.
            trg = SQInteger(ia % ib);
            return true;
        }
    }
    // One float is enough to bring both operands here, so 7 / 2.0 is 3.5. A zero divisor raises no
    // error on this path, unlike with integers.
    if (sq_isnumber(o1) && sq_isnumber(o2))
    {
        SQFloat a = tofloat(o1), b = tofloat(o2);
        switch (op)
        {
        case '+':
            trg = SQFloat(a + b);
            return true;
        case '-':
            trg = SQFloat(a - b);
            return true;
        case '*':
            trg = SQFloat(a * b);
            return true;
        case '/':
            trg = SQFloat(a / b);
            return true;
        case '%':
            trg = SQFloat(std::fmod(a, b));
            return true;
        }
    }
    // Tested before metamethods, so adding a string to an instance joins texts even if the
    // instance has _add.
    if (op == '+' && (_type(o1) == OT_STRING || _type(o2) == OT_STRING))
    {
        return StringCat(o1, o2, trg);
    }
    SQObjectPtr a = o1, b = o2, out;
    if (!OperatorMetaMethod(op, a, b, out))
        return false;
    trg = out;
    return true;
}

bool SQVM::BitwiseOp(SQInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    // Floats are refused and not converted, and no metamethod is looked up for these operators.
    if (_type(o1) != OT_INTEGER || _type(o2) != OT_INTEGER)
    {
        RaiseError("bitwise op between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
        return false;
    }
    uint32_t a = uint32_t(_integer(o1)), b = uint32_t(_integer(o2));
    switch (op)
    {
    case BW_AND:
        trg = SQInteger(a & b);
        break;
    case BW_OR:
        trg = SQInteger(a | b);
        break;
    case BW_XOR:
        trg = SQInteger(a ^ b);
        break;
    case BW_SHIFTL:
        // Shifting by 32 or more is undefined in C++, so just the low five bits count: 1 << 33
        // shifts by 1 and gives 2.
        trg = SQInteger(a << (b & 31));
        break;
    case BW_SHIFTR:
        // The signed value keeps its sign, so -8 >> 1 is -4. The unsigned shift below fills with
        // zeros, and -8 becomes 2147483644.
        trg = SQInteger(_integer(o1) >> (b & 31));
        break;
    case BW_USHIFTR:
        trg = SQInteger(a >> (b & 31));
        break;
    default:
        RaiseError("invalid bitwise operator");
        return false;
    }
    return true;
}

bool SQVM::NegOp(SQObjectPtr& trg, const SQObjectPtr& o)
{
    switch (_type(o))
    {
    case OT_INTEGER:
        // Negated unsigned so that -2147483648, which has no positive counterpart, wraps to
        // itself.
        trg = SQInteger(0u - uint32_t(_integer(o)));
        return true;
    case OT_FLOAT:
        trg = SQFloat(-_float(o));
        return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        SQObjectPtr mm;
        bool found = _type(o) == OT_INSTANCE
                         ? _instance(o)->GetMetaMethod(MT_UNM, mm)
                         : static_cast<SQDelegable*>(_refcounted(o))->GetMetaMethod(_ss, MT_UNM, mm);
        if (found)
        {
            SQObjectPtr out;
            if (!CallMetaMethod0(mm, o, out))
                return false;
            trg = out;
            return true;
        }
        break;
    }
    default:
        break;
    }
    RaiseError("attempt to negate a %s", GetTypeName(o));
    return false;
}

// The order of two values that are neither both numbers nor both strings:
// null comes first; two values of one type (tables, arrays, instances,
// closures...) order by identity, bools by value; values of different types
// by type. Only a number with a string cannot be ordered.
static bool IdentityOrder(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res)
{
    if ((sq_isnumber(o1) && _type(o2) == OT_STRING) || (_type(o1) == OT_STRING && sq_isnumber(o2)))
        return false;
    // Yields -1, 0 or 1. Used on addresses it gives an order that holds while both objects live
    // but may differ from one program run to the next.
    auto order = [](uintptr_t a, uintptr_t b) { return SQInteger(a < b ? -1 : (a > b ? 1 : 0)); };
    if (_type(o1) != _type(o2))
    {
        if (_type(o1) == OT_NULL || _type(o2) == OT_NULL)
            res = _type(o1) == OT_NULL ? -1 : 1;
        else
            res = order(uintptr_t(_type(o1) & 0xFFFFFF), uintptr_t(_type(o2) & 0xFFFFFF));
    }
    else if (_type(o1) == OT_BOOL)
        res = order(_integer(o1) != 0, _integer(o2) != 0);
    else if (_type(o1) == OT_NULL)
        res = 0;
    else
        res =
            order(reinterpret_cast<uintptr_t>(_refcounted(o1)), reinterpret_cast<uintptr_t>(_refcounted(o2)));
    return true;
}

bool SQVM::ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res)
{
    if (_type(o1) == _type(o2))
    {
        switch (_type(o1))
        {
        case OT_INTEGER:
            res = _integer(o1) < _integer(o2) ? -1 : (_integer(o1) > _integer(o2) ? 1 : 0);
            return true;
        case OT_FLOAT:
            // A NaN is neither less nor greater, so it gets order 0, and then <= and >= hold where
            // < and > do not.
            res = _float(o1) < _float(o2) ? -1 : (_float(o1) > _float(o2) ? 1 : 0);
            return true;
        case OT_STRING:
        {
            SQString* a = _string(o1);
            SQString* b = _string(o2);
            SQInteger n = a->_len < b->_len ? a->_len : b->_len;
            // The shared length decides first and a tie goes to the shorter string, so "ab" comes
            // before "abc". Bytes are compared as unsigned values, without regard to language.
            int c = std::memcmp(a->_val, b->_val, size_t(n));
            if (c == 0)
                c = a->_len < b->_len ? -1 : (a->_len > b->_len ? 1 : 0);
            res = c < 0 ? -1 : (c > 0 ? 1 : 0);
            return true;
        }
        case OT_TABLE:
        case OT_USERDATA:
        case OT_INSTANCE:
        {
            SQObjectPtr mm;
            bool found = _type(o1) == OT_INSTANCE
                             ? _instance(o1)->GetMetaMethod(MT_CMP, mm)
                             : static_cast<SQDelegable*>(_refcounted(o1))->GetMetaMethod(_ss, MT_CMP, mm);
            if (found)
            {
                // an error inside _cmp leaves the plain order
                SQObjectPtr out;
                if (!CallMetaMethodQuietly(mm, o1, &o2, out))
                    return !_ss->_stopping && IdentityOrder(o1, o2, res);
                if (_type(out) != OT_INTEGER)
                {
                    RaiseError("_cmp must return an integer");
                    return false;
                }
                // Taken as returned, not reduced to -1, 0 or 1; CmpOp only compares it with zero.
                res = _integer(out);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    else if (sq_isnumber(o1) && sq_isnumber(o2))
    {
        // Both go through SQFloat, so a large integer may be rounded first: with a 32-bit float,
        // 16777217 and 16777216.0 compare as equal.
        SQFloat a = tofloat(o1), b = tofloat(o2);
        res = a < b ? -1 : (a > b ? 1 : 0);
        return true;
    }
    if (IdentityOrder(o1, o2, res))
        return true;
    RaiseCompareError(o1, o2);
    return false;
}

// Whether a op b holds for one of the four ordering comparisons; the
// interpreter's integer fast paths and the general comparison share it.
static inline bool OrderHolds(SQInteger op, SQInteger a, SQInteger b)
{
    switch (op)
    {
    case CMP_G:
        return a > b;
    case CMP_GE:
        return a >= b;
    case CMP_L:
        return a < b;
    default:
        return a <= b;
    }
}

bool SQVM::CmpOp(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& res)
{
    SQInteger r;
    if (!ObjCmp(o1, o2, r))
        return false;
    // The three-way result stands in for the first operand and 0 for the second: 2 < 5 gives -1,
    // and -1 < 0 holds.
    res.SetBool(OrderHolds(op, r, 0));
    return true;
}

bool SQVM::IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    // No _cmp is called here, so two different instances for which _cmp returns 0 are ordered as
    // equal and are still not ==.
    if (_type(o1) == _type(o2))
        return sq_rawequal(o1, o2);
    // Numbers of different types compare by value, so 1 == 1.0 holds, while 1 == "1" falls through
    // to false.
    if (sq_isnumber(o1) && sq_isnumber(o2))
        return tofloat(o1) == tofloat(o2);
    return false;
}

bool SQVM::ToString(const SQObjectPtr& o, SQObjectPtr& res)
{
    switch (_type(o))
    {
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {
        SQObjectPtr mm;
        bool found = _type(o) == OT_INSTANCE
                         ? _instance(o)->GetMetaMethod(MT_TOSTRING, mm)
                         : static_cast<SQDelegable*>(_refcounted(o))->GetMetaMethod(_ss, MT_TOSTRING, mm);
        if (found)
        {
            // an error inside _tostring leaves the plain text
            SQObjectPtr out;
            if (CallMetaMethodQuietly(mm, o, nullptr, out))
            {
                // A wrong result type is a real error, unlike an error inside the metamethod,
                // which just leads to the plain text.
                if (_type(out) != OT_STRING)
                {
                    RaiseError("_tostring must return a string");
                    return false;
                }
                res = out;
                return true;
            }
            // After a stop the plain text must not stand in for the result: the false return is
            // what carries the stop outwards.
            if (_ss->_stopping)
                return false;
        }
        break;
    }
    default:
        break;
    }
    res = SQObjectPtr(sq_tostringobj(_ss, o));
    return true;
}

bool SQVM::StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest)
{
    SQObjectPtr a, b;
    if (!ToString(str, a) || !ToString(obj, b))
        return false;
    SQInteger l = _string(a)->_len, ol = _string(b)->_len;
    // The unsigned sum shows an overflow as a negative number, and the second test caps the result
    // at 268435456 characters. Either is treated as a refused block, which GuardedLoop turns into
    // a script error.
    if (SQInteger(uint32_t(l) + uint32_t(ol)) < 0 || l + ol > (1 << 28))
        throw SQOutOfMemory();
    // The pad is taken only after both ToString calls, because those may run scripts that use the
    // same pad.
    SQChar* s = _ss->GetScratchPad(l + ol + 1);
    std::memcpy(s, _string(a)->_val, size_t(l));
    std::memcpy(s + l, _string(b)->_val, size_t(ol));
    dest = SQObjectPtr(SQString::Create(_ss, s, l + ol));
    return true;
}

bool SQVM::TypeOf(const SQObjectPtr& obj, SQObjectPtr& dest)
{
    SQObjectPtr mm;
    bool found = false;
    if (_type(obj) == OT_INSTANCE)
        found = _instance(obj)->GetMetaMethod(MT_TYPEOF, mm);
    else if (_type(obj) == OT_TABLE || _type(obj) == OT_USERDATA)
        found = static_cast<SQDelegable*>(_refcounted(obj))->GetMetaMethod(_ss, MT_TYPEOF, mm);
    // What _typeof returns is passed on without a check, so it need not be a string.
    if (found)
        return CallMetaMethod0(mm, obj, dest);
    dest = SQObjectPtr(SQString::Create(_ss, GetTypeName(obj)));
    return true;
}

bool SQVM::DoClass(SQObjectPtr& target, const SQObjectPtr* base, const SQObjectPtr* attrs)
{
    SQClass* baseclass = nullptr;
    if (base)
    {
        if (_type(*base) != OT_CLASS)
        {
            RaiseError("trying to inherit from a %s", GetTypeName(*base));
            return false;
        }
        baseclass = _class(*base);
    }
    SQObjectPtr cls(SQClass::Create(_ss, baseclass));
    if (attrs)
        _class(cls)->_attributes = *attrs;
    if (baseclass && _type(baseclass->_metamethods[MT_INHERITED]) != OT_NULL)
    {
        SQObjectPtr mm = baseclass->_metamethods[MT_INHERITED];
        SQObjectPtr out;
        // The new class is `this` and the attributes are the argument, with null when there are
        // none. target is set only after this has worked, so a failing _inherited leaves no class
        // behind there.
        Push(cls);
        Push(attrs ? *attrs : SQObjectPtr());
        if (!CallMetaMethod(mm, 2, out))
            return false;
    }
    target = cls;
    return true;
}

// ---------------------------------------------------------------------------
// The interpreter.
namespace
{
enum LoopResult
{
    LR_DONE,
    // The error value is in _lasterror, and the frames are still in place for Recover to unwind.
    LR_ERROR,
    // Run counts this as success; CallScriptFromHost tells it from a finished call by _suspended.
    LR_SUSPENDED
};
}

// Calling a generator function makes a generator: the arguments are copied
// into it and nothing runs yet.
bool SQVM::StartGenerator(SQClosure* cl, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                          bool raiseerror)
{
    SQFunctionProto* f = cl->Proto();
    SQInteger paramssize = SQInteger(f->_parameters.size()) + 1;
    // The same rule as in StartCallInline, repeated because a generator call does not pass through
    // it: no frame is entered here, so a wrong count has to be caught now.
    if (nargs < paramssize - f->_ndefaultparams || (nargs > paramssize && !f->_varparams))
    {
        RaiseError("wrong number of parameters");
        ReportError(raiseerror);
        return false;
    }
    SQGenerator* g = SQGenerator::Create(_ss, cl);
    SQObjectPtr gen(g);
    // Sized for all registers of the function, not just the arguments, since Resume copies this
    // area over the new frame.
    g->_stack.resize(uint32_t(f->_stacksize));
    for (SQInteger k = 0; k < paramssize && k < nargs; k++)
        g->_stack[uint32_t(k)] = _stack[uint32_t(stackbase + k)];
    // Capped at the declared parameters with `this`; arguments beyond them go to _vargs. With
    // paramssize 2 and 4 arguments, _nargs is 2 and two values follow there.
    g->_nargs = nargs < paramssize ? nargs : paramssize;
    for (SQInteger k = paramssize; k < nargs; k++)
        g->_vargs.push_back(_stack[uint32_t(stackbase + k)]);
    for (SQInteger k = 0; k < cl->_noutervalues; k++)
        g->_stack[uint32_t(paramssize + k)] = cl->_outervalues[k];
    // Starts at the first instruction, so the first resume runs the function from its beginning,
    // the prologue for left-out parameters included.
    g->_ip = f->_instructions._vals;
    outres = gen;
    return true;
}

// Runs the interpreter from the frame set up by Execute until the run's
// root frame returns, unwinding errors to this run's traps.
SQ_INLINE bool SQVM::Run(SQObjectPtr& outres, SQInteger rootdepth, bool raiseerror)
{
    const int r = GuardedLoop(outres, rootdepth);
    if (__builtin_expect(r == LR_DONE || r == LR_SUSPENDED, 1))
        return true;
    return Recover(outres, rootdepth, raiseerror);
}

// Loop, with a refused block turned into the machine's error.
SQ_INLINE int SQVM::GuardedLoop(SQObjectPtr& outres, SQInteger rootdepth)
{
    try
    {
        return Loop(outres, rootdepth);
    }
    catch (SQOutOfMemory&)
    {
        // The frames that were active at the throw are still on the call stack, so Recover can
        // unwind this error like any other.
        RaiseOutOfMemory();
        return LR_ERROR;
    }
}

// An error left Loop: report it, then unwind to the innermost trap of this
// run and go on there, or unwind the whole run.
bool SQVM::Recover(SQObjectPtr& outres, SQInteger rootdepth, bool raiseerror)
{
    for (;;)
    {
        // Reported before anything is unwound, so that the handler still finds the frames in which
        // the error arose. It runs again for an error raised by the catch code.
        ReportError(raiseerror);
        // a stop passes every trap
        if (_ss->_stopping || !(_etraps.size() > 0 && _etraps.top()._callsdepth > rootdepth))
            break;
        // A trap belongs to this run only if its depth is above rootdepth. With rootdepth 2, a
        // trap at depth 2 lies in the frame that made the native call, so this run fails and the
        // error travels out to it. The copy is needed because the trap is popped before its fields
        // are used.
        SQTrap trap = _etraps.top();
        while (SQInteger(_callsstack.size()) > trap._callsdepth)
        {
            // Has to come before LeaveFrame, since it reads the generator from the frame that is
            // about to go.
            MarkGeneratorDead();
            LeaveFrame();
        }
        _etraps.pop_back();
        // The trap's own frame is current again; it goes on at the catch code, with the error in
        // the register meant for it.
        ci->_ip = trap._ip;
        _stack[uint32_t(_stackbase + trap._catchreg)] = _lasterror;
        const int r = GuardedLoop(outres, rootdepth);
        if (r == LR_DONE || r == LR_SUSPENDED)
            return true;
    }
    while (SQInteger(_callsstack.size()) > rootdepth)
    {
        MarkGeneratorDead();
        LeaveFrame();
    }
    return false;
}

// The host's call of a script function that is not a generator function,
// found below its params arguments on top of the stack: Execute's call and
// sq_call's handling of the result in one frame, since the host's call is
// the hot path of a game calling its scripts.
SQRESULT SQVM::CallScriptFromHost(SQClosure* cl, SQInteger params, bool retval, bool raiseerror)
{
    if (RunRefused(this, raiseerror))
    {
        Pop(params);
        return SQ_ERROR;
    }
    // Index of the first argument, which is `this`. The closure lies just below and stays on the
    // host's stack.
    const SQInteger base = _top - params;
    SQObjectPtr result;
    bool ok;
    {
        // The inner block ends the nesting before the result is placed, so a stop is over by then
        // if this was the outermost run.
        RunNesting nest(this);
        const SQInteger rootdepth = SQInteger(_callsstack.size());
        bool started;
        try
        {
            // the frame takes its own reference to the closure; until then
            // the host's slot below the arguments holds it
            started = StartCallInline(cl, -1, params, base, false);
        }
        catch (SQOutOfMemory&)
        {
            RaiseOutOfMemory();
            started = false;
        }
        if (started)
        {
            // Marks the frame whose return ends this run, as opposed to the frames of functions it
            // calls.
            ci->_root = true;
            ok = Run(result, rootdepth, raiseerror);
        }
        else
        {
            ReportError(raiseerror);
            ok = false;
        }
    }
    if (!ok)
    {
        Pop(params);
        return SQ_ERROR;
    }
    // a call that suspended the thread keeps its frame on the stack until it
    // is woken up
    if (_suspended)
        return SQ_OK;
    // Leaving the frame (a return, a tail call on the way) cleared every slot
    // from the arguments up: the first of them takes the result as it is,
    // reference and all.
    if (retval)
        _stack[uint32_t(base)].Take(result);
    // Drops the arguments by moving the top. With base 20 and 3 arguments the top goes from 23 to
    // 21 with a result and to 20 without one.
    _top = retval ? base + 1 : base;
    return SQ_OK;
}

bool SQVM::Execute(SQObjectPtr& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                   bool raiseerror, ExecutionType et)
{
    if (RunRefused(this, raiseerror))
        return false;
    RunNesting nest(this);

    // The number of frames before this run. Frames and traps above it belong to the run, and
    // Recover does not touch those below.
    SQInteger rootdepth = SQInteger(_callsstack.size());
    try
    {
        switch (et)
        {
        case ET_CALL:
        {
            // the callee's reference is held by the new frame (or generator)
            // before anything can run; until then the caller's holds it
            SQClosure* cl = _closure(closure);
            // No frame was entered for a generator function, so this returns without a trip
            // through the interpreter.
            if (__builtin_expect(cl->Proto()->_bgenerator, 0))
                return StartGenerator(cl, nargs, stackbase, outres, raiseerror);
            if (!StartCallInline(cl, -1, nargs, stackbase, false))
            {
                ReportError(raiseerror);
                return false;
            }
            ci->_root = true;
            break;
        }
        case ET_RESUME_GENERATOR:
        {
            SQObjectPtr clo = closure; // resuming may move the stack the caller's value is on
            if (!_generator(clo)->Resume(this, -1))
            {
                ReportError(raiseerror);
                return false;
            }
            ci->_root = true;
            // Ties the frame to its generator: MarkGeneratorDead finds it here when an error
            // leaves the frame, and Mark keeps it alive while it runs.
            ci->_gen = clo;
            break;
        }
        case ET_RESUME_VM:
            // A woken thread goes on with the frames it had, so the depth of zero makes all of
            // them, and their traps, part of this run. The saved root mark goes back to the frame
            // that was suspended.
            rootdepth = 0;
            _suspended = 0;
            ci->_root = _suspended_root;
            break;
        }
    }
    catch (SQOutOfMemory&)
    {
        RaiseOutOfMemory();
        ReportError(raiseerror);
        return false;
    }
    return Run(outres, rootdepth, raiseerror);
}

bool SQVM::CallDebugHook(SQInteger type, SQFunctionProto* f, SQInteger line)
{
    if (!Hooked())
        return true;
    struct InHook
    {
        SQVM* v;
        explicit InHook(SQVM* vm) : v(vm) { v->_inhook = true; }
        // A destructor clears the flag on every way out, an exception from the hook's call
        // included.
        ~InHook() { v->_inhook = false; }
    } guard(this);
    // Copied because the hook may remove or replace itself while it runs.
    SQObjectPtr hook = _ss->_debughook;
    SQObjectPtr out;
    SQInteger top = _top;
    // hook(event, source, line, function name); `this` is the root table
    Push(_roottable);
    Push(SQObjectPtr(type));
    Push(f->_sourcename);
    Push(SQObjectPtr(line));
    Push(f->_name);
    bool ok = Call(hook, 5, top, out, false);
    while (_top > top)
        Pop();
    return ok;
}

// Called before each instruction while a hook is set.
bool SQVM::DebugHookStep(const SQInstruction* at, SQInteger op)
{
    SQFunctionProto* f = ci->_proto;
    SQInteger pc = SQInteger(at - f->_instructions._vals);
    // Index 0 stands for the entry into the function, so the call event comes before the first
    // line event.
    if (pc == 0 && !CallDebugHook('c', f, f->GetLine(at)))
        return false;
    // a line event where the code of a line starts, a line that is only a
    // return included
    const sqvector<SQLineInfo>& li = f->_lineinfos;
    // Binary search for the first line entry at or after pc. With entries at 0, 4 and 9, pc 4 ends
    // at entry 1 and matches, so the line event is sent; pc 5 ends at entry 2, whose 9 does not
    // match, and nothing is sent. The search needs the entries sorted by instruction.
    uint32_t lo = 0, hi = li.size();
    while (lo < hi)
    {
        uint32_t mid = (lo + hi) / 2;
        if (li[mid]._op < pc)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < li.size() && li[lo]._op == pc && !CallDebugHook('l', f, li[lo]._line))
        return false;
    if (op == _OP_RETURN)
        return CallDebugHook('r', f, f->GetLine(at));
    return true;
}

bool SQVM::Checkpoint()
{
    // A negative budget means no limit and is not counted down. A budget of 2 lets two checkpoints
    // pass and fails the third; that test leaves -1 behind, so the zero is put back, or the limit
    // would be gone.
    if (_ss->_instructionbudget >= 0 && _ss->_instructionbudget-- == 0)
    {
        _ss->_instructionbudget = 0;
        RaiseError("instruction budget exhausted");
        return false;
    }
    // A stop under way is raised again at each checkpoint, so code that still runs in an outer
    // call cannot carry on past it.
    if (_ss->_stopping)
    {
        RaiseError(_ss->_stoperror);
        return false;
    }
    if (!_ss->_stophook || _ss->_instophook)
        return true;
    const SQInteger top = _top;
    // Keeps the hook from being entered again by scripts that it runs itself.
    _ss->_instophook = true;
    const SQRESULT r = _ss->_stophook(this);
    _ss->_instophook = false;
    if (_top > top)
        Pop(_top - top);
    if (SQ_SUCCEEDED(r))
        return true;
    _ss->_stopping = true;
    // The hook's own error is kept as the stop's value, so each later checkpoint raises the same
    // one. Recover passes every trap while _stopping is set.
    _ss->_stoperror = _lasterror;
    _errorhandled = false;
    return false;
}

void SQVM::MarkGeneratorDead()
{
    // Frames of ordinary functions have no generator here and are left alone. A generator left
    // through an error cannot go on, so its saved state is dropped and a later Resume refuses it.
    if (ci && _type(ci->_gen) == OT_GENERATOR)
    {
        SQGenerator* g = _generator(ci->_gen);
        g->_state = SQGenerator::eDead;
        g->_stack.resize(0);
        g->_vargs.resize(0);
        g->_etraps.resize(0);
    }
}

SQ_INLINE void SQVM::Refresh(LoopRegs& r)
{
    // r caches a raw pointer to the frame's registers, so this has to follow anything that may
    // grow the stack or run code. It also chooses the label table again, which is how a debug hook
    // set by a called function takes effect.
    r.stk = &_stack[uint32_t(_stackbase)];
    r.labels = Hooked() ? r.hookLabels : r.plainLabels;
    r.checked = Checked();
}

SQ_INLINE void SQVM::Reload(LoopRegs& r)
{
    // Needed when the current frame has changed, since ip and literals belong to the function; for
    // a mere move of the stack Refresh is enough.
    r.ip = ci->_ip;
    r.lits = ci->_proto->_literals._vals;
    Refresh(r);
}

// Where a table's or an instance's slot of that name is, for the
// interpreter's fast paths; null for other values and missing names.
static SQ_INLINE const SQObjectPtr* FindStrSlot(const SQObjectPtr& self, SQString* name)
{
    if (_type(self) == OT_TABLE)
    {
        SQTable::Node* n = _table(self)->GetStrNode(name);
        return n ? &n->val : nullptr;
    }
    if (_type(self) == OT_INSTANCE)
    {
        SQInstance* inst = _instance(self);
        // The class's table maps the name to a member, and MemberValue finds that member's value
        // for this instance. The pointer is good only until the table or instance changes.
        SQTable::Node* n = inst->_class->_members->GetStrNode(name);
        return n ? &inst->MemberValue(n->val) : nullptr;
    }
    return nullptr;
}

SQ_INLINE bool SQVM::PassCheckpoint(LoopRegs& r)
{
    if (__builtin_expect(r.checked, 0))
    {
        // The position is written back first, because the hook may run scripts or raise an error
        // that looks at the frame. Refresh follows since that can also have moved the stack.
        Sync(r);
        if (!Checkpoint())
            return false;
        Refresh(r);
    }
    return true;
}

SQ_INLINE SQVM::Step SQVM::SetResult(bool ok, const SQInstruction& i, LoopRegs& r, LoopTemps& t)
{
    if (!ok)
        return Step::Error;
    // The operation may have run a metamethod and moved the stack, so the registers are located
    // again before the result goes from t3 into its register. On an error the register keeps its
    // old value.
    Refresh(r);
    r.stk[i.a0] = t.t3;
    return Step::NextClear;
}

#include "squirrel/src/sqloop_arith.h"
#include "squirrel/src/sqloop_calls.h"
#include "squirrel/src/sqloop_iteration.h"
#include "squirrel/src/sqloop_jumps.h"
#include "squirrel/src/sqloop_loads.h"
#include "squirrel/src/sqloop_objects.h"
#include "squirrel/src/sqloop_traps.h"

int SQVM::Loop(SQObjectPtr& outres, SQInteger rootdepth)
{
    // Both tables come from SQ_OPCODES, so their order follows the opcode numbers. A new opcode
    // needs a label of its own below.
    static void* const kLabels[_OP_COUNT] = {
#define SQ_OP_LABEL(name) &&L_##name,
        SQ_OPCODES(SQ_OP_LABEL)
#undef SQ_OP_LABEL
    };
    // With a debug hook every instruction first passes through L_HOOK.
    static void* const kHookLabels[_OP_COUNT] = {
#define SQ_OP_HOOK(name) &&L_HOOK,
        SQ_OPCODES(SQ_OP_HOOK)
#undef SQ_OP_HOOK
    };
    (void)rootdepth;
    LoopTemps t; // computed goto skips block-scope destructors: no object with one below this line
    LoopRegs r;
    r.plainLabels = kLabels;
    r.hookLabels = kHookLabels;
    Reload(r);
    // The instruction being run, read at its own label: only ip is carried
    // across the jump to the label, as few values as the dispatch can keep
    // in registers.
    SQInstruction i;

#define SQ_DISPATCH()                                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        goto* r.labels[(r.ip++)->op];                                                                        \
    } while (0)
// Each opcode's label reads its instruction, runs its handler and acts on
// the step it returns: the handlers are inlined, so each label keeps its own
// dispatch.
#define SQ_STEP(handler)                                                                                     \
    i = r.ip[-1];                                                                                            \
    switch (handler)                                                                                         \
    {                                                                                                        \
    case Step::Next:                                                                                         \
        SQ_DISPATCH();                                                                                       \
    case Step::NextClear:                                                                                    \
        t.Clear();                                                                                           \
        SQ_DISPATCH();                                                                                       \
    case Step::Call:                                                                                         \
        goto L_CALL;                                                                                         \
    case Step::Error:                                                                                        \
        return LR_ERROR;                                                                                     \
    case Step::Done:                                                                                         \
        return LR_DONE;                                                                                      \
    case Step::Suspended:                                                                                    \
        return LR_SUSPENDED;                                                                                 \
    }                                                                                                        \
    __builtin_unreachable()

    // The dispatch moves ip on while it reads the opcode, so inside a handler ip already points
    // past the running instruction; jumps and r.ip[-1] count on this.
    SQ_DISPATCH();

L_HOOK:
    // the instruction before ip is about to run
    Sync(r);
    if (!DebugHookStep(r.ip - 1, r.ip[-1].op))
        return LR_ERROR;
    Refresh(r);
    // Refresh does not touch the literals, so they are fetched separately.
    r.lits = ci->_proto->_literals._vals;
    // Jumps through the plain table on purpose: r.labels leads back to L_HOOK while a hook is set,
    // and the instruction would never run.
    goto* kLabels[r.ip[-1].op];

    // loads, moves and slot access
L_LOAD:
    SQ_STEP(OpLoad(i, r));
L_LOADINT:
    SQ_STEP(OpLoadInt(i, r));
L_LOADFLOAT:
    SQ_STEP(OpLoadFloat(i, r));
L_LOADNULLS:
    SQ_STEP(OpLoadNulls(i, r));
L_LOADBOOL:
    SQ_STEP(OpLoadBool(i, r));
L_LOADROOT:
    SQ_STEP(OpLoadRoot(i, r));
L_MOVE:
    SQ_STEP(OpMove(i, r));
L_GETK:
    SQ_STEP(OpGetK(i, r, t));
L_GET:
    SQ_STEP(OpGet(i, r, t));
L_SETK:
L_SETKR:
    // Labels that stand together share one handler, which gets the whole instruction and can tell
    // the opcodes apart by it.
    SQ_STEP(OpSetK(i, r, t));
L_SET:
    SQ_STEP(OpSet(i, r, t));
L_NEWSLOT:
    SQ_STEP(OpNewSlot(i, r, t));
L_DELETE:
    SQ_STEP(OpDelete(i, r, t));

    // arithmetic, comparison and the other operators
L_ADD:
    // The operator is a template argument, so each of these three labels gets code made for its
    // own operator.
    SQ_STEP(OpArith<'+'>(i, r, t));
L_SUB:
    SQ_STEP(OpArith<'-'>(i, r, t));
L_MUL:
    SQ_STEP(OpArith<'*'>(i, r, t));
L_DIV:
L_MOD:
    SQ_STEP(OpDivMod(i, r, t));
L_ADDI:
    SQ_STEP(OpAddI(i, r, t));
L_ARITHK:
    SQ_STEP(OpArithK(i, r, t));
L_INC:
    SQ_STEP(OpInc(i, r, t));
L_NEG:
    SQ_STEP(OpNeg(i, r, t));
L_BITW:
    SQ_STEP(OpBitwise(i, r, t));
L_BWNOT:
    SQ_STEP(OpBwNot(i, r));
L_EQ:
L_NE:
    SQ_STEP(OpEquals(i, r));
L_CMP:
    SQ_STEP(OpCompare(i, r, t));
L_NOT:
    SQ_STEP(OpNot(i, r));
L_TYPEOF:
    SQ_STEP(OpTypeOf(i, r, t));
L_INSTANCEOF:
    SQ_STEP(OpInstanceOf(i, r));
L_IN:
    SQ_STEP(OpIn(i, r, t));

    // jumps
L_JMP:
    SQ_STEP(OpJmp(i, r));
L_JZ:
    SQ_STEP(OpJz(i, r));
L_JNZ:
    SQ_STEP(OpJnz(i, r));
L_JARGS:
    SQ_STEP(OpJargs(i, r));
L_JCMP:
    SQ_STEP(OpJCmp(i, r, t));
L_JCMPK:
    SQ_STEP(OpJCmpK(i, r, t));

    // calls, returns, closures and variable arguments
L_PREPCALLK:
L_PREPCALLKR:
L_PREPCALL:
    SQ_STEP(OpPrepCall(i, r, t));
L_CALL:
    // Reached by dispatch and also from a handler that returns Step::Call. The instruction is read
    // again from r.ip[-1], so such a handler must leave ip just past the call instruction.
    SQ_STEP(OpCall(i, r, t, outres));
L_TAILCALL:
    SQ_STEP(OpTailCall(i, r, t));
L_RETURN:
    // outres goes to the handlers that can end the run with a value, such as this one and OpYield;
    // the others leave their results in registers.
    SQ_STEP(OpReturn(i, r, t, outres));
L_CLOSURE:
    SQ_STEP(OpClosure(i, r, t));
L_VARGC:
    SQ_STEP(OpVargc(i, r));
L_GETVARGV:
    SQ_STEP(OpGetVargv(i, r));

    // tables, arrays and classes
L_NEWTABLE:
    SQ_STEP(OpNewTable(i, r));
L_NEWARRAY:
    SQ_STEP(OpNewArray(i, r, t));
L_APPENDARRAY:
    SQ_STEP(OpAppendArray(i, r));
L_GETPARENT:
    SQ_STEP(OpGetParent(i, r, t));
L_DELEGATE:
    SQ_STEP(OpDelegate(i, r, t));
L_CLONE:
    SQ_STEP(OpClone(i, r, t));
L_CLASS:
    SQ_STEP(OpClass(i, r, t));
L_NEWSLOTA:
    SQ_STEP(OpNewSlotA(i, r, t));

    // foreach and generators
L_FOREACH:
    SQ_STEP(OpForeach(i, r, t));
L_POSTFOREACH:
    SQ_STEP(OpPostForeach(i, r));
L_YIELD:
    SQ_STEP(OpYield(i, r, t, outres));
L_RESUME:
    SQ_STEP(OpResume(i, r, t));

    // try, catch and throw
L_PUSHTRAP:
    // A trap set here is what Recover looks for after an error. Errors leave Loop even when the
    // trap is in the same function, and Recover then enters Loop again at the catch code.
    // LeaveFrame drops traps a frame has not popped itself.
    SQ_STEP(OpPushTrap(i, r));
L_POPTRAP:
    SQ_STEP(OpPopTrap(i));
L_THROW:
    SQ_STEP(OpThrow(i, r));
#undef SQ_STEP
#undef SQ_DISPATCH
}
