/*
 * Gives native code counted handles to Squirrel values and one shared machine to run them in.
 * SquirrelVM opens the machine, compiles text to a closure, runs it and builds tables, arrays and
 * native functions. Results come back as SquirrelObject handles, taken from the machine's stack
 * before it is popped. The handle methods work through the same stack: they push the object, act
 * on it and restore the height, except the slot look-ups, which leave two entries on success. Init
 * must run before handles are made, because each new handle takes its machine from the shared
 * pointer.
 */
#include "framework/ScriptSystem/kScriptSystem_SquirrelVM.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/ScriptSystem/kScriptSystem_SqBind.h"
#include "platform/Log/plLog_Channel.h"
#include "squirrel/include/sqstdaux.h"
#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"

// One buffer serves every print, so text read from it lasts only until the next PrintFunc call.
char SquirrelVM::s_printBuffer[SquirrelVM::PRINT_BUFFER_SIZE] = {};
// CompileBuffer and RunScript clear this on entry and set it only at the end of their success
// path, so an early return reads as failure.
bool SquirrelVM::s_lastSucceeded = false;

// ---------------------------------------------------------------------------
// SquirrelObject

SquirrelObject::SquirrelObject() : m_vm(SquirrelVM::_VM)
{
    sq_resetobject(&m_object);
}

namespace
{

// Only counted values are referenced through the machine, so a handle of a
// plain value (a null, a number) may outlive the machine it came from.
void addRef(HSQUIRRELVM vm, HSQOBJECT& object)
{
    if (vm && ISREFCOUNTED(sq_type(object)))
        sq_addref(vm, &object);
}

} // namespace

SquirrelObject::SquirrelObject(const SquirrelObject& other) : m_vm(other.m_vm), m_object(other.m_object)
{
    addRef(m_vm, m_object);
}

// Takes a reference of its own; one the caller already holds remains the caller's to release.
SquirrelObject::SquirrelObject(HSQOBJECT object) : m_vm(SquirrelVM::_VM), m_object(object)
{
    addRef(m_vm, m_object);
}

SquirrelObject& SquirrelObject::operator=(const SquirrelObject& other)
{
    // The new reference is taken before the old one goes, so assigning a
    // handle to itself (or to another holding the same value) keeps it alive.
    HSQOBJECT held = other.m_object;
    addRef(other.m_vm, held);
    // Reset releases through m_vm, so it has to run before m_vm is switched to the other handle's
    // machine.
    Reset();
    m_vm = other.m_vm;
    m_object = held;
    return *this;
}

SquirrelObject::~SquirrelObject()
{
    Reset();
}

// Leaves a null value but keeps m_vm, so the handle can still be used and a second call releases
// nothing.
void SquirrelObject::Reset()
{
    // A handle that outlived its machine has nothing left to release.
    if (m_vm && m_vm == SquirrelVM::_VM && ISREFCOUNTED(sq_type(m_object)))
        sq_release(m_vm, &m_object);
    sq_resetobject(&m_object);
}

// Index counts as in Squirrel, so -1 is the top. The stack is left unchanged, and the caller pops
// the value itself. If there is no machine or the index cannot be read, the handle ends up null,
// since its old value has already been dropped.
void SquirrelObject::AttachToStackObject(SQInteger index)
{
    Reset();
    m_vm = SquirrelVM::_VM;
    if (!m_vm)
        return;
    HSQOBJECT object;
    if (SQ_FAILED(sq_getstackobj(m_vm, index, &object)))
        return;
    m_object = object;
    addRef(m_vm, m_object);
}

SQInteger SquirrelObject::Len() const
{
    switch (GetType())
    {
    case OT_STRING:
    case OT_ARRAY:
    case OT_TABLE:
    {
        sq_pushobject(m_vm, m_object);
        const SQInteger size = sq_getsize(m_vm, -1);
        sq_pop(m_vm, 1);
        return size;
    }
    default:
        return 0;
    }
}

bool SquirrelObject::ArrayAppend(const SquirrelObject& value)
{
    if (GetType() != OT_ARRAY)
        return false;
    // The array goes below the value, which puts it at -2 for the append. The append takes the
    // value off, so one pop is enough to remove the array.
    sq_pushobject(m_vm, m_object);
    sq_pushobject(m_vm, value.m_object);
    const bool ok = SQ_SUCCEEDED(sq_arrayappend(m_vm, -2));
    sq_pop(m_vm, 1);
    return ok;
}

