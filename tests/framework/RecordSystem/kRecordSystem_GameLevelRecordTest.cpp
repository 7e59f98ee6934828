// The level record: a level written and read back in both archive forms,
// load results 0, 1 and 2, old files with a plain record list, and the
// release of what the caller did not take.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_ArchiveFile.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_TestSupport.h"
#include "support/kTestSupport_TempFolder.h"

using namespace recordtest;

namespace
{
// A level file as an older program wrote it: revision 1 with the object
// records in a plain list, or revision 2 with no record manager.
struct tOldLevel final : kScribable
{
    // Selects the layout written below: 1 writes the plain list, any other value a null record
    // manager.
    std::int32_t revision = 1;
    // Owned by this object and deleted with it, so the records a test loads from the file are
    // separate objects.
    ktArray<kGameObjectRecord*> records;
    ~tOldLevel()
    {
        for (kGameObjectRecord* record : records)
            delete record;
    }
    void scribecall_onPostLoad(kScribe&) override {}
    void scribecall_transcribe(kScribe& s)
    {
        s.transcribeRevision("kGameLevelRecord", revision, 1);
        // Both layouts carry a null world, so the tests that use this type also cover a level
        // without one.
        kWorld* world = nullptr;
        s.transcribe("World", world, true);
        if (revision == 1)
            s.transcribe("Records", records, true);
        else
        {
            kRecordManager* none = nullptr;
            s.transcribe("RecordManager", none, true);
        }
    }
};

// Adds a world system and a temporary folder to the record fixture. Levels register their worlds
// with that one world system, so its world count shows whether a test or a failed load left a
// world behind.
class LevelRecordTest : public RecordFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first and TearDown undoes the steps in reverse, the world system
        // before the base. A failed ASSERT ends SetUp early, so folder is set only once the
        // temporary folder is known to exist.
        RecordFixture::SetUp();
        registerFactory_kWorld();
        registerBrevindoClasses();
        ASSERT_TRUE(kWorldSystem::create("kWorldSystem", *kMemorySystem::get().getDefaultHeap()));
        ASSERT_TRUE(temp.made());
        folder = temp.path();
    }
    void TearDown() override
    {
        kWorldSystem::destroy();
        RecordFixture::TearDown();
    }
    kTokenPath file(const char* name) const { return kTokenPath((folder + "/" + name).c_str()); }
    kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }

    // The position is derived from the ID, so ID 7 stands at x 7.0 and a record that came back
    // with another's transform would show in describe(). The caller owns the result until a
    // manager or a list takes it.
    kGameObjectRecord* object(const char* name, const char* archetype, std::int32_t id)
    {
        kGameObjectRecord* record = new (heap()) kGameObjectRecord();
        record->setName(kToken(name));
        record->setArchetypeName(kToken(archetype));
        record->setID(id);
        kTransform at;
        at.x = 1.0f * id;
        record->setTransform(at);
        return record;
    }

    // Writes the filled level to the file name in mode.
    void writeFilled(const char* name, kScribe::keScribeMode mode)
    {
        kGameLevelRecord original;
        fill(original);
        kString message;
        ASSERT_TRUE(original.transcribeSelf(file(name), mode, message, nullptr, false)) << message.c_str();
    }

    // A level: a world, a derived archetype "Fast" of Base, three objects.
    void fill(kGameLevelRecord& level)
    {
        kWorld* world = new (heap()) kWorld();
        ASSERT_TRUE(kWorldSystem::get()->addWorld(world));
        level.setWorld(world);
        kRecordManager* manager = new (heap()) kRecordManager();
        level.setRecordManager(manager);
        kDerivedArchetypeRecord* fast = new (heap()) kDerivedArchetypeRecord();
        fast->setArchetypeName(kToken("Fast"));
        fast->setDDFName(kToken("Base"));
        setValue(fast->getOverriddenItems(), "jump", 3.0f);
        ASSERT_TRUE(manager->addDerivedArchetype(fast));
        kGameObjectRecord* a = object("a", "Fast", 1);
        setValue(a->getInstanceValues(), "hp", 9);
        ASSERT_TRUE(manager->backwardsCompatibilityAdd(a));
        ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("b", "Full", 2)));
        ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("c", "Base", 7)));
    }

    // Turns a manager into text, so that two of them can be compared with one check and a
    // difference can be read in the failure output. The text follows the order of the object list,
    // so a changed order counts as a difference too.
    static std::string describe(const kRecordManager& manager)
    {
        std::string text = "free " + std::to_string(manager.getFirstFreeID()) + "\n";
        for (const kGameObjectRecord* record : manager.getGameObjectRecords())
        {
            text += std::string(record->getName().str()) + " " + record->getArchetypeName().str() + " " +
                    std::to_string(record->getID()) + " x" + std::to_string(record->getTransform().x) +
                    " values " + std::to_string(record->getInstanceValues().getCount()) + "\n";
            for (const char* item : {"hp", "jump"})
            {
                // Asks through the record instead of reading the instance values, so a value
                // supplied by the archetype shows as well. The type is tested before each typed
                // read, and an item that is null or of another type is left out.
                const kDDFVariant* value = record->getVariant(kToken(item));
                if (value && value->getType() == kDDFVariant::tagOf<std::int32_t>())
                    text += std::string(" ") + item + "=" + std::to_string(value->get<std::int32_t>());
                if (value && value->getType() == kDDFVariant::tagOf<float>())
                    text += std::string(" ") + item + "=" + std::to_string(value->get<float>());
            }
            text += "\n";
        }
        for (auto it = manager.getDerivedArchetypes().begin(); it != manager.getDerivedArchetypes().end();
             ++it)
            text += std::string("derived ") + it->key().str() + " of " + it->data()->getDDFName().str() +
                    " " + std::to_string(it->data()->getOverriddenItems().getCount()) + "\n";
        return text;
    }

    kTestTempFolder temp{"quorvel_level"};
    std::string folder;
};

