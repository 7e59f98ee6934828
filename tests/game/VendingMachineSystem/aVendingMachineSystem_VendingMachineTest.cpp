// Vending machines in the prop tests' world: item texts, the type data and
// its failures, stocking and the orbit, approach and leaving with the
// purchase display and cues, the sale and what follows it, and goods that
// are not vendable or were destroyed before the sale.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "aPropSystem_PropSupport.h"
#include "game/PickupSystem/aPickupSystem_Vendable.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"
#include "game/VendingMachineSystem/aVendingMachineSystem_Archetypes.h"
#include "game/VendingMachineSystem/aVendingMachineSystem_VendableItem.h"
#include "game/VendingMachineSystem/aVendingMachineSystem_VendingMachine.h"
#include "support/kTestSupport_SeededRand.h"

using namespace proptest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace vendtest
{
// The type's DDF name, such as "Gun", is what the event lines carry, so a good made by the machine
// can be told by its type without knowing its object name.
std::string kindOf(const kGameObject& object)
{
    return object.getArchetype()->getDDFName().str();
}

// A player with a bank balance.
class tBuyer : public tPropPlayer
{
public:
    // The machine compares this with its cost. The tests set it directly, and a sale does not
    // lower it: the charge shows only as a "message_bankTransaction" event.
    std::int32_t getBankBalance() const override { return balance; }
    std::int32_t balance = 0;
};

// A good that records what the machine does to it.
class tGood : public objtest::kTestThing, public aiVendable
{
public:
    // Answers an interface query by name with the offset of that base inside the object. The base
    // class must get all other names, or the interfaces it answers itself would be lost.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::strcmp(name, aiVendable::INTERFACE_NAME) == 0)
            return interfaceOffset<aiVendable>(this);
        return objtest::kTestThing::getThunk(name);
    }
    // Stocking and selling leave one line each in the shared event list, so a test can check their
    // order against the level's messages and the ammunition.
    void vendableStocked() override { g_events.push_back("stocked " + kindOf(*this)); }
    void vendableSold(kGameObject& buyer) override
    {
        g_events.push_back("sold " + kindOf(*this) + " to " + buyer.getName().str());
    }
};

// A gun pickup: a good that also takes ammunition.
class tGun : public tGood, public aiRangedWeaponPickup
{
public:
    // The lookup goes from the gun to the good to the plain thing, one class at a time. Without
    // the last call a gun would no longer be found as a vendable, and the machine could not stock
    // it.
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::strcmp(name, aiRangedWeaponPickup::INTERFACE_NAME) == 0)
            return interfaceOffset<aiRangedWeaponPickup>(this);
        return tGood::getThunk(name);
    }
    // Records the number after the machine has truncated it: "Gun(25.9)" arrives here as 25.
    void updatePickupAmmo(std::int32_t ammo) override
    {
        g_events.push_back("ammo " + kindOf(*this) + " " + std::to_string(ammo));
    }
    void bouncePickup(const kVectorF3&) override {}
};

// Records "onVendor" with the machine.
class tVendorWatcher : public objtest::kTestThing
{
public:
    void onVendor(kGameObject* machine)
    {
        // A null machine is written as "null" rather than dereferenced, so a wrong event argument
        // shows up as a failed comparison and not as a crash.
        g_events.push_back("onVendor " + std::string(machine ? machine->getName().str() : "null"));
    }
    void watch(kGameObject& machine)
    {
        const kMessageVariantArray none;
        // Binds the member function to this watcher. The machine is the event's source and the
        // watcher its listener, so both must exist in the level before this is called.
        kEventFuncCallback callback(ktMessageFunc(this, &tVendorWatcher::onVendor, getHeap()));
        EXPECT_TRUE(machine.registerEventCallback(callback, *this, kToken("onVendor"), none, true));
    }
};
} // namespace vendtest

