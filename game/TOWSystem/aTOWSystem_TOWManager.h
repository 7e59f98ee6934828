#pragma once
// One tug-of-war contest between a trigger and its participants. The
// participants move into place, are attached to the trigger's bones, play
// their start animations, then struggle: time pushes the struggle value up
// towards the duration, every counted press pushes it down by a weight
// that grows linearly from the minimum (value 0) to the maximum (value at
// the duration). Reaching the duration fails, dropping below 0 succeeds,
// each decided on the tick after the crossing; the outcome's animations
// play and the trigger hears the result for each participant. The timed
// contest decides by a time limit instead of the duration. Only the first
// participant's animation ends drive the contest.
// A participant object destroyed mid-contest is dropped without being told;
// a trigger that goes away first ends its contests with abandon(). The
// trigger is held by handle: a contest whose trigger went without abandoning
// it lets its participants leave at its next tick or animation end and
// finishes, instead of calling the trigger.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/TOWSystem/aTOWSystem_TOWTrigger.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

class aiTOWParticipant;
class aiTOWTrigger;
class aTOWInputMechanic;
class kGameObject;

class aTOWManager : public kABCAnimationListener, public kiGameObjectReferent, public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();

public:
    aTOWManager() = default;
    ~aTOWManager() override;
    aTOWManager(const aTOWManager&) = delete;
    aTOWManager& operator=(const aTOWManager&) = delete;

    // Takes the trigger (not owned) and the prototype rule (owned).
    void init(aiTOWTrigger* trigger, aTOWInputMechanic* mechanic);
    virtual void tick(float seconds) = 0;
    virtual bool isFinished() const = 0;
    // Ends the contest at once because its trigger is going away: the
    // participants are detached and leave (those of a contest already over
    // left before); the trigger is told nothing and the contest hears no
    // more animations.
    virtual void abandon() = 0;
    // Null once abandoned, or once the trigger is gone.
    aiTOWTrigger* getTrigger() const { return m_trigger.get(); }
    // Whether trigger (alive or being torn down) is this contest's.
    bool isTrigger(aiTOWTrigger& trigger) const { return m_trigger == ktHandle<aiTOWTrigger>(&trigger); }

protected:
    ktHandle<aiTOWTrigger> m_trigger;
    aTOWInputMechanic* m_inputMechanic = nullptr;
};

class aTOWManager_Standard : public aTOWManager
{
    TESSAN_DECLARE_TYPEINFO();

public:
    enum eState
    {
        STATE_START = 0,
        STATE_PLACING = 1,
        STATE_START_ANIMS = 2,
        STATE_STRUGGLE = 3,
        STATE_SUCCEEDING = 4,
        STATE_FAILING = 5,
        STATE_FINISHED = 6,
    };
    enum eAnim
    {
        ANIM_START = 0,
        ANIM_LOOP = 1,
        ANIM_SUCCEED = 2,
        ANIM_FAIL = 3,
        ANIM_COUNT = 4,
    };

    ~aTOWManager_Standard() override;

    // False (nothing added) for a null object, an object without the
    // participant interface or a participant that may not enter.
    bool addParticipant(kGameObject* object);
    bool addParticipant(kGameObject* object, const kTransform& transform);
    void setKeypressDeltas(float minDelta, float maxDelta);
    // towDuration must be above 0.
    void setDurations(float towDuration, float transformDuration);
    void setStartTime(float startTime) { m_startTime = startTime; }
    void setNeverFail(bool neverFail) { m_neverFail = neverFail; }
    void setParticipantAnimations(const kToken& start, const kToken& loop, const kToken& succeed,
                                  const kToken& fail);
    void setTriggerAnimations(const kToken& start, const kToken& loop, const kToken& succeed,
                              const kToken& fail);

    void tick(float seconds) override;
    bool isFinished() const override { return m_state == STATE_FINISHED; }
    void abandon() override;
    void onAnimationEnd(const kToken& animation) override;
    void detachReference(kGameObject& object) override;

    eState getState() const { return m_state; }
    float getTOWValue() const { return m_towValue; }
    std::int32_t getParticipantCount() const { return m_participants.getCount(); }

protected:
    // The participant by handle: the registered reference still tells the
    // contest of its end at once (to hand the animation listening on), and
    // the handle makes sure no use reads a deleted object even so.
    struct tParticipant
    {
        kGameObjectHandle m_object;
        ktInterfaceHandle<aiTOWParticipant> m_participant;
        aTOWInputMechanic* m_inputMechanicClone = nullptr;
        bool m_hasTransform = false;
        kTransform m_transform;
    };

    virtual void tickTugOfWarState(float seconds);
    void updateTOWDelta(float seconds);
    float calculateKeyPressDelta() const;
    void onStartTugOfWar();
    void onParticipantFail();
    void onParticipantSuccess();
    void onFinish();
    // False, with the contest finished and its participants gone, when the
    // trigger went without abandoning it.
    bool hasTrigger();

    bool add(kGameObject* object, const kTransform* transform);
    void onStartManager();
    void endPlacing();
    // The outcome's animations, or the end at once when the participants
    // have none.
    void playOutcome(eAnim outcome);
    static bool isAnimSet(const kToken& animation) { return animation.length() > 0; }
    // The first participant (whose animations drive the contest), null when
    // there is none.
    aiTOWParticipant* headParticipant() const;
    // Drops every participant: listener, reference and clone.
    void releaseParticipants();

    ktArray<tParticipant> m_participants;
    float m_transformDuration = 0.0f;
    float m_towDuration = 1.0f;
    float m_invTowDuration = 1.0f;
    float m_startTime = 0.0f;
    bool m_neverFail = false;
    kToken m_triggerAnims[ANIM_COUNT];
    kToken m_participantAnims[ANIM_COUNT];
    float m_minKeypressDelta = 0.1f;
    float m_maxKeypressDelta = 0.3f;
    eState m_state = STATE_START;
    float m_towValue = 0.0f;
};

class aTOWManager_Timed : public aTOWManager_Standard
{
    TESSAN_DECLARE_TYPEINFO();

public:
    void setTimeLimit(float limit, bool succeedsOnTimeout);
    void onAnimationEnd(const kToken& animation) override;
    float getElapsedTime() const { return m_elapsedTime; }

protected:
    void tickTugOfWarState(float seconds) override;

    bool m_succeedsOnTimeout = true;
    float m_timeLimit = 0.0f;
    float m_elapsedTime = 0.0f;
};