bool SquirrelObject::SetDelegate(SquirrelObject& delegate)
{
    // A null delegate is let through because setting it removes the delegate already in place.
    if ((GetType() != OT_TABLE && GetType() != OT_USERDATA) ||
        (delegate.GetType() != OT_TABLE && delegate.GetType() != OT_NULL))
        return false;
    sq_pushobject(m_vm, m_object);
    sq_pushobject(m_vm, delegate.m_object);
    const bool ok = SQ_SUCCEEDED(sq_setdelegate(m_vm, -2));
    sq_pop(m_vm, 1);
    return ok;
}

namespace
{

// The push overloads let rawSet and getSlot be written once for every key and value type. The
// length -1 tells Squirrel to measure the text up to its terminator.
void push(HSQUIRRELVM vm, const char* text)
{
    sq_pushstring(vm, text, -1);
}
void push(HSQUIRRELVM vm, SQInteger value)
{
    sq_pushinteger(vm, value);
}
void push(HSQUIRRELVM vm, void* pointer)
{
    sq_pushuserpointer(vm, pointer);
}
void push(HSQUIRRELVM vm, const SquirrelObject& value)
{
    sq_pushobject(vm, value.GetObjectHandle());
}

} // namespace

// Stores without consulting delegates or metamethods. With a height of 4 on entry, object, key and
// value take places 5, 6 and 7, so the object is at -3. Going back to the saved height clears
// whatever remains, whether the set worked or not.
template <class K, class V> bool SquirrelObject::rawSet(K key, V value)
{
    if (!m_vm)
        return false;
    const SQInteger top = sq_gettop(m_vm);
    sq_pushobject(m_vm, m_object);
    push(m_vm, key);
    push(m_vm, value);
    const bool ok = SQ_SUCCEEDED(sq_rawset(m_vm, -3));
    sq_settop(m_vm, top);
    return ok;
}

bool SquirrelObject::SetValue(const char* key, const SquirrelObject& value)
{
    // The types are spelled out because deduction would make V a plain SquirrelObject and pass the
    // handle by value, taking and releasing a reference for nothing.
    return rawSet<const char*, const SquirrelObject&>(key, value);
}

bool SquirrelObject::SetValue(SQInteger key, const SquirrelObject& value)
{
    return rawSet<SQInteger, const SquirrelObject&>(key, value);
}

bool SquirrelObject::SetValue(const char* key, SQInteger value)
{
    return rawSet(key, value);
}

bool SquirrelObject::SetValue(const char* key, const char* value)
{
    return rawSet(key, value);
}

bool SquirrelObject::SetUserPointer(SQInteger key, void* pointer)
{
    return rawSet(key, pointer);
}

void* SquirrelObject::GetUserPointer(SQInteger key)
{
    void* pointer = nullptr;
    if (GetSlot(key))
    {
        if (SQ_FAILED(sq_getuserpointer(m_vm, -1, &pointer)))
            pointer = nullptr;
        // A successful GetSlot left the object and the value on the stack, and both must go even
        // when the value is not a user pointer.
        sq_pop(m_vm, 2);
    }
    return pointer;
}

// The new memory is not handed back here; callers fetch it with GetUserData or RawGetUserData. A
// negative size is refused before the cast to unsigned would turn it into a huge one.
bool SquirrelObject::NewUserData(const char* key, SQInteger size, void* typeTag)
{
    if (!m_vm || size < 0)
        return false;
    const SQInteger top = sq_gettop(m_vm);
    sq_pushobject(m_vm, m_object);
    sq_pushstring(m_vm, key, -1);
    if (!sq_newuserdata(m_vm, SQUnsignedInteger(size)))
    {
        sq_settop(m_vm, top);
        return false;
    }
    // The tag has to be set while the user data is still on top, because the raw set takes key and
    // value off the stack.
    if (typeTag)
        sq_settypetag(m_vm, -1, typeTag);
    const bool ok = SQ_SUCCEEDED(sq_rawset(m_vm, -3));
    sq_settop(m_vm, top);
    return ok;
}

// When the slot is missing, neither output is written. When the slot holds something other than
// user data, the result is false but typeTag still receives null.
bool SquirrelObject::getUserData(const char* key, void** data, void** typeTag, bool raw)
{
    if (!(raw ? RawGetSlot(key) : GetSlot(key)))
        return false;
    void* tag = nullptr;
    const bool ok = SQ_SUCCEEDED(sq_getuserdata(m_vm, -1, data, &tag));
    if (typeTag)
        *typeTag = tag;
    sq_pop(m_vm, 2);
    return ok;
}

bool SquirrelObject::GetUserData(const char* key, void** data, void** typeTag)
{
    return getUserData(key, data, typeTag, false);
}

bool SquirrelObject::RawGetUserData(const char* key, void** data, void** typeTag)
{
    return getUserData(key, data, typeTag, true);
}

