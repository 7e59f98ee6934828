#pragma once
// What demoplan's trace prints of the ride gallery (tools/level/gallery_ride.h),
// only in a level whose first player is a scooter or a speeder:
//
//   FRAME ride-rider NAME TYPE X Y Z SEE-THROUGH INVINCIBLE
//                                         the first player changed (the act's
//                                         start, or a change of vehicle): its
//                                         object name, class, position and
//                                         whether it is invisible and
//                                         invincible (1 or 0: the cheats)
//   FRAME ride-scooter X Y Z H T S V STATE ENGINE BRAKE SCRAPE FUEL BOOST N
//                                         every frame the scooter rides: its
//                                         position, the controller's heading,
//                                         the throttle, the speed factor, the
//                                         drive's speed, its state machine's
//                                         state, the engine loop (idle,
//                                         driving, boost, none), whether the
//                                         handbrake loop plays, whether a
//                                         scrape does, the boost fuel, whether
//                                         boost is in use and the Veltrium
//                                         collected towards the next shot
//   FRAME ride-taken NAME                 a placed pickup of the course taken
//   FRAME ride-speeder X Y Z H S P R L RT STATE
//                                         every frame the speeder flies: its
//                                         position, heading, speed, pitch,
//                                         bank, the two thrusters' tilts and
//                                         its state machine's state
//   FRAME ride-camera EX EY EZ LX LY LZ   every frame: the vehicle camera's
//                                         eye and the look-at point it shows
//   FRAME ride-view PX PY PZ DX DY DZ FOV every frame: the first player's
//                                         engine camera as the level holds it
//                                         (a camera zone's, the vehicle
//                                         camera's or a blend of the two):
//                                         its place, view direction and
//                                         vertical field of view in degrees
//   FRAME ride-spark X Y Z                a spark first seen (a wall hit, a
//                                         shot, a vehicle come in), where it
//                                         stands
#include <cstdio>
#include <set>
#include <string>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/CameraSystem/aCameraSystem_StrafeCamera.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/VehicleSystem/aVehicleSystem_Scooter.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterAudioComponent.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterController.h"
#include "game/VehicleSystem/aVehicleSystem_Speeder.h"

namespace demoride
{
class tRideTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        kGameObject* first = data ? data->m_level.getLogicalPlayer(0) : nullptr;
        aScooter* scooter = tessan_cast<aScooter>(first);
        aSpeeder* speeder = tessan_cast<aSpeeder>(first);
        if (!scooter && !speeder)
        {
            m_rider = nullptr;
            return;
        }
        if (first != m_rider)
        {
            m_rider = first;
            const kVectorF3 p = first->getPosition();
            const auto* avatar = scooter ? static_cast<const aAvatar*>(scooter) : speeder;
            std::fprintf(out, "%d ride-rider %s %s %.4f %.4f %.4f %d %d\n", frame, first->getName().str(),
                         first->typeinfo()->getName(), p.x, p.y, p.z, int(avatar->getVisuals().isInvisible()),
                         int(avatar->getLife().isInvincible()));
        }
        if (scooter)
            seeScooter(*scooter, frame, out);
        else
            seeSpeeder(*speeder, frame, out);
        const ktArray<aiGameCamera*> cameras = data->m_cameraZoneSystem.getGameCameras();
        if (const auto* camera = cameras.isEmpty() ? nullptr : dynamic_cast<const aStrafeCamera*>(cameras[0]))
        {
            const kVectorF3 e = camera->getEye(), l = camera->getShownLookAt();
            std::fprintf(out, "%d ride-camera %.4f %.4f %.4f %.4f %.4f %.4f\n", frame, e.x, e.y, e.z, l.x, l.y,
                         l.z);
        }
        if (const kCamera* view = data->m_level.getCamera(0))
        {
            const kCameraParams& v = view->getEffectiveParams();
            std::fprintf(out, "%d ride-view %.4f %.4f %.4f %.5f %.5f %.5f %.3f\n", frame, v.m_position.x,
                         v.m_position.y, v.m_position.z, v.m_direction.x, v.m_direction.y, v.m_direction.z,
                         v.m_fieldOfView * kMath::K_RAD_TO_DEG);
        }
        kGameObjectManager& objects = data->m_level.getGameObjectManager();
        for (const char* name : {"RideBoost", "RideTime", "RideVeltrium"})
        {
            const bool there = objects.getGameObject(kToken(name)) != nullptr;
            if (!there && m_placed.insert(name).second)
                std::fprintf(out, "%d ride-taken %s\n", frame, name);
        }
        // Each spark, once, when it first shows.
        const auto see = [&](const kGameObject& o)
        {
            if (!o.getArchetype() || o.getArchetype()->getDDFName() != kToken("RideSpark") ||
                !m_sparks.insert(o.getID()).second)
                return;
            const kVectorF3 p = o.getPosition();
            std::fprintf(out, "%d ride-spark %.4f %.4f %.4f\n", frame, p.x, p.y, p.z);
        };
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            for (const kGameObject& o : objects.getActiveList(order))
                see(o);
        for (const kGameObject& o : objects.getInactiveList())
            see(o);
    }

private:
    static std::string stateOf(const aAvatar& a)
    {
        const auto* engine = a.getStateEngine();
        if (!engine || !engine->getWorkingData() || !engine->getWorkingData()->getCurrentState())
            return "-";
        return engine->getWorkingData()->getCurrentState()->getName().str();
    }
    static void seeScooter(aScooter& s, int frame, std::FILE* out)
    {
        const kVectorF3 p = s.getPosition();
        const aScooterAudioComponent* audio = s.getScooterAudio();
        const char* engines[] = {"idle", "driving", "boost"};
        const std::int32_t engine = audio ? audio->getEngineState() : -1;
        const float heading = s.getScooterController() ? s.getScooterController()->getHeading() : 0.0f;
        std::int32_t level = 0, points = 0, needed = 0;
        float fraction = 0.0f;
        s.getPowerUpData(level, points, needed, fraction);
        std::fprintf(out, "%d ride-scooter %.4f %.4f %.4f %.4f %.3f %.4f %.4f %s %s %d %d %.4f %d %d\n", frame, p.x,
                     p.y, p.z, heading, s.getThrottle(), s.getSpeedFactor(),
                     s.getMovement().getDriveVelocity().length(), stateOf(s).c_str(),
                     engine >= 0 && engine <= 2 ? engines[engine] : "none",
                     audio && audio->isHandbrakeLoopPlaying() ? 1 : 0, audio && audio->getScrapeTimer() > 0.0f ? 1 : 0,
                     s.getBoostFuel(), s.isBoostInUse() ? 1 : 0, points);
    }
    static void seeSpeeder(aSpeeder& s, int frame, std::FILE* out)
    {
        const kVectorF3 p = s.getPosition();
        std::fprintf(out, "%d ride-speeder %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %s\n", frame, p.x, p.y,
                     p.z, s.getHeading(), s.getSpeed(), s.getPitch(), s.getRoll(), s.getLeftTilt(), s.getRightTilt(),
                     stateOf(s).c_str());
    }

    const kGameObject* m_rider = nullptr;
    std::set<std::int32_t> m_sparks; // the sparks seen, by id
    std::set<std::string> m_placed;  // the course's pickups seen taken
};
} // namespace demoride
