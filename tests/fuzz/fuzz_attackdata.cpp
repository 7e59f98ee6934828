// Fuzz target: attack data files read from arbitrary texts. The input holds
// up to three files separated by 0xFF bytes, "A.ADF" (the one loaded),
// "B.ADF" and "C.ADF" (parents it may name, and they each other). A file
// either loads, its attacks then answering every multiplier switch and
// multiplication, or is refused with a message; it never crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/MemorySystem/kMemorySystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "tests/fuzz/fuzz_SplitFiles.h"
#include "tests/game/AttackSystem/aAttackSystem_TestPak.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 14))
        return 0;
    static const char* const names[] = {"A.ADF", "B.ADF", "C.ADF"};
    attacktest::tLoadedPak pak;
    fuzzSplitFiles(data, size, 3,
                   [&](std::size_t i, const kString& file) { pak.add(names[i], file.c_str()); });
    if (!aAttackSystem::get() &&
        !aAttackSystem::create(kString("aAttackSystem"), *kMemorySystem::get().getDefaultHeap()))
        return 0;
    aAttackSystem& system = *aAttackSystem::get();
    system.attachTextPak(&pak);
    kString error;
    const aAttackSystem::tHandle handle = system.loadMeleeAttackComponent(kTokenPath("A.ADF"), error);
    if (handle == aAttackSystem::INVALID_HANDLE)
    {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
    }
    else
    {
        const aMeleeAttackFoundation* foundation = system.getFoundation(handle);
        aMeleeAttackMultiplier* multipliers = foundation->createMultiplier();
        for (const auto& pair : foundation->getMultiplier().getMultipliers())
            multipliers->setStatus(pair.key(), true);
        for (const auto& attack : foundation->getAttacks())
        {
            if (!(attack.data().getRadius() > 0.0f))
                std::abort(); // refused at load: the sweep needs a positive radius
            (void)multipliers->multiply(attack.data());
        }
        foundation->releaseMultiplier(*multipliers);
        system.unloadMeleeAttackComponent(handle);
        if (system.getUseCount(handle) != 0)
            std::abort();
    }
    system.attachTextPak(nullptr);
    return 0;
}
