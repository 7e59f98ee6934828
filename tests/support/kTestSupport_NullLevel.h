/*
 * Stubs the level interface with fixed answers: notifications are dropped, lookups give null, and
 * counts are 0. No call changes any state, so a registered player or pushed camera is not found by
 * a later lookup. The one piece of state is the manager pointer, which must be set before either
 * manager getter is called.
 */
#pragma once
// A level that offers nothing: no world, cameras, players, inventory,
// queries or sequences, and no bodies unless a derived level makes them.
// Object tests and benchmarks derive from it and add what they need.
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"

class kNullGameLevel : public kiGameLevel
{
public:
    virtual ~kNullGameLevel() = default;
    kWorld* getWorld() override { return nullptr; }
    // A derived class that overrides one overload hides the other by name, unless it adds a using
    // declaration.
    void pushCamera(kCamera&) override {}
    void removeCamera(kCamera&) override {}
    void pushCamera(kCamera&, std::int32_t) override {}
    void removeCamera(kCamera&, std::int32_t) override {}
    kCamera* getCamera(std::int32_t) const override { return nullptr; }
    void broadcastLevelEvent(const kToken&, const kMessageVariantArray&) const override {}
    void recordGameplayEvent(const kToken&, std::int32_t, std::int32_t) override {}
    void registerPlayerObject(kGameObject&) override {}
    void deregisterPlayerObject(kGameObject&) override {}
    kGameObject* getLogicalPlayer(std::int32_t) const override { return nullptr; }
    kGameObject* getActualPlayerObject(std::int32_t) const override { return nullptr; }
    std::int32_t getLogicalPlayerCount() const override { return 0; }
    std::int32_t getActualPlayerObjectCount() const override { return 0; }
    // -1 for every object, in keeping with the player counts of 0.
    std::int32_t getLogicalPlayerNumberFromGameObject(const kGameObject&) const override { return -1; }
    kInventory* getInventory() override { return nullptr; }
    const kInventory* getInventory() const override { return nullptr; }
    kGameObjectManager& getGameObjectManager() override { return *manager; }
    const kGameObjectManager& getGameObjectManager() const override { return *manager; }
    // Null even though usesPhysics answers true; a derived level that makes bodies here also needs
    // its own releaseBody, as the one below frees nothing.
    kDynamicsBody* createBody(kGameObject&, const kVectorF3&) override { return nullptr; }
    void initializeDerivedBody(kDynamicsBody&, kGameObject&, const kVectorF3&) override {}
    void releaseBody(kDynamicsBody&) override {}
    kSphereQuery* createSphereQuery() override { return nullptr; }
    void releaseSphereQuery(kSphereQuery&) override {}
    void enqueueScriptedSequence(kiScriptedSequence&) override {}
    void removeScriptedSequence(kiScriptedSequence&) override {}
    bool isScriptedSequenceActive() const override { return false; }
    bool usesDynamicShadows() const override { return false; }
    bool usesProjectedShadows() const override { return false; }
    bool usesPhysics() const override { return true; }
    bool beConservativeForNetwork() const override { return false; }
    eDifficulty getDifficulty() const override { return DIFFICULTY_NORMAL; }

    // Not owned: the destructor leaves it alone, so whoever sets it keeps it alive while the level
    // is in use.
    kGameObjectManager* manager = nullptr;
};
