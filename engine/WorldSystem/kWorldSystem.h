#pragma once
// The world system: the worlds of the program and the engine systems that
// give every world a per-system component ("worldable" systems). It creates,
// loads, saves and releases worlds; their owners tick and draw them.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kScribe;
class kViewerSetup;
class kWorld;
class kWorldComponent;

// An engine system that gives every world a component of its own. The
// defaults make none (a system whose components are still to come).
class kABCWorldableSystem
{
public:
    virtual ~kABCWorldableSystem() = default;
    virtual kWorldComponent* createWorldComponent(kWorld&) { return nullptr; }
    virtual void releaseWorldComponent(kWorldComponent* component);
};

class kWorldSystem : public ktBaseSingletonSystem<kWorldSystem>
{
public:
    static constexpr std::int32_t RESERVED_WORLDS = 32;

    kWorldSystem();
    ~kWorldSystem() override;

    // Adds system to the worldable systems unless it is listed already.
    void registerWorldableSystem(kABCWorldableSystem& system);
    void deregisterWorldableSystem(kABCWorldableSystem& system);
    const ktArray<kABCWorldableSystem*>& getWorldableSystems() const { return m_worldables; }

    // A new, initialised and registered world; null when it cannot be made.
    kWorld* createWorld(const kViewerSetup& viewers, float width, const kTokenPath& assetSettings);
    // Appends the world and gives it a component of every worldable system
    // it has none of yet.
    bool registerWorld(kWorld& world);
    void deregisterWorld(kWorld& world) { m_worlds.del(&world); }
    // Takes ownership of a world (registerWorld of a non-null world).
    bool addWorld(kWorld* world) { return world && registerWorld(*world); }
    // Deregisters the world and deletes it.
    void releaseWorld(kWorld& world);
    // Deletes every world and empties the list.
    void releaseAllWorlds();
    std::int32_t getWorldCount() const { return m_worlds.getCount(); }

    // Reads a world (an owned object under "World") and registers it; null
    // when the archive failed, with the archive's messages printed.
    kWorld* loadWorld(kScribe& scribe);
    // Opens path (binary or text), reads the world, closes the archive and
    // flushes the world; null on any failure, with the messages printed,
    // each once.
    kWorld* loadWorld(const kTokenPath& path, bool binary);
    // Flushes the world and writes it under "World"; false when the archive failed.
    bool saveWorld(kWorld& world, kScribe& scribe);

private:
    kWorld* readWorld(kScribe& scribe);

    ktArray<kWorld*> m_worlds;
    ktArray<kABCWorldableSystem*> m_worldables;
};
