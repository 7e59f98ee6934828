// The framework systems root: object-mask bits, the systems it creates and
// destroys, and the class registrations archives rely on.
#include <gtest/gtest.h>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/TextPakSystem/kTextPakSystem.h"

namespace
{
bool allSystemsExist()
{
    return kScriptSystem::get() && kTextPakSystem::get() && kDDFSystem::get() && kMessageSystem::get() &&
           ktSingleton<kStateEngineSystem>::get();
}
// Asks for each system to be gone; the negation of allSystemsExist would already hold with a
// single one missing.
bool noSystemExists()
{
    return !kScriptSystem::get() && !kTextPakSystem::get() && !kDDFSystem::get() && !kMessageSystem::get() &&
           !ktSingleton<kStateEngineSystem>::get();
}
} // namespace

// One test: the mask bits depend on being the first names of the program.
TEST(BrevindoSystems, CreatesTicksAndDestroysTheFrameworkSystems)
{
    // An assertion rather than an expectation, because the next line dereferences the singleton.
    ASSERT_TRUE(kBrevindoSystems::create("kBrevindoSystems", *kMemorySystem::get().getDefaultHeap()));
    kBrevindoSystems& root = *kBrevindoSystems::get();
    root.createSystems();

    struct
    {
        const char* name;
        kMask mask;
    } masks[] = {{"Wall", 1},      {"MovingSolid", 2},  {"Floor", 4},
                 {"LedgeGrab", 8}, {"CameraSolid", 16}, {"Sixth", 32}};
    // Each name is worth one bit, given by its order of registration: Wall is the first, 1 << 0 =
    // 1, and Sixth the sixth, 1 << 5 = 32. A further name registered ahead of these would take a
    // bit and shift the masks after it, so new names belong at the end.
    for (const auto& m : masks)
        EXPECT_EQ(kObjectMask::registerObjectType(kToken(m.name)), m.mask) << m.name;

    EXPECT_TRUE(allSystemsExist());
    // The script system has a heap of its own, found by the system's name, which must disappear
    // together with the system below.
    EXPECT_NE(kMemorySystem::get().getHeap("kScriptSystem"), nullptr);
    EXPECT_STREQ(kDDFSystem::get()->getName().c_str(), "kDDFSystem");
    root.tickSystems(1.0f / 60.0f);

    // No DDF pak yet (as on a disc without one): records fail cleanly.
    kString error;
    EXPECT_EQ(kDDFSystem::get()->loadDDFRecord(kToken("Any"), error, false), nullptr);

    // Only the systems go here; the root object itself lives on, which keeps the reference valid
    // for the second call.
    root.destroySystems();
    EXPECT_TRUE(noSystemExists());
    EXPECT_EQ(kMemorySystem::get().getHeap("kScriptSystem"), nullptr);
    // A repeated call finds nothing left to destroy and must be harmless.
    root.destroySystems();
    EXPECT_TRUE(noSystemExists());
    // From here on root refers to a destroyed object and must not be used.
    kBrevindoSystems::destroy();
    EXPECT_EQ(kBrevindoSystems::get(), nullptr);
}

TEST(BrevindoSystems, RegisteredClassesAreCreatedByName)
{
    // Registers the classes itself, so that the test does not depend on another one having run
    // first.
    registerBrevindoClasses();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    struct
    {
        kFactory& factory;
        const char* name;
    } cases[] = {
        {kGameLevelRecord::getFactory(), "kGameLevelRecord"},
        {kGameObjectRecord::getFactory(), "kGameObjectRecord"},
        {kGameObjectArchetype::getFactory(), "kGameObjectArchetype"},
        {kRecordManager::getFactory(), "kRecordManager"},
        {kDerivedArchetypeRecord::getFactory(), "kDerivedArchetypeRecord"},
        {kArchetypeRecord::getFactory(), "kDerivedArchetypeRecord"}, // through the parent factory
    };
    // Looks the names up without creating anything, so a missing registration is reported by name
    // before the objects below are made.
    for (const auto& c : cases)
        EXPECT_TRUE(c.factory.exists(kToken(c.name))) << c.name;

    // The result is cast to the class whose factory was asked, and tessan_cast then shows that the
    // object really is of the derived class.
    kArchetypeRecord* derived = static_cast<kArchetypeRecord*>(
        kArchetypeRecord::getFactory().create(kToken("kDerivedArchetypeRecord"), heap));
    ASSERT_NE(derived, nullptr);
    EXPECT_NE(tessan_cast<kDerivedArchetypeRecord>(derived), nullptr);
    // The caller owns what create returns. Deleting through the parent type relies on that type
    // having a virtual destructor.
    delete derived;
    delete static_cast<kGameLevelRecord*>(
        kGameLevelRecord::getFactory().create(kToken("kGameLevelRecord"), heap));
    delete static_cast<kGameObjectArchetype*>(
        kGameObjectArchetype::getFactory().create(kToken("kGameObjectArchetype"), heap));
}
