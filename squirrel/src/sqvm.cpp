// The virtual machine of Squirrel 2.2: calls (with tail calls), slot access
// through delegates and metamethods, operators and the interpreter loop.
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
// Limitations: the debug hook sees only script functions, and frames left
// through an error give no 'r' event.
#include "squirrel/src/sqvm.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "squirrel/src/sqopcodes.h"

namespace
{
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
    RunNesting(const RunNesting&) = delete;
    RunNesting& operator=(const RunNesting&) = delete;
};

// Whether one more run would nest the interpreter too deeply; the error is
// then set and reported.
bool RunRefused(SQVM* v, bool raiseerror)
{
    if (__builtin_expect(t_nesting + 1 <= SQ_MAX_NATIVE_NESTING, 1))
        return false;
    v->RaiseError("native stack overflow");
    v->ReportError(raiseerror);
    return true;
}

const char* const kMetaNames[MT_LAST] = {
    "_add",   "_sub", "_mul",  "_div",    "_unm",     "_modulo",  "_set",      "_get",       "_typeof",
    "_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};
} // namespace

// ---------------------------------------------------------------------------
// Shared state.
void SQSharedState::Init()
{
    _stringtable.Init();
    for (int i = 0; i < MT_LAST; i++)
        _metamethodnames[i] = SQObjectPtr(SQString::Create(this, kMetaNames[i]));
    _constructoridx = SQObjectPtr(SQString::Create(this, "constructor"));
    _outofmemory = SQObjectPtr(SQString::Create(this, "out of memory"));
    _registry = SQObjectPtr(SQTable::Create(this, 0));
    _consts = SQObjectPtr(SQTable::Create(this, 0));
    _refs_table = SQObjectPtr(SQTable::Create(this, 0));
}

void SQSharedState::Destroy()
{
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
    _stringtable.Destroy();
}

SQChar* SQSharedState::GetScratchPad(SQInteger size)
{
    if (size < 0)
        size = 0;
    if (_scratchpadsize < size)
    {
        SQInteger ns = size + size / 2 + 16;
        _scratchpad = static_cast<SQChar*>(sq_vm_realloc(_scratchpad, size_t(_scratchpadsize), size_t(ns)));
        _scratchpadsize = ns;
    }
    else if (!_scratchpad)
    {
        _scratchpad = static_cast<SQChar*>(sq_vm_malloc(64));
        _scratchpadsize = 64;
    }
    return _scratchpad;
}

SQInteger SQSharedState::GetMetaMethodIdx(const SQObjectPtr& name) const
{
    if (_type(name) != OT_STRING)
        return -1;
    for (int i = 0; i < MT_LAST; i++)
        if (_string(_metamethodnames[i]) == _string(name))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
const SQChar* RawTypeName(SQObjectType type)
{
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
        return o._unVal.pString;
    case OT_INTEGER:
        std::snprintf(buf, sizeof buf, "%d", o._unVal.nInteger);
        break;
    case OT_FLOAT:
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
    _state = eDead;
}

// Saves the running generator frame (the current frame of v) and leaves it.
bool SQGenerator::Yield(SQVM* v, SQInteger target)
{
    (void)target;
    CallInfo* ci = v->ci;
    SQInteger size = ci->_proto->_stacksize;
    _stack.resize(uint32_t(size));
    for (SQInteger i = 0; i < size; i++)
        _stack[uint32_t(i)] = v->_stack[uint32_t(v->_stackbase + i)];
    _vargs.resize(0);
    for (SQInteger i = 0; i < ci->_vargs; i++)
        _vargs.push_back(v->_vargsstack[uint32_t(ci->_vargsbase + i)]);
    _etraps.resize(0);
    while (SQInteger(v->_etraps.size()) > ci->_etraps)
    {
        SQTrap t = v->_etraps.top();
        t._stackbase -= v->_stackbase;
        t._stacksize -= v->_stackbase;
        _etraps.insert(0, t);
        v->_etraps.pop_back();
    }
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
        t._callsdepth = SQInteger(v->_callsstack.size());
        v->_etraps.push_back(t);
    }
    _etraps.resize(0);
    for (SQInteger i = 0; i < size && i < SQInteger(_stack.size()); i++)
        v->_stack[uint32_t(newbase + i)] = _stack[uint32_t(i)];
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
    if (_top >= SQInteger(_stack.size()))
        GrowStack(_top + 1);
    _stack[uint32_t(_top++)] = o;
}

