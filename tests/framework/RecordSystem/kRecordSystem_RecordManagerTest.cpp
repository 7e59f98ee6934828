// Game-object records and the record manager: the four-level look-up chain,
// pruning of instance values, old object revisions, archetype loading and
// the resynch report after a level load.
#include <string>

#include "kRecordSystem_TestSupport.h"

using namespace recordtest;

namespace
{
class RecordManagerTest : public RecordFixture
{
protected:
    kRecordManager* makeManager()
    {
        kRecordManager* manager = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
        manager->setDDFOwner(&system());
        return manager;
    }
    // An unbound object record as the archive reader leaves it.
    static kGameObjectRecord* object(const char* name, const char* archetype, std::int32_t id)
    {
        kGameObjectRecord* record = new (*kMemorySystem::get().getDefaultHeap()) kGameObjectRecord();
        record->setName(kToken(name));
        record->setArchetypeName(kToken(archetype));
        record->setID(id);
        return record;
    }
    static kDerivedArchetypeRecord* derived(const char* name, const char* ddfName)
    {
        kDerivedArchetypeRecord* record =
            new (*kMemorySystem::get().getDefaultHeap()) kDerivedArchetypeRecord();
        record->setArchetypeName(kToken(name));
        record->setDDFName(kToken(ddfName));
        return record;
    }
    static std::int32_t lineCount(const kString& text)
    {
        std::int32_t lines = 0;
        for (const char* c = text.c_str(); *c; ++c)
            lines += *c == '\n';
        return lines;
    }
};

// An object record as an older program wrote it.
struct tOldObject final : kScribable
{
    std::int32_t revision = 2;
    std::int32_t id = 12;
    kRecordSystemImp::tValueMap values;
    void scribecall_onPostLoad(kScribe&) override {}
    void scribecall_transcribe(kScribe& s)
    {
        s.transcribeRevision("kGameObjectRecord", revision, 2);
        kToken archetypeToken("Base");
        kString archetypeText("Base");
        if (revision >= 3)
            s.transcribe("ArchetypeName", archetypeToken);
        else
            s.transcribe("DDFName", archetypeText);
        kTransform transform;
        transform.scale = 2.0f;
        kToken name("Old");
        s.transcribe("Transform", transform);
        s.transcribe("Name", name);
        s.transcribe("ID", id);
        s.transcribeSection("InstanceValues",
                            [&] { kRecordSystemImp::transcribeValueMap(s, "InstanceValues", values); });
    }
};

// Turns every "Twio" of an archive into "Twin": two keys of one map made the
// same, as only a damaged file can hold them.
void twin(std::string& bytes)
{
    for (std::size_t at = bytes.find("Twio"); at != std::string::npos; at = bytes.find("Twio", at))
        bytes.replace(at, 4, "Twin");
}

TEST_F(RecordManagerTest, LookUpRunsThroughObjectDerivedArchetypeAndDDFRecord)
{
    kDerivedArchetypeRecord archetype;
    archetype.setArchetypeName(kToken("Fast"));
    archetype.resynch(ddf("Base"));
    setValue(archetype.getOverriddenItems(), "jump", 3.0f);
    setValue(archetype.getOverriddenItems(), "power", 4);

    kTransform at;
    kGameObjectRecord object(archetype, at, kToken("runner"), 5);
    EXPECT_EQ(object.getArchetypeName(), kToken("Fast"));
    setValue(object.getInstanceValues(), "power", 8);

    struct tCase
    {
        const char* item;
        std::int32_t type;
        float value;
    } cases[] = {
        {"power", kDDFVariant::tagOf<std::int32_t>(), 8}, // the object's own value over the override
        {"jump", kDDFVariant::tagOf<float>(), 3.0f},      // the override
        {"hp", kDDFVariant::tagOf<std::int32_t>(), 3},    // the DDF record
        {"label", kDDFVariant::tagOf<kToken>(), 0},       // the DDF record
        {"nothing", -1, 0},
    };
    for (const tCase& c : cases)
    {
        const kDDFVariant* value = object.getVariant(kToken(c.item));
        ASSERT_EQ(typeOf(value), c.type) << c.item;
        if (c.type == kDDFVariant::tagOf<std::int32_t>())
        {
            EXPECT_EQ(value->get<std::int32_t>(), static_cast<std::int32_t>(c.value)) << c.item;
        }
        else if (c.type == kDDFVariant::tagOf<float>())
        {
            EXPECT_EQ(value->get<float>(), c.value) << c.item;
        }
    }
    kGameObjectRecord unbound;
    EXPECT_EQ(unbound.getVariant(kToken("hp")), nullptr);
    EXPECT_EQ(unbound.getID(), -1);
}

TEST_F(RecordManagerTest, ObjectResynchKeepsInstanceScopedValuesOfTheArchetypesType)
{
    kArchetypeRecord archetype(ddf("Base"), kToken("Base"), kToken("Base"));
    kGameObjectRecord object;
    auto& values = object.getInstanceValues();
    setValue(values, "hp", 9);        // instance scope, int: kept
    setValue(values, "speed", 2.0f);  // instance scope (unspecified), float: kept
    setValue(values, "jump", 2);      // float in the record: dropped
    setValue(values, "weight", 1.0f); // static: dropped
    setValue(values, "missing", 1);   // not in the record: dropped
    object.resynch(archetype);
    EXPECT_EQ(values.getCount(), 2u);
    EXPECT_EQ(object.getVariant(kToken("hp"))->get<std::int32_t>(), 9);
    EXPECT_EQ(object.getVariant(kToken("jump"))->get<float>(), 1.5f);
    EXPECT_EQ(object.getArchetype(), &archetype);
}

TEST_F(RecordManagerTest, OldObjectRevisionsAreConverted)
{
    for (std::int32_t revision : {2, 3, 4})
    {
        tOldObject old;
        old.revision = revision;
        setValue(old.values, "label", kString("x"));
        kGameObjectRecord loaded;
        ASSERT_EQ(roundTrip(old, loaded, kScribe::TEXT_WRITE), "") << revision;
        EXPECT_EQ(loaded.getArchetypeName(), kToken("Base")) << revision;
        EXPECT_EQ(loaded.getName(), kToken("Old"));
        EXPECT_EQ(loaded.getID(), 12);
        EXPECT_EQ(loaded.getTransform().scale, 2.0f);
        const std::int32_t expected =
            revision < 4 ? kDDFVariant::tagOf<kToken>() : kDDFVariant::tagOf<kString>();
        EXPECT_EQ(typeOf(loaded.getVariant(kToken("label"))), expected) << revision;
    }
    tOldObject ancient;
    ancient.revision = 1;
    kGameObjectRecord loaded;
    EXPECT_NE(roundTrip(ancient, loaded, kScribe::BINARY_WRITE), "");
}

// The first free id follows the largest id read: the largest a level can
// hold would leave none after it, and the record is refused by name. One
// below it loads, in both forms.
TEST_F(RecordManagerTest, AnObjectRecordWithTheLargestIdIsRefused)
{
    for (const kScribe::keScribeMode mode : {kScribe::TEXT_WRITE, kScribe::BINARY_WRITE})
    {
        tOldObject largest;
        largest.revision = 4;
        largest.id = INT32_MAX;
        kGameObjectRecord refused;
        EXPECT_EQ(roundTrip(largest, refused, mode),
                  "Object record \"Old\" has the id 2147483647, which leaves no id after it");
        largest.id = INT32_MAX - 1;
        kGameObjectRecord loaded;
        EXPECT_EQ(roundTrip(largest, loaded, mode), "");
        EXPECT_EQ(loaded.getID(), INT32_MAX - 1);
    }
}

TEST_F(RecordManagerTest, BackwardsCompatibleAddsRaiseTheFirstFreeID)
{
    kRecordManager* manager = makeManager();
    EXPECT_EQ(manager->getFirstFreeID(), 0);
    for (std::int32_t id : {4, 2, 9})
        ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("o", "Base", id)));
    EXPECT_EQ(manager->getFirstFreeID(), 10);
    EXPECT_EQ(manager->getGameObjectRecords().getCount(), 3);
    // The largest id leaves no id after it (a level's load refuses such a
    // record): one made in memory leaves the first free id below it, never
    // at an id a record holds; the next one raises it.
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("o", "Base", INT32_MAX)));
    EXPECT_EQ(manager->getFirstFreeID(), 10);
    EXPECT_EQ(manager->getGameObjectRecords().getCount(), 4);
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("o", "Base", 11)));
    EXPECT_EQ(manager->getFirstFreeID(), 12);
    manager->clear();
    EXPECT_EQ(manager->getFirstFreeID(), 0);
    EXPECT_EQ(manager->getGameObjectRecords().getCount(), 0);
    delete manager;
}

