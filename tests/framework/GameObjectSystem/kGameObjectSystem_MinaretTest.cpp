// The event broadcaster: argument filters (filter value i against argument
// i + 1), one-shot and persistent subscriptions, newest first, and
// subscriptions that go away with their listener or their broadcaster.
#include <algorithm>
#include <limits>

#include "kGameObjectSystem_TestSupport.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

using namespace objtest;

namespace
{
class MinaretTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        addRecord("Thing", "S", 1);
        addRecord("Thing", "L", 2);
        addRecord("Thing", "S2", 3);
        initialise();
        listener().registerMessage(kToken("heard"),
                                   ktMessageFunc(&listener(), &kTestThing::onSender, listener().getHeap()));
        takeLog();
    }
    kTestThing& sender() { return *thing("S"); }
    kTestThing& listener() { return *thing("L"); }
    std::int32_t subscriptions(const char* name)
    {
        const kMinaret* minaret = thing(name)->getMinaret();
        return minaret ? minaret->getListenerCount() : 0;
    }
    bool listensTo(kTestThing& object)
    {
        const kReferenceManager::tHolders* holders = manager.getReferenceManager()->getHolders(object);
        return holders && holders->getCount() > 0;
    }
};

TEST_F(MinaretTest, FilterValueIIsComparedWithArgumentIPlusOne)
{
    struct tCase
    {
        const char* what;
        kMessageVariantArray filter;
        kMessageVariantArray after; // the arguments after the sender
        bool delivered;
    };
    const tCase cases[] = {
        {"empty filter", args(), args(std::int32_t(4)), true},
        {"other value", args(std::int32_t(5)), args(std::int32_t(4)), false},
        {"same value", args(std::int32_t(5)), args(std::int32_t(5)), true},
        {"filter longer than arguments", args(std::int32_t(5), std::int32_t(6)), args(std::int32_t(5)), true},
        {"second value differs", args(std::int32_t(5), std::int32_t(6)),
         args(std::int32_t(5), std::int32_t(7)), false},
        {"same number, other type", args(5.0f), args(std::int32_t(5)), false},
        {"no arguments after the sender", args(kToken("x")), args(), true},
        {"tokens", args(kToken("x")), args(kToken("x"), true), true},
    };
    std::int32_t n = 0;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has its own event, so leftovers of earlier cases stay out.
        const kToken event(("event" + std::to_string(n++)).c_str());
        kEventScriptCallback callback(kToken("heard"));
        const std::int32_t before = subscriptions("S");
        ASSERT_TRUE(sender().registerEventCallback(callback, listener(), event, c.filter, false));
        kMessageVariantArray full = args(static_cast<kGameObject*>(&sender()));
        for (const kMessageVariant& v : c.after)
            full.add(v);
        sender().broadcastEvent(event, full);
        EXPECT_EQ(takeLog(),
                  c.delivered ? std::vector<std::string>{"heard L from S"} : std::vector<std::string>{});
        // Delivered one-shot subscriptions are gone; the others wait.
        EXPECT_EQ(subscriptions("S"), before + (c.delivered ? 0 : 1));
        // The refused one is delivered once its value comes.
        if (!c.delivered && c.filter.getCount() == c.after.getCount())
        {
            kMessageVariantArray matching = args(static_cast<kGameObject*>(&sender()));
            for (const kMessageVariant& v : c.filter)
                matching.add(v);
            sender().broadcastEvent(event, matching);
            sender().broadcastEvent(event, matching);
            EXPECT_EQ(takeLog(), std::vector<std::string>{"heard L from S"});
            EXPECT_EQ(subscriptions("S"), before);
        }
    }
}

// A filter naming an object matches that object, not a later one made at
// the address of the one that went (here the same storage, made again).
TEST_F(MinaretTest, AFilterNamingAnObjectMatchesThatObjectOnly)
{
    alignas(kTestThing) unsigned char storage[sizeof(kTestThing)];
    kTestThing* gone = ::new (storage) kTestThing();
    kEventScriptCallback callback(kToken("heard"));
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), kToken("pick"),
                                               args(static_cast<kGameObject*>(gone)), false));
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), kToken("pick"),
                                               args(static_cast<kGameObject*>(thing("S2"))), false));
    gone->~kTestThing();
    kTestThing* newcomer = ::new (storage) kTestThing();
    ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(gone));
    sender().broadcastEvent(kToken("pick"), static_cast<kGameObject*>(newcomer));
    EXPECT_EQ(takeLog(), std::vector<std::string>{}) << "the newcomer is not the one named";
    EXPECT_EQ(subscriptions("S"), 2);
    // The live object named is matched.
    sender().broadcastEvent(kToken("pick"), static_cast<kGameObject*>(thing("S2")));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"heard L from S"});
    EXPECT_EQ(subscriptions("S"), 1);
    newcomer->~kTestThing();
}

