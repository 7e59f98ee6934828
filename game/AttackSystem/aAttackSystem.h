#pragma once
// aAttackSystem: the attack data of the game objects, read from a text pak in
// the folder the boot file names, and the melee attack components made from
// it. Attack data is held by handle (INVALID_HANDLE, 0, for none), one per
// file, counted by its users.
// Limitations: the system owns its text pak (ADF_PAK.PAK), which a level
// loads with its other paks; the records in it are read when the combat
// objects come, so a handle stands for a file name and no attack is read from it.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/GameEngine/aGameEngine_PakFolderSystem.h"

class kiGameLevel;

class aAttackSystem : public atPakFolderSystem<aAttackSystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "ADF";

    static constexpr std::uint32_t INVALID_HANDLE = 0;

    // The handle of the file's data (its use count + 1); INVALID_HANDLE, with
    // a message in error, for an empty path.
    std::uint32_t loadMeleeAttackComponent(const kTokenPath& path, kString& error);
    void unloadMeleeAttackComponent(std::uint32_t handle);
    // Null, with a message in error, for a handle that holds no data.
    aMeleeAttackComponent* createMeleeAttackComponent(std::uint32_t handle, kiGameLevel& level,
                                                      kString& error);
    void releaseMeleeAttackComponent(aMeleeAttackComponent& component);
    std::int32_t getUseCount(std::uint32_t handle) const;

private:
    struct tData
    {
        kTokenPath path;
        std::int32_t uses = 0;
    };
    ktArray<tData> m_data;
};
