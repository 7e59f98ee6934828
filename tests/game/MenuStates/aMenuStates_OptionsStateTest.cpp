// The options screen: only its owner's input drives it (several inputs in
// one frame), the values sent to the presentation and read back (clamped,
// a sound only for a changed effects level, a preview only for a changed
// voice level, the preview clips in turn), restoring the defaults, leaving
// with back, subtitles kept by the dialog system, and the port taken from
// the last options request.
#include "aMenuStates_ScreenTestSupport.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/MenuStates/aMenuStates_OptionsState.h"

namespace
{
using namespace menutest;

// The options screen can be reached in two ways, and both are used below: pushOptionsMenu(), which
// is told a port, and the table entry OPTIONS through pushMenu(), which is not. Two voice clips
// are the fewest that can show the previews taking turns.
const char* const kOptionsMenu = R"(<Menu>
  <Presentations start="MAIN">
    <Presentation name="MAIN" file="MENU/MAIN.BNI"/>
    <Presentation name="OPTIONS" file="MENU/B.BNI" type="aOptionsState"/>
  </Presentations>
  <OptionsPresentation file="MENU/A.BNI"/>
  <VoiceOvers><Voice file="HELLO.OGG"/><Voice file="AGAIN.OGG"/></VoiceOvers>
</Menu>)";

// The contract whose properties the screen writes to its presentation and reads back. In the
// recorded traffic it is the part before the dot.
const kToken OPTIONS("OptionsContract");

// Puts the options screen on top of a running menu with real sound and dialog systems, so that
// volumes and subtitles can be read back from them. Tests open the screen for a port, change
// properties as the presentation would, and compare what was sent.
struct OptionsTest : MenuFixture
{
    // The base fixture comes first because the systems are created on its heap. The two steps at
    // the end bring up the start menu that the options screen is pushed over.
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kOptionsMenu);
        ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), heap()));
        ASSERT_TRUE(kSoundSystem::get()->initialise());
        ASSERT_TRUE(aDialogSystem::create(kString("aDialogSystem"), heap()));
        controllers().activateController(0);
        step();
        step();
    }
    // Runs in the reverse order of SetUp(): the screens are released while the sound and dialog
    // systems still exist, and the base fixture goes last.
    void TearDown() override
    {
        engine.release();
        aDialogSystem::destroy();
        kSoundSystem::destroy();
        MenuFixture::TearDown();
    }
    // Opens the screen for a port counted from zero. It returns a value, so it cannot use ASSERT,
    // and a failed cast gives null. Callers therefore check the pointer before using it.
    aOptionsState* open(long port)
    {
        root->pushOptionsMenu(port, engine, true);
        step();
        step();
        auto* screen = dynamic_cast<aOptionsState*>(top());
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(screen && screen->isPresentationLoaded());
        return screen;
    }
    // Numbers must be passed as long, such as 15L. A plain int converts equally well to long and
    // to bool, so the call would be ambiguous between the two overloads.
    void set(const aOptionsState& screen, const char* property, long value)
    {
        gui().setProperty(screen.getPresentationHandle(), OPTIONS, kToken(property), value);
    }
    void set(const aOptionsState& screen, const char* property, bool value)
    {
        gui().setProperty(screen.getPresentationHandle(), OPTIONS, kToken(property), value);
    }
    // What was sent after the first `from` entries.
    static std::vector<std::string> since(const aOptionsState& screen, std::size_t from)
    {
        // Works on a copy, so the record itself stays whole. The value of from must not exceed the
        // number of entries, which holds for a count taken earlier from the same screen.
        std::vector<std::string> sent = received(screen);
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(from));
        return sent;
    }
};

