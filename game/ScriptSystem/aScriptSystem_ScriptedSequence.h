#pragma once
// aScriptedSequence: a placed object whose script function
// "scriptSequence" drives a cut-scene over many frames. "startScriptedSequence"
// queues it with the level (once per message); the level starts it on a
// script thread of its own and resumes that thread on each later tick while
// the script keeps calling "wait". Before a resume the sequence may wait for
// events of other objects: each "synchronizeTo" counts one more pending
// event and registers a one-shot callback that counts it off, as does the
// message "synch"; the count never falls below 0 and outlives a run.
//
// A script error ends the run in the tick it happens; it is reported on
// the console (or, without one, on stderr) with the object's name and the
// line of its script. A sequence destroyed while queued or running is taken
// out of the level's queue and its run ends with it.
//
// Limitations:
// [ ] a camera link: a run's end sends no message to any camera
#include <cstdint>

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aScriptedSequenceArchetype;
class kScriptInstance;
class kScriptThread;

class aScriptedSequence : public kGameObject, public kiScriptedSequence
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken FUNCNAME_SCRIPT_START_SCRIPTED_SEQUENCE;
    static const kToken FUNCNAME_SCRIPT_SYNCH;
    static constexpr const char* SCRIPT_ENTRY = "scriptSequence";

    aScriptedSequence() = default;
    ~aScriptedSequence() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    // The base activation, then the two messages.
    void onActivate() override;

    // The level's calls: each answers whether the run goes on.
    bool onStartScriptedSequence() override;
    bool onResumeScriptedSequence() override;

    void script_startScriptedSequence();
    void script_synch();
    // One more pending event, counted off once when target next broadcasts
    // event with arguments matching filter. Nothing for a null target.
    void synchronizeTo(kGameObject* target, const kToken& event, const kMessageVariantArray& filter);
    // Suspends the run's thread when it is the one running.
    void wait();

    void setSequenceScript(kScriptInstance* script) { m_script = script; }
    std::int32_t getPendingEvents() const { return m_pendingEvents; }
    bool isRunning() const { return m_thread != nullptr; }
    // The error handler of the run's thread reports through this.
    void reportScriptError(const char* message, std::int32_t line) const;

private:
    // Releases the run's thread.
    void endRun();

    std::int32_t m_pendingEvents = 0;
    kScriptInstance* m_script = nullptr;
    kScriptThread* m_thread = nullptr;
};
