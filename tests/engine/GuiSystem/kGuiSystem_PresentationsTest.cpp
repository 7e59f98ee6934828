// The GUI system's presentation stores: only "BNI" files start loading and
// only files on the disc finish; only active presentations take events and
// properties; a property is read back only as the type it was set with; one
// receiver per callback name, the first staying; unloading a presentation
// drops the names registered for it.
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/GuiSystem/kGuiSystem.h"

namespace
{
using disctest::file;

// Writes each event down as "name:arg:number", reading the one property "arg" first as a string
// and then as a long, so a single entry shows which type the event gave it up as.
struct tReceiver : kUiFaceEventCallback
{
    void onEvent(const kUiFaceEventABC& event) override
    {
        // Both variables start with a marker value: a read that is refused leaves its marker in
        // the entry, so a string "MAIN" is heard as "MAIN:-1".
        kString arg("unset");
        event.getProperty(kToken("arg"), arg);
        long number = -1;
        event.getProperty(kToken("arg"), number);
        heard.push_back(std::string(event.getEventName().c_str()) + ":" + arg.c_str() + ":" +
                        std::to_string(number));
    }
    std::vector<std::string> heard;
};

struct GuiPresentationTest : disctest::DiscFixture
{
    void SetUp() override
    {
        DiscFixture::SetUp();
        // One byte is enough content here: the GUI system is created but not initialised, and
        // these tests only need the files to be on the disc.
        const std::vector<std::uint8_t> bytes{'x'};
        ASSERT_TRUE(mount(disctest::archive({file("UI/MENU.BNI", bytes), file("UI/OTHER.BNI", bytes)})));
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the GUI system goes before the disc and the memory under it.
        kGuiSystem::destroy();
        DiscFixture::TearDown();
    }
    static kGuiSystem& gui() { return *kGuiSystem::get(); }
    // A loaded and active presentation of the file.
    static kUiFacePresentationHandle open(const char* path)
    {
        // The order matters: start gives the handle, finish completes the load, and only then is
        // the presentation activated. No tick is needed in between. The checks do not stop the
        // test, so a refused path still returns -1 to the caller.
        const kUiFacePresentationHandle h = gui().startLoadPresentationAsynchronous(kTokenPath(path));
        EXPECT_NE(h, -1) << path;
        EXPECT_TRUE(gui().isPresentationLoaded(h));
        EXPECT_TRUE(gui().finishLoadPresentationAsynchronous(h));
        gui().activatePresentation(h);
        return h;
    }
};

TEST_F(GuiPresentationTest, LoadsStartForBniFilesAndFinishOnlyForFilesOnTheDisc)
{
    for (const char* refused : {"", "UI/MENU", "UI/MENU.XML", "UI/MENU.BNX"})
        EXPECT_EQ(gui().startLoadPresentationAsynchronous(kTokenPath(refused)), -1) << refused;
    // Starting looks at the name alone, so a file that is not on the disc still gets a handle; the
    // failure shows at finish.
    const kUiFacePresentationHandle missing =
        gui().startLoadPresentationAsynchronous(kTokenPath("UI/GONE.BNI"));
    ASSERT_NE(missing, -1);
    EXPECT_FALSE(gui().finishLoadPresentationAsynchronous(missing));
    EXPECT_EQ(gui().getPresentationCount(), 0) << "a failed load gives its handle back";
    // Paths match whatever their case and slash direction: both of these find files archived as
    // "UI/...".
    const kUiFacePresentationHandle a = open("ui/menu.bni");
    const kUiFacePresentationHandle b = open("UI\\OTHER.BNI");
    EXPECT_NE(a, b);
    EXPECT_TRUE(gui().isPresentationActive(a));
    gui().unloadPresentation(a);
    EXPECT_FALSE(gui().isPresentationActive(a));
    EXPECT_EQ(gui().getPresentationCount(), 1);
}

TEST_F(GuiPresentationTest, OnlyActivePresentationsTakeEventsAndProperties)
{
    const kToken contract("UIContract");
    // Started but neither finished nor activated, so the handle is valid while the event and the
    // property sent to it are dropped.
    const kUiFacePresentationHandle loading =
        gui().startLoadPresentationAsynchronous(kTokenPath("UI/MENU.BNI"));
    gui().fireEvent(loading, contract, kToken("onUp"));
    gui().setProperty(loading, contract, kToken("n"), 3L);
    long n = -1;
    EXPECT_FALSE(gui().getProperty(loading, contract, kToken("n"), n));
    ASSERT_NE(gui().getReceived(loading), nullptr);
    EXPECT_EQ(gui().getReceived(loading)->getCount(), 0);

    const kUiFacePresentationHandle h = open("UI/OTHER.BNI");
    gui().setProperty(h, contract, kToken("n"), 3L);
    gui().setProperty(h, contract, kToken("n"), 4L);
    gui().setProperty(h, contract, kToken("on"), true);
    // The same property name under another contract is a separate value; "n" of UIContract stays
    // 4.
    gui().setProperty(h, kToken("Other"), kToken("n"), kString("text"));
    gui().fireEvent(h, contract, kToken("onUp"));
    EXPECT_TRUE(gui().getProperty(h, contract, kToken("n"), n));
    EXPECT_EQ(n, 4);
    bool flag = false;
    EXPECT_FALSE(gui().getProperty(h, contract, kToken("n"), flag)) << "set as a long";
    // A read of the wrong type must leave the caller's variable as it was.
    kString s("kept");
    EXPECT_FALSE(gui().getProperty(h, contract, kToken("n"), s));
    EXPECT_STREQ(s.c_str(), "kept");
    EXPECT_TRUE(gui().getProperty(h, kToken("Other"), kToken("n"), s));
    EXPECT_STREQ(s.c_str(), "text");
    // Everything taken is kept in order, overwritten values too: n=3, n=4, on=true, Other's
    // n=text, then the event.
    const auto& got = *gui().getReceived(h);
    ASSERT_EQ(got.getCount(), 5);
    EXPECT_STREQ(got[1].value.c_str(), "4");
    EXPECT_STREQ(got[2].value.c_str(), "true");
    EXPECT_TRUE(got[4].isEvent);
    EXPECT_EQ(got[4].name, "onUp");
}

TEST_F(GuiPresentationTest, OneReceiverPerCallbackName)
{
    const kUiFacePresentationHandle a = open("UI/MENU.BNI");
    const kUiFacePresentationHandle b = open("UI/OTHER.BNI");
    tReceiver first, second;
    gui().registerToReceiveEvent(a, kToken("onPushMenu"), &first);
    // The name is already taken by the first receiver, so this changes nothing, even though it
    // comes from another presentation.
    gui().registerToReceiveEvent(b, kToken("onPushMenu"), &second);
    gui().registerToReceiveEvent(b, kToken("onPopMenu"), &second);
    kUiFaceEvent push(kString("onPushMenu"));
    push.set(kToken("arg"), kUiFaceValue::of(kString("MAIN")));
    EXPECT_TRUE(gui().raiseEvent(b, push)) << "from any presentation";
    EXPECT_EQ(first.heard, std::vector<std::string>{"onPushMenu:MAIN:-1"});
    EXPECT_TRUE(second.heard.empty());

    gui().unloadPresentation(a);
    // The second receiver's earlier attempt is not revived: the name is simply free again.
    EXPECT_FALSE(gui().isRegistered(kToken("onPushMenu"))) << "unloading drops the presentation's names";
    EXPECT_TRUE(gui().isRegistered(kToken("onPopMenu")));
    gui().unregisterToReceiveEvent(kToken("onPopMenu"));
    EXPECT_FALSE(gui().raiseEvent(b, kUiFaceEvent(kString("onPopMenu"))));
    EXPECT_FALSE(gui().raiseEvent(a, push)) << "an unloaded presentation fires nothing";
}
} // namespace
