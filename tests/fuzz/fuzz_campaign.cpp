// Fuzz target: a campaign built from arbitrary campaign files and an
// arbitrary save record. The input is a 2-byte big-endian record length, the
// record, then the levels, skins, statues and in-game menu files separated
// by 0xFF bytes. After set-up every query runs, each act is launched once,
// the model's record of that play must be judged sound, the record given
// is judged and loaded, and the model's own record must fit,
// load back and come out the same when saved again, and be judged sound
// when the record loaded was.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "game/MenuStates/aMenuStates_GameMediator.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"
#include "tests/fuzz/fuzz_SplitFiles.h"
#include "tests/game/MenuStates/aMenuStates_CampaignSupport.h"

namespace
{
void query(aGameMediator& model)
{
    ktArray<kToken> out;
    model.getUnlockedCanonLevels(out);
    model.getCompletedCanonLevels(out);
    model.getUnlockedExtrasLevels(out);
    model.getUnlockedCanonCharacters(out);
    model.getDeathMatchDefaultCharacterNames(out);
    model.getPurchasedCharacters(out);
    model.getUnlockedStatues(out);
    kToken next;
    model.getNextProgressiveLevel(next, true);
    model.getNextSequentialLevel(next, next);
    model.getPercentageComplete();
}

// The model's record; false when it did not fit.
bool save(aGameMediator& model, unsigned char* bytes)
{
    kSink sink;
    if (!model.saveGameData(sink, aSaveGameData::SAVE_FILE_SIZE))
        return false;
    char* data = nullptr;
    std::int32_t count = 0;
    sink.getBuffer(&data, count);
    if (count != static_cast<std::int32_t>(aSaveGameData::SAVE_FILE_SIZE))
        return false;
    std::memcpy(bytes, data, aSaveGameData::SAVE_FILE_SIZE);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::size_t recordSize = static_cast<std::size_t>(data[0]) << 8 | data[1];
    if (recordSize > size - 2)
        recordSize = size - 2;
    const std::uint8_t* record = data + 2;

    kXmlDocument documents[4];
    kXmlElement* roots[4] = {};
    fuzzSplitFiles(record + recordSize, size - 2 - recordSize, 4,
                   [&](std::size_t index, const kString& text)
                   {
                       kXmlDocument& document = documents[index];
                       if (document.LoadMemory(static_cast<unsigned long>(text.length()), text.c_str()) &&
                           !document.Error())
                           roots[index] = document.RootElement();
                   });
    if (!roots[0])
        return 0;

    aGameMediator model;
    if (!model.setupData(*roots[0], nullptr, roots[3], roots[1], roots[2]))
        return 0;
    query(model);

    tLevelMaker maker;
    model.setLevelStateMaker(&maker);
    aGameEngine engine;
    aMenuOptions options;
    for (std::int32_t i = 0; i < model.getLevels().getCount() && i < 8; ++i)
    {
        options.m_gameMode = i % 3;
        options.setNumPlayers(i + 1);
        options.addSelectedCharacter(model.getLevels()[i].options->m_name);
        model.loadLevel(model.getLevels()[i].options->m_name, options, ktArray<kToken>(), engine);
        model.updateLastLevelBestScores(i, i, i, i, i, i);
        model.updateMenuOptionsFromGameData(options);
    }
    engine.release();

    // Whatever the files held, a record the model writes from its own play
    // is one the load screen takes: a false "Damaged" would lose a save.
    unsigned char played[aSaveGameData::SAVE_FILE_SIZE];
    kString playedWhy;
    if (save(model, played) && !model.isSoundSaveRecord(played, aSaveGameData::SAVE_FILE_SIZE, playedWhy))
        __builtin_trap();

    // The load screen's judgement, on the bytes as they came; a record it
    // calls sound loads into a model whose own record it calls sound too.
    kString why;
    const bool sound = model.isSoundSaveRecord(record, static_cast<std::uint32_t>(recordSize), why);
    if (sound != why.isEmpty())
        __builtin_trap();
    model.loadGameData(record, static_cast<std::uint32_t>(recordSize));
    query(model);

    // Whatever the files held, the model's own record fits; it reads back to
    // itself unless two acts share a sequence (an entry then goes to the
    // first of them).
    unsigned char first[aSaveGameData::SAVE_FILE_SIZE];
    unsigned char second[aSaveGameData::SAVE_FILE_SIZE];
    if (!save(model, first))
        __builtin_trap();
    if (sound && !model.isSoundSaveRecord(first, aSaveGameData::SAVE_FILE_SIZE, why))
        __builtin_trap();
    const auto& levels = model.getLevels();
    for (std::int32_t i = 0; i < levels.getCount(); ++i)
        for (std::int32_t j = 0; j < i; ++j)
            if (levels[i].sequence == levels[j].sequence)
                return 0;
    if (!model.loadGameData(first, aSaveGameData::SAVE_FILE_SIZE) || !save(model, second) ||
        std::memcmp(first, second, aSaveGameData::SAVE_FILE_SIZE) != 0)
        __builtin_trap();
    return 0;
}
