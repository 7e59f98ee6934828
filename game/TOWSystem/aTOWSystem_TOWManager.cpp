/*
 * Runs a contest as a state machine driven from two sides, tick and onAnimationEnd. Ticks carry it
 * through start, placing and struggle, while the start and outcome animations are left when the
 * head participant's animation ends. m_towValue serves two phases in turn: seconds spent placing,
 * then the struggle value. init has to come before participants are added, because each entry
 * receives a clone of the prototype rule, and durations and animations belong before the first
 * tick. tick, onAnimationEnd and detachReference ask hasTrigger before they use the trigger.
 */
#include "game/TOWSystem/aTOWSystem_TOWManager.h"

#include <algorithm>
#include <cstring>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/InterfaceSystem/aInterfaceSystem_TOWParticipant.h"
#include "game/TOWSystem/aTOWSystem_InputMechanic.h"
#include "game/TOWSystem/aTOWSystem_TOWTrigger.h"

TESSAN_DEFINE_ROOT_TYPEINFO(aTOWManager)
TESSAN_DEFINE_TYPEINFO(aTOWManager_Standard, aTOWManager)
// The timed contest's record names the contest base, as the standard one's does.
TESSAN_DEFINE_TYPEINFO(aTOWManager_Timed, aTOWManager)

// ------------------------------------------------------------ base

aTOWManager::~aTOWManager()
{
    // Frees the prototype alone. The participants' clones are separate objects, already deleted by
    // the derived destructor, which runs before this one.
    delete m_inputMechanic;
}

void aTOWManager::init(aiTOWTrigger* trigger, aTOWInputMechanic* mechanic)
{
    // Meant to be called once per contest: a rule already held would be overwritten, not deleted.
    m_trigger = trigger;
    m_inputMechanic = mechanic;
}

// ------------------------------------------------------------ set-up

aTOWManager_Standard::~aTOWManager_Standard()
{
    // Done here and not in the base: the entries are members of this class, and unregistering the
    // listener still needs m_trigger.
    releaseParticipants();
}

void aTOWManager_Standard::releaseParticipants()
{
    // An abandoned contest (no trigger left) stopped listening already.
    if (aiTOWParticipant* head = headParticipant(); head && m_trigger.get())
        head->unregisterAnimationListener(*this);
    for (tParticipant& entry : m_participants)
    {
        // An object that is already gone answers null and has no reference to give back, but its
        // clone is still owned here and must be deleted.
        kGameObject* object = entry.m_object.get();
        if (kGameObjectManager* manager = object ? object->getGameObjectManager() : nullptr)
            manager->deregisterReference(*object, *this);
        delete entry.m_inputMechanicClone;
    }
    // Emptied once the clones are deleted, so no entry is left holding a dangling pointer.
    m_participants.clear();
}

bool aTOWManager_Standard::addParticipant(kGameObject* object)
{
    // Without a transform the contest does not move the participant, though the placing time still
    // passes for it.
    return add(object, nullptr);
}

bool aTOWManager_Standard::addParticipant(kGameObject* object, const kTransform& transform)
{
    return add(object, &transform);
}

bool aTOWManager_Standard::add(kGameObject* object, const kTransform* transform)
{
    // Objects that cannot take part (no interface, say a non-player that
    // touched the trigger) are refused like participants that may not enter.
    auto* participant = internal_query_interface<aiTOWParticipant>("aiTOWParticipant", object);
    if (!participant || !participant->canEnterTugOfWar() || !m_inputMechanic)
        return false;
    tParticipant entry;
    entry.m_object = object;
    entry.m_participant.reset("aiTOWParticipant", object);
    // The entry holds the clone as a raw pointer, and copying an entry into the array copies only
    // that pointer. From here on, a path that does not keep the entry has to delete the clone
    // itself.
    entry.m_inputMechanicClone = m_inputMechanic->clone();
    if (!entry.m_inputMechanicClone)
        return false;
    if (transform)
    {
        entry.m_hasTransform = true;
        entry.m_transform = *transform;
    }
    // A participant whose end the manager cannot tell us is refused. It is
    // listed first, so that a refusal has only the entry to take back: the
    // reference is never given back here, where it may be one an earlier
    // entry of the same object holds.
    if (!m_participants.add(entry))
    {
        delete entry.m_inputMechanicClone;
        return false;
    }
    // An object without a manager is accepted with no reference registered; only a manager that
    // refuses the reference turns the participant away.
    kGameObjectManager* manager = object->getGameObjectManager();
    if (manager && !manager->registerReference(*object, *this))
    {
        m_participants.delTail();
        delete entry.m_inputMechanicClone;
        return false;
    }
    // Called last, so a participant refused above is never told that it entered.
    participant->onEnterTOW();
    return true;
}

