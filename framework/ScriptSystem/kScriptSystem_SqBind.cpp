/*
 * Ties C++ classes, objects and variables to the Squirrel machine. A class is made by CreateClass,
 * given its functions and variable records, and closed by FinishClassRegistration; a base has to
 * be finished before a class derives from it, because Squirrel copies the base's members at that
 * moment. Native pointers are found through the instance's own pointer or its "__ot" table, keyed
 * by type tag. Script access to a variable goes through "_get" and "_set", which find its record
 * in the class under "_v" plus the name. The functions restore the stack top on failure.
 */
#include "framework/ScriptSystem/kScriptSystem_SqBind.h"

#include <cstdio>
#include <cstring>

namespace SqBind
{

namespace
{

// The class of the instance at index, pushed; false (nothing pushed) when
// the value is no instance.
bool pushClassOf(HSQUIRRELVM vm, SQInteger index)
{
    return sq_gettype(vm, index) == OT_INSTANCE && SQ_SUCCEEDED(sq_getclass(vm, index));
}

// Raw look-up of key in the object at index; pushes the value. False,
// nothing pushed and no error left, when missing.
bool rawGetString(HSQUIRRELVM vm, SQInteger index, const char* key)
{
    // Made absolute before the key is pushed: with five values on the stack, -1 means slot 5 now,
    // but would mean the key afterwards.
    const SQInteger absolute = index < 0 ? sq_gettop(vm) + index + 1 : index;
    sq_pushstring(vm, key, -1);
    if (SQ_SUCCEEDED(sq_rawget(vm, absolute)))
        return true;
    sq_reseterror(vm);
    return false;
}

// Raw, so the "_set" handler of a bound class is not run for these internal slots.
bool rawSetString(HSQUIRRELVM vm, SQInteger index, const char* key, const HSQOBJECT& value)
{
    const SQInteger absolute = index < 0 ? sq_gettop(vm) + index + 1 : index;
    sq_pushstring(vm, key, -1);
    sq_pushobject(vm, value);
    return SQ_SUCCEEDED(sq_rawset(vm, absolute));
}

} // namespace

bool CreateClass(HSQUIRRELVM vm, SquirrelObject& newClass, void* typeTag, const char* name,
                 const char* baseName)
{
    if (!vm || !name)
        return false;
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    bool hasBase = false;
    if (baseName)
    {
        sq_pushroottable(vm);
        sq_pushstring(vm, baseName, -1);
        // The base must already be in the root table as a class; otherwise nothing is created.
        if (SQ_FAILED(sq_rawget(vm, -2)) || sq_gettype(vm, -1) != OT_CLASS)
        {
            sq_reseterror(vm);
            sq_settop(vm, top);
            return false;
        }
        // Takes out the inner root table, so the base lies on top, where sq_newclass expects it.
        sq_remove(vm, -2);
        hasBase = true;
    }
    if (SQ_FAILED(sq_newclass(vm, hasBase ? SQTrue : SQFalse)))
    {
        sq_settop(vm, top);
        return false;
    }
    // sq_getinstanceup checks this tag later, and ConstructNativeInstance reads it from base
    // classes.
    sq_settypetag(vm, -1, typeTag);
    // The handle is taken now because sq_newslot pops the class. If storing fails, newClass still
    // holds it.
    newClass.AttachToStackObject(-1);
    // The stack is root table, name, class, so -3 is the root table.
    const bool stored = SQ_SUCCEEDED(sq_newslot(vm, -3, SQFalse));
    sq_settop(vm, top);
    return stored;
}

bool FinishClassRegistration(HSQUIRRELVM vm, SquirrelObject& newClass, SQFUNCTION constructor)
{
    // The class's own handles do the work, on the machine they belong to.
    if (!vm || newClass.GetVM() != vm)
        return false;
    SquirrelVM::CreateFunction(newClass, constructor, "constructor");
    bool ok = true;
    // A successful RawGetSlot leaves two values on the stack, which is why the found case pops
    // two.
    if (!newClass.RawGetSlot("__ot"))
        ok = newClass.SetValue("__ot", SquirrelVM::CreateTable());
    else
        sq_pop(vm, 2);
    // The class array is shared along the native hierarchy: a derived
    // class finds its base's and appends itself.
    SquirrelObject classes;
    if (newClass.RawGetSlot("__ca"))
    {
        classes.AttachToStackObject(-1);
        sq_pop(vm, 2);
    }
    if (classes.GetType() != OT_ARRAY)
    {
        classes = SquirrelVM::CreateArray(0);
        ok = newClass.SetValue("__ca", classes) && ok;
    }
    ok = classes.ArrayAppend(newClass) && ok;
    // The value -1 marks an instance on which no native constructor has run yet;
    // ConstructNativeInstance looks for it and then clears it.
    return newClass.SetValue("__ci", SQInteger(-1)) && ok;
}

// Expects the instance under construction at index 1. The first native constructor sees "__ci" at
// -1, builds the object table and sets "__ci" to null; a later one on the same instance finds null
// and only adds its own tag to that table.
bool ConstructNativeInstance(HSQUIRRELVM vm, void* tag, void* object)
{
    const SQInteger top = sq_gettop(vm);
    bool ok = false;
    if (rawGetString(vm, 1, "__ci"))
    {
        SQInteger index = 0;
        const bool first =
            sq_gettype(vm, -1) == OT_INTEGER && SQ_SUCCEEDED(sq_getinteger(vm, -1, &index)) && index == -1;
        // Drops the value just read, so the new table becomes the first thing above the caller's
        // stack.
        sq_settop(vm, top);
        if (first)
        {
            // The most derived native class: a fresh object table naming
            // this object under its own tag and every native base's.
            sq_newtable(vm);
            sq_pushinteger(vm, tagKey(tag));
            sq_pushuserpointer(vm, object);
            sq_rawset(vm, -3);
            if (rawGetString(vm, 1, "__ca") && sq_gettype(vm, -1) == OT_ARRAY)
            {
                const SQInteger count = sq_getsize(vm, -1);
                // For B derived from A the array is [A, B]: the loop visits A alone, since B's tag
                // was written above.
                for (SQInteger i = 0; i + 1 < count; ++i)
                {
                    sq_pushinteger(vm, i);
                    if (SQ_FAILED(sq_rawget(vm, -2)))
                        continue;
                    void* baseTag = nullptr;
                    sq_gettypetag(vm, -1, &baseTag);
                    sq_pop(vm, 1);
                    sq_pushinteger(vm, tagKey(baseTag));
                    // The same address is stored for the base without adjustment, which suits a
                    // base lying at the start of the object.
                    sq_pushuserpointer(vm, object);
                    // The array, key and pointer lie above the object table, so it is at -4 here
                    // and not at -3 as for the own tag.
                    sq_rawset(vm, -4);
                }
                sq_pop(vm, 1);
            }
            HSQOBJECT table;
            sq_getstackobj(vm, -1, &table);
            // Stored on the instance itself, replacing the table it got from its class, so
            // instances do not share their pointers.
            ok = rawSetString(vm, 1, "__ot", table);
            HSQOBJECT none;
            sq_resetobject(&none);
            ok = rawSetString(vm, 1, "__ci", none) && ok;
        }
        else if (rawGetString(vm, 1, "__ot") && sq_gettype(vm, -1) == OT_TABLE)
        {
            // A further native constructor on the same instance: the table exists, and only this
            // tag is added.
            sq_pushinteger(vm, tagKey(tag));
            sq_pushuserpointer(vm, object);
            ok = SQ_SUCCEEDED(sq_rawset(vm, -3));
        }
    }
    sq_reseterror(vm);
    sq_settop(vm, top);
    return ok;
}

// On success leaves just the new instance on the stack; on failure, nothing. sq_createinstance
// does not run the constructor, so object is attached as it is and no "__ot" table is built.
// Without a hook the instance does not own object.
bool CreateNativeClassInstance(HSQUIRRELVM vm, const char* className, void* object, SQRELEASEHOOK hook)
{
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    if (!rawGetString(vm, -1, className) || sq_gettype(vm, -1) != OT_CLASS ||
        SQ_FAILED(sq_createinstance(vm, -1)))
    {
        sq_reseterror(vm);
        sq_settop(vm, top);
        return false;
    }
    SQUserPointer tag = nullptr;
    sq_gettypetag(vm, -2, &tag);
    // GetNativeObject turns the stored form back with ObjectForStored, so both sides must use the
    // same tag.
    sq_setinstanceup(vm, -1, StoredForObject(tag, object));
    if (hook)
        sq_setreleasehook(vm, -1, hook);
    // The first removal takes the class, the second the root table, leaving the instance on top.
    sq_remove(vm, -2);
    sq_remove(vm, -2);
    return true;
}

namespace
{
struct tCodecEntry
{
    void* tag;
    tReferenceCodec codec;
};
constexpr int CODEC_CAPACITY = 4;
tCodecEntry s_codecs[CODEC_CAPACITY];
int s_codecCount = 0;
} // namespace

// Registering the same pair again for a tag succeeds; a different pair is refused and the first
// stays in force.
bool RegisterReferenceCodec(void* tag, const tReferenceCodec& codec)
{
    if (!tag || !codec.toKey || !codec.toObject)
        return false;
    // Known tags are checked before the capacity, so a repeat still succeeds when the table is
    // full.
    for (int i = 0; i < s_codecCount; ++i)
        if (s_codecs[i].tag == tag)
            return s_codecs[i].codec.toKey == codec.toKey && s_codecs[i].codec.toObject == codec.toObject;
    if (s_codecCount == CODEC_CAPACITY)
        return false;
    s_codecs[s_codecCount++] = {tag, codec};
    return true;
}

// Entries are never removed or moved, so the returned pointer stays valid.
const tReferenceCodec* FindReferenceCodec(void* tag)
{
    for (int i = 0; i < s_codecCount; ++i)
        if (s_codecs[i].tag == tag)
            return &s_codecs[i].codec;
    return nullptr;
}

// Tries the instance's own pointer first, checked against tag by the machine, then the entry for
// tag in the instance's "__ot" table. The stack and error state are left as found.
void* GetNativeObject(HSQUIRRELVM vm, SQInteger index, void* tag)
{
    if (sq_gettype(vm, index) != OT_INSTANCE)
        return nullptr;
    const SQInteger absolute = index < 0 ? sq_gettop(vm) + index + 1 : index;
    void* object = nullptr;
    if (SQ_SUCCEEDED(sq_getinstanceup(vm, absolute, &object, tag)))
        return ObjectForStored(tag, object);
    sq_reseterror(vm);
    const SQInteger top = sq_gettop(vm);
    // The failed call may already have written the instance's pointer, which does not belong to
    // this tag.
    object = nullptr;
    if (rawGetString(vm, absolute, "__ot") && sq_gettype(vm, -1) == OT_TABLE)
    {
        sq_pushinteger(vm, tagKey(tag));
        if (SQ_SUCCEEDED(sq_rawget(vm, -2)) && SQ_FAILED(sq_getuserpointer(vm, -1, &object)))
            object = nullptr;
    }
    sq_reseterror(vm);
    sq_settop(vm, top);
    return ObjectForStored(tag, object);
}

// A cache of 64 tokens that spares making a token on each call. The reference points into the
// cache: a later call whose text falls on the same slot overwrites it, so use or copy it first.
// Text must not be null.
const kToken& tokenOfScriptString(const char* text)
{
    struct tEntry
    {
        const char* text = nullptr;
        kToken token;
    };
    constexpr std::uintptr_t ENTRIES = 64;
    static tEntry s_entries[ENTRIES];
    // The low four address bits are dropped before choosing the slot: address 0x1230 gives 0x123,
    // which is 291, and so slot 35.
    tEntry& entry = s_entries[(reinterpret_cast<std::uintptr_t>(text) >> 4) % ENTRIES];
    // An equal address is not enough, since the machine may free a string and put another at the
    // same place; the characters are compared too.
    bool same = entry.text == text;
    if (same)
    {
        // Names are short: a loop here beats a call to the library.
        const char* a = entry.token.str();
        const char* b = text;
        while (*a && *a == *b)
            ++a, ++b;
        // Equal only if both stopped at their terminators: "ab" against "abc" stops at the end of
        // one and at 'c' in the other.
        same = *a == *b;
    }
    if (!same)
    {
        entry.token = text;
        entry.text = text;
    }
    return entry.token;
}

// The bytes of data are copied into a userdata block that becomes the closure's one free variable,
// so data need not outlive the call but must be fit for a plain byte copy.
bool RegisterNativeWithData(SquirrelObject& cls, const char* name, SQFUNCTION fn, const void* data,
                            std::size_t size)
{
    HSQUIRRELVM vm = cls.GetVM();
    if (!vm)
        return false;
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, cls.GetObjectHandle());
    sq_pushstring(vm, name, -1);
    void* block = sq_newuserdata(vm, static_cast<SQUnsignedInteger>(size));
    if (!block)
    {
        sq_settop(vm, top);
        return false;
    }
    std::memcpy(block, data, size);
    sq_newclosure(vm, fn, 1);
    sq_setnativeclosurename(vm, -1, name);
    const bool ok = SQ_SUCCEEDED(sq_newslot(vm, -3, SQFalse));
    sq_settop(vm, top);
    return ok;
}

