// World files are read through the engine's file system: a text world
// stored inside the archive loads, a damaged or missing one fails with
// messages that name the file, and the demo disc's world loads.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "platform/Disc/plDisc_Folder.h"

namespace
{
using disctest::archive;
using disctest::file;

struct WorldFileFixture : disctest::DiscFixture
{
    void SetUp() override
    {
        // The base fixture comes first and is taken down last, so the world system exists only
        // while the base set-up does.
        DiscFixture::SetUp();
        registerFactory_kWorld();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), *kMemorySystem::get().getDefaultHeap()));
    }
    void TearDown() override
    {
        kWorldSystem::destroy();
        // Needed for the demo disc test, which mounts a root folder of its own; without this it
        // would stay mounted for later tests.
        pl::discUnmountRoot();
        DiscFixture::TearDown();
    }

    // A world in the text archive form, as the world system writes it.
    static std::vector<std::uint8_t> textWorld()
    {
        // Saves an empty world, so the tests have valid text without a data file. It needs the
        // world system that SetUp creates.
        kWorld world;
        kScribe writer(kScribe::TEXT_WRITE);
        EXPECT_TRUE(kWorldSystem::get()->saveWorld(world, writer));
        writer.close();
        const ktArray<char>& saved = writer.getSavedBytes();
        // Copies the bytes out, since the writer ends with this function.
        return std::vector<std::uint8_t>(saved.begin(), saved.end());
    }

    struct tResult
    {
        bool loaded = false;
        std::vector<std::string> messages;
    };
    static tResult load(const char* path)
    {
        tResult result;
        kScribe scribe(kTokenPath(path), kScribe::TEXT_READ);
        kWorld* world = kWorldSystem::get()->loadWorld(scribe);
        scribe.close();
        // A load counts only if a world came back and the scribe reports no failure, read after
        // close so that an error raised there is seen too.
        result.loaded = world != nullptr && !scribe.failed();
        for (const kString& m : scribe.getErrorMessages())
            result.messages.push_back(m.c_str());
        return result;
    }
};

TEST_F(WorldFileFixture, ATextWorldInsideTheArchiveLoads)
{
    ASSERT_TRUE(mount(archive({file("WORLDS\\DEMO.TXT", textWorld())})));
    // Minus one means that the disc has no such entry, so a successful load can only have come
    // from the archive. The load below also uses lower case and a forward slash, unlike the stored
    // name, and must still find the file.
    ASSERT_EQ(pl::discConvertPathToEntry("WORLDS/DEMO.TXT"), -1) << "only the archive holds the world";
    const tResult result = load("worlds/demo.txt");
    EXPECT_TRUE(result.loaded);
    // The streamed part is evaluated only when the check fails, that is, when there is a first
    // message to show.
    EXPECT_TRUE(result.messages.empty()) << result.messages.front();
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 1);
}

TEST_F(WorldFileFixture, DamagedWorldFilesFailWithMessagesNamingTheFile)
{
    const std::vector<std::uint8_t> good = textWorld();
    std::vector<std::uint8_t> unknownClass = good;
    const std::string text(good.begin(), good.end());
    const std::size_t at = text.find("kWorld");
    ASSERT_NE(at, std::string::npos) << text;
    // Offset 5 is the d of the first kWorld, which becomes kWorlx. The length stays the same, so
    // nothing but the class name is damaged.
    unknownClass[at + 5] = 'x';
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"WORLDS\\CUT.TXT", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"WORLDS\\EMPTY.TXT", {}},
        {"WORLDS\\UNKNOWN.TXT", unknownClass},
        {"WORLDS\\BINARY.TXT", {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFE}},
    };
    std::vector<pakformat::File> files;
    for (const auto& c : cases)
        files.push_back(file(c.name, c.bytes));
    ASSERT_TRUE(mount(archive(files)));

    for (const auto& c : cases)
    {
        // Every case is read as text, including the one with binary content.
        const tResult result = load(c.name);
        EXPECT_FALSE(result.loaded) << c.name;
        // The file is named in a message of its own, after the first.
        ASSERT_GE(result.messages.size(), 2u) << c.name;
        EXPECT_EQ(result.messages.front().find(c.name), std::string::npos) << result.messages.front();
        EXPECT_EQ(result.messages[1], std::string("In archive: ") + c.name);
    }
    // A file that cannot be found gives a single message with the name already in it, unlike the
    // damaged ones, where the name follows in a second message.
    const tResult missing = load("WORLDS\\MISSING.TXT");
    EXPECT_FALSE(missing.loaded);
    ASSERT_EQ(missing.messages.size(), 1u);
    EXPECT_EQ(missing.messages.front(), "Failed to load archive: WORLDS\\MISSING.TXT");
    // None of the failed loads may leave a half-read world behind in the world system.
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0);
}

