// The hero classes: every archetype name is found by every factory from its
// own up to the root, each type makes a hero of its own class, Grix spins
// while charging and needs its four items, and the ogre never double jumps.
#include <gtest/gtest.h>

#include <cstring>

#include "support/kTestSupport_ArchetypeError.h"
#include "aHeroSystem_HeroSupport.h"

namespace
{
using herotest::g_calls;
using Lines = std::vector<std::string>;

using tFactoryOf = kFactory& (*)();

// Builds for every archetype name the chain of factories from the root down to its own and asks
// each of them to create that name. Asking only the type's own factory would not show that the
// registration reached its ancestors.
TEST(HeroFactories, EveryArchetypeIsFoundByEachAncestorFactory)
{
    // The lookups below go by name, so the types are registered before the first create.
    registerFactory_aHeroBaseArchetype();
    registerFactory_aStandardHeroArchetype();
    registerFactory_aOgreHeroArchetype();
    registerFactory_aBFGRukoArchetype();
    registerFactory_aRukoArchetype();
    registerFactory_aPlimmArchetype();
    registerFactory_aKestrumArchetype();
    registerFactory_aVorlanArchetype();
    registerFactory_aGrixArchetype();
    registerFactory_aPCHulvakArchetype();
    registerFactory_aTutorialRukoArchetype();
    registerFactory_aDeathmatchRukoArchetype();
    registerFactory_aDeathmatchPlimmArchetype();
    registerFactory_aDeathmatchKestrumArchetype();
    registerFactory_aDeathmatchVorlanArchetype();
    registerFactory_aDeathmatchGrixArchetype();
    // These four are asked for every name, so indices 0 to 3 in a failure trace are always these.
    const tFactoryOf root[] = {&kGameObjectArchetype::getFactory, &aAvatarArchetype::getFactory,
                               &aPlayerArchetype::getFactory, &aHeroBaseArchetype::getFactory};
    const struct
    {
        const char* name;
        // The factories beneath aHeroBaseArchetype, ending with the type's own. It is empty for
        // aHeroBaseArchetype itself, whose factory already closes the root list.
        std::vector<tFactoryOf> below;
    } cases[] = {
        {"aHeroBaseArchetype", {}},
        {"aStandardHeroArchetype", {&aStandardHeroArchetype::getFactory}},
        {"aOgreHeroArchetype", {&aOgreHeroArchetype::getFactory}},
        {"aBFGRukoArchetype", {&aStandardHeroArchetype::getFactory, &aBFGRukoArchetype::getFactory}},
        {"aRukoArchetype", {&aStandardHeroArchetype::getFactory, &aRukoArchetype::getFactory}},
        {"aPlimmArchetype", {&aStandardHeroArchetype::getFactory, &aPlimmArchetype::getFactory}},
        {"aKestrumArchetype", {&aStandardHeroArchetype::getFactory, &aKestrumArchetype::getFactory}},
        {"aVorlanArchetype", {&aStandardHeroArchetype::getFactory, &aVorlanArchetype::getFactory}},
        {"aGrixArchetype", {&aStandardHeroArchetype::getFactory, &aGrixArchetype::getFactory}},
        {"aPCHulvakArchetype", {&aStandardHeroArchetype::getFactory, &aPCHulvakArchetype::getFactory}},
        {"aTutorialRukoArchetype",
         {&aStandardHeroArchetype::getFactory, &aTutorialRukoArchetype::getFactory}},
        {"aDeathmatchRukoArchetype",
         {&aStandardHeroArchetype::getFactory, &aRukoArchetype::getFactory,
          &aDeathmatchRukoArchetype::getFactory}},
        {"aDeathmatchPlimmArchetype",
         {&aStandardHeroArchetype::getFactory, &aPlimmArchetype::getFactory,
          &aDeathmatchPlimmArchetype::getFactory}},
        {"aDeathmatchKestrumArchetype",
         {&aStandardHeroArchetype::getFactory, &aKestrumArchetype::getFactory,
          &aDeathmatchKestrumArchetype::getFactory}},
        {"aDeathmatchVorlanArchetype",
         {&aStandardHeroArchetype::getFactory, &aVorlanArchetype::getFactory,
          &aDeathmatchVorlanArchetype::getFactory}},
        {"aDeathmatchGrixArchetype",
         {&aStandardHeroArchetype::getFactory, &aGrixArchetype::getFactory,
          &aDeathmatchGrixArchetype::getFactory}},
    };
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    for (const auto& c : cases)
    {
        // For aDeathmatchRukoArchetype the chain has 4 + 3 = 7 factories: index 4 is the standard
        // hero's, 5 the Ruko's and 6 its own.
        std::vector<tFactoryOf> chain(std::begin(root), std::end(root));
        chain.insert(chain.end(), c.below.begin(), c.below.end());
        for (std::size_t i = 0; i < chain.size(); ++i)
        {
            SCOPED_TRACE(std::string(c.name) + " in factory " + std::to_string(i));
            auto* archetype = static_cast<kGameObjectArchetype*>(chain[i]().create(kToken(c.name), heap));
            // An assertion rather than an expectation, because the next line dereferences the
            // result.
            ASSERT_NE(archetype, nullptr);
            // An ancestor's factory must hand out the named type, not an object of the ancestor's
            // own class.
            EXPECT_STREQ(archetype->typeinfo()->getName(), c.name);
            delete archetype;
        }
    }
    // A story hero's factory does not know its siblings.
    EXPECT_FALSE(aRukoArchetype::getFactory().exists(kToken("aDeathmatchPlimmArchetype")));
    // This matches the table, where the ogre's chain goes from the hero base straight to its own
    // factory.
    EXPECT_FALSE(aStandardHeroArchetype::getFactory().exists(kToken("aOgreHeroArchetype")));
}

class HeroClasses : public herotest::HeroFixture
{
};

// Keyed by item name, so that a test can drop a single definition and compare the load error with
// the same key.
const std::map<std::string, std::string> GRIX_ITEMS = {
    {"soundCueNameGrixSpinUp", "string soundCueNameGrixSpinUp = \"SpinUp\";"},
    {"soundCueNameGrixSpinLoop", "string soundCueNameGrixSpinLoop = \"SpinLoop\";"},
    {"soundCueNameGrixSpinDown", "string soundCueNameGrixSpinDown = \"SpinDown\";"},
    {"spinSoundLoopCrossfadeTime", "float spinSoundLoopCrossfadeTime = 0.25;"}};

TEST_F(HeroClasses, EachTypeMakesAHeroOfItsOwnClass)
{
    const struct
    {
        const char* type;
        const char* heroClass;
        // Whether the class derives from aStandardHero, which also decides whether it offers
        // aiComboPerformer.
        bool standard;
    } cases[] = {
        {"aRuko", "aRuko", true},
        {"aBFGRuko", "aBFGRuko", true},
        {"aDeathmatchVorlan", "aDeathmatchVorlan", true},
        {"aDeathmatchGrix", "aDeathmatchGrix", true},
        {"aOgreHero", "aOgreHero", false},
        {"aStandardHero", "aStandardHero", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        fresh();
        // Every type gets the Grix items: aDeathmatchGrix cannot load without them and the others
        // accept them as extras.
        makeHero(GRIX_ITEMS, c.type);
        EXPECT_STREQ(hero->typeinfo()->getName(), c.heroClass);
        // Comparing with the flag checks both directions, so the ogre fails the test if the cast
        // succeeds.
        EXPECT_EQ(dynamic_cast<aStandardHero*>(hero) != nullptr, c.standard);
        EXPECT_EQ(hero->getThunk("aiComboPerformer") >= 0, c.standard);
        // Expected of the ogre too, unlike the combo interface above. Index 0 counts as found.
        EXPECT_GE(hero->getThunk("aiThrowableObjectHandler"), 0);
    }
}

TEST_F(HeroClasses, GrixSpinsWhileCharging)
{
    for (const char* type : {"aGrix", "aDeathmatchGrix"})
    {
        SCOPED_TRACE(type);
        fresh();
        makeHero(GRIX_ITEMS, type);
        EXPECT_TRUE(sendHero("se_startCharging"));
        EXPECT_TRUE(sendHero("se_stopCharging"));
        // The whole log is compared after both messages, so an additional, missing or reordered
        // call fails. The 0.250000 in both loop lines is the spinSoundLoopCrossfadeTime of 0.25
        // from the items.
        EXPECT_EQ(g_calls,
                  (Lines{"cue SpinUp", "loop SpinLoop 0.250000 0", "cue SpinDown", "stop loop 0.250000 0"}));
    }
    // Other heroes are silent.
    fresh();
    // The Ruko is given the same cue names, so its silence comes from its class and not from
    // missing data.
    makeHero(GRIX_ITEMS, "aRuko");
    sendHero("se_startCharging");
    sendHero("se_stopCharging");
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(HeroClasses, GrixNeedsAllFourSpinItems)
{
    for (const auto& item : GRIX_ITEMS)
    {
        SCOPED_TRACE(item.first);
        // Copied anew for each pass, so exactly one of the four items is missing at a time.
        std::map<std::string, std::string> without = GRIX_ITEMS;
        without.erase(item.first);
        fresh();
        EXPECT_EQ(loadHeroType(without, "aDeathmatchGrix"), nullptr);
        // The error must name the item left out, which shows that the load failed for that reason
        // and no other.
        EXPECT_EQ(loadError, archetypetest::itemError("Hero", "Could not get item: " + item.first));
    }
    // The standard hero's items alone do for a Ruko.
    fresh();
    EXPECT_NE(loadHeroType({}, "aRuko"), nullptr) << loadError;
}

TEST_F(HeroClasses, TheOgreNeverDoubleJumps)
{
    // No items are overridden here or for the Ruko below, so both heroes load the same data and
    // the differing result comes from the class.
    makeHero({}, "aOgreHero");
    EXPECT_FALSE(variableOf<bool>("canDoubleJump"));
    // Reviving and resetting are checked separately, since either could put the data's value back.
    hero->revive();
    EXPECT_FALSE(variableOf<bool>("canDoubleJump"));
    hero->processResetMessage(true);
    EXPECT_FALSE(variableOf<bool>("canDoubleJump"));
    // Any other hero keeps the data's value.
    fresh();
    makeHero({}, "aRuko");
    // The counterpart to the ogre's checks: were the data's value false, they would pass without
    // proving anything.
    EXPECT_TRUE(variableOf<bool>("canDoubleJump"));
}
} // namespace
