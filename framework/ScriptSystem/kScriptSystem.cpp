#include "framework/ScriptSystem/kScriptSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/ScriptSystem/kScriptSystem_SqBind.h"
#include "platform/Log/plLog_Channel.h"

kSquirrelMemManager kScriptSystem::s_squirrelMemManager;

namespace
{

// Vectors live in script-owned blocks: the alignment they need.
constexpr std::size_t SCRIPT_BLOCK_ALIGNMENT = 16;

// A script error is said, with the script and line it happened on: the
// machine's standard handlers only write to the print buffer, which nobody
// reads. Scripted sequences install their own handler on their threads.
SQInteger reportRunError(HSQUIRRELVM vm)
{
    const char* message = "unknown error";
    if (sq_gettop(vm) >= 2 && SQ_SUCCEEDED(sq_tostring(vm, 2)))
        sq_getstring(vm, -1, &message);
    SQStackInfos info;
    for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level)
        if (info.line > 0)
        {
            pl::logLine(pl::LogLevel::Error, "ScriptSystem", "script error in %s, line %d: %s\n",
                        info.source ? info.source : "?", static_cast<int>(info.line), message);
            return 0;
        }
    pl::logLine(pl::LogLevel::Error, "ScriptSystem", "script error: %s\n", message);
    return 0;
}

void reportCompileError(HSQUIRRELVM, const SQChar* description, const SQChar* source, SQInteger line,
                        SQInteger column)
{
    pl::logLine(pl::LogLevel::Error, "ScriptSystem", "script error in %s, line %d, column %d: %s\n",
                source ? source : "?", static_cast<int>(line), static_cast<int>(column),
                description ? description : "");
}

// The steps (loop turns and calls) the outermost call from the game has
// taken so far, and how deep calls from the game are nested in it.
SQInteger s_runawaySteps = 0;
int s_hostCallDepth = 0;

// Counts the steps of one call from the game into the machine; scripts the
// call runs through natives (a message to another object's script) share
// its count, so a loop that sends messages is stopped too.
class tHostCall
{
public:
    tHostCall()
    {
        if (s_hostCallDepth++ == 0)
            s_runawaySteps = 0;
    }
    ~tHostCall() { --s_hostCallDepth; }
    tHostCall(const tHostCall&) = delete;
    tHostCall& operator=(const tHostCall&) = delete;
};

// Scripts run other than through the calls above (a tool's own sq_call)
// are not watched: nothing would start their count again.
SQRESULT stopRunaway(HSQUIRRELVM vm)
{
    if (s_hostCallDepth == 0 || ++s_runawaySteps <= kScriptSystem::RUNAWAY_STEPS)
        return SQ_OK;
    return sq_throwerror(vm, "the script ran too long without returning, and was stopped");
}

} // namespace

void kScriptSystem::spendSteps(SQInteger steps)
{
    if (s_hostCallDepth == 0 || steps <= 0)
        return;
    // Spent beyond the budget, the count stays at its end: the next step
    // stops the script.
    const SQInteger room = RUNAWAY_STEPS - s_runawaySteps;
    s_runawaySteps = steps > room ? std::max(s_runawaySteps, RUNAWAY_STEPS) : s_runawaySteps + steps;
}

// ---------------------------------------------------------------------------
// kSquirrelMemManager

void* kSquirrelMemManager::malloc(long size)
{
    if (!m_heap || size < 0)
        return nullptr;
    return kMemorySystem::get().malloc(static_cast<std::size_t>(size), SCRIPT_BLOCK_ALIGNMENT, m_heap);
}

void* kSquirrelMemManager::realloc(void* block, long oldSize, long newSize)
{
    void* grown = malloc(newSize);
    if (!grown)
        return nullptr;
    if (block)
    {
        const long kept = oldSize < newSize ? oldSize : newSize;
        if (kept > 0)
            std::memcpy(grown, block, static_cast<std::size_t>(kept));
        free(block, oldSize);
    }
    return grown;
}

void kSquirrelMemManager::free(void* block, long)
{
    if (block)
        kMemorySystem::get().free(block);
}

// ---------------------------------------------------------------------------
// kScriptInstance

