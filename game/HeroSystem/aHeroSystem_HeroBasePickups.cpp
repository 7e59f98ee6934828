// The ten kinds of pickup a hero collects: what each wants and what it does.
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "platform/Numbers/plNumbers_Whole.h"

const kToken aHeroBase::PICKUP_HEALTH("Health");
const kToken aHeroBase::PICKUP_VELTRIUM("Veltrium");
const kToken aHeroBase::PICKUP_INVISIBILITY("Invisibility");
const kToken aHeroBase::PICKUP_INVINCIBILITY("Invincibility");
const kToken aHeroBase::PICKUP_MEGA_DAMAGE("MegaDamage");
const kToken aHeroBase::PICKUP_SILVER_COIN("SilverCoin");
const kToken aHeroBase::PICKUP_GOLD_COIN("GoldCoin");
const kToken aHeroBase::PICKUP_MONEY_BAG("MoneyBag");
const kToken aHeroBase::PICKUP_RARE_STATUE("RareStatue");
const kToken aHeroBase::PICKUP_SKIN("Skin");
// The rare statue's cue is this fixed name, while the four timed or point pickups below ask the
// archetype for theirs.
const kToken aHeroBase::PICKUP_RARE_STATUE_SOUND_CUE_NAME("PICKUP_IDOL");
const kToken aHeroBase::PICKUP_INVISIBILITY_SOURCE_NAME("InvisibilityPickup");
const kToken aHeroBase::GAMEPLAY_EVENT_COLLECTED_VELTRIUM("event_pickupCollectedVeltrium");
const kToken aHeroBase::GAMEPLAY_EVENT_COLLECTED_INVISIBILITY("event_pickupCollectedInvisibility");
const kToken aHeroBase::GAMEPLAY_EVENT_COLLECTED_INVINCIBILITY("event_pickupCollectedInvincibility");
const kToken aHeroBase::GAMEPLAY_EVENT_COLLECTED_MEGA_DAMAGE("event_pickupCollectedMegaDamage");
const kToken aHeroBase::FUNCNAME_MESSAGE_RARE_STATUE_COLLECTED("message_rareStatueCollected");
const kToken aHeroBase::FUNCNAME_MESSAGE_SKIN_COLLECTED("message_skinCollected");

void aHeroBase::pickUpVeltrium(float value, const kToken&)
{
    recordEvent(GAMEPLAY_EVENT_COLLECTED_VELTRIUM);
    playSoundCue(getArchetype().getSoundCueNamePickupVeltrium());
    // The value comes from the pickup's data: one beyond the integers (or not
    // a number) is taken at the integers' end (nothing), never converted as is.
    m_powerUp.modifyPowerPointCount(pl::saturatedWholeNumber<std::int32_t>(value, 0), *this);
}

// The effect runs under a fixed source name, so the pickup's own name is ignored; invincibility,
// in contrast, passes the pickup's name on as its source. The cue is the veltrium one, which these
// four pickups share.
void aHeroBase::pickUpInvisibility(float value, const kToken&)
{
    recordEvent(GAMEPLAY_EVENT_COLLECTED_INVISIBILITY);
    playSoundCue(getArchetype().getSoundCueNamePickupVeltrium());
    m_visuals.startInvisibility(PICKUP_INVISIBILITY_SOURCE_NAME, value);
}

void aHeroBase::pickUpInvincibility(float value, const kToken& name)
{
    recordEvent(GAMEPLAY_EVENT_COLLECTED_INVINCIBILITY);
    playSoundCue(getArchetype().getSoundCueNamePickupVeltrium());
    m_life.startInvincibility(name, value);
}

// Times do not add up: the longer one wins. With 5 seconds left, a pickup worth 3 changes nothing
// and one worth 8 sets the time to 8.
void aHeroBase::pickUpMegaDamage(float value, const kToken&)
{
    recordEvent(GAMEPLAY_EVENT_COLLECTED_MEGA_DAMAGE);
    playSoundCue(getArchetype().getSoundCueNamePickupVeltrium());
    if (value > m_megaDamageTime)
        m_megaDamageTime = value;
    // The multiplier is switched on even when the time was not extended. A hero without a melee
    // component still keeps the time.
    if (m_meleeAttack)
        m_meleeAttack->setMultiplierStatus(MEGA_DAMAGE_MELEE_ATTACK_MULTIPLIER, true);
}

// Nothing changes on the hero itself: the level is told who found which statue. The arguments go
// out as player number, then pickup name, and receivers depend on that order. Without a level the
// player number is -1.
void aHeroBase::pickUpRareStatue(float, const kToken& name)
{
    playSoundCue(PICKUP_RARE_STATUE_SOUND_CUE_NAME);
    const kiGameLevel* level = getGameLevel();
    kMessageVariantArray args;
    args.add(level ? level->getLogicalPlayerNumberFromGameObject(*this) : -1);
    args.add(name);
    broadcastToLevel(FUNCNAME_MESSAGE_RARE_STATUE_COLLECTED, args);
}

// Sends the same two arguments as the rare statue, with -1 for the player when there is no level,
// but plays no cue here.
void aHeroBase::pickUpSkin(float, const kToken& name)
{
    const kiGameLevel* level = getGameLevel();
    kMessageVariantArray args;
    args.add(level ? level->getLogicalPlayerNumberFromGameObject(*this) : -1);
    args.add(name);
    broadcastToLevel(FUNCNAME_MESSAGE_SKIN_COLLECTED, args);
}
