// The base library (global functions) and the default delegates of the
// built-in types, as Squirrel 2.2 has them (no callee, setdelegate,
// getdelegate, array find, class getbase or rawget/rawset on classes and
// instances, thread getstackinfos, closure getinfos).
//
// Choices where the language leaves the behaviour open: getstackinfos(level)
// counts as sq_stackinfos does (0 is getstackinfos itself, 1 the function
// calling it); suspend() on the main thread returns to the host, which may
// continue with sq_wakeupvm; setdebughook accepts a function or null.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "squirrel/src/sqvm.h"

namespace
{

SQObjectPtr& Arg(HSQUIRRELVM v, SQInteger idx)
{
    return stack_get(v, idx);
}

SQInteger PushResult(HSQUIRRELVM v, const SQObjectPtr& o)
{
    v->Push(o);
    return 1;
}

// Reads the number at the start of the string, as C's strtod/strtol do
// (leading white space and a sign allowed, anything after the number
// ignored): "12abc" is 12. A string containing a '.' is read as a float,
// any other as a decimal integer ("1e3" is 1, "0x10" is 0). Fails only when
// no number starts the string. Integers beyond 32 bits clamp to the nearest
// limit, as strtol does with a 32-bit long.
bool StrToNum(const SQString* str, SQObjectPtr& res)
{
    const SQChar* s = str->_val;
    char* end = nullptr;
    if (std::memchr(s, '.', size_t(str->_len)))
    {
        double d = std::strtod(s, &end);
        if (end == s)
            return false;
        res = SQObjectPtr(SQFloat(d));
        return true;
    }
    long long n = std::strtoll(s, &end, 10);
    if (end == s)
        return false;
    if (n > 2147483647LL)
        n = 2147483647LL;
    if (n < -2147483648LL)
        n = -2147483648LL;
    res = SQObjectPtr(SQInteger(n));
    return true;
}

// --- base functions ------------------------------------------------------------
SQInteger base_seterrorhandler(HSQUIRRELVM v)
{
    sq_seterrorhandler(v);
    return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v)
{
    sq_enabledebuginfo(v, sq_isfalse(Arg(v, 2)) ? SQFalse : SQTrue);
    return 0;
}

SQInteger base_getroottable(HSQUIRRELVM v)
{
    return PushResult(v, v->_roottable);
}

SQInteger base_setroottable(HSQUIRRELVM v)
{
    SQObjectPtr old = v->_roottable;
    if (SQ_FAILED(sq_setroottable(v)))
        return SQ_ERROR;
    return PushResult(v, old);
}

SQInteger base_getconsttable(HSQUIRRELVM v)
{
    return PushResult(v, v->_ss->_consts);
}

SQInteger base_setconsttable(HSQUIRRELVM v)
{
    SQObjectPtr old = v->_ss->_consts;
    if (SQ_FAILED(sq_setconsttable(v)))
        return SQ_ERROR;
    return PushResult(v, old);
}

SQInteger base_assert(HSQUIRRELVM v)
{
    if (sq_isfalse(Arg(v, 2)))
        return sq_throwerror(v, "assertion failed");
    return 0;
}

SQInteger base_print(HSQUIRRELVM v)
{
    SQObjectPtr s;
    SQObjectPtr o = Arg(v, 2);
    if (!v->ToString(o, s))
        return SQ_ERROR;
    if (v->_ss->_printfunc)
        v->_ss->_printfunc(v, "%s", _string(s)->_val);
    return 0;
}

SQInteger base_compilestring(HSQUIRRELVM v)
{
    SQInteger nargs = sq_gettop(v);
    const SQChar* src = nullptr;
    const SQChar* name = "unnamedbuffer";
    sq_getstring(v, 2, &src);
    if (nargs > 2)
        sq_getstring(v, 3, &name);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src, _string(Arg(v, 2))->_len, name, SQFalse)))
        return 1;
    return SQ_ERROR;
}

