// The UI face over the real UI runtime: presentations load from the disc a
// file per tick (model streams in order, then the presentation), handles
// come back last-in first-out, contracts answer by class (the first that
// holds a property wins; inactive presentations are left alone), the
// active count follows the active flags, the game's event registrations
// follow activation, and a file that does not load fails the load instead
// of leaving it waiting.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/Application/kApplication.h"
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "support/kTestSupport_GuiFont.h"
#include "support/kTestSupport_Presentation.h"

namespace
{
using disctest::file;
using presentationtest::Contract;

std::vector<std::uint8_t> nifOfOneNode()
{
    NiNodePtr node = new NiNode(0);
    NiStream stream;
    stream.InsertObject(node);
    char* buffer = nullptr;
    int size = 0;
    EXPECT_TRUE(stream.Save(buffer, size));
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    _NiFree(buffer);
    return bytes;
}

struct tReceiver : kUiFaceEventCallback
{
    void onEvent(const kUiFaceEventABC& event) override
    {
        heard.push_back(std::string(event.getEventName().c_str()));
    }
    std::vector<std::string> heard;
};

struct UiFaceTest : disctest::DiscFixture
{
    void SetUp() override
    {
        DiscFixture::SetUp();
        // As the renderer does when the game starts.
        NiStaticDataManager::Init(&options);
        ASSERT_NO_FATAL_FAILURE(mountFiles());
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
        ASSERT_TRUE(gui().initialise(kTokenPath("UI/FONT.NIF"), kTokenPath("UI/FONT.XML")));
    }
    void TearDown() override
    {
        kGuiSystem::destroy();
        NiStaticDataManager::Shutdown();
        DiscFixture::TearDown();
    }
    virtual void mountFiles()
    {
        const auto menu = presentationtest::presentation(
            {Contract{"Menu", {{"selection", 1}}}, Contract{"Other", {{"selection", 7}}},
             Contract{"Menu", {{"selection", 2}, {"count", 5}}}});
        const auto nif = nifOfOneNode();
        ASSERT_TRUE(mount(disctest::archive({
            file("UI/FONT.NIF", guifonttest::image()),
            file("UI/FONT.XML", guifonttest::xml()),
            file("UI/MENU.BNI", menu),
            file("UI/MENU/GB0.NIF", nif),
            file("UI/MENU/GB1.NIF", nif),
            file("UI/PLAIN.BNI", presentationtest::presentation()),
            file("UI/BROKEN.BNI", menu),
            file("UI/BROKEN/GB0.NIF", nif),
            file("UI/BROKEN/GB1.NIF", std::vector<std::uint8_t>{'n', 'o', 't'}),
            file("UI/BAD.BNI", std::vector<std::uint8_t>{'x'}),
        })));
    }
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    static kGuiSystem& gui() { return *kGuiSystem::get(); }
    static kUiFaceSceneGraph& face() { return *static_cast<kUiFaceSceneGraph*>(gui().getActiveUiFace()); }
    // Ticks until the load is over (at most 10 ticks); how many it took.
    static int ticksToLoad(kUiFacePresentationHandle h)
    {
        for (int n = 0; n <= 10; ++n)
        {
            if (gui().isPresentationLoaded(h))
                return n;
            gui().tick(1.0f / 60.0f);
        }
        return -1;
    }
    static kUiFacePresentationHandle open(const char* path)
    {
        const kUiFacePresentationHandle h = gui().startLoadPresentationAsynchronous(kTokenPath(path));
        EXPECT_NE(h, -1) << path;
        EXPECT_GE(ticksToLoad(h), 0);
        EXPECT_TRUE(gui().finishLoadPresentationAsynchronous(h)) << path;
        gui().activatePresentation(h);
        return h;
    }
};

TEST_F(UiFaceTest, ModelStreamsThenThePresentationLoadOneATick)
{
    for (const char* refused : {"", "UI/MENU", "UI/MENU.XML", "UI/GONE.BNI"})
        EXPECT_EQ(gui().startLoadPresentationAsynchronous(kTokenPath(refused)), -1) << refused;
    const kUiFacePresentationHandle h = gui().startLoadPresentationAsynchronous(kTokenPath("UI/MENU.BNI"));
    ASSERT_NE(h, -1);
    EXPECT_EQ(ticksToLoad(h), 3) << "GB0.NIF, GB1.NIF, then MENU.BNI";
    ASSERT_TRUE(gui().finishLoadPresentationAsynchronous(h));
    ASSERT_NE(face().getPresentation(h), nullptr);
    const kUiFacePresentationHandle plain =
        gui().startLoadPresentationAsynchronous(kTokenPath("UI/PLAIN.BNI"));
    EXPECT_EQ(ticksToLoad(plain), 1) << "no model streams: the presentation at once";
}

// Without its default font's image or template the GUI does not start:
// initialise fails and makes no UI face.
TEST_F(UiFaceTest, WithoutItsFontTheGuiDoesNotStart)
{
    const struct
    {
        const char* image;
        const char* xml;
    } cases[] = {{"UI/NONE.NIF", "UI/NONE.XML"}, {"UI/NONE.NIF", "UI/FONT.XML"}, {"UI/FONT.NIF", "UI/NONE.XML"}};
    for (const auto& c : cases)
    {
        kGuiSystem::destroy();
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
        EXPECT_FALSE(gui().initialise(kTokenPath(c.image), kTokenPath(c.xml))) << c.image << " " << c.xml;
        EXPECT_EQ(gui().getActiveUiFace(), nullptr);
    }
}

// A renderer with a back buffer of its own size, which counts the times it
// is told that loading work is going on.
struct tRecordingRenderer : kNDLRenderer
{
    unsigned getBackBufferWidth() const override { return 720; }
    unsigned getBackBufferHeight() const override { return 574; }
    void suspendUsage() override
    {
        ++suspensions;
        kNDLRenderer::suspendUsage();
    }
    int suspensions = 0;
};

// Texts are laid out for the back buffer they are drawn into, and every
// model stream and the presentation itself are made with the renderer
// suspended (the archive's reads through the hooks the application
// connects).
TEST_F(UiFaceTest, TextsFitTheBackBufferAndLoadsSuspendTheRenderer)
{
    kFileSystemHooks::connect(kApplication::fileSystemHooks());
    tRecordingRenderer renderer;
    kABCRenderer* previous = kRenderer::exchange(&renderer);
    gui().tick(0.0f);
    const auto& catalog = face().getAdaptor().GetNIFManager().GetFontCatalog();
    EXPECT_EQ(catalog.GetRenderWidth(), 720);
    EXPECT_EQ(catalog.GetRenderHeight(), 574);
    const kUiFacePresentationHandle h = gui().startLoadPresentationAsynchronous(kTokenPath("UI/MENU.BNI"));
    EXPECT_EQ(ticksToLoad(h), 3);
    // The archive's reader suspends for each of the three files it reads;
    // the UI face for each of the two model streams it hands on ...
    EXPECT_EQ(renderer.suspensions, 3 + 2);
    EXPECT_TRUE(gui().finishLoadPresentationAsynchronous(h));
    // ... and for making the presentation.
    EXPECT_EQ(renderer.suspensions, 3 + 2 + 1);
    EXPECT_EQ(renderer.getSuspendCount(), 0) << "each suspension was ended";
    kRenderer::exchange(previous);
    kFileSystemHooks::connect(kFileSystemHooks());
}

TEST_F(UiFaceTest, FailedFilesEndTheLoadAndFreeTheHandle)
{
    const kUiFacePresentationHandle broken =
        gui().startLoadPresentationAsynchronous(kTokenPath("UI/BROKEN.BNI"));
    ASSERT_NE(broken, -1);
    EXPECT_EQ(ticksToLoad(broken), 2) << "the refused second stream fails the load";
    EXPECT_FALSE(gui().finishLoadPresentationAsynchronous(broken));
    const kUiFacePresentationHandle bad = gui().startLoadPresentationAsynchronous(kTokenPath("UI/BAD.BNI"));
    EXPECT_EQ(bad, broken) << "the failed load gave its handle back";
    EXPECT_EQ(ticksToLoad(bad), 1);
    EXPECT_FALSE(gui().finishLoadPresentationAsynchronous(bad)) << "not a presentation";
}

// A change handler of the first "Menu" contract destroys the second while
// the property is written to each in turn: the write goes on with what is
// left, and a read finds the first.
TEST_F(UiFaceTest, AContractDestroyedWhileItsClassIsWrittenIsLeftOut)
{
    const kUiFacePresentationHandle h = open("UI/MENU.BNI");
    ASSERT_NE(h, -1);
    gui().tick(0.0f);
    Vuzor::CPresentation* p = face().getPresentation(h);
    ASSERT_NE(p, nullptr);
    const kToken menu("Menu");
    long v = -1;
    ASSERT_TRUE(gui().getProperty(h, menu, kToken("count"), v)) << "the second contract holds the count";
    struct tKill
    {
        Vuzor::CElementHub* hub = nullptr;
        std::vector<void*> contracts;
    } kill;
    kill.hub = p->GetElementHub();
    for (void* id : p->GetElementIDs())
    {
        Vuzor::CElement& e = *p->GetElement(id);
        if (e.GetTypeInfo()->typeHash == Vuzor::TYPE_CONTRACT)
            kill.contracts.push_back(id);
    }
    ASSERT_EQ(kill.contracts.size(), 3u);
    Vuzor::CElementAttributeTrigger trigger(
        [](Vuzor::CElement& e, const std::uint32_t&, void* k)
        {
            auto* self = static_cast<tKill*>(k);
            for (void* id : self->contracts)
                if (id != e.GetID())
                    self->hub->DestroyElement(id);
            return true;
        },
        &kill);
    const std::uint32_t selection = Vuzor::CHash::Hash("selection");
    const std::uint32_t key = p->GetElement(kill.contracts[0])->TryConvertToIndex(selection);
    ASSERT_TRUE(kill.hub->RegisterTrigger(Vuzor::TYPE_CONTRACT, key, &trigger));
    gui().setProperty(h, menu, kToken("selection"), 9L);
    kill.hub->UnregisterTrigger(Vuzor::TYPE_CONTRACT, key, &trigger);
    ASSERT_TRUE(gui().getProperty(h, menu, kToken("selection"), v));
    EXPECT_EQ(v, 9);
    EXPECT_FALSE(gui().getProperty(h, menu, kToken("count"), v)) << "the second contract is gone";
    EXPECT_FALSE(gui().getProperty(h, kToken("Other"), kToken("selection"), v));
    gui().tick(0.0f);
}

TEST_F(UiFaceTest, ReleasedHandlesComeBackLastInFirstOut)
{
    std::vector<kUiFacePresentationHandle> h;
    for (int i = 0; i < 4; ++i)
        h.push_back(open("UI/PLAIN.BNI"));
    EXPECT_EQ(h, (std::vector<kUiFacePresentationHandle>{0, 1, 2, 3}));
    gui().unloadPresentation(3);
    gui().unloadPresentation(1);
    EXPECT_EQ(gui().startLoadPresentationAsynchronous(kTokenPath("UI/PLAIN.BNI")), 1);
    EXPECT_EQ(gui().startLoadPresentationAsynchronous(kTokenPath("UI/PLAIN.BNI")), 3);
    EXPECT_EQ(gui().startLoadPresentationAsynchronous(kTokenPath("UI/PLAIN.BNI")), 4);
}

TEST_F(UiFaceTest, ContractsAnswerByClassFirstHolderWinsInactiveIgnored)
{
    const kUiFacePresentationHandle h = open("UI/MENU.BNI");
    gui().tick(0.0f); // contracts are filed as the presentation is applied
    const kToken menu("Menu"), other("Other");
    long v = -1;
    ASSERT_TRUE(gui().getProperty(h, menu, kToken("selection"), v));
    EXPECT_EQ(v, 1) << "the first contract filed";
    ASSERT_TRUE(gui().getProperty(h, menu, kToken("count"), v));
    EXPECT_EQ(v, 5) << "the first contract that holds it";
    EXPECT_FALSE(gui().getProperty(h, kToken("Nobody"), kToken("selection"), v));

    gui().setProperty(h, menu, kToken("selection"), 9L);
    ASSERT_TRUE(gui().getProperty(h, other, kToken("selection"), v));
    EXPECT_EQ(v, 7) << "a contract of another class keeps its value";
    gui().setProperty(h, menu, kToken("fresh"), kString("new"));
    kString s;
    ASSERT_TRUE(gui().getProperty(h, menu, kToken("fresh"), s)) << "undeclared properties are set too";
    EXPECT_STREQ(s.c_str(), "new");
    EXPECT_FALSE(gui().getProperty(h, other, kToken("fresh"), s));

    face().deactivatePresentation(h);
    gui().setProperty(h, menu, kToken("selection"), 3L);
    v = -1;
    EXPECT_FALSE(gui().getProperty(h, menu, kToken("selection"), v));
    EXPECT_EQ(v, -1);
    gui().activatePresentation(h);
    ASSERT_TRUE(gui().getProperty(h, menu, kToken("selection"), v));
    EXPECT_EQ(v, 9) << "the write to the inactive presentation was dropped";
}

TEST_F(UiFaceTest, ActiveCountFollowsTheFlags)
{
    const kUiFacePresentationHandle a = open("UI/PLAIN.BNI");
    const kUiFacePresentationHandle b = open("UI/PLAIN.BNI");
    EXPECT_EQ(face().getActiveCount(), 2);
    gui().activatePresentation(a);
    EXPECT_EQ(face().getActiveCount(), 2) << "activating an active one";
    face().deactivatePresentation(a);
    face().deactivatePresentation(a);
    EXPECT_EQ(face().getActiveCount(), 1);
    EXPECT_FALSE(face().isPresentationActive(a));
    gui().unloadPresentation(b);
    EXPECT_EQ(face().getActiveCount(), 0);
}

TEST_F(UiFaceTest, RegistrationsFollowActivationAndEventsReachTheCallback)
{
    const kUiFacePresentationHandle a = open("UI/PLAIN.BNI");
    const kUiFacePresentationHandle b = open("UI/PLAIN.BNI");
    face().deactivatePresentation(b);
    tReceiver receiver;
    gui().registerToReceiveEvent(b, kToken("onSelect"), &receiver);
    tReceiver second;
    gui().registerToReceiveEvent(a, kToken("onSelect"), &second);
    EXPECT_EQ(face().findCallback(kToken("onSelect")), &receiver) << "the first registration stays";

    // The game fires "onSelect" into its presentation; the presentation's
    // registrar hands it to the game's listener at the next tick.
    gui().fireEvent(b, kToken("Menu"), kToken("onSelect"));
    gui().tick(0.0f);
    EXPECT_TRUE(receiver.heard.empty()) << "b is inactive";
    gui().activatePresentation(b);
    gui().fireEvent(b, kToken("Menu"), kToken("onSelect"));
    gui().fireEvent(a, kToken("Menu"), kToken("onSelect"));
    gui().tick(0.0f);
    EXPECT_EQ(receiver.heard, (std::vector<std::string>{"onSelect"})) << "a holds no listener for it";
    face().deactivatePresentation(b);
    gui().activatePresentation(b);
    gui().fireEvent(b, kToken("Menu"), kToken("onSelect"));
    gui().tick(0.0f);
    EXPECT_EQ(receiver.heard.size(), 2u) << "registered again at activation, once";
    gui().unregisterToReceiveEvent(kToken("onSelect"));
    gui().unregisterToReceiveEvent(kToken("neverRegistered"));
    gui().fireEvent(b, kToken("Menu"), kToken("onSelect"));
    gui().tick(0.0f);
    EXPECT_EQ(receiver.heard.size(), 2u);
    EXPECT_TRUE(second.heard.empty());
}

TEST_F(UiFaceTest, AnEventReachesItsCallbackOnceHoweverOftenItsPresentationIsActivated)
{
    // Registered while the presentation is active, then activated again
    // (as a screen coming back to the top does): still one listener, so a
    // menu's callback runs once for each event.
    const kUiFacePresentationHandle h = open("UI/PLAIN.BNI");
    tReceiver receiver;
    gui().registerToReceiveEvent(h, kToken("onLeft"), &receiver);
    gui().activatePresentation(h);
    gui().activatePresentation(h);
    gui().fireEvent(h, kToken("Menu"), kToken("onLeft"));
    gui().tick(0.0f);
    EXPECT_EQ(receiver.heard, (std::vector<std::string>{"onLeft"}));
    gui().unregisterToReceiveEvent(kToken("onLeft"));
}

TEST_F(UiFaceTest, RecreatingTheFaceKeepsOneAndShutdownEmptiesIt)
{
    open("UI/PLAIN.BNI");
    kiUiFace* first = gui().getActiveUiFace();
    EXPECT_TRUE(gui().recreateUiFace());
    EXPECT_EQ(gui().getActiveUiFace(), first);
    gui().shutdownUiFace();
    EXPECT_EQ(gui().getActiveUiFace(), nullptr);
    gui().tick(0.0f);
    gui().renderUiFace();
    EXPECT_EQ(gui().startLoadPresentationAsynchronous(kTokenPath("UI/PLAIN.BNI")), -1);
    ASSERT_TRUE(gui().recreateUiFace());
    EXPECT_EQ(gui().startLoadPresentationAsynchronous(kTokenPath("UI/PLAIN.BNI")), 0) << "an empty table";
}

} // namespace

