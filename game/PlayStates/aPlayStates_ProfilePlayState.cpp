/*
 * Measures what a level costs to draw, cell by cell, as a state machine spread over three calls
 * per frame. tick fetches a cell from m_profile, moves the players there and primes the level;
 * render turns a primed cell into a measured one and draws it; finalise must follow render, as it
 * gathers that frame's figures and steps through positions and view directions. After a cell's
 * last direction the next tick asks for another cell, and with none left the state is finished and
 * waits for the user. m_positions, m_positionIndex and m_viewDirection carry the current place
 * between the calls.
 */
#include "game/PlayStates/aPlayStates_ProfilePlayState.h"

#include <cstdio>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Statistician.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/GuiSystem/kGuiSystem_Font.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/Math/kMath.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(aProfilePlayState, aPlayState)

namespace
{
// The status text's distance from the screen's top-left corner, pixels.
constexpr float APSPPS_TEXT_POSITION = 30.0f;
constexpr double APSPPS_MEGABYTE = 1024.0 * 1024.0;
// Every pass clears as the play state's first pass does; the level pass
// also takes the shadow cube.
constexpr unsigned long APSPPS_CLEAR = aPlayState::CLEAR_SKY;
constexpr unsigned long APSPPS_SKY_FLAGS = aPlayState::RENDER_BLOOM;
constexpr unsigned long APSPPS_LEVEL_FLAGS = aPlayState::RENDER_CUBE_SHADOWS | aPlayState::RENDER_BLOOM;

std::uint64_t APSPPS_heapBytes()
{
    // A missing heap or a negative count gives 0, since a negative number cast to unsigned would
    // become a huge one.
    const kABCHeap* heap = kMemorySystem::get().getDefaultHeap();
    const std::int32_t bytes = heap ? heap->getAllocationBytes() : 0;
    return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
}

// Camera parameters moved to position and turned along direction.
void APSPPS_aim(kCameraParams& params, const kVectorF3& position, std::int32_t direction)
{
    kVectorF3 forward;
    kVectorF3 up;
    aLevelProfileData::getViewVectors(direction, forward, up);
    params.m_position = position;
    params.setViewDirection(forward, up);
}
} // namespace

// Undoes initialise: frame timing is a switch on the shared statistician, and the text was created
// by the GUI system, which has to destroy it.
aProfilePlayState::~aProfilePlayState()
{
    if (kStatistician* statistics = kStatistician::get())
        statistics->setFrameTiming(false);
    if (m_statusText)
        if (kGuiSystem* gui = kGuiSystem::get())
            gui->destroyText(m_statusText);
    m_statusText = nullptr;
    tearDown();
}

bool aProfilePlayState::initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine& engine,
                                   aiActHandler& actHandler)
{
    if (!aPlayState::initialise(levelData, options, engine, actHandler))
        return false;
    if (!aLevelProfileData::makeOutputPath(options.getLevelOptions().m_name, m_outputPath))
        pl::logLine(pl::LogLevel::Warning, "PlayStates",
                    "aProfilePlayState: level \"%s\" gives no results file name\n",
                    options.getLevelOptions().m_name.str());
    // The frames are timed for the results only while profiling.
    if (kStatistician* statistics = kStatistician::get())
        statistics->setFrameTiming(true);
    if (kGuiSystem* gui = kGuiSystem::get())
        m_statusText = gui->createText();
    if (m_statusText)
    {
        m_statusText->m_x = APSPPS_TEXT_POSITION * kGuiFont::cFontPixelScaleX;
        m_statusText->m_y = APSPPS_TEXT_POSITION * kGuiFont::cFontPixelScaleY;
        m_statusText->m_colour = kColour::WHITE;
        m_statusText->m_visible = true;
    }
    return true;
}