SQInteger base_collectgarbage(HSQUIRRELVM v)
{
    return PushResult(v, SQObjectPtr(sq_collectgarbage(v)));
}

SQInteger base_type(HSQUIRRELVM v)
{
    return PushResult(v, SQObjectPtr(SQString::Create(v->_ss, GetTypeName(Arg(v, 2)))));
}

SQInteger base_setdebughook(HSQUIRRELVM v)
{
    SQObjectPtr& o = Arg(v, 2);
    if (_type(o) != OT_CLOSURE && _type(o) != OT_NATIVECLOSURE && _type(o) != OT_NULL)
        return sq_throwerror(v, "invalid parameter type");
    sq_setdebughook(v);
    return 0;
}

SQInteger base_getstackinfos(HSQUIRRELVM v)
{
    SQInteger level;
    SQStackInfos si;
    sq_getinteger(v, 2, &level);
    if (SQ_FAILED(sq_stackinfos(v, level, &si)))
    {
        v->Push(SQObjectPtr());
        return 1;
    }
    SQObjectPtr t(SQTable::Create(v->_ss, 4));
    SQSharedState* ss = v->_ss;
    _table(t)->NewSlot(SQObjectPtr(SQString::Create(ss, "func")),
                       SQObjectPtr(SQString::Create(ss, si.funcname)));
    _table(t)->NewSlot(SQObjectPtr(SQString::Create(ss, "src")),
                       SQObjectPtr(SQString::Create(ss, si.source)));
    _table(t)->NewSlot(SQObjectPtr(SQString::Create(ss, "line")), SQObjectPtr(si.line));
    SQObjectPtr locals(SQTable::Create(ss, 0));
    for (SQUnsignedInteger seq = 0;; seq++)
    {
        const SQChar* name = sq_getlocal(v, SQUnsignedInteger(level), seq);
        if (!name)
            break;
        SQObjectPtr val = v->Top();
        v->Pop();
        _table(locals)->NewSlot(SQObjectPtr(SQString::Create(ss, name)), val);
    }
    _table(t)->NewSlot(SQObjectPtr(SQString::Create(ss, "locals")), locals);
    return PushResult(v, t);
}

SQInteger base_newthread(HSQUIRRELVM v)
{
    SQObjectPtr func = Arg(v, 2);
    SQInteger stksize = 64;
    HSQUIRRELVM th = sq_newthread(v, stksize);
    if (!th)
        return SQ_ERROR;
    th->Push(func);
    return 1;
}

// Suspends the running thread; on the main thread sq_call returns to the
// host with the machine suspended (sq_wakeupvm continues it).
SQInteger base_suspend(HSQUIRRELVM v)
{
    if (sq_gettop(v) < 2)
        v->Push(SQObjectPtr());
    return sq_suspendvm(v);
}

SQInteger base_array(HSQUIRRELVM v)
{
    SQInteger size = tointeger(Arg(v, 2));
    if (size < 0)
        return sq_throwerror(v, "negative size");
    SQObjectPtr fill;
    if (sq_gettop(v) > 2)
        fill = Arg(v, 3);
    SQArray* a = SQArray::Create(v->_ss, 0);
    SQObjectPtr hold(a);
    a->_values.resize(uint32_t(size), fill);
    return PushResult(v, hold);
}

// --- shared delegate functions -------------------------------------------------------
SQInteger default_delegate_len(HSQUIRRELVM v)
{
    v->Push(SQObjectPtr(sq_getsize(v, 1)));
    return 1;
}

