// The object-systems holder: the seven systems are created, ticked and
// destroyed in the fixed orders (dialog first in a frame; the controllers
// after tug of war and before audio), the controllers take the mapping file
// "INPUTMAP.XML", room for all 32 damage-type names is reserved, and after
// destroying none of the systems remains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/AttackSystem/aAttackSystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"
#include "game/GuiSystem/aUiFaceDDFSystem.h"
#include "game/TOWSystem/aTOWSystem.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"

namespace
{
template <class tSpan> std::vector<std::string> names(tSpan steps)
{
    std::vector<std::string> out;
    for (const auto& step : steps)
        out.emplace_back(step.system);
    return out;
}

// The names of the systems that exist, in the order they are created.
template <class... T> std::vector<std::string> existingOf()
{
    std::vector<std::string> out;
    ((T::get() ? out.emplace_back(T::get()->getName().c_str()), 0 : 0), ...);
    return out;
}

std::vector<std::string> existing()
{
    return existingOf<aBodySystem, aAttackSystem, aAudioSystem, aTOWSystem, aUiFaceDDFSystem, aDialogSystem,
                      aControllerSystem>();
}

TEST(QuorvObjectsSystems, OrdersOfCreationTickAndDestruction)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(names(aQuorvObjectsSystems::getCreateOrder()),
              (V{"aBodySystem", "aAttackSystem", "aAudioSystem", "aTOWSystem", "aUiFaceDDFSystem",
                 "aDialogSystem", "aControllerSystem"}));
    EXPECT_EQ(names(aQuorvObjectsSystems::getTickOrder()),
              (V{"aDialogSystem", "aTOWSystem", "aControllerSystem", "aAudioSystem"}));
    EXPECT_EQ(names(aQuorvObjectsSystems::getDestroyOrder()),
              (V{"aDialogSystem", "aTOWSystem", "aAttackSystem", "aBodySystem", "aUiFaceDDFSystem",
                 "aControllerSystem", "aAudioSystem"}));
}

TEST(QuorvObjectsSystems, CreatesEverySystemUnderItsNameAndDestroysThemAll)
{
    ASSERT_TRUE(aQuorvObjectsSystems::create("aQuorvObjectsSystems", *kMemorySystem::get().getDefaultHeap()));
    aQuorvObjectsSystems& holder = *aQuorvObjectsSystems::get();
    holder.createSystems();
    EXPECT_EQ(existing(),
              (std::vector<std::string>{"aBodySystem", "aAttackSystem", "aAudioSystem", "aTOWSystem",
                                        "aUiFaceDDFSystem", "aDialogSystem", "aControllerSystem"}));
    ASSERT_NE(aControllerSystem::get(), nullptr);
    EXPECT_EQ(aControllerSystem::get()->getMappingFile(), "INPUTMAP.XML");
    EXPECT_GE(aDamageTypeMask::getRegistry().getCapacity(), 32);
    holder.tickSystems(1.0f / 60);
    holder.destroySystems();
    EXPECT_TRUE(existing().empty());
    aQuorvObjectsSystems::destroy();
}
} // namespace

TEST(QuorvObjectsSystems, BodyAndAttackDataOwnTheirTextPaks)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    ASSERT_TRUE(kTextPakSystem::create(kString("kTextPakSystem"), heap));
    ASSERT_TRUE(aBodySystem::create(kString("aBodySystem"), heap));
    ASSERT_TRUE(aAttackSystem::create(kString("aAttackSystem"), heap));
    kiTextPakOwner& body = *aBodySystem::get();
    EXPECT_FALSE(body.isPakLoaded());
    EXPECT_FALSE(body.loadPak(false)); // no folder yet, so no pak
    body.setPakDirectory(kString("GAMEDATA/BODY/"), kString("MAIN"));
    aAttackSystem::get()->setPakDirectory(kString("GAMEDATA/ATTACK/"), kString("MAIN"));
    // A second folder replaces the first pak.
    body.setPakDirectory(kString("GAMEDATA/BODIES/"), kString("MAIN"));
    const ktArray<kTextPak*>& paks = kTextPakSystem::get()->getTextPaks();
    ASSERT_EQ(paks.getCount(), 2);
    std::vector<std::string> files;
    for (const kTextPak* pak : paks)
        files.push_back(pak->getPath().asString('/').c_str());
    EXPECT_EQ(files, (std::vector<std::string>{"GAMEDATA/ATTACK/ADF_PAK.PAK", "GAMEDATA/BODIES/BDF_PAK.PAK"}));
    aBodySystem::destroy();
    EXPECT_EQ(paks.getCount(), 1);
    // The text paks' system may go first: the attack system's pak went with
    // it.
    kTextPakSystem::destroy();
    aAttackSystem::destroy();
}