void aProfilePlayState::startProfile()
{
    kGameLevel& game = level();
    ktArray<kVectorF3> centres;
    ktArray<float> radii;
    kCollisionComponent* collision = nullptr;
    if (kWorld* world = game.getWorld())
    {
        collision = findWorldComponent<kCollisionComponent>(*world);
        ktArray<kInstance*> instances;
        world->getInstances(instances);
        for (const kInstance* instance : instances)
        {
            // Only instances with the collision property are handed to the profile, each as a
            // sphere with its scaled radius: 2 at scale 3 counts as 6.
            if (!(instance->getPropertyMask() & kInstance::PROPERTY_COLLISION))
                continue;
            centres.add(instance->getTransform().getTranslate());
            radii.add(instance->getRadius() * instance->getTransform().getScale());
        }
    }
    const kMask mask =
        kObjectMask::getMaskFromToken(kToken("Wall")) + kObjectMask::getMaskFromToken(kToken("Floor"));
    // These defaults serve when the level has no camera 0; the angle is three quarters of 90
    // degrees, 67.5.
    float fieldOfView = 0.75f * kMath::K_HALF_PI;
    float farDistance = 100.0f;
    if (const kCamera* camera = game.getCamera(0))
    {
        fieldOfView = camera->getBaseParams().m_fieldOfView;
        farDistance = camera->getBaseParams().m_far;
    }
    if (collision)
        m_profile.initialise(m_gridSize, centres, radii, m_outputPath, fieldOfView, farDistance, *collision,
                             mask);
    else
    {
        // Without collision nothing can be stood on: no cell, the header alone.
        kWorld scratch;
        kCollisionComponent none(scratch);
        m_profile.initialise(m_gridSize, ktArray<kVectorF3>(), ktArray<float>(), m_outputPath, fieldOfView,
                             farDistance, none, mask);
        // Asked for here while scratch and none still exist, as they end with this block. nextCell
        // tests isFinished before it asks for a cell again.
        kVectorF3 unused[aLevelProfileData::MAX_FLOORS];
        std::uint32_t count = 0;
        m_profile.getNextCell(unused, count);
    }
    m_state = STATE_BETWEEN_CELLS;
}

// Ends the run when the profile is finished, gives no cell or gives one without positions.
// Otherwise the cell is primed once, around its first position, and its other positions are
// measured without priming again.
void aProfilePlayState::nextCell()
{
    m_positionCount = 0;
    m_positionIndex = 0;
    if (m_profile.isFinished() || !m_profile.getNextCell(m_positions, m_positionCount) ||
        m_positionCount == 0)
    {
        m_state = STATE_FINISHED;
        return;
    }
    kGameLevel& game = level();
    for (std::int32_t p = 0; p < 2; ++p)
        if (kGameObject* player = game.getLogicalPlayer(p))
            player->setPosition(m_positions[0]);
    ktArray<kVectorF3> focus;
    focus.add(m_positions[0]);
    // A tick of no length gives the level its new focus before priming starts.
    game.tick(0.0f, focus);
    game.startPrime();
    m_primingTime = 0.0f;
    m_state = STATE_PRIMING;
}

// Runs each tick until updatePrime reports the end. The tick that starts a cell calls it too, so
// m_primingTime includes that tick's seconds.
void aProfilePlayState::updatePriming(float seconds)
{
    m_primingTime += seconds;
    float progress = 0.0f;
    if (!level().updatePrime(seconds, progress))
        return;
    // The flush and the shadow refresh come before the heap is read, so their effect on memory is
    // in the figure.
    if (kAssetSystem* assets = kAssetSystem::get())
        assets->flush();
    refreshShadows();
    const std::uint64_t used = APSPPS_heapBytes();
    const std::uint64_t own = m_profile.getMemoryUsage();
    // The profile's own memory is taken out: 300 MB in use with 20 MB of its own reports 280. If
    // its own share is the larger, 0 is reported instead of a wrapped unsigned value.
    m_profile.reportCellResults(m_primingTime, used > own ? used - own : 0);
    m_state = STATE_PRIMED;
}

void aProfilePlayState::refreshShadows()
{
    const kABCRenderer* renderer = kRenderer::get();
    auto* lights = static_cast<kLightComponent*>(level().getLightComponent());
    if (!renderer || !lights || !(renderer->supportsShadows() || renderer->supportsProjectedShadows()))
        return;
    lights->redistributeShadows();
    kCameraParams params;
    if (!level().getLevelCamera(params, 0))
        return;
    // Looks in each direction that will be measured and updates shadow faces until none is left,
    // so this backlog is worked off before the measured frames.
    for (std::int32_t direction = VIEW_POSITIVE_X; direction <= VIEW_NEGATIVE_Y; ++direction)
    {
        APSPPS_aim(params, m_positions[m_positionIndex], direction);
        lights->update(params);
        while (lights->updateNextFace())
        {
        }
    }
}