SQInteger default_delegate_tofloat(HSQUIRRELVM v)
{
    SQObjectPtr& o = Arg(v, 1);
    switch (_type(o))
    {
    case OT_STRING:
    {
        SQObjectPtr res;
        if (StrToNum(_string(o), res))
            return PushResult(v, SQObjectPtr(tofloat(res)));
        return sq_throwerror(v, "cannot convert the string");
    }
    case OT_INTEGER:
    case OT_FLOAT:
        return PushResult(v, SQObjectPtr(tofloat(o)));
    case OT_BOOL:
        return PushResult(v, SQObjectPtr(SQFloat(_integer(o) ? 1 : 0)));
    default:
        v->Push(SQObjectPtr());
        return 1;
    }
}

SQInteger default_delegate_tointeger(HSQUIRRELVM v)
{
    SQObjectPtr& o = Arg(v, 1);
    switch (_type(o))
    {
    case OT_STRING:
    {
        SQObjectPtr res;
        if (StrToNum(_string(o), res))
            return PushResult(v, SQObjectPtr(tointeger(res)));
        return sq_throwerror(v, "cannot convert the string");
    }
    case OT_INTEGER:
    case OT_FLOAT:
        return PushResult(v, SQObjectPtr(tointeger(o)));
    case OT_BOOL:
        return PushResult(v, SQObjectPtr(SQInteger(_integer(o) ? 1 : 0)));
    default:
        v->Push(SQObjectPtr());
        return 1;
    }
}

SQInteger default_delegate_tostring(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_tostring(v, 1)))
        return SQ_ERROR;
    return 1;
}

SQInteger obj_delegate_weakref(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

SQInteger number_delegate_tochar(HSQUIRRELVM v)
{
    SQChar c = SQChar(tointeger(Arg(v, 1)));
    v->Push(SQObjectPtr(SQString::Create(v->_ss, &c, 1)));
    return 1;
}

SQInteger obj_clear(HSQUIRRELVM v)
{
    return sq_clear(v, 1);
}

// --- table -----------------------------------------------------------------------
SQInteger table_rawdelete(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_rawdeleteslot(v, 1, SQTrue)))
        return SQ_ERROR;
    return 1;
}

SQInteger container_rawexists(HSQUIRRELVM v)
{
    if (SQ_SUCCEEDED(sq_rawget(v, -2)))
    {
        sq_pushbool(v, SQTrue);
        return 1;
    }
    sq_pushbool(v, SQFalse);
    return 1;
}

SQInteger container_rawset(HSQUIRRELVM v)
{
    return sq_rawset(v, -3);
}

SQInteger container_rawget(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_rawget(v, -2)) ? 1 : SQ_ERROR;
}

// --- array -------------------------------------------------------------------------
SQInteger array_append(HSQUIRRELVM v)
{
    return sq_arrayappend(v, -2);
}

SQInteger array_extend(HSQUIRRELVM v)
{
    SQObjectPtr a = Arg(v, 1);
    SQObjectPtr b = Arg(v, 2);
    SQArray* src = _array(b);
    SQInteger n = src->Size();
    for (SQInteger i = 0; i < n && i < src->Size(); i++)
        _array(a)->_values.push_back(src->_values[uint32_t(i)]);
    return PushResult(v, a);
}

SQInteger array_reverse(HSQUIRRELVM v)
{
    return sq_arrayreverse(v, -1);
}

SQInteger array_pop(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_arraypop(v, 1, SQTrue)) ? 1 : SQ_ERROR;
}

SQInteger array_top(HSQUIRRELVM v)
{
    SQObjectPtr& o = Arg(v, 1);
    if (_array(o)->Size() > 0)
        return PushResult(v, _array(o)->_values.top());
    return sq_throwerror(v, "top() on a empty array");
}

SQInteger array_insert(HSQUIRRELVM v)
{
    SQObjectPtr& o = Arg(v, 1);
    SQObjectPtr& idx = Arg(v, 2);
    SQObjectPtr val = Arg(v, 3);
    SQInteger i = tointeger(idx);
    if (i < 0 || i > _array(o)->Size())
        return sq_throwerror(v, "index out of range");
    SQObjectPtr a = o;
    _array(a)->_values.insert(uint32_t(i), val);
    return 0;
}