void RegisterVariableRecord(SquirrelObject& cls, const tVarRecord& record, const char* name)
{
    HSQUIRRELVM vm = cls.GetVM();
    if (!vm || !name)
        return;
    // Room for the prefix, 255 characters and the terminator. Longer names are cut, here and in
    // getVarInfo alike, so names equal in their first 255 characters mean the same variable.
    char key[2 + 255 + 1];
    std::snprintf(key, sizeof key, "_v%.255s", name);
    void* data = nullptr;
    // An existing block under this key is reused, and its record overwritten.
    if (!cls.RawGetUserData(key, &data, nullptr) || !data)
    {
        if (!cls.NewUserData(key, sizeof(tVarRecord), nullptr) || !cls.RawGetUserData(key, &data, nullptr))
            return;
    }
    std::memcpy(data, &record, sizeof record);

    SquirrelObject* root = SquirrelVM::GetRootTable();
    if (root)
    {
        SquirrelObject types = root->GetValue("__SqTypes");
        if (types.GetType() != OT_TABLE)
        {
            types = SquirrelVM::CreateTable();
            root->SetValue("__SqTypes", types);
        }
        sq_pushobject(vm, types.GetObjectHandle());
        // The address of copyFunc doubles as the type's tag, so records with the same copyFunc
        // share one entry, which keeps the last name written.
        sq_pushinteger(vm, tagKey(reinterpret_cast<void*>(record.copyFunc)));
        sq_pushstring(vm, record.typeName, -1);
        sq_rawset(vm, -3);
        sq_pop(vm, 1);
    }
    // The handlers find variables by name at run time, so one pair serves all of a class's
    // variables; if a "_set" is there already, neither is installed.
    if (!cls.RawGetSlot("_set"))
    {
        SquirrelVM::CreateFunction(cls, &setInstanceVarFunc, "_set", "sn|b|s|x");
        SquirrelVM::CreateFunction(cls, &getInstanceVarFunc, "_get", "s");
    }
    else
        sq_pop(vm, 2);
}