TEST_F(LevelRecordTest, ALevelWrittenAndReadBackHoldsTheSameRecords)
{
    struct
    {
        // The write mode and the flag for load() have to name the same form, since load() is told
        // the form by its caller.
        const char* name;
        kScribe::keScribeMode write;
        bool binary;
    } forms[] = {{"level.txt", kScribe::TEXT_WRITE, false}, {"level.bin", kScribe::BINARY_WRITE, true}};
    for (const auto& form : forms)
    {
        // The scope ends the original before the load, and its world goes with it. The count of 0
        // after it makes the later count of 1 the loaded world alone.
        std::string expected;
        {
            kGameLevelRecord original;
            fill(original);
            kString message;
            // load() binds the records it reads, so the original has to be bound by the same steps
            // before it is described: owner first, then the post-load step, then resynch.
            // Otherwise the two texts would differ in the values that come from DDF records.
            original.getRecordManager()->setDDFOwner(&system());
            kScribe unused(kScribe::TEXT_WRITE);
            original.getRecordManager()->onPostLoad(unused);
            ASSERT_EQ(original.getRecordManager()->resynch(message), 1)
                << message.c_str(); // bind as after a load
            expected = describe(*original.getRecordManager());
            ASSERT_TRUE(original.transcribeSelf(file(form.name), form.write, message, &system(), false))
                << message.c_str();
        }
        EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0);

        kGameLevelRecord loaded;
        kString message;
        ASSERT_EQ(loaded.load(file(form.name), form.binary, &system(), message), 1)
            << form.name << message.c_str();
        EXPECT_TRUE(message.isEmpty());
        // Yielding hands both objects to the test, which then has to end them itself. The world is
        // still registered, so it goes through releaseWorld, while the manager is simply deleted,
        // and its DDF uses fall back to 0.
        kRecordManager* manager = loaded.yieldRecordManager();
        kWorld* world = loaded.yieldWorld();
        ASSERT_TRUE(manager && world);
        EXPECT_EQ(describe(*manager), expected) << form.name;
        EXPECT_EQ(manager->getDDFOwner(), &system());
        // After the load the derived archetype is listed among the archetypes as well, where
        // object a can find it by name.
        EXPECT_TRUE(manager->getArchetypes().exists(kToken("Fast")));
        EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 1);
        kWorldSystem::get()->releaseWorld(*world);
        delete manager;
        EXPECT_EQ(uses("Base") + uses("Full"), 0);
    }
}

TEST_F(LevelRecordTest, AMissingFileAnswersZeroAndNoWorld)
{
    kGameLevelRecord level;
    kString message;
    // Result 0 means that there is no level: the reason is in message and there is nothing to
    // yield.
    EXPECT_EQ(level.load(file("missing.txt"), false, &system(), message), 0);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(level.yieldWorld(), nullptr);
}