SQInteger array_remove(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQInteger i = tointeger(Arg(v, 2));
    if (i < 0 || i >= _array(o)->Size())
        return sq_throwerror(v, "idx out of range");
    SQObjectPtr val = _array(o)->_values[uint32_t(i)];
    _array(o)->_values.remove(uint32_t(i));
    return PushResult(v, val);
}

SQInteger array_resize(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQInteger n = tointeger(Arg(v, 2));
    SQObjectPtr fill;
    if (sq_gettop(v) > 2)
        fill = Arg(v, 3);
    if (n < 0)
        return sq_throwerror(v, "negative size");
    _array(o)->_values.resize(uint32_t(n), fill);
    return 0;
}

// Comparison for sort: the default order, or the script's function.
bool SortCompare(HSQUIRRELVM v, const SQObjectPtr& func, const SQObjectPtr& a, const SQObjectPtr& b,
                 SQInteger& ret)
{
    if (_type(func) == OT_NULL)
        return v->ObjCmp(a, b, ret);
    SQInteger top = sq_gettop(v);
    v->Push(func);
    v->Push(v->_roottable);
    v->Push(a);
    v->Push(b);
    if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse)))
    {
        sq_settop(v, top);
        return false;
    }
    SQObjectPtr r = v->Top();
    sq_settop(v, top);
    if (_type(r) != OT_INTEGER)
    {
        v->Raise_Error("numeric value expected as return value of the compare function");
        return false;
    }
    ret = _integer(r);
    return true;
}

SQInteger array_sort(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQObjectPtr func;
    if (sq_gettop(v) > 1)
        func = Arg(v, 2);
    // merge sort on a copy: a compare function that is inconsistent or that
    // changes the array cannot make the sort read out of bounds
    SQObjectPtr work(SQArray::Create(v->_ss, 0));
    SQObjectPtr tmp(SQArray::Create(v->_ss, 0));
    v->Push(work); // keep the copies reachable while scripts run
    v->Push(tmp);
    sqvector<SQObjectPtr>& a = _array(work)->_values;
    a.copyfrom(_array(o)->_values);
    SQInteger n = SQInteger(a.size());
    _array(tmp)->_values.resize(uint32_t(n));
    sqvector<SQObjectPtr>& t = _array(tmp)->_values;
    for (SQInteger width = 1; width < n; width *= 2)
    {
        for (SQInteger lo = 0; lo < n; lo += 2 * width)
        {
            SQInteger mid = lo + width < n ? lo + width : n;
            SQInteger hi = lo + 2 * width < n ? lo + 2 * width : n;
            SQInteger i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
            {
                SQInteger c;
                if (!SortCompare(v, func, a[uint32_t(j)], a[uint32_t(i)], c))
                    return SQ_ERROR;
                if (a.size() != uint32_t(n) || t.size() != uint32_t(n))
                    return sq_throwerror(v, "array changed during sort");
                if (c < 0)
                    t[uint32_t(k++)] = a[uint32_t(j++)];
                else
                    t[uint32_t(k++)] = a[uint32_t(i++)];
            }
            while (i < mid)
                t[uint32_t(k++)] = a[uint32_t(i++)];
            while (j < hi)
                t[uint32_t(k++)] = a[uint32_t(j++)];
            for (SQInteger m = lo; m < hi; m++)
                a[uint32_t(m)] = t[uint32_t(m)];
        }
    }
    _array(o)->_values.copyfrom(a);
    v->Pop(2);
    return 0;
}

bool SliceRange(SQInteger len, SQInteger nargs, HSQUIRRELVM v, SQInteger& s, SQInteger& e)
{
    s = tointeger(Arg(v, 2));
    e = len;
    if (nargs > 2)
    {
        if (!sq_isnumber(Arg(v, 3)))
        {
            v->Raise_Error("wrong parameter type");
            return false;
        }
        e = tointeger(Arg(v, 3));
    }
    if (s < 0)
        s = len + s;
    if (e < 0)
        e = len + e;
    if (s > e)
    {
        v->Raise_Error("wrong indexes");
        return false;
    }
    if (s < 0 || e > len)
    {
        v->Raise_Error("slice out of range");
        return false;
    }
    return true;
}