TEST_F(RecordManagerTest, ArchetypesAreLoadedOnceAndReleasedWithTheManager)
{
    kRecordManager* manager = makeManager();
    kString message;
    kArchetypeRecord* first = manager->loadArchetype(kToken("Full"), message);
    ASSERT_NE(first, nullptr) << message.c_str();
    EXPECT_EQ(manager->loadArchetype(kToken("Full"), message), first);
    EXPECT_EQ(uses("Full"), 1);
    EXPECT_EQ(first->getArchetypeName(), kToken("Full"));
    EXPECT_EQ(first->getDDFName(), kToken("Full"));
    EXPECT_EQ(manager->loadArchetype(kToken("Nowhere"), message), nullptr);
    EXPECT_FALSE(message.isEmpty());
    // A second resynch rebinds without piling up loads.
    kString report;
    EXPECT_EQ(manager->resynch(report), 1);
    EXPECT_EQ(uses("Full"), 1);
    delete manager;
    EXPECT_EQ(uses("Full"), 0);
}

TEST_F(RecordManagerTest, ResynchBindsObjectsAndReportsWhatCannotBeLoaded)
{
    kRecordManager* manager = makeManager();
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("a", "Full", 1)));
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("lost", "Missing", 2)));
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("b", "Child", 3)));
    kString message;
    EXPECT_EQ(manager->resynch(message), 2);
    EXPECT_EQ(lineCount(message), 1);
    EXPECT_EQ(std::string(message.c_str()).rfind("Game object lost of archetype Missing failed to load; ", 0),
              0u)
        << message.c_str();
    const auto& records = manager->getGameObjectRecords();
    ASSERT_EQ(records.getCount(), 2);
    EXPECT_EQ(records[0]->getName(), kToken("a"));
    EXPECT_EQ(records[1]->getName(), kToken("b"));
    EXPECT_EQ(records[1]->getVariant(kToken("hp"))->get<std::int32_t>(), 5); // inherited through Child
    EXPECT_TRUE(manager->getArchetypes().exists(kToken("Child")));
    delete manager;
    EXPECT_EQ(uses("Full") + uses("Child"), 0);
}