// A one-shot subscription whose delivery broadcasts the same event again:
// the inner broadcast serves the subscriptions still waiting, and the outer
// one goes on with those that are left, each one-shot heard once.
TEST_F(MinaretTest, ADeliveryThatBroadcastsAgainServesEachOneShotOnce)
{
    struct tAgain final : kiEventCallback
    {
        tAgain(kGameObject& from, const char* label) : sender(&from), name(label) {}
        void call(kGameObject&, const kMessageVariantArray& args) override
        {
            g_log.push_back(name);
            if (std::string(name) == "again" && args.getCount() == 1)
                sender->broadcastEvent(kToken("bang"), std::int32_t(2));
        }
        kiEventCallback* clone() const override { return new (getHeap()) tAgain(*this); }
        kGameObject* sender;
        const char* name;
    };
    tAgain always(sender(), "always");
    tAgain once(sender(), "once");
    tAgain again(sender(), "again");
    ASSERT_TRUE(sender().registerEventCallback(always, listener(), kToken("bang"), args(), true));
    ASSERT_TRUE(sender().registerEventCallback(once, *thing("S2"), kToken("bang"), args(), false));
    ASSERT_TRUE(sender().registerEventCallback(again, listener(), kToken("bang"), args(), false));
    kMessageVariantArray first = args(static_cast<kGameObject*>(&sender()));
    sender().broadcastEvent(kToken("bang"), first);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"again", "once", "always", "always"}));
    EXPECT_EQ(subscriptions("S"), 1);
}

// What a delivery subscribes waits for the next broadcast: a listener
// added during a broadcast is not served by it, and a one-shot that
// subscribes again in its callback is served once per broadcast, by each
// later one. Those already waiting are served beside them, each once.
TEST_F(MinaretTest, ASubscriptionMadeDuringABroadcastWaitsForTheNextOne)
{
    struct tSubscriber final : kiEventCallback
    {
        tSubscriber(kGameObject& from, kGameObject& to, const char* label, bool again)
            : sender(&from), newcomer(&to), name(label), resubscribe(again)
        {
        }
        void call(kGameObject& listener, const kMessageVariantArray&) override
        {
            g_log.push_back(name);
            if (resubscribe)
                sender->registerEventCallback(*this, listener, kToken("bang"), kMessageVariantArray(), false);
            else if (newcomer)
            {
                tSubscriber added(*sender, *sender, "added", false);
                added.newcomer = nullptr;
                sender->registerEventCallback(added, *newcomer, kToken("bang"), kMessageVariantArray(), true);
                newcomer = nullptr;
            }
        }
        kiEventCallback* clone() const override { return new (getHeap()) tSubscriber(*this); }
        kGameObject* sender;
        kGameObject* newcomer;
        const char* name;
        bool resubscribe;
    };
    tSubscriber waiting(sender(), sender(), "waiting", false);
    waiting.newcomer = nullptr;
    tSubscriber adder(sender(), *thing("S2"), "adder", false);
    tSubscriber again(sender(), sender(), "again", true);
    ASSERT_TRUE(sender().registerEventCallback(waiting, listener(), kToken("bang"), args(), true));
    ASSERT_TRUE(sender().registerEventCallback(adder, listener(), kToken("bang"), args(), true));
    ASSERT_TRUE(sender().registerEventCallback(again, listener(), kToken("bang"), args(), false));
    sender().broadcastEvent(kToken("bang"), std::int32_t(1));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"again", "adder", "waiting"}));
    EXPECT_EQ(subscriptions("S"), 4);
    sender().broadcastEvent(kToken("bang"), std::int32_t(2));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"added", "again", "adder", "waiting"}));
    EXPECT_EQ(subscriptions("S"), 4);
}

// A script that subscribes again from the function its subscription names
// (a level script calling registerCallbackEvent in its own handler) would
// double its subscriptions with each broadcast: the same subscription made
// during a delivery is there already and is not stored again, so it is
// served once a broadcast. Outside deliveries every subscription is stored
// as asked, the same one twice too; one for another listener during a
// delivery is stored too.
TEST_F(MinaretTest, TheSameSubscriptionMadeDuringADeliveryIsNotStoredAgain)
{
    kTestThing& other = *thing("S2");
    other.registerMessage(kToken("heard"), ktMessageFunc(&other, &kTestThing::onSender, other.getHeap()));
    kEventScriptCallback callback(kToken("heard"));
    const kToken event("bang");
    bool addOther = true;
    listener().onHeard = [&](kTestThing& self)
    {
        sender().registerEventCallback(callback, self, event, args(), true);
        if (addOther)
            sender().registerEventCallback(callback, other, event, args(), true);
        addOther = false;
    };
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), event, args(), true));
    sender().broadcastEvent(event, std::int32_t(1));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"heard L from S"});
    EXPECT_EQ(subscriptions("S"), 2);
    for (int i = 0; i < 10; ++i)
        sender().broadcastEvent(event, std::int32_t(2));
    EXPECT_EQ(subscriptions("S"), 2);
    const std::vector<std::string> log = takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "heard L from S"), 10);
    EXPECT_EQ(std::count(log.begin(), log.end(), "heard S2 from S"), 10);

    // The same subscription made twice outside a delivery: both stored,
    // both served.
    listener().onHeard = nullptr;
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), event, args(), true));
    EXPECT_EQ(subscriptions("S"), 3);
    sender().broadcastEvent(event, std::int32_t(3));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"heard L from S", "heard S2 from S", "heard L from S"}));
}

