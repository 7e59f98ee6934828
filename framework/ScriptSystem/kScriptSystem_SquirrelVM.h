#pragma once
// The script machine as native code sees it: SquirrelVM keeps the one
// machine of a level and its root table; SquirrelObject holds a script value
// from native code with a strong reference for as long as it exists.
//
// A SquirrelObject should not outlive the machine its value belongs to; one
// that does lets go of nothing (the value went with the machine).
#include <cstdint>

#include "squirrel/include/squirrel.h"

class SquirrelObject
{
public:
    SquirrelObject();
    SquirrelObject(const SquirrelObject& other);
    explicit SquirrelObject(HSQOBJECT object);
    SquirrelObject& operator=(const SquirrelObject& other);
    virtual ~SquirrelObject();

    // Holds the value at that stack position of the current machine instead.
    void AttachToStackObject(SQInteger index);
    void Reset();

    bool IsNull() const { return sq_isnull(m_object); }
    SQObjectType GetType() const { return sq_type(m_object); }
    // Size of a string, array or table; 0 for any other value.
    SQInteger Len() const;
    // Appends when this is an array; false otherwise.
    bool ArrayAppend(const SquirrelObject& value);
    // Only a table or user data takes a delegate, and only a table or null.
    bool SetDelegate(SquirrelObject& delegate);

    // Raw sets; true on success.
    bool SetValue(const char* key, const SquirrelObject& value);
    bool SetValue(SQInteger key, const SquirrelObject& value);
    bool SetValue(const char* key, SQInteger value);
    bool SetValue(const char* key, const char* value);
    bool SetUserPointer(SQInteger key, void* pointer);
    // Null when missing or not a user pointer.
    void* GetUserPointer(SQInteger key);

    // New user data of size bytes under key, tagged when a tag is given.
    bool NewUserData(const char* key, SQInteger size, void* typeTag);
    // The user data under key, through the delegates / without them.
    bool GetUserData(const char* key, void** data, void** typeTag);
    bool RawGetUserData(const char* key, void** data, void** typeTag);

    // Leave this object and the value on the stack for the caller to pop
    // (both popped again, nothing left, when the key is missing).
    bool GetSlot(const char* key) const;
    bool GetSlot(SQInteger key) const;
    bool RawGetSlot(const char* key) const;
    bool Exists(const char* key) const;
    // Null when missing.
    SquirrelObject GetValue(const char* key) const;
    SquirrelObject GetValue(SQInteger key) const;

    // The native object of an instance whose class chain carries the tag
    // (the object itself for a class whose instances hold keys, null once
    // it is gone); null otherwise, with the machine's error cleared.
    void* GetInstanceUP(void* typeTag) const;
    bool GetTypeTag(void** tag) const;
    SQInteger ToInteger() const;
    const char* ToString() const;
    float ToFloat() const;

    HSQOBJECT& GetObjectHandle() { return m_object; }
    const HSQOBJECT& GetObjectHandle() const { return m_object; }
    HSQUIRRELVM GetVM() const { return m_vm; }

private:
    template <class K, class V> bool rawSet(K key, V value);
    template <class K> bool getSlot(K key, bool raw) const;
    template <class K> SquirrelObject getValue(K key) const;
    bool getUserData(const char* key, void** data, void** typeTag, bool raw);

    HSQUIRRELVM m_vm = nullptr;
    HSQOBJECT m_object;
};

class SquirrelVM
{
public:
    static constexpr int PRINT_BUFFER_SIZE = 2048;

    // Opens the machine: 512 slots, debug information, the standard error
    // handlers, the io and blob libraries, PrintFunc as its print function.
    static void Init();
    static void Shutdown();
    static bool IsInitialized() { return _VM != nullptr; }
    static HSQUIRRELVM GetVMPtr() { return _VM; }

    // Formats into the print buffer, cut to its size, and writes it to the
    // log as one line, "SCRIPT: print: TEXT" (information level; SCRIPT the
    // source name of the script that printed, one line end dropped).
    static void PrintFunc(HSQUIRRELVM vm, const char* format, ...);
    static const char* GetPrintBuffer() { return s_printBuffer; }

    // The closure, or null when the text does not compile (errors raised).
    static SquirrelObject CompileBuffer(const char* text, const char* sourceName);
    // Calls closure with self (the root table when null) as `this`.
    static SquirrelObject RunScript(const SquirrelObject& closure, SquirrelObject* self = nullptr);
    // Whether the last CompileBuffer or RunScript succeeded.
    static bool GetLastSucceeded() { return s_lastSucceeded; }

    static SquirrelObject CreateTable();
    static SquirrelObject CreateArray(SQInteger size);
    static SquirrelObject* GetRootTable() { return _root; }
    // A native closure of fn stored in target under name. A null mask
    // checks that `this` is a table, class or instance; "*" checks nothing;
    // any other mask is checked after that first letter.
    static SquirrelObject CreateFunction(SquirrelObject& target, SQFUNCTION fn, const char* name,
                                         const char* typeMask = nullptr);

    static inline HSQUIRRELVM _VM = nullptr;
    static inline SquirrelObject* _root = nullptr;

private:
    static char s_printBuffer[PRINT_BUFFER_SIZE];
    static bool s_lastSucceeded;
};