SQInteger array_slice(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQInteger s, e;
    if (!SliceRange(_array(o)->Size(), sq_gettop(v), v, s, e))
        return SQ_ERROR;
    SQObjectPtr res(SQArray::Create(v->_ss, 0));
    _array(res)->_values.reserve(uint32_t(e - s));
    for (SQInteger i = s; i < e; i++)
        _array(res)->_values.push_back(_array(o)->_values[uint32_t(i)]);
    return PushResult(v, res);
}

// --- string ------------------------------------------------------------------------
SQInteger string_slice(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQInteger s, e;
    if (!SliceRange(_string(o)->_len, sq_gettop(v), v, s, e))
        return SQ_ERROR;
    return PushResult(v, SQObjectPtr(SQString::Create(v->_ss, _string(o)->_val + s, e - s)));
}

SQInteger string_find(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQObjectPtr sub = Arg(v, 2);
    SQInteger start = 0;
    if (sq_gettop(v) > 2)
        start = tointeger(Arg(v, 3));
    SQString* s = _string(o);
    SQString* p = _string(sub);
    if (start < 0 || start > s->_len)
    {
        v->Push(SQObjectPtr());
        return 1;
    }
    for (SQInteger i = start; i + p->_len <= s->_len; i++)
    {
        if (std::memcmp(s->_val + i, p->_val, size_t(p->_len)) == 0)
            return PushResult(v, SQObjectPtr(i));
    }
    v->Push(SQObjectPtr());
    return 1;
}

SQInteger string_case(HSQUIRRELVM v, bool upper)
{
    SQString* s = _string(Arg(v, 1));
    SQChar* buf = v->_ss->GetScratchPad(s->_len + 1);
    for (SQInteger i = 0; i < s->_len; i++)
    {
        unsigned char c = static_cast<unsigned char>(s->_val[i]);
        buf[i] = SQChar(upper ? std::toupper(c) : std::tolower(c));
    }
    return PushResult(v, SQObjectPtr(SQString::Create(v->_ss, buf, s->_len)));
}
SQInteger string_tolower(HSQUIRRELVM v)
{
    return string_case(v, false);
}
SQInteger string_toupper(HSQUIRRELVM v)
{
    return string_case(v, true);
}

// --- closure -----------------------------------------------------------------------
SQInteger closure_call(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_call(v, sq_gettop(v) - 1, SQTrue, SQTrue)) ? 1 : SQ_ERROR;
}

SQInteger closure_pcall(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_call(v, sq_gettop(v) - 1, SQTrue, SQFalse)) ? 1 : SQ_ERROR;
}

SQInteger closure_acall_impl(HSQUIRRELVM v, bool raise)
{
    SQObjectPtr arr = Arg(v, 2);
    SQInteger n = _array(arr)->Size();
    if (n < 1)
        return sq_throwerror(v, "the array must contain at least the 'this' parameter");
    v->Pop();
    for (SQInteger i = 0; i < n; i++)
        v->Push(_array(arr)->_values[uint32_t(i)]);
    return SQ_SUCCEEDED(sq_call(v, n, SQTrue, raise ? SQTrue : SQFalse)) ? 1 : SQ_ERROR;
}
SQInteger closure_acall(HSQUIRRELVM v)
{
    return closure_acall_impl(v, true);
}
SQInteger closure_pacall(HSQUIRRELVM v)
{
    return closure_acall_impl(v, false);
}

SQInteger closure_bindenv(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_bindenv(v, 1)))
        return SQ_ERROR;
    return 1;
}

