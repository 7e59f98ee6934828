// Fuzz target: the music and sound of the levels file: its global
// "AudioData" element and an act's, as two documents separated by a 0xFF
// byte. Each is read (or refused, naming the document and line), the act's
// data completed with the sound files of the characters the global data
// names (each twice, once as a logical player), and every list read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "game/PlayStates/aPlayStates_AudioData.h"
#include "game/PlayStates/aPlayStates_PlayerData.h"
#include "tests/fuzz/fuzz_SplitFiles.h"

namespace
{
volatile std::uint32_t g_sink;

void refusedSays(bool read, const kString& error, const char* document)
{
    if (!read && std::string(error.c_str()).find(document) == std::string::npos)
        std::abort(); // a refusal names the document
}

std::uint32_t total(const ktArray<kTokenPath>& paths)
{
    std::uint32_t sum = 0;
    for (const kTokenPath& p : paths)
        sum += static_cast<std::uint32_t>(p.asString().length());
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 14))
        return 0;
    kXmlDocument documents[2];
    documents[0].SetValue("LEVELS.XML");
    documents[1].SetValue("ACT.XML");
    fuzzSplitFiles(data, size, 2,
                   [&](std::size_t i, const kString& file)
                   { documents[i].LoadMemory(static_cast<unsigned long>(file.length()), file.c_str()); });
    aGlobalAudioData global;
    kString error;
    if (const kXmlElement* root = documents[0].RootElement())
        refusedSays(global.initialise(*root, error), error, "LEVELS.XML");
    aPlayerData players;
    if (const kXmlElement* root = documents[0].RootElement())
        for (const kXmlElement* e = root->FirstChildElement("PlayerSound"); e; e = e->NextSiblingElement("PlayerSound"))
            if (const char* name = e->Attribute("player"))
            {
                players.addPlayer(kToken(name), true);
                players.addPlayer(kToken(name), false);
            }
    players.addPlayer(kToken("Nobody"), true);
    aAudioData act;
    error = kString();
    if (const kXmlElement* root = documents[1].RootElement())
        refusedSays(act.initialise(*root, global, error), error, "ACT.XML");
    act.updatePlayerData(players);
    kTokenPath sound;
    global.getPlayerSoundFile(kToken("Nobody"), sound);
    g_sink = total(global.getDeathTracks()) + total(act.getActionTracks()) + total(act.getDeathTracks()) +
             total(act.getSoundFiles()) + total(act.getLevelSounds()) +
             static_cast<std::uint32_t>(act.getIdleTrack().asString().length() +
                                        act.getAmbientTrack().asString().length() + sound.asString().length());
    return 0;
}
