#pragma once
// aAttackSystem: the attack data files of the game objects, read from the
// attack text pak (ADF_PAK.PAK) in the folder the boot file names, and the
// melee attack components made from them. Each file is read once, with its
// parents, into a foundation shared by handle (the address of its cache
// record; INVALID_HANDLE, 0, for none) and counted by its users.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackData.h"
#include "game/UtilitySystem/aUtilitySystem_PakFolderSystem.h"

class kiGameLevel;

class aAttackSystem : public atPakFolderSystem<aAttackSystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "ADF";

    using tHandle = std::uintptr_t;
    static constexpr tHandle INVALID_HANDLE = 0;

    struct tMeleeAttackFoundation
    {
        long count = 0;
        aMeleeAttackFoundation* foundation = nullptr;
    };

    ~aAttackSystem() override;

    // The handle of the file's foundation, read on first use; INVALID_HANDLE
    // with a message in error when the pak is not loaded or the file fails.
    tHandle loadMeleeAttackComponent(const kTokenPath& path, kString& error);
    // Drops one use; the last one destroys the foundation. Unknown handles
    // are ignored.
    void unloadMeleeAttackComponent(tHandle handle);
    // Null, with a message in error, for an unknown handle, no memory or a
    // failed initialisation.
    aMeleeAttackComponent* createMeleeAttackComponent(tHandle handle, kiGameLevel& level, kString& error);
    void releaseMeleeAttackComponent(aMeleeAttackComponent& component);
    // The uses of the handle's foundation (0 for an unknown handle).
    std::int32_t getUseCount(tHandle handle) const;
    // Null for an unknown handle.
    const aMeleeAttackFoundation* getFoundation(tHandle handle) const;

    // Files are read from this pak instead of the system's own (one built in
    // memory by a tool or a test); null goes back to the own pak.
    void attachTextPak(kiTextPak* pak) { m_attachedPak = pak; }

private:
    using tCache = ktHashMap<kTokenPath, tMeleeAttackFoundation, 1, 31, 32>;

    kiTextPak* textPak() const { return m_attachedPak ? m_attachedPak : getPak(); }
    const tMeleeAttackFoundation* findRecord(tHandle handle) const;

    tCache m_cache;
    kiTextPak* m_attachedPak = nullptr;
};
