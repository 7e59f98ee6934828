// Game objects in archives, in both forms: owned objects re-created by class
// name (bare objects included), references between them patched into the
// loaded objects, a reference to an object that is gone by load time, and
// damaged records that fail with a message instead of crashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"

namespace
{
std::vector<std::string> g_postLoads;

// An object class of its own with one field and one reference more, as
// object classes of the game extend the base's archive form.
class tArchived : public kGameObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    void scribecall_transcribe(kScribe& scribe) override
    {
        kGameObject::scribecall_transcribe(scribe);
        scribe.transcribe("Label", m_label);
        scribe.transcribe("Partner", m_partner);
    }
    void scribecall_onPostLoad(kScribe&) override { g_postLoads.push_back(m_label.c_str()); }

    kString m_label;
    kGameObject* m_partner = nullptr;
};

TESSAN_DEFINE_TYPEINFO(tArchived, kGameObject)
TESSAN_DEFINE_FACTORY(tArchived, kGameObject)

kABCHeap& heap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// What a level state would hold: owned objects and references to objects.
struct tArchiveHolder
{
    kGameObject* a = nullptr;
    kGameObject* b = nullptr;
    kGameObject* bare = nullptr;
    kGameObject* none = nullptr;
    kGameObject* focus = nullptr;
    kGameObject* gone = nullptr;

    void transcribe(kScribe& scribe)
    {
        scribe.transcribe("A", a, true);
        scribe.transcribe("B", b, true);
        scribe.transcribe("Bare", bare, true);
        scribe.transcribe("None", none, true);
        scribe.transcribe("Focus", focus);
        scribe.transcribe("Gone", gone);
    }
    void release()
    {
        delete a;
        delete b;
        delete bare;
        delete none;
        a = b = bare = none = nullptr;
    }
};

tArchived* archived(kGameObject* object)
{
    return static_cast<tArchived*>(object);
}

// Saves a holder whose "Gone" reference names an object that is deleted
// before the archive is read again.
ktArray<char> saveHolder(kScribe::keScribeMode mode)
{
    registerFactory_kGameObject();
    registerFactory_tArchived();
    tArchiveHolder holder;
    tArchived* a = new (heap()) tArchived();
    tArchived* b = new (heap()) tArchived();
    a->m_label = "first";
    b->m_label = "second";
    a->m_partner = b;
    b->m_partner = a;
    holder.a = a;
    holder.b = b;
    holder.bare = new (heap()) kGameObject();
    holder.focus = b;
    holder.gone = new (heap()) tArchived();
    kScribe writer(mode);
    holder.transcribe(writer);
    writer.close();
    EXPECT_FALSE(writer.failed());
    delete holder.gone;
    holder.release();
    return writer.getSavedBytes();
}

struct tLoad
{
    tArchiveHolder holder;
    bool failed = false;
    std::vector<std::string> messages;
};

void load(const char* data, std::int32_t size, kScribe::keScribeMode mode, tLoad& out)
{
    kScribe reader(size, data, mode);
    out.holder.transcribe(reader);
    reader.close();
    out.failed = reader.failed();
    for (const kString& message : reader.getErrorMessages())
        out.messages.push_back(message.c_str());
}

class GameObjectArchive : public ::testing::TestWithParam<kScribe::keScribeMode>
{
protected:
    void SetUp() override { g_postLoads.clear(); }
    kScribe::keScribeMode readMode() const
    {
        return GetParam() == kScribe::BINARY_WRITE ? kScribe::BINARY_READ : kScribe::TEXT_READ;
    }
};

