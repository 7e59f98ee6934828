/*
 * Fills a player archetype from its data record, then builds players on top of it. The values are
 * read by key token into the members, after the avatar type's own data. A new player is handed the
 * archetype itself during its initialisation, so the archetype has to be filled before the first
 * player is made from it.
 */
#include "game/PlayerSystem/aPlayerSystem_PlayerArchetype.h"

#include "game/PlayerSystem/aPlayerSystem_Archetypes.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aPlayerArchetype, aAvatarArchetype)
TESSAN_DEFINE_FACTORY(aPlayerArchetype, aAvatarArchetype)

const kToken aPlayerArchetype::DDFVALUE_CONTROL_DRIVE_AERIAL_MOVE_SPEED("controlDriveAerialMoveSpeedInUnitsPerSecond");
// The text is the key looked up in the record, so it must match the item's name in the data letter
// for letter.
const kToken aPlayerArchetype::DDFVALUE_PLAYER_SWAP_IN_EFFECT_NAME("playerSwapInEffectName");
const kToken aPlayerArchetype::DDFVALUE_SOUND_CUE_PICKUP_VELTRIUM("soundCueNamePickupVeltrium");
const kToken aPlayerArchetype::DDFVALUE_SOUND_CUE_PICKUP_HEALTH("soundCueNamePickupHealth");
const kToken aPlayerArchetype::DDFVALUE_SOUND_CUE_PICKUP_COIN("soundCueNamePickupCoin");
const kToken aPlayerArchetype::DDFVALUE_TYPE_OF_DEFAULT_GAME_CAMERA("typeOfDefaultGameCamera");
const kToken aPlayerArchetype::DDFVALUE_SAFE_PLACE_TEST_COOL_DOWN("safePlaceTestCoolDown");

kGameObject* aPlayerArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aPlayer* player = new (getHeap()) aPlayer();
    if (!player)
        return nullptr;
    // The player receives this archetype by reference here.
    if (!player->initialise(record, *this, err))
    {
        // The caller gets null and so has no pointer to free; the half-initialised player must be
        // deleted here.
        delete player;
        return nullptr;
    }
    return player;
}

bool aPlayerArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                                  kString& err)
{
    if (!aAvatarArchetype::initialise(record, manager, level, err))
        return false;
    // The chain stops at the first failure. If the coin cue fails, the four items before it are
    // already stored, while the camera type and the cool-down keep their previous values.
    return aReadRecordItem(record, DDFVALUE_CONTROL_DRIVE_AERIAL_MOVE_SPEED, m_controlDriveAerialMoveSpeed, err) &&
           aReadRecordItem(record, DDFVALUE_PLAYER_SWAP_IN_EFFECT_NAME, m_playerSwapInEffectName, err) &&
           aReadRecordItem(record, DDFVALUE_SOUND_CUE_PICKUP_VELTRIUM, m_soundCueNamePickupVeltrium, err) &&
           aReadRecordItem(record, DDFVALUE_SOUND_CUE_PICKUP_HEALTH, m_soundCueNamePickupHealth, err) &&
           aReadRecordItem(record, DDFVALUE_SOUND_CUE_PICKUP_COIN, m_soundCueNamePickupCoin, err) &&
           aReadRecordItem(record, DDFVALUE_TYPE_OF_DEFAULT_GAME_CAMERA, m_typeOfDefaultGameCamera, err) &&
           aReadRecordItem(record, DDFVALUE_SAFE_PLACE_TEST_COOL_DOWN, m_safePlaceTestCoolDown, err);
}