void SQVM::PushPlainSlow(SQObjectType t, SQObjectValue w)
{
    if (_top >= SQInteger(_stack.size()))
        GrowStack(_top + 1);
    SQObjectPtr& s = _stack[uint32_t(_top++)];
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
        throw SQOutOfMemory();
    }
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
    n = (n >= 0) ? n + _stackbase - 1 : _top + n;
    for (SQInteger i = n; i < _top - 1; i++)
        _stack[uint32_t(i)] = _stack[uint32_t(i + 1)];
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
    if (!EnsureStack(newtop + 16))
        return false;
    if (_callsstack._size == _callsstack._allocated)
        _callsstack.reserve(_callsstack._allocated ? _callsstack._allocated * 2 : 16);
    CallInfo& n = *new (&_callsstack._vals[_callsstack._size++]) CallInfo;
    ci = &n;
    n._ip = nullptr;
    n._proto = nullptr;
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
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    _lasterror = SQObjectPtr(SQString::Create(_ss, buf));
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
    _errorhandled = true;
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
            if (mask == _RT_NATIVECLOSURE && (typemask & _RT_CLOSURE))
                continue;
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
    _inerrorhandler = true;
    SQObjectPtr out;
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
            for (SQInteger k = nargs; k < paramssize; k++)
                _stack[uint32_t(stackbase + k)].Null();
        }
        else
        {
            RaiseError("wrong number of parameters");
            return false;
        }
    }
    if (_type(closure->_env) == OT_WEAKREF && _type(_weakref(closure->_env)->_obj) != OT_NULL)
        _stack[uint32_t(stackbase)] = _weakref(closure->_env)->_obj;
    SQInteger vbase = SQInteger(_vargsstack.size());
    for (SQInteger i = 0; i < nvargs; i++)
    {
        _vargsstack.push_back(_stack[uint32_t(stackbase + paramssize + i)]);
        _stack[uint32_t(stackbase + paramssize + i)].Null();
    }
    SQInteger newtop = stackbase + f->_stacksize;
    if (!EnterFrame(stackbase, newtop, tailcall))
    {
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
    SQInteger nparamscheck = nclosure->_nparamscheck;
    if ((nparamscheck > 0 && nparamscheck != nargs) || (nparamscheck < 0 && nargs < -nparamscheck))
    {
        RaiseError("wrong number of parameters");
        return false;
    }
    uint32_t tcs = nclosure->_typecheck.size();
    for (uint32_t i = 0; i < tcs && SQInteger(i) < nargs; i++)
    {
        SQInteger mask = nclosure->_typecheck[i];
        if (mask != -1 && !(_stack[uint32_t(stackbase + SQInteger(i))]._type & mask))
        {
            RaiseParamTypeError(SQInteger(i), mask, _stack[uint32_t(stackbase + SQInteger(i))]._type);
            return false;
        }
    }
    if (t_nesting + 1 > SQ_MAX_NATIVE_NESTING)
    {
        RaiseError("native stack overflow");
        return false;
    }
    if (!EnterFrame(stackbase, stackbase + nargs, false))
        return false;
    ci->_closure = SQObjectPtr(nclosure);
    if (_type(nclosure->_env) == OT_WEAKREF && _type(_weakref(nclosure->_env)->_obj) != OT_NULL)
        _stack[uint32_t(stackbase)] = _weakref(nclosure->_env)->_obj;
    for (SQInteger i = 0; i < nclosure->_noutervalues; i++)
        Push(nclosure->_outervalues[i]);
    _suspendrequest = false;
    t_nesting++;
    _ss->_activeruns++;
    SQInteger ret = nclosure->_function(this);
    t_nesting--;
    if (--_ss->_activeruns == 0)
        _ss->_stopping = false;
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
        bool found = _type(closure) == OT_INSTANCE
                         ? _instance(closure)->GetMetaMethod(MT_CALL, mm)
                         : static_cast<SQDelegable*>(_refcounted(closure))->GetMetaMethod(_ss, MT_CALL, mm);
        if (found)
        {
            // _call(this = object, original this, args...)
            SQObjectPtr obj = closure;
            if (!EnsureStack(_top + 1))
                return false;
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

bool SQVM::CallMetaMethod(const SQObjectPtr& mm, SQInteger nparams, SQObjectPtr& outres)
{
    SQObjectPtr m = mm;
    bool ok = Call(m, nparams, _top - nparams, outres, true);
    Pop(nparams);
    return ok;
}

bool SQVM::CallMetaMethod0(const SQObjectPtr& mm, const SQObjectPtr& self, SQObjectPtr& outres)
{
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
    if (!ok && !_ss->_stopping)
        _lasterror = lasterror;
    return ok;
}

bool SQVM::CreateClassInstance(SQClass* theclass, SQObjectPtr& inst, SQObjectPtr& constructor)
{
    inst = SQObjectPtr(theclass->CreateInstance());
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
    bool ok = Call(m, 2, _top - 2, dest, false);
    Pop(2);
    if (ok)
        return GET_OK;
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
    if (r == GET_NOTFOUND)
        RaiseMissingIndex(key);
    return false;
}

bool SQVM::SetThroughDelegate(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                              bool& handled)
{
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
    default:
        mm = MT_MODULO;
        break;
    }
    SQObjectPtr closure;
    bool found = false;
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
            if (ib == -1)
            {
                trg = SQInteger(0u - a);
                return true;
            }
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
                trg = SQInteger(0);
                return true;
            }
            trg = SQInteger(ia % ib);
            return true;
        }
    }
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
        trg = SQInteger(a << (b & 31));
        break;
    case BW_SHIFTR:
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
            res = _float(o1) < _float(o2) ? -1 : (_float(o1) > _float(o2) ? 1 : 0);
            return true;
        case OT_STRING:
        {
            SQString* a = _string(o1);
            SQString* b = _string(o2);
            SQInteger n = a->_len < b->_len ? a->_len : b->_len;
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
    res.SetBool(OrderHolds(op, r, 0));
    return true;
}

bool SQVM::IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    if (_type(o1) == _type(o2))
        return sq_rawequal(o1, o2);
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
                if (_type(out) != OT_STRING)
                {
                    RaiseError("_tostring must return a string");
                    return false;
                }
                res = out;
                return true;
            }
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
    if (SQInteger(uint32_t(l) + uint32_t(ol)) < 0 || l + ol > (1 << 28))
        throw SQOutOfMemory();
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
    LR_ERROR,
    LR_SUSPENDED
};
}

