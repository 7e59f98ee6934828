#pragma once
// The asset system over an archive on the in-memory disc.
#include <cstring>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "tools/tcff/tcffformat.h"

namespace assettest
{

inline std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& bytes, std::uint32_t method)
{
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(tcffformat::pack(bytes.data(), bytes.size(), method, out, error)) << error;
    return out;
}

inline std::vector<std::uint8_t> text(const char* s)
{
    return std::vector<std::uint8_t>(s, s + std::strlen(s));
}

struct AssetFixture : disctest::DiscFixture
{
    kAssetSystem* assets = nullptr;

    // Mounts an archive of files and creates the asset system.
    void start(const std::vector<pakformat::File>& files)
    {
        ASSERT_TRUE(mount(disctest::archive(files))) << fs().getPakError().c_str();
        ASSERT_TRUE(kAssetSystem::create(kString("kAssetSystem"), *kMemorySystem::get().getDefaultHeap()));
        assets = kAssetSystem::get();
    }
    void TearDown() override
    {
        kAssetSystem::destroy();
        DiscFixture::TearDown();
    }
    // One frame: the archive's cache, the disc poll, the asset tick.
    void frame(float seconds = 0.1f, int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            cacheTick(1);
            assets->tick(seconds);
        }
    }
    kAssetManager& manager() { return assets->getManager(); }
};

} // namespace assettest
