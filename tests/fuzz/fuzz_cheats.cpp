// Fuzz target: the cheats file. The input is the file "CHEATS.XML"; when it
// is accepted, every input sequence of up to eight presses of one kind and
// a few mixed ones are matched against the table.
#include <cstddef>
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "game/MenuStates/aMenuStates_CheatManager.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{
void setUp()
{
    static const bool ready = []
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        return kFileSystem::create(kString("kFileSystem"), heap) &&
               kAssetSystem::create(kString("kAssetSystem"), heap);
    }();
    (void)ready;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    setUp();
    pl::discRemoveAllFiles();
    pl::discAddFile("CHEATS.XML", reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size));
    aCheatManager cheats;
    if (!cheats.parseCheats(kString("CHEATS.XML")))
        return 0;
    for (std::int32_t input = 0; input <= aCheatSequence::CHEAT_INPUT_NONE; ++input)
    {
        aCheatSequence entered;
        for (std::int32_t press = 0; press < 9; ++press)
        {
            entered.addInputToSequence(static_cast<aCheatSequence::eCheatInput>((input + press % 2) % 6));
            kToken name;
            cheats.parseCheatSequence(entered, name);
        }
        kString text;
        entered.convertSequenceToString(text);
    }
    ktArray<kToken> names;
    cheats.getAllPossibleCheats(names);
    cheats.getActivatedCheats(names);
    return 0;
}
