/*
 * Adds up tick time against a time-out and broadcasts a named event when it is reached. Messages
 * bound to the setters, start and stop drive it: a new time-out counts from the next tick, while a
 * new loop count waits until start copies it.
 */
#include "game/TimerSystem/aTimerSystem_Timer.h"

#include "game/TimerSystem/aTimerSystem_Archetypes.h"

TESSAN_DEFINE_TYPEINFO(aTimer, kGameObject)

bool aTimer::initialise(const kGameObjectRecord& record, const aTimerArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    m_messagesRegistered = true;
    registerMessages();
    return true;
}

void aTimer::onActivate()
{
    kGameObject::onActivate();
    // The flag is still true from initialise at the first activation, which only clears it; later
    // activations find it false and register again.
    if (m_messagesRegistered)
        m_messagesRegistered = false;
    else
        registerMessages();
}

void aTimer::registerMessages()
{
    kABCHeap& heap = getHeap();
    // A name already registered is refused and keeps its handler.
    registerMessage(kToken("setTimeOut"), ktMessageFunc(this, &aTimer::setTimeOut, heap));
    registerMessage(kToken("setTimeOutLoopCount"), ktMessageFunc(this, &aTimer::setTimerLoopCount, heap));
    registerMessage(kToken("setTimeOutEvent"), ktMessageFunc(this, &aTimer::setTimeOutEvent, heap));
    registerMessage(kToken("startTimer"), ktMessageFunc(this, &aTimer::start, heap));
    registerMessage(kToken("stopTimer"), ktMessageFunc(this, &aTimer::stop, heap));
    registerMessage(kToken("keepAliveOnFinish"), ktMessageFunc(this, &aTimer::setKeepAliveState, heap));
}

void aTimer::start()
{
    m_loopsRemaining = m_loopCount;
    m_elapsed = 0.0;
    m_running = true;
}

void aTimer::tick(float dt)
{
    kGameObject::tick(dt);
    if (!m_running)
        return;
    m_elapsed += dt;
    if (m_elapsed < m_timeOut)
        return;
    // Subtracting keeps the surplus: with a time-out of 1.0, 0.75 elapsed plus a 0.5 tick fires
    // and leaves 0.25.
    m_elapsed -= m_timeOut;
    if (shouldBroadcast())
        broadcastEvent(kToken(m_timeOutEvent));
    // A loop count of 0 or less has passed 0 already and never meets it.
    if (--m_loopsRemaining == 0)
        m_running = false;
}
