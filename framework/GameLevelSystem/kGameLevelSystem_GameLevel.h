#pragma once
// kGameLevel: the loaded level of one play state. It owns the level's object
// manager, dynamics and query systems, the level world and an optional sky
// world, one camera stack per player and the running camera shakes. The
// play state initialises it, registers its text-pak owners, level systems
// and event listeners, then loads it in nine steps behind its load screen
// (startLoad, updateLoad each frame), primes its worlds (startPrime,
// updatePrime each frame), and then ticks and draws it every frame.
// Limitations:
// [ ] a procedural level generator: generateProceduralLevel fails step 4
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/DynamicsSystem/kDynamicsSystem.h"
#include "framework/GameLevelSystem/kGameLevelSystem_CameraStack.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameLevelSystem/kGameLevelSystem_SequenceQueue.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Result.h"
#include "framework/QuerySystem/kQuerySystem.h"

class kABCSceneReplicator;
class kCameraParams;
class kGameLevelRecord;
class kInventory;
class kRecordManager;
class kShakeEffect;
class kWorldComponent;
class kiDDFOwner;
class kiMessageHandler;
class kiTextPakOwner;

class kGameLevel : public kiGameLevel, public kPooledObject
{
public:
    using tLoadStep = bool (kGameLevel::*)(keResult&, kString&);
    static constexpr float DEFAULT_SKY_FAR_PLANE = 1000.0f;
    // The level path that asks for a generated level instead of a file.
    static constexpr const char* PROCEDURAL_LEVEL = "LOAD_PROCEDURAL_LEVEL";
    // The property bit of what the level and sky draw.
    static constexpr std::uint32_t RENDER_MASK = 2;

    kGameLevel();
    virtual ~kGameLevel();
    kGameLevel(const kGameLevel&) = delete;
    kGameLevel& operator=(const kGameLevel&) = delete;

    virtual kWorld* getSkyWorld() { return m_skyWorld; }
    virtual void setReplicator(kABCSceneReplicator* replicator) { m_replicator = replicator; }

    // One camera stack per player (two in network play); false when a stack
    // cannot be allocated.
    bool initialise(kInventory* inventory, kiDDFOwner& ddfOwner, std::int32_t playerCount, bool networkMode);
    void registerPakOwner(kiTextPakOwner& owner) { m_pakOwners.add(&owner); }
    void registerGameLevelSystem(kiGameLevelSystem& system);
    void registerLevelEventListener(kiMessageHandler& listener) { m_levelEventListeners.add(&listener); }

    // Queues the nine load steps; once per level object.
    void startLoad(const kTokenPath& levelPath, const ktArray<kToken>& additionalArchetypes,
                   const kTokenPath& skyWorldPath, const ktArray<kTokenPath>& soundBanks);
    // Runs one step; true when loading has finished or failed (result 0).
    bool updateLoad(keResult& result, float& progress);
    void startPrime();
    // True when both worlds are primed; progress is their mean.
    bool updatePrime(float seconds, float& progress);
    static bool isBinary(const kTokenPath& path);
    virtual bool generateProceduralLevel(kGameLevelRecord& record, keResult& result, kString& error);

    // The frame update; nothing without a level world.
    void tick(float seconds, const ktArray<kVectorF3>& focusPositions);
    void render();
    void renderSky();
    bool getLevelCamera(kCameraParams& out, std::int32_t player) const;
    bool getSkyCamera(kCameraParams& out, std::int32_t player) const;
    // A new shake on every player's current camera.
    void enqueueCameraShake(float lifetime, float strength);
    void registerGameplayEventListener(kiGameplayEventListener& listener)
    {
        m_gameplayListeners.add(&listener);
    }
    void unregisterGameplayEventListener(kiGameplayEventListener& listener)
    {
        m_gameplayListeners.del(&listener);
    }
    void setDifficulty(eDifficulty difficulty) { m_difficulty = difficulty; }

