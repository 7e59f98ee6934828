// Fuzz target: the character dialog file. The input is read as the file
// "CHARACTERDIALOG.XML"; when it loads, every group is asked for once and
// the system ticked, so the draw, the subtitles and the queue all run.
#include <cstddef>
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{
void setUp()
{
    static const bool ready = []
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        return kFileSystem::create(kString("kFileSystem"), heap) &&
               kAssetSystem::create(kString("kAssetSystem"), heap) &&
               kGuiSystem::create(kString("kGuiSystem"), heap) &&
               aDialogSystem::create(kString("aDialogSystem"), heap);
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
    pl::discAddFile("CHARACTERDIALOG.XML", reinterpret_cast<const char*>(data), size);
    aDialogSystem& dialog = *aDialogSystem::get();
    if (!dialog.processDialogXML("CharacterDialog.xml"))
        return 0;
    ktArray<kToken> names;
    for (std::int32_t i = 0; i < dialog.getGroupCount(); ++i)
        names.add(dialog.getGroupName(i));
    for (const kToken& name : names)
    {
        dialog.tick(0.5f);
        dialog.primeDialog(name);
        (void)dialog.getDialogText(name);
        (void)dialog.getCharacter(name);
    }
    for (std::int32_t i = 0; i < 4; ++i)
        dialog.tick(3.0f);
    dialog.clearDialog();
    return 0;
}
