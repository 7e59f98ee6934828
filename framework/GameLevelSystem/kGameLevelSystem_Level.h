#pragma once
// kiGameLevel: how game objects, game systems and scripts see the level they
// live in: its world, the players' cameras, the registered player objects,
// level and gameplay events, the inventory, the object manager, bodies,
// sphere queries, scripted sequences, the rendering and network options and
// the difficulty. kiGameLevelSystem is a game system that joins a level;
// kiScriptedSequence a sequence that takes the level over for a while.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Vector.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectSystem.h"

class kCamera;
class kDynamicsBody;
class kGameObject;
class kGameObjectManager;
class kInventory;
class kSphereQuery;
class kWorld;

class kiScriptedSequence;
class kScriptedSequenceQueue;

// A sequence's entry in the level's queue: a part of the sequence, made and
// destroyed with it, and the only thing the queue keeps of it. Its end takes
// it out of the queue it is in (quietly: a sequence that is a game object
// removes itself through its level first, which ends its run properly), so
// the queue never reaches a sequence that is gone, whatever it is.
class kScriptedSequenceLink
{
public:
    explicit kScriptedSequenceLink(kiScriptedSequence& sequence) : m_sequence(&sequence) {}
    ~kScriptedSequenceLink();
    kScriptedSequenceLink(const kScriptedSequenceLink&) = delete;
    kScriptedSequenceLink& operator=(const kScriptedSequenceLink&) = delete;

    kiScriptedSequence& getSequence() const { return *m_sequence; }

private:
    friend class kScriptedSequenceQueue;
    kiScriptedSequence* m_sequence;
    // The queue that lists it (queued or running), else null.
    kScriptedSequenceQueue* m_queue = nullptr;
};

// A sequence run by the level one at a time; each call answers whether it
// is still running.
class kiScriptedSequence
{
public:
    virtual bool onStartScriptedSequence() = 0;
    virtual bool onResumeScriptedSequence() = 0;

    kScriptedSequenceLink& getSequenceLink() { return m_sequenceLink; }
    const kScriptedSequenceLink& getSequenceLink() const { return m_sequenceLink; }

protected:
    kiScriptedSequence() = default;
    // A copy is queued nowhere yet: it gets a link of its own.
    kiScriptedSequence(const kiScriptedSequence&) {}
    kiScriptedSequence& operator=(const kiScriptedSequence&) { return *this; }
    ~kiScriptedSequence() = default;

private:
    kScriptedSequenceLink m_sequenceLink{*this};
};

// The receiver of recorded gameplay events; the two numbers are the event's
// own and pass through unchanged.
class kiGameplayEventListener
{
public:
    virtual void receiveGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b) = 0;

protected:
    ~kiGameplayEventListener() = default;
};

class kiGameLevel
{
public:
    enum eDifficulty : std::int32_t
    {
        DIFFICULTY_EASY = 0,
        DIFFICULTY_NORMAL = 1,
        DIFFICULTY_HARD = 2,
    };

    virtual kWorld* getWorld() = 0;
    // The level file being played, for the texts of errors in its data;
    // empty when the level did not come from a file.
    virtual const char* getLevelFileName() const { return ""; }
    // On every player's camera stack, in stack order.
    virtual void pushCamera(kCamera& camera) = 0;
    // Off every stack, then every shake is taken off the camera.
    virtual void removeCamera(kCamera& camera) = 0;
    virtual void pushCamera(kCamera& camera, std::int32_t player) = 0;
    virtual void removeCamera(kCamera& camera, std::int32_t player) = 0;
    // The top of the player's stack; null for an empty stack or a player out
    // of range.
    virtual kCamera* getCamera(std::int32_t player) const = 0;
    // processMessage(name, args) on every level event listener, in
    // registration order.
    virtual void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const = 0;
    virtual void recordGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b) = 0;
    virtual void registerPlayerObject(kGameObject& object) = 0;
    virtual void deregisterPlayerObject(kGameObject& object) = 0;
    // Logical players are the seats of the game (two in network play);
    // actual player objects are those registered.
    virtual kGameObject* getLogicalPlayer(std::int32_t i) const = 0;
    virtual kGameObject* getActualPlayerObject(std::int32_t i) const = 0;
    virtual std::int32_t getLogicalPlayerCount() const = 0;
    virtual std::int32_t getActualPlayerObjectCount() const = 0;
    // -1 unless the object is registered at an index below the logical count.
    virtual std::int32_t getLogicalPlayerNumberFromGameObject(const kGameObject& object) const = 0;
    // The objects of the logical players as one array, for code that looks
    // at every seat each frame (every NPC does): entry i is
    // getLogicalPlayer(i) for i below seats, which becomes the smaller of
    // the logical count and the array's length, and the seats from there to
    // the logical count are empty. Null, with seats untouched, for a level
    // that keeps no such array; getLogicalPlayer answers seat by seat then.
    // The array is good until players are registered or deregistered; an
    // entry whose object is gone answers null.
    virtual const kGameObjectHandle* getLogicalPlayerArray(std::int32_t& seats) const
    {
        (void)seats;
        return nullptr;
    }
    virtual kInventory* getInventory() = 0;
    virtual const kInventory* getInventory() const = 0;
    virtual kGameObjectManager& getGameObjectManager() = 0;
    virtual const kGameObjectManager& getGameObjectManager() const = 0;
    // A body for object at position; null when none can be made.
    virtual kDynamicsBody* createBody(kGameObject& object, const kVectorF3& position) = 0;
    virtual void initializeDerivedBody(kDynamicsBody& body, kGameObject& object,
                                       const kVectorF3& position) = 0;
    virtual void releaseBody(kDynamicsBody& body) = 0;
    virtual kSphereQuery* createSphereQuery() = 0;
    virtual void releaseSphereQuery(kSphereQuery& query) = 0;
    virtual void enqueueScriptedSequence(kiScriptedSequence& sequence) = 0;
    // For a sequence that goes away: its queued entries go, and when it is
    // the running one its run ends and scripted-sequence mode is left.
    virtual void removeScriptedSequence(kiScriptedSequence& sequence) = 0;
    // A sequence runs and none waits.
    virtual bool isScriptedSequenceActive() const = 0;
    virtual bool usesDynamicShadows() const = 0;
    virtual bool usesProjectedShadows() const = 0;
    virtual bool usesPhysics() const = 0;
    virtual bool beConservativeForNetwork() const = 0;
    virtual eDifficulty getDifficulty() const = 0;

protected:
    ~kiGameLevel() = default;
};

// A game system that takes part in a level: the object manager ticks it and
// tells it of objects of interest, the level tells it when its world,
// bodies and queries are ready and when it goes away.
class kiGameLevelSystem : public kiGameObjectSystem
{
public:
    virtual void onLevelRegister(kiGameLevel& level) = 0;
    virtual void onLevelDeregister(kiGameLevel& level) = 0;
    virtual ~kiGameLevelSystem() = default;
};