TEST_F(OptionsTest, OnlyTheOwnersInputCounts)
{
    aOptionsState* screen = open(1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getOwnerPort(), 1);
    // Marks the end of what was sent while loading, so that only reactions to input are compared
    // below.
    const std::size_t loaded = received(*screen).size();
    pads[0].tapped = UP;
    step();
    pads[0].tapped = BACK;
    step();
    EXPECT_TRUE(since(*screen, loaded).empty()) << "port 0 is not the owner, not even for back";
    EXPECT_EQ(top(), screen);
    pads[1].tapped = UP;
    // Tapped up and stick to the right in the same frame: both must arrive, with onUp before
    // onRight.
    pads[1].x = 1.0f;
    step();
    // The stick is centred again so that the second frame brings only onSelect.
    pads[1].x = 0.0f;
    pads[1].tapped = SELECT;
    step();
    EXPECT_EQ(since(*screen, loaded),
              (std::vector<std::string>{"UIContract:onUp", "UIContract:onRight", "UIContract:onSelect"}));
}

TEST_F(OptionsTest, ValuesGoOutAndComeBack)
{
    aMenuOptions& options = root->getMenuOptions();
    // Set before the screen opens and for the owner's port, so invertY=true below shows that the
    // owner's flags are the ones sent.
    options.setPerPlayerInvertY(1, true);
    aOptionsState* screen = open(1);
    ASSERT_NE(screen, nullptr);
    callback(*screen, "onGetOptions");
    step();
    // playerName is the port plus one, so port 1 is shown as 2. The other values are the defaults,
    // apart from the invertY flag set above.
    EXPECT_EQ(received(*screen),
              (std::vector<std::string>{"OptionsContract.playerName=2", "OptionsContract.friendlyFire=false",
                                        "OptionsContract.verticalSplitScreen=true", "OptionsContract.MUSIC=5",
                                        "OptionsContract.EFFECTS=7", "OptionsContract.VOICE=10",
                                        "OptionsContract.invertX=false", "OptionsContract.invertY=true",
                                        "OptionsContract.subtitle=false"}));

    // Effects and voice unchanged: no sound, no preview.
    root->sounds.clear();
    set(*screen, "MUSIC", 15L);
    set(*screen, "EFFECTS", 7L);
    set(*screen, "VOICE", 10L);
    set(*screen, "friendlyFire", true);
    set(*screen, "verticalSplitScreen", false);
    set(*screen, "invertX", true);
    set(*screen, "subtitle", true);
    // Has the screen read all its properties back at once. The music level of 15 passes through
    // the clamp in the options and is stored as 10.
    callback(*screen, "onSetOptions");
    step();
    EXPECT_EQ(options.getMusicLevel(), 10);
    EXPECT_TRUE(options.m_friendlyFire);
    EXPECT_FALSE(options.m_verticalSplitScreen);
    bool invert = false;
    options.getPerPlayerInvertX(1, invert);
    EXPECT_TRUE(invert);
    // The assignment resets the variable and passes it on in one go, so the true read from port 1
    // cannot leak into this check.
    options.getPerPlayerInvertX(0, invert = false);
    EXPECT_FALSE(invert) << "only the owner's flags";
    EXPECT_TRUE(aDialogSystem::get()->getSubtitles());
    EXPECT_TRUE(root->sounds.empty());
    EXPECT_EQ(screen->getVoiceClipIndex(), 1) << "the last clip: no preview yet";

    // A changed effects level toggles at once at the new master volume.
    set(*screen, "EFFECTS", 1L);
    callback(*screen, "onSetOptions");
    step();
    EXPECT_EQ(root->sounds, std::vector<std::string>{"TOGGLE"});
    // Level 1 of 10 is an amplitude of 0.1, which is -20 dB.
    EXPECT_NEAR(kSoundSystem::get()->getMasterSoundVolume(), -20.0f, 1e-3f);

    // Reopened, the presentation is shown what was set.
    engine.popState(*screen);
    step();
    screen = open(1);
    ASSERT_NE(screen, nullptr);
    callback(*screen, "onGetOptions");
    step();
    const std::vector<std::string> sent = received(*screen);
    // The subtitle value is the last one sent. It is still true on a newly made screen because the
    // dialog system holds it, not the screen.
    EXPECT_EQ(sent.back(), "OptionsContract.subtitle=true");
}

