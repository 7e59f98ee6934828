#pragma once
// demoplan's trace of the paths gallery (tools/level/gallery_paths.h), only
// in a level that holds its start's camera zone:
//
//   FRAME paths-state STATE CLIP X Y Z   the first player's state machine
//                                        entering STATE, the clip his
//                                        visuals play, and where he is
//   FRAME paths-bolt X Y Z               where he is, every 30th frame
//   FRAME paths-landed PEAK X Y Z        back in his ground state after a
//                                        jump: the highest he was since
//                                        the jump began, and where he is
//   FRAME paths-mover X Y Z RIDING      the moving platform's collision
//                                        box (its centre), every 30th
//                                        frame, and 1 when the player
//                                        rides it (is attached to it)
//   FRAME paths-solid ON X Y Z           the moving platform's collision
//                                        box switched on (1) or off (0),
//                                        first seen and at each change,
//                                        and where the player is then
//   FRAME paths-clip SCALE PLAYING LOOP SET
//                                        the moving platform's clip: its
//                                        time scale, 1 while it plays (0
//                                        once a clip that does not loop has
//                                        ended), the loop flag the platform
//                                        remembers and 1 once a script or a
//                                        link played a clip on it; first
//                                        seen and at each change
//   FRAME paths-walker X Y Z HEADING TEMP AIMING [TX TY TZ]
//                                        where the walker is, every 30th
//                                        frame, the heading its model's
//                                        front (-Y) points along (degrees,
//                                        from +X towards +Y), its state
//                                        machine's temporary animation
//                                        ("-" while none), and 1 with the
//                                        point it aims at while its
//                                        controller's aim holds a target (0
//                                        else)
//   FRAME paths-waypoint INDEX X Y Z     the walker's next waypoint turning
//                                        to INDEX, and where it is then
//   FRAME paths-cam SOURCE X Y Z LX LY LZ TX TY TZ BX BY BZ
//                                        the first player's camera as its
//                                        manager last wrote it, every
//                                        frame: the camera zone that
//                                        supplies the view ("follow" when
//                                        none does), its place, the point
//                                        it looks at, the camera target
//                                        (the eased place of what it
//                                        follows) and where Bolt is
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"
#include "game/NPCSystem/aNPCSystem_NPC.h"
#include "game/NPCSystem/aNPCSystem_NPCController.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/MovingPlatform/aMovingPlatform_MovingPlatform.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "tools/demoplan/traceclock.h"
#include "tools/level/gallery_paths.h"