#define SQ_ARITH_INT(OPER)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        const SQObjectPtr& x = stk[i.a1];                                                                    \
        const SQObjectPtr& y = stk[i.a2];                                                                    \
        if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER)                                                \
        {                                                                                                    \
            stk[i.a0] = SQInteger(uint32_t(_integer(x)) OPER uint32_t(_integer(y)));                         \
        }                                                                                                    \
        else if (sq_isnumber(x) && sq_isnumber(y))                                                           \
        {                                                                                                    \
            stk[i.a0] = SQFloat(tofloat(x) OPER tofloat(y));                                                 \
        }                                                                                                    \
        else                                                                                                 \
        {                                                                                                    \
            ci->_ip = ip;                                                                                    \
            t1 = x;                                                                                          \
            t2 = y;                                                                                          \
            if (!ArithOp((#OPER)[0], t3, t1, t2))                                                            \
                return LR_ERROR;                                                                             \
            stk = &_stack[uint32_t(_stackbase)];                                                             \
            stk[i.a0] = t3;                                                                                  \
            CLEARTEMPS();                                                                                    \
        }                                                                                                    \
    } while (0)

// Calling a generator function makes a generator: the arguments are copied
// into it and nothing runs yet.
bool SQVM::StartGenerator(SQClosure* cl, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                          bool raiseerror)
{
    SQFunctionProto* f = cl->Proto();
    SQInteger paramssize = SQInteger(f->_parameters.size()) + 1;
    if (nargs < paramssize - f->_ndefaultparams || (nargs > paramssize && !f->_varparams))
    {
        RaiseError("wrong number of parameters");
        ReportError(raiseerror);
        return false;
    }
    SQGenerator* g = SQGenerator::Create(_ss, cl);
    SQObjectPtr gen(g);
    g->_stack.resize(uint32_t(f->_stacksize));
    for (SQInteger k = 0; k < paramssize && k < nargs; k++)
        g->_stack[uint32_t(k)] = _stack[uint32_t(stackbase + k)];
    g->_nargs = nargs < paramssize ? nargs : paramssize;
    for (SQInteger k = paramssize; k < nargs; k++)
        g->_vargs.push_back(_stack[uint32_t(stackbase + k)]);
    for (SQInteger k = 0; k < cl->_noutervalues; k++)
        g->_stack[uint32_t(paramssize + k)] = cl->_outervalues[k];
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
        ReportError(raiseerror);
        // a stop passes every trap
        if (_ss->_stopping || !(_etraps.size() > 0 && _etraps.top()._callsdepth > rootdepth))
            break;
        SQTrap trap = _etraps.top();
        while (SQInteger(_callsstack.size()) > trap._callsdepth)
        {
            MarkGeneratorDead();
            LeaveFrame();
        }
        _etraps.pop_back();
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
    const SQInteger base = _top - params;
    SQObjectPtr result;
    bool ok;
    {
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
    _top = retval ? base + 1 : base;
    return SQ_OK;
}

bool SQVM::Execute(SQObjectPtr& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
                   bool raiseerror, ExecutionType et)
{
    if (RunRefused(this, raiseerror))
        return false;
    RunNesting nest(this);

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
            ci->_gen = clo;
            break;
        }
        case ET_RESUME_VM:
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
        ~InHook() { v->_inhook = false; }
    } guard(this);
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
    if (pc == 0 && !CallDebugHook('c', f, f->GetLine(at)))
        return false;
    // a line event where the code of a line starts, a line that is only a
    // return included
    const sqvector<SQLineInfo>& li = f->_lineinfos;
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
    if (_ss->_instructionbudget >= 0 && _ss->_instructionbudget-- == 0)
    {
        _ss->_instructionbudget = 0;
        RaiseError("instruction budget exhausted");
        return false;
    }
    if (_ss->_stopping)
    {
        RaiseError(_ss->_stoperror);
        return false;
    }
    if (!_ss->_stophook || _ss->_instophook)
        return true;
    const SQInteger top = _top;
    _ss->_instophook = true;
    const SQRESULT r = _ss->_stophook(this);
    _ss->_instophook = false;
    if (_top > top)
        Pop(_top - top);
    if (SQ_SUCCEEDED(r))
        return true;
    _ss->_stopping = true;
    _ss->_stoperror = _lasterror;
    _errorhandled = false;
    return false;
}

void SQVM::MarkGeneratorDead()
{
    if (ci && _type(ci->_gen) == OT_GENERATOR)
    {
        SQGenerator* g = _generator(ci->_gen);
        g->_state = SQGenerator::eDead;
        g->_stack.resize(0);
        g->_vargs.resize(0);
        g->_etraps.resize(0);
    }
}

int SQVM::Loop(SQObjectPtr& outres, SQInteger rootdepth)
{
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
    void* const* labels = Hooked() ? kHookLabels : kLabels;
    SQObjectPtr t1, t2, t3, t4, u1, u2,
        u3; // computed goto skips block-scope destructors: no SQObjectPtr below this line
    const SQInstruction* ip = ci->_ip;
    SQObjectPtr* stk = &_stack[uint32_t(_stackbase)];
    const SQObjectPtr* lits = ci->_proto->_literals._vals;
    SQInstruction i;
    bool budgeted = Checked();

#define RELOAD()                                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        ip = ci->_ip;                                                                                        \
        stk = &_stack[uint32_t(_stackbase)];                                                                 \
        lits = ci->_proto->_literals._vals;                                                                  \
        labels = Hooked() ? kHookLabels : kLabels;                                                           \
        budgeted = Checked();                                                                                \
    } while (0)
// after anything that may run other code (which may also set or clear the hook)
#define RESTK()                                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        stk = &_stack[uint32_t(_stackbase)];                                                                 \
        labels = Hooked() ? kHookLabels : kLabels;                                                           \
        budgeted = Checked();                                                                                \
    } while (0)
#define CLEARTEMPS()                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        t1.Null();                                                                                           \
        t2.Null();                                                                                           \
        t3.Null();                                                                                           \
        t4.Null();                                                                                           \
        u1.Null();                                                                                           \
        u2.Null();                                                                                           \
        u3.Null();                                                                                           \
    } while (0)
#define SDISPATCH()                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        CLEARTEMPS();                                                                                        \
        DISPATCH();                                                                                          \
    } while (0)
#define SYNC() (ci->_ip = ip)
#define FAIL()                                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        SYNC();                                                                                              \
        return LR_ERROR;                                                                                     \
    } while (0)
#define DISPATCH()                                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        i = *ip++;                                                                                           \
        goto* labels[i.op];                                                                                  \
    } while (0)
#define BUDGET()                                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (__builtin_expect(budgeted, 0))                                                                   \
        {                                                                                                    \
            SYNC();                                                                                          \
            if (!Checkpoint())                                                                               \
                return LR_ERROR;                                                                             \
            RESTK();                                                                                         \
        }                                                                                                    \
    } while (0)

    DISPATCH();

L_HOOK:
{
    // i is about to run; ip points past it
    SYNC();
    if (!DebugHookStep(ip - 1, i.op))
        return LR_ERROR;
    RESTK();
    lits = ci->_proto->_literals._vals;
    goto* kLabels[i.op];
}
L_LOAD:
    stk[i.a0] = lits[i.a1];
    DISPATCH();
L_LOADINT:
    stk[i.a0] = SQInteger(i.a1);
    DISPATCH();
L_LOADFLOAT:
{
    SQFloat f;
    std::memcpy(&f, &i.a1, 4);
    stk[i.a0] = f;
    DISPATCH();
}
L_LOADNULLS:
    for (int32_t k = 0; k < i.a1; k++)
        stk[i.a0 + k].Null();
    DISPATCH();
L_LOADBOOL:
    stk[i.a0].SetBool(i.a1 != 0);
    DISPATCH();
L_LOADROOT:
    stk[i.a0] = _roottable;
    DISPATCH();
L_MOVE:
    stk[i.a0] = stk[i.a1];
    DISPATCH();