void aProfilePlayState::tick(float seconds, aGameEngine& engine)
{
    m_totalTime += seconds;
    // The tests are separate and in this order, so a single tick can start the profile, fetch a
    // cell and begin or even finish its priming.
    if (m_state == STATE_LOADED)
        startProfile();
    if (m_state == STATE_BETWEEN_CELLS)
        nextCell();
    if (m_state == STATE_PRIMING)
        updatePriming(seconds);
    ktArray<kVectorF3> focus;
    focus.add(m_positions[m_positionIndex]);
    level().tick(seconds, focus);
    updateStatusText();
    aControllerComponent& controller = getWorkingData()->m_controllerComponent;
    controller.tick(seconds);
    if (m_state != STATE_FINISHED)
        return;
    // m_asked lets endAct run once, while updateLevelComplete goes on being called on each
    // finished tick.
    if (controller.isDebugMenuToggled() && !m_asked)
    {
        m_asked = true;
        // Nothing was played: the act is reported with empty data.
        endAct(aiActHandler::tActCompleteData());
    }
    updateLevelComplete(engine);
}

void aProfilePlayState::render(const aGameEngine&)
{
    kABCRenderer* renderer = kRenderer::get();
    if (m_state == STATE_PRIMED)
    {
        // A direction of -1 marks a warm-up frame. It is drawn towards VIEW_POSITIVE_X, and
        // finalise records nothing from it before starting the real count in that direction.
        m_viewDirection = -1;
        m_state = STATE_MEASURING;
    }
    if (m_state == STATE_MEASURING)
    {
        m_renderStart = kTimer::getCounter();
        const std::int32_t direction = m_viewDirection < 0 ? VIEW_POSITIVE_X : m_viewDirection;
        kGameLevel& game = level();
        kCameraParams sky;
        const bool haveSky = game.getSkyCamera(sky, 0);
        kCameraParams view;
        const bool haveView = game.getLevelCamera(view, 0);
        if (haveView)
        {
            APSPPS_aim(view, m_positions[m_positionIndex], direction);
            if (auto* lights = static_cast<kLightComponent*>(game.getLightComponent()))
                lights->update(view);
        }
        // The sky keeps its own position and only turns.
        auto pass = [renderer, &game](kCameraParams& params, unsigned long flags, void (kGameLevel::*draw)())
        {
            if (renderer)
                renderer->startRender(params, APSPPS_CLEAR, flags);
            (game.*draw)();
            if (renderer)
                renderer->endRender();
        };
        if (haveSky)
        {
            kVectorF3 forward;
            kVectorF3 up;
            aLevelProfileData::getViewVectors(direction, forward, up);
            sky.setViewDirection(forward, up);
            pass(sky, APSPPS_SKY_FLAGS, &kGameLevel::renderSky);
        }
        if (haveView)
            pass(view, APSPPS_LEVEL_FLAGS, &kGameLevel::render);
        if (renderer)
            renderer->renderBloomed(kBloomParams());
    }
    if (m_statusText && renderer)
    {
        // Drawn in every state, after the bloom. It falls between m_renderStart and the clock
        // reading in finalise, so a time taken that way includes it.
        renderer->startRender(kCameraParams(), APSPPS_CLEAR, 0);
        m_statusText->render();
        renderer->endRender();
    }
}

