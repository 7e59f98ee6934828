// The play state's developer commands: named messages without arguments
// that switch render settings, the fly camera, the HUD, music and ambience,
// a line of player coordinates, and the static debug-drawing switches of
// other classes. Every play state answers them.
// As on the console, the cube screenshot forms its file name but captures
// nothing, and "debug_showCollision" and "debug_hideCollision" do nothing.
#include <cstdio>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/StandardLibrary/kStandardLibrary_StringConverter.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/HeroSystem/aHeroSystem_LedgeGrabComponent.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_PhysicalConstraint.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"

namespace
{
// The coordinates line sits at this place in font pixels.
constexpr float APSPSD_COORDINATES_X = 10.0f;
// Both coordinates are in font pixels; debug_showPlayerCoordinates multiplies them by the font's
// pixel scale before it places the text.
constexpr float APSPSD_COORDINATES_Y = 410.0f;

// These free functions set state shared by a whole class, not by one play state, so a switch stays
// as it was left until the opposite command runs.
void debug_showBodyComponentSpheres()
{
    aBodyComponent::DEBUGshouldDrawSpheres(true);
}
void debug_hideBodyComponentSpheres()
{
    aBodyComponent::DEBUGshouldDrawSpheres(false);
}
void debug_showMeleeAttackSpheres()
{
    aMeleeAttackComponent::DEBUGshouldDrawAttackSphereEchoes(true);
}
void debug_hideMeleeAttackSpheres()
{
    aMeleeAttackComponent::DEBUGshouldDrawAttackSphereEchoes(false);
}
void debug_hidePhysicalConstraints()
{
    aPhysicalConstraint::DEBUGshouldDrawConstraints(false);
}
void debug_showPhysicalConstraints()
{
    aPhysicalConstraint::DEBUGshouldDrawConstraints(true);
}
void debug_hidePath()
{
    aPath::DEBUGshouldDrawPath(false);
}
void debug_showPath()
{
    aPath::DEBUGshouldDrawPath(true);
}
void debug_showLedgeGrab()
{
    aLedgeGrabComponent::DEBUGshouldDrawRayCasts(true);
}
void debug_hideLedgeGrab()
{
    aLedgeGrabComponent::DEBUGshouldDrawRayCasts(false);
}
void debug_showTriggerZones()
{
    aTriggerZone::DEBUGshouldDrawExtents(true);
}
void debug_hideTriggerZones()
{
    aTriggerZone::DEBUGshouldDrawExtents(false);
}
void debug_showSinglePlayerSafePoints()
{
    aPlayer::s_shouldOutputSafePointInfo = true;
}
void debug_hideSinglePlayerSafePoints()
{
    aPlayer::s_shouldOutputSafePointInfo = false;
}
// Collision drawing belongs to the collision system, which has no switch.
void debug_showCollision() {}
void debug_hideCollision() {}
} // namespace

// The method's name is also the message name: debug_showHUD answers "debug_showHUD", so renaming a
// method renames its command. The callable is bound to this play state, and the macro expects a
// local called heap.
#define APSPSD_MEMBER(NAME) registerMessage(kToken(#NAME), ktMessageFunc(this, &aPlayState::NAME, heap))
// The same naming rule for the free functions above, which need no play state to run on.
#define APSPSD_FREE(NAME) registerMessage(kToken(#NAME), ktMessageFunc(&NAME, heap))