SQInteger kScriptInstance::pushFunction(HSQUIRRELVM vm, HSQOBJECT object, const char* name, SQInteger maxArgs)
{
    if (!vm || !name)
        return -1;
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, object);
    sq_pushstring(vm, name, -1);
    if (SQ_FAILED(sq_rawget(vm, -2)))
    {
        sq_reseterror(vm);
        sq_settop(vm, top);
        return -1;
    }
    // Only the function stays below its `this`.
    sq_remove(vm, -2);
    const SQObjectType type = sq_gettype(vm, -1);
    SQUnsignedInteger params = 0;
    SQUnsignedInteger freeVars = 0;
    if ((type != OT_CLOSURE && type != OT_NATIVECLOSURE) ||
        SQ_FAILED(sq_getclosureinfo(vm, -1, &params, &freeVars)))
    {
        sq_reseterror(vm);
        sq_settop(vm, top);
        return -1;
    }
    const SQInteger wanted = params == 0 ? maxArgs : static_cast<SQInteger>(params) - 1;
    if (wanted > maxArgs)
    {
        sq_settop(vm, top);
        return -1;
    }
    sq_pushobject(vm, object);
    return wanted;
}

bool kScriptInstance::doCall(HSQUIRRELVM vm, SQInteger argCount)
{
    const tHostCall call;
    const bool ok = SQ_SUCCEEDED(sq_call(vm, argCount + 1, SQFalse, SQTrue));
    // A suspended thread keeps its function on the stack until it ends.
    if (!ok || sq_getvmstate(vm) != SQ_VMSTATE_SUSPENDED)
        sq_pop(vm, 1);
    return ok;
}

kScriptThread* kScriptInstance::createThread()
{
    kScriptThread* thread = new (*kMemorySystem::get().getDefaultHeap()) kScriptThread();
    if (thread && !thread->initialise(m_vm))
    {
        delete thread;
        thread = nullptr;
    }
    return thread;
}

bool kScriptInstance::executeOnThread(kScriptThread& thread, const char* name)
{
    HSQUIRRELVM vm = thread.getThreadVM();
    if (!vm || thread.getState() != SQ_VMSTATE_IDLE)
        return false;
    if (pushFunction(vm, getHandle(), name, 0) < 0)
        return false;
    doCall(vm, 0);
    return true;
}

void kScriptInstance::releaseThread(kScriptThread& thread)
{
    delete &thread;
}

// ---------------------------------------------------------------------------
// kScriptThread

bool kScriptThread::initialise(HSQUIRRELVM vm)
{
    sq_resetobject(&m_reference);
    if (!vm)
        return false;
    m_thread = sq_newthread(vm, 128);
    if (!m_thread)
        return false;
    m_owner = vm;
    sq_getstackobj(vm, -1, &m_reference);
    sq_addref(vm, &m_reference);
    sq_pop(vm, 1);
    return true;
}

kScriptThread::~kScriptThread()
{
    // A thread outliving its machine has nothing left to release.
    if (m_thread && m_owner == SquirrelVM::GetVMPtr())
        sq_release(m_owner, &m_reference);
}

SQInteger kScriptThread::getState() const
{
    return m_thread ? sq_getvmstate(m_thread) : SQ_VMSTATE_IDLE;
}

void kScriptThread::suspend()
{
    if (getState() == SQ_VMSTATE_RUNNING)
        sq_suspendvmthrunative(m_thread);
}

void kScriptThread::resume()
{
    if (getState() != SQ_VMSTATE_SUSPENDED)
        return;
    const tHostCall call;
    sq_wakeupvm(m_thread, SQFalse, SQFalse, SQTrue);
    // Finished (or failed): the function it ran goes.
    if (getState() != SQ_VMSTATE_SUSPENDED)
        sq_settop(m_thread, 0);
}

// ---------------------------------------------------------------------------
// Bindings

kScriptBindingRegistry& kScriptBindingRegistry::get()
{
    static kScriptBindingRegistry registry;
    return registry;
}

bool kScriptBindingRegistry::add(tBindingFunc function)
{
    if (!function || m_count >= MAX_BINDINGS)
        return false;
    m_functions[m_count++] = function;
    return true;
}

