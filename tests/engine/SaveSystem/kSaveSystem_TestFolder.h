/*
 * Points the simulated NAND at a temporary folder and gives tests the means to plant slot files,
 * read them back and run whole save or load sessions. SetUp prepares only the folder; the save
 * system is made when a test calls startSaveSystem, so files and limits can be put in place first.
 * The accessors saves and wii reach the global save system and therefore need that call before
 * them. The session helpers query the state in a loop and answer it as a player would.
 */
#pragma once
// A fresh save folder for each test and a save system initialised over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/SaveSystem/kSaveSystem_DeviceManagerWii.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Nand/plNand_Sim.h"
#include "support/kTestSupport_TempFolder.h"

namespace savetest
{

// Repeatable test data: seed 3 gives 93, 100, 107 and so on, wrapping at 256. Neighbouring bytes
// differ, so data shifted by one byte does not compare equal.
inline std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return v;
}

// A slot file's bytes: the 96-byte description entry (text, NUL, zeros)
// and the data.
inline std::vector<std::uint8_t> slotFile(const std::string& description,
                                          const std::vector<std::uint8_t>& data)
{
    // The zero fill supplies the NUL after a shorter text. A text of 96 characters or more is cut
    // to 96 and leaves no NUL in the entry. With 1024 data bytes the file has 1120.
    std::vector<std::uint8_t> v(96 + data.size(), 0);
    std::copy(description.begin(), description.begin() + std::min<std::size_t>(description.size(), 96),
              v.begin());
    std::copy(data.begin(), data.end(), v.begin() + 96);
    return v;
}

struct SaveFolderFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(temp.made());
        root = temp.path();
        folder = root + "/nand";
        pl::nandSetFolder(folder.c_str());
        // Limits, faults and statistics belong to the simulation, not to this fixture, so they are
        // reset here to keep one test's settings out of the next.
        pl::nandSetLimits(pl::NandLimits{});
        pl::nandClearFaults();
        pl::nandResetStats();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The save system goes first, while its folder is still set. The temporary folder is a
        // member and so outlives this call.
        kSaveSystem::destroy();
        pl::nandClearFaults();
        pl::nandSetFolder(nullptr);
    }

    // Makes the save system and initialises it with the game's title.
    bool startSaveSystem()
    {
        // Destroying first lets a test call this repeatedly, for instance to start again over
        // files it has just planted.
        kSaveSystem::destroy();
        if (!kSaveSystem::create(kString("kSaveSystem"), *kMemorySystem::get().getDefaultHeap()))
            return false;
        return kSaveSystem::get()->initialise(kToken("Quorvel"), 50, kToken());
    }
    static kSaveSystem& saves() { return *kSaveSystem::get(); }
    static kDeviceManagerWii& wii()
    {
        // The cast is unchecked and relies on the save system having created the Wii device
        // manager.
        return *static_cast<kDeviceManagerWii*>(kSaveSystem::getDeviceManager());
    }

    // Writes straight to the folder, past the save system, and replaces an existing file of that
    // name.
    void putFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> fileBytes(const std::string& name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        // A missing file gives an empty vector, just like an empty one; hasFile tells them apart.
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }
    bool hasFile(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }
    std::size_t folderEntries() const
    {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
        {
            (void)e;
            ++n;
        }
        return n;
    }

    // Queries until the state differs from the previous answer or the
    // session ends; records every answer.
    std::vector<std::uint32_t> queries(int n)
    {
        // Makes exactly n queries whatever they answer, so the result has n entries.
        std::vector<std::uint32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(saves().getSessionState());
        return out;
    }

    // A whole save session as the save screen runs it; answers the state
    // that ended it (SaveSuccessful, or the held error).
    std::uint32_t saveSession(unsigned long slot, const char* description,
                              const std::vector<std::uint8_t>& data, bool overwrite = true)
    {
        saves().startSaveSession(data.size(), slot, 0);
        kString text(description);
        // The bound keeps a session that never settles from hanging the test; 0 is answered then.
        // A success returns at its first answer, leaving the session to show its outcome until
        // another is started or it is ended.
        for (int i = 0; i < 200; ++i)
        {
            const std::uint32_t s = saves().getSessionState();
            if (s == MenuSelectSlot)
                saves().requestSave(text, data.data());
            else if (s == PromptForOverwriting)
                saves().selectYesNo(overwrite);
            else if (s != InfoInitialising && s != InfoSaving)
                return s;
            // The no has already been given. Without this return the loop would meet the slot
            // menu, request the save again and be prompted again until the bound.
            if (!overwrite && s == PromptForOverwriting)
                return s;
        }
        return 0;
    }

    // A whole load session; answers LoadSuccessful or the held error.
    std::uint32_t loadSession(unsigned long slot, std::vector<std::uint8_t>& buffer)
    {
        // The buffer's size is the length asked for, so the caller must size it to the slot's data
        // beforehand.
        saves().startLoadSession(0);
        for (int i = 0; i < 200; ++i)
        {
            const std::uint32_t s = saves().getSessionState();
            if (s == MenuSelectSlot)
                saves().requestLoad(slot, buffer.data(), buffer.size());
            else if (s != InfoInitialising && s != InfoLoading)
                return s;
        }
        return 0;
    }

    kTestTempFolder temp{"quorvel_save"};
    std::string root;
    std::string folder;
};

} // namespace savetest
