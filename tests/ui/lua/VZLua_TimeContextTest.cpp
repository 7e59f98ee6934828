// The class TimeContext: which clock an element runs on, reading, pausing,
// playing and moving the clock, its text form, and a clock still held by a
// script after its element is gone, also when a new clock element takes
// the old one's memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "VZLuaContextFixture.h"
#include "ui/events/VZEvents_Time.h"

using namespace Vuzor;
using VZTest::VZLuaContext;

namespace
{

// root group "Root" (the presentation's root): scene Scene > component
// Component > group Inner; model Loose directly under the root.
class VZLuaTimeContext : public VZLuaContext
{
protected:
    void SetUp() override
    {
        VZLuaContext::SetUp();
        p = kernel->CreatePresentation("p");
        root = Add(p, "group", nullptr, "Root");
        p->SetRoot(root);
        scene = Add(p, "scene", root, "Scene");
        component = Add(p, "component", scene, "Component");
        inner = Add(p, "group", component, "Inner");
        loose = Add(p, "model", root, "Loose");
        SetTime(scene, 700);
        SetTime(component, 1500);
        // The root group is no time context: "time" is no attribute of it.
        kernel->GetElement(root)->Set(ATTRIB_TIMECONTEXT_TIME_ID, std::int32_t{250});
        Expose(p, "inner", inner);
        Expose(p, "scene", scene);
        Expose(p, "loose", loose);
        Expose(p, "component", component);
    }
    std::string Run(const char* text) { return VZLuaContext::Run(p, text); }
    void SetTime(void* id, std::int32_t ms) { kernel->GetElement(id)->Set(ATTRIB_TIMECONTEXT_TIME_ID, ms); }
    // An attribute of the clock as text: its value, or "-" when absent.
    std::string Held(void* id, std::uint32_t key)
    {
        std::int32_t value = 0;
        return kernel->GetElement(id)->Get(key, value, GRAPH_NONE, CElement::DUMMY_ELEMENTID)
                   ? std::to_string(value)
                   : "-";
    }