// A filter value that equals nothing, itself included (a NaN, which a
// script makes with 0.0 / 0.0), is still the value it was: the subscription
// made again with it during its delivery is the same one and is not stored
// again. A filter of another value beside it is another subscription.
TEST_F(MinaretTest, TheSameSubscriptionWithANaNFilterIsNotStoredAgain)
{
    kEventScriptCallback callback(kToken("heard"));
    const kToken event("bang");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The second value has no argument to meet, so it never rejects.
    float again = nan;
    listener().onHeard = [&](kTestThing& self)
    { sender().registerEventCallback(callback, self, event, args(std::int32_t(1), again), true); };
    ASSERT_TRUE(
        sender().registerEventCallback(callback, listener(), event, args(std::int32_t(1), nan), true));
    for (int i = 0; i < 5; ++i)
        sender().broadcastEvent(event, std::int32_t(1));
    EXPECT_EQ(subscriptions("S"), 1);
    const std::vector<std::string> log = takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "heard L from S"), 5);

    again = 2.5f;
    sender().broadcastEvent(event, std::int32_t(1));
    EXPECT_EQ(subscriptions("S"), 2);
    listener().onHeard = nullptr;
    sender().broadcastEvent(event, std::int32_t(1));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"heard L from S", "heard L from S", "heard L from S"}));
}

TEST_F(MinaretTest, NewestSubscriptionFirstAndPersistentOnesStay)
{
    kTestThing& other = *thing("S2");
    other.registerMessage(kToken("heard"), ktMessageFunc(&other, &kTestThing::onSender, other.getHeap()));
    kEventScriptCallback callback(kToken("heard"));
    const kToken event("bang");
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), event, args(), true));
    ASSERT_TRUE(sender().registerEventCallback(callback, other, event, args(), true));
    EXPECT_TRUE(sender().shouldBroadcast());
    sender().broadcastEvent(event, std::int32_t(1));
    sender().broadcastEvent(event, std::int32_t(2));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"heard S2 from S", "heard L from S", "heard S2 from S",
                                                   "heard L from S"}));
    // A function whose signature does not fit is skipped; one-shot, it is
    // spent all the same.
    kEventFuncCallback numbers(ktMessageFunc(&listener(), &kTestThing::onNumber, listener().getHeap()));
    ASSERT_TRUE(sender().registerEventCallback(numbers, listener(), kToken("count"), args(), false));
    sender().broadcastEvent(kToken("count"), kToken("not a number"));
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    EXPECT_EQ(subscriptions("S"), 2);
}

TEST_F(MinaretTest, TheBroadcastSwitchSilencesEventsAndKeepsSubscriptions)
{
    kEventScriptCallback callback(kToken("heard"));
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), kToken("bang"), args(), true));
    sender().setShouldBroadcast(false);
    EXPECT_FALSE(sender().shouldBroadcast());
    sender().broadcastEvent(kToken("bang"), std::int32_t(1));
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    EXPECT_EQ(subscriptions("S"), 1);
    sender().setShouldBroadcast(true);
    sender().broadcastEvent(kToken("bang"), std::int32_t(2));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"heard L from S"});
}

TEST_F(MinaretTest, SubscriptionsGoWithTheirListenerAndWithTheirBroadcaster)
{
    kEventScriptCallback callback(kToken("heard"));
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), kToken("once"), args(), false));
    ASSERT_TRUE(sender().registerEventCallback(callback, listener(), kToken("always"), args(), true));
    ASSERT_TRUE(thing("S2")->registerEventCallback(callback, listener(), kToken("always"), args(), true));
    // Spending the one-shot subscription leaves the persistent one guarded.
    sender().broadcastEvent(kToken("once"), std::int32_t(0));
    EXPECT_EQ(subscriptions("S"), 1);
    EXPECT_TRUE(listensTo(listener()));

    kTestThing* l = &listener();
    manager.destroyGameObject(*l);
    frame();
    EXPECT_EQ(subscriptions("S"), 0);
    EXPECT_EQ(subscriptions("S2"), 0);
    EXPECT_FALSE(sender().shouldBroadcast());

    // A broadcaster that goes takes its listeners' reference records along.
    ASSERT_TRUE(sender().registerEventCallback(callback, *thing("S2"), kToken("always"), args(), true));
    EXPECT_TRUE(listensTo(*thing("S2")));
    manager.destroyGameObject(sender());
    frame();
    EXPECT_FALSE(listensTo(*thing("S2")));
}
} // namespace

