// The element root: counted archetype loads, clones that copy set-up and
// not state, the archetype factories and the abstract kinds.
#include <gtest/gtest.h>

#include "aHudSystem_TestSupport.h"
#include "game/HudSystem/aHudSystem_HudBase.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"

namespace
{
// Both counters are globals that outlive a test, so a test that reads them must zero them first.
// They can't be plain members of Counting, because onLoad() and onDeload() are const.
int g_loads = 0;
int g_deloads = 0;

class Counting : public aHudBaseArchetype
{
public:
    void onLoad() const override { ++g_loads; }
    void onDeload() const override { ++g_deloads; }
    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override;
};

// An element whose run-time state (ticks) must not reach its clones.
class Ticking : public aHudBase
{
public:
    // Naming the concrete type makes the copy a Ticking, which the static_cast on the clone's
    // result relies on.
    aHudBase* clone() override { return cloneAs<Ticking>(); }
    void tick(float) override { ++ticks; }
    int ticks = 0;
};

aHudBase* Counting::instantiateHudElement(const kGameObjectRecord& record, kString& err) const
{
    // Passing *this ties the element to this archetype: getArchetype() later returns its address.
    // The tests therefore declare the archetype before the elements, so that it is destroyed after
    // them.
    return makeElement<Ticking>(record, *this, err);
}

TEST(HudBaseTest, LoadsAreCounted)
{
    g_loads = g_deloads = 0;
    hudtest::TableRecord record;
    Counting archetype;
    kGameObjectRecord objectRecord(record, kTransform(), kToken("a"), 1);
    kString err;
    std::unique_ptr<aHudBase> first(archetype.instantiateHudElement(objectRecord, err));
    std::unique_ptr<aHudBase> second(archetype.instantiateHudElement(objectRecord, err));
    first->load();
    second->load();
    first->deload();
    // Two loads reach onLoad() once. The first deload() leaves one load outstanding, so onDeload()
    // must wait for the second.
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(g_deloads, 0);
    second->deload();
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(g_deloads, 1);
}

TEST(HudBaseTest, CloneCopiesSetUpNotState)
{
    hudtest::TableRecord record;
    Counting archetype;
    const kTransform at(kVectorF3(1.0f, 2.0f, 3.0f), 1.0f, kQuatF4(0, 0, 0, 1));
    kGameObjectRecord objectRecord(record, at, kToken("a"), 1);
    kString err;
    std::unique_ptr<Ticking> prototype(
        static_cast<Ticking*>(archetype.instantiateHudElement(objectRecord, err)));
    ASSERT_NE(prototype, nullptr);
    EXPECT_TRUE(prototype->getTransform() == at);
    EXPECT_EQ(prototype->getArchetype(), &archetype);
    const kTransform moved(kVectorF3(4.0f, 5.0f, 6.0f), 2.0f, kQuatF4(0, 0, 0, 1));
    // The prototype is moved away from the record's transform before it is cloned. The copy must
    // then match the prototype as it stands, not as the record first placed it.
    prototype->setTransform(moved);
    prototype->tick(1.0f);
    std::unique_ptr<Ticking> copy(static_cast<Ticking*>(prototype->clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getTransform() == moved);
    EXPECT_EQ(copy->getArchetype(), &archetype);
    EXPECT_EQ(copy->ticks, 0);
    EXPECT_EQ(copy->getThunk("aiAnything"), -1);
    // Ticking declares no type info of its own, so the copy reports that of aHudBase.
    EXPECT_EQ(copy->typeinfo(), &aHudBase::s_typeinfo);
}

TEST(HudBaseTest, AbstractKindsMakeNothing)
{
    // The roots are found through the game-object archetype factory's chain
    // but create nothing; their elements are not game objects.
    registerFactory_aHudBaseArchetype();
    EXPECT_TRUE(kGameObjectArchetype::getFactory().exists(kToken("aHudBaseArchetype")));
    // A registered name and a null result together tell an abstract kind from an unknown one,
    // which exists() would deny.
    EXPECT_EQ(kGameObjectArchetype::getFactory().create(kToken("aHudBaseArchetype"), hudtest::heap()),
              nullptr);
    Counting archetype;
    hudtest::TableRecord record;
    kGameObjectRecord objectRecord(record, kTransform(), kToken("a"), 1);
    kString err;
    EXPECT_EQ(archetype.instantiateGameObject(objectRecord, err), nullptr);
    EXPECT_FALSE(err.isEmpty());
}
} // namespace
