/*
 * Carries a level from loading to teardown. After initialise and the registration of its systems,
 * startLoad queues the load steps and repeated updateLoad calls run them one at a time, each step
 * relying on what earlier ones left behind. startPrime and updatePrime then prepare the worlds,
 * and tick advances worlds, scripts, bodies, collisions and objects in a fixed order. Cameras sit
 * on one stack per player, and each shake remembers the cameras it was put on, so that it can be
 * taken off them before it is deleted.
 */
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"

#include <algorithm>
#include <cstdio>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/CameraSystem/kCameraSystem_ShakeEffect.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
// path with its extension replaced.
kTokenPath withExtension(const kTokenPath& path, const char* extension)
{
    kTokenPath copy(path);
    copy.setExtension(extension);
    return copy;
}

} // namespace

kGameLevel::kGameLevel()
{
    if (const kABCRenderer* renderer = kRenderer::get())
    {
        m_dynamicShadows = renderer->supportsShadows();
        m_projectedShadows = renderer->supportsProjectedShadows();
    }
}

kGameLevel::~kGameLevel()
{
    // Teardown runs from users to what they use: systems are told while the objects and worlds
    // still exist, objects go before the worlds, and the queries let go of the level world before
    // it is released.
    m_sequences.abandon();
    for (kiGameLevelSystem* system : m_levelSystems)
        system->onLevelDeregister(*this);
    m_objectManager.clear();
    m_queries.detachWorld();
    if (kWorldSystem* worlds = kWorldSystem::get())
    {
        if (m_levelWorld)
            worlds->releaseWorld(*m_levelWorld);
        if (m_skyWorld)
            worlds->releaseWorld(*m_skyWorld);
    }
    m_levelWorld = nullptr;
    m_skyWorld = nullptr;
    // Banks are unloaded from the last one loaded to the first.
    if (kSoundSystem* sound = kSoundSystem::get())
        for (std::int32_t i = m_soundBanks.getCount() - 1; i >= 0; --i)
        {
            sound->unloadWaveBank(withExtension(m_soundBanks[i], "XWB"));
            sound->unloadSoundBank(withExtension(m_soundBanks[i], "XSB"));
        }
    // A camera may outlive the level: it must not keep a deleted effect.
    for (tShake& entry : m_shakes)
    {
        for (kCamera* camera : entry.cameras)
            camera->removeCameraEffect(entry.shake);
        delete entry.shake;
    }
    m_shakes.clear();
    for (kCameraStack* stack : m_cameraStacks)
        delete stack;
    m_cameraStacks.clear();
    // A load that stopped before the object manager took the records.
    delete m_recordManager;
    m_recordManager = nullptr;
}

bool kGameLevel::initialise(kInventory* inventory, kiDDFOwner& ddfOwner, std::int32_t playerCount,
                            bool networkMode)
{
    m_inventory = inventory;
    m_ddfOwner = &ddfOwner;
    m_playerCount = playerCount;
    m_networkMode = networkMode;
    m_physics = !networkMode;
    m_conservativeForNetwork = networkMode;
    // A network game gets two stacks whatever the player count.
    const std::int32_t stacks = networkMode ? 2 : playerCount;
    for (std::int32_t i = 0; i < stacks; ++i)
    {
        kCameraStack* stack = new (getHeap()) kCameraStack();
        if (!stack || !m_cameraStacks.add(stack))
        {
            // stack is null here if the allocation itself failed, and deleting null does nothing.
            // Stacks added earlier stay in the array for the destructor to delete.
            delete stack;
            return false;
        }
    }
    return true;
}

void kGameLevel::registerGameLevelSystem(kiGameLevelSystem& system)
{
    m_objectManager.registerGameObjectSystem(system);
    // The pointer is kept and called again from the destructor, so a system has to outlive the
    // level. One registered after the initialiseSystems step gets no onLevelRegister call.
    m_levelSystems.add(&system);
}