void aTOWManager_Standard::setKeypressDeltas(float minDelta, float maxDelta)
{
    m_minKeypressDelta = minDelta;
    m_maxKeypressDelta = maxDelta;
}

void aTOWManager_Standard::setDurations(float towDuration, float transformDuration)
{
    m_towDuration = towDuration;
    // Kept so that the percentage and the press weight need only a multiplication: a duration of 4
    // gives 0.25. A duration of 0 would make it infinite.
    m_invTowDuration = 1.0f / towDuration;
    m_transformDuration = transformDuration;
    m_towValue = 0.0f;
}

void aTOWManager_Standard::setParticipantAnimations(const kToken& start, const kToken& loop,
                                                    const kToken& succeed, const kToken& fail)
{
    // These tokens also steer the contest. An empty start token goes straight to the struggle and
    // an empty outcome token finishes at once, while a set one makes the contest wait for the head
    // participant to end that very animation.
    m_participantAnims[ANIM_START] = start;
    m_participantAnims[ANIM_LOOP] = loop;
    m_participantAnims[ANIM_SUCCEED] = succeed;
    m_participantAnims[ANIM_FAIL] = fail;
}

void aTOWManager_Standard::setTriggerAnimations(const kToken& start, const kToken& loop,
                                                const kToken& succeed, const kToken& fail)
{
    // None of the trigger's animations is waited for. Its start and outcome animations play only
    // if the participants have one for the same phase; its loop does not depend on theirs.
    m_triggerAnims[ANIM_START] = start;
    m_triggerAnims[ANIM_LOOP] = loop;
    m_triggerAnims[ANIM_SUCCEED] = succeed;
    m_triggerAnims[ANIM_FAIL] = fail;
}

// ------------------------------------------------------------ ticking

bool aTOWManager_Standard::hasTrigger()
{
    // A finished contest answers true even with no trigger, which keeps the participants from
    // being sent away twice. True therefore does not prove that the handle is set.
    if (m_state == STATE_FINISHED || m_trigger.get())
        return true;
    // Its bones are gone with it: the participants only leave.
    if (aiTOWParticipant* head = headParticipant())
        head->unregisterAnimationListener(*this);
    for (tParticipant& entry : m_participants)
        if (aiTOWParticipant* participant = entry.m_participant.get())
            participant->onExitTOW();
    m_state = STATE_FINISHED;
    return false;
}

void aTOWManager_Standard::tick(float seconds)
{
    if (!hasTrigger())
        return;
    // The start animations and both outcome states have no case here: they wait for
    // onAnimationEnd, and ticks leave them unchanged.
    switch (m_state)
    {
    case STATE_START:
        onStartManager();
        break;
    case STATE_PLACING:
        // Compared before adding: placing lasts at least one tick.
        if (m_towValue > m_transformDuration)
            endPlacing();
        else
            m_towValue += seconds;
        break;
    case STATE_STRUGGLE:
        tickTugOfWarState(seconds);
        break;
    default:
        break;
    }
}

aiTOWParticipant* aTOWManager_Standard::headParticipant() const
{
    // Also null when the first entry's object is gone; later entries are not tried in its place.
    return m_participants.isEmpty() ? nullptr : m_participants.head().m_participant.get();
}