namespace demopaths
{
class tPathsTracer
{
public:
    // data: the level being played (null when none); bolt: its first
    // player (null when none) and state his state machine's state.
    void see(aPlayWorkingData* data, aAvatar* bolt, const std::string& state, int frame, std::FILE* out)
    {
        if (!data || !bolt ||
            !data->m_level.getGameObjectManager().getGameObject(kToken(gallerypaths::CAMERA_NAME)))
        {
            m_seen.clear();
            m_jumping = false;
            m_waypoint = -1;
            m_solid = -1;
            m_clip.clear();
            return;
        }
        const auto* mover = tessan_cast<aMovingPlatform>(
            data->m_level.getGameObjectManager().getGameObject(kToken(gallerypaths::MOVER_NAME)));
        const auto* walker = tessan_cast<aNPC>(
            data->m_level.getGameObjectManager().getGameObject(kToken(gallerypaths::WALKER_NAME)));
        const aPathIterator* path =
            walker && walker->getController() ? walker->getController()->getPathIterator() : nullptr;
        if (path && path->current != m_waypoint)
        {
            m_waypoint = path->current;
            const kVectorF3 at = walker->getPosition();
            std::fprintf(out, "%d paths-waypoint %d %.4f %.4f %.4f\n", frame, m_waypoint, at.x, at.y, at.z);
        }
        if (const aCameraZoneManager* manager = data->m_cameraZoneSystem.getManager(0))
        {
            const aCameraParams& view = manager->getLastApplied();
            const aCameraZone* zone = manager->getCurrentZone();
            const kVectorF3 t = manager->getTargetPosition(), b = bolt->getPosition();
            std::fprintf(out, "%d paths-cam %s %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n",
                         frame, zone ? zone->getName().str() : "follow", view.position.x, view.position.y,
                         view.position.z, view.lookAt.x, view.lookAt.y, view.lookAt.z, t.x, t.y, t.z, b.x,
                         b.y, b.z);
        }
        const kVectorF3 p = bolt->getPosition();
        if (mover && mover->getChildInstances().getCount() > 0)
        {
            const int solid =
                (mover->getChildInstances()[0]->getPropertyMask() & kInstance::PROPERTY_COLLISION) != 0 ? 1
                                                                                                        : 0;
            if (solid != m_solid)
                std::fprintf(out, "%d paths-solid %d %.4f %.4f %.4f\n", frame, solid, p.x, p.y, p.z);
            m_solid = solid;
            const kPropInstance* prop = mover->getPropInstance();
            if (prop && prop->m_animationState)
            {
                char clip[96];
                std::snprintf(clip, sizeof clip, "%.3f %d %d %d", prop->m_animationState->getTimeScale(),
                              prop->m_animationState->getPhase() != kAnimationState::PHASE_DONE ? 1 : 0,
                              mover->getAnimationParams().m_loop ? 1 : 0, mover->hasAnimation() ? 1 : 0);
                if (m_clip != clip)
                    std::fprintf(out, "%d paths-clip %s\n", frame, clip);
                m_clip = clip;
            }
        }
        if (state == "Jump" && !m_jumping)
        {
            m_jumping = true;
            m_peak = p.z;
        }
        if (m_jumping)
            m_peak = p.z > m_peak ? p.z : m_peak;
        if (m_jumping && state == "Ground")
        {
            m_jumping = false;
            std::fprintf(out, "%d paths-landed %.4f %.4f %.4f %.4f\n", frame, m_peak, p.x, p.y, p.z);
        }
        const std::string seen = state + " " + bolt->getVisuals().getCurrentAnimation().str();
        if (seen != m_seen)
            std::fprintf(out, "%d paths-state %s %.4f %.4f %.4f\n", frame, seen.c_str(), p.x, p.y, p.z);
        m_seen = seen;
        if (demoframes::beats() % 30 != 0)
            return;
        std::fprintf(out, "%d paths-bolt %.4f %.4f %.4f\n", frame, p.x, p.y, p.z);
        if (mover && mover->getChildInstances().getCount() > 0)
        {
            const kVectorF3 at = mover->getChildInstances()[0]->getTransform().getTranslate();
            std::fprintf(out, "%d paths-mover %.4f %.4f %.4f %d\n", frame, at.x, at.y, at.z,
                         bolt->getAttachee() == mover ? 1 : 0);
        }
        if (walker)
        {
            const kVectorF3 at = walker->getPosition();
            const kVectorF3 front = walker->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
            const double heading = std::atan2(front.y, front.x) * 180.0 / 3.14159265358979;
            kToken temp;
            if (walker->getStateEngine() && walker->getStateEngine()->getWorkingData())
                walker->getStateEngine()->getWorkingData()->getVariable(kToken("tempAnimationName"), temp,
                                                                        false);
            std::fprintf(out, "%d paths-walker %.4f %.4f %.4f %.2f %s", frame, at.x, at.y, at.z, heading,
                         temp.isEmpty() ? "-" : temp.str());
            kVectorF3 aim;
            if (walker->getController() && walker->getController()->getAutoAimTargetPosition(aim))
                std::fprintf(out, " 1 %.4f %.4f %.4f\n", aim.x, aim.y, aim.z);
            else
                std::fprintf(out, " 0\n");
        }
    }

private:
    std::string m_seen;
    bool m_jumping = false;
    float m_peak = 0.0f;
    int m_waypoint = -1;
    int m_solid = -1;
    std::string m_clip;
};
} // namespace demopaths
