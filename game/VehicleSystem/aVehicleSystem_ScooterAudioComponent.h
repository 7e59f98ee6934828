#pragma once
// aScooterAudioComponent: the scooter's sound, layered on the avatar's audio
// component. Channel 0 carries the engine loop (idle, driving or boost, as
// the accelerator, the boost and the air state say), channel 1 the scraping
// loop that each wall hit keeps alive for a while, channel 2 the handbrake
// loop; jumps, landings, shots and pickups play single cues.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aAudioComponent;
class kGameObjectRecord;

class aScooterAudioComponent : public kPooledObject
{
public:
    enum eEngineState : std::int32_t
    {
        ENGINE_NONE = -1,
        ENGINE_IDLE = 0,
        ENGINE_DRIVING = 1,
        ENGINE_BOOST = 2,
    };

    static constexpr std::int32_t ENGINE_CHANNEL = 0;
    static constexpr std::int32_t SCRAPE_CHANNEL = 1;
    static constexpr std::int32_t HANDBRAKE_CHANNEL = 2;
    // A hit keeps the scraping loop going this long.
    static constexpr float SCRAPE_TIME = 0.3f;

    static const kToken DDFVALUE_SOUND_CUE_ENGINE_LOOP_IDLE;
    static const kToken DDFVALUE_SOUND_CUE_ENGINE_LOOP_DRIVING;
    static const kToken DDFVALUE_SOUND_CUE_ENGINE_LOOP_BOOST;
    static const kToken DDFVALUE_SOUND_CUE_HANDBREAK_LOOP;
    static const kToken DDFVALUE_SOUND_CUE_SCRAPING_LOOP;
    static const kToken DDFVALUE_SOUND_CUE_JUMP;
    static const kToken DDFVALUE_SOUND_CUE_LAND;
    static const kToken DDFVALUE_SOUND_CUE_PICKUP_BOOST;
    static const kToken DDFVALUE_SOUND_CUE_PICKUP_TIME;
    static const kToken DDFVALUE_SOUND_CUE_RANGED_WEAPON_SHOOT;

    aScooterAudioComponent() = default;
    virtual ~aScooterAudioComponent() = default;
    aScooterAudioComponent(const aScooterAudioComponent&) = delete;
    aScooterAudioComponent& operator=(const aScooterAudioComponent&) = delete;

    // Keeps audio (not owned); the ten cue items in order (false with
    // "Could not get item: ..." at the first missing one); the idle loop.
    bool initialise(const kGameObjectRecord& record, aAudioComponent& audio, kString& error);
    void tick(float seconds);

    void onAccelleratorPressed();
    void onAccelleratorReleased();
    void onBoostStarted() { startEngineLoop(ENGINE_BOOST); }
    void onBoostStopped();
    void onHandbrakeStarted();
    void onHandbrakeStopped();
    void onCollision();
    void onJump();
    void onLand();
    void onRangedWeaponShoot();
    void onPickupBoost();
    void onPickupTime();

    std::int32_t getEngineState() const { return m_engineState; }
    bool isAcceleratorPressed() const { return m_acceleratorPressed; }
    bool isAirborne() const { return m_airborne; }
    bool isHandbrakeLoopPlaying() const { return m_handbrakeLoopPlaying; }
    float getScrapeTimer() const { return m_scrapeTimer; }

private:
    // Plays the loop of state (idle for anything but driving and boost)
    // unless it already plays.
    void startEngineLoop(std::int32_t state);
    void stopHandbrakeLoop();
    void play(const kToken& cue);

    aAudioComponent* m_audio = nullptr;
    std::int32_t m_engineState = ENGINE_NONE;
    bool m_acceleratorPressed = false;
    bool m_airborne = false;
    bool m_handbrakeLoopPlaying = false;
    float m_scrapeTimer = 0.0f;
    kToken m_engineIdleLoop;
    kToken m_engineDrivingLoop;
    kToken m_engineBoostLoop;
    kToken m_handbrakeLoop;
    kToken m_scrapingLoop;
    kToken m_jump;
    kToken m_land;
    kToken m_pickupBoost;
    kToken m_pickupTime;
    kToken m_rangedWeaponShoot;
};
