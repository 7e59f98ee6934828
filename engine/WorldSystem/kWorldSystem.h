#pragma once
// The world system: the worlds of the program and the engine systems that
// give every world a per-system component ("worldable" systems).
// Limitations: worlds have no scene database yet (sphere tree, distance rings, transactions).
#include "engine/Foundation/kFoundation_System.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kScribe;
class kTokenPath;
class kWorld;

// An engine system that gives every world a component of its own.
class kABCWorldableSystem
{
public:
    virtual ~kABCWorldableSystem() = default;
};

class kWorldSystem : public ktBaseSingletonSystem<kWorldSystem>
{
public:
    kWorldSystem() = default;
    ~kWorldSystem() override;

    // Adds system to the worldable systems unless it is listed already.
    void registerWorldableSystem(kABCWorldableSystem& system);
    void deregisterWorldableSystem(kABCWorldableSystem& system);
    const ktArray<kABCWorldableSystem*>& getWorldableSystems() const { return m_worldables; }

    // Takes ownership of a world.
    bool addWorld(kWorld* world);
    // Deregisters the world and deletes it.
    void releaseWorld(kWorld& world);
    // Deletes every world and empties the list.
    void releaseAllWorlds();
    std::int32_t getWorldCount() const { return m_worlds.getCount(); }

    // Reads a world (an owned object under "World") and takes it on; null,
    // with the archive's messages printed, when the archive failed.
    kWorld* loadWorld(kScribe& scribe);
    // Reads the world file at path, a binary or a text archive; null when it
    // cannot be read.
    kWorld* loadWorld(const kTokenPath& path, bool binary);
    // Writes world under "World"; false when the archive failed.
    bool saveWorld(kWorld& world, kScribe& scribe);

private:
    ktArray<kABCWorldableSystem*> m_worldables;
    ktArray<kWorld*> m_worlds;
};
