#pragma once
// The boss health bar on the players' HUDs, fed through level events: the
// bar of logical player 0 always, and that of player 1 only when the level
// has exactly two logical players (with one, three or four players only
// the first player's bar shows a boss).
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

namespace aBossBar
{
// The HUD's own spelling.
inline const kToken ACTIVATE("message_bossHealthBarActivate");
inline const kToken AMOUNT("message_bossHealthBarAmmount");
inline const kToken DEACTIVATE("message_bossHealthBarDeactivate");

// name for each player with a bar; the health ratio follows the player
// number when withRatio.
inline void broadcast(const kGameObject& boss, const kToken& name, bool withRatio = false, float ratio = 0.0f)
{
    kiGameLevel* level = boss.getGameLevel();
    if (!level)
        return;
    const std::int32_t players = level->getLogicalPlayerCount() == 2 ? 2 : 1;
    for (std::int32_t player = 0; player < players; ++player)
    {
        kMessageVariantArray args;
        args.add(player);
        if (withRatio)
            args.add(ratio);
        level->broadcastLevelEvent(name, args);
    }
}
} // namespace aBossBar