void kGameLevel::startLoad(const kTokenPath& levelPath, const ktArray<kToken>& additionalArchetypes,
                           const kTokenPath& skyWorldPath, const ktArray<kTokenPath>& soundBanks)
{
    m_levelPath = levelPath;
    m_levelFileName = levelPath.asString('\\');
    m_additionalArchetypes = additionalArchetypes;
    m_skyWorldPath = skyWorldPath;
    m_soundBanks = soundBanks;
    m_currentStep = 0;
    m_loadSteps.clear();
    // The order matters. The paks must be started before they are waited for, and they stay loaded
    // until the last step. loadLevelRecord supplies the world that initialiseSystems demands and
    // the records that initialiseGameObjectManager hands over, and additional archetypes go
    // through a manager that is already initialised.
    const tLoadStep steps[] = {
        &kGameLevel::loadSounds,
        &kGameLevel::startPakLoads,
        &kGameLevel::waitForPakLoads,
        &kGameLevel::loadLevelRecord,
        &kGameLevel::loadSkyWorld,
        &kGameLevel::initialiseSystems,
        &kGameLevel::initialiseGameObjectManager,
        &kGameLevel::loadAdditionalArchetypes,
        &kGameLevel::unloadPaks,
    };
    for (tLoadStep step : steps)
        m_loadSteps.add(step);
}

bool kGameLevel::updateLoad(keResult& result, float& progress)
{
    kRendererSuspendBlock suspend;
    const std::int32_t count = m_loadSteps.getCount();
    // This also catches an empty step list, for which the division below would be zero by zero.
    // result is left as the caller had it.
    if (m_currentStep >= count)
    {
        progress = 1.0f;
        return true;
    }
    result = K_RESULT_SUCCEEDED;
    kString error;
    // One step runs per call. A step that returns false is not finished and runs again on the next
    // call.
    const bool complete = (this->*m_loadSteps[m_currentStep])(result, error);
    // Whatever a step reports must reach the log, or a level that loads
    // "with problems" leaves no trace of which.
    if (!error.isEmpty())
    {
        pl::logLine(pl::LogLevel::Error, "GameLevelSystem", "Level %s, load step %d: %s\n",
                    m_levelPath.asString('\\').c_str(), m_currentStep + 1, error.c_str());
        m_lastError = error;
    }
    // True means that loading is over, not that it worked, so the caller has to look at result.
    // progress is not written on this path.
    if (result == K_RESULT_FAILED)
        return true;
    if (complete)
        ++m_currentStep;
    // With nine steps, finishing the third gives 3 / 9, about 0.33. The call that completes the
    // ninth step already returns true.
    progress = static_cast<float>(m_currentStep) / static_cast<float>(count);
    return m_currentStep == count;
}

bool kGameLevel::isBinary(const kTokenPath& path)
{
    // A path without an extension counts as text.
    if (!path.hasExtension())
        return false;
    const kToken& extension = path.getExtension();
    return extension == kToken("TBR") || extension == kToken("TBW");
}

bool kGameLevel::generateProceduralLevel(kGameLevelRecord&, keResult& result, kString& error)
{
    error = "No level generator is built in.";
    result = K_RESULT_FAILED;
    // Complete but failed: loadLevelRecord then takes nothing from the record, and updateLoad
    // stops the load.
    return true;
}

bool kGameLevel::loadSounds(keResult& result, kString&)
{
    // The step succeeds without a sound system too, so a level can load silently. Each path names
    // two files that differ only in extension.
    if (kSoundSystem* sound = kSoundSystem::get())
        for (const kTokenPath& bank : m_soundBanks)
        {
            sound->loadWaveBank(withExtension(bank, "XWB"));
            sound->loadSoundBank(withExtension(bank, "XSB"));
        }
    result = K_RESULT_SUCCEEDED;
    return true;
}

