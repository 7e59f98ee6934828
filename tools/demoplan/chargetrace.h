#pragma once
// What demoplan's trace prints of the Grix and Ruko gallery's charges and
// slams (tools/level/gallery_ruko.h), only while the first player is Grix
// or Ruko:
//
//   FRAME hero-cue NAME CUE               a cue started on the first player's
//                                         own sound (a one-off cue or a
//                                         looping track's), by its name
//   FRAME hero-loop NAME RATE...          the looping tracks of the first
//                                         player's channel 0 when they
//                                         change: the volume's rate of
//                                         change per second of each track
//                                         still sounding, the current one
//                                         first ("-" for none); a track
//                                         fading in over F seconds rises
//                                         at 1/F, one fading out falls at
//                                         -1/F
//   FRAME hero-jump-camera NAME ON        the first player's camera keeping
//                                         his height after a jump pad's
//                                         launch (1) or no longer (0)
//   FRAME hero-effect NAME DDF X Y Z CREATOR HX HY HZ
//                                         an effect object first seen in
//                                         the level: its name, record, place,
//                                         its creator's name ("-" for none)
//                                         and where the first player stood
//                                         then
//
// The cues are caught on their way to the sound engine: the tracer stands
// in for the game's audio output and hands every request on unchanged.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/AudioSystem/aAudioSystem_LoopingSound.h"
#include "game/AudioSystem/aAudioSystem_Output.h"
#include "game/EffectSystem/aEffectSystem_Effect.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"

namespace democharge
{
// The game's audio output with a note of every cue started through it.
class tCueTap : public aiAudioOutput
{
public:
    tCueTap() : m_inner(&aiAudioOutput::get()) { aiAudioOutput::set(this); }
    ~tCueTap() override { aiAudioOutput::set(m_inner); }
    tCueTap(const tCueTap&) = delete;
    tCueTap& operator=(const tCueTap&) = delete;

    // The cues started since the last call (the tracer asks every frame),
    // with the instances they sound on.
    std::vector<std::pair<const kSoundInstance*, std::string>> take()
    {
        std::vector<std::pair<const kSoundInstance*, std::string>> started;
        started.swap(m_started);
        return started;
    }

    bool cueExists(const kToken& cue) override { return m_inner->cueExists(cue); }
    kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music) override
    {
        return m_inner->primeStream(path, loop, music);
    }
    void startStream(kStreamHandle stream) override { m_inner->startStream(stream); }
    void stopStream(kStreamHandle stream) override { m_inner->stopStream(stream); }
    std::int32_t getStreamState(kStreamHandle stream) override { return m_inner->getStreamState(stream); }
    void setStreamVolume(kStreamHandle stream, float decibels) override
    {
        m_inner->setStreamVolume(stream, decibels);
    }
    kSoundElement* loadSoundElement(kiGameLevel& level, float radius, const char*& error) override
    {
        return m_inner->loadSoundElement(level, radius, error);
    }
    kSoundInstance* createInstance(kSoundElement& element, const kTransform& transform) override
    {
        return m_inner->createInstance(element, transform);
    }
    void destroyInstance(kSoundInstance& instance) override { m_inner->destroyInstance(instance); }
    bool isActive(const kSoundInstance& instance) override { return m_inner->isActive(instance); }
    void setTransform(kSoundInstance& instance, const kTransform& transform) override
    {
        m_inner->setTransform(instance, transform);
    }
    kSoundHandle playSound(kSoundInstance& instance, const kToken& cue) override
    {
        m_started.emplace_back(&instance, cue.isEmpty() ? "-" : cue.str());
        return m_inner->playSound(instance, cue);
    }
    void stopSound(kSoundInstance& instance, kSoundHandle sound) override
    {
        m_inner->stopSound(instance, sound);
    }
    void stopAllSounds(kSoundInstance& instance) override { m_inner->stopAllSounds(instance); }
    std::int32_t getSoundState(kSoundInstance& instance, kSoundHandle sound) override
    {
        return m_inner->getSoundState(instance, sound);
    }
    void setSoundVolume(kSoundInstance& instance, kSoundHandle sound, float decibels) override
    {
        m_inner->setSoundVolume(instance, sound, decibels);
    }
    kSoundHandle playUnplacedSound(const kToken& cue) override { return m_inner->playUnplacedSound(cue); }

private:
    aiAudioOutput* m_inner;
    std::vector<std::pair<const kSoundInstance*, std::string>> m_started;
};

class tChargeTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out)
    {
        const std::vector<std::pair<const kSoundInstance*, std::string>> cues = m_tap.take();
        auto* hero = tessan_cast<aHeroBase>(data ? data->m_level.getLogicalPlayer(0) : nullptr);
        if (!hero || !(std::strcmp(hero->typeinfo()->getName(), "aGrix") == 0 ||
                       std::strcmp(hero->typeinfo()->getName(), "aRuko") == 0))
        {
            m_loop.clear();
            m_effects.clear();
            m_camera = false;
            return;
        }
        if (hero->usesJumpZoneCamera() != m_camera)
        {
            m_camera = hero->usesJumpZoneCamera();
            std::fprintf(out, "%d hero-jump-camera %s %d\n", frame, hero->getName().str(), int(m_camera));
        }
        const aAudioComponent* audio = hero->getAudio();
        const kSoundInstance* own = audio ? audio->getSoundInstance() : nullptr;
        for (const auto& cue : cues)
            if (own && cue.first == own)
                std::fprintf(out, "%d hero-cue %s %s\n", frame, hero->getName().str(), cue.second.c_str());
        std::string loop;
        char rate[32];
        const aAudioComponent::tLoopingSoundChannel* channel = audio ? audio->getChannel(0) : nullptr;
        if (channel && channel->current)
        {
            std::snprintf(rate, sizeof rate, " %g", channel->current->getFadeRate());
            loop += rate;
        }
        else
            loop += " -";
        if (channel)
            for (const aLoopingSound* track : channel->tracks)
                if (track != channel->current)
                {
                    std::snprintf(rate, sizeof rate, " %g", track->getFadeRate());
                    loop += rate;
                }
        if (loop != m_loop)
        {
            if (!m_loop.empty() || loop != " -")
                std::fprintf(out, "%d hero-loop %s%s\n", frame, hero->getName().str(), loop.c_str());
            m_loop = loop;
        }
        const kGameObjectManager& objects = data->m_level.getGameObjectManager();
        const kVectorF3 h = hero->getPosition();
        const auto seeEffect = [&](const kGameObject& object)
        {
            const auto* effect = tessan_cast<aEffect>(&object);
            if (!effect || !m_effects.insert(object.getID()).second)
                return;
            const kVectorF3 p = object.getPosition();
            const kGameObject* creator = objects.getGameObject(effect->getCreator());
            std::fprintf(out, "%d hero-effect %s %s %.4f %.4f %.4f %s %.4f %.4f %.4f\n", frame,
                         object.getName().isEmpty() ? "-" : object.getName().str(),
                         object.getArchetype() ? object.getArchetype()->getDDFName().str() : "-", p.x, p.y,
                         p.z, creator ? creator->getName().str() : "-", h.x, h.y, h.z);
        };
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            for (const kGameObject& object : objects.getActiveList(order))
                seeEffect(object);
        for (const kGameObject& object : objects.getInactiveList())
            seeEffect(object);
    }

private:
    tCueTap m_tap;
    std::string m_loop;
    std::set<std::int32_t> m_effects;
    bool m_camera = false;
};
} // namespace democharge
