#pragma once
// aKillRewardComponent: coins for killed enemies, and combos. A combo starts
// when an enemy stunned by a player dies and grows with every death caused
// by an enemy already in it; it lives 5 s after its last kill. Running
// combos are shown on the HUD of each player in them (the atomic-combo icon
// when two or more players took part), and recorded in the statistics when
// they end. Kills by area attacks drop Veltrium instead of some coins.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/PlayStates/aPlayStates_HudIcons.h"

class aiGamePlayEventRecorder;
class kiGameLevel;

class aKillRewardComponent
{
public:
    static const kToken ARCHETYPE_VELTRIUM;
    static const kToken ARCHETYPE_SILVER_COIN;
    static const kToken ARCHETYPE_GOLD_COIN;
    static const kToken DAMAGE_TYPE_AREA_ATTACK;
    static const kToken OBJECT_TYPE_ENEMY;
    static constexpr float COMBO_COUNT_COIN_MULTIPLIER = 3.0f;
    static constexpr float COMBO_TIME = 5.0f;

    struct tEmpty
    {
    };
    struct tCombo
    {
        float timeLeft = 0.0f;
        // Object ids of the enemies killed in it.
        ktArrayMap<std::int32_t, tEmpty> enemies;
        // Logical player numbers.
        ktArrayMap<std::int32_t, tEmpty> players;
    };

    aKillRewardComponent() = default;
    virtual ~aKillRewardComponent() = default;
    aKillRewardComponent(const aKillRewardComponent&) = delete;
    aKillRewardComponent& operator=(const aKillRewardComponent&) = delete;

    void initialise(kiGameLevel& level, aHudComponent& hud, aiGamePlayEventRecorder& recorder);
    // The same with the HUD's icons given directly.
    void initialise(kiGameLevel& level, aiHudIcons& icons, aiGamePlayEventRecorder& recorder);
    void tick(float dt);

    // "message_enemyDeath": an enemy died of damage while not stunned.
    void onEnemyDeath(std::int32_t enemyId, std::int32_t killerId, float difficultyRating);
    // "message_stunnedEnemyDeath": an enemy died while stunned.
    void onStunnedEnemyDeath(std::int32_t enemyId, std::int32_t stunnerId, std::int32_t killerId,
                             std::int32_t damageMask, float difficultyRating);

    static std::int32_t difficultyToCoins(float difficultyRating);
    static std::int32_t comboCountToCoins(std::int32_t count);
    void spawnRewards(std::int32_t enemyId, std::int32_t comboCount, float difficultyRating, std::int32_t damageMask);

    const ktArray<tCombo>& getCombos() const { return m_combos; }

private:
    tCombo* startNewCombo(std::int32_t player, std::int32_t enemyId);
    tCombo* findCombo(std::int32_t enemyId);
    std::int32_t addToCombo(tCombo& combo, std::int32_t enemyId);
    void updateHud(tCombo& combo);
    // -1 for no object or one that is no logical player.
    std::int32_t playerNumber(std::int32_t id) const;

    kiGameLevel* m_level = nullptr;
    aiHudIcons* m_hud = nullptr;
    aiGamePlayEventRecorder* m_recorder = nullptr;
    ktArray<tCombo> m_combos;
    aHudComponentIcons m_hudIcons;
};
