/*
 * Turns the scooter's driving events into looping tracks and single cues on an audio component it
 * is handed. initialise has to succeed before the event handlers or tick are called, since it sets
 * the pointer they use unchecked and reads the cues. The engine handlers pick a state from the
 * accelerator and airborne flags and hand it to startEngineLoop, which acts only on a change. The
 * scraping loop hangs on a timer that onCollision refills and tick runs down, so it ends only
 * while tick keeps being called.
 */
#include "game/VehicleSystem/aVehicleSystem_ScooterAudioComponent.h"

#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_ENGINE_LOOP_IDLE("soundCueEngineLoopIdle");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_ENGINE_LOOP_DRIVING("soundCueEngineLoopDriving");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_ENGINE_LOOP_BOOST("soundCueEngineLoopBoost");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_HANDBREAK_LOOP("soundCueHandbrakeLoop");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_SCRAPING_LOOP("soundCueScrapingLoop");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_JUMP("soundCueJump");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_LAND("soundCueLand");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_PICKUP_BOOST("soundCuePickupBoost");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_PICKUP_TIME("soundCuePickupTime");
const kToken aScooterAudioComponent::DDFVALUE_SOUND_CUE_RANGED_WEAPON_SHOOT("soundCueRangedWeaponShoot");

namespace
{
constexpr float ENGINE_FADE = 0.25f;
constexpr float HANDBRAKE_FADE_IN = 0.1f;
constexpr float HANDBRAKE_FADE_OUT = 0.5f;
constexpr float SCRAPE_FADE_IN = 0.15f;
constexpr float SCRAPE_FADE_OUT = 0.25f;
} // namespace

bool aScooterAudioComponent::initialise(const kGameObjectRecord& record, aAudioComponent& audio,
                                        kString& error)
{
    m_audio = &audio;
    // Each row ties an item to the member it fills by reference, so the loop below writes straight
    // into the members. The row order decides which missing item is reported.
    const struct
    {
        const kToken& item;
        kToken& cue;
    } cues[] = {{DDFVALUE_SOUND_CUE_ENGINE_LOOP_IDLE, m_engineIdleLoop},
                {DDFVALUE_SOUND_CUE_ENGINE_LOOP_DRIVING, m_engineDrivingLoop},
                {DDFVALUE_SOUND_CUE_ENGINE_LOOP_BOOST, m_engineBoostLoop},
                {DDFVALUE_SOUND_CUE_HANDBREAK_LOOP, m_handbrakeLoop},
                {DDFVALUE_SOUND_CUE_SCRAPING_LOOP, m_scrapingLoop},
                {DDFVALUE_SOUND_CUE_JUMP, m_jump},
                {DDFVALUE_SOUND_CUE_LAND, m_land},
                {DDFVALUE_SOUND_CUE_PICKUP_BOOST, m_pickupBoost},
                {DDFVALUE_SOUND_CUE_PICKUP_TIME, m_pickupTime},
                {DDFVALUE_SOUND_CUE_RANGED_WEAPON_SHOOT, m_rangedWeaponShoot}};
    for (const auto& c : cues)
        if (!aReadRecordItem(record, c.item, c.cue, error))
            return false;
    // A new component is in ENGINE_NONE, which differs from ENGINE_IDLE, so this call does start
    // the track.
    startEngineLoop(ENGINE_IDLE);
    m_acceleratorPressed = false;
    m_scrapeTimer = 0.0f;
    m_airborne = false;
    m_handbrakeLoopPlaying = false;
    return true;
}

void aScooterAudioComponent::startEngineLoop(std::int32_t state)
{
    // Without this, a repeated request would issue the same track again.
    if (state == m_engineState)
        return;
    m_engineState = state;
    const kToken& cue = state == ENGINE_DRIVING
                            ? m_engineDrivingLoop
                            : (state == ENGINE_BOOST ? m_engineBoostLoop : m_engineIdleLoop);
    m_audio->playLoopingTrack(cue, ENGINE_FADE, ENGINE_CHANNEL);
}

void aScooterAudioComponent::tick(float seconds)
{
    // Without this, the stop below would be sent again on every tick after the loop had ended.
    if (m_scrapeTimer <= 0.0f)
        return;
    m_scrapeTimer -= seconds;
    // From 0.3, ticks of 0.125 leave 0.175, then 0.05, then a value below zero, where the loop is
    // stopped once.
    if (m_scrapeTimer <= 0.0f)
        m_audio->stopLoopingTrack(SCRAPE_FADE_OUT, SCRAPE_CHANNEL);
}

void aScooterAudioComponent::onAccelleratorPressed()
{
    m_acceleratorPressed = true;
    // A boost keeps its own loop and the air keeps the idle one; the flag set above lets
    // onBoostStopped or onLand choose driving later.
    if (m_engineState == ENGINE_IDLE && !m_airborne)
        startEngineLoop(ENGINE_DRIVING);
}

void aScooterAudioComponent::onAccelleratorReleased()
{
    m_acceleratorPressed = false;
    // A release during a boost only clears the flag, and the boost loop plays on.
    if (m_engineState == ENGINE_DRIVING)
        startEngineLoop(ENGINE_IDLE);
}

void aScooterAudioComponent::onBoostStopped()
{
    // The accelerator may have changed during the boost, so the choice rests on the flag and not
    // on the state before it.
    startEngineLoop(m_acceleratorPressed && !m_airborne ? ENGINE_DRIVING : ENGINE_IDLE);
}

void aScooterAudioComponent::onHandbrakeStarted()
{
    // Repeated starts while the handbrake is held leave the running loop alone.
    if (m_handbrakeLoopPlaying)
        return;
    m_audio->playLoopingTrack(m_handbrakeLoop, HANDBRAKE_FADE_IN, HANDBRAKE_CHANNEL);
    m_handbrakeLoopPlaying = true;
}

void aScooterAudioComponent::stopHandbrakeLoop()
{
    if (!m_handbrakeLoopPlaying)
        return;
    m_audio->stopLoopingTrack(HANDBRAKE_FADE_OUT, HANDBRAKE_CHANNEL);
    m_handbrakeLoopPlaying = false;
}

void aScooterAudioComponent::onHandbrakeStopped()
{
    stopHandbrakeLoop();
}

void aScooterAudioComponent::onCollision()
{
    // Hits while the timer runs only refill it: a second hit with 0.1 left sets it back to 0.3
    // without starting the loop again.
    if (m_scrapeTimer <= 0.0f)
        m_audio->playLoopingTrack(m_scrapingLoop, SCRAPE_FADE_IN, SCRAPE_CHANNEL);
    m_scrapeTimer = SCRAPE_TIME;
}

void aScooterAudioComponent::onJump()
{
    m_airborne = true;
    play(m_jump);
    // This also clears the playing flag, so a handbrake stop that arrives in the air does nothing
    // and a later start plays the loop anew.
    stopHandbrakeLoop();
    startEngineLoop(ENGINE_IDLE);
}

void aScooterAudioComponent::onLand()
{
    m_airborne = false;
    play(m_land);
    // The accelerator may have been pressed or released in the air, where the handlers only noted
    // it.
    startEngineLoop(m_acceleratorPressed ? ENGINE_DRIVING : ENGINE_IDLE);
}

void aScooterAudioComponent::play(const kToken& cue)
{
    m_audio->playSoundCue(cue);
}

void aScooterAudioComponent::onRangedWeaponShoot()
{
    play(m_rangedWeaponShoot);
}

void aScooterAudioComponent::onPickupBoost()
{
    play(m_pickupBoost);
}

void aScooterAudioComponent::onPickupTime()
{
    play(m_pickupTime);
}