namespace
{

// The record of the variable named at index 2 and where its value lives;
// null, with the script error raised, when there is none.
tVarRecord* getVarInfo(HSQUIRRELVM vm, char*& location)
{
    // Called on anything but an instance, the access just fails.
    if (sq_gettype(vm, 1) != OT_INSTANCE)
        return nullptr;
    const char* name = nullptr;
    const SQInteger top = sq_gettop(vm);
    void* data = nullptr;
    bool found = false;
    if (SQ_SUCCEEDED(sq_getstring(vm, 2, &name)) && pushClassOf(vm, 1))
    {
        // Through the class, never the instance: a missing key on the
        // instance would come back here through "_get".
        char key[2 + 255 + 1];
        // Must build the key exactly as RegisterVariableRecord does, or no variable is found.
        std::snprintf(key, sizeof key, "_v%.255s", name);
        found = rawGetString(vm, -1, key) && SQ_SUCCEEDED(sq_getuserdata(vm, -1, &data, nullptr));
    }
    // The data pointer outlives this clean-up, because the class keeps the userdata block.
    sq_reseterror(vm);
    sq_settop(vm, top);
    if (!found || !data)
    {
        sq_throwerror(vm, "getInstanceVarInfo: Could not retrieve UserData");
        return nullptr;
    }
    tVarRecord* record = static_cast<tVarRecord*>(data);
    if (record->access & (VAR_ACCESS_STATIC | VAR_ACCESS_CONSTANT))
        location = reinterpret_cast<char*>(record->location);
    else
    {
        // The offset counts from the class that registered the variable, so the object is fetched
        // under that class's tag, not the tag of the instance's own class.
        char* object = static_cast<char*>(GetNativeObject(vm, 1, record->classTag));
        if (!object)
        {
            sq_throwerror(vm, "getInstanceVarInfo: Could not retrieve UserData");
            return nullptr;
        }
        // An object at 0x1000 with a record location of 8 gives 0x1008.
        location = object + record->location;
    }
    return record;
}

// A variable's value: a constant keeps it in its record's location field.
template <class V> V storedValue(const tVarRecord& record, const char* location)
{
    V value;
    if (record.access & VAR_ACCESS_CONSTANT)
        std::memcpy(&value, &record.location, sizeof value);
    else
        std::memcpy(&value, location, sizeof value);
    return value;
}

// The value "_set" was given (parameter 3); zero when absent or unreadable.
template <class V> V valueArgument(HSQUIRRELVM vm, bool hasValue, SQRESULT (*get)(HSQUIRRELVM, SQInteger, V*))
{
    // A value of the wrong type raises no error here: assigning "abc" to an integer variable
    // stores 0.
    V value{};
    if (!hasValue || SQ_FAILED(get(vm, 3, &value)))
        value = V{};
    return value;
}

SQInteger failVar(HSQUIRRELVM vm, const char* format, const char* name)
{
    // Longer messages are cut to fit. The local buffer suffices, because sq_throwerror makes its
    // own string of the text.
    char message[128 + 256];
    std::snprintf(message, sizeof message, format, name);
    return sq_throwerror(vm, message);
}

} // namespace

