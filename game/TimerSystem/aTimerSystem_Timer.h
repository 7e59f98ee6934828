#pragma once
// aTimer: an invisible object that level scripts schedule things with. A
// script sets its time-out, its number of repetitions and the name of the
// event to fire (by default "onTimer"), starts it, and hears the event, with
// the timer as argument, each time the time-out elapses. At most one event
// fires per tick; a surplus carries over, so the events keep their rhythm.
// A loop count of 0 or less runs until "stopTimer". Like every object the
// timer ticks only while it is active, so time does not pass for it while
// no player is near.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aTimerArchetype;

class aTimer : public kGameObject
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    // The base items and the six messages; false with err set when the base
    // refuses the record.
    bool initialise(const kGameObjectRecord& record, const aTimerArchetype& archetype, kString& err);
    void tick(float dt) override;
    // The messages are registered again at every activation after the
    // first.
    void onActivate() override;

    void setTimeOut(float seconds) { m_timeOut = seconds; }
    // Takes effect at the next start.
    void setTimerLoopCount(std::int32_t count) { m_loopCount = count; }
    void setTimeOutEvent(const kToken& name) { m_timeOutEvent = name; }
    void setKeepAliveState(bool keepAlive) { m_keepAlive = keepAlive; }
    // Restarts the count with the full loop count.
    void start();
    // Keeps the elapsed time and the loops remaining.
    void stop() { m_running = false; }

    float getTimeOut() const { return m_timeOut; }
    std::int32_t getLoopCount() const { return m_loopCount; }
    std::int32_t getLoopsRemaining() const { return m_loopsRemaining; }
    bool isRunning() const { return m_running; }
    double getElapsed() const { return m_elapsed; }
    bool getKeepAliveState() const { return m_keepAlive; }
    const kString& getTimeOutEvent() const { return m_timeOutEvent; }

private:
    void registerMessages();

    float m_timeOut = 1.0f;
    std::int32_t m_loopCount = 1;
    std::int32_t m_loopsRemaining = 0;
    bool m_running = false;
    // Double, so that sixty ticks of a sixtieth of a second (each a float a
    // little off) make the full second rather than fall short of it.
    double m_elapsed = 0.0;
    bool m_keepAlive = false;
    bool m_messagesRegistered = true;
    kString m_timeOutEvent = "onTimer";
};
