/*
 * Turns enemy deaths into coins and tracks chains of kills. The two death handlers extend or start
 * a combo, refresh the HUD for its players, then pass its kill count to spawnRewards, where it
 * raises the number of drops. The tick runs each combo's timer down and, at its end, clears the
 * icon, records the result and removes the combo. All of them work on m_combos and hand its
 * entries around as pointers into the array, so no such pointer may be kept once combos are added
 * or removed. Until initialise has set the level, no rewards are spawned.
 */
#include "game/PlayStates/aPlayStates_KillRewardComponent.h"

#include <cmath>
#include <cstdint>

#include "engine/External/kExternal_System.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_StringConverter.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayEventRecorder.h"

const kToken aKillRewardComponent::ARCHETYPE_VELTRIUM("GreenVeltriumSpawned");
const kToken aKillRewardComponent::ARCHETYPE_SILVER_COIN("SilverCoinSpawned");
const kToken aKillRewardComponent::ARCHETYPE_GOLD_COIN("GoldCoinSpawned");
const kToken aKillRewardComponent::DAMAGE_TYPE_AREA_ATTACK("AreaAttack");
const kToken aKillRewardComponent::OBJECT_TYPE_ENEMY("Enemy");

namespace
{
// The combo count's colour on the HUD.
const kColour APSKRC_COMBO_COLOUR(255u, 174u, 0u, 255u);
const aHudLayoutType::tLocation::tEnum APSKRC_LOCATION = static_cast<aHudLayoutType::tLocation::tEnum>(0);

// 0 to 1 from the engine's random sequence.
float APSKRC_random()
{
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}
} // namespace

// Wraps the HUD in the member m_hudIcons and passes that on, so m_hud then points into this very
// object.
void aKillRewardComponent::initialise(kiGameLevel& level, aHudComponent& hud, aiGamePlayEventRecorder& recorder)
{
    m_hudIcons.setHud(hud);
    initialise(level, m_hudIcons, recorder);
}

// Stores plain pointers and deletes none of them: the level, the icons and the recorder must
// outlive their use here.
void aKillRewardComponent::initialise(kiGameLevel& level, aiHudIcons& icons, aiGamePlayEventRecorder& recorder)
{
    m_level = &level;
    m_hud = &icons;
    m_recorder = &recorder;
}

std::int32_t aKillRewardComponent::difficultyToCoins(float difficultyRating)
{
    // The rating comes from data: out of the 32-bit range (or not a number)
    // it is held at the range's ends (0) rather than converted.
    if (!(difficultyRating > -2147483648.0f))
        return difficultyRating < 0.0f ? INT32_MIN : 0;
    // INT32_MAX has no exact float form; 2147483648 is the first float above it, so anything below
    // this bound converts without overflow.
    if (!(difficultyRating < 2147483648.0f))
        return INT32_MAX;
    // The cast drops the fraction: 4.9 gives 4 and -0.5 gives 0.
    return static_cast<std::int32_t>(difficultyRating);
}

std::int32_t aKillRewardComponent::comboCountToCoins(std::int32_t count)
{
    const float c = static_cast<float>(count);
    // The gain flattens as the combo grows, since 3c / (1 + 0.4c) stays under 7.5. One kill gives
    // 2.14 - 0.5, cut to 1; five give 5 - 0.5, cut to 4. For a count of 0 the -0.5 is cut to 0, so
    // a kill outside a combo adds nothing.
    return static_cast<std::int32_t>(c * COMBO_COUNT_COIN_MULTIPLIER / (1.0f + 0.4f * c) - 0.5f);
}

std::int32_t aKillRewardComponent::playerNumber(std::int32_t id) const
{
    const kGameObject* object = m_level ? m_level->getGameObjectManager().getGameObject(id) : nullptr;
    return object ? m_level->getLogicalPlayerNumberFromGameObject(*object) : -1;
}