// The stack holds the instance, the name and the new value at 1, 2 and 3.
SQInteger setInstanceVarFunc(HSQUIRRELVM vm)
{
    char* location = nullptr;
    tVarRecord* record = getVarInfo(vm, location);
    if (!record)
        return SQ_ERROR;
    const char* name = "";
    sq_getstring(vm, 2, &name);
    // Refused before any write; for a constant, location holds the value itself and is no address
    // to write to.
    if (record->access & (VAR_ACCESS_READ_ONLY | VAR_ACCESS_CONSTANT))
        return failVar(vm, "setVar(): Cannot write to constant: %s", name);
    const bool hasValue = sq_gettop(vm) >= 3;
    switch (record->type)
    {
    case TypeInt:
    {
        const SQInteger value = valueArgument<SQInteger>(vm, hasValue, &sq_getinteger);
        // Writes the full width of SQInteger, so a variable registered as TypeInt must be that
        // wide.
        std::memcpy(location, &value, sizeof value);
        sq_pushinteger(vm, value);
        return 1;
    }
    case TypeFloat:
    {
        const float value = valueArgument<float>(vm, hasValue, &sq_getfloat);
        std::memcpy(location, &value, sizeof value);
        sq_pushfloat(vm, value);
        return 1;
    }
    case TypeBool:
    {
        SQBool value = SQFalse;
        // Only a real bool counts: assigning the number 1 stores false.
        if (!hasValue || sq_gettype(vm, 3) != OT_BOOL || SQ_FAILED(sq_getbool(vm, 3, &value)))
            value = SQFalse;
        // Narrowed first, so that only the bytes of a C++ bool are written and not those of an
        // SQBool.
        const bool stored = value != 0;
        std::memcpy(location, &stored, sizeof stored);
        sq_pushbool(vm, value);
        return 1;
    }
    case TypeString:
    {
        // Capacity counts the terminator: at most capacity - 1 characters.
        const std::uint8_t capacity = static_cast<std::uint8_t>(location[0]);
        char* chars = location + 1;
        const char* text = "";
        if (hasValue && sq_gettype(vm, 3) == OT_STRING)
            sq_getstring(vm, 3, &text);
        // With no room even for the terminator, capacity - 1 below would be negative.
        if (capacity == 0)
            return SQ_ERROR;
        std::size_t length = std::strlen(text);
        // Capacity 8 keeps seven characters: "abcdefghij" is stored as "abcdefg".
        if (length > static_cast<std::size_t>(capacity - 1))
            length = capacity - 1;
        std::memcpy(chars, text, length);
        chars[length] = '\0';
        // Hands back the text as kept, which may be shorter than the one given.
        sq_pushstring(vm, chars, -1);
        return 1;
    }
    case TypeUserPointer:
        return failVar(vm, "setVar(): Cannot write to an SQUserPointer: %s", name);
    case TypeInstance:
    {
        // The value must be an instance that answers to the tag made of copyFunc's address;
        // anything else copies nothing and raises no error.
        void* source = hasValue ? GetNativeObject(vm, 3, reinterpret_cast<void*>(record->copyFunc)) : nullptr;
        if (source)
            record->copyFunc(location, source);
        return 0;
    }
    default:
        return SQ_ERROR;
    }
}

