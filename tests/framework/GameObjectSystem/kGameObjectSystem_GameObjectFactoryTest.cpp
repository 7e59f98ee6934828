// Object ids: unique for a level's life, whether they come from the level's
// records or are given to objects made while the records are being made.
#include <vector>

#include "kGameObjectSystem_TestSupport.h"

using namespace objtest;

namespace
{
// An object whose making makes another first, as a record's script does
// that makes objects in "initialiseSelf".
class kMakerArchetype : public kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        made = getGameObjectManager()->createGameObject(kToken("Thing"), kTransform());
        return make<kTestThing>(record, err);
    }

public:
    static inline kGameObject* made = nullptr;
};
TESSAN_DEFINE_TYPEINFO(kMakerArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kMakerArchetype, objtest::kTestThingArchetype)

class FactoryTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_kMakerArchetype();
        setDDFs({{"Thing", ddfText("kTestThing")}, {"Maker", ddfText("kMaker", "", "\"Thing\"")}});
        kMakerArchetype::made = nullptr;
    }
};

TEST_F(FactoryTest, ObjectsMadeWhileRecordsAreMadeTakeIdsNoRecordHas)
{
    addRecord("Maker", "M", 0);
    addRecord("Thing", "T", 5);
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED);
    kGameObject* made = kMakerArchetype::made;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getID(), 6);
    EXPECT_EQ(manager.getGameObject(std::int32_t(0)), thing("M"));
    EXPECT_EQ(manager.getGameObject(std::int32_t(5)), thing("T"));
    EXPECT_EQ(manager.getGameObject(std::int32_t(6)), made);
    EXPECT_EQ(manager.getObjectCount(), 3u);
    // Objects made in play carry on after them.
    kGameObject* later = manager.createGameObject(kToken("Thing"), kTransform());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getID(), 7);
}

// Objects made in play carry on after the largest id of the objects the
// records made: a record left out (its class unknown) leaves its id free,
// unless objects made while the records were made already went past it.
TEST_F(FactoryTest, PlayIdsCarryOnAfterTheLargestIdMade)
{
    struct tRecord
    {
        const char* ddf;
        std::int32_t id;
    };
    const struct
    {
        const char* what;
        std::vector<tRecord> records;
        std::int32_t firstInPlay;
    } cases[] = {
        {"no records", {}, 0},
        {"1 made, 9 left out", {{"Thing", 1}, {"Ghost", 9}}, 2},
        {"9 left out, 1 made", {{"Ghost", 9}, {"Thing", 1}}, 2},
        {"1 and 9 made", {{"Thing", 1}, {"Thing", 9}}, 10},
        {"every record left out", {{"Ghost", 4}}, 0},
        // The maker's object took 10, above every record's id.
        {"1 made by a maker, 9 left out", {{"Maker", 1}, {"Ghost", 9}}, 11},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        setDDFs({{"Thing", ddfText("kTestThing")},
                 {"Maker", ddfText("kMaker", "", "\"Thing\"")},
                 {"Ghost", ddfText("kNoSuchClass")}});
        for (const tRecord& r : c.records)
            addRecord(r.ddf, "", r.id);
        initialise();
        kGameObject* later = manager.createGameObject(kToken("Thing"), kTransform());
        if (!later)
        {
            // No record loaded the archetype: load it as play would.
            ASSERT_NE(manager.loadArchetype(kToken("Thing")), nullptr);
            later = manager.createGameObject(kToken("Thing"), kTransform());
        }
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->getID(), c.firstInPlay);
        EXPECT_EQ(manager.getGameObject(c.firstInPlay), later);
        kGameObject* next = manager.createGameObject(kToken("Thing"), kTransform());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->getID(), c.firstInPlay + 1);
    }
}

TEST_F(FactoryTest, RecordsThatRepeatAnIdRefuseTheLevel)
{
    addRecord("Thing", "First", 4);
    addRecord("Thing", "Other", 2);
    addRecord("Maker", "Second", 4);
    handedOver = true;
    kString err;
    EXPECT_EQ(manager.initialise(records, level, err), K_RESULT_FAILED);
    const std::string text = err.c_str();
    EXPECT_NE(text.find("\"First\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Second\""), std::string::npos) << text;
    EXPECT_NE(text.find(" 4"), std::string::npos) << text;
    // Nothing was made, not even by a record's own making.
    EXPECT_EQ(manager.getObjectCount(), 0u);
    EXPECT_EQ(kMakerArchetype::made, nullptr);
}
} // namespace