bool kGameLevel::startPakLoads(keResult& result, kString& error)
{
    result = K_RESULT_SUCCEEDED;
    // A negative answer means every pak started. Otherwise it is the index of the one that did
    // not, which the message counts from 1, so index 0 reads as pak 1.
    const std::int32_t failed = kTextPakOwners::startLoads(m_pakOwners);
    if (failed >= 0)
    {
        result = K_RESULT_FAILED;
        error.printf("Text pak %d could not start loading", failed + 1);
    }
    return true;
}

bool kGameLevel::waitForPakLoads(keResult& result, kString&)
{
    if (!kTextPakOwners::allLoaded(m_pakOwners))
    {
        // Waiting is not a failure: updateLoad stays on this step and asks again at its next call.
        result = K_RESULT_WAITING;
        return false;
    }
    result = K_RESULT_SUCCEEDED;
    return true;
}

bool kGameLevel::loadLevelRecord(keResult& result, kString& error)
{
    // The record is only a carrier. Its world and record manager are taken out below, before it is
    // deleted.
    kGameLevelRecord* record = new (getHeap()) kGameLevelRecord();
    if (!record)
    {
        error = "Out of memory reading the level";
        result = K_RESULT_FAILED;
        return true;
    }
    bool complete = true;
    if (m_levelPath == kTokenPath(PROCEDURAL_LEVEL))
        complete = generateProceduralLevel(*record, result, error);
    else
        result = static_cast<keResult>(record->load(m_levelPath, isBinary(m_levelPath), m_ddfOwner, error));
    // A load with problems still counts here; only a failed or unfinished one leaves the level
    // without world and records.
    if (complete && result != K_RESULT_FAILED)
    {
        // From here on the level answers for both: the destructor releases the world, and also
        // deletes the records if the load stops before the object manager takes them. A null world
        // is let through here and turned down in initialiseSystems.
        m_levelWorld = record->yieldWorld();
        m_recordManager = record->yieldRecordManager();
        if (m_levelWorld && m_replicator)
            m_levelWorld->addReplicator(*m_replicator);
        if (m_levelWorld)
            m_lightComponent = findWorldComponent<kLightComponent>(*m_levelWorld);
    }
    delete record;
    return complete;
}

bool kGameLevel::loadSkyWorld(keResult& result, kString& error)
{
    result = K_RESULT_SUCCEEDED;
    // An empty path means the level wants no sky, which is a success.
    if (m_skyWorldPath.isEmpty())
        return true;
    kWorldSystem* worlds = kWorldSystem::get();
    m_skyWorld = worlds ? worlds->loadWorld(m_skyWorldPath, isBinary(m_skyWorldPath)) : nullptr;
    if (m_skyWorld)
        m_skyFarPlane = m_skyWorld->getRecommendedFarPlane();
    else
    {
        error = "Failed to load sky world ";
        error.add(m_skyWorldPath.asString('\\').c_str());
        // A missing sky does not stop the load. The level goes on without one, and getSkyCamera
        // then returns false.
        result = K_RESULT_SUCCEEDED_WITH_PROBLEMS;
    }
    return true;
}

bool kGameLevel::initialiseSystems(keResult& result, kString& error)
{
    if (!m_levelWorld)
    {
        // Nothing to move bodies or run queries in.
        error = "The level has no world";
        result = K_RESULT_FAILED;
        return true;
    }
    m_dynamics.initialise(*m_levelWorld);
    m_dynamics.setWallMask(kObjectMask::getMaskFromToken(kToken("Wall")));
    m_dynamics.setMovingSolidMask(kObjectMask::getMaskFromToken(kToken("MovingSolid")));
    m_dynamics.setFloorMask(kObjectMask::getMaskFromToken(kToken("Floor")));
    m_queries.initialise(*m_levelWorld);
    // Systems are told last, so that bodies, masks and queries are ready when onLevelRegister
    // runs.
    for (kiGameLevelSystem* system : m_levelSystems)
        system->onLevelRegister(*this);
    result = K_RESULT_SUCCEEDED;
    return true;
}

