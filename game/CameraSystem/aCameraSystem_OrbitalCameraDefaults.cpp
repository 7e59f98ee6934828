/*
 * Fills the orbital camera's parameter table with its starting values. Each entry pairs an enum
 * index, which the camera's code reads by, with a text name, which the followed object can rewrite
 * it by. Nothing here depends on earlier state, so each run hands over the same set.
 */
#include "game/CameraSystem/aCameraSystem_OrbitalCameraDefaults.h"

#include "game/InterfaceSystem/aInterfaceSystem_OrbitalCameraParams.h"

void aResetOrbitalCameraParams(aOrbitalCameraParams& p)
{
    using P = aOrbitalCameraParams;
    // name, second value, value.
    p.createFloatParam(P::eMaxEyeDistance, "eMaxEyeDistance", 200.0f, 100.0f);
    // By the last column the distances nest: 25 minimum, 50 weak minimum, 65.25 ideal, 100
    // maximum. Check the neighbours before moving one of them.
    p.createFloatParam(P::eIdealRadius, "eIdealRadius", 100.0f, 65.25f);
    p.createFloatParam(P::eWeakMinRadius, "eWeakMinRadius", 60.0f, 50.0f);
    p.createFloatParam(P::eMinimumRadius, "eMinimumRadius", 50.0f, 25.0f);
    // Angles here are in degrees and measured down from +Z, so a smaller one lifts the eye. At the
    // ideal 70 and radius 65.25 the eye is 65.25 * cos(70), about 22.3, above the track point.
    p.createFloatParam(P::eIdealAngle, "eIdealAngle", 90.0f, 70.0f);
    p.createFloatParam(P::eWeakMinAngle, "eWeakMinAngle", 60.0f, 25.0f);
    p.createFloatParam(P::eMinAngle, "eMinAngle", 45.0f, 25.0f);
    p.createFloatParam(P::ePhiScale, "ePhiScale", 100.0f, 30.0f);
    p.createFloatParam(P::ePhiForce, "ePhiForce", 10.0f, 5.0f);
    p.createFloatParam(P::eLookAtOffset, "eLookAtOffset", 30.0f, 16.4f);
    p.createFloatParam(P::eLookAtOffsetScale, "eLookAtOffsetScale", 100.0f, 16.0f);
    p.createFloatParam(P::eEyeVelocity, "eEyeVelocity", 20.0f, 7.6f);
    p.createFloatParam(P::eEyeMaxVelocity, "eEyeMaxVelocity", 250.0f, 200.0f);
    p.createFloatParam(P::eEyeAcceleration, "eEyeAcceleration", 30.0f, 20.0f);
    p.createFloatParam(P::eLookAtVelocity, "eLookAtVelocity", 10.0f, 4.7f);
    p.createFloatParam(P::eLookAtMaxVelocity, "eLookAtMaxVelocity", 180.0f, 90.0f);
    p.createFloatParam(P::eLookAtAcceleration, "eLookAtAcceleration", 30.0f, 5.0f);
    p.createFloatParam(P::eFovVertical, "eFovVertical", 67.5f, 45.0f);
    p.createFloatParam(P::eOrbitSpeed, "eOrbitSpeed", 3.0f, 2.6f);
    p.createFloatParam(P::eOrbitAcceleration, "eOrbitAcceleration", 10.0f, 2.0f);
    // 75 lies between the ideal radius of 65.25 and the maximum eye distance of 100.
    p.createFloatParam(P::eAllowOrbitDistance, "eAllowOrbitDistance", 100.0f, 75.0f);
    p.createFloatParam(P::eZoomSpeed, "eZoomSpeed", 180.0f, 140.0f);
    p.createFloatParam(P::eZoomPhiSpeed, "eZoomPhiSpeed", 260.0f, 160.0f);
    p.createFloatParam(P::eDoorwayBuffer, "eDoorwayBuffer", 20.0f, 5.0f);
    p.createFloatParam(P::eArseSeekingForce, "eArseSeekingForce", 5.0f, 0.96f);
    p.createFloatParam(P::eVelocityLookAheadDistance, "eVelocityLookAheadDistance", 10.0f, 7.6f);
    p.createFloatParam(P::eMaxVelocityOfObject, "eMaxVelocityOfObject", 20.0f, 5.0f);
    p.createFloatParam(P::eLookAheadAcceleration, "eLookAheadAcceleration", 60.0f, 12.0f);
    // Switches take a single value, with no second one beside it.
    p.createBoolParam(P::eAlignCameraWithPlayerDirection, "eAlignCameraWithPlayerDirection", false);
    p.createBoolParam(P::eScaleLookAheadByVelocity, "eScaleLookAheadByVelocity", false);
}
