// Fuzz target: reading a save slot file of arbitrary bytes from the
// console's flash memory (a temporary folder on the host), as the save
// system does at start-up and when a game is loaded. A file holding a whole
// description is read exactly (description and data); anything shorter is
// refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/SaveSystem/kSaveSystem_DeviceManagerWii.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Nand/plNand_Sim.h"

namespace
{
constexpr std::uint32_t SLOT = 3;
constexpr std::size_t HEADER = kDeviceManagerWii::DESCRIPTION_SIZE;

std::string g_root;

void removeFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

kDeviceManagerWii* start()
{
    char folder[] = "/tmp/quorvel_fuzz_save_XXXXXX";
    if (!::mkdtemp(folder))
        return nullptr;
    g_root = folder;
    std::atexit(removeFolder);
    pl::nandSetFolder(folder);
    kSaveSystem::destroy();
    if (!kSaveSystem::create(kString("kSaveSystem"), *kMemorySystem::get().getDefaultHeap()) ||
        !kSaveSystem::get()->initialise(kToken("Quorvel"), 50, kToken()))
        return nullptr;
    return static_cast<kDeviceManagerWii*>(kSaveSystem::getDeviceManager());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kDeviceManagerWii* const device = start();
    if (!device)
        std::abort();
    if (size > (1u << 20))
        return 0;
    {
        std::ofstream out(g_root + "/" + std::to_string(SLOT), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Start-up reads every slot's header.
    if (!device->initialise())
        std::abort();
    const bool header = device->readSlot(SLOT, nullptr, 0);
    if (header != (size >= HEADER))
        std::abort();
    if (!header)
        return 0;
    if (device->getSlotBufferLength(SLOT) != size - HEADER)
        std::abort();
    kString description;
    if (device->slotExists(SLOT))
    {
        if (!device->readDescription(SLOT, description))
            std::abort();
        const std::size_t expected =
            strnlen(reinterpret_cast<const char*>(data), kDeviceManagerWii::DESCRIPTION_MAXIMUM);
        if (static_cast<std::size_t>(description.length()) != expected ||
            std::memcmp(description.c_str(), data, expected) != 0)
            std::abort();
    }
    // A load asks for the length the game expects: only that length is read.
    const std::size_t length = size - HEADER;
    std::vector<unsigned char> buffer(length + 1, 0xEE);
    if (device->readSlot(SLOT, buffer.data(), length + 1))
        std::abort();
    if (length > 0)
    {
        if (!device->readSlot(SLOT, buffer.data(), length) ||
            std::memcmp(buffer.data(), data + HEADER, length) != 0)
            std::abort();
    }
    return 0;
}
