// The play state's picture: per viewport the sky and the level, per
// viewport the HUD, then bloom, the GUI, the in-game menu and the prompts,
// and with the time left in the frame the faces of the shadow cube.
#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "game/GuiSystem/aGuiSystem_WorldLevel.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"

void aPlayState::render(const aGameEngine&)
{
    kGameLevel& game = level();
    kABCRenderer* renderer = kRenderer::get();
    const aViewportData& viewports = currentViewports();
    const std::int32_t count = viewports.getViewportCount();
    const bool cubeShadows =
        m_shadowsEnabled && m_lightingMode == kLightComponent::LIGHTING_DEFAULT && count == 1;
    const bool bloom = m_bloomEnabled && m_lightingMode != kLightComponent::LIGHTING_WII;
    // The light component is found by its type when the level loads.
    kLightComponent* lights = static_cast<kLightComponent*>(game.getLightComponent());

    if (cubeShadows)
    {
        kCameraParams params;
        if (game.getLevelCamera(params, 0) && lights)
            lights->update(params);
    }

    unsigned long shared = 0;
    if (bloom)
        shared |= RENDER_BLOOM;
    if (m_lightingMode == kLightComponent::LIGHTING_WII)
        shared |= RENDER_LIGHTING_WII;
    else if (m_lightingMode == kLightComponent::LIGHTING_PS2)
        shared |= RENDER_LIGHTING_PS2;
    unsigned long levelFlags = shared;
    if (m_occlusionCulling)
        levelFlags |= RENDER_OCCLUSION_CULLING;
    if (m_occlusionCulling && m_showOcclusionGeometry)
        levelFlags |= RENDER_OCCLUSION_GEOMETRY;
    if (cubeShadows)
        levelFlags |= RENDER_CUBE_SHADOWS;
    if (bloom)
        levelFlags |= RENDER_BLOOM_LEVEL;

    // One pass of a world's camera fitted to viewport v; false without the
    // camera.
    auto worldPass = [&](bool gotCamera, kCameraParams& params, std::int32_t v, unsigned long clear,
                         unsigned long flags, void (kGameLevel::*draw)()) {
        if (!gotCamera)
            return false;
        fitToViewport(viewports, v, params);
        if (renderer)
            renderer->startRender(params, clear, flags);
        // Deviation: until the level has been ticked once nothing has
        // placed the camera, and drawing it would show the level from the
        // engine camera as it was made (the world's origin at floor
        // height), as an act's intro state that does not tick the act
        // beneath it (the first story act's "Act Intro") did for its whole
        // second. The passes then only clear: the picture is black until
        // the act's own camera is there.
        if (!m_levelTicked)
        {
            if (renderer)
                renderer->endRender();
            return false;
        }
        (game.*draw)();
        // The world UI stands in the level: it is drawn with its camera.
        if (m_worldUi && draw == &kGameLevel::render)
            m_worldUi->render(kGameLevel::RENDER_MASK);
        if (renderer)
            renderer->endRender();
        return true;
    };
    for (std::int32_t v = 0; v < count; ++v)
    {
        kCameraParams sky;
        const bool drewSky = worldPass(game.getSkyCamera(sky, v), sky, v, CLEAR_SKY, shared, &kGameLevel::renderSky);
        kCameraParams view;
        if (worldPass(game.getLevelCamera(view, v), view, v, drewSky ? CLEAR_AFTER_SKY : CLEAR_SKY, levelFlags,
                      &kGameLevel::render))
            renderDebug(view);
    }

    const float aspect = kCameraSystem::getDefaultAspectRatio();
    for (std::int32_t v = 0; v < count; ++v)
    {
        kCameraParams params;
        m_hud.getDefaultCameraParam(params, v, aspect);
        aViewportUtility::getViewportData(viewports, v, params, params.m_viewport.getMinZ(),
                                          params.m_viewport.getMaxZ(), params.m_aspect, params.m_fieldOfView);
        m_hud.render(params, v, bloom);
    }

    if (bloom && renderer)
        renderer->renderBloomed(kBloomParams());

    if (kGuiSystem* gui = kGuiSystem::get())
    {
        if (renderer)
            renderer->startRender(gui->getCamera(), gui->getRenderClearFlags(), gui->getRenderFlags());
        gui->render();
        if (renderer)
            renderer->endRender();
    }
    if (m_ingameMenuActive)
        m_ingameMenu.render();
    // The prompts' panels go over the picture (its depth cleared); their
    // texts are GUI texts, drawn again over the panels. Deviation: only the
    // prompt's own are drawn again, as over the in-game menu's panel: the
    // GUI pass above drew the rest, which stay dimmed under the panel
    // instead of crossing the prompt's lines.
    constexpr unsigned long PROMPT_CLEAR_DEPTH = 2;
    if (m_controllerPromptShowing)
        m_controllerPrompt.render(PROMPT_CLEAR_DEPTH, true);
    if (m_quitPromptShowing)
        m_quitPrompt.render(PROMPT_CLEAR_DEPTH, true);

    if (cubeShadows && lights)
        while (!kTimer::isFrameUp() && lights->updateNextFace())
        {
        }
}

void aPlayState::renderDebug(const kCameraParams& view)
{
    if (kABCRenderer* renderer = kRenderer::get())
        renderer->renderDebug(view);
}
