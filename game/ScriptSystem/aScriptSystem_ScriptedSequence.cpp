/*
 * Runs an object's script function as a coroutine spread over the level's ticks. A start message
 * only queues the object; the level then calls onStartScriptedSequence and, on later ticks,
 * onResumeScriptedSequence until one answers false. The thread pointer is set from a start until
 * endRun and so doubles as the running flag, while the count of pending events decides whether a
 * resume enters the script at all. Errors on the thread reach a native handler, which finds the
 * sequence through the thread's foreign pointer.
 */
#include "game/ScriptSystem/aScriptSystem_ScriptedSequence.h"

#include <cstdio>
#include <cstring>

#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(aScriptedSequence, kGameObject)

const kToken aScriptedSequence::FUNCNAME_SCRIPT_START_SCRIPTED_SEQUENCE("startScriptedSequence");
const kToken aScriptedSequence::FUNCNAME_SCRIPT_SYNCH("synch");

namespace
{

// The lines the object's class frame puts before the text of its "script"
// item, so that a reported line is one of the item's own.
std::int32_t frameLines()
{
    std::int32_t lines = 0;
    for (const char* c = kGameObject::SCRIPT_TEXT; *c; ++c)
        if (*c == '\n')
            ++lines;
    return lines;
}

// The run thread's error handler, called with (this, error) while the
// failing frames are still on the thread: the innermost script frame gives
// the line.
SQInteger reportRunError(HSQUIRRELVM vm)
{
    const auto* sequence = static_cast<const aScriptedSequence*>(sq_getforeignptr(vm));
    if (!sequence)
        return 0;
    const char* message = "unknown error";
    // sq_tostring pushes the converted error, hence the read from the top. The text belongs to
    // that stack value, so it has to be used before this handler returns.
    if (sq_gettop(vm) >= 2 && SQ_SUCCEEDED(sq_tostring(vm, 2)))
        sq_getstring(vm, -1, &message);
    std::int32_t line = -1;
    SQStackInfos info;
    // Level 0 is this native handler, and native frames carry no positive line, so the walk goes
    // outward to the first script frame. Without one, line stays -1.
    for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level)
        if (info.line > 0)
        {
            line = static_cast<std::int32_t>(info.line);
            break;
        }
    sequence->reportScriptError(message, line);
    return 0;
}

} // namespace

aScriptedSequence::~aScriptedSequence()
{
    if (kiGameLevel* level = getGameLevel())
        level->removeScriptedSequence(*this);
    if (m_script && m_thread)
        endRun();
}

void aScriptedSequence::onActivate()
{
    kGameObject::onActivate();
    registerMessage(FUNCNAME_SCRIPT_START_SCRIPTED_SEQUENCE,
                    ktMessageFunc(this, &aScriptedSequence::script_startScriptedSequence, getHeap()));
    registerMessage(FUNCNAME_SCRIPT_SYNCH, ktMessageFunc(this, &aScriptedSequence::script_synch, getHeap()));
}

void aScriptedSequence::script_startScriptedSequence()
{
    if (!m_script)
        return;
    if (kiGameLevel* level = getGameLevel())
        level->enqueueScriptedSequence(*this);
}

void aScriptedSequence::script_synch()
{
    // Without the clamp a "synch" with nothing pending would leave -1, and the next synchronizeTo
    // would only reach 0 and hold nothing back.
    if (--m_pendingEvents < 0)
        m_pendingEvents = 0;
}

void aScriptedSequence::synchronizeTo(kGameObject* target, const kToken& event,
                                      const kMessageVariantArray& filter)
{
    // Counting a null target would block the run on an event that no object can broadcast.
    if (!target)
        return;
    ++m_pendingEvents;
    kEventFuncCallback callback(ktMessageFunc(this, &aScriptedSequence::script_synch, getHeap()));
    target->registerEventCallback(callback, *this, event, filter, false);
}

void aScriptedSequence::wait()
{
    if (m_thread)
        m_thread->suspend();
}

bool aScriptedSequence::onStartScriptedSequence()
{
    if (!m_script)
        return false;
    m_thread = m_script->createThread();
    if (!m_thread)
        return false;
    HSQUIRRELVM vm = m_thread->getThreadVM();
    // Pointer and handler must be in place before the script runs, since it may fail before its
    // first wait.
    sq_setforeignptr(vm, this);
    sq_newclosure(vm, &reportRunError, 0);
    sq_seterrorhandler(vm);
    // The script runs here up to its first wait. One that finishes or fails without waiting is
    // released at once and never resumed.
    if (m_script->executeOnThread(*m_thread, SCRIPT_ENTRY) && m_thread->getState() == SQ_VMSTATE_SUSPENDED)
        return true;
    endRun();
    return false;
}

bool aScriptedSequence::onResumeScriptedSequence()
{
    if (!m_thread)
        return false;
    if (m_pendingEvents > 0)
        return true;
    m_thread->resume();
    if (m_thread->getState() == SQ_VMSTATE_SUSPENDED)
        return true;
    endRun();
    return false;
}

void aScriptedSequence::endRun()
{
    kScriptInstance::releaseThread(*m_thread);
    m_thread = nullptr;
}

void aScriptedSequence::reportScriptError(const char* message, std::int32_t line) const
{
    kString text;
    if (line > 0)
        text.printf("script error in scripted sequence \"%s\", line %d of its script: %s", getName().str(),
                    static_cast<int>(line - frameLines()), message);
    else
        text.printf("script error in scripted sequence \"%s\": %s", getName().str(), message);
    // The log has it whether or not a console shows it: object scripts'
    // errors and prints are there too, in the order they came.
    if (kConsoleSystem* console = kConsoleSystem::get())
        console->printLine(text, kColour(1.0f, 0.0f, 0.0f, 1.0f));
    pl::logLine(pl::LogLevel::Error, "ScriptSystem", "%s\n", text.c_str());
}