// Looks among the killed enemies, not the players: the id of a dead enemy is what ties its later
// victims to the combo.
aKillRewardComponent::tCombo* aKillRewardComponent::findCombo(std::int32_t enemyId)
{
    for (tCombo& combo : m_combos)
        if (combo.enemies.exists(enemyId))
            return &combo;
    return nullptr;
}

std::int32_t aKillRewardComponent::addToCombo(tCombo& combo, std::int32_t enemyId)
{
    // Each kill restarts the full 5 s instead of adding to the time left.
    combo.timeLeft = COMBO_TIME;
    combo.enemies.insert(enemyId, tEmpty());
    return combo.enemies.getCount();
}

// Does not look for a combo the player already has, so one player can be in several at once;
// updateHud picks between them.
aKillRewardComponent::tCombo* aKillRewardComponent::startNewCombo(std::int32_t player, std::int32_t enemyId)
{
    if (!m_combos.add(tCombo()))
        return nullptr;
    tCombo& combo = m_combos[m_combos.getCount() - 1];
    combo.players.insert(player, tEmpty());
    addToCombo(combo, enemyId);
    return &combo;
}

void aKillRewardComponent::onEnemyDeath(std::int32_t enemyId, std::int32_t killerId, float difficultyRating)
{
    std::int32_t count = 0;
    if (tCombo* combo = findCombo(killerId))
    {
        count = addToCombo(*combo, enemyId);
        updateHud(*combo);
    }
    // The mask 0 means no area attack, so this path drops coins only. A killer outside every combo
    // leaves the count at 0.
    spawnRewards(enemyId, count, difficultyRating, 0);
}

void aKillRewardComponent::onStunnedEnemyDeath(std::int32_t enemyId, std::int32_t stunnerId, std::int32_t killerId,
                                               std::int32_t damageMask, float difficultyRating)
{
    if (!m_level)
        return;
    tCombo* combo = nullptr;
    std::int32_t count = 0;
    const std::int32_t stunner = playerNumber(stunnerId);
    if (stunner != -1)
    {
        // A player as the stunner opens a new combo, while an enemy as the stunner can only carry
        // on the one it died in.
        combo = startNewCombo(stunner, enemyId);
        count = combo ? 1 : 0;
    }
    else if ((combo = findCombo(stunnerId)) != nullptr)
        count = addToCombo(*combo, enemyId);
    if (combo)
    {
        kGameObjectManager& objects = m_level->getGameObjectManager();
        const kGameObject* killer = objects.getGameObject(killerId);
        // Only a killer other than the stunner is added. With player 0 stunning and player 1
        // killing, the combo gets two players and becomes an atomic one.
        if (killer && killer != objects.getGameObject(stunnerId))
            if (const std::int32_t p = m_level->getLogicalPlayerNumberFromGameObject(*killer); p != -1)
                combo->players.insert(p, tEmpty());
        updateHud(*combo);
    }
    spawnRewards(enemyId, count, difficultyRating, damageMask);
}