// Damaged world files read by path: the messages name the file (the second,
// after the first failure's own) and the place (a line of a text world, an
// offset of a binary one).
TEST_F(WorldFileFixture, DamagedWorldFilesByPathNameTheFileAndThePlace)
{
    const std::vector<std::uint8_t> good = textWorld();
    std::string text(good.begin(), good.end());
    // Works on a copy and replaces only the first match, so each case has exactly one fault and
    // the good text stays intact for the next.
    auto edited = [&text](const std::string& from, const std::string& to)
    {
        std::string copy = text;
        const std::size_t at = copy.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        copy.replace(at, from.size(), to);
        return std::vector<std::uint8_t>(copy.begin(), copy.end());
    };
    std::vector<std::uint8_t> binary;
    {
        kWorld world;
        kScribe writer(kScribe::BINARY_WRITE);
        EXPECT_TRUE(kWorldSystem::get()->saveWorld(world, writer));
        writer.close();
        binary.assign(writer.getSavedBytes().begin(), writer.getSavedBytes().end());
    }
    const struct
    {
        const char* name;
        bool binary;
        std::vector<std::uint8_t> bytes;
        const char* place;
    } cases[] = {
        {"WORLDS\\SEVEN.TXT", false, edited("kWorld Version: 6", "kWorld Version: 7"), "line 3"},
        {"WORLDS\\COUNTS.TXT", false, edited("Item: 0", "Item: 2"), "line "},
        {"WORLDS\\CUT.TBW", true,
         std::vector<std::uint8_t>(binary.begin(), binary.begin() + binary.size() / 2), "offset "},
    };
    std::vector<pakformat::File> files;
    for (const auto& c : cases)
        files.push_back(file(c.name, c.bytes));
    ASSERT_TRUE(mount(archive(files)));
    for (const auto& c : cases)
    {
        kScribe scribe(kTokenPath(c.name), c.binary ? kScribe::BINARY_READ : kScribe::TEXT_READ);
        EXPECT_EQ(kWorldSystem::get()->loadWorld(scribe), nullptr) << c.name;
        std::string all;
        std::vector<std::string> failures;
        // Messages that begin with Mismatched are skipped, as rfind from position 0 matches only
        // at the start. The indexes 0 and 1 below therefore count the remaining messages.
        for (const kString& m : scribe.getErrorMessages())
            if (std::string(m.c_str()).rfind("Mismatched", 0) != 0)
            {
                all += std::string(m.c_str()) + "\n";
                failures.push_back(m.c_str());
            }
        ASSERT_GE(failures.size(), 2u) << all;
        EXPECT_EQ(failures[0].find(c.name), std::string::npos) << all;
        EXPECT_EQ(failures[1], std::string("In archive: ") + c.name) << all;
        EXPECT_NE(all.find(c.place), std::string::npos) << all;
        // The overload that takes a path opens the file itself and must fail in the same way.
        EXPECT_EQ(kWorldSystem::get()->loadWorld(kTokenPath(c.name), c.binary), nullptr) << c.name;
    }
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0);
}

TEST_F(WorldFileFixture, TheDemoDiscWorldLoads)
{
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr) << "QUORVEL_DATA names the demo data folder (ctest sets it)";
    std::string error;
    // Mounts a real folder in place of a built archive, and does so before the file system is
    // created.
    ASSERT_TRUE(pl::discMountRoot((std::string(data) + "/main").c_str(), error)) << error;
    ASSERT_TRUE(kFileSystem::create(kString("kFileSystem"), *kMemorySystem::get().getDefaultHeap()));
    const tResult result = load("WORLDS\\DEMO.TXT");
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.messages.empty()) << result.messages.front();
    // Loads the same file a second time, now through the path overload. Worlds are not shared by
    // path, so the count at the end is 2.
    kWorld* byPath = kWorldSystem::get()->loadWorld(kTokenPath("WORLDS\\DEMO.TXT"), false);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->getViewerCount(), 1);
    EXPECT_EQ(byPath->getRecommendedFarPlane(), 300.0f);
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 2);
}

} // namespace