SQInteger getInstanceVarFunc(HSQUIRRELVM vm)
{
    char* location = nullptr;
    tVarRecord* record = getVarInfo(vm, location);
    if (!record)
        return SQ_ERROR;
    switch (record->type)
    {
    case TypeInt:
        sq_pushinteger(vm, storedValue<SQInteger>(*record, location));
        return 1;
    case TypeFloat:
        sq_pushfloat(vm, storedValue<float>(*record, location));
        return 1;
    case TypeBool:
        sq_pushbool(vm, storedValue<bool>(*record, location) ? SQTrue : SQFalse);
        return 1;
    case TypeConstString:
        // Only a constant can be read this way, since its location field is itself the pointer to
        // the characters.
        if (!(record->access & VAR_ACCESS_CONSTANT))
            return SQ_ERROR;
        sq_pushstring(vm, reinterpret_cast<const char*>(record->location), -1);
        return 1;
    case TypeString:
    {
        const std::uint8_t capacity = static_cast<std::uint8_t>(location[0]);
        // The capacity bounds the search for the terminator, so the read stays within the buffer;
        // capacity 0 gives an empty string.
        sq_pushstring(vm, location + 1, static_cast<SQInteger>(strnlen(location + 1, capacity)));
        return 1;
    }
    case TypeUserPointer:
        // Gives the script the address of the variable, not a pointer read out of it.
        sq_pushuserpointer(vm, location);
        return 1;
    case TypeInstance:
        // The new instance points straight at the variable, so changes through it reach the owner.
        // With no release hook it does not own that storage, and must not be used after the owner
        // is gone.
        if (!CreateNativeClassInstance(vm, record->typeName, location, nullptr))
        {
            const char* name = "";
            sq_getstring(vm, 2, &name);
            return failVar(vm, "getVar(): Could not create instance: %s", name);
        }
        return 1;
    default:
        return SQ_ERROR;
    }
}

} // namespace SqBind