// A command can be reached by name only through its line here, so a new one needs both a function
// and a registration.
void aPlayState::initialiseDebugAPI()
{
    kABCHeap& heap = getHeap();
    APSPSD_MEMBER(debug_useOrbitalCamera);
    APSPSD_MEMBER(debug_useFlyCamera);
    APSPSD_MEMBER(debug_showHUD);
    APSPSD_MEMBER(debug_hideHUD);
    APSPSD_MEMBER(debug_showPlayerCoordinates);
    APSPSD_MEMBER(debug_hidePlayerCoordinates);
    APSPSD_MEMBER(debug_enableSoundEffects);
    APSPSD_MEMBER(debug_disableSoundEffects);
    APSPSD_MEMBER(debug_enableMusic);
    APSPSD_MEMBER(debug_disableMusic);
    APSPSD_MEMBER(debug_showShadows);
    APSPSD_MEMBER(debug_hideShadows);
    APSPSD_MEMBER(debug_showBloom);
    APSPSD_MEMBER(debug_hideBloom);
    APSPSD_MEMBER(debug_showOcclusionGeometry);
    APSPSD_MEMBER(debug_hideOcclusionGeometry);
    APSPSD_MEMBER(debug_turnOnOcclusionCulling);
    APSPSD_MEMBER(debug_turnOffOcclusionCulling);
    APSPSD_MEMBER(debug_turnOnWiiEmulation);
    APSPSD_MEMBER(debug_turnOnPS2Emulation);
    APSPSD_MEMBER(debug_turnOnDefaultLighting);
    APSPSD_MEMBER(debug_takeCubeScreenshot);
    APSPSD_FREE(debug_showBodyComponentSpheres);
    APSPSD_FREE(debug_hideBodyComponentSpheres);
    APSPSD_FREE(debug_showMeleeAttackSpheres);
    APSPSD_FREE(debug_hideMeleeAttackSpheres);
    APSPSD_FREE(debug_hidePhysicalConstraints);
    APSPSD_FREE(debug_showPhysicalConstraints);
    APSPSD_FREE(debug_hidePath);
    APSPSD_FREE(debug_showPath);
    APSPSD_FREE(debug_showLedgeGrab);
    APSPSD_FREE(debug_hideLedgeGrab);
    APSPSD_FREE(debug_showTriggerZones);
    APSPSD_FREE(debug_hideTriggerZones);
    APSPSD_FREE(debug_showSinglePlayerSafePoints);
    APSPSD_FREE(debug_hideSinglePlayerSafePoints);
    APSPSD_FREE(debug_showCollision);
    APSPSD_FREE(debug_hideCollision);
}

#undef APSPSD_MEMBER
#undef APSPSD_FREE

// Does nothing unless the fly camera is active. debug_useFlyCamera raises that flag only after it
// has checked the camera and the working data, which is why neither is tested again here.
void aPlayState::debug_useOrbitalCamera()
{
    if (!m_flyCameraActive)
        return;
    level().removeCamera(*m_flyCamera);
    m_flyCameraActive = false;
}

// Ignored while the fly camera is already active, so repeating the command does not push it twice.
// The working data must exist because level() dereferences it.
void aPlayState::debug_useFlyCamera()
{
    if (m_flyCameraActive || !m_flyCamera || !m_workingData)
        return;
    // A reference, so the writes below change the fly camera itself.
    kCameraParams& params = m_flyCamera->getBaseParams();
    ktArray<kVectorF3> focus;
    getWorldFocusPositions(focus);
    // The list can be empty; the camera then keeps its old position unless the level's camera
    // supplies one.
    if (focus.getCount() > 0)
        params.m_position = focus[0];
    // The first stack's camera wins over the player: the view starts where
    // the game's camera was.
    if (const kCamera* current = level().getCamera(0))
    {
        // Only the position and the near and far distances are taken over; the fly camera's other
        // parameters stay as they were.
        const kCameraParams& from = current->getBaseParams();
        params.m_position = from.m_position;
        params.m_near = from.m_near;
        params.m_far = from.m_far;
    }
    // Pushed after the copy, so that getCamera(0) above could not hand back the fly camera as its
    // own source.
    level().pushCamera(*m_flyCamera);
    m_flyCameraActive = true;
}

void aPlayState::debug_showHUD()
{
    m_hud.visibleSet(true);
}
void aPlayState::debug_hideHUD()
{
    m_hud.visibleSet(false);
}

// Makes the text once and leaves its content to updateDebugHUD. Without a GUI system the pointer
// stays null, so a later command tries again.
void aPlayState::debug_showPlayerCoordinates()
{
    if (m_playerCoordinatesText)
        return;
    kGuiSystem* gui = kGuiSystem::get();
    m_playerCoordinatesText = gui ? gui->createText() : nullptr;
    if (!m_playerCoordinatesText)
        return;
    m_playerCoordinatesText->m_x = APSPSD_COORDINATES_X * kGuiFont::cFontPixelScaleX;
    m_playerCoordinatesText->m_y = APSPSD_COORDINATES_Y * kGuiFont::cFontPixelScaleY;
    m_playerCoordinatesText->m_colour = kColour::WHITE;
    m_playerCoordinatesText->m_visible = true;
}

// The text goes back to the GUI system that made it. The pointer is cleared in any case, which
// stops updateDebugHUD and lets the show command make a new text.
void aPlayState::debug_hidePlayerCoordinates()
{
    if (!m_playerCoordinatesText)
        return;
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->destroyText(m_playerCoordinatesText);
    m_playerCoordinatesText = nullptr;
}

