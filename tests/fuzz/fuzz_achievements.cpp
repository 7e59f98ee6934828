// Fuzz target: arbitrary achievement data as the statistics read it: parsed
// from memory, its tokens and achievement conditions read, then a short level
// played so that every parsed condition is judged.
#include <cstddef>
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kXmlDocument document;
    if (!document.LoadMemory(static_cast<unsigned long>(size), reinterpret_cast<const char*>(data)) ||
        document.Error() || !document.RootElement())
        return 0;
    aGamePlayStatistics stats;
    stats.initialiseAchievementData(*document.RootElement());
    stats.levelStarted("LEVEL", 2, false, false);
    stats.recordCoinCollected(0);
    stats.recordPlayerKill(1, "Grunt", false);
    stats.recordPlayerDeath(0, kToken(), false);
    stats.recordComboCompleted(1, 10);
    stats.incrementPlayTime(1.0f);
    stats.levelCompleted(ktArray<kToken>());
    return 0;
}