// The type data in declare() names these classes ("tBuyer", "tGood", "tGun", "tVendorWatcher"),
// and SetUp() registers their factories before a level is started.
OBJTEST_THING_ARCHETYPE(tBuyerArchetype, vendtest::tBuyer)
OBJTEST_THING_ARCHETYPE(tGoodArchetype, vendtest::tGood)
OBJTEST_THING_ARCHETYPE(tGunArchetype, vendtest::tGun)
OBJTEST_THING_ARCHETYPE(tVendorWatcherArchetype, vendtest::tVendorWatcher)

using namespace vendtest;

namespace
{
using tItems = std::map<std::string, std::string>;

// One whole declaration per item, so that a test can replace or drop a single one by its name. The
// expectations below repeat these values (cost 30, orbit radius 1.5, scale 2, largest offset 1),
// so a change here has to be made there too. The empty text among the contained items is
// deliberate input: it must be skipped, leaving two goods.
const char* const MACHINE_ITEMS[] = {"string soundCueNamePurchase = \"Buy\";",
                                     "string soundCueNameNo = \"No\";",
                                     "string soundCueNameYes = \"Yes\";",
                                     "vector extents = (1, 1, 2);",
                                     "vector actionBounds = (1, 1, 1);",
                                     "string[] actionTriggersMask = {\"Player\"};",
                                     "string indicatorMeshName = \"SHADOW.XML\";",
                                     "vector indicatorOffset = (0, 0, 0);",
                                     "vector actionBoundsOffset = (0, 0, 0);",
                                     "string propXMLFile = \"SHADOW.XML\";",
                                     "float HACKScaling = 2.0;",
                                     "float orbitGravity = 40.0;",
                                     "float orbitRadius = 1.5;",
                                     "float orbitMaxInitialOffset = 1.0;",
                                     "float orbitMaxInitialVelocity = 6.0;",
                                     "string[] containedItems = {\"Gun(25)\", \"\", \"Good\"};",
                                     "int cost = 30;"};

// Where a player stands to be inside the action box on top of a machine at
// the origin, and where nothing reaches.
const kVectorF3 AT_MACHINE(0.0f, 0.0f, 2.5f);
const kVectorF3 AWAY(8.0f, 8.0f, 0.0f);

// Builds a level with one machine and drives it by frames. A test calls make(), then frame() to
// stock the goods, then empties the recorded events before the step it wants to look at. A test of
// failing data calls declare() itself and starts the level without make().
class VendingTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aVendingMachineArchetype();
        registerFactory_tBuyerArchetype();
        registerFactory_tGoodArchetype();
        registerFactory_tGunArchetype();
        registerFactory_tVendorWatcherArchetype();
        // The same three names as in the machine's sound cue items. A played cue comes back from
        // the scripted audio as a line such as "sound Buy".
        scriptedAudio.cues = {"Buy", "No", "Yes"};
    }
    void declare(const tItems& replace = {})
    {
        // The goods' types come with the machine's, as a level's data lists them.
        std::string text = objtest::ddfText("aVendingMachine", "", "\"Gun\", \"Good\", \"Thing\"");
        // The key of a replacement is the item's name and its value is the whole new declaration.
        // An empty value leaves the item out, which is how the tests for required items use it.
        for (const char* d : MACHINE_ITEMS)
            text += avatartest::declarationWith(d, replace);
        // "Player" in the buyer's data matches the machine's actionTriggersMask. The goods, the
        // plain thing and the watcher are declared without it.
        setDDFs({{"Machine", text},
                 {"Buyer", objtest::ddfText("tBuyer", "", "", "\"Player\"")},
                 {"Good", objtest::ddfText("tGood")},
                 {"Gun", objtest::ddfText("tGun")},
                 {"Thing", objtest::ddfText("kTestThing")},
                 {"Watcher", objtest::ddfText("tVendorWatcher")}});
    }
    // The machine "M" at the origin, watched, and the players A and B (the
    // logical players 0 and 1) away from it; the level started.
    aVendingMachine* make(const tItems& replace = {})
    {
        declare(replace);
        addRecord("Machine", "M", 1);
        addRecord("Buyer", "A", 2);
        addRecord("Buyer", "B", 3);
        addRecord("Watcher", "W", 4);
        // A level that starts with problems counts as a failure here too. Callers check for null
        // and print initialiseError.
        if (startProps() != K_RESULT_SUCCEEDED)
            return nullptr;
        // The position in this list is the logical player number that appears in the level
        // messages: A is 0 and B is 1, so B's approach is reported as "message_purchaseHudActivate
        // 1 30".
        propLevel.players = {manager.getGameObject(kToken("A")), manager.getGameObject(kToken("B"))};
        placePlayer("A", AWAY);
        placePlayer("B", AWAY);
        auto* machine = prop<aVendingMachine>("M");
        if (machine)
            prop<tVendorWatcher>("W")->watch(*machine);
        // Drops what starting the level and placing the players recorded, so that a test sees only
        // what happens after make().
        takeEvents();
        return machine;
    }
    // Dereferences the lookup directly, so the level must have been started and must hold a player
    // of that name.
    tBuyer& buyer(const char* name) { return *prop<tBuyer>(name); }
    void move(const char* name, const kVectorF3& at)
    {
        // Moves the body and flushes the change. The tests run a frame afterwards before they look
        // for the machine's display message and cue.
        buyer(name).placeSphere(*bodyCollision, at);
        flush();
    }
    // The level events, sounds and records of the goods since the last call.
    std::vector<std::string> takeAll()
    {
        // Events come first and sounds after them, whatever their real order was. An expected list
        // therefore ends with its sounds, and a "sound Buy" in last place does not prove that it
        // was played after "onVendor".
        std::vector<std::string> all = takeEvents();
        for (const std::string& line : scriptedAudio.take())
            all.push_back(line);
        return all;
    }
};