// Shared look-up behind GetSlot and RawGetSlot. On success the value takes the key's place above
// the object, so the caller owes a pop of two; on failure nothing is owed. The raw form skips
// delegates and metamethods.
template <class K> bool SquirrelObject::getSlot(K key, bool raw) const
{
    if (!m_vm)
        return false;
    sq_pushobject(m_vm, m_object);
    push(m_vm, key);
    // The object sits under the key; a failed look-up leaves the object
    // alone on the stack, and the error it set is no script's concern.
    if (SQ_SUCCEEDED(raw ? sq_rawget(m_vm, -2) : sq_get(m_vm, -2)))
        return true;
    sq_reseterror(m_vm);
    sq_pop(m_vm, 1);
    return false;
}

bool SquirrelObject::GetSlot(const char* key) const
{
    return getSlot(key, false);
}

bool SquirrelObject::GetSlot(SQInteger key) const
{
    return getSlot(key, false);
}

bool SquirrelObject::RawGetSlot(const char* key) const
{
    return getSlot(key, true);
}

// A slot that holds null counts as existing, whereas GetValue returns null both for that slot and
// for a missing key. Slots found through a delegate count too.
bool SquirrelObject::Exists(const char* key) const
{
    if (!GetSlot(key))
        return false;
    sq_pop(m_vm, 2);
    return true;
}

template <class K> SquirrelObject SquirrelObject::getValue(K key) const
{
    SquirrelObject value;
    if (GetSlot(key))
    {
        // The reference is taken before the pop, while the stack is still sure to keep the value
        // alive.
        value.AttachToStackObject(-1);
        sq_pop(m_vm, 2);
    }
    return value;
}

SquirrelObject SquirrelObject::GetValue(const char* key) const
{
    return getValue(key);
}

SquirrelObject SquirrelObject::GetValue(SQInteger key) const
{
    return getValue(key);
}

void* SquirrelObject::GetInstanceUP(void* typeTag) const
{
    if (!m_vm || GetType() != OT_INSTANCE)
        return nullptr;
    // Only a class chain that carries the tag answers (what an instance
    // holds in its slots proves nothing), and with the object, not what the
    // instance stores for it: a class whose instances hold keys answers
    // here as everywhere else.
    void* stored = nullptr;
    sq_pushobject(m_vm, m_object);
    if (SQ_FAILED(sq_getinstanceup(m_vm, -1, &stored, typeTag)))
    {
        // The output may already have been written when the tag test fails, so it is put back to
        // null.
        stored = nullptr;
        sq_reseterror(m_vm);
    }
    sq_pop(m_vm, 1);
    return SqBind::ObjectForStored(typeTag, stored);
}

bool SquirrelObject::GetTypeTag(void** tag) const
{
    // Squirrel's conversion calls take a pointer to a non-const object, so the const getters here
    // work on a local copy. No reference is taken, since the copy does not outlast the call.
    HSQOBJECT object = m_object;
    return SQ_SUCCEEDED(sq_getobjtypetag(&object, tag));
}

// Floats are cut to an integer, and a value that is not a number gives 0.
SQInteger SquirrelObject::ToInteger() const
{
    HSQOBJECT object = m_object;
    return sq_objtointeger(&object);
}

float SquirrelObject::ToFloat() const
{
    HSQOBJECT object = m_object;
    return sq_objtofloat(&object);
}

// Null when the value is not a string. The text belongs to the string inside the machine, so it
// must not be used once nothing holds that string any more.
const char* SquirrelObject::ToString() const
{
    HSQOBJECT object = m_object;
    return sq_objtostring(&object);
}

// ---------------------------------------------------------------------------
// SquirrelVM

void SquirrelVM::Init()
{
    // A second call while a machine is open does nothing, so handles already given out stay valid.
    if (_VM)
        return;
    _VM = sq_open(512);
    if (!_VM)
        return;
    sq_enabledebuginfo(_VM, SQTrue);
    sqstd_seterrorhandlers(_VM);
    // The library registration functions add their entries to the table on top of the stack, so
    // the root table has to be there first.
    sq_pushroottable(_VM);
    sqstd_register_iolib(_VM);
    sqstd_register_bloblib(_VM);
    sq_pop(_VM, 1);
    sq_setprintfunc(_VM, PrintFunc);
    sq_pushroottable(_VM);
    _root = new SquirrelObject();
    _root->AttachToStackObject(-1);
    sq_pop(_VM, 1);
}

