/*
 * Checks the player list and the audio settings that a level reads from XML. Documents are parsed
 * from text in memory under a made-up file name, because error messages are expected to begin with
 * that name and the line. Global audio data is read first and handed to the act's data, which
 * takes over its ambient ratio unless it has its own; the sounds of the players are added
 * afterwards from the player list.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/PlayStates/aPlayStates_AudioData.h"
#include "game/PlayStates/aPlayStates_PlayerData.h"

namespace
{
// A document named like the file it stands for, so messages can name it.
class tXml
{
public:
    explicit tXml(const char* text, const char* name = "Levels.xml")
    {
        // The name is set before the load so that load errors carry it, as do later errors about
        // elements of the document.
        document.SetValue(name);
        EXPECT_TRUE(document.LoadMemory(static_cast<unsigned long>(std::string(text).size()), text));
        EXPECT_FALSE(document.Error()) << document.getLoadMessage().c_str();
    }
    // The element belongs to the document, so the tXml has to outlive whatever uses the reference.
    const kXmlElement& root() const { return *document.RootElement(); }
    kXmlDocument document;
};

// Tests put both the expected and the actual path through this, so they compare part by part,
// whatever the path class does to its text.
std::string pathText(const kTokenPath& path)
{
    std::string text;
    for (std::int32_t i = 0; i < path.getCount(); ++i)
        text += std::string(i ? "/" : "") + path.getPath()[i].str();
    return text;
}
} // namespace

TEST(PlayerData, EntriesAndPreferences)
{
    aPlayerData players;
    players.addPlayer("Hero", true);
    players.addPlayer("Sidekick", false);
    players.addPlayer("Rival", true);
    EXPECT_EQ(players.getPlayerCount(), 3);
    EXPECT_EQ(players.getLogicalPlayerCount(), 2);
    EXPECT_STREQ(players.getPlayer(1)->skin.str(), "Normal");
    EXPECT_TRUE(players.getPlayer(1)->defaultWeapon.isEmpty());

    // Setting a flag that is already set must not count the player twice.
    players.setPlayerLogical(0, true);
    EXPECT_EQ(players.getLogicalPlayerCount(), 2);
    players.setPlayerLogical(1, true);
    players.setPlayerLogical(2, false);
    // Index 7 is outside the list of three and is ignored. The two calls before it add one logical
    // player and take one away, so the count stays at 2.
    players.setPlayerLogical(7, false);
    EXPECT_EQ(players.getLogicalPlayerCount(), 2);

    ktArray<kToken> names;
    // The names are appended: an entry already in the array stays in front of them.
    names.add("Already");
    players.getLogicalPlayerNames(names);
    ASSERT_EQ(names.getCount(), 3);
    EXPECT_STREQ(names[1].str(), "Hero");
    EXPECT_STREQ(names[2].str(), "Sidekick");

    players.setPlayerPreferences(2, aPlayerData::tPlayerPreferences{true, true, false});
    EXPECT_TRUE(players.getPlayerPreferences(2).invertY);
    // Both sides of the range, -1 and the count itself, give the defaults, where only vibration is
    // on.
    for (std::int32_t outside : {-1, 3})
    {
        const auto& p = players.getPlayerPreferences(outside);
        EXPECT_FALSE(p.invertX);
        EXPECT_FALSE(p.invertY);
        EXPECT_TRUE(p.vibrate);
    }
    players.clear();
    EXPECT_EQ(players.getPlayerCount(), 0);
    EXPECT_EQ(players.getLogicalPlayerCount(), 0);
}

TEST(AudioData, GlobalAndActData)
{
    tXml global(
        "<AudioData><DeathTrack file=\"music/death1\"/><DeathTrack/>"
        "<PlayerSound player=\"Hero\" file=\"sound/hero\"/>"
        "<PlayerSound player=\"Hero\" file=\"sound/other\"/><PlayerSound player=\"Rival\"/></AudioData>");
    aGlobalAudioData globalData;
    kString error;
    ASSERT_TRUE(globalData.initialise(global.root(), error)) << error.c_str();
    EXPECT_EQ(globalData.getAmbientVolumeRatio(), 0.75f);
    // The second DeathTrack has no file and is skipped rather than reported as an error.
    EXPECT_EQ(globalData.getDeathTracks().getCount(), 1);

    tXml act("<AudioData idleTrackFile=\"music/idle\"><ActionTrack file=\"music/fight\"/>"
             "<Sound file=\"sound/level\"/></AudioData>");
    aAudioData audio;
    ASSERT_TRUE(audio.initialise(act.root(), globalData, error)) << error.c_str();
    EXPECT_EQ(audio.getAmbientVolumeRatio(), 0.75f);
    EXPECT_EQ(pathText(audio.getIdleTrack()), pathText(kTokenPath("music/idle")));
    EXPECT_TRUE(audio.getAmbientTrack().isEmpty());

    aPlayerData players;
    players.addPlayer("Hero", true);
    players.addPlayer("Rival", true);
    // The second Hero isn't logical and yet adds its sound again: each entry in the list counts,
    // and duplicates stay. Rival's element has no file, so the result is two Hero sounds and then
    // the level's own.
    players.addPlayer("Hero", false);
    audio.updatePlayerData(players);
    // The first sound named for a character wins; one without any adds none.
    ASSERT_EQ(audio.getSoundFiles().getCount(), 3);
    EXPECT_EQ(pathText(audio.getSoundFiles()[0]), pathText(kTokenPath("sound/hero")));
    EXPECT_EQ(pathText(audio.getSoundFiles()[1]), pathText(kTokenPath("sound/hero")));
    EXPECT_EQ(pathText(audio.getSoundFiles()[2]), pathText(kTokenPath("sound/level")));

    tXml ratios("<AudioData ambientVolumeRatio=\"0.5\"/>");
    aGlobalAudioData halfGlobal;
    ASSERT_TRUE(halfGlobal.initialise(ratios.root(), error));
    aAudioData inherits, own;
    tXml bare("<AudioData/>"), ownRatio("<AudioData ambientVolumeRatio=\"0.25\"/>");
    ASSERT_TRUE(inherits.initialise(bare.root(), halfGlobal, error));
    ASSERT_TRUE(own.initialise(ownRatio.root(), halfGlobal, error));
    EXPECT_EQ(inherits.getAmbientVolumeRatio(), 0.5f);
    EXPECT_EQ(own.getAmbientVolumeRatio(), 0.25f);
}

TEST(AudioData, MalformedValuesNameTheFileAndLine)
{
    const char* const cases[] = {
        "<Act>\n<AudioData ambientVolumeRatio=\"loud\"/></Act>",
        "<Act>\n<AudioData ambientVolumeRatio=\"0.5x\"/></Act>",
        ("<Act>\n<AudioData><Sound "
         "file=\"a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z\"/></AudioData></Act>"),
    };
    for (const char* text : cases)
    {
        tXml act(text, "Acts.xml");
        aGlobalAudioData global;
        aAudioData audio;
        kString error;
        EXPECT_FALSE(audio.initialise(*act.root().FirstChildElement(), global, error)) << text;
        // rfind with position 0 can only match at the start, so this tests the prefix.
        EXPECT_EQ(std::string(error.c_str()).rfind("Acts.xml:2:", 0), 0u) << error.c_str();
    }
    // A document that is no XML at all is refused by the reader, which
    // names the file and the line too.
    kXmlDocument broken;
    // This text can't go through tXml, whose constructor expects a load without errors.
    broken.SetValue("Acts.xml");
    const char* text = "<AudioData>\n<Sound file=\"x\">\n";
    broken.LoadMemory(static_cast<unsigned long>(std::string(text).size()), text);
    EXPECT_TRUE(broken.Error());
    EXPECT_EQ(std::string(broken.getLoadMessage().c_str()).rfind("Acts.xml:", 0), 0u)
        << broken.getLoadMessage().c_str();
}