    CPresentation* p = nullptr;
    void *root = nullptr, *scene = nullptr, *component = nullptr, *inner = nullptr, *loose = nullptr;
};

TEST_F(VZLuaTimeContext, TheNearestSceneOrComponentOrTheRootIsTheClock)
{
    const struct
    {
        const char* chunk;
        const char* out;
    } cases[] = {
        {"return inner:getTimeContext().time", "1.5"},              // the component, not the scene
        {"return component:getTimeContext().time", "1.5"},          // the element itself
        {"return scene:getTimeContext().time", "0.69999998807907"}, // 700 / 1000 in single precision
        {"return loose:getTimeContext().time", "0"},                // the root
        {"return rawequal(inner:getTimeContext(), inner:getTimeContext())", "true"},
        {"return inner:getTimeContext():tostring()", "TimeContext: time: 1.500, paused: FALSE"},
        {"return TimeContext.delete, inner:getTimeContext().delete", "nilnil"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
    }
    // Re-parented after the clock was chosen, the element keeps it.
    EXPECT_EQ(Run("tc = inner:getTimeContext()"), "");
    p->Attach(inner, root);
    EXPECT_EQ(Run("return inner:getTimeContext() == tc, tc.time"), "true1.5");
}

TEST_F(VZLuaTimeContext, PausePlayAndGoToTime)
{
    EXPECT_EQ(Run("tc = inner:getTimeContext() tc:pause() return tc.paused"), "true");
    EXPECT_EQ(Held(component, ATTRIB_TIMECONTEXT_PAUSETIME_ID), "1500");
    SetTime(component, 1800);
    EXPECT_EQ(Run("tc:pause() return tc:tostring()"), "TimeContext: time: 1.800, paused: TRUE");
    EXPECT_EQ(Held(component, ATTRIB_TIMECONTEXT_PAUSETIME_ID), "1500"); // the first pause time stays
    // Paused, a new time is the time shown while paused.
    const struct
    {
        const char* chunk;
        const char* out;
        const char* pausetime;
    } paused[] = {
        // Beyond the clock's 32-bit milliseconds: its nearest end.
        {"return tc:goToTime(1e10)", "10000000000", "2147483647"},
        {"return tc:goToTime(-1e10)", "-10000000000", "-2147483648"},
        {"tc:goToTime(0/0) return 0", "0", "0"},
        {"return string.format('%.10f', tc:goToTime(2.0009))", "2.0009000301", "2000"}, // single precision
        {"return tc:goToTime(-0.5)", "-0.5", "-500"},
        {"return tc:goToTime(0.0019)", "0.0019000000320375", "1"}, // truncated toward zero
    };
    for (const auto& c : paused)
    {
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
        EXPECT_EQ(Held(component, ATTRIB_TIMECONTEXT_PAUSETIME_ID), c.pausetime) << c.chunk;
    }
    // Playing moves the pause time to the restart time.
    EXPECT_EQ(Run("tc:play() return tc.paused"), "false");
    EXPECT_EQ(Held(component, ATTRIB_TIMECONTEXT_PAUSETIME_ID), "-");
    EXPECT_EQ(Held(component, ATTRIB_TIMECONTEXT_RESETTIME_ID), "1");
    EXPECT_EQ(Run("tc:play() return tc:goToTime(3)"), "3");
    EXPECT_EQ(Held(component, ATTRIB_TIMECONTEXT_RESETTIME_ID), "3000");
}

TEST_F(VZLuaTimeContext, AClockThatIsNotTimeIndependentOnlyReads)
{
    EXPECT_EQ(
        Run("tc = loose:getTimeContext() tc:pause() tc:goToTime(9) tc:play() return tc.paused, tc.time"),
        "false0");
    EXPECT_EQ(Held(root, ATTRIB_TIMECONTEXT_PAUSETIME_ID), "-");
    EXPECT_EQ(Held(root, ATTRIB_TIMECONTEXT_RESETTIME_ID), "-");
}

TEST_F(VZLuaTimeContext, WrongArgumentsRaiseTheBindingsErrors)
{
    const struct
    {
        const char* chunk;
        const char* out; // a prefix
    } cases[] = {
        {"inner:getTimeContext():goToTime('x')", "error: [string \"test\"]:1: error in function 'goToTime'."},
        {"inner:getTimeContext():goToTime()", "error: [string \"test\"]:1: error in function 'goToTime'."},
        {"inner:getTimeContext():pause(1)", "error: [string \"test\"]:1: error in function 'pause'."},
        {"local tc = inner:getTimeContext() tc.play(inner)",
         "error: [string \"test\"]:1: error in function 'play'."},
        {"inner:getTimeContext(1)", "error: [string \"test\"]:1: error in function 'getTimeContext'."},
    };
    for (const auto& c : cases)
    {
        const std::string out = Run(c.chunk);
        EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << c.chunk;
    }
}

TEST_F(VZLuaTimeContext, AClockHeldAfterItsElementIsGoneIsHarmless)
{
    EXPECT_EQ(Run("a = inner:getTimeContext() b = loose:getTimeContext() inner = nil"), "");
    kernel->PushFocus(p);
    kernel->GetElementHub()->DestroyElement(inner);
    kernel->PopFocus();
    StateOf(p).Collect(); // the element object goes
    const struct
    {
        const char* chunk;
    } cases[] = {
        {"return a.time"}, {"return a.paused"}, {"a:pause()"}, {"a:goToTime(1)"}, {"return a:tostring()"}};
    for (const auto& c : cases)
    {
        const std::string out = Run(c.chunk);
        EXPECT_EQ(out.rfind("error: ", 0), 0u) << c.chunk;
        EXPECT_NE(out.find("TimeContext no longer exists\n"), std::string::npos) << out;
    }
    // The clock of a destroyed clock element, its element object still alive.
    kernel->PushFocus(p);
    kernel->GetElementHub()->DestroyElement(root);
    kernel->PopFocus();
    EXPECT_EQ(Run("return b.time").rfind("error: ", 0), 0u);
    // Collected in either order: the clock first, then its element object.
    EXPECT_EQ(Run("c = component:getTimeContext() c = nil"), "");
    StateOf(p).Collect();
    EXPECT_EQ(Run("return component:getTimeContext().time"), "1.5");
}

// A host call into a script outside any frame (no walk of the kernel's is
// under way): playing and pausing a clock each write two of its attributes,
// and a change handler of the first write deletes the clock. The second
// write still holds the clock; the run ends with the clock gone and its
// memory given back.
TEST_F(VZLuaTimeContext, AHandlerDeletesTheClockBetweenTheWritesOfAHostCall)
{
    const struct
    {
        const char* clock;
        const char* prepare;
        const char* watch; // the first write, watched by the loose model
        const char* call;
    } cases[] = {
        // Drops the pause time, then stores the reset time.
        {"component", "tc:pause()", "pausetime", "tc:play()"},
        // Drops the reset time, then stores the pause time.
        {"scene", "tc:goToTime(2)", "resettime", "tc:pause()"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const std::string prepare = std::string("tc = ") + c.clock + ":getTimeContext() " + c.prepare +
                                    " loose:registerForChange(" + c.clock + ", '" + c.watch +
                                    "', function(o, e) vz.deleteElement(e) end)";
        ASSERT_EQ(Run(prepare.c_str()), "");
        void* const clock = std::string(c.clock) == "scene" ? scene : component;
        kernel->PushFocus(p);
        CLuaFunction* call = StateOf(p).Parse("host", c.call, 0);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->Execute(none), 0) << call->GetError().c_str();
        DeleteTagged(call);
        kernel->PopFocus();
        EXPECT_FALSE(kernel->HasElement(clock));
        EXPECT_EQ(kernel->GetElementHub()->GetDestroyedCount(), 0u);
        const std::string out = Run("return tc.time");
        EXPECT_NE(out.find("TimeContext no longer exists\n"), std::string::npos) << out;
    }
}

// The heap gives the destroyed clock element's block to a new clock: the
// clock held by a script stays dead rather than reading the new one.
TEST_F(VZLuaTimeContext, AClockOfADestroyedElementNeverReadsTheNextOneAtItsAddress)
{
    heap.reuseFreed = true;
    EXPECT_EQ(Run("c = inner:getTimeContext() return c.time"), "1.5");
    const void* const address = kernel->GetElement(component);
    kernel->PushFocus(p);
    kernel->GetElementHub()->DestroyElement(component);
    kernel->PopFocus();
    void* const again = Add(p, "component", root, "Again");
    ASSERT_EQ(static_cast<const void*>(kernel->GetElement(again)), address)
        << "the heap did not give the block again";
    SetTime(again, 4000);
    const std::string out = Run("return c.time");
    EXPECT_EQ(out.rfind("error: ", 0), 0u) << out;
    EXPECT_NE(out.find("TimeContext no longer exists\n"), std::string::npos) << out;
    EXPECT_EQ(Held(again, ATTRIB_TIMECONTEXT_TIME_ID), "4000");
}

} // namespace
