#pragma once
// aBodySystem: the body data of the game objects, read from a text pak in
// the folder the boot file names, and the body components made from it.
// Limitations: the system owns its text pak (BDF_PAK.PAK), which a level
// loads with its other paks; the records in it are read when the combat
// objects come, so every foundation is the one-part default of aBodyComponentFoundation.
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/GameEngine/aGameEngine_PakFolderSystem.h"

class kWorld;

class aBodySystem : public atPakFolderSystem<aBodySystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "BDF";

    aBodyComponentFoundation* createBodyComponentFoundation(const kTokenPath& path, kWorld& world,
                                                            const kObjectMask& mask, float scaling,
                                                            kString& error);
    void releaseBodyComponentFoundation(const aBodyComponentFoundation& foundation);
    aBodyComponent* createBodyComponent(const aBodyComponentFoundation& foundation,
                                        const kTransform& transform, aiBodyComponentOwner& owner,
                                        kString& error);
    void releaseBodyComponent(aBodyComponent& component);
};