TEST_F(OptionsTest, AChangedVoiceLevelPlaysTheClipsInTurn)
{
    aOptionsState* screen = open(0);
    ASSERT_NE(screen, nullptr);
    // The clips cannot be read, so each preview is over at once and the
    // next change plays the next clip.
    for (const long expected : {0L, 1L, 0L})
    {
        set(*screen, "VOICE", root->getMenuOptions().getVoiceLevel() == 3 ? 4L : 3L);
        // The level set above runs from 10 to 3, then 4, then 3, so every callback finds a change.
        // The clip index starts at 1, the last of two, and so goes to 0, 1 and 0.
        callback(*screen, "onSetOptions");
        step();
        EXPECT_EQ(screen->getVoiceClipIndex(), expected);
    }
    // With an empty list the index becomes -1 even though the level changes, here from 3 to 9.
    screen->setVoiceClipPaths(ktArray<kTokenPath>());
    set(*screen, "VOICE", 9L);
    callback(*screen, "onSetOptions");
    step();
    EXPECT_EQ(screen->getVoiceClipIndex(), -1) << "no clips: nothing plays";
}

TEST_F(OptionsTest, DefaultsAndBack)
{
    aMenuOptions& options = root->getMenuOptions();
    options.setMusicLevel(1);
    options.setEffectsLevel(2);
    options.setVoiceLevel(3);
    options.m_friendlyFire = true;
    options.m_verticalSplitScreen = false;
    // Flags are set on all four ports, not just the owner's, because the reset must reach every
    // one of them.
    for (int port = 0; port < 4; ++port)
    {
        options.setPerPlayerInvertX(port, true);
        options.setPerPlayerInvertY(port, true);
    }
    aOptionsState* screen = open(2);
    ASSERT_NE(screen, nullptr);
    root->sounds.clear();
    const std::size_t loaded = received(*screen).size();
    pads[2].tapped = OPTION;
    step();
    // The reset sends the complete set of values without waiting for onGetOptions, so the
    // presentation shows the defaults at once. The owner is port 2, hence playerName=3.
    EXPECT_EQ(since(*screen, loaded),
              (std::vector<std::string>{"OptionsContract.playerName=3", "OptionsContract.friendlyFire=false",
                                        "OptionsContract.verticalSplitScreen=true", "OptionsContract.MUSIC=5",
                                        "OptionsContract.EFFECTS=7", "OptionsContract.VOICE=10",
                                        "OptionsContract.invertX=false", "OptionsContract.invertY=false",
                                        "OptionsContract.subtitle=false"}));
    for (int port = 0; port < 4; ++port)
    {
        bool x = true, y = true;
        options.getPerPlayerInvertX(port, x);
        options.getPerPlayerInvertY(port, y);
        EXPECT_FALSE(x || y) << "port " << port;
    }
    EXPECT_EQ(root->sounds, std::vector<std::string>{"OPTION"});

    // Back applies what the presentation shows, then closes.
    set(*screen, "MUSIC", 8L);
    root->sounds.clear();
    // There is no onSetOptions callback here: the back input alone makes the screen read the music
    // level of 8 before it closes.
    pads[2].tapped = BACK;
    step();
    EXPECT_EQ(options.getMusicLevel(), 8);
    // Looked up by the state's name. Null means that the screen left the stack within the same
    // step.
    EXPECT_EQ(engine.getGameState(kString("OPTIONSSTATE")), nullptr);
    EXPECT_EQ(root->sounds, std::vector<std::string>{"BACK"});

    // A screen made from the presentation table takes the last port asked.
    ASSERT_TRUE(root->pushMenu(kToken("OPTIONS"), engine, false));
    auto* fromTable = dynamic_cast<aOptionsState*>(engine.getTop());
    ASSERT_NE(fromTable, nullptr);
    // Port 2 comes from the open(2) above, since pushMenu() is given no port. The owner is already
    // set without a step in between.
    EXPECT_EQ(fromTable->getOwnerPort(), 2);
}
} // namespace