// --- generator ---------------------------------------------------------------------
SQInteger generator_getstatus(HSQUIRRELVM v)
{
    SQGenerator* g = _generator(Arg(v, 1));
    const char* s = g->_state == SQGenerator::eSuspended ? "suspended"
                    : g->_state == SQGenerator::eDead    ? "dead"
                                                         : "running";
    return PushResult(v, SQObjectPtr(SQString::Create(v->_ss, s)));
}

// --- thread --------------------------------------------------------------------------
SQInteger thread_call(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQVM* th = _thread(o);
    if (th->_suspended || th->_callsstack.size() != 0)
        return sq_throwerror(v, "the thread is already running");
    SQInteger nparams = sq_gettop(v); // this + args (slot 1 is replaced by the thread's own this)
    if (th->_top < 1)
        return sq_throwerror(v, "the thread has no function");
    th->Push(th->_roottable);
    for (SQInteger i = 2; i <= nparams; i++)
        th->Push(Arg(v, i));
    SQObjectPtr res;
    SQObjectPtr clo = th->GetUp(-(nparams + 1));
    if (th->Call(clo, nparams, th->_top - nparams, res, true))
    {
        if (!th->_suspended)
            th->Pop(nparams);
        return PushResult(v, res);
    }
    th->Pop(nparams);
    v->_lasterror = th->_lasterror;
    v->_errorhandled = th->_errorhandled;
    return SQ_ERROR;
}

SQInteger thread_wakeup(HSQUIRRELVM v)
{
    SQObjectPtr o = Arg(v, 1);
    SQVM* th = _thread(o);
    if (!th->_suspended)
        return sq_throwerror(v, "cannot wakeup a thread that is not suspended");
    if (th == v)
        return sq_throwerror(v, "cannot wakeup the running thread");
    SQObjectPtr val;
    if (sq_gettop(v) > 1)
        val = Arg(v, 2);
    th->Push(val);
    if (SQ_FAILED(sq_wakeupvm(th, SQTrue, SQTrue, SQTrue)))
    {
        v->_lasterror = th->_lasterror;
        v->_errorhandled = th->_errorhandled;
        return SQ_ERROR;
    }
    SQObjectPtr r = th->Top();
    th->Pop();
    return PushResult(v, r);
}

SQInteger thread_getstatus(HSQUIRRELVM v)
{
    SQVM* th = _thread(Arg(v, 1));
    const char* s = "idle";
    switch (sq_getvmstate(th))
    {
    case SQ_VMSTATE_RUNNING:
        s = "running";
        break;
    case SQ_VMSTATE_SUSPENDED:
        s = "suspended";
        break;
    default:
        break;
    }
    return PushResult(v, SQObjectPtr(SQString::Create(v->_ss, s)));
}

// --- class / instance ------------------------------------------------------------------
SQInteger class_getattributes(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_getattributes(v, -2)) ? 1 : SQ_ERROR;
}
SQInteger class_setattributes(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_setattributes(v, -3)) ? 1 : SQ_ERROR;
}
SQInteger class_instance(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_createinstance(v, -1)) ? 1 : SQ_ERROR;
}
SQInteger instance_getclass(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_getclass(v, 1)) ? 1 : SQ_ERROR;
}

// --- weakref -----------------------------------------------------------------------------
SQInteger weakref_ref(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_getweakrefval(v, 1)) ? 1 : SQ_ERROR;
}

// ---------------------------------------------------------------------------
void RegisterFunctions(HSQUIRRELVM v, SQTable* t, const SQRegFunction* fns)
{
    SQSharedState* ss = v->_ss;
    for (const SQRegFunction* f = fns; f->name; f++)
    {
        SQNativeClosure* nc = SQNativeClosure::Create(ss, f->f, 0);
        SQObjectPtr c(nc);
        nc->_name = SQObjectPtr(SQString::Create(ss, f->name));
        v->Push(c);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        v->Pop();
        t->NewSlot(SQObjectPtr(SQString::Create(ss, f->name)), c);
    }
}