void aTOWManager_Standard::onStartManager()
{
    // With nobody to contest, it ends on its first tick without calling the trigger.
    if (m_participants.isEmpty())
    {
        m_state = STATE_FINISHED;
        return;
    }
    if (aiTOWParticipant* head = headParticipant())
        head->registerAnimationListener(*this);
    for (tParticipant& entry : m_participants)
        if (entry.m_hasTransform)
            if (aiTOWParticipant* participant = entry.m_participant.get())
                participant->transformOverTime(entry.m_transform, m_transformDuration);
    m_state = STATE_PLACING;
    // Counts placing time from here. With a placing time of 1 and ticks of 0.5 it reaches 0.5, 1.0
    // and 1.5, and the fourth placing tick ends the phase.
    m_towValue = 0.0f;
}

void aTOWManager_Standard::endPlacing()
{
    const std::int32_t id = m_trigger.get()->getGameObjectID();
    if (id != -1 && m_trigger.get()->hasAttachmentBones())
    {
        // Advances only for participants still present, so bones are handed out without gaps: if
        // the first participant is gone, the second gets bone 1.
        std::int32_t n = 1;
        for (tParticipant& entry : m_participants)
            if (aiTOWParticipant* participant = entry.m_participant.get())
                participant->attachToGameObjectsBone(id, m_trigger.get()->getAttachmentBoneName(n++));
    }
    if (!isAnimSet(m_participantAnims[ANIM_START]))
    {
        onStartTugOfWar();
        return;
    }
    for (tParticipant& entry : m_participants)
        if (aiTOWParticipant* participant = entry.m_participant.get())
            participant->startTOWAnim(m_participantAnims[ANIM_START], false);
    if (isAnimSet(m_triggerAnims[ANIM_START]))
        m_trigger.get()->startTOWAnim(m_triggerAnims[ANIM_START], false);
    m_state = STATE_START_ANIMS;
    m_towValue = 0.0f;
}

void aTOWManager_Standard::onStartTugOfWar()
{
    if (isAnimSet(m_participantAnims[ANIM_LOOP]))
        for (tParticipant& entry : m_participants)
            if (aiTOWParticipant* participant = entry.m_participant.get())
                participant->startTOWAnim(m_participantAnims[ANIM_LOOP], true);
    if (isAnimSet(m_triggerAnims[ANIM_LOOP]))
        m_trigger.get()->startTOWAnim(m_triggerAnims[ANIM_LOOP], true);
    m_trigger.get()->onStartTOWInteraction();
    m_state = STATE_STRUGGLE;
    // The start value sets how near failure the struggle begins. With a duration of 4 and a start
    // of 1, a standard contest without presses fails after about 3 seconds.
    m_towValue = m_startTime;
}

void aTOWManager_Standard::tickTugOfWarState(float seconds)
{
    // Judges the value the previous tick left. With m_neverFail set, a value at the duration goes
    // on to updateTOWDelta, whose cap holds it there until presses pull it down.
    if (m_towValue >= m_towDuration && !m_neverFail)
        onParticipantFail();
    else if (m_towValue < 0.0f)
        onParticipantSuccess();
    else
        updateTOWDelta(seconds);
}

void aTOWManager_Standard::updateTOWDelta(float seconds)
{
    // Time is added before the presses are weighed, so the weight is taken from the raised value.
    m_towValue += seconds;
    const float delta = calculateKeyPressDelta();
    // No lower bound: a value below 0 is the success the next tick sees.
    m_towValue = std::min(m_towValue - delta, m_towDuration);
    // A value of 2 in a duration of 4 gives 0.5; one below 0 is shown as 0.
    const float percent = std::max(0.0f, m_towValue * m_invTowDuration);
    // An animation end inside these calls may decide a timed contest.
    if (isAnimSet(m_participantAnims[ANIM_LOOP]))
        for (std::int32_t i = 0; i < m_participants.getCount(); ++i)
            if (aiTOWParticipant* participant = m_participants[i].m_participant.get())
                participant->setTOWAnimPercent(percent);
    if (isAnimSet(m_triggerAnims[ANIM_LOOP]))
        m_trigger.get()->setTOWAnimPercent(percent);
}