// ---------------------------------------------------------------------------
// Item texts

TEST(VendableItemText, NameAndFirstNumber)
{
    // The number count is 0 or 1 even for "Gun(25.9f, 3, 4)", since the further numbers are not
    // kept. Text that is not a number, such as "abc" or ".5", is no error: the name still counts
    // and the numbers stay empty.
    const struct
    {
        const char* text;
        const char* name;
        int numbers;
        float first;
    } cases[] = {
        {"Coin", "Coin", 0, 0.0f},
        {"Gun(25)", "Gun", 1, 25.0f},
        {"Gun(25.9)", "Gun", 1, 25.9f},
        {"Gun(25.9f, 3, 4)", "Gun", 1, 25.9f},
        {"Gun(-7)", "Gun", 1, -7.0f},
        {"  Gun ( 12 ) ", "Gun", 1, 12.0f},
        {"Coin()", "Coin", 0, 0.0f},
        {"Coin(abc)", "Coin", 0, 0.0f},
        {"Coin(.5)", "Coin", 0, 0.0f},
        // A comma opens the numbers as a bracket does.
        {"Gun,5", "Gun", 1, 5.0f},
        {"Gun)5", "Gun", 0, 0.0f},
        {"Big_Gun2(1)", "Big_Gun2", 1, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        kString name;
        ktArray<float> numbers;
        kString err;
        ASSERT_TRUE(aVendableItem::parse(kString(c.text), name, numbers, err)) << err.c_str();
        EXPECT_STREQ(name.c_str(), c.name);
        ASSERT_EQ(numbers.getCount(), c.numbers);
        // Names without a number leave the array empty, so its first element may be read only when
        // one is expected.
        if (c.numbers)
        {
            EXPECT_FLOAT_EQ(numbers[0], c.first);
        }
        EXPECT_TRUE(err.isEmpty());
    }
}

TEST(VendableItemText, TextsWithoutANameAreRefusedNamingTheText)
{
    // Each text lacks a name at its start: it is empty or blank, or it begins with a bracket, a
    // comma or a minus sign. A name that comes later, as in ",Gun", does not help.
    for (const char* text : {"(25)", "", "   ", "-5", ",Gun", "(Gun)"})
    {
        SCOPED_TRACE(text);
        kString name;
        ktArray<float> numbers;
        kString err;
        EXPECT_FALSE(aVendableItem::parse(kString(text), name, numbers, err));
        // The text is quoted unchanged, blanks included, so the message for the empty text shows
        // two quotes with nothing between them.
        EXPECT_EQ(std::string(err.c_str()),
                  std::string("Failed to parse vendable item '") + text +
                      "'. \n    Format: 'ItemName' or 'ItemName([float1],[float2],....[floatN])'");
    }
}

TEST(VendableItemText, AmmunitionIsTruncatedTowardZero)
{
    // Converting a float outside the integer range is undefined in C++, so the large and infinite
    // inputs check that the result is clamped to the nearest limit instead. -3.7 gives -3, which
    // tells truncation from rounding down.
    const struct
    {
        float number;
        std::int32_t ammo;
    } cases[] = {{25.0f, 25},        {25.9f, 25},         {-3.7f, -3},           {0.99f, 0},
                 {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}, {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(aVendableItem::truncated(c.number), c.ammo) << c.number;
}

// ---------------------------------------------------------------------------
// Type data

TEST_F(VendingTest, EveryItemIsRequired)
{
    for (const char* d : MACHINE_ITEMS)
    {
        const std::string item = itemOf(d);
        // These two are read for the single machine and not for its type, so leaving them out
        // gives no type error. The second loop covers them.
        if (item == "containedItems" || item == "cost")
            continue;
        SCOPED_TRACE(item);
        declare({{item, ""}});
        EXPECT_EQ(typeError("Machine"), archetypetest::itemError("Machine", "Could not get item: " + item));
        // Each round needs a fresh level, because the type data is declared anew with a different
        // item missing.
        restart();
    }
    // The object's own items fail the machine, not the type.
    for (const char* item : {"containedItems", "cost"})
    {
        SCOPED_TRACE(item);
        declare({{item, ""}});
        addRecord("Machine", "M", 1);
        // The level still starts, only without the machine. That is why the result is success with
        // problems and the lookup by name finds nothing.
        EXPECT_EQ(startProps(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
        EXPECT_EQ(manager.getGameObject(kToken("M")), nullptr);
        restart();
    }
}

TEST_F(VendingTest, TheTypeAndTheMachine)
{
    aVendingMachine* machine = make();
    ASSERT_NE(machine, nullptr) << initialiseError;
    const auto& type = *static_cast<const aVendingMachineArchetype*>(machine->getArchetype());
    EXPECT_EQ(type.getOrbitHeight(), 2.0f);
    EXPECT_EQ(machine->getCost(), 30);
    // The empty text is skipped: two goods, not yet made.
    ASSERT_EQ(machine->getGoods().getCount(), 2);
    // The item entries exist as soon as the machine does, in the order of the texts. Their objects
    // are made on the first frame, so the object is still null here.
    EXPECT_STREQ(machine->getGoods()[0]->getItemName().c_str(), "Gun");
    EXPECT_STREQ(machine->getGoods()[1]->getItemName().c_str(), "Good");
    EXPECT_FALSE(machine->isStocked());
    EXPECT_EQ(machine->getGoods()[0]->getObject(), nullptr);
    // The solid box is "Wall" and "Floor" by the raw bits; the model is
    // scaled, casts no shadow; only "aiActionable" is answered.
    kCollisionInstance* solid = machine->getCollisionInstance();
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(machine->getModel(), nullptr);
    EXPECT_EQ(machine->getModel()->getTransform().getScale(), 2.0f);
    // Both property bits must be clear. The mask is compared as a whole, so either one left set
    // fails the check.
    EXPECT_EQ(machine->getModel()->getPropertyMask() &
                  (kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10),
              0u);
    // An offset of zero or more means that the interface is there, and -1 that it is not.
    EXPECT_GE(machine->getThunk("aiActionable"), 0);
    EXPECT_EQ(machine->getThunk("kABCCollisionListener"), -1);
    // The action box sits on top of the machine.
    ASSERT_NE(machine->getActionComponent().getActionBoxInstance(), nullptr);
    EXPECT_EQ(machine->getActionComponent().getActionBoxInstance()->getTransform().getTranslate(),
              kVectorF3(0.0f, 0.0f, 2.0f));
}

TEST_F(VendingTest, ABadItemTextOrAMissingModelFailsTheMachine)
{
    const struct
    {
        const char* replace;
        const char* item;
        const char* error;
    } cases[] = {
        {"string[] containedItems = {\"Good\", \"(25)\"};", "containedItems",
         "Failed to parse vendable item '(25)'. \n    Format: 'ItemName' or "
         "'ItemName([float1],[float2],....[floatN])'"},
        {"string propXMLFile = \"\";", "propXMLFile",
         "Failed to create a prop instance for a vending machine"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.replace);
        declare({{c.item, c.replace}});
        // No machine record is added, so the level starts without trouble. The machine is then
        // made by hand from its type, which gives the exact error text instead of the level's
        // general result.
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED);
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Machine"));
        ASSERT_NE(type, nullptr) << manager.getLoadArchetypeError().c_str();
        kString err;
        kArchetypeRecord* archetype = records->loadArchetype(kToken("Machine"), err);
        ASSERT_NE(archetype, nullptr);
        kGameObjectRecord record(*archetype, kTransform(), kToken("M"), 1);
        EXPECT_EQ(type->instantiateGameObject(record, err), nullptr);
        EXPECT_STREQ(err.c_str(), c.error);
        restart();
    }
}

// ---------------------------------------------------------------------------
// Stocking and the orbit

TEST_F(VendingTest, GoodsAreMadeOnTheFirstTickWithTheirNumbers)
{
    // Covers a gun with a whole number, one with a fraction and one with none, a good that takes
    // no ammunition, an object that cannot be sold and a name without a type.
    aVendingMachine* machine =
        make({{"containedItems", "string[] containedItems = {\"Gun(25)\", \"Gun(25.9)\", \"Good(25)\", "
                                 "\"Thing\", \"Nothing\", \"Gun\"};"}});
    ASSERT_NE(machine, nullptr) << initialiseError;
    frame();
    EXPECT_TRUE(machine->isStocked());
    // The coin-like good ignores its number; the plain object and the
    // unknown name are absent; a gun without a number gets no ammunition.
    EXPECT_THAT(takeEvents(), ElementsAre("stocked Gun", "ammo Gun 25", "stocked Gun", "ammo Gun 25",
                                          "stocked Good", "stocked Gun"));
    // No object of the unsuitable type may be left behind in the level, even though its item text
    // was accepted.
    EXPECT_EQ(countOf("Thing"), 0);
    const auto& goods = machine->getGoods();
    // Texts that gave no object keep their entry, so the indices still match the six texts:
    // entries 3 ("Thing") and 4 ("Nothing") are there with a null object.
    ASSERT_EQ(goods.getCount(), 6);
    EXPECT_NE(goods[0]->getObject(), nullptr);
    EXPECT_EQ(goods[3]->getObject(), nullptr);
    EXPECT_EQ(goods[4]->getObject(), nullptr);
}

TEST_F(VendingTest, TheOrbitStaysWithinItsRadiusAndIsDrawnTaller)
{
    // Fast enough to reach the boundary within the first frames.
    aVendingMachine* machine = make({{"containedItems", "string[] containedItems = {\"Good\", \"Good\"};"},
                                     {"orbitMaxInitialVelocity", "float orbitMaxInitialVelocity = 30.0;"}});
    ASSERT_NE(machine, nullptr) << initialiseError;
    // The offsets and velocities are drawn z, y, x from the seeded sequence:
    // 2 · max · u − max per component.
    float u[12];
    {
        // Twelve draws are three offsets and three velocities for each of the two goods. This
        // first seed lives only in the inner block, and the same seed is set again before the
        // frame, so the machine draws the very numbers noted here. Any other use of the random
        // sequence during that frame would shift them.
        kSeededRand seed(11);
        for (float& value : u)
            value = static_cast<float>(kSystem::rand()) / 32767.0f;
    }
    kSeededRand seed(11);
    frame();
    const kVectorF3 centre(0.0f, 0.0f, 1.0f);
    for (int g = 0; g < 2; ++g)
    {
        const aVendableItem& good = *machine->getGoods()[g];
        // Each good uses six draws in a row, so the second good starts at index 6. A draw of 0.25
        // with a largest offset of 1 gives 2 · 0.25 - 1 = -0.5.
        const float* draw = u + 6 * g;
        EXPECT_EQ(good.getCentre(), centre);
        // The offset still equals the drawn value, so the frame that makes a good does not move it
        // yet. Movement is checked from the next frame on.
        EXPECT_FLOAT_EQ(good.getOffset().z, 2.0f * draw[0] - 1.0f);
        EXPECT_FLOAT_EQ(good.getOffset().y, 2.0f * draw[1] - 1.0f);
        EXPECT_FLOAT_EQ(good.getOffset().x, 2.0f * draw[2] - 1.0f);
        EXPECT_FLOAT_EQ(good.getVelocity().z, 60.0f * draw[3] - 30.0f);
        EXPECT_FLOAT_EQ(good.getVelocity().y, 60.0f * draw[4] - 30.0f);
        EXPECT_FLOAT_EQ(good.getVelocity().x, 60.0f * draw[5] - 30.0f);
    }
    int stops = 0;
    for (int i = 0; i < 300; ++i)
    {
        frame();
        for (const aVendableItem* good : machine->getGoods())
        {
            const kVectorF3 o = good->getOffset();
            // The offset is measured from the orbit's centre and not from the machine's origin.
            // The small tolerance allows for float rounding at the boundary.
            ASSERT_LE(o.length(), 1.5f + 1e-5f) << i;
            const kVectorF3 drawn = good->getObject()->getPosition();
            EXPECT_NEAR(drawn.x, o.x, 1e-5f);
            EXPECT_NEAR(drawn.y, o.y, 1e-5f);
            // Only the drawn height is stretched, by 1.6 about the centre at height 1: an offset
            // of 1.5 straight up is drawn at 1 + 1.6 · 1.5 = 3.4. The stored offset itself stays
            // within the radius.
            EXPECT_NEAR(drawn.z, 1.0f + 1.6f * o.z, 1e-5f);
            if (good->getVelocity() == kVectorF3())
            {
                // Stopped exactly on the boundary.
                EXPECT_NEAR(o.length(), 1.5f, 1e-4f);
                ++stops;
            }
        }
    }
    // Without a single stop the boundary check inside the loop would never have run, and the test
    // would pass without testing it.
    EXPECT_GT(stops, 0);
}

// ---------------------------------------------------------------------------
// Approach and sale

TEST_F(VendingTest, ABalanceEqualToTheCostBuysAndOneLessDoesNot)
{
    // The cost is 30, so 30 and 29 lie on either side of the limit. 1000 shows that more than the
    // price is accepted too.
    const struct
    {
        std::int32_t balance;
        const char* cue;
        bool allowed;
    } cases[] = {{30, "sound Yes", true}, {29, "sound No", false}, {1000, "sound Yes", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.balance);
        aVendingMachine* machine = make();
        ASSERT_NE(machine, nullptr) << initialiseError;
        frame();
        takeAll();
        buyer("B").balance = c.balance;
        move("B", AT_MACHINE);
        frame();
        // The display is switched on with the player number and the cost whether or not the player
        // can pay. Only the cue differs.
        std::vector<std::string> expected = {"level message_purchaseHudActivate 1 30", c.cue};
        std::vector<std::string> seen = takeAll();
        EXPECT_EQ(machine->shouldAllowAction(buyer("B")), c.allowed);
        // A player who cannot pay is not counted as an actionee, even while standing in the action
        // box.
        EXPECT_EQ(machine->getActionComponent().getActioneeCount(), c.allowed ? 1 : 0);
        // Keeps only the purchase display and sound lines, so that other events of the approach do
        // not upset the exact comparison.
        std::erase_if(seen,
                      [](const std::string& line) {
                          return line.find("purchaseHud") == std::string::npos && line.rfind("sound", 0) != 0;
                      });
        EXPECT_EQ(seen, expected);
        move("B", AWAY);
        frame();
        seen = takeAll();
        // The display goes away on leaving in every case, also for the player who could not buy.
        EXPECT_NE(std::find(seen.begin(), seen.end(), "level message_purchaseHudDeactivate 1"), seen.end());
        restart();
    }
}

TEST_F(VendingTest, ASaleHandsEveryGoodToTheBuyerOnce)
{
    aVendingMachine* machine = make();
    ASSERT_NE(machine, nullptr) << initialiseError;
    frame();
    buyer("A").balance = 30;
    move("A", AT_MACHINE);
    frame();
    takeAll();
    // Calls the action directly instead of pressing a button, so the recorded lines are those of
    // the sale alone.
    machine->onAction(buyer("A"));
    // The charge goes to the bank before the goods go to the buyer.
    EXPECT_THAT(takeAll(), ElementsAre("level message_bankTransaction 0 -30", "sold Gun to A",
                                       "sold Good to A", "onVendor M", "sound Buy"));
    // The machine lets go of its goods and switches its action off. The counts below show that the
    // objects themselves live on.
    EXPECT_EQ(machine->getGoods().getCount(), 0);
    EXPECT_FALSE(machine->getActionComponent().isActionEnabled());
    // The goods stay in the level, now the buyer's.
    EXPECT_EQ(countOf("Gun"), 1);
    EXPECT_EQ(countOf("Good"), 1);
    // A second press, even one that reaches the machine, does nothing.
    frame();
    takeAll();
    // The action is already switched off, so this call goes past that check on purpose: the
    // machine itself must refuse to charge the buyer again.
    machine->onAction(buyer("A"));
    frame();
    for (const std::string& line : takeAll())
        EXPECT_EQ(line.find("bankTransaction"), std::string::npos) << line;
}

TEST_F(VendingTest, NobodyButARegisteredPlayerBuys)
{
    aVendingMachine* machine = make();
    ASSERT_NE(machine, nullptr) << initialiseError;
    frame();
    takeAll();
    // B stays in the level with enough money but is taken off the player list. Its missing logical
    // number, not its balance, is what stops the sale.
    propLevel.players = {manager.getGameObject(kToken("A"))};
    buyer("B").balance = 100;
    machine->onAction(buyer("B"));
    EXPECT_THAT(takeAll(), IsEmpty());
    EXPECT_EQ(machine->getGoods().getCount(), 2);
    // Nor does a non-player object count as able to buy.
    EXPECT_FALSE(machine->shouldAllowAction(*prop<objtest::kTestThing>("W")));
}

TEST_F(VendingTest, AGoodDestroyedBeforeTheSaleIsSkipped)
{
    aVendingMachine* machine = make();
    ASSERT_NE(machine, nullptr) << initialiseError;
    frame();
    kGameObject* gun = machine->getGoods()[0]->getObject();
    ASSERT_NE(gun, nullptr);
    // The frame after this carries the destruction through. The machine's entry then stays in the
    // list with a null object instead of pointing at a dead one.
    manager.destroyGameObject(*gun);
    frame();
    EXPECT_EQ(machine->getGoods()[0]->getObject(), nullptr);
    // The emptied good no longer moves, and the sale goes on without it.
    frame();
    takeAll();
    buyer("A").balance = 30;
    // A still stands away from the machine, since the direct call needs no approach. The full 30
    // is charged although only one of the two goods is left to hand over.
    machine->onAction(buyer("A"));
    EXPECT_THAT(takeAll(), ElementsAre("level message_bankTransaction 0 -30", "sold Good to A", "onVendor M",
                                       "sound Buy"));
}
} // namespace