TEST_F(LevelRecordTest, RecordsThatCannotBeBoundAnswerTwo)
{
    {
        kGameLevelRecord original;
        fill(original);
        // The archetype is not looked up while the level is written, as no DDF owner is given, so
        // the unknown name gets into the file and first matters when load() binds the records.
        original.getRecordManager()->backwardsCompatibilityAdd(object("lost", "Missing", 3));
        kString message;
        ASSERT_TRUE(original.transcribeSelf(file("level.txt"), kScribe::TEXT_WRITE, message, nullptr, false));
    }
    kGameLevelRecord loaded;
    kString message;
    // Result 2 is a usable level with losses: four objects were written, and the one that could
    // not be bound is gone from the list, which leaves three.
    EXPECT_EQ(loaded.load(file("level.txt"), false, &system(), message), 2);
    // rfind with position 0 can match only at the start, so this tests how the message begins and
    // leaves its end open.
    EXPECT_EQ(std::string(message.c_str()).rfind("Game object lost of archetype Missing", 0), 0u)
        << message.c_str();
    EXPECT_EQ(loaded.getRecordManager()->getGameObjectRecords().getCount(), 3);
    // Destroying the record without yielding releases the world through the
    // world system and the records with their DDF loads.
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 1);
    loaded.clear();
    EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0);
    EXPECT_EQ(uses("Base") + uses("Full"), 0);
}

TEST_F(LevelRecordTest, RevisionOneRecordsGoIntoANewManager)
{
    for (kScribe::keScribeMode mode : {kScribe::TEXT_WRITE, kScribe::BINARY_WRITE})
    {
        {
            tOldLevel old;
            // The highest ID is neither first nor last, so the first free ID has to come from the
            // maximum: 4, 9 and 2 give 10, where the last one plus one would give 3.
            for (std::int32_t id : {4, 9, 2})
                ASSERT_TRUE(old.records.add(object("o", "Full", id)));
            kScribe writer(file("old.lvl"), mode, false);
            writer.transcribe("GameLevelRecord", old);
            // Closed before failed() is asked, so that an error while finishing the file counts
            // too.
            writer.close();
            ASSERT_FALSE(writer.failed());
        }
        kGameLevelRecord loaded;
        kString message;
        EXPECT_EQ(loaded.load(file("old.lvl"), mode == kScribe::BINARY_WRITE, &system(), message), 1)
            << mode << message.c_str();
        ASSERT_NE(loaded.getRecordManager(), nullptr);
        EXPECT_EQ(loaded.getRecordManager()->getFirstFreeID(), 10);
        EXPECT_EQ(loaded.getRecordManager()->getGameObjectRecords().getCount(), 3);
        EXPECT_EQ(loaded.getRecordManager()->getDDFOwner(), &system());
        // A null world does not make the load fail here: the result is 1 all the same.
        EXPECT_EQ(loaded.getWorld(), nullptr);
    }
}

TEST_F(LevelRecordTest, ALevelWithoutRecordManagerFailsToLoad)
{
    {
        tOldLevel none;
        // With any value but 1 the old level writes a null manager. Unlike a null world, that
        // makes the load fail, because no record list is there to build a manager from.
        none.revision = 2;
        kScribe writer(file("empty.lvl"), kScribe::TEXT_WRITE, false);
        writer.transcribe("GameLevelRecord", none);
        writer.close();
        ASSERT_FALSE(writer.failed());
    }
    kGameLevelRecord loaded;
    kString message;
    EXPECT_EQ(loaded.load(file("empty.lvl"), false, &system(), message), 0);
    EXPECT_FALSE(message.isEmpty());
}

