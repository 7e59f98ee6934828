#pragma once
// aiTOWTrigger: what a tug-of-war contest asks of the object that started
// it (a tug-of-war prop). Bones are numbered from 1; a trigger without a
// game object answers the id -1. A contest holds its trigger by handle
// (ktHandle<aiTOWTrigger>), which answers null once the trigger is gone.
#include <cstdint>

#include "engine/Foundation/kFoundation_HandleSlots.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"

class aiTOWParticipant;

class aiTOWTrigger : public ktHandleTarget<aiTOWTrigger>
{
public:
    virtual void transformOverTime(const kTransform& transform, float seconds) = 0;
    virtual std::int32_t getGameObjectID() = 0;
    virtual bool hasAttachmentBones() = 0;
    virtual const kToken& getAttachmentBoneName(std::int32_t n) = 0;
    virtual void onStartTOWInteraction() = 0;
    virtual void onEndTOWInteraction() = 0;
    virtual void onExitTOW() = 0;
    virtual void onParticipantSucceed(aiTOWParticipant& participant) = 0;
    virtual void onParticipantFail(aiTOWParticipant& participant) = 0;
    // manual: the animation is positioned by setTOWAnimPercent, not by time.
    virtual void startTOWAnim(const kToken& animation, bool manual) = 0;
    virtual void setTOWAnimPercent(float percent) = 0;

protected:
    ~aiTOWTrigger() = default;
};
