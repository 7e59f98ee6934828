// The console pak read from the disc as a blob and polled until loaded.
#include <gtest/gtest.h>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/TextPakSystem/kTextPakSystem.h"

namespace
{
// Builds the archive in memory, as the bytes that the tests place on their disc under the name of
// the pak they create.
std::vector<std::uint8_t> pakWithOneFile()
{
    kTextPakConsole builder(kTokenPath("X"), kString(), kString());
    EXPECT_TRUE(builder.addFile(kTokenPath("ddf\\a.ddf"), kString("int a = 1;")));
    kScribe scribe(kScribe::BINARY_WRITE);
    builder.transcribe(scribe);
    scribe.close();
    return std::vector<std::uint8_t>(scribe.getSavedBytes().begin(), scribe.getSavedBytes().end());
}

struct ConsolePakTest : assettest::AssetFixture
{
    void SetUp() override
    {
        assettest::AssetFixture::SetUp();
        ASSERT_TRUE(kTextPakSystem::create("kTextPakSystem", *kMemorySystem::get().getDefaultHeap()));
    }
    // Undoes SetUp in reverse, so the text paks are gone before the base fixture is taken down.
    void TearDown() override
    {
        kTextPakSystem::destroy();
        assettest::AssetFixture::TearDown();
    }
};

TEST_F(ConsolePakTest, SynchronousLoadIsReadAtTheFirstPoll)
{
    std::vector<std::uint8_t> bytes = pakWithOneFile();
    // The disc path has to match the one that createTextPak() forms from "GAMEDATA" and "DDF".
    start({disctest::file("GAMEDATA/DDF_PAK.PAK", bytes)});
    kiTextPak* pak = kTextPakSystem::createTextPak("GAMEDATA", "", "DDF");
    ASSERT_NE(pak, nullptr);
    EXPECT_FALSE(pak->isLoaded());
    ASSERT_TRUE(pak->load(true));
    // load(true) brings in the blob, and this first poll reads the archive from it. The second
    // poll must keep answering true.
    EXPECT_TRUE(pak->isLoaded());
    EXPECT_TRUE(pak->isLoaded());
    kString text;
    ASSERT_TRUE(pak->getFile(kTokenPath("DDF/A.DDF"), text));
    EXPECT_STREQ(text.c_str(), "int a = 1;");
    pak->unload();
    EXPECT_FALSE(pak->isLoaded()); // needs a new blob
    EXPECT_FALSE(pak->getFile(kTokenPath("DDF/A.DDF"), text));
}

TEST_F(ConsolePakTest, AsynchronousLoadIsPolled)
{
    start({disctest::file("GAMEDATA/SEL_PAK.PAK", pakWithOneFile())});
    kiTextPak* pak = kTextPakSystem::createTextPak("GameData", "", "SEL");
    ASSERT_TRUE(pak->load(false));
    bool loaded = false;
    // The limit of 200 frames makes a load that never finishes fail the test instead of hanging
    // it.
    for (int i = 0; i < 200 && !loaded; ++i)
    {
        frame();
        loaded = pak->isLoaded();
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(pak->getFileList().getCount(), 1);
}

TEST_F(ConsolePakTest, MissingAndCorruptPaksNeverLoad)
{
    std::vector<std::uint8_t> bytes = pakWithOneFile();
    // The archive ends with the 10 bytes of "int a = 1;". Its length word still says 10 but 7 are
    // left, so reading fails at the very last text.
    bytes.resize(bytes.size() - 3);
    start({disctest::file("GAMEDATA/ADF_PAK.PAK", bytes)});
    kiTextPak* missing = kTextPakSystem::createTextPak("GAMEDATA", "", "BDF");
    // With no such file on the disc, load() itself fails. The corrupt pak differs: its blob
    // arrives, so load() succeeds and the damage shows at the first poll.
    EXPECT_FALSE(missing->load(true));
    EXPECT_FALSE(missing->isLoaded());
    kiTextPak* corrupt = kTextPakSystem::createTextPak("GAMEDATA", "", "ADF");
    ASSERT_TRUE(corrupt->load(true));
    EXPECT_FALSE(corrupt->isLoaded());
    EXPECT_FALSE(static_cast<kTextPak*>(corrupt)->getLoadMessage().isEmpty());
    EXPECT_EQ(corrupt->getFileList().getCount(), 0);
    // Polling again after the failure must not turn the pak into a loaded one.
    EXPECT_FALSE(corrupt->isLoaded());
}
} // namespace