namespace
{
// A script that subscribes again in each delivery, each time with a filter
// value of its own past the event's arguments (so every one is new and
// every one is served), would double the subscriptions with each broadcast:
// the broadcaster keeps at most the limit of them for that listener, and
// what was stored before is still served once a broadcast.
TEST_F(MinaretTest, SubscriptionsAScriptMakesInItsDeliveriesStopAtTheLimit)
{
    kTestThing& other = *thing("S2");
    other.registerMessage(kToken("heard"), ktMessageFunc(&other, &kTestThing::onSender, other.getHeap()));
    kEventScriptCallback callback(kToken("heard"));
    const kToken event("bang");
    std::int32_t fresh = 0;
    listener().onHeard = [&](kTestThing& self)
    { sender().registerEventCallback(callback, self, event, args(std::int32_t(1), ++fresh), true); };
    ASSERT_TRUE(sender().registerEventCallback(callback, other, event, args(), true));
    ASSERT_TRUE(
        sender().registerEventCallback(callback, listener(), event, args(std::int32_t(1), fresh), true));
    for (int i = 0; i < 20; ++i)
        sender().broadcastEvent(event, std::int32_t(1));
    EXPECT_EQ(sender().getMinaret()->getScriptSubscriptionCount(listener().getID()),
              kMinaret::SCRIPT_SUBSCRIPTION_LIMIT);
    EXPECT_EQ(subscriptions("S"), kMinaret::SCRIPT_SUBSCRIPTION_LIMIT + 1) << "and the other listener's";
    const std::vector<std::string> log = takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "heard S2 from S"), 20);
    // At the limit a script is refused outside a delivery too.
    listener().onHeard = nullptr;
    EXPECT_FALSE(sender().registerEventCallback(callback, listener(), event, args(), true));
}
} // namespace

namespace
{
// The limit is one listener's: its script subscriptions on one broadcaster.
// Two listeners each keep as many as the limit allows; native
// subscriptions neither count towards it nor are refused by it; and the
// refusal names the listener, once.
TEST_F(MinaretTest, TheLimitCountsOneListenersScriptSubscriptionsOnly)
{
    const std::int32_t LIMIT = kMinaret::SCRIPT_SUBSCRIPTION_LIMIT;
    kEventScriptCallback script(kToken("heard"));
    kEventFuncCallback native(ktMessageFunc(&listener(), &kTestThing::onSender, listener().getHeap()));
    const kToken event("bang");
    kTestThing& other = *thing("S2");
    for (std::int32_t i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(sender().registerEventCallback(script, listener(), event, args(i), true)) << i;
        ASSERT_TRUE(sender().registerEventCallback(script, other, event, args(i), true)) << i;
    }
    const kMinaret& minaret = *sender().getMinaret();
    EXPECT_EQ(minaret.getScriptSubscriptionCount(listener().getID()), 200);
    EXPECT_EQ(minaret.getScriptSubscriptionCount(other.getID()), 200);
    // 300 native subscriptions of the listener: all stored, none counted.
    for (std::int32_t i = 0; i < 300; ++i)
        ASSERT_TRUE(sender().registerEventCallback(native, listener(), event, args(i), true)) << i;
    EXPECT_EQ(minaret.getScriptSubscriptionCount(listener().getID()), 200);
    // The listener's script goes on to the limit, and is refused past it.
    testing::internal::CaptureStderr();
    std::int32_t refused = 0;
    for (std::int32_t i = 200; i < LIMIT + 10; ++i)
        refused += !sender().registerEventCallback(script, listener(), event, args(i), true);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(minaret.getScriptSubscriptionCount(listener().getID()), LIMIT);
    EXPECT_EQ(printed,
              "The script of L holds 256 subscriptions to one object's events already: no more are made "
              "for it there\n");
    // Native subscriptions beyond it are still made; the other listener's
    // script is not held back by this one's.
    EXPECT_TRUE(sender().registerEventCallback(native, listener(), event, args(), true));
    EXPECT_TRUE(sender().registerEventCallback(script, other, event, args(), true));
    EXPECT_EQ(subscriptions("S"), LIMIT + 201 + 301);
    // Subscriptions that go give room again.
    const std::int32_t otherId = other.getID();
    manager.destroyGameObject(other);
    frame();
    EXPECT_EQ(minaret.getScriptSubscriptionCount(otherId), 0);
    EXPECT_EQ(subscriptions("S"), LIMIT + 301);
}
} // namespace