// The demo disc's main menu and extras screen, built from their
// descriptions as the data build builds them: the game's "onSelect" reaches
// the presentation's Lua behaviour, which fires "onPushMenu"; the game's
// callback reads the event and a contract property.
namespace
{
struct tMenuReceiver : kUiFaceEventCallback
{
    void onEvent(const kUiFaceEventABC& event) override
    {
        kString arg("(none)");
        event.getProperty(kToken("arg"), arg);
        long selection = -1;
        const bool found =
            kGuiSystem::get()->getProperty(handle, kToken("UIContract"), kToken("selection"), selection);
        heard.push_back(std::string(event.getEventName().c_str()) + " " + arg.c_str() + " " +
                        (found ? std::to_string(selection) : "-"));
    }
    kUiFacePresentationHandle handle = -1;
    std::vector<std::string> heard;
};

// A presentation's description in the demo data (data/ui/NAME.xml).
void describe(const char* name, bgfbuild::Presentation& description)
{
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr) << "QUORVEL_DATA names the demo data folder (ctest sets it)";
    std::ifstream in(std::string(data) + "/ui/" + name + ".xml", std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_TRUE(bgfbuild::fromXml(text.str(), description, error)) << name << ": " << error;
}

struct DemoMenuTest : UiFaceTest
{
    void mountFiles() override
    {
        bgfbuild::Presentation menu, extras;
        ASSERT_NO_FATAL_FAILURE(describe("MENU", menu));
        ASSERT_NO_FATAL_FAILURE(describe("EXTRAS", extras));
        ASSERT_TRUE(mount(disctest::archive({file("UI/FONT.NIF", guifonttest::image()),
                                             file("UI/FONT.XML", guifonttest::xml()),
                                             file("UI/MENU.BNI", bgfbuild::write(menu)),
                                             file("UI/EXTRAS.BNI", bgfbuild::write(extras))})));
    }
};

// The script answers "onSelect", and "onStart" (the Remote's +) alike, by
// the entry the contract has highlighted: "Play" (0) asks for the first act
// (the tutorial), "Story" (1) for the story, "Battle" (2) for battle play,
// "Options" (3) for the options menu, "Extras" (4) for the extras menu,
// "Quit" (5) for the power-off.
TEST_F(DemoMenuTest, SelectReachesTheScriptWhichAsksForAMenu)
{
    const struct
    {
        const char* event;
        long selection;
        std::vector<std::string> heard;
    } cases[] = {
        {"onSelect", 3, {"onPushMenu OPTIONS 3"}},
        {"onSelect", 0, {"onRequestTutorial (none) 0"}},
        {"onSelect", 1, {"onRequestStory (none) 1"}},
        {"onSelect", 2, {"onRequestDM (none) 2"}},
        {"onSelect", 4, {"onPushMenu EXTRAS 4"}},
        {"onSelect", 5, {"onRequestQuit (none) 5"}},
        {"onStart", 3, {"onPushMenu OPTIONS 3"}},
        {"onStart", 0, {"onRequestTutorial (none) 0"}},
    };
    for (const auto& c : cases)
    {
        const kUiFacePresentationHandle h = open("UI/MENU.BNI");
        ASSERT_NE(h, -1);
        tMenuReceiver receiver;
        receiver.handle = h;
        gui().registerToReceiveEvent(h, kToken("onPushMenu"), &receiver);
        gui().registerToReceiveEvent(h, kToken("onRequestTutorial"), &receiver);
        gui().registerToReceiveEvent(h, kToken("onRequestQuit"), &receiver);
        gui().registerToReceiveEvent(h, kToken("onRequestStory"), &receiver);
        gui().registerToReceiveEvent(h, kToken("onRequestDM"), &receiver);
        gui().tick(0.0f); // the behaviour starts
        gui().setProperty(h, kToken("UIContract"), kToken("selection"), c.selection);
        gui().fireEvent(h, kToken("UIContract"), kToken(c.event));
        gui().tick(0.0f);
        gui().tick(0.0f);
        EXPECT_EQ(receiver.heard, c.heard) << c.event << " on " << c.selection;
        gui().unregisterToReceiveEvent(kToken("onPushMenu"));
        gui().unregisterToReceiveEvent(kToken("onRequestTutorial"));
        gui().unregisterToReceiveEvent(kToken("onRequestQuit"));
        gui().unregisterToReceiveEvent(kToken("onRequestStory"));
        gui().unregisterToReceiveEvent(kToken("onRequestDM"));
        gui().unloadPresentation(h);
    }
}

// "onDown" and "onUp" move the contract's selection one entry, round from
// the last of the six entries to the first and back; each press moves it
// once, though the event reaches the script twice.
TEST_F(DemoMenuTest, DownAndUpMoveTheSelectionRoundTheEntries)
{
    const struct
    {
        long from;
        std::vector<const char*> events;
        long to;
    } cases[] = {
        {0, {"onDown"}, 1},
        {1, {"onDown"}, 2},
        {4, {"onDown"}, 5},
        {5, {"onDown"}, 0},
        {0, {"onUp"}, 5},
        {2, {"onUp"}, 1},
        {0, {"onDown", "onDown", "onUp"}, 1},
        {1, {"onLeft", "onRight"}, 1},
    };
    for (const auto& c : cases)
    {
        const kUiFacePresentationHandle h = open("UI/MENU.BNI");
        ASSERT_NE(h, -1);
        gui().tick(0.0f);
        gui().setProperty(h, kToken("UIContract"), kToken("selection"), c.from);
        for (const char* event : c.events)
        {
            gui().fireEvent(h, kToken("UIContract"), kToken(event));
            gui().tick(0.0f);
        }
        long selection = -1;
        EXPECT_TRUE(gui().getProperty(h, kToken("UIContract"), kToken("selection"), selection));
        EXPECT_EQ(selection, c.to) << "from " << c.from << ", " << c.events.size() << " events";
        gui().unloadPresentation(h);
    }
}

// The extras screen lists "Cheats", "Trophies", "Options", "Credits" and
// "Back", top to bottom: "Back", the way out, is last, so Up from the
// first entry goes round to it and Down walks the entries in the order
// they are drawn. Each entry's choice asks for its own screen.
TEST_F(DemoMenuTest, TheExtrasScreenEndsWithBack)
{
    const char* const drawn[] = {"Cheats", "Trophies", "Options", "Credits", "Back"};
    bgfbuild::Presentation description;
    ASSERT_NO_FATAL_FAILURE(describe("EXTRAS", description));
    bgfbuild::Attribute name, position;
    ASSERT_TRUE(bgfbuild::attribute("text", "name", 0, name));
    ASSERT_TRUE(bgfbuild::attribute("text", "position", 0, position));
    // The height of each entry's text, in the order of `drawn`.
    std::vector<float> heights;
    for (const char* entry : drawn)
        for (const bgfbuild::Record& e : description.elements)
        {
            const auto has = [&](const bgfbuild::Attribute& a)
            {
                return std::find_if(e.attributes.begin(), e.attributes.end(),
                                    [&](const bgfbuild::Attribute& b) { return b.key == a.key; });
            };
            const auto named = has(name), placed = has(position);
            if (named != e.attributes.end() && named->text == entry && placed != e.attributes.end())
                heights.push_back(placed->floats.at(1));
        }
    ASSERT_EQ(heights.size(), std::size(drawn));
    for (std::size_t i = 1; i < heights.size(); ++i)
        EXPECT_LT(heights[i], heights[i - 1]) << drawn[i] << " is drawn below " << drawn[i - 1];

    const struct
    {
        std::vector<const char*> moves; // from the first entry
        std::vector<std::string> heard;
    } cases[] = {
        {{}, {"onRequestCheats (none) 0"}},
        {{"onUp"}, {"onPopMenu (none) 4"}},
        {{"onDown", "onDown", "onDown"}, {"onRequestCredits (none) 3"}},
        {{"onDown", "onDown", "onDown", "onDown"}, {"onPopMenu (none) 4"}},
        {{"onDown", "onDown", "onDown", "onDown", "onDown"}, {"onRequestCheats (none) 0"}},
        {{"onUp", "onUp"}, {"onRequestCredits (none) 3"}},
    };
    const char* const requests[] = {"onPopMenu", "onRequestCheats", "onRequestTrophy", "onRequestOptions",
                                    "onRequestCredits"};
    for (const auto& c : cases)
    {
        const kUiFacePresentationHandle h = open("UI/EXTRAS.BNI");
        ASSERT_NE(h, -1);
        tMenuReceiver receiver;
        receiver.handle = h;
        for (const char* request : requests)
            gui().registerToReceiveEvent(h, kToken(request), &receiver);
        gui().tick(0.0f); // the behaviour starts
        for (const char* move : c.moves)
        {
            gui().fireEvent(h, kToken("UIContract"), kToken(move));
            gui().tick(0.0f);
        }
        gui().fireEvent(h, kToken("UIContract"), kToken("onSelect"));
        gui().tick(0.0f);
        gui().tick(0.0f);
        EXPECT_EQ(receiver.heard, c.heard) << c.moves.size() << " moves";
        for (const char* request : requests)
            gui().unregisterToReceiveEvent(kToken(request));
        gui().unloadPresentation(h);
    }
}
} // namespace