L_GETK:
{
    const SQObjectPtr& self = stk[i.a2];
    const SQObjectPtr& key = lits[i.a1];
    if (_type(self) == OT_TABLE)
    {
        SQTable::Node* n = _table(self)->GetStrNode(_string(key));
        if (n)
        {
            stk[i.a0] = n->val;
            SQ_DEREF_WEAK(stk[i.a0]);
            DISPATCH();
        }
    }
    else if (_type(self) == OT_INSTANCE)
    {
        SQInstance* inst = _instance(self);
        SQTable::Node* n = inst->_class->_members->GetStrNode(_string(key));
        if (n)
        {
            if (_isfield(n->val))
                stk[i.a0] = inst->_values[_member_idx(n->val)];
            else
                stk[i.a0] = inst->_class->_methods[uint32_t(_member_idx(n->val))].val;
            SQ_DEREF_WEAK(stk[i.a0]);
            DISPATCH();
        }
    }
    SYNC();
    t1 = self;
    if (!Get(t1, lits[i.a1], t2, false, i.a3 != 0))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t2;
    SDISPATCH();
}
L_GET:
{
    const SQObjectPtr& self = stk[i.a1];
    const SQObjectPtr& key = stk[i.a2];
    if (_type(self) == OT_ARRAY && _type(key) == OT_INTEGER)
    {
        SQArray* a = _array(self);
        SQInteger k = _integer(key);
        if (k >= 0 && k < SQInteger(a->_values._size))
        {
            stk[i.a0] = a->_values._vals[k];
            SQ_DEREF_WEAK(stk[i.a0]);
            DISPATCH();
        }
    }
    else if (_type(self) == OT_TABLE)
    {
        SQObjectPtr* p = _table(self)->GetPtr(key);
        if (p)
        {
            stk[i.a0] = *p;
            SQ_DEREF_WEAK(stk[i.a0]);
            DISPATCH();
        }
    }
    else if (_type(self) == OT_INSTANCE && _type(key) == OT_STRING)
    {
        SQInstance* inst = _instance(self);
        SQTable::Node* n = inst->_class->_members->GetStrNode(_string(key));
        if (n)
        {
            if (_isfield(n->val))
                stk[i.a0] = inst->_values[_member_idx(n->val)];
            else
                stk[i.a0] = inst->_class->_methods[uint32_t(_member_idx(n->val))].val;
            SQ_DEREF_WEAK(stk[i.a0]);
            DISPATCH();
        }
    }
    SYNC();
    t1 = self;
    t2 = key;
    if (!Get(t1, t2, t3, false, false))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_SETK:
L_SETKR:
{
    const SQObjectPtr& self = stk[i.a2];
    if (_type(self) == OT_TABLE)
    {
        SQTable::Node* n = _table(self)->GetStrNode(_string(lits[i.a1]));
        if (n)
        {
            n->val = stk[i.a3];
            if (i.a0 != 0xFF)
                stk[i.a0] = stk[i.a3];
            DISPATCH();
        }
    }
    else if (_type(self) == OT_INSTANCE)
    {
        SQInstance* inst = _instance(self);
        SQTable::Node* n = inst->_class->_members->GetStrNode(_string(lits[i.a1]));
        if (n && _isfield(n->val))
        {
            inst->_values[_member_idx(n->val)] = stk[i.a3];
            if (i.a0 != 0xFF)
                stk[i.a0] = stk[i.a3];
            DISPATCH();
        }
    }
    SYNC();
    t1 = self;
    t2 = stk[i.a3];
    if (!Set(t1, lits[i.a1], t2, i.op == _OP_SETKR))
        return LR_ERROR;
    RESTK();
    if (i.a0 != 0xFF)
        stk[i.a0] = t2;
    SDISPATCH();
}
L_SET:
{
    const SQObjectPtr& self = stk[i.a1];
    const SQObjectPtr& key = stk[i.a2];
    if (_type(self) == OT_ARRAY && _type(key) == OT_INTEGER)
    {
        SQArray* a = _array(self);
        SQInteger k = _integer(key);
        if (k >= 0 && k < SQInteger(a->_values._size))
        {
            a->_values._vals[k] = stk[i.a3];
            if (i.a0 != 0xFF)
                stk[i.a0] = stk[i.a3];
            DISPATCH();
        }
    }
    SYNC();
    t1 = self;
    t2 = key;
    t3 = stk[i.a3];
    if (!Set(t1, t2, t3, false))
        return LR_ERROR;
    RESTK();
    if (i.a0 != 0xFF)
        stk[i.a0] = t3;
    DISPATCH();
}
L_NEWSLOT:
{
    SYNC();
    t1 = stk[i.a1];
    t2 = stk[i.a2];
    t3 = stk[i.a3];
    if (!NewSlot(t1, t2, t3, false))
        return LR_ERROR;
    RESTK();
    if (i.a0 != 0xFF)
        stk[i.a0] = t3;
    SDISPATCH();
}
L_NEWSLOTA:
{
    SYNC();
    t1 = stk[i.a1];
    t2 = stk[i.a2];
    t3 = stk[i.a3];
    if (i.a0 & 2)
        t4 = stk[i.a2 - 1];
    else
        t4.Null();
    if (_type(t1) != OT_CLASS)
    {
        RaiseError("trying to add a member to a %s", GetTypeName(t1));
        return LR_ERROR;
    }
    SQClass* c = _class(t1);
    if (_type(c->_metamethods[MT_NEWMEMBER]) != OT_NULL)
    {
        u1 = c->_metamethods[MT_NEWMEMBER];

        Push(t1);
        Push(t2);
        Push(t3);
        Push(t4);
        Push(SQObjectPtr::Bool((i.a0 & 1) != 0));
        if (!CallMetaMethod(u1, 5, u2))
            return LR_ERROR;
    }
    else
    {
        if (!NewSlot(t1, t2, t3, (i.a0 & 1) != 0))
            return LR_ERROR;
        if (i.a0 & 2)
            c->SetAttributes(t2, t4);
    }
    RESTK();
    SDISPATCH();
}
L_DELETE:
{
    SYNC();
    t1 = stk[i.a1];
    t2 = stk[i.a2];
    if (!DeleteSlot(t1, t2, t3))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_ADD:
    SQ_ARITH_INT(+);
    DISPATCH();
L_SUB:
    SQ_ARITH_INT(-);
    DISPATCH();
L_MUL:
    SQ_ARITH_INT(*);
    DISPATCH();
L_DIV:
L_MOD:
{
    {
        const SQObjectPtr& x = stk[i.a1];
        const SQObjectPtr& y = stk[i.a2];
        if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER && _integer(y) > 0)
        {
            stk[i.a0] =
                i.op == _OP_DIV ? SQInteger(_integer(x) / _integer(y)) : SQInteger(_integer(x) % _integer(y));
            DISPATCH();
        }
        if (_type(x) == OT_FLOAT && _type(y) == OT_FLOAT && i.op == _OP_DIV)
        {
            stk[i.a0] = SQFloat(_float(x) / _float(y));
            DISPATCH();
        }
    }
    SYNC();
    t1 = stk[i.a1];
    t2 = stk[i.a2];
    if (!ArithOp(i.op == _OP_DIV ? '/' : '%', t3, t1, t2))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_ADDI:
{
    const SQObjectPtr& x = stk[i.a2];
    if (_type(x) == OT_INTEGER)
    {
        stk[i.a0] = SQInteger(uint32_t(_integer(x)) + uint32_t(i.a1));
    }
    else if (_type(x) == OT_FLOAT)
    {
        stk[i.a0] = SQFloat(_float(x) + SQFloat(i.a1));
    }
    else
    {
        SYNC();
        t1 = x;
        t2 = SQObjectPtr(SQInteger(i.a1));
        if (!ArithOp('+', t3, t1, t2))
            return LR_ERROR;
        RESTK();
        stk[i.a0] = t3;
    }
    SDISPATCH();
}
L_ARITHK:
{
    const SQObjectPtr& x = stk[i.a2];
    int opc = i.a3 & 0x7F;
    if (i.a3 & 0x80)
    {
        SQFloat k;
        std::memcpy(&k, &i.a1, 4);
        if (sq_isnumber(x))
        {
            SQFloat a = tofloat(x);
            switch (opc)
            {
            case '+':
                stk[i.a0] = SQFloat(a + k);
                DISPATCH();
            case '-':
                stk[i.a0] = SQFloat(a - k);
                DISPATCH();
            case '*':
                stk[i.a0] = SQFloat(a * k);
                DISPATCH();
            case '/':
                stk[i.a0] = SQFloat(a / k);
                DISPATCH();
            default:
                stk[i.a0] = SQFloat(std::fmod(a, k));
                DISPATCH();
            }
        }
        t2 = SQObjectPtr(k);
    }
    else
    {
        SQInteger k = i.a1;
        if (_type(x) == OT_INTEGER)
        {
            SQInteger a = _integer(x);
            switch (opc)
            {
            case '+':
                stk[i.a0] = SQInteger(uint32_t(a) + uint32_t(k));
                DISPATCH();
            case '-':
                stk[i.a0] = SQInteger(uint32_t(a) - uint32_t(k));
                DISPATCH();
            case '*':
                stk[i.a0] = SQInteger(uint32_t(a) * uint32_t(k));
                DISPATCH();
            case '/':
                if (k > 0)
                {
                    stk[i.a0] = SQInteger(a / k);
                    DISPATCH();
                }
                break;
            default:
                if (k > 0)
                {
                    stk[i.a0] = SQInteger(a % k);
                    DISPATCH();
                }
                break;
            }
        }
        else if (_type(x) == OT_FLOAT && opc != '%')
        {
            SQFloat a = _float(x), b = SQFloat(k);
            switch (opc)
            {
            case '+':
                stk[i.a0] = SQFloat(a + b);
                DISPATCH();
            case '-':
                stk[i.a0] = SQFloat(a - b);
                DISPATCH();
            case '*':
                stk[i.a0] = SQFloat(a * b);
                DISPATCH();
            default:
                stk[i.a0] = SQFloat(a / b);
                DISPATCH();
            }
        }
        t2 = SQObjectPtr(k);
    }
    SYNC();
    t1 = x;
    if (!ArithOp(opc, t3, t1, t2))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_JCMPK:
{
    const SQObjectPtr& x = stk[i.a2];
    const SQObjectPtr& y = lits[i.a0];
    bool r;
    if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER)
    {
        r = OrderHolds(i.a3, _integer(x), _integer(y));
    }
    else
    {
        SYNC();
        t1 = x;
        t2 = y;
        if (!CmpOp(i.a3, t1, t2, t3))
            return LR_ERROR;
        RESTK();
        r = !sq_isfalse(t3);
        CLEARTEMPS();
    }
    if (!r)
        ip += i.a1;
    DISPATCH();
}
L_BITW:
{
    SYNC();
    if (!BitwiseOp(i.a3, t3, stk[i.a1], stk[i.a2]))
        return LR_ERROR;
    stk[i.a0] = t3;
    SDISPATCH();
}
L_EQ:
L_NE:
{
    bool eq = IsEqual(stk[i.a1], stk[i.a2]);
    stk[i.a0].SetBool(i.op == _OP_EQ ? eq : !eq);
    DISPATCH();
}
L_CMP:
{
    const SQObjectPtr& x = stk[i.a1];
    const SQObjectPtr& y = stk[i.a2];
    if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER)
    {
        bool r = OrderHolds(i.a3, _integer(x), _integer(y));
        stk[i.a0].SetBool(r);
        DISPATCH();
    }
    SYNC();
    t1 = x;
    t2 = y;
    if (!CmpOp(i.a3, t1, t2, t3))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_JCMP:
{
    const SQObjectPtr& x = stk[i.a2];
    const SQObjectPtr& y = stk[i.a0];
    bool r;
    if (_type(x) == OT_INTEGER && _type(y) == OT_INTEGER)
    {
        r = OrderHolds(i.a3, _integer(x), _integer(y));
    }
    else
    {
        SYNC();
        t1 = x;
        t2 = y;
        if (!CmpOp(i.a3, t1, t2, t3))
            return LR_ERROR;
        RESTK();
        r = !sq_isfalse(t3);
        CLEARTEMPS();
    }
    if (!r)
        ip += i.a1;
    SDISPATCH();
}
L_NEG:
{
    SYNC();
    t1 = stk[i.a1];
    if (!NegOp(t3, t1))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_NOT:
    stk[i.a0].SetBool(sq_isfalse(stk[i.a1]));
    DISPATCH();
L_BWNOT:
{
    if (_type(stk[i.a1]) != OT_INTEGER)
    {
        RaiseError("attempt to perform a bitwise op on a %s", GetTypeName(stk[i.a1]));
        FAIL();
    }
    stk[i.a0] = SQInteger(~uint32_t(_integer(stk[i.a1])));
    DISPATCH();
}
L_TYPEOF:
{
    SYNC();
    t1 = stk[i.a1];
    if (!TypeOf(t1, t3))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_INSTANCEOF:
{
    const SQObjectPtr& cls = stk[i.a2];
    if (_type(cls) != OT_CLASS)
    {
        RaiseError("cannot apply instanceof between a %s and a %s", GetTypeName(stk[i.a1]), GetTypeName(cls));
        FAIL();
    }
    bool r = _type(stk[i.a1]) == OT_INSTANCE && _instance(stk[i.a1])->InstanceOf(_class(cls));
    stk[i.a0].SetBool(r);
    DISPATCH();
}
L_IN:
{
    SYNC();
    t1 = stk[i.a1];
    t2 = stk[i.a2];
    bool r = false;
    switch (_type(t2))
    {
    case OT_TABLE:
        for (SQTable* t = _table(t2); t && !r; t = t->_delegate)
            r = t->GetPtr(t1) != nullptr;
        break;
    case OT_ARRAY:
        r = sq_isnumber(t1) && tointeger(t1) >= 0 && tointeger(t1) < _array(t2)->Size();
        break;
    case OT_STRING:
        r = sq_isnumber(t1) && tointeger(t1) >= 0 && tointeger(t1) < _string(t2)->_len;
        break;
    case OT_INSTANCE:
        r = _instance(t2)->_class->_members && _instance(t2)->_class->_members->GetPtr(t1);
        break;
    case OT_CLASS:
        r = _class(t2)->_members && _class(t2)->_members->GetPtr(t1);
        break;
    case OT_USERDATA:
        for (SQTable* t = _userdata(t2)->_delegate; t && !r; t = t->_delegate)
            r = t->GetPtr(t1) != nullptr;
        break;
    default:
        RaiseError("cannot apply 'in' to a %s", GetTypeName(t2));
        return LR_ERROR;
    }
    stk[i.a0].SetBool(r);
    SDISPATCH();
}
L_CLONE:
{
    SYNC();
    t1 = stk[i.a1];
    if (!Clone(t1, t3))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
L_INC:
{
    const SQObjectPtr& x = stk[i.a1];
    SQInteger inc = SQInteger(int8_t(i.a3));
    if (_type(x) == OT_INTEGER)
    {
        stk[i.a0] = SQInteger(uint32_t(_integer(x)) + uint32_t(inc));
    }
    else if (_type(x) == OT_FLOAT)
    {
        stk[i.a0] = SQFloat(_float(x) + SQFloat(inc));
    }
    else
    {
        SYNC();
        t1 = x;
        t2 = SQObjectPtr(inc);
        if (!ArithOp('+', t3, t1, t2))
            return LR_ERROR;
        RESTK();
        stk[i.a0] = t3;
    }
    SDISPATCH();
}
L_JMP:
    if (i.a1 < 0)
        BUDGET();
    ip += i.a1;
    DISPATCH();
L_JZ:
    if (sq_isfalse(stk[i.a0]))
        ip += i.a1;
    DISPATCH();
L_JARGS:
    if (ci->_nargs > i.a0)
        ip += i.a1;
    DISPATCH();
L_JNZ:
    if (!sq_isfalse(stk[i.a0]))
    {
        if (i.a1 < 0)
            BUDGET();
        ip += i.a1;
    }
    DISPATCH();
L_PREPCALLK:
L_PREPCALLKR:
L_PREPCALL:
{
    const SQObjectPtr& self = stk[i.a2];
    const SQObjectPtr& key = i.op != _OP_PREPCALL ? lits[i.a1] : stk[i.a1];
    if (i.op != _OP_PREPCALL)
    {
        if (_type(self) == OT_TABLE)
        {
            SQTable::Node* n = _table(self)->GetStrNode(_string(key));
            if (n)
            {
                stk[i.a3] = self; // keeps the table alive while its slot is read
                stk[i.a0] = n->val;
                SQ_DEREF_WEAK(stk[i.a0]);
                DISPATCH();
            }
        }
        else if (_type(self) == OT_INSTANCE)
        {
            SQInstance* inst = _instance(self);
            SQTable::Node* n = inst->_class->_members->GetStrNode(_string(key));
            if (n)
            {
                stk[i.a3] = self;
                if (_isfield(n->val))
                    stk[i.a0] = inst->_values[_member_idx(n->val)];
                else
                    stk[i.a0] = inst->_class->_methods[uint32_t(_member_idx(n->val))].val;
                SQ_DEREF_WEAK(stk[i.a0]);
                DISPATCH();
            }
        }
    }
    SYNC();
    t1 = self;
    t2 = key;
    // A member taken from a class object (Base.method(), ::Base.constructor())
    // runs with the caller's `this`: the way to call a base class's methods.
    // Default methods of classes (instance(), getattributes()...) get the class.
    bool classmember = _type(t1) == OT_CLASS && _class(t1)->_members->GetPtr(t2);
    if (!Get(t1, t2, t3, false, i.op == _OP_PREPCALLKR))
        return LR_ERROR;
    RESTK();
    stk[i.a3] = classmember ? stk[0] : t1;
    stk[i.a0] = t3;
    SDISPATCH();
}
L_TAILCALL:
{
    // return f(...): when f is a script function the current frame is dropped
    // first, so tail recursion runs in constant stack. Anything else (natives,
    // classes, generators, wrong argument counts) is an ordinary call followed
    // by the RETURN after this instruction.
    const SQObjectPtr& callee = stk[i.a1];
    if (_type(callee) == OT_CLOSURE && _type(ci->_gen) == OT_NULL && SQInteger(_etraps._size) == ci->_etraps)
    {
        SQFunctionProto* f = _closure(callee)->Proto();
        SQInteger nargs = i.a3;
        SQInteger paramssize = SQInteger(f->_parameters._size) + 1;
        if (!f->_bgenerator && (nargs == paramssize || (f->_varparams && nargs > paramssize)))
        {
            SYNC();
            t1 = callee; // the stop hook may move the stack
            BUDGET();
            if (Hooked())
            {
                if (!CallDebugHook('r', ci->_proto, ci->_proto->GetLine(ip - 1)))
                    return LR_ERROR;
                RESTK();
            }
            SQInteger oldbase = _stackbase;
            SQInteger argbase = _stackbase + i.a2;
            for (SQInteger k = 0; k < nargs; k++)
                _stack[uint32_t(oldbase + k)] = _stack[uint32_t(argbase + k)];
            for (SQInteger k = oldbase + nargs; k < _top; k++)
                _stack[uint32_t(k)].Null();
            bool root = ci->_root;
            SQInteger target = ci->_target;
            while (SQInteger(_vargsstack.size()) > ci->_vargsbase)
                _vargsstack.pop_back();
            _stackbase = ci->_stackbase;
            _top = ci->_prevtop;
            _callsstack.pop_back();
            ci = _callsstack.size() ? &_callsstack.top() : nullptr;
            if (!StartCall(_closure(t1), target, nargs, oldbase, true))
                return LR_ERROR;
            ci->_root = root;
            t1.Null();
            RELOAD();
            DISPATCH();
        }
    }
    goto L_CALL;
}
L_CALL:
{
    t1 = stk[i.a1];
    SQInteger nargs = i.a3;
    SQInteger base = _stackbase + i.a2;
    SQInteger target = i.a0 == 0xFF ? -1 : i.a0;
    SYNC();
    BUDGET();
call_again:
    switch (_type(t1))
    {
    case OT_CLOSURE:
    {
        SQClosure* c = _closure(t1);
        SQFunctionProto* f = c->Proto();
        SQInteger newtop = base + f->_stacksize;
        if (nargs == SQInteger(f->_parameters._size) + 1 && !f->_bgenerator && _type(c->_env) == OT_NULL &&
            newtop + 16 <= SQInteger(_stack._size) && _callsstack._size < _callsstack._allocated &&
            _callsstack._size < SQ_MAX_CALLS)
        {
            // the common call: a script function with exactly its parameters
            CallInfo* n = new (&_callsstack._vals[_callsstack._size++]) CallInfo;
            std::memcpy(static_cast<void*>(&n->_closure), &t1, sizeof(SQObject)); // takes t1's reference
            t1._type = OT_NULL;
            t1._unVal.raw = nullptr;
            n->_ip = f->_instructions._vals;
            n->_proto = f;
            n->_prevtop = _top;
            n->_stackbase = _stackbase;
            n->_target = target;
            n->_nargs = nargs;
            n->_vargsbase = SQInteger(_vargsstack._size);
            n->_vargs = 0;
            n->_etraps = SQInteger(_etraps._size);
            n->_root = false;
            n->_generator = false;
            ci = n;
            _stackbase = base;
            _top = newtop;
            RELOAD();
            for (SQInteger k = 0; k < c->_noutervalues; k++)
                stk[nargs + k] = c->_outervalues[k];
            DISPATCH();
        }
        if (f->_bgenerator)
        {

            if (!Execute(t1, nargs, base, u1, false))
                return LR_ERROR;
            RESTK();
            if (target >= 0)
                stk[target] = u1;
            SDISPATCH();
        }
        if (!StartCall(c, target, nargs, base, false))
            return LR_ERROR;
        t1.Null();
        RELOAD();
        DISPATCH();
    }
    case OT_NATIVECLOSURE:
    {
        bool suspend;
        if (!CallNative(_nativeclosure(t1), nargs, base, t3, suspend))
            return LR_ERROR;
        RESTK();
        if (suspend)
        {
            if (_nnativecalls != 1)
            {
                RaiseError("cannot suspend through native calls/metamethods");
                return LR_ERROR;
            }
            if (target >= 0)
                stk[target] = t3;
            _suspended = 1;
            _suspended_root = ci->_root;
            _suspended_target = target;
            outres = t3;
            return LR_SUSPENDED;
        }
        if (target >= 0)
            stk[target] = t3;
        SDISPATCH();
    }
    case OT_CLASS:
    {

        u3 = t1;
        if (!CreateClassInstance(_class(u3), u1, u2))
            return LR_ERROR;
        RESTK();
        if (target >= 0)
            stk[target] = u1;
        if (_type(u2) == OT_NULL)
            SDISPATCH();
        _stack[uint32_t(base)] = u1;
        if (_type(u2) == OT_CLOSURE)
        {
            if (!StartCall(_closure(u2), -1, nargs, base, false))
                return LR_ERROR;
            RELOAD();
            SDISPATCH();
        }

        if (!Call(u2, nargs, base, t2, false))
            return LR_ERROR;
        RESTK();
        SDISPATCH();
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE:
    {

        bool found = _type(t1) == OT_INSTANCE
                         ? _instance(t1)->GetMetaMethod(MT_CALL, u1)
                         : static_cast<SQDelegable*>(_refcounted(t1))->GetMetaMethod(_ss, MT_CALL, u1);
        if (found && base - 1 >= _stackbase)
        {
            // _call(this = object, original this, args...): the object already
            // sits in the slot below `this`
            _stack[uint32_t(base - 1)] = t1;
            t1 = u1;
            base--;
            nargs++;
            goto call_again;
        }
        RaiseError("attempt to call '%s'", GetTypeName(t1));
        return LR_ERROR;
    }
    default:
        RaiseError("attempt to call '%s'", GetTypeName(t1));
        return LR_ERROR;
    }
}
L_RETURN:
{
    if (i.a0 != 0xFF)
        t1 = stk[i.a1];
    else
        t1.Null();
    if (_type(ci->_gen) == OT_NULL && ci->_vargs == 0 && SQInteger(_etraps._size) == ci->_etraps)
    {
        // the common return: leave a plain script frame
        SQObjectPtr* s = stk;
        SQObjectPtr* e = &_stack._vals[_top];
        for (; s < e; s++)
            if (ISREFCOUNTED(s->_type))
                s->Null();
            else
                s->_type = OT_NULL;
        SQInteger target = ci->_target;
        bool root = ci->_root;
        _stackbase = ci->_stackbase;
        _top = ci->_prevtop;
        _callsstack._vals[--_callsstack._size].~CallInfo();
        if (root)
        {
            // back to the host (or the native) that started this run
            ci = _callsstack._size ? &_callsstack._vals[_callsstack._size - 1] : nullptr;
            outres.Take(t1);
            return LR_DONE;
        }
        ci = &_callsstack._vals[_callsstack._size - 1];
        RELOAD();
        if (target >= 0)
        {
            SQObjectPtr& d = stk[target];
            if (ISREFCOUNTED(d._type))
            {
                d = t1;
                t1.Null();
            }
            else
            {
                std::memcpy(static_cast<void*>(&d), &t1, sizeof(SQObject)); // moves t1's reference
                t1._type = OT_NULL;
                t1._unVal.raw = nullptr;
            }
        }
        else
        {
            t1.Null();
        }
        DISPATCH();
    }
    SYNC();
    bool root = ci->_root;
    SQInteger target = ci->_target;
    MarkGeneratorDead();
    LeaveFrame();
    if (root)
    {
        outres = t1;
        return LR_DONE;
    }
    RELOAD();
    if (target >= 0)
        stk[target] = t1;
    t1.Null();
    DISPATCH();
}
L_CLOSURE:
{
    SQFunctionProto* f = _funcproto(ci->_proto->_functions[uint32_t(i.a1)]);
    SQClosure* c = SQClosure::Create(_ss, f);
    t1 = SQObjectPtr(c);
    for (uint32_t k = 0; k < f->_outervalues.size(); k++)
        c->_outervalues[k] = stk[i.a2 + k];
    stk[i.a0] = t1;
    SDISPATCH();
}
L_NEWTABLE:
    stk[i.a0] = SQObjectPtr(SQTable::Create(_ss, i.a1));
    DISPATCH();
L_NEWARRAY:
{
    SQArray* a = SQArray::Create(_ss, 0);
    t1 = SQObjectPtr(a);
    a->_values.reserve(uint32_t(i.a1));
    stk[i.a0] = t1;
    SDISPATCH();
}
L_APPENDARRAY:
    _array(stk[i.a0])->_values.push_back(stk[i.a1]);
    DISPATCH();
L_GETPARENT:
{
    const SQObjectPtr& o = stk[i.a1];
    switch (_type(o))
    {
    case OT_TABLE:
    case OT_USERDATA:
        t1 = SQObjectPtr(static_cast<SQDelegable*>(_refcounted(o))->_delegate);
        break;
    case OT_CLASS:
        t1 = SQObjectPtr(_class(o)->_base);
        break;
    default:
        RaiseError("'parent' applies to tables and classes (%s given)", GetTypeName(o));
        FAIL();
    }
    stk[i.a0] = t1;
    SDISPATCH();
}
L_DELEGATE:
{
    t1 = stk[i.a1];
    t2 = stk[i.a2];
    if (_type(t2) != OT_TABLE)
    {
        RaiseError("only a table can have a delegate (%s given)", GetTypeName(t2));
        FAIL();
    }
    if (_type(t1) != OT_TABLE && _type(t1) != OT_NULL)
    {
        RaiseError("a delegate must be a table or null (%s given)", GetTypeName(t1));
        FAIL();
    }
    if (!_table(t2)->SetDelegate(_type(t1) == OT_TABLE ? _table(t1) : nullptr))
    {
        RaiseError("delegate cycle");
        FAIL();
    }
    stk[i.a0] = t2;
    SDISPATCH();
}
L_VARGC:
    stk[i.a0] = SQInteger(ci->_vargs);
    DISPATCH();
L_GETVARGV:
{
    const SQObjectPtr& idx = stk[i.a1];
    if (!sq_isnumber(idx) || tointeger(idx) < 0 || tointeger(idx) >= ci->_vargs)
    {
        RaiseError("the index doesn't exist");
        FAIL();
    }
    stk[i.a0] = _vargsstack[uint32_t(ci->_vargsbase + tointeger(idx))];
    DISPATCH();
}
L_FOREACH:
{
    BUDGET();
    SQObjectPtr& cont = stk[i.a0];
    SQObjectPtr* kv = &stk[i.a2]; // key, value, iterator state
    switch (_type(cont))
    {
    case OT_TABLE:
    {
        SQInteger pos = _type(kv[2]) == OT_NULL ? 0 : _integer(kv[2]);
        SQInteger r = _table(cont)->Next(pos, t1, t2);
        if (r < 0)
        {
            ip += i.a1;
            SDISPATCH();
        }
        kv[0] = t1;
        kv[1] = t2;
        SQ_DEREF_WEAK(kv[1]);
        kv[2] = r;
        ip++; // skip POSTFOREACH
        SDISPATCH();
    }
    case OT_ARRAY:
    {
        SQInteger pos = _type(kv[2]) == OT_NULL ? 0 : _integer(kv[2]);
        if (pos >= _array(cont)->Size())
        {
            ip += i.a1;
            SDISPATCH();
        }
        kv[0] = pos;
        kv[1] = _array(cont)->_values[uint32_t(pos)];
        SQ_DEREF_WEAK(kv[1]);
        kv[2] = pos + 1;
        ip++;
        SDISPATCH();
    }
    case OT_STRING:
    {
        SQInteger pos = _type(kv[2]) == OT_NULL ? 0 : _integer(kv[2]);
        if (pos >= _string(cont)->_len)
        {
            ip += i.a1;
            SDISPATCH();
        }
        kv[0] = pos;
        kv[1] = SQInteger(static_cast<unsigned char>(_string(cont)->_val[pos]));
        kv[2] = pos + 1;
        ip++;
        SDISPATCH();
    }
    case OT_CLASS:
    {
        SQInteger pos = _type(kv[2]) == OT_NULL ? 0 : _integer(kv[2]);
        SQInteger r = _class(cont)->Next(pos, t1, t2);
        if (r < 0)
        {
            ip += i.a1;
            SDISPATCH();
        }
        kv[0] = t1;
        kv[1] = t2;
        SQ_DEREF_WEAK(kv[1]);
        kv[2] = r;
        ip++;
        SDISPATCH();
    }
    case OT_INSTANCE:
    case OT_USERDATA:
    {
        bool found = _type(cont) == OT_INSTANCE ? _instance(cont)->GetMetaMethod(MT_NEXTI, u1)
                                                : _userdata(cont)->GetMetaMethod(_ss, MT_NEXTI, u1);
        if (found)
        {
            SYNC();
            t1 = cont;
            t2 = kv[2];
            if (!CallMetaMethod1(u1, t1, t2, t3))
                return LR_ERROR;
            RESTK();
            if (_type(t3) == OT_NULL)
            {
                ip += i.a1;
                SDISPATCH();
            }
            if (!Get(t1, t3, t4, false, false))
                return LR_ERROR;
            RESTK();
            kv = &stk[i.a2];
            kv[0] = t3;
            kv[1] = t4;
            kv[2] = t3;
            ip++;
            SDISPATCH();
        }
        // without _nexti there is nothing to iterate: members are not
        RaiseError("_nexti failed");
        FAIL();
    }
    case OT_GENERATOR:
    {
        SQGenerator* g = _generator(cont);
        if (g->_state == SQGenerator::eDead)
        {
            ip += i.a1;
            SDISPATCH();
        }
        SQInteger pos = _type(kv[2]) == OT_NULL ? 0 : _integer(kv[2]);
        kv[0] = pos;
        kv[2] = pos + 1;
        SYNC();
        t1 = cont;
        if (!g->Resume(this, i.a2 + 1))
            return LR_ERROR;
        ci->_gen = t1;
        RELOAD();
        SDISPATCH();
    }
    default:
        RaiseError("cannot iterate %s", GetTypeName(cont));
        FAIL();
    }
}
L_POSTFOREACH:
    if (_type(stk[i.a0]) == OT_GENERATOR && _generator(stk[i.a0])->_state == SQGenerator::eDead)
        ip += i.a1;
    DISPATCH();
L_YIELD:
{
    if (_type(ci->_gen) != OT_GENERATOR)
    {
        RaiseError("internal error: yield outside a generator");
        FAIL();
    }
    if (i.a0 != 0xFF)
        t1 = stk[i.a1];
    else
        t1.Null();
    SYNC();
    t2 = ci->_gen;
    bool root = ci->_root;
    SQInteger target = ci->_target;
    _generator(t2)->Yield(this, target);
    ci->_gen.Null();
    // the frame's traps now belong to the generator
    ci->_etraps = SQInteger(_etraps.size());
    LeaveFrame();
    if (root)
    {
        outres = t1;
        return LR_DONE;
    }
    RELOAD();
    if (target >= 0)
        stk[target] = t1;
    SDISPATCH();
}
L_RESUME:
{
    if (_type(stk[i.a1]) != OT_GENERATOR)
    {
        RaiseError("trying to resume a '%s',only generators can be resumed", GetTypeName(stk[i.a1]));
        FAIL();
    }
    SYNC();
    t1 = stk[i.a1];
    if (!_generator(t1)->Resume(this, i.a0))
        return LR_ERROR;
    ci->_gen = t1;
    RELOAD();
    SDISPATCH();
}
L_PUSHTRAP:
{
    SQTrap t;
    t._stackbase = _stackbase;
    t._stacksize = _top;
    t._ip = ip + i.a1;
    t._catchreg = i.a0;
    t._callsdepth = SQInteger(_callsstack.size());
    _etraps.push_back(t);
    DISPATCH();
}
L_POPTRAP:
    for (int k = 0; k < i.a0; k++)
        _etraps.pop_back();
    DISPATCH();
L_THROW:
    _lasterror = stk[i.a0];
    _errorhandled = false;
    FAIL();
L_CLASS:
{
    SYNC();
    if (i.a1 != -1)
        t1 = stk[i.a1];
    if (i.a2 != 0xFF)
        t2 = stk[i.a2];
    if (!DoClass(t3, i.a1 != -1 ? &t1 : nullptr, i.a2 != 0xFF ? &t2 : nullptr))
        return LR_ERROR;
    RESTK();
    stk[i.a0] = t3;
    SDISPATCH();
}
}