bool kGameLevel::initialiseGameObjectManager(keResult& result, kString& error)
{
    // The manager takes the records over, whatever its answer.
    kRecordManager* records = m_recordManager;
    // Cleared before the call, so that the destructor cannot delete records the manager already
    // owns.
    m_recordManager = nullptr;
    result = m_objectManager.initialise(records, *this, error);
    return true;
}

bool kGameLevel::loadAdditionalArchetypes(keResult& result, kString& error)
{
    // One bad archetype does not end the step: the rest are still tried, each reason goes to the
    // log, and the names are gathered for a single error.
    ktArray<kToken> failed;
    for (const kToken& name : m_additionalArchetypes)
        if (!m_objectManager.loadArchetype(name))
        {
            failed.add(name);
            pl::logLine(pl::LogLevel::Warning, "GameLevelSystem", "Archetype %s: %s\n", name.str(),
                        m_objectManager.getLoadArchetypeError().c_str());
        }
    result = K_RESULT_SUCCEEDED;
    if (failed.getCount() > 0)
    {
        error = "Error loading the following procedurally requested game object archetypes: ";
        for (const kToken& name : failed)
        {
            error.add(name.str());
            error.add(" ");
        }
        result = K_RESULT_SUCCEEDED_WITH_PROBLEMS;
    }
    return true;
}

bool kGameLevel::unloadPaks(keResult&, kString&)
{
    // result needs no value here, because updateLoad set it to succeeded before calling the step.
    kTextPakOwners::unloadAll(m_pakOwners);
    return true;
}

void kGameLevel::startPrime()
{
    if (!m_levelWorld)
        return;
    // Seats without a living object are skipped, so there may be fewer positions than players.
    ktArray<kVectorF3> positions;
    for (std::int32_t i = 0; i < getLogicalPlayerCount(); ++i)
        if (const kGameObject* player = getLogicalPlayer(i))
            positions.add(player->getPosition());
    m_objectManager.prime(positions);
    updatePebblePositions(positions);
    m_levelWorld->startPrime();
    if (m_skyWorld)
        m_skyWorld->startPrime();
}

bool kGameLevel::updatePrime(float, float& progress)
{
    // A world that is absent or not priming counts as finished. With no sky world and the level at
    // 0.4, progress is 0.5 * (0.4 + 1) = 0.7.
    float levelProgress = 1.0f;
    float skyProgress = 1.0f;
    bool levelDone = true;
    bool skyDone = true;
    if (m_levelWorld && m_levelWorld->isPriming())
        levelDone = m_levelWorld->updatePrime(levelProgress);
    if (m_skyWorld && m_skyWorld->isPriming())
        skyDone = m_skyWorld->updatePrime(skyProgress);
    progress = 0.5f * (levelProgress + skyProgress);
    return levelDone && skyDone;
}

void kGameLevel::tick(float seconds, const ktArray<kVectorF3>& focusPositions)
{
    if (!m_levelWorld)
        return;
    updatePebblePositions(focusPositions);
    m_levelWorld->tick(seconds);
    if (m_skyWorld)
        m_skyWorld->tick(seconds);
    m_queries.tick(seconds);
    processScriptedSequences();
    // applyGravity only works out the impulse. The owner receives it here, ahead of the position
    // updates below.
    m_dynamics.forEachBody(
        [seconds](kDynamicsBody& body)
        {
            kVectorF3 impulse;
            if (body.applyGravity(seconds, impulse) && body.getOwner())
                body.getOwner()->addImpulse(impulse);
        });
    kCollisionComponent* collision = findWorldComponent<kCollisionComponent>(*m_levelWorld);
    // Positions are updated and flushed before each collision run. The second pass lets position
    // changes caused by the first one's collisions be flushed and collided within the same tick.
    for (int pass = 0; pass < 2; ++pass)
    {
        m_objectManager.updatePositions();
        m_levelWorld->flushSceneDatabase();
        if (collision)
        {
            collision->beginCollide();
            collision->collideWorld();
            collision->endCollide();
        }
    }
    // Objects update after both passes, so they work with this tick's positions and collisions.
    m_objectManager.update(seconds, focusPositions, m_levelWorld);
    processCameraEffects();
}

