#pragma once
// The tug-of-war challenges a tug-of-war prop's data describes: the input
// rule and its inputs, the placing time, the struggle's duration, start
// value, press weights and never-fail flag, and the trigger's and the
// participants' animations (an empty name plays nothing); the timed
// challenge adds a time limit and whether running out of time wins.
// startTOW sets up one contest with them in the tug-of-war system.
// Data that could not run (an input rule that does not exist, a duration
// that is not above 0) fails initialisation, naming the item.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aiTOWTrigger;
class aTOWManager_Standard;
class kArchetypeRecord;
class kGameObject;

class aiTOWComponent
{
public:
    virtual ~aiTOWComponent() = default;
    // err must be empty on entry; false with err set when an item is
    // missing or unusable.
    virtual bool initialise(const kArchetypeRecord& record, kString& err) = 0;
    // Participants pair with transforms by position; those beyond the
    // transforms are not moved. True when any participant was added.
    virtual bool startTOW(aiTOWTrigger* trigger, const ktArray<kGameObject*>& participants,
                          const ktArray<kTransform>& transforms) const = 0;
};

class aTOWComponent_Standard : public aiTOWComponent, public kPooledObject
{
public:
    static const char* const INPUT_MECHANIC_PREFIX;

    bool initialise(const kArchetypeRecord& record, kString& err) override;
    bool startTOW(aiTOWTrigger* trigger, const ktArray<kGameObject*>& participants,
                  const ktArray<kTransform>& transforms) const override;

    const kToken& getInputMechanicName() const { return m_inputMechanicName; }

protected:
    virtual aTOWManager_Standard* createManager() const;
    virtual void configure(aTOWManager_Standard& manager) const;

    kToken m_inputMechanicName;
    ktArray<kToken> m_inputs;
    float m_transformDuration = 0.0f;
    float m_towDuration = 0.0f;
    float m_startTime = 0.0f;
    bool m_neverFail = false;
    float m_minKeypressDelta = 0.0f;
    float m_maxKeypressDelta = 0.0f;
    // Start, loop, succeed, fail.
    kToken m_triggerAnims[4];
    kToken m_participantAnims[4];
};

class aTOWComponent_Timed : public aTOWComponent_Standard
{
public:
    bool initialise(const kArchetypeRecord& record, kString& err) override;

protected:
    aTOWManager_Standard* createManager() const override;
    void configure(aTOWManager_Standard& manager) const override;

    float m_timeLimit = 0.0f;
    bool m_succeedsOnTimeout = false;
};
