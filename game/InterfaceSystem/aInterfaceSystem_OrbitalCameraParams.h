#pragma once
// aOrbitalCameraParams: the orbital follow camera's table of 28 named float
// values (each with a second value that only the camera reads) and 2 named
// bool values. The names are the contract with the heroes, which change
// values by name in the aGameCameraParams map the table is written to and
// read back from.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"

class aGameCameraParams;

class aOrbitalCameraParams
{
public:
    enum keCameraFloatParam : std::int32_t
    {
        eMaxEyeDistance,
        eIdealRadius,
        eWeakMinRadius,
        eMinimumRadius,
        eIdealAngle,
        eWeakMinAngle,
        eMinAngle,
        ePhiScale,
        ePhiForce,
        eLookAtOffset,
        eLookAtOffsetScale,
        eEyeVelocity,
        eEyeMaxVelocity,
        eEyeAcceleration,
        eLookAtVelocity,
        eLookAtMaxVelocity,
        eLookAtAcceleration,
        eFovVertical,
        eOrbitSpeed,
        eOrbitAcceleration,
        eAllowOrbitDistance,
        eZoomSpeed,
        eZoomPhiSpeed,
        eDoorwayBuffer,
        eArseSeekingForce,
        eVelocityLookAheadDistance,
        eMaxVelocityOfObject,
        eLookAheadAcceleration,
        eCameraFloatParamCount
    };
    enum keCameraBoolParam : std::int32_t
    {
        eAlignCameraWithPlayerDirection,
        eScaleLookAheadByVelocity,
        eCameraBoolParamCount
    };

    struct tCameraFloatParam
    {
        float value;
        float secondValue;
        kToken name;
    };
    struct tCameraBoolParam
    {
        bool value;
        kToken name;
    };

    // Note the order: the second value comes before the value.
    void createFloatParam(keCameraFloatParam index, const char* name, float secondValue, float value);
    void createBoolParam(keCameraBoolParam index, const char* name, bool value);
    float getFloatParam(keCameraFloatParam index) const { return m_floats[index].value; }
    float getFloatSecondValue(keCameraFloatParam index) const { return m_floats[index].secondValue; }
    bool getBoolParam(keCameraBoolParam index) const { return m_bools[index].value; }
    const kToken& getFloatParamName(keCameraFloatParam index) const { return m_floats[index].name; }
    const kToken& getBoolParamName(keCameraBoolParam index) const { return m_bools[index].name; }

    // Every value under its name as a new variant; the second values stay
    // out of the map.
    void WriteGameCameraParams(aGameCameraParams& map) const;
    // Every value from the variant under its name; a name that is missing
    // or holds another kind of variant keeps its current value.
    void ReadGameCameraParams(const aGameCameraParams& map);

private:
    tCameraFloatParam m_floats[eCameraFloatParamCount];
    tCameraBoolParam m_bools[eCameraBoolParamCount];
};