TEST_F(RecordManagerTest, ADerivedArchetypeWithoutItsDDFIsDroppedWithItsObjects)
{
    kRecordManager* manager = makeManager();
    ASSERT_TRUE(manager->addDerivedArchetype(derived("Ghost", "Gone")));
    ASSERT_TRUE(manager->addDerivedArchetype(derived("Fast", "Base")));
    ASSERT_TRUE(manager->addDerivedArchetype(derived("Full", "Gone"))); // a DDF of its own name exists
    kScribe unused(kScribe::TEXT_WRITE);
    manager->onPostLoad(unused);
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("g", "Ghost", 1)));
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("f", "Fast", 2)));
    ASSERT_TRUE(manager->backwardsCompatibilityAdd(object("u", "Full", 3)));

    kString message;
    EXPECT_EQ(manager->resynch(message), 2);
    const std::string text = message.c_str();
    EXPECT_EQ(lineCount(message), 3) << text;
    EXPECT_NE(text.find("Archetype Ghost of DDF Gone failed to load; "), std::string::npos) << text;
    EXPECT_NE(text.find("Archetype Full of DDF Gone failed to load; "), std::string::npos) << text;
    EXPECT_NE(text.find("Game object g of archetype Ghost failed to load; "), std::string::npos) << text;
    EXPECT_FALSE(manager->getArchetypes().exists(kToken("Ghost")));
    EXPECT_FALSE(manager->getDerivedArchetypes().exists(kToken("Ghost")));
    // The object of "Full" falls back to the plain archetype of that name.
    const auto& records = manager->getGameObjectRecords();
    ASSERT_EQ(records.getCount(), 2);
    EXPECT_EQ(records[0]->getArchetype()->typeinfo(), &kDerivedArchetypeRecord::s_typeinfo);
    EXPECT_EQ(records[1]->getArchetype()->typeinfo(), &kArchetypeRecord::s_typeinfo);

    // Text already in error counts as a failure too.
    kString earlier("earlier\n");
    EXPECT_EQ(manager->resynch(earlier), 2);
    delete manager;
    EXPECT_EQ(uses("Base") + uses("Full"), 0);
}
// A map is written from its keys, so a key listed twice is damage: the
// archive is refused with the map and the key named, in both forms and for
// every map of the records, owned derived archetypes (the second of which
// had already asked for its post-load call) as well as values.
TEST_F(RecordManagerTest, AKeyListedTwiceInAMapRefusesTheArchive)
{
    // The manager's archive makes its derived archetypes by class name, as
    // the program has them registered at start-up.
    registerFactory_kDerivedArchetypeRecord();
    const char* const twice = "the key \"Twin\" is listed twice";
    for (kScribe::keScribeMode mode : {kScribe::BINARY_WRITE, kScribe::TEXT_WRITE})
    {
        const char* const form = mode == kScribe::TEXT_WRITE ? "text" : "binary";
        {
            kRecordManager written;
            ASSERT_TRUE(written.addDerivedArchetype(derived("Twin", "Base")));
            ASSERT_TRUE(written.addDerivedArchetype(derived("Twio", "Base")));
            kRecordManager loaded;
            const std::string message = roundTrip(written, loaded, mode, twin);
            EXPECT_EQ(message.rfind(std::string("DerivedArchetypes: ") + twice, 0), 0u) << form << ": " << message;
            EXPECT_LE(loaded.getDerivedArchetypes().getCount(), 1u) << form;
        }
        {
            kDerivedArchetypeRecord written;
            written.setArchetypeName(kToken("Fast"));
            written.setDDFName(kToken("Base"));
            setValue(written.getOverriddenItems(), "Twin", 1);
            setValue(written.getOverriddenItems(), "Twio", 2);
            kDerivedArchetypeRecord loaded;
            const std::string message = roundTrip(written, loaded, mode, twin);
            EXPECT_EQ(message.rfind(std::string("OverridenItems: ") + twice, 0), 0u) << form << ": " << message;
        }
        {
            kGameObjectRecord written;
            written.setArchetypeName(kToken("Base"));
            setValue(written.getInstanceValues(), "Twin", 1.0f);
            setValue(written.getInstanceValues(), "Twio", 2.0f);
            kGameObjectRecord loaded;
            const std::string message = roundTrip(written, loaded, mode, twin);
            EXPECT_EQ(message.rfind(std::string("InstanceValues: ") + twice, 0), 0u) << form << ": " << message;
        }
    }
}
} // namespace
