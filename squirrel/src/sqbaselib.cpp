// The functions every script finds in its root table, and the built-in
// methods each value type answers through its default delegate. Each built-in
// is one small native; the tables near the end of the file say which type
// gets which, with the argument count and type mask the interpreter checks
// before the native runs, so the natives themselves only check what a mask
// cannot express (ranges, sizes, states).
//
// The set is the 2.2 one: the later language's callee, error,
// setdelegate/getdelegate, array find/map/reduce, class getbase and
// rawget/rawset, thread getstackinfos and closure getinfos are not here.
//
// Where the language leaves a choice open:
// - getstackinfos(level) counts levels as sq_stackinfos does: 0 is
//   getstackinfos itself, 1 the function that called it;
// - suspend() on the main machine hands control back to the host, which may
//   go on with sq_wakeupvm;
// - setdebughook accepts a script function, a native one, or null;
// - string tointeger/tofloat read the number at the start of the string, as
//   C's strtol/strtod do (see ParseLeadingNumber).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <span>

#include "squirrel/src/sqvm.h"

namespace
{

// ---------------------------------------------------------------------------
// Argument access. Stack slot 1 holds `this`, the arguments follow from 2.

SQObjectPtr& Self(HSQUIRRELVM v)
{
    return StackAt(v, 1);
}

// The n-th argument after `this`, counting from 1.
SQObjectPtr& Argument(HSQUIRRELVM v, SQInteger n)
{
    return StackAt(v, n + 1);
}

SQInteger ArgumentCount(HSQUIRRELVM v)
{
    return sq_gettop(v) - 1;
}

// An optional argument: null when the caller left it out.
SQObjectPtr OptionalArgument(HSQUIRRELVM v, SQInteger n)
{
    return ArgumentCount(v) >= n ? Argument(v, n) : SQObjectPtr();
}

// ---------------------------------------------------------------------------
// Results. A native returns 1 when it leaves a value on top, 0 for null.

SQInteger Return(HSQUIRRELVM v, const SQObjectPtr& value)
{
    v->Push(value);
    return 1;
}

SQInteger ReturnNull(HSQUIRRELVM v)
{
    return Return(v, SQObjectPtr());
}

SQInteger ReturnString(HSQUIRRELVM v, const SQChar* text)
{
    return Return(v, SQObjectPtr(SQString::Create(v->_ss, text)));
}

// For API calls that push their result on success.
SQInteger ReturnPushed(SQRESULT r)
{
    return SQ_SUCCEEDED(r) ? 1 : SQ_ERROR;
}

// For API calls that push nothing: the script sees null.
SQInteger ReturnNothing(SQRESULT r)
{
    return SQ_SUCCEEDED(r) ? 0 : SQ_ERROR;
}

SQInteger Fail(HSQUIRRELVM v, const SQChar* message)
{
    return sq_throwerror(v, message);
}

void SetField(SQSharedState* ss, SQTable* table, const SQChar* name, const SQObjectPtr& value)
{
    table->NewSlot(SQObjectPtr(SQString::Create(ss, name)), value);
}

// ---------------------------------------------------------------------------
// Global functions.

SQInteger GlobalSetErrorHandler(HSQUIRRELVM v)
{
    sq_seterrorhandler(v);
    return 0;
}

SQInteger GlobalEnableDebugInfo(HSQUIRRELVM v)
{
    sq_enabledebuginfo(v, sq_isfalse(Argument(v, 1)) ? SQFalse : SQTrue);
    return 0;
}

SQInteger GlobalGetRootTable(HSQUIRRELVM v)
{
    return Return(v, v->_roottable);
}

// Both give back the table just set, not the one it replaces.
SQInteger GlobalSetRootTable(HSQUIRRELVM v)
{
    SQObjectPtr table = Argument(v, 1);
    if (SQ_FAILED(sq_setroottable(v)))
        return SQ_ERROR;
    return Return(v, table);
}

SQInteger GlobalGetConstTable(HSQUIRRELVM v)
{
    return Return(v, v->_ss->_consts);
}

SQInteger GlobalSetConstTable(HSQUIRRELVM v)
{
    SQObjectPtr table = Argument(v, 1);
    if (SQ_FAILED(sq_setconsttable(v)))
        return SQ_ERROR;
    return Return(v, table);
}

SQInteger GlobalAssert(HSQUIRRELVM v)
{
    if (sq_isfalse(Argument(v, 1)))
        return Fail(v, "assertion failed");
    return 0;
}

// Goes through the machine's conversion so that _tostring applies; a host
// without a print function silently drops the text.
SQInteger GlobalPrint(HSQUIRRELVM v)
{
    SQObjectPtr text;
    if (!v->ToString(Argument(v, 1), text))
        return SQ_ERROR;
    if (v->_ss->_printfunc)
        v->_ss->_printfunc(v, "%s", _string(text)->_val);
    return 0;
}

// Compile errors become the script's error rather than a call of the
// compiler error handler, so that the script can catch them.
SQInteger GlobalCompileString(HSQUIRRELVM v)
{
    SQString* source = _string(Argument(v, 1));
    const SQChar* name = ArgumentCount(v) >= 2 ? _string(Argument(v, 2))->_val : "unnamedbuffer";
    return ReturnPushed(sq_compilebuffer(v, source->_val, source->_len, name, SQFalse));
}

SQInteger GlobalCollectGarbage(HSQUIRRELVM v)
{
    return Return(v, SQObjectPtr(sq_collectgarbage(v)));
}

// The raw type name: unlike typeof, never asks _typeof.
SQInteger GlobalType(HSQUIRRELVM v)
{
    return ReturnString(v, GetTypeName(Argument(v, 1)));
}

SQInteger GlobalSetDebugHook(HSQUIRRELVM v)
{
    switch (_type(Argument(v, 1)))
    {
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_NULL:
        sq_setdebughook(v);
        return 0;
    default:
        return Fail(v, "invalid parameter type");
    }
}

// The locals of the frame, `this` and free variables included, by name.
SQObjectPtr FrameLocals(HSQUIRRELVM v, SQUnsignedInteger level)
{
    SQObjectPtr locals(SQTable::Create(v->_ss, 0));
    for (SQUnsignedInteger i = 0;; i++)
    {
        const SQChar* name = sq_getlocal(v, level, i);
        if (!name)
            break;
        SQObjectPtr value = v->Top();
        v->Pop();
        SetField(v->_ss, _table(locals), name, value);
    }
    return locals;
}

SQInteger GlobalGetStackInfos(HSQUIRRELVM v)
{
    SQInteger level = tointeger(Argument(v, 1));
    SQStackInfos frame;
    if (SQ_FAILED(sq_stackinfos(v, level, &frame)))
        return ReturnNull(v); // past the outermost frame
    SQSharedState* ss = v->_ss;
    SQObjectPtr infos(SQTable::Create(ss, 4));
    SetField(ss, _table(infos), "func", SQObjectPtr(SQString::Create(ss, frame.funcname)));
    SetField(ss, _table(infos), "src", SQObjectPtr(SQString::Create(ss, frame.source)));
    SetField(ss, _table(infos), "line", SQObjectPtr(frame.line));
    SetField(ss, _table(infos), "locals", FrameLocals(v, SQUnsignedInteger(level)));
    return Return(v, infos);
}

// The new thread waits, idle, with its function on its own stack until
// thread.call starts it.
SQInteger GlobalNewThread(HSQUIRRELVM v)
{
    const SQInteger kInitialStack = 64;
    HSQUIRRELVM thread = sq_newthread(v, kInitialStack);
    if (!thread)
        return SQ_ERROR;
    thread->Push(Argument(v, 1));
    return 1; // sq_newthread left the thread on top
}

// The value handed to whoever resumes: the argument, or null.
SQInteger GlobalSuspend(HSQUIRRELVM v)
{
    if (ArgumentCount(v) < 1)
        v->Push(SQObjectPtr());
    return sq_suspendvm(v);
}

SQInteger GlobalArray(HSQUIRRELVM v)
{
    SQInteger size = tointeger(Argument(v, 1));
    if (size < 0)
        return Fail(v, "negative size");
    SQObjectPtr array(SQArray::Create(v->_ss, 0));
    _array(array)->_values.resize(uint32_t(size), OptionalArgument(v, 2));
    return Return(v, array);
}

// ---------------------------------------------------------------------------
// Methods several types share.

SQInteger AnyToString(HSQUIRRELVM v)
{
    return ReturnPushed(sq_tostring(v, 1));
}

SQInteger AnyWeakRef(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

// Strings, tables and arrays.
SQInteger ContainerLen(HSQUIRRELVM v)
{
    return Return(v, SQObjectPtr(sq_getsize(v, 1)));
}

// Tables and arrays.
SQInteger ContainerClear(HSQUIRRELVM v)
{
    return ReturnNothing(sq_clear(v, 1));
}

// Tables, classes and instances: a slot of the object itself, no delegate
// or default delegate consulted.
SQInteger ContainerRawIn(HSQUIRRELVM v)
{
    bool found = SQ_SUCCEEDED(sq_rawget(v, 1));
    sq_pushbool(v, found ? SQTrue : SQFalse);
    return 1;
}

// ---------------------------------------------------------------------------
// Numbers and bools. A bool counts as 1 or 0.

SQInteger NumberToInteger(HSQUIRRELVM v)
{
    const SQObjectPtr& self = Self(v);
    if (_type(self) == OT_BOOL)
        return Return(v, SQObjectPtr(SQInteger(_integer(self) ? 1 : 0)));
    return Return(v, SQObjectPtr(tointeger(self)));
}

SQInteger NumberToFloat(HSQUIRRELVM v)
{
    const SQObjectPtr& self = Self(v);
    if (_type(self) == OT_BOOL)
        return Return(v, SQObjectPtr(SQFloat(_integer(self) ? 1 : 0)));
    return Return(v, SQObjectPtr(tofloat(self)));
}

// A one-character string; a float gives the character of its integer part.
SQInteger NumberToChar(HSQUIRRELVM v)
{
    SQChar c = SQChar(tointeger(Self(v)));
    return Return(v, SQObjectPtr(SQString::Create(v->_ss, &c, 1)));
}

// ---------------------------------------------------------------------------
// Strings.

// Reads the number the string starts with, as strtol/strtod do: leading
// white space and a sign are allowed, whatever follows the number is
// ignored ("12abc" is 12). A '.' anywhere in the string makes it a float;
// otherwise it is a decimal integer ("1e3" is 1, "0x10" is 0), clamped to
// the 32-bit range. False only when no number starts the string.
bool ParseLeadingNumber(const SQString* text, SQObjectPtr& number)
{
    const SQChar* begin = text->_val;
    char* end = nullptr;
    if (std::memchr(begin, '.', size_t(text->_len)) != nullptr)
    {
        double d = std::strtod(begin, &end);
        if (end == begin)
            return false;
        number = SQObjectPtr(SQFloat(d));
        return true;
    }
    long long n = std::strtoll(begin, &end, 10);
    if (end == begin)
        return false;
    const long long kMin = -2147483648LL;
    const long long kMax = 2147483647LL;
    number = SQObjectPtr(SQInteger(n < kMin ? kMin : n > kMax ? kMax : n));
    return true;
}

SQInteger StringToInteger(HSQUIRRELVM v)
{
    SQObjectPtr number;
    if (!ParseLeadingNumber(_string(Self(v)), number))
        return Fail(v, "cannot convert the string");
    return Return(v, SQObjectPtr(tointeger(number)));
}

SQInteger StringToFloat(HSQUIRRELVM v)
{
    SQObjectPtr number;
    if (!ParseLeadingNumber(_string(Self(v)), number))
        return Fail(v, "cannot convert the string");
    return Return(v, SQObjectPtr(tofloat(number)));
}

// The [begin, end) range that slice(start, [end]) selects from a sequence of
// the given length. A negative index counts from the end; the end defaults to
// the length. Sets the error and returns false for a reversed or outside range.
bool SliceBounds(HSQUIRRELVM v, SQInteger length, SQInteger& begin, SQInteger& end)
{
    begin = tointeger(Argument(v, 1));
    end = ArgumentCount(v) >= 2 ? tointeger(Argument(v, 2)) : length;
    if (begin < 0)
        begin += length;
    if (end < 0)
        end += length;
    if (begin > end)
    {
        v->RaiseError("wrong indexes");
        return false;
    }
    if (begin < 0 || end > length)
    {
        v->RaiseError("slice out of range");
        return false;
    }
    return true;
}

SQInteger StringSlice(HSQUIRRELVM v)
{
    SQString* self = _string(Self(v));
    SQInteger begin = 0, end = 0;
    if (!SliceBounds(v, self->_len, begin, end))
        return SQ_ERROR;
    return Return(v, SQObjectPtr(SQString::Create(v->_ss, self->_val + begin, end - begin)));
}

// Byte comparison, so that strings holding '\0' are searched whole. A start
// outside the string finds nothing.
SQInteger StringFind(HSQUIRRELVM v)
{
    SQString* self = _string(Self(v));
    SQString* wanted = _string(Argument(v, 1));
    SQInteger from = ArgumentCount(v) >= 2 ? tointeger(Argument(v, 2)) : 0;
    if (from < 0 || from > self->_len)
        return ReturnNull(v);
    for (SQInteger at = from; at + wanted->_len <= self->_len; at++)
    {
        if (std::memcmp(self->_val + at, wanted->_val, size_t(wanted->_len)) == 0)
            return Return(v, SQObjectPtr(at));
    }
    return ReturnNull(v);
}

// Converts byte by byte in the C locale; other bytes stay as they are.
SQInteger StringMapCase(HSQUIRRELVM v, int (*convert)(int))
{
    SQString* self = _string(Self(v));
    SQChar* out = v->_ss->GetScratchPad(self->_len + 1);
    for (SQInteger i = 0; i < self->_len; i++)
        out[i] = SQChar(convert(static_cast<unsigned char>(self->_val[i])));
    return Return(v, SQObjectPtr(SQString::Create(v->_ss, out, self->_len)));
}

SQInteger StringToLower(HSQUIRRELVM v)
{
    return StringMapCase(v, [](int c) { return std::tolower(c); });
}

SQInteger StringToUpper(HSQUIRRELVM v)
{
    return StringMapCase(v, [](int c) { return std::toupper(c); });
}

// ---------------------------------------------------------------------------
// Tables.

SQInteger TableRawGet(HSQUIRRELVM v)
{
    return ReturnPushed(sq_rawget(v, 1));
}

SQInteger TableRawSet(HSQUIRRELVM v)
{
    return ReturnNothing(sq_rawset(v, 1));
}

// Returns the value the slot held.
SQInteger TableRawDelete(HSQUIRRELVM v)
{
    return ReturnPushed(sq_rawdeleteslot(v, 1, SQTrue));
}

// ---------------------------------------------------------------------------
// Arrays.

sqvector<SQObjectPtr>& Elements(const SQObjectPtr& array)
{
    return _array(array)->_values;
}

SQInteger ArrayAppend(HSQUIRRELVM v)
{
    return ReturnNothing(sq_arrayappend(v, 1));
}

// Appends the other array's elements; returns this array.
SQInteger ArrayExtend(HSQUIRRELVM v)
{
    SQObjectPtr self = Self(v);
    SQObjectPtr other = Argument(v, 1);
    // counted first: extending an array by itself doubles it once
    uint32_t count = Elements(other).size();
    for (uint32_t i = 0; i < count; i++)
        Elements(self).push_back(Elements(other)[i]);
    return Return(v, self);
}

SQInteger ArrayPop(HSQUIRRELVM v)
{
    return ReturnPushed(sq_arraypop(v, 1, SQTrue));
}

SQInteger ArrayTop(HSQUIRRELVM v)
{
    sqvector<SQObjectPtr>& elements = Elements(Self(v));
    if (elements.empty())
        return Fail(v, "top() on a empty array");
    return Return(v, elements.top());
}

// The index may be the length: inserting there appends.
SQInteger ArrayInsert(HSQUIRRELVM v)
{
    SQObjectPtr self = Self(v);
    SQInteger at = tointeger(Argument(v, 1));
    if (at < 0 || at > _array(self)->Size())
        return Fail(v, "index out of range");
    Elements(self).insert(uint32_t(at), Argument(v, 2));
    return 0;
}

// Returns the removed element.
SQInteger ArrayRemove(HSQUIRRELVM v)
{
    SQObjectPtr self = Self(v);
    SQInteger at = tointeger(Argument(v, 1));
    if (at < 0 || at >= _array(self)->Size())
        return Fail(v, "idx out of range");
    SQObjectPtr removed = Elements(self)[uint32_t(at)];
    Elements(self).remove(uint32_t(at));
    return Return(v, removed);
}

SQInteger ArrayResize(HSQUIRRELVM v)
{
    SQInteger size = tointeger(Argument(v, 1));
    if (size < 0)
        return Fail(v, "negative size");
    Elements(Self(v)).resize(uint32_t(size), OptionalArgument(v, 2));
    return 0;
}

SQInteger ArrayReverse(HSQUIRRELVM v)
{
    return ReturnNothing(sq_arrayreverse(v, 1));
}

SQInteger ArraySlice(HSQUIRRELVM v)
{
    SQObjectPtr self = Self(v);
    SQInteger begin = 0, end = 0;
    if (!SliceBounds(v, _array(self)->Size(), begin, end))
        return SQ_ERROR;
    SQObjectPtr slice(SQArray::Create(v->_ss, 0));
    Elements(slice).reserve(uint32_t(end - begin));
    for (SQInteger i = begin; i < end; i++)
        Elements(slice).push_back(Elements(self)[uint32_t(i)]);
    return Return(v, slice);
}

// Orders two elements for sort: by the machine's comparison, or by the
// script's function (called with the root table as `this`), which must
// answer an integer.
class ElementOrder
{
public:
    ElementOrder(HSQUIRRELVM v, const SQObjectPtr& compare) : _v(v), _compare(compare) {}

    // False, with the error set, when the comparison fails.
    bool Compare(const SQObjectPtr& a, const SQObjectPtr& b, SQInteger& order)
    {
        if (_type(_compare) == OT_NULL)
            return _v->ObjCmp(a, b, order);
        SQInteger top = sq_gettop(_v);
        _v->Push(_compare);
        _v->Push(_v->_roottable);
        _v->Push(a);
        _v->Push(b);
        if (SQ_FAILED(sq_call(_v, 3, SQTrue, SQFalse)))
        {
            sq_settop(_v, top);
            return false;
        }
        SQObjectPtr answer = _v->Top();
        sq_settop(_v, top);
        if (_type(answer) != OT_INTEGER)
        {
            _v->RaiseError("numeric value expected as return value of the compare function");
            return false;
        }
        order = _integer(answer);
        return true;
    }

private:
    HSQUIRRELVM _v;
    SQObjectPtr _compare;
};

// Merges the sorted runs [lo, mid) and [mid, hi) of items through scratch.
// Taking from the left run unless the right element is strictly smaller
// keeps equal elements in their order.
bool MergeRuns(ElementOrder& order, sqvector<SQObjectPtr>& items, sqvector<SQObjectPtr>& scratch, uint32_t lo,
               uint32_t mid, uint32_t hi)
{
    uint32_t left = lo, right = mid, out = lo;
    while (left < mid && right < hi)
    {
        SQInteger c = 0;
        if (!order.Compare(items[right], items[left], c))
            return false;
        scratch[out++] = c < 0 ? items[right++] : items[left++];
    }
    while (left < mid)
        scratch[out++] = items[left++];
    while (right < hi)
        scratch[out++] = items[right++];
    for (uint32_t i = lo; i < hi; i++)
        items[i] = scratch[i];
    return true;
}

// A stable bottom-up merge sort. It works on private copies, so a compare
// function that is inconsistent, or that changes the array meanwhile, can
// neither make the sort read out of bounds nor leave it half sorted: the
// array receives the result only when every comparison succeeded.
SQInteger ArraySort(HSQUIRRELVM v)
{
    SQObjectPtr self = Self(v);
    ElementOrder order(v, OptionalArgument(v, 1));
    SQObjectPtr work(SQArray::Create(v->_ss, 0));
    SQObjectPtr scratch(SQArray::Create(v->_ss, 0));
    // on the stack, the copies stay reachable for a collection the compare
    // function may start
    v->Push(work);
    v->Push(scratch);
    Elements(work).copyfrom(Elements(self));
    uint32_t n = Elements(work).size();
    Elements(scratch).resize(n);
    for (uint32_t width = 1; width < n; width *= 2)
    {
        for (uint32_t lo = 0; lo < n; lo += 2 * width)
        {
            uint32_t mid = lo + width < n ? lo + width : n;
            uint32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            if (!MergeRuns(order, Elements(work), Elements(scratch), lo, mid, hi))
                return SQ_ERROR;
        }
    }
    Elements(self).copyfrom(Elements(work));
    v->Pop(2);
    return 0;
}

// ---------------------------------------------------------------------------
// Functions (script and native closures).

// call(this, args...): the closure sits in slot 1, its `this` and arguments
// after it, so the call uses the stack as it is.
SQInteger ClosureCallWith(HSQUIRRELVM v, SQBool raiseerror)
{
    return ReturnPushed(sq_call(v, sq_gettop(v) - 1, SQTrue, raiseerror));
}

SQInteger ClosureCall(HSQUIRRELVM v)
{
    return ClosureCallWith(v, SQTrue);
}

// Like call, but the error handler does not see a failure.
SQInteger ClosurePCall(HSQUIRRELVM v)
{
    return ClosureCallWith(v, SQFalse);
}

// acall([this, args...]): the array is replaced on the stack by its elements.
SQInteger ClosureArrayCallWith(HSQUIRRELVM v, SQBool raiseerror)
{
    SQObjectPtr arguments = Argument(v, 1);
    SQInteger count = _array(arguments)->Size();
    if (count < 1)
        return Fail(v, "the array must contain at least the 'this' parameter");
    v->Pop();
    for (uint32_t i = 0; i < uint32_t(count); i++)
        v->Push(Elements(arguments)[i]);
    return ReturnPushed(sq_call(v, count, SQTrue, raiseerror));
}

SQInteger ClosureACall(HSQUIRRELVM v)
{
    return ClosureArrayCallWith(v, SQTrue);
}

SQInteger ClosurePACall(HSQUIRRELVM v)
{
    return ClosureArrayCallWith(v, SQFalse);
}

SQInteger ClosureBindEnv(HSQUIRRELVM v)
{
    return ReturnPushed(sq_bindenv(v, 1));
}

// ---------------------------------------------------------------------------
// Generators.

SQInteger GeneratorGetStatus(HSQUIRRELVM v)
{
    switch (_generator(Self(v))->_state)
    {
    case SQGenerator::eSuspended:
        return ReturnString(v, "suspended");
    case SQGenerator::eDead:
        return ReturnString(v, "dead");
    default:
        return ReturnString(v, "running");
    }
}

// ---------------------------------------------------------------------------
// Threads.

// An error inside another thread becomes the calling thread's error.
SQInteger TakeThreadError(HSQUIRRELVM v, HSQUIRRELVM thread)
{
    v->_lasterror = thread->_lasterror;
    v->_errorhandled = thread->_errorhandled;
    return SQ_ERROR;
}

// Starts the thread's function with the thread's root table as `this` and
// the caller's arguments. Returns what the function returns, or what it
// passed to suspend.
SQInteger ThreadCall(HSQUIRRELVM v)
{
    SQVM* thread = _thread(Self(v));
    if (thread->_suspended || thread->_callsstack.size() != 0)
        return Fail(v, "the thread is already running");
    if (thread->_top < 1)
        return Fail(v, "the thread has no function");
    SQInteger nargs = sq_gettop(v); // the thread's `this` takes the place of ours
    thread->Push(thread->_roottable);
    for (SQInteger i = 1; i < nargs; i++)
        thread->Push(Argument(v, i));
    SQObjectPtr function = thread->GetUp(-(nargs + 1));
    SQObjectPtr result;
    if (!thread->Call(function, nargs, thread->_top - nargs, result, true))
    {
        thread->Pop(nargs);
        return TakeThreadError(v, thread);
    }
    // a suspended call still needs its frame
    if (!thread->_suspended)
        thread->Pop(nargs);
    return Return(v, result);
}

// Resumes a suspended thread; inside it, suspend returns the argument (or
// null). Returns like call.
SQInteger ThreadWakeup(HSQUIRRELVM v)
{
    SQVM* thread = _thread(Self(v));
    if (!thread->_suspended)
        return Fail(v, "cannot wakeup a thread that is not suspended");
    if (thread == v)
        return Fail(v, "cannot wakeup the running thread");
    thread->Push(OptionalArgument(v, 1));
    if (SQ_FAILED(sq_wakeupvm(thread, SQTrue, SQTrue, SQTrue)))
        return TakeThreadError(v, thread);
    SQObjectPtr result = thread->Top();
    thread->Pop();
    return Return(v, result);
}

SQInteger ThreadGetStatus(HSQUIRRELVM v)
{
    switch (sq_getvmstate(_thread(Self(v))))
    {
    case SQ_VMSTATE_RUNNING:
        return ReturnString(v, "running");
    case SQ_VMSTATE_SUSPENDED:
        return ReturnString(v, "suspended");
    default:
        return ReturnString(v, "idle");
    }
}

// ---------------------------------------------------------------------------
// Classes, instances and weak references.

SQInteger ClassInstance(HSQUIRRELVM v)
{
    return ReturnPushed(sq_createinstance(v, 1));
}

SQInteger ClassGetAttributes(HSQUIRRELVM v)
{
    return ReturnPushed(sq_getattributes(v, 1));
}

// Returns the attributes the member had before.
SQInteger ClassSetAttributes(HSQUIRRELVM v)
{
    return ReturnPushed(sq_setattributes(v, 1));
}

SQInteger InstanceGetClass(HSQUIRRELVM v)
{
    return ReturnPushed(sq_getclass(v, 1));
}

SQInteger WeakRefRef(HSQUIRRELVM v)
{
    return ReturnPushed(sq_getweakrefval(v, 1));
}

// ---------------------------------------------------------------------------
// Registration. The count includes `this`; a negative count is a minimum.
// In the type masks: n number, b bool, s string, t table, a array,
// c function, g generator, v thread, y class, x instance, r weak reference,
// . anything.

const SQRegFunction kGlobals[] = {
    {"seterrorhandler", GlobalSetErrorHandler, 2, nullptr},
    {"enabledebuginfo", GlobalEnableDebugInfo, 2, nullptr},
    {"getroottable", GlobalGetRootTable, 1, nullptr},
    {"setroottable", GlobalSetRootTable, 2, nullptr},
    {"getconsttable", GlobalGetConstTable, 1, nullptr},
    {"setconsttable", GlobalSetConstTable, 2, nullptr},
    {"assert", GlobalAssert, 2, nullptr},
    {"print", GlobalPrint, 2, nullptr},
    {"compilestring", GlobalCompileString, -2, ".ss"},
    {"collectgarbage", GlobalCollectGarbage, 1, nullptr},
    {"type", GlobalType, 2, nullptr},
    {"setdebughook", GlobalSetDebugHook, 2, nullptr},
    {"getstackinfos", GlobalGetStackInfos, 2, ".n"},
    {"newthread", GlobalNewThread, 2, ".c"},
    {"suspend", GlobalSuspend, -1, nullptr},
    {"array", GlobalArray, -2, ".n"},
};

// Every type with a default delegate has these.
const SQRegFunction kCommonMethods[] = {
    {"tostring", AnyToString, 1, "."},
    {"weakref", AnyWeakRef, 1, nullptr},
};

const SQRegFunction kNumberMethods[] = {
    {"tointeger", NumberToInteger, 1, "n|b"},
    {"tofloat", NumberToFloat, 1, "n|b"},
    {"tochar", NumberToChar, 1, "n|b"},
};

const SQRegFunction kStringMethods[] = {
    {"len", ContainerLen, 1, "s"},      {"tointeger", StringToInteger, 1, "s"},
    {"tofloat", StringToFloat, 1, "s"}, {"slice", StringSlice, -2, "snn"},
    {"find", StringFind, -2, "ssn"},    {"tolower", StringToLower, 1, "s"},
    {"toupper", StringToUpper, 1, "s"},
};

const SQRegFunction kTableMethods[] = {
    {"len", ContainerLen, 1, "t"},     {"rawget", TableRawGet, 2, "t"},
    {"rawset", TableRawSet, 3, "t"},   {"rawdelete", TableRawDelete, 2, "t"},
    {"rawin", ContainerRawIn, 2, "t"}, {"clear", ContainerClear, 1, "."},
};

const SQRegFunction kArrayMethods[] = {
    {"len", ContainerLen, 1, "a"},     {"append", ArrayAppend, 2, "a"},  {"push", ArrayAppend, 2, "a"},
    {"extend", ArrayExtend, 2, "aa"},  {"pop", ArrayPop, 1, "a"},        {"top", ArrayTop, 1, "a"},
    {"insert", ArrayInsert, 3, "an"},  {"remove", ArrayRemove, 2, "an"}, {"resize", ArrayResize, -2, "an"},
    {"reverse", ArrayReverse, 1, "a"}, {"sort", ArraySort, -1, "ac"},    {"slice", ArraySlice, -2, "ann"},
    {"clear", ContainerClear, 1, "."},
};

const SQRegFunction kClosureMethods[] = {
    {"call", ClosureCall, -1, "c"},
    {"pcall", ClosurePCall, -1, "c"},
    {"acall", ClosureACall, 2, "ca"},
    {"pacall", ClosurePACall, 2, "ca"},
    {"bindenv", ClosureBindEnv, 2, "c x|y|t"},
};

const SQRegFunction kGeneratorMethods[] = {
    {"getstatus", GeneratorGetStatus, 1, "g"},
};

const SQRegFunction kThreadMethods[] = {
    {"call", ThreadCall, -1, "v"},
    {"wakeup", ThreadWakeup, -1, "v"},
    {"getstatus", ThreadGetStatus, 1, "v"},
};

const SQRegFunction kClassMethods[] = {
    {"instance", ClassInstance, 1, "y"},
    {"getattributes", ClassGetAttributes, 2, "y."},
    {"setattributes", ClassSetAttributes, 3, "y.."},
    {"rawin", ContainerRawIn, 2, "y"},
};

const SQRegFunction kInstanceMethods[] = {
    {"getclass", InstanceGetClass, 1, "x"},
    {"rawin", ContainerRawIn, 2, "x"},
};

const SQRegFunction kWeakRefMethods[] = {
    {"ref", WeakRefRef, 1, "r"},
};

struct DefaultDelegate
{
    SQObjectPtr SQSharedState::*slot;
    std::span<const SQRegFunction> methods;
};

// Integers, floats and bools share one delegate.
const DefaultDelegate kDefaultDelegates[] = {
    {&SQSharedState::_number_default_delegate, kNumberMethods},
    {&SQSharedState::_string_default_delegate, kStringMethods},
    {&SQSharedState::_table_default_delegate, kTableMethods},
    {&SQSharedState::_array_default_delegate, kArrayMethods},
    {&SQSharedState::_closure_default_delegate, kClosureMethods},
    {&SQSharedState::_generator_default_delegate, kGeneratorMethods},
    {&SQSharedState::_thread_default_delegate, kThreadMethods},
    {&SQSharedState::_class_default_delegate, kClassMethods},
    {&SQSharedState::_instance_default_delegate, kInstanceMethods},
    {&SQSharedState::_weakref_default_delegate, kWeakRefMethods},
};

// Each native carries its name, so that error messages and stack infos
// can show it.
void AddNatives(HSQUIRRELVM v, SQTable* into, std::span<const SQRegFunction> natives)
{
    SQSharedState* ss = v->_ss;
    for (const SQRegFunction& entry : natives)
    {
        SQNativeClosure* native = SQNativeClosure::Create(ss, entry.f, 0);
        SQObjectPtr held(native);
        native->_name = SQObjectPtr(SQString::Create(ss, entry.name));
        // the parameter check is compiled by the API from the closure on top
        v->Push(held);
        sq_setparamscheck(v, entry.nparamscheck, entry.typemask);
        v->Pop();
        into->NewSlot(native->_name, held);
    }
}

} // namespace

void sq_init_default_delegates(SQSharedState* ss, SQVM* v)
{
    for (const DefaultDelegate& d : kDefaultDelegates)
    {
        SQObjectPtr table(SQTable::Create(ss, 0));
        AddNatives(v, _table(table), d.methods);
        AddNatives(v, _table(table), kCommonMethods);
        ss->*d.slot = table;
    }
}

void sq_base_register(SQVM* v)
{
    SQSharedState* ss = v->_ss;
    SQTable* root = _table(v->_roottable);
    AddNatives(v, root, kGlobals);
    SetField(ss, root, "_version_", SQObjectPtr(SQString::Create(ss, SQUIRREL_VERSION)));
    SetField(ss, root, "_charsize_", SQObjectPtr(SQInteger(sizeof(SQChar))));
    SetField(ss, root, "_intsize_", SQObjectPtr(SQInteger(sizeof(SQInteger))));
    SetField(ss, root, "_floatsize_", SQObjectPtr(SQInteger(sizeof(SQFloat))));
}
