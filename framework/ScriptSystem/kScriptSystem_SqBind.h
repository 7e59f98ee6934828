#pragma once
// Binding native classes into the script machine: script classes tagged
// with a tag unique to their native class, instances that own or merely
// wrap a native object, member functions called with converted arguments,
// and instance variables read and written through the class's "_get" and
// "_set".
//
// A bound class T names its script class through KSCRIPT_CLASS_NAME(T,
// "name"), which native results and instance variables of type T need.
//
// Limitations:
// [ ] native classes derived from native classes: the base shares the derived instance's
//     object map but is not kept alive by it (single-level native classes, and script
//     classes extending them, are built)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/Foundation/kFoundation_Token.h"
#include "framework/ScriptSystem/kScriptSystem_SquirrelVM.h"

namespace SqBind
{

enum VarAccessType : std::uint16_t
{
    VAR_ACCESS_READ_WRITE = 0,
    VAR_ACCESS_READ_ONLY = 1 << 0,
    VAR_ACCESS_CONSTANT = 1 << 1,
    VAR_ACCESS_STATIC = 1 << 2,
};

enum VarType : std::int32_t
{
    TypeInt = 0,
    TypeFloat = 1,
    TypeBool = 2,
    TypeConstString = 3,
    TypeString = 4,
    TypeUserPointer = 5,
    TypeInstance = 6,
};

using tCopyFunc = void (*)(void* dst, const void* src);

// What "_v" + name holds for one instance variable. The location is
// pointer-sized because a static variable keeps its address there and a
// constant text its pointer.
struct tVarRecord
{
    std::intptr_t location;
    std::int32_t type;
    void* classTag;
    tCopyFunc copyFunc;
    std::uint16_t size;
    std::uint16_t access;
    const char* typeName;
};

// A fixed text buffer usable as an instance variable: the capacity
// (terminator included) in the first byte, the characters after it.
template <std::uint8_t N> struct ktScriptText
{
    static_assert(N >= 1, "room for the terminator");
    std::uint8_t capacity = N;
    char chars[N] = {};
};

// Copies a T; a class that cannot be copied (a game object) is left as it
// is, but the function still gives the class its tag.
template <class T> void copyValue(void* dst, const void* src)
{
    if constexpr (std::is_copy_assignable_v<T>)
        *static_cast<T*>(dst) = *static_cast<const T*>(src);
    else
        (void)dst, (void)src;
}

// The tag of native class T: the address of its copy function, which no
// other type shares.
template <class T> void* typeTag()
{
    return reinterpret_cast<void*>(&copyValue<T>);
}

// The name of the script class bound to T (see KSCRIPT_CLASS_NAME).
template <class T> struct tClassName;

// The integer key a tag is filed under in script tables: its low 32 bits.
inline SQInteger tagKey(void* tag)
{
    return static_cast<SQInteger>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tag)));
}

// The class name in the root table, a new class (derived from baseName's
// when given) tagged with typeTag. False, stack as found, when the base is
// missing or the class cannot be made.
bool CreateClass(HSQUIRRELVM vm, SquirrelObject& newClass, void* typeTag, const char* name,
                 const char* baseName);
// Adds the bookkeeping keys of a native class after CreateClass; used by
// RegisterClassType.
bool FinishClassRegistration(HSQUIRRELVM vm, SquirrelObject& newClass, SQFUNCTION constructor);
// A new instance of the root table's class className around object,
// without running its constructor, pushed; hook releases object when the
// instance goes (null: native code owns it). False, nothing pushed, when
// the class is missing.
bool CreateNativeClassInstance(HSQUIRRELVM vm, const char* className, void* object, SQRELEASEHOOK hook);
// The native object of the instance at index for a class tagged tag: the
// instance's own pointer when its class chain carries the tag, else the
// object filed under the tag in its "__ot"; null otherwise.
void* GetNativeObject(HSQUIRRELVM vm, SQInteger index, void* tag);
// Files obj under tag in the instance's object table (construction).
bool ConstructNativeInstance(HSQUIRRELVM vm, void* tag, void* object);