void kGameLevel::updatePebblePositions(const ktArray<kVectorF3>& positions)
{
    if (!m_levelWorld)
        return;
    // The smaller of the two counts is used: three positions in a world with two viewers set two
    // viewers and two listeners, and the third position is ignored.
    std::int32_t n = positions.getCount();
    if (m_levelWorld->getViewerCount() < n)
        n = m_levelWorld->getViewerCount();
    kSoundSystem* sound = kSoundSystem::get();
    if (sound)
        sound->setListenerCount(static_cast<std::uint32_t>(n));
    // Every listener hears with player 0's orientation.
    kVectorF3 forward(1.0f, 0.0f, 0.0f);
    kVectorF3 up(0.0f, 0.0f, 1.0f);
    if (const kCamera* camera = getCamera(0))
    {
        forward = camera->getEffectiveParams().m_direction;
        up = camera->getEffectiveParams().m_up;
    }
    for (std::int32_t i = 0; i < n; ++i)
    {
        m_levelWorld->setViewerPosition(i, positions[i]);
        if (sound)
            sound->setListener(static_cast<std::uint32_t>(i), positions[i], forward, up);
    }
}

void kGameLevel::processScriptedSequences()
{
    m_sequences.process(m_objectManager);
}

void kGameLevel::enqueueCameraShake(float lifetime, float strength)
{
    kShakeEffect* shake = new (getHeap()) kShakeEffect();
    if (!shake)
        return;
    shake->resetTime();
    shake->setLifeTime(lifetime);
    shake->setStrength(strength);
    // All the cameras share one effect object. The entry lists the cameras that got it, because
    // the stacks may have changed by the time it ends.
    tShake entry{shake, {}};
    // Only the cameras on top at this moment shake; one pushed later does not join in.
    for (kCameraStack* stack : m_cameraStacks)
        if (kCamera* camera = stack->getCamera())
        {
            camera->addCameraEffect(shake, kCamera::NEXT_PRIORITY);
            entry.cameras.add(camera);
        }
    // If the entry cannot be stored, nothing would ever end the shake, so it is taken off the
    // cameras again before it is deleted.
    if (!m_shakes.add(entry))
    {
        for (kCamera* camera : entry.cameras)
            camera->removeCameraEffect(shake);
        delete shake;
    }
}

void kGameLevel::processCameraEffects()
{
    for (tShake* entry = m_shakes.begin(); entry != m_shakes.end(); ++entry)
        if (entry->shake->isFinished())
        {
            // The effect comes off its cameras first, since they hold a pointer to it.
            for (kCamera* camera : entry->cameras)
                camera->removeCameraEffect(entry->shake);
            delete entry->shake;
            entry = m_shakes.remove(entry);
        }
}

void kGameLevel::removeShakesFrom(kCamera& camera)
{
    // Only the link to this camera is cut. The shake itself stays in the list and runs on for its
    // other cameras until it finishes.
    for (tShake& entry : m_shakes)
        if (entry.cameras.exists(&camera))
        {
            camera.removeCameraEffect(entry.shake);
            entry.cameras.del(&camera);
        }
}

void kGameLevel::pushCamera(kCamera& camera)
{
    for (kCameraStack* stack : m_cameraStacks)
        stack->pushCamera(camera);
}

void kGameLevel::removeCamera(kCamera& camera)
{
    for (kCameraStack* stack : m_cameraStacks)
        stack->removeCamera(camera);
    // Whoever pushed the camera owns it and may destroy it after this call, so no shake entry may
    // still point at it.
    removeShakesFrom(camera);
}

void kGameLevel::pushCamera(kCamera& camera, std::int32_t player)
{
    // A player number without a stack is ignored.
    if (player >= 0 && player < m_cameraStacks.getCount())
        m_cameraStacks[player]->pushCamera(camera);
}

void kGameLevel::removeCamera(kCamera& camera, std::int32_t player)
{
    if (player < 0 || player >= m_cameraStacks.getCount())
        return;
    m_cameraStacks[player]->removeCamera(camera);
    removeShakesFrom(camera);
}

