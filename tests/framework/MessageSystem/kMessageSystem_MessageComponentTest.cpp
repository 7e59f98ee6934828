// Message components: a function runs only when the arguments carry exactly
// its parameter types (extra arguments are ignored), a registered name
// counts as handled either way, the first registration of a name stays and
// names are compared exactly; free functions bind like member functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/MessageSystem/kMessageSystem.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
// Stands in for a message target: each handler writes its name and arguments to calls, so a test
// sees both which function ran and what it received.
struct tReceiver
{
    void onPair(std::int32_t number, bool flag)
    {
        calls.push_back("pair " + std::to_string(number) + (flag ? " on" : " off"));
    }
    void onOther(std::int32_t) { calls.push_back("other"); }
    // Only z is written, which is enough to show that the vector's last component arrived: (1, 2,
    // 3) gives "vector 3".
    void onVector(const kVectorF3& v) { calls.push_back("vector " + std::to_string(static_cast<int>(v.z))); }
    void onToken(const kToken& token, float value)
    {
        calls.push_back(std::string("token ") + token.str() + " " + std::to_string(static_cast<int>(value)));
    }
    std::vector<std::string> calls;
};

// Each test starts with three functions registered under "pair", "vector" and "token", all bound
// to the same receiver.
class MessageComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The component is created by the message system, so the system has to exist first.
        ASSERT_TRUE(kMessageSystem::create("kMessageSystem", *kMemorySystem::get().getDefaultHeap()));
        component = kMessageSystem::get()->createMessageComponent();
        ASSERT_NE(component, nullptr);
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(component->registerMessageFunc(kToken("pair"),
                                                   ktMessageFunc(&receiver, &tReceiver::onPair, heap)));
        ASSERT_TRUE(component->registerMessageFunc(kToken("vector"),
                                                   ktMessageFunc(&receiver, &tReceiver::onVector, heap)));
        ASSERT_TRUE(component->registerMessageFunc(kToken("token"),
                                                   ktMessageFunc(&receiver, &tReceiver::onToken, heap)));
    }
    void TearDown() override
    {
        // The component goes back to the message system before that is destroyed.
        kMessageSystem::get()->releaseMessageComponent(*component);
        kMessageSystem::destroy();
    }

    // The registered functions hold this object's address, so it must outlive the component;
    // TearDown releases the component before members are destroyed.
    tReceiver receiver;
    kMessageComponent* component = nullptr;
};

// Separates two results: processMessage() tells whether the name is registered, while
// receiver.calls tells whether the function ran.
TEST_F(MessageComponentTest, FunctionsRunOnlyForTheirExactSignature)
{
    struct tCase
    {
        const char* message;
        kMessageVariantArray args;
        bool handled;
        const char* call; // null: the function does not run
    };
    // The second case passes a surplus float and still runs. Too few arguments, swapped ones or a
    // float for an integer leave the function idle, yet the message counts as handled. "Pair"
    // fails on its capital letter alone.
    const tCase cases[] = {
        {"pair", messageArgs(std::int32_t(3), true), true, "pair 3 on"},
        {"pair", messageArgs(std::int32_t(3), false, 2.5f), true, "pair 3 off"},
        {"pair", messageArgs(std::int32_t(3)), true, nullptr},
        {"pair", messageArgs(true, std::int32_t(3)), true, nullptr},
        {"pair", messageArgs(3.0f, true), true, nullptr},
        {"pair", messageArgs(), true, nullptr},
        {"vector", messageArgs(kVectorF3(1.0f, 2.0f, 3.0f)), true, "vector 3"},
        {"vector", messageArgs(kToken("x")), true, nullptr},
        {"token", messageArgs(kToken("x"), 4.0f), true, "token x 4"},
        {"token", messageArgs(kToken("x"), std::int32_t(4)), true, nullptr},
        {"Pair", messageArgs(std::int32_t(3), true), false, nullptr},
        {"missing", messageArgs(), false, nullptr},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The receiver is shared by all cases, so earlier calls have to be cleared for the
        // comparison to hold.
        receiver.calls.clear();
        EXPECT_EQ(component->processMessage(kToken(c.message), c.args), c.handled);
        EXPECT_EQ(receiver.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

TEST_F(MessageComponentTest, TheFirstRegistrationOfANameStays)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    EXPECT_FALSE(
        component->registerMessageFunc(kToken("pair"), ktMessageFunc(&receiver, &tReceiver::onOther, heap)));
    // Still the three from SetUp: the refused registration added nothing.
    EXPECT_EQ(component->getCount(), 3);
    // The reply "pair 1 on" proves that onPair is still bound; onOther would also have accepted
    // these arguments and logged "other".
    component->processMessage(kToken("pair"), messageArgs(std::int32_t(1), true));
    EXPECT_EQ(receiver.calls, std::vector<std::string>{"pair 1 on"});

    // Names are kept in text order whatever the registration order; every
    // one stays reachable.
    const char* names[] = {"m", "b", "z", "a", "q"};
    // The order given is neither sorted nor reversed, so insertions fall at the front, in the
    // middle and at the end of the names already there.
    for (const char* name : names)
        EXPECT_TRUE(component->registerMessageFunc(kToken(name),
                                                   ktMessageFunc(&receiver, &tReceiver::onOther, heap)));
    for (const char* name : names)
    {
        receiver.calls.clear();
        EXPECT_TRUE(component->processMessage(kToken(name), messageArgs(std::int32_t(0))));
        EXPECT_EQ(receiver.calls, std::vector<std::string>{"other"}) << name;
    }
}

// Global because a free function has no receiver object to write to.
std::vector<std::string> g_freeCalls;
void onFreeCount(std::int32_t n) { g_freeCalls.push_back("free " + std::to_string(n)); }
void onFreeNothing()
{
    g_freeCalls.push_back("nothing");
}

TEST_F(MessageComponentTest, FreeFunctionsAreBoundByTheirOwnSignature)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    ASSERT_TRUE(component->registerMessageFunc(kToken("count"), ktMessageFunc(&onFreeCount, heap)));
    ASSERT_TRUE(component->registerMessageFunc(kToken("nothing"), ktMessageFunc(&onFreeNothing, heap)));
    // A copy of the handle owns a function of its own.
    const ktMessageFunc original(&onFreeCount, heap);
    const ktMessageFunc copy(original);
    EXPECT_FALSE(copy.isEmpty());
    // Clears entries left by an earlier run in the same process, for instance when tests are
    // repeated.
    g_freeCalls.clear();
    EXPECT_TRUE(component->processMessage(kToken("count"), messageArgs(std::int32_t(7))));
    // The name is known, so this returns true, but a float does not match the integer parameter
    // and nothing is logged.
    EXPECT_TRUE(component->processMessage(kToken("count"), messageArgs(7.0f)));
    // A function without parameters accepts any arguments, as all of them are surplus.
    EXPECT_TRUE(component->processMessage(kToken("nothing"), messageArgs(std::int32_t(1))));
    // Calls the function directly, without a component or a name lookup.
    copy.call(messageArgs(std::int32_t(2)));
    // Three entries for four calls, the float call being the one left out. The outer parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(g_freeCalls, (std::vector<std::string>{"free 7", "nothing", "free 2"}));
}
} // namespace