// A class whose objects may be deleted while a script keeps a value of them
// (game objects) stores a key in its instances instead of the object's
// address: toKey makes the key of an object, toObject finds the object of a
// key again at each use, null once it is gone. Every path above answers the
// object, never the key: GetNativeObject, SquirrelObject::GetInstanceUP,
// members, and instances made by CreateNativeClassInstance or by the
// class's own constructor. One codec per tag, for the whole process; false
// when the table is full or the tag has another codec.
struct tReferenceCodec
{
    void* (*toKey)(void* object);
    void* (*toObject)(void* key);
};
bool RegisterReferenceCodec(void* tag, const tReferenceCodec& codec);
// The codec of tag's class, null for classes whose instances hold addresses.
const tReferenceCodec* FindReferenceCodec(void* tag);
// What an instance of tag's class stores for object, and the object an
// instance's stored value stands for.
inline void* StoredForObject(void* tag, void* object)
{
    const tReferenceCodec* codec = FindReferenceCodec(tag);
    return codec && object ? codec->toKey(object) : object;
}
inline void* ObjectForStored(void* tag, void* stored)
{
    const tReferenceCodec* codec = FindReferenceCodec(tag);
    return codec && stored ? codec->toObject(stored) : stored;
}

SQInteger setInstanceVarFunc(HSQUIRRELVM vm);
SQInteger getInstanceVarFunc(HSQUIRRELVM vm);

// Creates or refills the record "_v" + name; adds "_set" and "_get" to the
// class when it has no "_set" yet.
void RegisterVariableRecord(SquirrelObject& cls, const tVarRecord& record, const char* name);

// The variable type of V.
template <class V> struct tVarTraits
{
    static constexpr VarType type = TypeInstance;
    static const char* name() { return tClassName<V>::get(); }
};
template <> struct tVarTraits<std::int32_t>
{
    static constexpr VarType type = TypeInt;
    static const char* name() { return "int"; }
};
template <> struct tVarTraits<float>
{
    static constexpr VarType type = TypeFloat;
    static const char* name() { return "float"; }
};
template <> struct tVarTraits<bool>
{
    static constexpr VarType type = TypeBool;
    static const char* name() { return "bool"; }
};
template <> struct tVarTraits<const char*>
{
    static constexpr VarType type = TypeConstString;
    static const char* name() { return "const char*"; }
};
template <std::uint8_t N> struct tVarTraits<ktScriptText<N>>
{
    static constexpr VarType type = TypeString;
    static const char* name() { return "text"; }
};
template <> struct tVarTraits<void*>
{
    static constexpr VarType type = TypeUserPointer;
    static const char* name() { return "user pointer"; }
};

template <class V> tVarRecord makeVarRecord(void* classTag, std::intptr_t location, std::uint16_t access)
{
    tVarRecord record{};
    record.location = location;
    record.type = tVarTraits<V>::type;
    record.classTag = classTag;
    record.copyFunc = &copyValue<V>;
    record.size = static_cast<std::uint16_t>(sizeof(V));
    record.access = access;
    record.typeName = tVarTraits<V>::name();
    return record;
}

// A member variable at byte offset inside the class's native object.
template <class V>
void RegisterInstanceVariable(SquirrelObject& cls, void* classTag, std::size_t offset, const char* name,
                              VarAccessType access = VAR_ACCESS_READ_WRITE)
{
    RegisterVariableRecord(cls, makeVarRecord<V>(classTag, static_cast<std::intptr_t>(offset), access), name);
}
// A variable shared by all instances, at address.
template <class V>
void RegisterStaticVariable(SquirrelObject& cls, void* classTag, V* address, const char* name,
                            VarAccessType access = VAR_ACCESS_READ_WRITE)
{
    RegisterVariableRecord(cls,
                           makeVarRecord<V>(classTag, reinterpret_cast<std::intptr_t>(address),
                                            static_cast<std::uint16_t>(access | VAR_ACCESS_STATIC)),
                           name);
}
// A constant kept in the record itself: integers, bools, texts and floats.
template <class V> void RegisterConstant(SquirrelObject& cls, void* classTag, V value, const char* name)
{
    static_assert(sizeof(V) <= sizeof(std::intptr_t));
    std::intptr_t location = 0;
    std::memcpy(&location, &value, sizeof(V));
    RegisterVariableRecord(cls, makeVarRecord<V>(classTag, location, VAR_ACCESS_CONSTANT), name);
}

