#pragma once
// aTOWSystem: owns the running tug-of-war contests, ticked once a frame, and
// the class-wide table of input rules by class name.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

class aiTOWTrigger;
class aTOWInputMechanic;
class aTOWManager;

class aTOWSystem : public ktBaseSingletonSystem<aTOWSystem>
{
public:
    using tCreator = aTOWInputMechanic* (*)(kABCHeap& heap);

    static const kToken INPUTMECHANIC_BUTTON;
    static const kToken INPUTMECHANIC_BUTTONSEQUENCE;
    static const kToken INPUTMECHANIC_ANALOGWIGGLE;

    ~aTOWSystem() override;

    // Files the three input rules under their class names.
    static void registerCreators();
    // Whether a rule of that class name can be made.
    static bool isInputMechanicRegistered(const kToken& className);
    // A new rule of the class on the system's heap; null for a name that is
    // not registered.
    aTOWInputMechanic* createInputMechanic(const kToken& className);
    // Each running contest once, in creation order; finished ones are
    // deleted.
    void tick(float seconds);
    // Takes ownership of a contest, which runs from the next tick.
    bool addManager(aTOWManager* manager);
    // The trigger is going away: its unfinished contests end at once.
    void abandonTrigger(aiTOWTrigger& trigger);
    const ktArray<aTOWManager*>& getManagers() const { return m_managers; }

private:
    static ktArrayMap<kToken, tCreator>& factory();

    ktArray<aTOWManager*> m_managers;
};