// A presentation whose script prints and outputs when it starts and then
// fails: the error is reported on standard error once, naming the
// presentation, the script and the error, however often the script fails.
namespace
{
struct ScriptErrorTest : UiFaceTest
{
    void mountFiles() override
    {
        const std::string xml = "<bgf>\n"
                                "  <element id=\"1\" type=\"scene\"><attribute name=\"name\">B</attribute></element>\n"
                                "  <element id=\"2\" type=\"scriptbuffer\">\n"
                                "    <attribute name=\"scripttype\">Lua</attribute>\n"
                                "    <attribute name=\"scriptname\">BROKEN.lua</attribute>\n"
                                "    <attribute name=\"scriptdata\">\n"
                                "function self:onInitialize()\n"
                                "  print('ready', 1)\n"
                                "  vz.output('out', nil)\n"
                                "end\n"
                                "function self:onUpdate()\n"
                                "  error('no such entry')\n"
                                "end\n"
                                "</attribute>\n"
                                "  </element>\n"
                                "  <element id=\"3\" type=\"behavior\">\n"
                                "    <attribute name=\"name\">Brains</attribute>\n"
                                "    <attribute name=\"scriptbufref\">2</attribute>\n"
                                "    <attribute name=\"timeactive\">true</attribute>\n"
                                "  </element>\n"
                                "  <tree><node id=\"1\"><node id=\"2\"/><node id=\"3\"/></node></tree>\n"
                                "</bgf>\n";
        bgfbuild::Presentation description;
        std::string error;
        ASSERT_TRUE(bgfbuild::fromXml(xml, description, error)) << error;
        ASSERT_TRUE(mount(disctest::archive({file("UI/FONT.NIF", guifonttest::image()),
                                             file("UI/FONT.XML", guifonttest::xml()),
                                             file("UI/BROKEN.BNI", bgfbuild::write(description))})));
    }
};

// The failure is reported once; what the script prints and outputs
// reaches the log every time, as it is, each naming the presentation:
// print joins its values with tabs, output gives a line for each value.
TEST_F(ScriptErrorTest, AFailingScriptIsReportedOnceAndItsPrintsAndOutputReachTheLog)
{
    const kUiFacePresentationHandle h = open("UI/BROKEN.BNI");
    ASSERT_NE(h, -1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i)
        gui().tick(1.0f / 60.0f);
    const std::string out = testing::internal::GetCapturedStderr();
    const std::size_t at = out.find("UI\\BROKEN: script BROKEN.lua: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find("no such entry", at), std::string::npos) << out;
    EXPECT_EQ(out.find("no such entry", out.find("no such entry") + 1), std::string::npos)
        << "reported once: " << out;

    const std::size_t print = out.find("UI\\BROKEN: print: ready\t1\n");
    const std::size_t first = out.find("UI\\BROKEN: output: out\n");
    const std::size_t second = out.find("UI\\BROKEN: output: nil\n");
    ASSERT_NE(print, std::string::npos) << out;
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(print, first);
    EXPECT_LT(first, second);
}

TEST(UiFaceScriptErrors, TheReportNamesTheScriptWhereLuaPlacesTheError)
{
    const struct
    {
        const char* error;
        const char* report;
    } cases[] = {
        {"MENU.lua:12: attempt to index a nil value\nstack traceback:\n\t...", "P: script MENU.lua: MENU.lua:12: attempt to index a nil value"},
        {"[string \"A.lua\"]:3: broken", "P: script A.lua: [string \"A.lua\"]:3: broken"},
        {"no place", "P: script ?: no place"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(kUiFaceScriptErrors::format("P", c.error).c_str(), c.report) << c.error;
}
} // namespace