void aKillRewardComponent::spawnRewards(std::int32_t enemyId, std::int32_t comboCount, float difficultyRating,
                                        std::int32_t damageMask)
{
    if (!m_level)
        return;
    // The drop position is read from the enemy, so its object must still exist when the death is
    // handled.
    kGameObjectManager& objects = m_level->getGameObjectManager();
    const kGameObject* enemy = objects.getGameObject(enemyId);
    if (!enemy)
        return;
    kTransform drop;
    drop.setTranslate(enemy->getPosition());
    // Gives a whole number from -3 to 2. A random value of exactly 1 would give 3, which the cap
    // brings back to 2.
    float adjustment = std::floor(6.0f * APSKRC_random()) - 3.0f;
    if (adjustment > 2.0f)
        adjustment = 2.0f;
    // Summed wide: the rating may be at the 32-bit range's end.
    const std::int64_t count = std::int64_t{difficultyToCoins(difficultyRating)} + comboCountToCoins(comboCount) +
                               static_cast<std::int32_t>(adjustment);
    const bool areaAttack =
        (static_cast<kMask>(damageMask) & aDamageTypeMask::getMaskFromToken(DAMAGE_TYPE_AREA_ATTACK)) != 0;
    if (areaAttack)
        objects.createGameObject(ARCHETYPE_VELTRIUM, drop);
    // A rating of 4.7, a combo of 2 and an adjustment of -3 make 4 + 2 - 3 = 3 drops; a sum of 0
    // or less makes none. An area attack's first Veltrium comes on top of this count.
    for (std::int64_t i = 0; i < count; ++i)
    {
        // For an area attack about half of the drops become Veltrium and the rest are split evenly
        // between gold and silver.
        if (areaAttack && APSKRC_random() < 0.5f)
        {
            objects.createGameObject(ARCHETYPE_VELTRIUM, drop);
            continue;
        }
        objects.createGameObject(APSKRC_random() < 0.5f ? ARCHETYPE_GOLD_COIN : ARCHETYPE_SILVER_COIN, drop);
    }
}

void aKillRewardComponent::updateHud(tCombo& combo)
{
    if (!m_hud)
        return;
    const kToken& comboIcon = aHudComponent::getIconNameCombo();
    const kToken& atomicIcon = aHudComponent::getIconNameAtomicCombo();
    const kToken& icon = combo.players.getCount() > 1 ? atomicIcon : comboIcon;
    const std::int32_t kills = combo.enemies.getCount();
    const kString text = kStringConverter::toString<std::int32_t>(kills);
    for (const auto& entry : combo.players)
    {
        const std::int32_t player = entry.key();
        bool outdone = false;
        // A player in several combos sees the one with the most kills. On a tie neither is
        // outdone, so the combo updated last is shown.
        for (const tCombo& other : m_combos)
            if (&other != &combo && other.players.exists(player) && other.enemies.getCount() > kills)
                outdone = true;
        if (outdone)
            continue;
        // Both icons are cleared first because a combo can turn atomic when a second player joins,
        // and the old icon would otherwise stay.
        m_hud->iconDeactiveSet(player, comboIcon);
        m_hud->iconDeactiveSet(player, atomicIcon);
        m_hud->iconActiveSet(player, icon, APSKRC_LOCATION, false, 0.0f);
        m_hud->iconMessageSet(player, icon, text, true);
        m_hud->iconMessageColourSet(player, icon, APSKRC_COMBO_COLOUR);
    }
}

void aKillRewardComponent::tick(float dt)
{
    std::int32_t i = 0;
    while (i < m_combos.getCount())
    {
        tCombo& combo = m_combos[i];
        combo.timeLeft -= dt;
        if (combo.timeLeft > 0.0f)
        {
            ++i;
            continue;
        }
        const std::int32_t kills = combo.enemies.getCount();
        if (combo.players.getCount() > 1)
        {
            // An atomic combo is recorded once with all its player numbers, not once for each
            // player.
            ktArray<std::int32_t> numbers;
            for (const auto& entry : combo.players)
            {
                numbers.add(entry.key());
                if (m_hud)
                    m_hud->iconDeactiveSet(entry.key(), aHudComponent::getIconNameAtomicCombo());
            }
            if (m_recorder)
                m_recorder->recordAtomicComboCompleted(numbers, kills);
        }
        else if (combo.players.getCount() == 1)
        {
            const std::int32_t player = combo.players.begin()->key();
            if (m_hud)
                m_hud->iconDeactiveSet(player, aHudComponent::getIconNameCombo());
            if (m_recorder)
                m_recorder->recordComboCompleted(player, kills);
        }
        // The index stays put, as another combo may now be at this position. The reference is dead
        // from here on, which is why the kills were read earlier.
        m_combos.remove(&combo);
    }
}