// ---------------------------------------------------------------------------
// Construction and release of native objects owned by instances.

template <class T> SQInteger releaseNative(SQUserPointer stored, SQInteger)
{
    // A referenced object that is already gone was never the instance's to
    // free again.
    void* object = ObjectForStored(typeTag<T>(), stored);
    if (!object)
        return 0;
    static_cast<T*>(object)->~T();
    sq_free(object, sizeof(T));
    return 1;
}

// A constructor run again on an instance that already holds its object (a
// script calling "constructor" as a function, on its own instance or on
// another class's) would take the instance's pointer and release function
// from that object, which then has no owner: it is refused.
template <class T> SQInteger constructNative(HSQUIRRELVM vm)
{
    SQUserPointer held = nullptr;
    if (SQ_SUCCEEDED(sq_getinstanceup(vm, 1, &held, nullptr)) && held)
        return sq_throwerror(vm, "the instance already holds its native object");
    sq_reseterror(vm);
    void* block = sq_malloc(sizeof(T));
    if (!block)
        return sq_throwerror(vm, "out of memory");
    T* object = ::new (block) T();
    void* stored = StoredForObject(typeTag<T>(), object);
    if (!stored || !ConstructNativeInstance(vm, typeTag<T>(), stored))
    {
        object->~T();
        sq_free(object, sizeof(T));
        return sq_throwerror(vm, "Invalid Instance Type");
    }
    sq_setinstanceup(vm, 1, stored);
    sq_setreleasehook(vm, 1, &releaseNative<T>);
    return 0;
}

// The script class of T (with its native constructor) under name in the
// root table; null when it cannot be made.
template <class T>
SquirrelObject RegisterClassType(HSQUIRRELVM vm, const char* name, const char* baseName = nullptr)
{
    SquirrelObject newClass;
    if (!CreateClass(vm, newClass, typeTag<T>(), name, baseName) ||
        !FinishClassRegistration(vm, newClass, &constructNative<T>))
        return SquirrelObject();
    return newClass;
}

// ---------------------------------------------------------------------------
// Argument conversion: get answers false for a script value the declared
// type does not accept.

template <class A> struct tArg
{
    // A bound class by reference, pointer or value.
    using tClass = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<A>>>;
    using tHolder = tClass*;
    static bool get(HSQUIRRELVM vm, SQInteger index, tHolder& out)
    {
        if (sq_gettype(vm, index) != OT_INSTANCE)
            return false;
        out = static_cast<tClass*>(GetNativeObject(vm, index, typeTag<tClass>()));
        return out != nullptr;
    }
    static A pass(tHolder& held)
    {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>)
            return held;
        else
            return *held;
    }
};
template <> struct tArg<std::int32_t>
{
    using tHolder = SQInteger;
    static bool get(HSQUIRRELVM vm, SQInteger index, tHolder& out)
    {
        return sq_gettype(vm, index) == OT_INTEGER && SQ_SUCCEEDED(sq_getinteger(vm, index, &out));
    }
    static std::int32_t pass(tHolder& held) { return held; }
};
template <> struct tArg<float>
{
    using tHolder = float;
    static bool get(HSQUIRRELVM vm, SQInteger index, tHolder& out)
    {
        const SQObjectType type = sq_gettype(vm, index);
        return (type == OT_INTEGER || type == OT_FLOAT) && SQ_SUCCEEDED(sq_getfloat(vm, index, &out));
    }
    static float pass(tHolder& held) { return held; }
};
template <> struct tArg<bool>
{
    using tHolder = SQBool;
    static bool get(HSQUIRRELVM vm, SQInteger index, tHolder& out)
    {
        return sq_gettype(vm, index) == OT_BOOL && SQ_SUCCEEDED(sq_getbool(vm, index, &out));
    }
    static bool pass(tHolder& held) { return held != 0; }
};
template <> struct tArg<const char*>
{
    using tHolder = const char*;
    static bool get(HSQUIRRELVM vm, SQInteger index, tHolder& out)
    {
        return sq_gettype(vm, index) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, index, &out));
    }
    static const char* pass(tHolder& held) { return held; }
};
// The token of a script string. Scripts pass the same few names again and
// again (item names, messages), and looking a text up in the token table
// costs more than the rest of a call; the machine's strings are interned and
// never change, so the token last made from a string's text is remembered by
// the text's address. A freed string's address may come back for another
// text, so a remembered token counts only when its text is the same.
const kToken& tokenOfScriptString(const char* text);