float aTOWManager_Standard::calculateKeyPressDelta() const
{
    // Deliberately unclamped: outside 0..duration the weight extrapolates.
    const float p = m_towValue * m_invTowDuration;
    // With weights 0.1 and 0.3 and a duration of 4, a value of 2 gives p 0.5 and weight 0.2, so a
    // press sum of 3 takes off 0.6. A value of 5 gives p 1.25 and weight 0.35.
    const float weight = m_maxKeypressDelta * p + m_minKeypressDelta * (1.0f - p);
    float presses = 0.0f;
    // The participants' inputs add up, so they pull together; one whose object is gone contributes
    // nothing.
    for (const tParticipant& entry : m_participants)
        if (aiTOWParticipant* participant = entry.m_participant.get())
            presses += entry.m_inputMechanicClone->calculateInputDelta(participant);
    return presses * weight;
}

// ------------------------------------------------------------ outcome

void aTOWManager_Standard::onParticipantFail()
{
    // Must be set before playOutcome, which may call onFinish at once, and onFinish reads the
    // result from m_state.
    m_state = STATE_FAILING;
    m_trigger.get()->onEndTOWInteraction();
    playOutcome(ANIM_FAIL);
}

void aTOWManager_Standard::onParticipantSuccess()
{
    m_trigger.get()->onEndTOWInteraction();
    m_state = STATE_SUCCEEDING;
    playOutcome(ANIM_SUCCEED);
}

void aTOWManager_Standard::playOutcome(eAnim outcome)
{
    if (!isAnimSet(m_participantAnims[outcome]))
    {
        onFinish();
        return;
    }
    // Indexed, with the count read afresh on each pass, so a list that shrinks during a call is
    // not read past its end.
    for (std::int32_t i = 0; i < m_participants.getCount(); ++i)
        if (aiTOWParticipant* participant = m_participants[i].m_participant.get())
            participant->startTOWAnim(m_participantAnims[outcome], false);
    if (isAnimSet(m_triggerAnims[outcome]))
        m_trigger.get()->startTOWAnim(m_triggerAnims[outcome], false);
}

void aTOWManager_Standard::onFinish()
{
    const std::int32_t id = m_trigger.get()->getGameObjectID();
    // Copied before the loop, so that all participants get the same result even if a call made
    // there changes m_state.
    const eState outcome = m_state;
    for (tParticipant& entry : m_participants)
    {
        aiTOWParticipant* participant = entry.m_participant.get();
        if (!participant)
            continue;
        participant->detachFromGameObjectsBone(id);
        if (outcome == STATE_FAILING)
            m_trigger.get()->onParticipantFail(*participant);
        else if (outcome == STATE_SUCCEEDING)
            m_trigger.get()->onParticipantSucceed(*participant);
        participant->onExitTOW();
    }
    // The trigger hears the exit once, after the participants' results and exits; isFinished turns
    // true only after that.
    m_trigger.get()->onExitTOW();
    m_state = STATE_FINISHED;
}

void aTOWManager_Standard::onAnimationEnd(const kToken& animation)
{
    if (!hasTrigger())
        return;
    // Token and state must both match. If one token serves as both start and success animation,
    // its end begins the struggle in the first state and finishes the contest in the other.
    if (animation == m_participantAnims[ANIM_START] && m_state == STATE_START_ANIMS)
        onStartTugOfWar();
    else if (animation == m_participantAnims[ANIM_SUCCEED] && m_state == STATE_SUCCEEDING)
        onFinish();
    else if (animation == m_participantAnims[ANIM_FAIL] && m_state == STATE_FAILING)
        onFinish();
}

// ------------------------------------------------------------ leaving early