// Counts in three levels: frames at a position, positions in a direction, directions in a cell.
// The maxima build up over all positions of one direction and are reported and reset with it, so
// with 3 positions a direction takes 3 * FRAMES_PER_POSITION frames and gives one report.
void aProfilePlayState::finalise(const aGameEngine&)
{
    if (m_state != STATE_MEASURING)
        return;
    if (m_viewDirection < 0)
    {
        m_viewDirection = VIEW_POSITIVE_X;
        m_frameCounter = 0;
        m_positionIndex = 0;
        return;
    }
    // What the renderer drew in the frame just ended.
    const kStatistician* statistics = kStatistician::get();
    if (statistics)
    {
        const auto count = [statistics](const kToken& a, const kToken& b)
        {
            // Added in 64 bits so that two large counts do not overflow; a negative sum becomes 0
            // before the cast to unsigned.
            const std::int64_t sum = static_cast<std::int64_t>(statistics->getPerformanceStatCount(a)) +
                                     statistics->getPerformanceStatCount(b);
            return sum > 0 ? static_cast<std::uint64_t>(sum) : 0u;
        };
        const std::uint64_t vertices = count(kStatistician::NORMAL_VERTICES, kStatistician::SKINNED_VERTICES);
        const std::uint64_t triangles =
            count(kStatistician::NORMAL_TRIANGLES, kStatistician::SKINNED_TRIANGLES);
        const std::uint64_t objects = count(kStatistician::RENDERED_OBJECTS, kStatistician::BATCHED_OBJECTS);
        if (vertices > m_maxVertices)
            m_maxVertices = vertices;
        if (triangles > m_maxTriangles)
            m_maxTriangles = triangles;
        if (objects > m_maxObjects)
            m_maxObjects = objects;
    }
    // The counts above are taken from each frame, the time below only from the last frame at each
    // position.
    if (++m_frameCounter < FRAMES_PER_POSITION)
        return;
    m_frameCounter = 0;
    // Without frame timing, the clock since the start of render is used, which also takes in work
    // between render and this call.
    const double frame = statistics && statistics->isFrameTiming()
                             ? statistics->getFrameTimeWithoutSwap()
                             : kTimer::toTime(kTimer::getCounter() - m_renderStart);
    if (frame > m_maxFrameTime)
        m_maxFrameTime = frame;
    if (++m_positionIndex < m_positionCount)
        return;
    m_positionIndex = 0;
    m_profile.reportViewResults(static_cast<aeViewDirection>(m_viewDirection), m_maxVertices, m_maxTriangles,
                                m_maxObjects, m_maxFrameTime, 0, 0);
    m_maxVertices = m_maxTriangles = m_maxObjects = 0;
    m_maxFrameTime = 0.0;
    if (++m_viewDirection > VIEW_NEGATIVE_Y)
    {
        m_viewDirection = -1;
        m_state = STATE_BETWEEN_CELLS;
    }
}

// The profile's own memory is added back because the heap bytes subtracted include it: 512 MB in
// all, 300 in the heap and 10 of those its own gives 222. Doubles let the result go below zero
// instead of wrapping.
double aProfilePlayState::freeMegabytes() const
{
    const double total = static_cast<double>(kMemorySystem::get().getTotalOSMemory()) +
                         static_cast<double>(m_profile.getMemoryUsage()) -
                         static_cast<double>(APSPPS_heapBytes());
    return total / APSPPS_MEGABYTE;
}

kString aProfilePlayState::formatDuration(float seconds)
{
    // For 3725.5 s this gives 1 hour, the 125 s left over give 2 min, and rest is 3725.5 - 3720 =
    // 5.5, shown as "1 hour, 2 min, 5.50 sec". Only rest keeps the fraction, which whole has lost.
    const auto whole = static_cast<std::int32_t>(seconds);
    const std::int32_t hours = whole / 3600;
    const std::int32_t minutes = (whole % 3600) / 60;
    const double rest = static_cast<double>(seconds) - static_cast<double>(hours * 3600 + minutes * 60);
    char text[96];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%d hour, %d min, %.2f sec", hours, minutes, rest);
    else if (minutes > 0)
        std::snprintf(text, sizeof text, "%d min, %.0f sec", minutes, rest);
    else
        std::snprintf(text, sizeof text, "%.2f sec", rest);
    return kString(text);
}

void aProfilePlayState::updateStatusText()
{
    if (!m_statusText)
        return;
    char text[192];
    if (m_state == STATE_FINISHED)
        std::snprintf(text, sizeof text,
                      "Profile completed in %s. Please press Start+B to return to the main menu.",
                      formatDuration(m_totalTime).c_str());
    else
    {
        // The extremes change only while profiling runs; the finished text leaves them as they
        // were. Completion is a fraction, so 0.25 is shown as 25.00%.
        const float free = static_cast<float>(freeMegabytes());
        if (free < m_minFree)
            m_minFree = free;
        if (free > m_maxFree)
            m_maxFree = free;
        std::snprintf(
            text, sizeof text, "Profiling... [%.2f%% complete][%.2fMB available, %.2fMB min, %.2fMB max]",
            static_cast<double>(m_profile.getCompletionPercentage() * 100.0f), static_cast<double>(free),
            static_cast<double>(m_minFree), static_cast<double>(m_maxFree));
    }
    m_statusText->m_text = kString(text);
    m_statusText->update();
}