template <> struct tArg<const kToken&>
{
    using tHolder = kToken;
    static bool get(HSQUIRRELVM vm, SQInteger index, tHolder& out)
    {
        // sq_getstring refuses every other kind.
        const char* text = nullptr;
        if (SQ_FAILED(sq_getstring(vm, index, &text)))
            return false;
        out = tokenOfScriptString(text);
        return true;
    }
    static const kToken& pass(tHolder& held) { return held; }
};

// ---------------------------------------------------------------------------
// Result conversion: push answers what a native function returns.

// A new instance of T's script class (made by calling the class) holding a
// copy of value.
template <class T> SQInteger pushCopy(HSQUIRRELVM vm, const T& value)
{
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, tClassName<T>::get(), -1);
    if (SQ_FAILED(sq_get(vm, -2)))
    {
        sq_settop(vm, top);
        return sq_throwerror(vm, "Could not create instance");
    }
    sq_pushroottable(vm);
    void* object = nullptr;
    if (SQ_FAILED(sq_call(vm, 1, SQTrue, SQTrue)) ||
        SQ_FAILED(sq_getinstanceup(vm, -1, &object, typeTag<T>())) || !object)
    {
        sq_settop(vm, top);
        return SQ_ERROR;
    }
    *static_cast<T*>(object) = value;
    // Only the new instance stays.
    sq_remove(vm, -2);
    sq_remove(vm, -2);
    return 1;
}

template <class R> SQInteger pushResult(HSQUIRRELVM vm, const R& value)
{
    using tPlain = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<tPlain, bool>)
        sq_pushbool(vm, value ? SQTrue : SQFalse);
    else if constexpr (std::is_same_v<tPlain, std::int32_t>)
        sq_pushinteger(vm, value);
    else if constexpr (std::is_same_v<tPlain, float>)
        sq_pushfloat(vm, value);
    else if constexpr (std::is_same_v<tPlain, const char*>)
        sq_pushstring(vm, value ? value : "", -1);
    else if constexpr (std::is_same_v<tPlain, kToken>)
        sq_pushstring(vm, value.str(), -1);
    else if constexpr (std::is_pointer_v<tPlain>)
    {
        using tClass = std::remove_cv_t<std::remove_pointer_t<tPlain>>;
        if (!value)
            sq_pushnull(vm);
        else if (!CreateNativeClassInstance(vm, tClassName<tClass>::get(), const_cast<tClass*>(value),
                                            nullptr))
            return sq_throwerror(vm, "Could not create instance");
    }
    else
        return pushCopy<tPlain>(vm, value);
    return 1;
}

// ---------------------------------------------------------------------------
// Member functions: a native closure whose one free variable (user data)
// holds the member-function pointer.

template <class F> struct tMemberTraits;
template <class C, class R, class... A> struct tMemberTraits<R (C::*)(A...)>
{
    using tClass = C;
    using tResult = R;
    using tArgs = std::tuple<A...>;
};
template <class C, class R, class... A> struct tMemberTraits<R (C::*)(A...) const>
{
    using tClass = C;
    using tResult = R;
    using tArgs = std::tuple<A...>;
};