// Rebuilds the whole line on each call, and does nothing while the text is hidden. Missing players
// are skipped but keep their numbers: with players 0 and 2 present the line holds a "P1 Pos: "
// part and a "P3 Pos: " part, each ending in four spaces.
void aPlayState::updateDebugHUD()
{
    if (!m_playerCoordinatesText || !m_workingData)
        return;
    const kGameLevel& game = level();
    kString line;
    for (std::int32_t n = 0; n < game.getLogicalPlayerCount(); ++n)
    {
        const kGameObject* player = game.getLogicalPlayer(n);
        if (!player)
            continue;
        const kVectorF3 at = player->getPosition();
        line += "P";
        line += kStringConverter::toString<std::int32_t>(n + 1);
        line += " Pos: ";
        line += kStringConverter::toString<float>(at.x);
        line += " ";
        line += kStringConverter::toString<float>(at.y);
        line += " ";
        line += kStringConverter::toString<float>(at.z);
        line += "    ";
    }
    // With no players the line is empty, which wipes the previous coordinates.
    m_playerCoordinatesText->m_text = line;
    m_playerCoordinatesText->update();
}

// Acts on the music manager's ambient track alone.
void aPlayState::debug_enableSoundEffects()
{
    m_musicManager.startAmbientTrack();
}
void aPlayState::debug_disableSoundEffects()
{
    m_musicManager.stopAmbientTrack();
}
void aPlayState::debug_enableMusic()
{
    m_musicManager.startMusic();
}
void aPlayState::debug_disableMusic()
{
    m_musicManager.stopMusic();
}

// The flag is not enough by itself: render draws cube shadows only with default lighting and a
// single viewport.
void aPlayState::debug_showShadows()
{
    m_shadowsEnabled = true;
}

// Shadows already made are cleared here, because once the flag is down render no longer updates
// the light component.
void aPlayState::debug_hideShadows()
{
    if (m_workingData)
        if (kLightComponent* lights = static_cast<kLightComponent*>(level().getLightComponent()))
            lights->clearAllShadows();
    m_shadowsEnabled = false;
}

// Has no visible effect under the Wii lighting mode, where render leaves bloom out.
void aPlayState::debug_showBloom()
{
    m_bloomEnabled = true;
}
void aPlayState::debug_hideBloom()
{
    m_bloomEnabled = false;
}
// Shows only while occlusion culling is on: both switches give the level pass flags 0x1 and 0x2,
// but with culling off render sets neither.
void aPlayState::debug_showOcclusionGeometry()
{
    m_showOcclusionGeometry = true;
}
void aPlayState::debug_hideOcclusionGeometry()
{
    m_showOcclusionGeometry = false;
}
void aPlayState::debug_turnOnOcclusionCulling()
{
    m_occlusionCulling = true;
}
void aPlayState::debug_turnOffOcclusionCulling()
{
    m_occlusionCulling = false;
}

// The mode is kept even without a level or light component, since render picks its flags from
// m_lightingMode; the component is told as well so that the two agree.
void aPlayState::setLevelLightingMode(std::int32_t mode)
{
    m_lightingMode = mode;
    if (m_workingData)
        if (kLightComponent* lights = static_cast<kLightComponent*>(level().getLightComponent()))
            lights->setLightingMode(static_cast<kLightComponent::keLightingMode>(mode));
}

// Turns off bloom and cube shadows in render. With culling on and occlusion geometry hidden, the
// level flags are 0x10 + 0x1 = 0x11.
void aPlayState::debug_turnOnWiiEmulation()
{
    setLevelLightingMode(kLightComponent::LIGHTING_WII);
}
// Drops cube shadows but keeps bloom: with bloom and culling on, the level flags are 0x20 + 0x8 +
// 0x80 + 0x1 = 0xA9.
void aPlayState::debug_turnOnPS2Emulation()
{
    setLevelLightingMode(kLightComponent::LIGHTING_PS2);
}
// The one mode that allows cube shadows (0x4), given a single viewport and shadows enabled.
void aPlayState::debug_turnOnDefaultLighting()
{
    setLevelLightingMode(kLightComponent::LIGHTING_DEFAULT);
}

// Without a level or a camera in the first stack, the name formed earlier is kept.
void aPlayState::debug_takeCubeScreenshot()
{
    // Only the name is formed: a capture would need the renderer to read
    // the frame back, which it cannot.
    if (!m_workingData || !level().getCamera(0))
        return;
    char name[32];
    // Gives "CubeMapCapture001.dds": 21 characters and the terminator, within the 32 of the
    // buffer.
    std::snprintf(name, sizeof name, "CubeMapCapture%03d.dds", 1);
    m_cubeScreenshotName = name;
}
