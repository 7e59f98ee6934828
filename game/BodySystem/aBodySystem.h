#pragma once
// aBodySystem: the body data files (XML, extension "BDF") of the game
// objects, read from a text pak in the folder the boot file names. Each file
// path is read once into a shared, counted foundation; a file may inherit
// from a parent file (read first, into the same foundation) and change or
// add parts. The system also makes and destroys the body components.
// A second owner of a cached path shares the first owner's spheres: its
// scale and object mask are not used (a differing one is logged).
// Foundations still cached when the system goes are destroyed with it;
// their spheres belong to a world, so owners release them before the world
// goes.
// Limitations:
// [ ] a clear() of its own: the pak goes with setPakDirectory and with the system, as for
//     the other pak-folder systems
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/UtilitySystem/aUtilitySystem_PakFolderSystem.h"

class kWorld;

class aBodySystem : public atPakFolderSystem<aBodySystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "BDF";
    static constexpr const char* BODY_DATA_FILE_EXTENSION = "BDF";
    static constexpr std::int32_t CACHE_RESERVE = 128;

    struct tBodyFoundationReference
    {
        long count = 0;
        aBodyComponentFoundation* foundation = nullptr;
    };

    aBodySystem();
    ~aBodySystem() override;

    // The shared foundation of the file at path, read on first use; null
    // with the reason in error.
    const aBodyComponentFoundation* createBodyComponentFoundation(const kTokenPath& path, kWorld& world,
                                                                  const kObjectMask& mask, float scaling,
                                                                  kString& error);
    // One reference less; the last destroys the foundation. A foundation
    // the cache does not hold is ignored.
    void releaseBodyComponentFoundation(const aBodyComponentFoundation& foundation);
    aBodyComponent* createBodyComponent(const aBodyComponentFoundation& foundation,
                                        const kTransform& transform, aiBodyComponentOwner& owner,
                                        kString& error);
    void releaseBodyComponent(aBodyComponent& component);
    // Reads the file and, first, its parents into foundation.
    bool loadBodyFoundationFromFile(const kTokenPath& path, aBodyComponentFoundation& foundation,
                                    const kObjectMask& mask, kString& error);

    // The reference count of the cached path; 0 when not cached.
    long getReferenceCount(const kTokenPath& path) const;
    std::int32_t getCachedCount() const { return m_cache.getCount(); }

private:
    bool loadFile(const kTokenPath& path, aBodyComponentFoundation& foundation, const kObjectMask& mask,
                  ktArray<kTokenPath>& chain, kString& error);
    void clearCache();

    ktArrayMap<kTokenPath, tBodyFoundationReference> m_cache;
};