template <class T, class F, class... A, std::size_t... I>
SQInteger callMember(HSQUIRRELVM vm, SQInteger top, T& object, F member, std::tuple<A...>*,
                     std::index_sequence<I...>)
{
    // `this` is at 1, the arguments from 2, the free variable last (at top).
    if (top - 2 < static_cast<SQInteger>(sizeof...(A)))
        return sq_throwerror(vm, "Incorrect function argument");
    std::tuple<typename tArg<A>::tHolder...> held;
    if (!(tArg<A>::get(vm, static_cast<SQInteger>(I) + 2, std::get<I>(held)) && ...))
        return sq_throwerror(vm, "Incorrect function argument");
    using R = typename tMemberTraits<F>::tResult;
    if constexpr (std::is_void_v<R>)
    {
        (object.*member)(tArg<A>::pass(std::get<I>(held))...);
        return 0;
    }
    else
        return pushResult<R>(vm, (object.*member)(tArg<A>::pass(std::get<I>(held))...));
}

template <class T, class F> SQInteger dispatchMember(HSQUIRRELVM vm)
{
    // Most receivers carry the tag on their class chain; the object table
    // is looked at only when they do not.
    void* native = nullptr;
    if (SQ_FAILED(sq_getinstanceup(vm, 1, &native, typeTag<T>())) || !native)
        native = GetNativeObject(vm, 1, typeTag<T>());
    else
        native = ObjectForStored(typeTag<T>(), native);
    T* object = static_cast<T*>(native);
    if (!object)
        return sq_throwerror(vm, "Invalid Instance Type");
    const SQInteger top = sq_gettop(vm);
    void* freeVariable = nullptr;
    if (SQ_FAILED(sq_getuserdata(vm, top, &freeVariable, nullptr)) || !freeVariable)
        return sq_throwerror(vm, "Invalid Instance Type");
    F member;
    std::memcpy(&member, freeVariable, sizeof member);
    using tArgs = typename tMemberTraits<F>::tArgs;
    return callMember<T>(vm, top, *object, member, static_cast<tArgs*>(nullptr),
                         std::make_index_sequence<std::tuple_size_v<tArgs>>());
}

// Stores closure fn with data (size bytes) as its one free variable in cls
// under name, with no parameter check of its own.
bool RegisterNativeWithData(SquirrelObject& cls, const char* name, SQFUNCTION fn, const void* data,
                            std::size_t size);

// Binds member of T as the script member name of cls.
template <class T, class F> bool RegisterMember(SquirrelObject& cls, const char* name, F member)
{
    return RegisterNativeWithData(cls, name, &dispatchMember<T, F>, &member, sizeof member);
}

// A member that reads its own arguments: after the receiver check it gets
// the machine with the receiver at 1 and the script's arguments from 2 to
// the top, and answers how many values it pushed.
template <class T> using tVarArgsMember = SQInteger (T::*)(HSQUIRRELVM);

template <class T> SQInteger dispatchVarArgsMember(HSQUIRRELVM vm)
{
    void* freeVariable = nullptr;
    if (SQ_FAILED(sq_getuserdata(vm, sq_gettop(vm), &freeVariable, nullptr)) || !freeVariable)
        return sq_throwerror(vm, "Invalid Instance Type");
    tVarArgsMember<T> member;
    std::memcpy(&member, freeVariable, sizeof member);
    // The free variable is no argument of the script's.
    sq_pop(vm, 1);
    T* object =
        sq_gettype(vm, 1) == OT_INSTANCE ? static_cast<T*>(GetNativeObject(vm, 1, typeTag<T>())) : nullptr;
    if (!object)
        return sq_throwerror(vm, "Invalid Instance Type");
    return (object->*member)(vm);
}

template <class T> bool RegisterMemberVarArgs(SquirrelObject& cls, const char* name, tVarArgsMember<T> member)
{
    return RegisterNativeWithData(cls, name, &dispatchVarArgsMember<T>, &member, sizeof member);
}

} // namespace SqBind

#define KSCRIPT_CLASS_NAME(T, NAME)                                                                          \
    template <> struct SqBind::tClassName<T>                                                                 \
    {                                                                                                        \
        static const char* get() { return NAME; }                                                            \
    }

struct kVectorF3;
KSCRIPT_CLASS_NAME(kVectorF3, "kVectorF3");
class kGameObject;
KSCRIPT_CLASS_NAME(kGameObject, "kGameObject");

namespace SqBind
{
// Registers the script class "kVectorF3" into the current machine.
void doScriptBindings();
} // namespace SqBind
