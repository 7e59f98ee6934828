#pragma once
// The script system: the engine's host of the one script machine. Every
// allocation of the machine goes to the heap "kScriptSystem" (through
// kSquirrelMemManager); the machine starts when a level starts and ends
// with it, and each fresh machine gets the registered bindings. Scripts are
// compiled into tables, instances of their classes made, named functions
// called on them, and script functions run on threads that can wait across
// frames.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/ScriptSystem/kScriptSystem_SquirrelVM.h"

// Routes the machine's blocks to the script heap.
class kSquirrelMemManager final : public SQMemManager
{
public:
    void* malloc(long size) override;
    // A block the heap cannot supply leaves the old block as it is: the
    // machine keeps it and gives it back later.
    void* realloc(void* block, long oldSize, long newSize) override;
    void free(void* block, long size) override;

    kABCHeap* m_heap = nullptr;
};

// A loaded script: the table holding its top-level definitions.
class kScript : public kPooledObject
{
public:
    explicit kScript(const SquirrelObject& table) : m_table(table) {}
    SquirrelObject m_table;
};

class kScriptThread;

// One script object on which named functions are called.
class kScriptInstance : public kPooledObject
{
public:
    kScriptInstance(HSQUIRRELVM vm, const SquirrelObject& object) : m_object(object), m_vm(vm) {}

    // Pushes object's function name and object again as `this`, when the
    // function wants no more than maxArgs arguments; answers how many it
    // wants (a function of variable arguments: maxArgs). -1, stack as
    // found, when it is missing or wants more.
    static SQInteger pushFunction(HSQUIRRELVM vm, HSQOBJECT object, const char* name, SQInteger maxArgs);
    // Calls what pushFunction left, with argCount arguments pushed after
    // it; errors go to the machine's handler. False when the call failed.
    static bool doCall(HSQUIRRELVM vm, SQInteger argCount);

    // A thread of this instance's machine (default heap); null when it
    // cannot be made.
    kScriptThread* createThread();
    // Runs the function name, taking no arguments, on thread; false when
    // there is no such function.
    bool executeOnThread(kScriptThread& thread, const char* name);
    static void releaseThread(kScriptThread& thread);

    const SquirrelObject& getObject() const { return m_object; }
    HSQOBJECT getHandle() const { return m_object.GetObjectHandle(); }
    HSQUIRRELVM getVM() const { return m_vm; }

private:
    SquirrelObject m_object;
    HSQUIRRELVM m_vm;
};

// A script thread: its own stack, suspended from native code and resumed
// on a later tick.
class kScriptThread : public kPooledObject
{
public:
    kScriptThread() = default;
    ~kScriptThread();
    kScriptThread(const kScriptThread&) = delete;
    kScriptThread& operator=(const kScriptThread&) = delete;

    // A thread of vm with 128 slots, referenced from here; true.
    bool initialise(HSQUIRRELVM vm);
    // From a native function the thread runs: the thread suspends when that
    // function returns. Nothing unless the thread is running.
    void suspend();
    // Continues a suspended thread; nothing otherwise.
    void resume();
    SQInteger getState() const;
    HSQUIRRELVM getThreadVM() const { return m_thread; }

private:
    HSQUIRRELVM m_thread = nullptr;
    HSQUIRRELVM m_owner = nullptr;
    HSQOBJECT m_reference;
};

// The binding functions run into every fresh machine, in registration order.
class kScriptBindingRegistry
{
public:
    using tBindingFunc = void (*)();
    static constexpr int MAX_BINDINGS = 64;

    static kScriptBindingRegistry& get();
    bool add(tBindingFunc function);
    void execute() const;

private:
    tBindingFunc m_functions[MAX_BINDINGS] = {};
    int m_count = 0;
};

// A static object of a binding source file: appends its function to the
// registry during static initialisation.
class kScriptBindingRegistrar
{
public:
    explicit kScriptBindingRegistrar(kScriptBindingRegistry::tBindingFunc function)
    {
        kScriptBindingRegistry::get().add(function);
    }
};

class kScriptSystem : public kPooledObject
{
public:
    // Makes the one instance on heap (an existing one is destroyed first).
    static void create(kABCHeap& heap);
    // Shuts a started machine down, then destroys the instance and the
    // script heap.
    static void destroy();
    static kScriptSystem* get() { return s_pSelf; }

    // Creates the script heap and installs the memory manager; true.
    bool initialise();
    void tick(float seconds);

    // A script that never gives control back would hang the game: each
    // call from the game into the machine (a function called, a thread
    // started or resumed, a script loaded, an instance made; calls made
    // from inside one count with it) may turn loops and make calls this
    // many times; one more stops the script with the error
    // "the script ran too long without returning, and was stopped", which no
    // try/catch of the script can hold up. Its object or sequence goes on.
    static constexpr SQInteger RUNAWAY_STEPS = 1000000;
    // Native work done for a script, counted as that many of its steps: a
    // native whose cost grows with what scripts made (a search among the
    // subscriptions they hold) pays from the call's budget, and the script
    // is stopped at its next step once it is spent. Nothing outside a call
    // from the game.
    static void spendSteps(SQInteger steps);

    // Opens the machine, installs the error reports and the runaway stop,
    // and runs the bindings into it; nothing if started.
    void startup();
    // Closes the machine and compacts the script heap; nothing unless
    // started.
    void shutdown();
    bool isStarted() const { return m_started; }
    HSQUIRRELVM getVM() const { return m_vm; }

    // Compiles source (named name) and runs it into a new table whose
    // delegate is parent's table. Also a script that does not compile or
    // run gives a (then empty) table; null only without a machine or memory.
    kScript* loadScript(const kString& source, kScript* parent, const kString& name);
    void unloadScript(kScript& script);
    // An instance of className, looked up in script's table (and its
    // delegates); null when the class is missing or construction fails.
    kScriptInstance* createScriptInstance(const kToken& className, kScript* script);
    void releaseScriptInstance(kScriptInstance& instance);
    // Hook for a script debugger; nothing here.
    bool sendScriptToDebugger(const kToken& name, const kString& source);

    // Binds kVectorF3, then runs every registered binding.
    static void executeScriptBindings();

    kABCHeap* getScriptHeap() const { return s_squirrelMemManager.m_heap; }

    static inline kScriptSystem* s_pSelf = nullptr;
    static kSquirrelMemManager s_squirrelMemManager;

private:
    kScriptSystem() = default;
    ~kScriptSystem();

    bool m_started = false;
    HSQUIRRELVM m_vm = nullptr;
};
