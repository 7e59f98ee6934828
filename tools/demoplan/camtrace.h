#pragma once
// demoplan's trace of the first player's camera in the camera gallery
// (tools/level/gallery_cams.h), only while its zones are in the level: one
// line a frame,
//
//   FRAME cam SOURCE X Y Z LX LY LZ FOV TX TY TZ BX BY BZ FACING
//
// SOURCE being the name of the camera zone that supplies the view, or
// "follow" when none does and the player's own follow camera does; X Y Z
// the camera's place and LX LY LZ its look-at point as the camera manager
// last wrote them, FOV its vertical field of view in degrees, TX TY TZ the
// camera target (the eased place of what it follows) and BX BY BZ Bolt's
// place (four decimals), and FACING the azimuth in degrees of the way he
// faces (his local -Y axis), from +X towards +Y. While another camera than
// the zones' is on top of the player's camera stack (the falling-death
// camera), a second line follows:
//
//   FRAME cam-top NAME X Y Z DX DY DZ
//
// its name, its place and its view direction (four decimals). When Bolt's
// state machine changes state (and on the first line of each run of the
// act), a line
//
//   FRAME cam-bolt STATE
//
// follows with the state's name.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "tools/demoplan/traceclock.h"
#include "tools/level/gallery_cams.h"

namespace democams
{
inline void see(aPlayWorkingData* data, const kGameObject* bolt, int frame, std::FILE* out)
{
    if (!data || !bolt || !data->m_level.getGameObjectManager().getGameObject(kToken(gallerycams::FIXED_NAME)))
        return;
    const aCameraZoneManager* manager = data->m_cameraZoneSystem.getManager(0);
    if (!manager)
        return;
    const aCameraParams& view = manager->getLastApplied();
    const aCameraZone* zone = manager->getCurrentZone();
    const kVectorF3 t = manager->getTargetPosition(), b = bolt->getPosition();
    const kVectorF3 ahead = bolt->getTransform().getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    const double facing = std::atan2(ahead.y, ahead.x) * 180.0 / 3.14159265358979323846;
    std::fprintf(out, "%d cam %s %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.3f\n", frame,
                 zone ? zone->getName().str() : "follow", view.position.x, view.position.y, view.position.z,
                 view.lookAt.x, view.lookAt.y, view.lookAt.z, view.fovVertical, t.x, t.y, t.z, b.x, b.y, b.z,
                 facing);
    static std::string s_state;
    static int s_beat = -1;
    const auto* avatar = tessan_cast<aAvatar>(bolt);
    const kStateEngine* engine = avatar ? avatar->getStateEngine() : nullptr;
    const std::string state = engine && engine->getWorkingData() && engine->getWorkingData()->getCurrentState()
                                  ? engine->getWorkingData()->getCurrentState()->getName().str()
                                  : "-";
    if (state != s_state || demoframes::beats() != s_beat + 1)
        std::fprintf(out, "%d cam-bolt %s\n", frame, state.c_str());
    s_state = state;
    s_beat = demoframes::beats();
    const kCamera* top = data->m_level.getCamera(0);
    if (!top || top == manager->getEngineCamera())
        return;
    const kCameraParams& p = top->getBaseParams();
    std::fprintf(out, "%d cam-top %s %.4f %.4f %.4f %.4f %.4f %.4f\n", frame, top->getName().str(), p.m_position.x,
                 p.m_position.y, p.m_position.z, p.m_direction.x, p.m_direction.y, p.m_direction.z);
}
} // namespace democams