// A level whose archive fails keeps the first message as its error, and
// every message is printed once: the world's reader prints those of a world
// it refuses (the class, then the file, then the revision met and where);
// the level prints those after the first of a failure after its world was
// read. Each message is whole: the file is named in a message of its own.
TEST_F(LevelRecordTest, AFailedArchiveKeepsItsFirstMessageAndPrintsEachOnce)
{
    // An intact text level is the source; each case below changes one revision line of it.
    writeFilled("level.txt", kScribe::TEXT_WRITE);
    if (HasFatalFailure())
        return;
    ktArray<char> bytes;
    ASSERT_TRUE(kArchiveFile::readAll(file("level.txt"), bytes));
    const std::string text(bytes.begin(), bytes.end());
    const auto lineOf = [&](const std::string& what)
    {
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what << " in " << text;
        return std::to_string(
            1 + std::count(text.begin(), text.begin() + (at == std::string::npos ? 0 : at), '\n'));
    };
    // The file name is expected with backslashes, whatever separator the path was built with.
    const std::string archive = std::string("In archive: ") + file("damaged.txt").asString('\\').c_str();
    const struct
    {
        const char* what;
        std::string from;
        std::string to;
        std::int32_t result;
        // All messages of the failure in order; the first is also the error that load() hands
        // back.
        std::vector<std::string> messages;
        // With 1, the first message is expected only in the error string and the log starts at the
        // second; with 0 the log holds them all.
        std::size_t printedFrom; // the messages the log holds, from this one on
    } cases[] = {
        {"intact", "kWorld Version: 6", "kWorld Version: 6", 1, {}, 0},
        {"a later revision of the world",
         "kWorld Version: 6",
         "kWorld Version: 99",
         0,
         {"Incompatible revision for class: kWorld", archive,
          "Revision 99 of class kWorld read before line " + lineOf("kWorld Version: 6")},
         0},
        {"a revision line of the world that reads -1",
         "kWorld Version: 6",
         "kWorld Version: -1",
         0,
         {"Incompatible revision for class: kWorld", archive,
          "Revision -1 of class kWorld read before line " + lineOf("kWorld Version: 6")},
         0},
        {"a later revision of the record manager",
         "kRecordManager Version: 1",
         "kRecordManager Version: 99",
         0,
         {"Incompatible revision for class: kRecordManager", archive,
          "Revision 99 of class kRecordManager read before line " + lineOf("kRecordManager Version: 1")},
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string damaged = text;
        // Finds the same first match as lineOf, and the replacement adds no line break, so the
        // line number worked out from the intact text also holds for the damaged one.
        const std::size_t at = damaged.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        damaged.replace(at, c.from.size(), c.to);
        ASSERT_TRUE(kArchiveFile::writeAll(file("damaged.txt"), damaged.data(),
                                           static_cast<std::int32_t>(damaged.size())));
        kGameLevelRecord loaded;
        kString message;
        // Capturing starts after the file is written and ends right after load(), so the text
        // holds only what this load printed.
        testing::internal::CaptureStderr();
        EXPECT_EQ(loaded.load(file("damaged.txt"), false, &system(), message), c.result);
        const std::string printed = testing::internal::GetCapturedStderr();
        // Also covers the damaged record manager, where the world had been read before the
        // failure: a failed load must not keep it.
        EXPECT_EQ(loaded.getWorld() != nullptr, c.result != 0);
        EXPECT_EQ(std::string(message.c_str()), c.messages.empty() ? std::string() : c.messages[0]);
        // The log, line by line, is the messages from printedFrom on.
        std::vector<std::string> lines;
        // Splits at line breaks and copes with a last line that has none: in "a\nb" the second
        // search finds nothing, min() sets the end to the size 3, and begin becomes 4, which ends
        // the loop.
        for (std::size_t begin = 0; begin < printed.size();)
        {
            const std::size_t end = std::min(printed.find('\n', begin), printed.size());
            lines.push_back(printed.substr(begin, end - begin));
            begin = end + 1;
        }
        // The start is limited to the number of messages, so a case with an empty list cannot
        // begin past its end.
        const std::vector<std::string> expected(
            c.messages.begin() + static_cast<std::ptrdiff_t>(std::min(c.printedFrom, c.messages.size())),
            c.messages.end());
        EXPECT_EQ(lines, expected) << printed;
        // Gives up the world of a successful load before the next case starts.
        loaded.clear();
    }
}

TEST_F(LevelRecordTest, ATruncatedLevelFailsWithAMessage)
{
    writeFilled("level.bin", kScribe::BINARY_WRITE);
    if (HasFatalFailure())
        return;
    ktArray<char> bytes;
    ASSERT_TRUE(kArchiveFile::readAll(file("level.bin"), bytes));
    // The cuts run from an empty file to one that lacks just its last byte: 1000 bytes would give
    // 0, 4, 500 and 999. The longest one shows that even a nearly whole level is refused.
    for (std::int32_t keep : {0, 4, bytes.getCount() / 2, bytes.getCount() - 1})
    {
        ASSERT_TRUE(kArchiveFile::writeAll(file("cut.bin"), bytes.begin(), keep));
        kGameLevelRecord loaded;
        kString message;
        EXPECT_EQ(loaded.load(file("cut.bin"), true, &system(), message), 0) << keep;
        EXPECT_FALSE(message.isEmpty()) << keep;
        EXPECT_EQ(loaded.getWorld(), nullptr);
        // A longer cut may hold a whole world, which is registered while it is read, so the failed
        // load has to take it out of the world system again.
        EXPECT_EQ(kWorldSystem::get()->getWorldCount(), 0) << keep;
    }
}
} // namespace