kCamera* kGameLevel::getCamera(std::int32_t player) const
{
    // Null covers both a player without a stack and a stack with no cameras.
    if (player < 0 || player >= m_cameraStacks.getCount())
        return nullptr;
    return m_cameraStacks[player]->getCamera();
}

bool kGameLevel::getLevelCamera(kCameraParams& out, std::int32_t player) const
{
    const kCamera* camera = getCamera(player);
    // On false, out keeps what the caller had in it.
    if (!camera)
        return false;
    out = camera->getEffectiveParams();
    return true;
}

bool kGameLevel::getSkyCamera(kCameraParams& out, std::int32_t player) const
{
    const kCamera* camera = getCamera(player);
    if (!camera || !m_skyWorld)
        return false;
    out = camera->getEffectiveParams();
    // The sky is seen from its own origin with the player's view direction, so it turns with the
    // camera but does not shift as the player moves. The far plane is the one the sky world
    // recommended when it loaded.
    out.m_position = kVectorF3();
    out.m_far = m_skyFarPlane;
    return true;
}

void kGameLevel::render()
{
    if (m_levelWorld)
        m_levelWorld->render(RENDER_MASK);
}

void kGameLevel::renderSky()
{
    if (m_skyWorld)
        m_skyWorld->render(RENDER_MASK);
}

void kGameLevel::broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const
{
    for (kiMessageHandler* listener : m_levelEventListeners)
        listener->processMessage(name, args);
}

void kGameLevel::recordGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b)
{
    for (kiGameplayEventListener* listener : m_gameplayListeners)
        listener->receiveGameplayEvent(event, a, b);
}

kGameObject* kGameLevel::getLogicalPlayer(std::int32_t i) const
{
    // A seat can be within the player count and still have no object registered. Null also comes
    // back when the registered object is gone.
    if (i < 0 || i >= getLogicalPlayerCount() || i >= m_playerObjects.getCount())
        return nullptr;
    return m_playerObjects[i].get();
}

void kGameLevel::deregisterPlayerObject(kGameObject& object)
{
    // Every occurrence goes (the handle made now equals them, even from an
    // object being torn down), and with them any whose object went without
    // deregistering.
    const kGameObjectHandle handle(&object);
    // Going backwards keeps the indices still to be visited valid, since a removal shifts only
    // later entries. From A, B, A, removing A takes index 2 and then index 0 and leaves B.
    for (std::int32_t i = m_playerObjects.getCount() - 1; i >= 0; --i)
        if (m_playerObjects[i] == handle || !m_playerObjects[i].get())
            m_playerObjects.remove(m_playerObjects.begin() + i);
}

const kGameObjectHandle* kGameLevel::getLogicalPlayerArray(std::int32_t& seats) const
{
    // Two logical players with one registered object give one seat. A handle within that range may
    // still answer null, and the returned pointer leads into the level's own array, so it should
    // not be kept across a registration or removal.
    seats = std::min(getLogicalPlayerCount(), m_playerObjects.getCount());
    return m_playerObjects.begin();
}

kGameObject* kGameLevel::getActualPlayerObject(std::int32_t i) const
{
    // Limited only by the registered objects, so unlike getLogicalPlayer it also reaches those
    // beyond the logical player count.
    if (i < 0 || i >= m_playerObjects.getCount())
        return nullptr;
    return m_playerObjects[i].get();
}

std::int32_t kGameLevel::getLogicalPlayerNumberFromGameObject(const kGameObject& object) const
{
    // The const_cast serves only to build a handle to compare with.
    const std::int32_t i = m_playerObjects.indexOf(kGameObjectHandle(const_cast<kGameObject*>(&object)));
    // An object that is registered but beyond the logical players gets -1, as an unknown one does:
    // with one logical player, index 1 gives -1.
    return i >= 0 && i < getLogicalPlayerCount() ? i : -1;
}
