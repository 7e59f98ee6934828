#pragma once
// Fixtures for the disc, archive and asset tests: archives are built with the
// packer's own writer and put on the in-memory disc as "MAIN.PAK".
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"
#include "tools/pak/pakformat.h"

namespace disctest
{

inline std::vector<std::uint8_t> pattern(std::size_t n, std::uint32_t seed = 1)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : v)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return v;
}

inline pakformat::File file(const std::string& name, std::vector<std::uint8_t> bytes, std::uint64_t at = 0,
                            std::uint32_t flags = 0)
{
    pakformat::File f;
    f.name = name;
    f.bytes = std::move(bytes);
    f.at = at;
    f.flags = flags;
    return f;
}

inline std::vector<std::uint8_t> archive(const std::vector<pakformat::File>& files, std::uint32_t align = 32)
{
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(pakformat::build(files, out, error, align)) << error;
    return out;
}

// The platform and the file system as start-up leaves them: the
// asynchronous reader with "MAIN.PAK" as file 0, then kFileSystem with the
// archive on top (when it mounts).
struct DiscFixture : ::testing::Test
{
    kNativeAsyncFileRequestsWii* reader = nullptr;

    void SetUp() override
    {
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        pl::discResetDriveStatus();
        pl::discResetStats();
    }
    void TearDown() override
    {
        kFileSystem::destroy();
        ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
        kErrorSystem::destroy();
        pl::discClearFaults();
        pl::discRemoveAllFiles();
    }

    // Puts the archive on the disc and starts the reader and the file
    // system; answers whether the archive mounted.
    bool mount(const std::vector<std::uint8_t>& bytes)
    {
        pl::discAddFile("MAIN.PAK", bytes.data(), bytes.size());
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        EXPECT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16));
        reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
        EXPECT_TRUE(reader->initialise());
        EXPECT_EQ(reader->addAsyncFile(kTokenPath("MAIN.PAK")), 0);
        EXPECT_TRUE(kFileSystem::create(kString("kFileSystem"), heap));
        return kFileSystem::get()->addPakFileSystem(kString("MAIN.PAK"));
    }
    kFileSystem& fs() { return *kFileSystem::get(); }
    kFileSystemPAK& pak() { return *kFileSystem::get()->getPakFileSystem(); }

    // One frame of the cache: the task's update and working stage, then the
    // main loop's poll of the disc requests.
    void cacheTick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            pak().onUpdate();
            pak().tickAsyncLoading_stage0();
            reader->pollAsyncReadRequests(false);
        }
    }
};

// Seeks the file to each position and checks whether it is at its end there.
struct tAtEnd
{
    std::int64_t position;
    bool atEnd;
};
inline void expectAtEndOfFile(kFile& f, std::initializer_list<tAtEnd> cases)
{
    for (const tAtEnd& c : cases)
    {
        ASSERT_EQ(f.lseek(c.position, SEEKMODE_SET), c.position);
        EXPECT_EQ(f.atEndOfFile(), c.atEnd) << "position " << c.position;
    }
}

} // namespace disctest