void kScriptBindingRegistry::execute() const
{
    for (int i = 0; i < m_count; ++i)
        m_functions[i]();
}

void kScriptSystem::executeScriptBindings()
{
    SqBind::doScriptBindings();
    kScriptBindingRegistry::get().execute();
}

// ---------------------------------------------------------------------------
// kScriptSystem

void kScriptSystem::create(kABCHeap& heap)
{
    destroy();
    s_pSelf = new (heap) kScriptSystem();
}

void kScriptSystem::destroy()
{
    if (!s_pSelf)
        return;
    s_pSelf->shutdown();
    delete s_pSelf;
    s_pSelf = nullptr;
}

kScriptSystem::~kScriptSystem()
{
    kABCHeap* heap = s_squirrelMemManager.m_heap;
    if (!heap)
        return;
    sq_setMemManager(nullptr);
    s_squirrelMemManager.m_heap = nullptr;
    heap->compactHeap();
    kMemorySystem::get().destroyHeap(heap);
}

bool kScriptSystem::initialise()
{
    if (!s_squirrelMemManager.m_heap)
        s_squirrelMemManager.m_heap = kMemorySystem::get().createHeap("kScriptSystem", nullptr, true);
    sq_setMemManager(&s_squirrelMemManager);
    return true;
}

void kScriptSystem::tick(float) {}

void kScriptSystem::startup()
{
    if (m_started)
        return;
    SquirrelVM::Init();
    m_vm = SquirrelVM::GetVMPtr();
    if (!m_vm)
        return;
    sq_newclosure(m_vm, reportRunError, 0);
    sq_seterrorhandler(m_vm);
    sq_setcompilererrorhandler(m_vm, reportCompileError);
    sq_setstophook(m_vm, stopRunaway);
    executeScriptBindings();
    m_started = true;
}

void kScriptSystem::shutdown()
{
    if (!m_started)
        return;
    SquirrelVM::Shutdown();
    m_vm = nullptr;
    m_started = false;
    if (kABCHeap* heap = getScriptHeap())
        heap->compactHeap();
}

kScript* kScriptSystem::loadScript(const kString& source, kScript* parent, const kString& name)
{
    if (!m_vm)
        return nullptr;
    SquirrelObject table = SquirrelVM::CreateTable();
    if (table.IsNull())
        return nullptr;
    if (parent)
        table.SetDelegate(parent->m_table);
    SquirrelObject closure = SquirrelVM::CompileBuffer(source.c_str(), name.c_str());
    if (!closure.IsNull())
    {
        const tHostCall call;
        SquirrelVM::RunScript(closure, &table);
    }
    return new (getHeap()) kScript(table);
}

void kScriptSystem::unloadScript(kScript& script)
{
    delete &script;
}

kScriptInstance* kScriptSystem::createScriptInstance(const kToken& className, kScript* script)
{
    if (!m_vm || !script)
        return nullptr;
    const SQInteger top = sq_gettop(m_vm);
    kScriptInstance* instance = nullptr;
    sq_pushobject(m_vm, script->m_table.GetObjectHandle());
    sq_pushstring(m_vm, className.str(), -1);
    // Through the delegates: a class of the parent script serves too.
    const tHostCall call;
    if (SQ_SUCCEEDED(sq_get(m_vm, -2)) && sq_gettype(m_vm, -1) == OT_CLASS &&
        SQ_SUCCEEDED(sq_createinstance(m_vm, -1)) && SQ_SUCCEEDED(sq_call(m_vm, 1, SQTrue, SQTrue)) &&
        sq_gettype(m_vm, -1) != OT_NULL)
    {
        SquirrelObject object;
        object.AttachToStackObject(-1);
        instance = new (getHeap()) kScriptInstance(m_vm, object);
    }
    sq_reseterror(m_vm);
    sq_settop(m_vm, top);
    return instance;
}

void kScriptSystem::releaseScriptInstance(kScriptInstance& instance)
{
    delete &instance;
}

bool kScriptSystem::sendScriptToDebugger(const kToken&, const kString&)
{
    return true;
}
