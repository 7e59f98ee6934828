#pragma once
// aiTOWParticipant: what a tug-of-war contest asks of an object taking part,
// found on the object as the interface "aiTOWParticipant".
#include <cstddef>
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"

class aTOWController_Analog;
class aTOWController_Button;
class kABCAnimationListener;

class aiTOWParticipant
{
public:
    // The interface query of the game object behind the participant.
    virtual std::ptrdiff_t getThunk(const char* name) const = 0;
    virtual bool canEnterTugOfWar() = 0;
    virtual void transformOverTime(const kTransform& transform, float seconds) = 0;
    virtual void attachToGameObjectsBone(std::int32_t objectId, const kToken& bone) = 0;
    virtual void detachFromGameObjectsBone(std::int32_t objectId) = 0;
    virtual void onEnterTOW() = 0;
    virtual void onExitTOW() = 0;
    virtual void registerAnimationListener(kABCAnimationListener& listener) = 0;
    virtual void unregisterAnimationListener(kABCAnimationListener& listener) = 0;
    virtual void startTOWAnim(const kToken& animation, bool manual) = 0;
    virtual void setTOWAnimPercent(float percent) = 0;
    virtual void updateTOWAnalogController(aTOWController_Analog& analog) = 0;
    virtual void updateTOWButtonController(aTOWController_Button& button) = 0;

protected:
    ~aiTOWParticipant() = default;
};
