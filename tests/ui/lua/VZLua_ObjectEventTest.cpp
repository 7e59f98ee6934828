// The class Event: events made by scripts (name, class, target, firing and
// their lifetime against the collector and the runtime) and the views of
// the runtime's own events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VZLuaContextFixture.h"
#include "ui/events/VZEvents_Facade.h"
#include "ui/lua/VZLua_ObjectEvent.h"

using namespace Vuzor;
using VZTest::VZLuaElement;

namespace
{

// Runs short Lua chunks in the presentation p and then checks the outcome on the kernel's side, so
// that what a script sees and what the element holds are compared separately. EventOf leads from a
// Lua global to the element behind it, LiveIDs counts live elements, and Collect forces the
// garbage collection that decides whether a dropped event's element goes too. Tests that drop a
// global take its id first, because EventOf finds the object only through the global's name.
class VZLuaEvent : public VZLuaElement
{
protected:
    std::size_t LiveIDs() const { return kernel->GetElementHub()->GetElementStore().GetLiveIDs().size(); }
    // The event element behind the script object in global name.
    void* EventOf(const char* global)
    {
        CLuaState& state = StateOf(p);
        // Pushes the global onto the Lua stack; the Pop below takes it off again, so the stack
        // stays level. The object pointer is still usable after the Pop because the global keeps
        // the object alive.
        lua_getglobal(state.GetState(), global);
        auto* object =
            static_cast<CLuaObjectEvent*>(CLuaUtils::GetUserData(state, CLuaObjectEvent::CLASS_NAME, -1));
        state.Pop(1);
        return object != nullptr ? object->GetID() : nullptr;
    }
    void Collect() { StateOf(p).Collect(); }
};

TEST_F(VZLuaEvent, NewChecksItsArgumentsAndMakesAnEventOfItsOwn)
{
    const struct
    {
        const char* chunk;
        // Run joins the returned values without a separator: name onGo, target nil and type event
        // come out as "onGonilevent".
        const char* out; // a prefix for errors
    } cases[] = {
        {"local e = Event:new('onGo') return e.name, e.target, e.type", "onGonilevent"},
        {"local e = Event:new(5) return e.name, type(e.name)", "5string"}, // a number counts as text
        {"local e = Event:new('a', nil) return e.name", "a"},
        {"local e = Event:new('a') e.name = 'b' return e.name", "b"},
        {"return Event:new(nil)", "error: [string \"test\"]:1: error in function 'new'.\n     argument #2 is "
                                  "'nil'; 'string' expected."},
        {"return Event:new()", "error: [string \"test\"]:1: error in function 'new'."},
        {"return Event:new('a', 'b', 'c')", "error: [string \"test\"]:1: error in function 'new'."},
        {"return Event.new('a')", "error: [string \"test\"]:1: error in function 'new'."}, // not on the class
        {"return Event:new('a', {})", "error: [string \"test\"]:1: error in function 'new'."},
        {"return Event.delete, Event:new('a').delete", "nilnil"},
    };
    for (const auto& c : cases)
    {
        const std::string out = Run(c.chunk);
        // Only as many characters as the expectation has are compared, so an error row may leave
        // out the rest of the message. A value row would likewise accept extra text at its end.
        EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << c.chunk;
    }
}

TEST_F(VZLuaEvent, ClassAutoDeletionAndTextForm)
{
    EXPECT_EQ(Run("made = Event:new('onGo', 'menu')"), "");
    // This reference stays good for the whole test because the global made holds the event
    // throughout.
    CElement& event = *kernel->GetElement(EventOf("made"));
    EXPECT_STREQ(event.String(ATTRIB_EVENT_CLASS_ID, TString(), GRAPH_NONE).c_str(), "menu");
    EXPECT_FALSE(CEventFacade::GetAutoDelete(event)); // processing must not consume it
    EXPECT_EQ(CEventFacade::GetTargetElementID(event), ID_NONE);
    // The name is the element's.
    EXPECT_EQ(Run("made.name = 'onStop' made.name = 7 return made.name, type(made.name)"), "7string");
    EXPECT_STREQ(CEventFacade::GetEventName(event).c_str(), "7");
    EXPECT_EQ(Run("made.name = {}").rfind("error: invalid type in variable assignment.", 0), 0u);
    EXPECT_EQ(Run("plain = Event:new('x')"), "");
    void* owner = nullptr;
    // An event made without a class argument has no class attribute at all, which differs from
    // having an empty one.
    EXPECT_FALSE(kernel->GetElement(EventOf("plain"))->Has(ATTRIB_EVENT_CLASS_ID, GRAPH_NONE, owner));
    // The type, the separator and the id, without a name.
    EXPECT_EQ(Run("return made:tostring() == 'event: (' .. string.format('%x', made.id) .. ')'"), "true");
}

TEST_F(VZLuaEvent, FiringAimsTheEventAndSendsCopies)
{
    // Elements that exist already are counted too, so the check below relies on the difference
    // alone.
    const std::size_t before = LiveIDs();
    EXPECT_EQ(Run("e = Event:new('onGo') root:fireEvent(e) root:fireEvent(e) "
                  "return e.target == root, e.name"),
              "trueonGo");
    EXPECT_EQ(LiveIDs(), before + 3); // the script's event and two queued copies
    Expose(p, "ship", ship);
    // Processing aims the event anew: its target was root after the firing above and is ship
    // afterwards.
    EXPECT_EQ(Run("ship:processEvent(e) return e.target == ship, e.target == root"), "truefalse");
    EXPECT_EQ(CEventFacade::GetTargetElementID(*kernel->GetElement(EventOf("e"))), ship);
    const struct
    {
        const char* chunk;
    } wrong[] = {{"root:fireEvent(root)"}, {"root:fireEvent()"}, {"root:processEvent('onGo')"}};
    for (const auto& c : wrong)
    {
        // rfind with position 0 can match only at the start, so this tests that the result begins
        // with "error: ".
        EXPECT_EQ(Run(c.chunk).rfind("error: ", 0), 0u) << c.chunk;
    }
}

TEST_F(VZLuaEvent, ADroppedEventIsDestroyedAtTheNextCollection)
{
    const std::size_t before = LiveIDs();
    EXPECT_EQ(Run("kept = Event:new('a') Event:new('b')"), "");
    void* kept = EventOf("kept");
    // The event named b has no reference from the start, yet it counts until a collection runs:
    // before + 2 here, before + 1 after the first Collect, and before once kept is cleared and
    // collected.
    EXPECT_EQ(LiveIDs(), before + 2);
    Collect();
    EXPECT_EQ(LiveIDs(), before + 1);
    EXPECT_TRUE(kernel->HasElement(kept));
    EXPECT_EQ(Run("kept = nil"), "");
    Collect();
    EXPECT_EQ(LiveIDs(), before);
    EXPECT_FALSE(kernel->HasElement(kept));
}

TEST_F(VZLuaEvent, AnEventSetToAutoDeleteIsLeftToTheRuntime)
{
    EXPECT_EQ(Run("left = Event:new('a')"), "");
    void* id = EventOf("left");
    // With this flag set, collecting the script object leaves the element alone; without it the
    // element would go, as for a dropped event.
    CEventFacade::SetAutoDelete(*kernel->GetElement(id), true);
    EXPECT_EQ(Run("left = nil"), "");
    Collect();
    EXPECT_TRUE(kernel->HasElement(id));
    // The script object is gone and did not take the element with it, so the test destroys the
    // element itself.
    kernel->DestroyEvent(id);
}

TEST_F(VZLuaEvent, AViewNeverDestroysTheRuntimesEvent)
{
    CElement* event = CEventFacade::Create(*kernel->GetElementHub(), ship, "onHit", nullptr, p->GetID());
    void* id = event->GetID();
    // The script object made here wraps an event that already exists, so collecting it must not
    // end the event, although the auto delete flag is not set by this test.
    Expose(p, "seen", id);
    EXPECT_EQ(Run("return seen.name, seen.target.type, seen.type"), "onHitmodelevent");
    EXPECT_EQ(Run("seen = nil"), "");
    Collect();
    EXPECT_TRUE(kernel->HasElement(id));
    kernel->DestroyEvent(id);
}

TEST_F(VZLuaEvent, AnEventDestroyedByOthersIsNeverTouchedAgain)
{
    EXPECT_EQ(Run("gone = Event:new('a')"), "");
    void* id = EventOf("gone");
    kernel->PushFocus(p);
    kernel->DestroyEvent(id);
    kernel->PopFocus();
    // The global still refers to the script object, but its element is gone, so reading a member
    // raises an error instead of reaching freed memory.
    EXPECT_EQ(Run("return gone.name").rfind("error: Element no longer exists\n", 0), 0u);
    // Whatever is made next (the address may come back) survives the
    // collection of the dead object.
    std::vector<void*> made;
    // Ids are pointers, so a new element may get the id of the destroyed event. Several are made
    // to make that likelier; if the dead object still acted on its old id, its collection would
    // destroy one of them.
    for (int n = 0; n < 8; ++n)
    {
        made.push_back(p->CreateElement("event", static_cast<CAttributeMap*>(nullptr)));
    }
    EXPECT_EQ(Run("gone = nil"), "");
    Collect();
    for (void* m : made)
    {
        EXPECT_TRUE(kernel->HasElement(m));
    }
}

TEST_F(VZLuaEvent, TheTargetOfADestroyedElementIsNil)
{
    void* doomed = Add(p, "group", root, "Doomed");
    Expose(p, "doomed", doomed);
    EXPECT_EQ(Run("e = Event:new('a') doomed:fireEvent(e) return e.target == doomed"), "true");
    kernel->PushFocus(p);
    kernel->GetElementHub()->DestroyElement(doomed);
    kernel->PopFocus();
    // The event itself is still alive; only its target has gone, so the read gives nil and not an
    // error.
    EXPECT_EQ(Run("return e.target"), "nil");
}

TEST_F(VZLuaEvent, EventsStillHeldAreDestroyedWithThePresentation)
{
    EXPECT_EQ(Run("a = Event:new('a') b = Event:new('b')"), "");
    // Both ids are read now because the Lua globals cannot be looked up once the presentation is
    // deleted.
    void* a = EventOf("a");
    void* b = EventOf("b");
    kernel->DeletePresentation(p);
    // Cleared so that the fixture keeps no pointer to the deleted presentation.
    p = nullptr;
    EXPECT_FALSE(kernel->HasElement(a));
    EXPECT_FALSE(kernel->HasElement(b));
}

} // namespace