TEST_P(GameObjectArchive, OwnedObjectsAndReferencesComeBackAndAGoneObjectLoadsAsNull)
{
    const ktArray<char> bytes = saveHolder(GetParam());
    ASSERT_GT(bytes.getCount(), 0);
    tLoad loaded;
    load(bytes.begin(), bytes.getCount(), readMode(), loaded);
    ASSERT_FALSE(loaded.failed) << (loaded.messages.empty() ? "" : loaded.messages[0]);
    EXPECT_TRUE(loaded.messages.empty());
    tArchiveHolder& h = loaded.holder;
    ASSERT_NE(h.a, nullptr);
    ASSERT_NE(h.b, nullptr);
    ASSERT_NE(h.bare, nullptr);
    EXPECT_TRUE(tessan_is_type<tArchived>(h.a));
    EXPECT_TRUE(tessan_is_type<tArchived>(h.b));
    EXPECT_TRUE(tessan_is_type<kGameObject>(h.bare)) << "a bare object stays a bare object";
    EXPECT_EQ(h.none, nullptr);
    EXPECT_STREQ(archived(h.a)->m_label.c_str(), "first");
    EXPECT_STREQ(archived(h.b)->m_label.c_str(), "second");
    // References point into what was loaded, forwards and backwards.
    EXPECT_EQ(archived(h.a)->m_partner, h.b);
    EXPECT_EQ(archived(h.b)->m_partner, h.a);
    EXPECT_EQ(h.focus, h.b);
    EXPECT_EQ(h.gone, nullptr);
    // Every object registered for its post-load call, the last one first.
    EXPECT_EQ(g_postLoads, (std::vector<std::string>{"second", "first"}));
    // Loaded objects have no archetype and no level: they are plain until a
    // level takes them on, and can be deleted as they are.
    EXPECT_EQ(h.a->getArchetype(), nullptr);
    h.release();
}

TEST_P(GameObjectArchive, TruncatedArchivesFailWithAMessage)
{
    const ktArray<char> bytes = saveHolder(GetParam());
    // A text value cut short still reads as a shorter value; a text archive
    // is only known to be truncated once a section is missing.
    std::int32_t end = bytes.getCount();
    if (GetParam() == kScribe::TEXT_WRITE)
        end = static_cast<std::int32_t>(std::string(bytes.begin(), bytes.end()).rfind("\r\n"));
    for (std::int32_t size = 0; size < end; ++size)
    {
        SCOPED_TRACE(size);
        tLoad loaded;
        load(bytes.begin(), size, readMode(), loaded);
        EXPECT_TRUE(loaded.failed);
        EXPECT_FALSE(loaded.messages.empty());
        loaded.holder.release();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, GameObjectArchive,
                         ::testing::Values(kScribe::BINARY_WRITE, kScribe::TEXT_WRITE),
                         [](const ::testing::TestParamInfo<kScribe::keScribeMode>& form)
                         { return form.param == kScribe::BINARY_WRITE ? "Binary" : "Text"; });

TEST(GameObjectArchive, DamagedObjectRecordsFailWithAMessage)
{
    registerFactory_kGameObjectRecord();
    const ktArray<char> bytes = saveHolder(kScribe::TEXT_WRITE);
    const std::string text(bytes.begin(), bytes.end());
    struct Case
    {
        const char* find;
        const char* replace;
        const char* message;
        const char* place = nullptr; // the second message, up to the damaged line's number
    } cases[] = {
        {"typeID: \"tArchived\"", "typeID: \"tNoSuchObject\"",
         "Failed to instantiate type: tNoSuchObject from pool: DefaultHeap"},
        // A class of another hierarchy is not made through the object factory.
        {"typeID: \"kGameObject\"", "typeID: \"kGameObjectRecord\"",
         "Failed to instantiate type: kGameObjectRecord from pool: DefaultHeap"},
        {"pool: \"DefaultHeap\"", "pool: \"NoSuchHeap\"",
         "Failed to instantiate type: tArchived from pool: NoSuchHeap"},
        {"kGameObject Version: 1", "kGameObject Version: 2", "Incompatible revision for class: kGameObject",
         "Revision 2 of class kGameObject read before line "},
        {"Partner: oid:", "Partner: oops:", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.replace);
        std::string damaged = text;
        const std::size_t at = damaged.find(c.find);
        ASSERT_NE(at, std::string::npos) << text;
        damaged.replace(at, std::strlen(c.find), c.replace);
        tLoad loaded;
        load(damaged.data(), static_cast<std::int32_t>(damaged.size()), kScribe::TEXT_READ, loaded);
        EXPECT_TRUE(loaded.failed);
        ASSERT_FALSE(loaded.messages.empty());
        if (c.message)
        {
            EXPECT_EQ(loaded.messages[0], c.message);
        }
        if (c.place)
        {
            // The place is the damaged line.
            ASSERT_GE(loaded.messages.size(), 2u);
            EXPECT_EQ(loaded.messages[1],
                      c.place + std::to_string(1 + std::count(damaged.begin(), damaged.begin() + at, '\n')));
        }
        EXPECT_EQ(loaded.holder.focus, nullptr) << "no reference is patched after a failure";
        loaded.holder.release();
    }
}
} // namespace