const SQRegFunction kBaseFuncs[] = {{"seterrorhandler", base_seterrorhandler, 2, nullptr},
                                    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
                                    {"getroottable", base_getroottable, 1, nullptr},
                                    {"setroottable", base_setroottable, 2, nullptr},
                                    {"getconsttable", base_getconsttable, 1, nullptr},
                                    {"setconsttable", base_setconsttable, 2, nullptr},
                                    {"assert", base_assert, 2, nullptr},
                                    {"print", base_print, 2, nullptr},
                                    {"compilestring", base_compilestring, -2, ".ss"},
                                    {"collectgarbage", base_collectgarbage, 1, "t"},
                                    {"type", base_type, 2, nullptr},
                                    {"setdebughook", base_setdebughook, 2, nullptr},
                                    {"getstackinfos", base_getstackinfos, 2, ".n"},
                                    {"newthread", base_newthread, 2, ".c"},
                                    {"suspend", base_suspend, -1, nullptr},
                                    {"array", base_array, -2, ".n"},
                                    {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kNumberDelegate[] = {
    {"tofloat", default_delegate_tofloat, 1, "n|b"}, {"tointeger", default_delegate_tointeger, 1, "n|b"},
    {"tostring", default_delegate_tostring, 1, "."}, {"tochar", number_delegate_tochar, 1, "n|b"},
    {"weakref", obj_delegate_weakref, 1, nullptr},   {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kStringDelegate[] = {{"len", default_delegate_len, 1, "s"},
                                         {"tointeger", default_delegate_tointeger, 1, "s"},
                                         {"tofloat", default_delegate_tofloat, 1, "s"},
                                         {"tostring", default_delegate_tostring, 1, "."},
                                         {"slice", string_slice, -2, "snn"},
                                         {"find", string_find, -2, "ssn"},
                                         {"tolower", string_tolower, 1, "s"},
                                         {"toupper", string_toupper, 1, "s"},
                                         {"weakref", obj_delegate_weakref, 1, nullptr},
                                         {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kTableDelegate[] = {{"len", default_delegate_len, 1, "t"},
                                        {"rawget", container_rawget, 2, "t"},
                                        {"rawset", container_rawset, 3, "t"},
                                        {"rawdelete", table_rawdelete, 2, "t"},
                                        {"rawin", container_rawexists, 2, "t"},
                                        {"weakref", obj_delegate_weakref, 1, nullptr},
                                        {"tostring", default_delegate_tostring, 1, "."},
                                        {"clear", obj_clear, 1, "."},
                                        {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kArrayDelegate[] = {{"len", default_delegate_len, 1, "a"},
                                        {"append", array_append, 2, "a"},
                                        {"push", array_append, 2, "a"},
                                        {"extend", array_extend, 2, "aa"},
                                        {"pop", array_pop, 1, "a"},
                                        {"top", array_top, 1, "a"},
                                        {"insert", array_insert, 3, "an"},
                                        {"remove", array_remove, 2, "an"},
                                        {"resize", array_resize, -2, "an"},
                                        {"reverse", array_reverse, 1, "a"},
                                        {"sort", array_sort, -1, "ac"},
                                        {"slice", array_slice, -2, "ann"},
                                        {"weakref", obj_delegate_weakref, 1, nullptr},
                                        {"tostring", default_delegate_tostring, 1, "."},
                                        {"clear", obj_clear, 1, "."},
                                        {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kClosureDelegate[] = {{"call", closure_call, -1, "c"},
                                          {"pcall", closure_pcall, -1, "c"},
                                          {"acall", closure_acall, 2, "ca"},
                                          {"pacall", closure_pacall, 2, "ca"},
                                          {"weakref", obj_delegate_weakref, 1, nullptr},
                                          {"tostring", default_delegate_tostring, 1, "."},
                                          {"bindenv", closure_bindenv, 2, "c x|y|t"},
                                          {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kGeneratorDelegate[] = {{"getstatus", generator_getstatus, 1, "g"},
                                            {"weakref", obj_delegate_weakref, 1, nullptr},
                                            {"tostring", default_delegate_tostring, 1, "."},
                                            {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kThreadDelegate[] = {{"call", thread_call, -1, "v"},
                                         {"wakeup", thread_wakeup, -1, "v"},
                                         {"getstatus", thread_getstatus, 1, "v"},
                                         {"weakref", obj_delegate_weakref, 1, nullptr},
                                         {"tostring", default_delegate_tostring, 1, "."},
                                         {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kClassDelegate[] = {{"getattributes", class_getattributes, 2, "y."},
                                        {"setattributes", class_setattributes, 3, "y.."},
                                        {"rawin", container_rawexists, 2, "y"},
                                        {"weakref", obj_delegate_weakref, 1, nullptr},
                                        {"tostring", default_delegate_tostring, 1, "."},
                                        {"instance", class_instance, 1, "y"},
                                        {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kInstanceDelegate[] = {{"getclass", instance_getclass, 1, "x"},
                                           {"rawin", container_rawexists, 2, "x"},
                                           {"weakref", obj_delegate_weakref, 1, nullptr},
                                           {"tostring", default_delegate_tostring, 1, "."},
                                           {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kWeakRefDelegate[] = {{"ref", weakref_ref, 1, "r"},
                                          {"weakref", obj_delegate_weakref, 1, nullptr},
                                          {"tostring", default_delegate_tostring, 1, "."},
                                          {nullptr, nullptr, 0, nullptr}};

SQObjectPtr MakeDelegate(HSQUIRRELVM v, const SQRegFunction* fns)
{
    SQObjectPtr t(SQTable::Create(v->_ss, 0));
    RegisterFunctions(v, _table(t), fns);
    return t;
}

} // namespace

void sq_init_default_delegates(SQSharedState* ss, SQVM* v)
{
    ss->_number_default_delegate = MakeDelegate(v, kNumberDelegate);
    ss->_string_default_delegate = MakeDelegate(v, kStringDelegate);
    ss->_table_default_delegate = MakeDelegate(v, kTableDelegate);
    ss->_array_default_delegate = MakeDelegate(v, kArrayDelegate);
    ss->_closure_default_delegate = MakeDelegate(v, kClosureDelegate);
    ss->_generator_default_delegate = MakeDelegate(v, kGeneratorDelegate);
    ss->_thread_default_delegate = MakeDelegate(v, kThreadDelegate);
    ss->_class_default_delegate = MakeDelegate(v, kClassDelegate);
    ss->_instance_default_delegate = MakeDelegate(v, kInstanceDelegate);
    ss->_weakref_default_delegate = MakeDelegate(v, kWeakRefDelegate);
}

void sq_base_register(SQVM* v)
{
    RegisterFunctions(v, _table(v->_roottable), kBaseFuncs);
    _table(v->_roottable)
        ->NewSlot(SQObjectPtr(SQString::Create(v->_ss, "_version_")),
                  SQObjectPtr(SQString::Create(v->_ss, SQUIRREL_VERSION)));
    _table(v->_roottable)
        ->NewSlot(SQObjectPtr(SQString::Create(v->_ss, "_charsize_")),
                  SQObjectPtr(SQInteger(sizeof(SQChar))));
    _table(v->_roottable)
        ->NewSlot(SQObjectPtr(SQString::Create(v->_ss, "_intsize_")),
                  SQObjectPtr(SQInteger(sizeof(SQInteger))));
    _table(v->_roottable)
        ->NewSlot(SQObjectPtr(SQString::Create(v->_ss, "_floatsize_")),
                  SQObjectPtr(SQInteger(sizeof(SQFloat))));
}