    // kiGameLevel
    kWorld* getWorld() override { return m_levelWorld; }
    void pushCamera(kCamera& camera) override;
    void removeCamera(kCamera& camera) override;
    void pushCamera(kCamera& camera, std::int32_t player) override;
    void removeCamera(kCamera& camera, std::int32_t player) override;
    kCamera* getCamera(std::int32_t player) const override;
    void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const override;
    void recordGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b) override;
    void registerPlayerObject(kGameObject& object) override
    {
        m_playerObjects.add(kGameObjectHandle(&object));
    }
    void deregisterPlayerObject(kGameObject& object) override;
    kGameObject* getLogicalPlayer(std::int32_t i) const override;
    kGameObject* getActualPlayerObject(std::int32_t i) const override;
    std::int32_t getLogicalPlayerCount() const override { return m_networkMode ? 2 : m_playerCount; }
    const kGameObjectHandle* getLogicalPlayerArray(std::int32_t& seats) const override;
    std::int32_t getActualPlayerObjectCount() const override { return m_playerObjects.getCount(); }
    std::int32_t getLogicalPlayerNumberFromGameObject(const kGameObject& object) const override;
    kInventory* getInventory() override { return m_inventory; }
    const kInventory* getInventory() const override { return m_inventory; }
    kGameObjectManager& getGameObjectManager() override { return m_objectManager; }
    const kGameObjectManager& getGameObjectManager() const override { return m_objectManager; }
    kDynamicsBody* createBody(kGameObject& object, const kVectorF3& position) override
    {
        return m_dynamics.createBody(object, position);
    }
    void initializeDerivedBody(kDynamicsBody& body, kGameObject& object, const kVectorF3& position) override
    {
        m_dynamics.initializeDerivedBody(body, object, position);
    }
    void releaseBody(kDynamicsBody& body) override { m_dynamics.releaseBody(body); }
    kSphereQuery* createSphereQuery() override { return m_queries.createSphereQuery(); }
    void releaseSphereQuery(kSphereQuery& query) override { m_queries.releaseSphereQuery(query); }
    void enqueueScriptedSequence(kiScriptedSequence& sequence) override { m_sequences.enqueue(sequence); }
    void removeScriptedSequence(kiScriptedSequence& sequence) override
    {
        m_sequences.remove(sequence, m_objectManager);
    }
    bool isScriptedSequenceActive() const override { return m_sequences.isActive(); }
    bool usesDynamicShadows() const override { return m_dynamicShadows; }
    bool usesProjectedShadows() const override { return m_projectedShadows; }
    bool usesPhysics() const override { return m_physics; }
    bool beConservativeForNetwork() const override { return m_conservativeForNetwork; }
    eDifficulty getDifficulty() const override { return m_difficulty; }
    const char* getLevelFileName() const override { return m_levelFileName.c_str(); }

    std::int32_t getCurrentStep() const { return m_currentStep; }
    std::int32_t getStepCount() const { return m_loadSteps.getCount(); }
    std::int32_t getCameraStackCount() const { return m_cameraStacks.getCount(); }
    float getSkyFarPlane() const { return m_skyFarPlane; }
    kDynamicsSystem& getDynamicsSystem() { return m_dynamics; }
    kQuerySystem& getQuerySystem() { return m_queries; }
    kWorldComponent* getLightComponent() const { return m_lightComponent; }
    std::int32_t getShakeCount() const { return m_shakes.getCount(); }
    // The error text of the last step that left one.
    const kString& getLastError() const { return m_lastError; }

private:
    struct tShake
    {
        kShakeEffect* shake;
        ktArray<kCamera*> cameras;
    };

    bool loadSounds(keResult& result, kString& error);
    bool startPakLoads(keResult& result, kString& error);
    bool waitForPakLoads(keResult& result, kString& error);
    bool loadLevelRecord(keResult& result, kString& error);
    bool loadSkyWorld(keResult& result, kString& error);
    bool initialiseSystems(keResult& result, kString& error);
    bool initialiseGameObjectManager(keResult& result, kString& error);
    bool loadAdditionalArchetypes(keResult& result, kString& error);
    bool unloadPaks(keResult& result, kString& error);

    void updatePebblePositions(const ktArray<kVectorF3>& positions);
    void processScriptedSequences();
    void processCameraEffects();
    // Takes every shake off camera and drops it from their lists.
    void removeShakesFrom(kCamera& camera);

    ktArray<tLoadStep> m_loadSteps;
    std::int32_t m_currentStep = 0;
    kRecordManager* m_recordManager = nullptr;
    kTokenPath m_levelPath;
    kString m_levelFileName;
    ktArray<kToken> m_additionalArchetypes;
    kTokenPath m_skyWorldPath;
    ktArray<kTokenPath> m_soundBanks;
    float m_skyFarPlane = DEFAULT_SKY_FAR_PLANE;
    kABCSceneReplicator* m_replicator = nullptr;
    kGameObjectManager m_objectManager;
    kDynamicsSystem m_dynamics;
    kQuerySystem m_queries;
    kWorld* m_levelWorld = nullptr;
    kWorld* m_skyWorld = nullptr;
    kWorldComponent* m_lightComponent = nullptr;
    bool m_dynamicShadows = false;
    bool m_projectedShadows = false;
    bool m_physics = true;
    bool m_conservativeForNetwork = false;
    kInventory* m_inventory = nullptr;
    ktArray<kiGameplayEventListener*> m_gameplayListeners;
    kScriptedSequenceQueue m_sequences;
    bool m_networkMode = false;
    std::int32_t m_playerCount = 0;
    // By handle: ~aPlayer deregisters its object, and one gone without it
    // answers null in its seat until the next deregistration drops it.
    ktArray<kGameObjectHandle> m_playerObjects;
    ktArray<kCameraStack*> m_cameraStacks;
    ktArray<tShake> m_shakes;
    ktArray<kiMessageHandler*> m_levelEventListeners;
    ktArray<kiGameLevelSystem*> m_levelSystems;
    ktArray<kiTextPakOwner*> m_pakOwners;
    kiDDFOwner* m_ddfOwner = nullptr;
    eDifficulty m_difficulty = DIFFICULTY_NORMAL;
    kString m_lastError;
};
