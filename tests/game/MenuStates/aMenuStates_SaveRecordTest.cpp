/*
 * Checks the campaign's save record byte by byte, both as written and as read back. A record holds
 * its version at byte 0, statue flags at 4 to 9, skin flags at 10 to 18, the entry count at 19
 * and, from byte 23, a 29-byte entry for each act; its numbers have the most significant byte
 * first. The tests write a record with save(), often patch bytes at these offsets, give it to
 * loadGameData() and compare the model as the text made by state(). A change of the layout
 * therefore breaks the offsets written out in many of the tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"
#include "tests/game/MenuStates/aMenuStates_CampaignSupport.h"

namespace
{
using tBytes = std::vector<unsigned char>;

// Five acts, the last with a sequence that needs two bytes.
const char* const FIVE_ACTS = R"(<Levels><Tier num="1"><Chapter number="1">
  <Act ref="A" number="1" sequence="10"/><Act ref="B" number="2" sequence="11"/>
  <Act ref="C" number="3" sequence="12"/><Act ref="D" number="4" sequence="13"/>
  <Act ref="E" number="5" sequence="300"/>
</Chapter></Tier></Levels>)";
// Skins are unlocked by pickupName, not by name, and their place in this list picks their byte: PA
// is byte 10, PB 11 and PC 12.
const char* const THREE_SKINS =
    R"(<Skins><Skin name="Ace" pickupName="PA"/><Skin name="Bree" pickupName="PB"/>
  <Skin name="Cole" pickupName="PC"/></Skins>)";
// The place in the list picks the byte here too: Owl is byte 4 and Bear byte 5.
const char* const TWO_STATUES = R"(<Statues><Statue name="Owl"/><Statue name="Bear"/></Statues>)";

// Appends the most significant byte first; the cast keeps the low 8 bits of each shift. 300 is
// 0x12C and becomes 00 00 01 2C.
void put32(tBytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// The record as written into a sink of the full size.
tBytes save(aGameMediator& model, std::uint32_t size = aSaveGameData::SAVE_FILE_SIZE)
{
    kSink sink;
    EXPECT_TRUE(model.saveGameData(sink, size));
    char* data = nullptr;
    std::int32_t count = 0;
    sink.getBuffer(&data, count);
    // Copied here because the pointer leads into the sink, which ends with this function.
    return tBytes(data, data + count);
}

struct SaveRecord : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(campaign.setup(FIVE_ACTS, THREE_SKINS, TWO_STATUES)); }
    aGameMediator& m() { return campaign.mediator; }
    tCampaign campaign;
};

// Everything a record restores, as one comparable text.
std::string state(const aGameMediator& model)
{
    // Each act reads as name, saved flag, working flag and six scores. An unset score is -1, so
    // "B:---1,-1" starts with two cleared flags followed by -1. Time stands before combo, as in
    // the record. Skins and statues follow, one letter each, a capital meaning unlocked.
    std::string out;
    for (const auto& level : model.getLevels())
        out += std::string(level.options->m_name.str()) + ":" + (level.complete ? "C" : "-") +
               (level.workingComplete ? "W" : "-") + std::to_string(level.bestCoins) + "," +
               std::to_string(level.bestVeltrium) + "," + std::to_string(level.bestKills) + "," +
               std::to_string(level.fewestDeaths) + "," + std::to_string(level.bestTime) + "," +
               std::to_string(level.bestCombo) + " ";
    for (const auto& skin : model.getSkins())
        out += skin.second ? "S" : "s";
    for (const auto& statue : model.getStatues())
        out += statue.second ? "T" : "t";
    return out;
}

TEST_F(SaveRecord, AFreshCampaignByteForByte)
{
    tBytes expected;
    put32(expected, 50);
    // Six statue bytes and nine skin bytes are written even though the campaign lists only two
    // statues and three skins, which keeps the count at byte 19.
    expected.insert(expected.end(), 6 + 9, 0);
    put32(expected, 5);
    for (std::uint32_t sequence : {10u, 11u, 12u, 13u, 300u})
    {
        put32(expected, sequence);
        expected.push_back(0);
        // An unset score of -1 is stored as four bytes of 0xFF.
        for (int score = 0; score < 6; ++score)
            put32(expected, 0xFFFFFFFFu);
    }
    ASSERT_EQ(expected.size(), 23u + 29u * 5u);
    // The 168 bytes in use are padded with zeros up to the full size.
    expected.resize(1024, 0);
    EXPECT_EQ(save(m()), expected);
}

TEST_F(SaveRecord, FieldsLandAtTheirOffsets)
{
    m().unlockStatue("Bear");
    m().setSkinUnlocked("PC");
    m().makeLevelComplete("B");
    const tBytes bytes = save(m());
    ASSERT_EQ(bytes.size(), 1024u);
    // Statue 1 is byte 5, skin 2 is byte 12.
    for (int i = 4; i < 19; ++i)
        EXPECT_EQ(bytes[i], (i == 5 || i == 12) ? 1 : 0) << "byte " << i;
    // Act B is the second entry: its flag at 23 + 29 + 4.
    EXPECT_EQ(bytes[23 + 29 + 4], 1);
    EXPECT_EQ(bytes[23 + 4], 0);
    // The last entry's sequence, 300, most significant byte first.
    EXPECT_EQ(bytes[23 + 29 * 4 + 2], 0x01);
    // 0x01 and 0x2C together are 1 * 256 + 44 = 300, which would not fit in a single byte.
    EXPECT_EQ(bytes[23 + 29 * 4 + 3], 0x2C);
}

TEST_F(SaveRecord, SavingJoinsTheTwoCompletionFlags)
{
    m().makeLevelComplete("C");
    // Completing an act sets only its working flag; it is saving that sets the other. The record
    // has one byte for the two, so after a load both are set or both are clear.
    ASSERT_FALSE(m().getLevels()[2].complete);
    const tBytes bytes = save(m());
    EXPECT_EQ(bytes[23 + 29 * 2 + 4], 1);
    EXPECT_TRUE(m().getLevels()[2].complete);
    EXPECT_TRUE(m().getLevels()[2].workingComplete);
}

TEST_F(SaveRecord, RoundTripAndRepeatedLoads)
{
    aGameMediator& model = m();
    model.unlockStatue("Owl");
    model.setSkinUnlocked("PB");
    model.makeLevelComplete("A");
    model.makeLevelComplete("E");
    // Scores go to the last act played; a record sets them directly.
    tBytes bytes = save(model);
    // In record order: coins, Veltrium, kills, deaths, time, combo. getBestLevelScores() takes
    // combo before time, so the last two must not be swapped by habit.
    const std::uint32_t scores[] = {12, 7, 30, 2, 95, 9};
    // Act D is the fourth entry, so its scores start at 23 + 87 + 5 = byte 115, after its sequence
    // and its flag. The 12 coins become 00 00 00 0C at bytes 115 to 118.
    for (int i = 0; i < 6; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[23 + 29 * 3 + 5 + 4 * i + b] = static_cast<unsigned char>(scores[i] >> (24 - 8 * b));
    ASSERT_TRUE(model.loadGameData(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    const std::string loaded = state(model);
    EXPECT_EQ(loaded, "A:CW-1,-1,-1,-1,-1,-1 B:---1,-1,-1,-1,-1,-1 C:---1,-1,-1,-1,-1,-1 "
                      "D:--12,7,30,2,95,9 E:CW-1,-1,-1,-1,-1,-1 sSsTt");
    // What was saved again is what was loaded, and a second load (after
    // changes) gives the same state.
    EXPECT_EQ(save(model), bytes);
    // Neither change is in the record, so the second load must clear B and Bear again: a load
    // replaces the state and does not add to it.
    model.makeLevelComplete("B");
    model.unlockStatue("Bear");
    ASSERT_TRUE(model.loadGameData(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(state(model), loaded);

    // Another model built from the same files reads the same record alike.
    tCampaign other;
    ASSERT_TRUE(other.setup(FIVE_ACTS, THREE_SKINS, TWO_STATUES));
    ASSERT_TRUE(other.mediator.loadGameData(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(state(other.mediator), loaded);
}

TEST_F(SaveRecord, RecordsThatRestoreNothingOrPart)
{
    m().makeLevelComplete("A");
    m().makeLevelComplete("B");
    m().unlockStatue("Owl");
    const tBytes good = save(m());
    // What a refused record leaves behind: a load clears the old progress even when it then
    // restores nothing.
    const std::string reset = "A:---1,-1,-1,-1,-1,-1 B:---1,-1,-1,-1,-1,-1 C:---1,-1,-1,-1,-1,-1 "
                              "D:---1,-1,-1,-1,-1,-1 E:---1,-1,-1,-1,-1,-1 ssstt";
    struct Case
    {
        const char* what;
        tBytes bytes;
        bool read;
        std::string after, report;
    };
    tBytes wrongVersion = good;
    // Byte 3 is the lowest byte of the version, so the record now reads 49.
    wrongVersion[3] = 49;
    tBytes unknownFirst = good;
    // The lowest byte of the first entry's sequence: 10 becomes 99, which no act has. Reading
    // stops at such an entry, so B's valid entry behind it is lost too.
    unknownFirst[23 + 3] = 99;
    tBytes unknownSecond = good;
    unknownSecond[23 + 29 + 3] = 99;
    const tBytes zeros(1024, 0);
    const tBytes shortVersion(good.begin(), good.begin() + 3);
    // Cut inside the second entry: only the first is whole.
    const tBytes cut(good.begin(), good.begin() + 23 + 29 + 20);
    // The result is true once the version matches, even if no entry could be applied; the report
    // tells how much was left out and from which offset.
    const Case cases[] = {
        {"whole", good, true,
         "A:CW-1,-1,-1,-1,-1,-1 B:CW-1,-1,-1,-1,-1,-1 C:---1,-1,-1,-1,-1,-1 D:---1,-1,-1,-1,-1,-1 "
         "E:---1,-1,-1,-1,-1,-1 sssTt",
         ""},
        {"another version", wrongVersion, false, reset,
         "save record, offset 0: version 49, not 50; nothing restored"},
        {"all zero", zeros, false, reset, "save record, offset 0: version 0, not 50; nothing restored"},
        {"shorter than the version", shortVersion, false, reset,
         "save record: 3 bytes, too short for its version; nothing restored"},
        // The statue flags come before the entries, so they are restored.
        {"first entry unknown", unknownFirst, true,
         "A:---1,-1,-1,-1,-1,-1 B:---1,-1,-1,-1,-1,-1 C:---1,-1,-1,-1,-1,-1 D:---1,-1,-1,-1,-1,-1 "
         "E:---1,-1,-1,-1,-1,-1 sssTt",
         "save record, offset 23: no act has sequence 99; this entry and the 4 after it are ignored"},
        {"second entry unknown", unknownSecond, true,
         "A:CW-1,-1,-1,-1,-1,-1 B:---1,-1,-1,-1,-1,-1 C:---1,-1,-1,-1,-1,-1 D:---1,-1,-1,-1,-1,-1 "
         "E:---1,-1,-1,-1,-1,-1 sssTt",
         "save record, offset 52: no act has sequence 99; this entry and the 3 after it are ignored"},
        {"cut short", cut, true,
         "A:CW-1,-1,-1,-1,-1,-1 B:---1,-1,-1,-1,-1,-1 C:---1,-1,-1,-1,-1,-1 D:---1,-1,-1,-1,-1,-1 "
         "E:---1,-1,-1,-1,-1,-1 sssTt",
         "save record, offset 52: 5 acts claimed, 1 whole entries present"},
    };
    for (const Case& c : cases)
    {
        // Makes the model differ from a reset one before each load. E is complete in none of the
        // expected states, so a load that kept old progress would show.
        m().makeLevelComplete("E");
        EXPECT_EQ(m().loadGameData(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), c.read)
            << c.what;
        EXPECT_EQ(state(m()), c.after) << c.what;
        EXPECT_EQ(std::string(m().getLoadReport().c_str()), c.report) << c.what;
    }
    // The row before left A complete and Owl unlocked, so this also shows that a null record
    // clears the campaign.
    EXPECT_FALSE(m().loadGameData(nullptr, 0));
    EXPECT_EQ(state(m()), reset);
}

TEST_F(SaveRecord, AnEntryCountPastTheBufferStopsAtItsEnd)
{
    // A hand-made record claiming a million entries, every one for act D.
    tBytes bytes;
    put32(bytes, 50);
    bytes.insert(bytes.end(), 15, 0);
    put32(bytes, 1000000);
    // Adds whole entries while they fit: 23 + 29 * 34 = 1009, and a 35th would end at 1038.
    while (bytes.size() + 29 <= 1024)
    {
        put32(bytes, 13);
        bytes.push_back(1);
        // Each score is the offset it is written at, so a score read back tells which entry it
        // came from.
        for (int score = 0; score < 6; ++score)
            put32(bytes, static_cast<std::uint32_t>(bytes.size()));
    }
    // The 15 bytes left over are not zero, so reading them as part of an entry would not go
    // unnoticed.
    bytes.resize(1024, 0xEE);
    ASSERT_TRUE(m().loadGameData(bytes.data(), 1024));
    EXPECT_TRUE(m().isLevelComplete("D"));
    // The last whole entry was the last applied: 34 entries end at byte 1009.
    std::int32_t coins = 0, veltrium = 0, kills = 0, deaths = 0, combo = 0, time = 0;
    m().getBestLevelScores("D", coins, veltrium, kills, deaths, combo, time);
    // 985, the offset of the first score in the 34th entry; the entry before it would give 956.
    EXPECT_EQ(coins, 23 + 29 * 33 + 5);
}

TEST_F(SaveRecord, SkinsNoLongerListedFallIntoTheIgnoredBytes)
{
    // Written when the skins file listed five skins, all unlocked.
    tBytes bytes = save(m());
    // Bytes 13 and 14 belong to no listed skin. They are skipped without shifting what follows,
    // and three skins are unlocked.
    for (int i = 10; i < 15; ++i)
        bytes[i] = 1;
    ASSERT_TRUE(m().loadGameData(bytes.data(), 1024));
    ktArray<kToken> skins;
    m().getPurchasedCharacters(skins);
    EXPECT_EQ(skins.getCount(), 3);
    // And the acts after the skin bytes are still read in their place.
    bytes[23 + 4] = 1;
    ASSERT_TRUE(m().loadGameData(bytes.data(), 1024));
    EXPECT_TRUE(m().isLevelComplete("A"));
}

TEST_F(SaveRecord, ARecordThatDoesNotFitIsNotWritten)
{
    // Five acts need 23 + 145 = 168 bytes.
    kSink sink;
    EXPECT_FALSE(m().saveGameData(sink, 167));
    // The size is checked before anything is written, so a refusal leaves the sink empty and not
    // with half a record.
    EXPECT_EQ(sink.getPosition(), 0);
    EXPECT_EQ(save(m(), 168).size(), 168u);

    // The most acts a campaign can hold fill 1,009 bytes of the 1,024.
    std::string text = "<Levels><Tier num=\"1\"><Chapter number=\"1\">";
    // 40 acts are offered, but 34 are kept, with the sequences 1 to 34.
    for (int i = 0; i < 40; ++i)
        text += campaignAct("A" + std::to_string(i), i + 1, i + 1);
    text += "</Chapter></Tier></Levels>";
    tCampaign full;
    // More skins and statues than the record has bytes for, 12 against 9 and 9 against 6; the
    // surplus must not run into the neighbouring fields.
    ASSERT_TRUE(full.setup(text, campaignNames("Skins", "Skin", 12, "S", "P"),
                           campaignNames("Statues", "Statue", 9, "T")));
    full.mediator.unlockAllLevels();
    for (int i = 0; i < 12; ++i)
        full.mediator.setSkinUnlocked(("P" + std::to_string(i)).c_str());
    for (int i = 0; i < 9; ++i)
        full.mediator.unlockStatue(("T" + std::to_string(i)).c_str());
    const tBytes bytes = save(full.mediator);
    ASSERT_EQ(bytes.size(), 1024u);
    // The lowest byte of the entry count.
    EXPECT_EQ(bytes[22], 34);
    EXPECT_EQ(bytes[23 + 29 * 33 + 3], 34); // the last entry's sequence
    // The last byte of the last entry, part of an unset score; from 1009 on there is only padding.
    EXPECT_EQ(bytes[1008], 0xFF);
    for (std::size_t i = 1009; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    for (int i = 4; i < 19; ++i)
        EXPECT_EQ(bytes[i], 1) << i;
}

TEST(SaveGameData, TheBufferRefusesBytesPastItsEnd)
{
    aSaveGameData data;
    ASSERT_TRUE(data.isValid());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.getBuffer()) % 64, 0u);
    for (std::uint32_t i = 0; i < aSaveGameData::SAVE_FILE_SIZE; ++i)
        ASSERT_EQ(data.getBuffer()[i], 0) << i;

    // A write is done whole or not at all. From 1000 there is room for 24 bytes, so 25 are refused
    // with neither the position nor byte 1000 changed.
    std::vector<unsigned char> bytes(1024, 0xAB);
    EXPECT_TRUE(data.seekTo(1000));
    EXPECT_FALSE(data.write(bytes.data(), 25));
    EXPECT_EQ(data.getPosition(), 1000u);
    EXPECT_EQ(data.getBuffer()[1000], 0);
    EXPECT_TRUE(data.write(bytes.data(), 24));
    EXPECT_EQ(data.getPosition(), 1024u);
    EXPECT_FALSE(data.write(bytes.data(), 1));
    // At the very end a write of no bytes still succeeds, and 1024 is a valid position while 1025
    // is not.
    EXPECT_TRUE(data.write(bytes.data(), 0));
    EXPECT_FALSE(data.seekTo(1025));
    EXPECT_EQ(data.getPosition(), 1024u);
    EXPECT_TRUE(data.seekTo(0));
    EXPECT_TRUE(data.write(bytes.data(), 1024));
    EXPECT_EQ(data.getBuffer()[1023], 0xAB);
}

TEST(SaveRecordSequences, AnEntryGoesToTheFirstActOfItsSequence)
{
    tCampaign twins;
    ASSERT_TRUE(twins.setup(R"(<Levels><Tier num="1"><Chapter number="1">
      <Act ref="A" number="1" sequence="5"/><Act ref="B" number="2" sequence="5"/>
    </Chapter></Tier></Levels>)"));
    // B's entry finds A first by its sequence, so B's progress moves to A on loading. Acts need
    // distinct sequences to keep their own.
    twins.mediator.makeLevelComplete("B");
    const tBytes bytes = save(twins.mediator);
    // Both entries carry sequence 5; the second (B's, complete) is read
    // last, into A.
    ASSERT_TRUE(twins.mediator.loadGameData(bytes.data(), 1024));
    EXPECT_TRUE(twins.mediator.isLevelComplete("A"));
    EXPECT_FALSE(twins.mediator.isLevelComplete("B"));
}

TEST(SaveGameData, TitlesEndWithThePercentage)
{
    const struct
    {
        std::uint32_t percent;
        const char* title;
    } cases[] = {{0, "Quorvel:QV Save - 0%"}, {34, "Quorvel:QV Save - 34%"}, {100, "Quorvel:QV Save - 100%"}};
    for (const auto& c : cases)
    {
        // Starts with other text to show that the title is replaced and not appended to.
        kString title("old");
        aSaveGameData::formatTitle(c.percent, title);
        EXPECT_EQ(std::string(title.c_str()), c.title);
    }
}
} // namespace