void SquirrelVM::Shutdown()
{
    if (!_VM)
        return;
    // The root table goes first so that what it holds is released while
    // the machine can still run release hooks.
    sq_pushnull(_VM);
    sq_setroottable(_VM);
    // Done while _VM is still set, because Reset releases only for the current machine.
    delete _root;
    _root = nullptr;
    HSQUIRRELVM vm = _VM;
    // Cleared before the close, so a handle destroyed by a release hook during sq_close finds no
    // current machine and leaves the closing one alone.
    _VM = nullptr;
    sq_close(vm);
}

void SquirrelVM::PrintFunc(HSQUIRRELVM vm, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(s_printBuffer, sizeof s_printBuffer, format, args);
    va_end(args);
    // What a script prints is one line of the game's log, named after the
    // script that printed it (the first frame with a line: print itself is
    // native), so that a level's scripts can be followed as they run.
    const char* script = "?";
    SQStackInfos info;
    // Level 0 is the innermost call, and the walk goes outwards until a frame has a positive line.
    for (SQInteger level = 0; vm && SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level)
        if (info.line > 0)
        {
            script = info.source ? info.source : "?";
            break;
        }
    std::size_t length = std::strlen(s_printBuffer);
    if (length > 0 && s_printBuffer[length - 1] == '\n')
        --length;
    pl::logLine(pl::LogLevel::Info, "ScriptSystem", "%s: print: %.*s\n", script, static_cast<int>(length),
                s_printBuffer);
}

// Compiles only; the returned closure does nothing until RunScript calls it.
SquirrelObject SquirrelVM::CompileBuffer(const char* text, const char* sourceName)
{
    SquirrelObject closure;
    s_lastSucceeded = false;
    if (!_VM || !text)
        return closure;
    const std::size_t length = std::strlen(text);
    if (SQ_FAILED(sq_compilebuffer(_VM, text, SQInteger(length), sourceName ? sourceName : "", SQTrue)))
        return closure;
    closure.AttachToStackObject(-1);
    sq_pop(_VM, 1);
    s_lastSucceeded = true;
    return closure;
}

SquirrelObject SquirrelVM::RunScript(const SquirrelObject& closure, SquirrelObject* self)
{
    SquirrelObject result;
    s_lastSucceeded = false;
    if (!_VM || closure.IsNull())
        return result;
    const SQInteger top = sq_gettop(_VM);
    sq_pushobject(_VM, closure.GetObjectHandle());
    if (self)
        sq_pushobject(_VM, self->GetObjectHandle());
    else
        sq_pushroottable(_VM);
    // The single argument counted here is `this`. The call leaves the closure under its result, so
    // the height is restored below on success and failure alike.
    if (SQ_SUCCEEDED(sq_call(_VM, 1, SQTrue, SQTrue)))
    {
        result.AttachToStackObject(-1);
        s_lastSucceeded = true;
    }
    sq_settop(_VM, top);
    return result;
}

SquirrelObject SquirrelVM::CreateTable()
{
    SquirrelObject table;
    if (!_VM)
        return table;
    sq_newtable(_VM);
    table.AttachToStackObject(-1);
    sq_pop(_VM, 1);
    return table;
}

SquirrelObject SquirrelVM::CreateArray(SQInteger size)
{
    SquirrelObject array;
    if (!_VM)
        return array;
    sq_newarray(_VM, size);
    array.AttachToStackObject(-1);
    sq_pop(_VM, 1);
    return array;
}

SquirrelObject SquirrelVM::CreateFunction(SquirrelObject& target, SQFUNCTION fn, const char* name,
                                          const char* typeMask)
{
    SquirrelObject function;
    if (!_VM)
        return function;
    const SQInteger top = sq_gettop(_VM);
    sq_pushobject(_VM, target.GetObjectHandle());
    sq_pushstring(_VM, name, -1);
    sq_newclosure(_VM, fn, 0);
    sq_setnativeclosurename(_VM, -1, name);
    // `this` is checked first: a table, a class or an instance.
    char mask[3 + 1 + 63 + 1] = "t|y|x";
    if (!typeMask)
        sq_setparamscheck(_VM, SQ_MATCHTYPEMASKSTRING, mask);
    else if (typeMask[0] == '*')
        sq_setparamscheck(_VM, SQ_MATCHTYPEMASKSTRING, typeMask);
    else
    {
        std::strncat(mask, typeMask, 63);
        sq_setparamscheck(_VM, SQ_MATCHTYPEMASKSTRING, mask);
    }
    // The handle is taken first because sq_newslot removes the name and the closure, leaving only
    // the target.
    function.AttachToStackObject(-1);
    sq_newslot(_VM, -3, SQFalse);
    sq_settop(_VM, top);
    return function;
}
