#pragma once
// aPlayerArchetype: what all players of one type share: the avatar type's
// data and seven values of its own (the controlled drift speed in the air,
// the effect spawned when a player is swapped in, three pickup sound cues,
// the kind of camera that follows the player by default and the cool-down
// between safe-place tests). It creates aPlayer objects, which make no
// controller, so only the derived archetypes make usable players.
#include "engine/Foundation/kFoundation_Token.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarArchetype.h"

class aPlayerArchetype : public aAvatarArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_CONTROL_DRIVE_AERIAL_MOVE_SPEED;
    static const kToken DDFVALUE_PLAYER_SWAP_IN_EFFECT_NAME;
    static const kToken DDFVALUE_SOUND_CUE_PICKUP_VELTRIUM;
    static const kToken DDFVALUE_SOUND_CUE_PICKUP_HEALTH;
    static const kToken DDFVALUE_SOUND_CUE_PICKUP_COIN;
    static const kToken DDFVALUE_TYPE_OF_DEFAULT_GAME_CAMERA;
    static const kToken DDFVALUE_SAFE_PLACE_TEST_COOL_DOWN;

    aPlayerArchetype() = default;
    ~aPlayerArchetype() override = default;

    // An aPlayer initialised from record; null (err set) when that fails,
    // which it does for a plain aPlayer at its controller step.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    // The avatar type's data, then the seven items in order; the first
    // missing one stops it.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    float getControlDriveAerialMoveSpeed() const { return m_controlDriveAerialMoveSpeed; }
    const kToken& getPlayerSwapInEffectName() const { return m_playerSwapInEffectName; }
    const kToken& getSoundCueNamePickupVeltrium() const { return m_soundCueNamePickupVeltrium; }
    const kToken& getSoundCueNamePickupHealth() const { return m_soundCueNamePickupHealth; }
    const kToken& getSoundCueNamePickupCoin() const { return m_soundCueNamePickupCoin; }
    const kToken& getTypeOfDefaultGameCamera() const { return m_typeOfDefaultGameCamera; }
    float getSafePlaceTestCoolDown() const { return m_safePlaceTestCoolDown; }

private:
    float m_controlDriveAerialMoveSpeed = 0.0f;
    kToken m_playerSwapInEffectName;
    kToken m_soundCueNamePickupVeltrium;
    kToken m_soundCueNamePickupHealth;
    kToken m_soundCueNamePickupCoin;
    kToken m_typeOfDefaultGameCamera;
    float m_safePlaceTestCoolDown = 0.0f;
};