void aTOWManager_Standard::detachReference(kGameObject& object)
{
    std::int32_t index = 0;
    const kGameObjectHandle gone(&object);
    while (index < m_participants.getCount() && !(m_participants[index].m_object == gone))
        ++index;
    // Not a participant of this contest, or already removed: nothing to undo.
    if (index == m_participants.getCount())
        return;
    // The object is being destroyed: it is neither told nor detached, and
    // its reference goes with it.
    delete m_participants[index].m_inputMechanicClone;
    m_participants.remove(&m_participants[index]);
    // A contest already over (decided, or abandoned by a trigger that is
    // gone) only forgets the object: there is no trigger left to tell, or it
    // heard the end already, and nobody listens for animations any more.
    if (m_state == STATE_FINISHED || !hasTrigger())
        return;
    // With the last participant gone the trigger hears the exit but no success or failure. If only
    // the head went, the new first entry takes over the listening, since the waiting states are
    // left through the head's animation ends.
    if (m_participants.isEmpty())
    {
        m_trigger.get()->onExitTOW();
        m_state = STATE_FINISHED;
    }
    else if (index == 0)
        if (aiTOWParticipant* head = headParticipant())
            head->registerAnimationListener(*this);
}

void aTOWManager_Standard::abandon()
{
    // A second call stops here, because the first one cleared the handle.
    if (!m_trigger.get())
        return;
    // No longer listening before they leave, so nothing they do on leaving
    // reaches this contest again. A contest already over listens until the
    // system deletes it, and a timed one would still answer the end of its
    // loop by telling the trigger.
    if (aiTOWParticipant* head = headParticipant())
        head->unregisterAnimationListener(*this);
    if (m_state != STATE_FINISHED)
    {
        // Read while the handle is still set; the participants need the id to detach.
        const std::int32_t id = m_trigger.get()->getGameObjectID();
        for (tParticipant& entry : m_participants)
            if (aiTOWParticipant* participant = entry.m_participant.get())
            {
                participant->detachFromGameObjectsBone(id);
                participant->onExitTOW();
            }
    }
    // Clearing the handle makes getTrigger answer null and tells releaseParticipants that the
    // listener is already unregistered.
    m_trigger = ktHandle<aiTOWTrigger>();
    m_state = STATE_FINISHED;
}

// ------------------------------------------------------------ timed

void aTOWManager_Timed::setTimeLimit(float limit, bool succeedsOnTimeout)
{
    // The flag chooses the kind of contest: true means holding out until the limit, false means
    // pushing the value below 0 before it.
    m_timeLimit = limit;
    m_succeedsOnTimeout = succeedsOnTimeout;
}

void aTOWManager_Timed::tickTugOfWarState(float seconds)
{
    // Runs only during the struggle, so placing and start animations use up none of the limit.
    m_elapsedTime += seconds;
    // Tested before the value, so a timeout outranks a value below 0 on the same tick. With a
    // limit of 10 and ticks of 0.5, the twentieth reaches 10 and goes on; the twenty-first
    // decides. Neither m_neverFail nor reaching the duration is looked at here.
    if (m_elapsedTime > m_timeLimit)
    {
        if (m_succeedsOnTimeout)
            onParticipantSuccess();
        else
            onParticipantFail();
    }
    else if (m_towValue < 0.0f)
    {
        // When holding out wins, dropping below 0 decides nothing: the value returns to 0 and the
        // struggle resumes from there on the next tick.
        if (!m_succeedsOnTimeout)
            onParticipantSuccess();
        else
            m_towValue = 0.0f;
    }
    else
        updateTOWDelta(seconds);
}

void aTOWManager_Timed::onAnimationEnd(const kToken& animation)
{
    if (animation != m_participantAnims[ANIM_LOOP])
    {
        aTOWManager_Standard::onAnimationEnd(animation);
        return;
    }
    // The second test is needed because hasTrigger also answers true for a finished contest whose
    // trigger is gone.
    if (!hasTrigger() || !m_trigger.get())
        return;
    // The end of the loop loses a contest of holding out. In the other kind it only puts the value
    // at the duration, and presses can still pull it down before the limit.
    if (m_succeedsOnTimeout)
        onParticipantFail();
    else
        m_towValue = m_towDuration;
}
