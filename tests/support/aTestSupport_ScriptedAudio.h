/*
 * Replaces the game's audio output for as long as the object lives and answers from plain fields
 * that the test may change at any time. Requests that change something add a log line, while
 * queries such as cueExists, isActive and the state getters leave the log alone. Playing or
 * priming hands out a new handle and records a state under it, which the getters later read back.
 * Nothing advances by itself: a primed stream stays preparing until the test or stopStream changes
 * its entry.
 */
#pragma once
// A scripted stand-in for the sound engine as the game's audio and dialog
// see it: the test says which cues exist, which instances are active, what
// state each sound and stream reports and what priming gives, and reads
// back every call as one line of a log ("play Step", "volume 1 -6.02", ...).
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "game/AudioSystem/aAudioSystem_Output.h"

class aScriptedAudio : public aiAudioOutput
{
public:
    // The output is a single global slot, and the destructor empties it without restoring an
    // earlier one, so keep one of these alive at a time.
    aScriptedAudio() { aiAudioOutput::set(this); }
    ~aScriptedAudio() override { aiAudioOutput::set(nullptr); }
    // A copy's destructor would clear the slot while the original was still in use.
    aScriptedAudio(const aScriptedAudio&) = delete;
    aScriptedAudio& operator=(const aScriptedAudio&) = delete;

    bool cueExists(const kToken& cue) override { return cues.count(cue.str()) != 0; }
    kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music) override
    {
        std::string text;
        for (std::int32_t i = 0; i < path.getCount(); ++i)
            text += (i ? "/" : "") + std::string(path.getPath()[i].str());
        // Logged before the failure check, so a refused request shows up too. A path of parts a
        // and b that loops reads "prime a/b loop".
        log.push_back("prime " + text + (loop ? " loop" : "") + (music ? " music" : ""));
        if (failPrime)
            return -1;
        const kStreamHandle stream = nextStream++;
        streamStates[stream] = STREAM_PREPARING;
        return stream;
    }
    void startStream(kStreamHandle stream) override { log.push_back("start " + std::to_string(stream)); }
    void stopStream(kStreamHandle stream) override
    {
        log.push_back("stopstream " + std::to_string(stream));
        // This also creates an entry for a handle that was never primed, which reads the same as
        // the default for unknown streams.
        streamStates[stream] = STREAM_ENDED;
    }
    std::int32_t getStreamState(kStreamHandle stream) override
    {
        auto found = streamStates.find(stream);
        return found == streamStates.end() ? STREAM_ENDED : found->second;
    }
    void setStreamVolume(kStreamHandle stream, float decibels) override
    {
        log.push_back("streamvolume " + std::to_string(stream) + " " + number(decibels));
    }
    kSoundElement* loadSoundElement(kiGameLevel&, float radius, const char*& error) override
    {
        log.push_back("element " + number(radius));
        if (failElement)
        {
            error = "no element";
            return nullptr;
        }
        // One element is made on first use and shared by all later calls, whatever their radius;
        // it stays owned here, so callers get a borrowed pointer.
        if (!element)
            element = std::make_unique<kSoundElement>();
        return element.get();
    }
    kSoundInstance* createInstance(kSoundElement&, const kTransform&) override
    {
        // Creation itself is not logged, and instancesActive decides whether the new instance
        // starts out active.
        return failInstance ? nullptr : newInstance(instancesActive);
    }
    // Only the request is noted. The object stays owned and keeps its active entry, so a test can
    // still use its pointer afterwards.
    void destroyInstance(kSoundInstance&) override { log.push_back("destroy"); }
    bool isActive(const kSoundInstance& instance) override { return active.count(&instance) != 0; }
    void setTransform(kSoundInstance&, const kTransform& transform) override
    {
        log.push_back("transform");
        lastTransform = transform;
    }
    kSoundHandle playSound(kSoundInstance&, const kToken& cue) override
    {
        log.push_back(std::string("play ") + cue.str());
        // A failed play is logged but uses up no handle, so the next success still gets the
        // following number.
        if (failPlay)
            return -1;
        const kSoundHandle sound = nextSound++;
        soundStates[sound] = SOUND_PLAYING;
        return sound;
    }
    kSoundHandle playUnplacedSound(const kToken& cue) override
    {
        log.push_back(std::string("sound ") + cue.str());
        // The handle comes from the same counter as placed sounds, but no state is recorded for
        // it.
        return failPlay ? -1 : nextSound++;
    }
    void stopSound(kSoundInstance&, kSoundHandle sound) override
    {
        log.push_back("stop " + std::to_string(sound));
        // A stopped sound reports 1, while a handle without an entry reports 2, so the two can be
        // told apart.
        soundStates[sound] = 1;
    }
    // The recorded states stay as they are; a test that expects the sounds to have ended sets
    // soundStates itself.
    void stopAllSounds(kSoundInstance&) override { log.push_back("stopall"); }
    std::int32_t getSoundState(kSoundInstance&, kSoundHandle sound) override
    {
        auto found = soundStates.find(sound);
        return found == soundStates.end() ? 2 : found->second;
    }
    void setSoundVolume(kSoundInstance&, kSoundHandle sound, float decibels) override
    {
        log.push_back("volume " + std::to_string(sound) + " " + number(decibels));
    }

    // An instance owned by the script, active unless said otherwise.
    kSoundInstance* newInstance(bool isActive = true)
    {
        // Each instance is allocated separately, so the pointers handed out and those in active
        // stay valid when the vector grows.
        instances.push_back(std::make_unique<kSoundInstance>());
        if (isActive)
            active.insert(instances.back().get());
        return instances.back().get();
    }
    // The log so far, then emptied.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // Swapping with an empty vector clears the log in the same step, so each call returns just
        // the lines since the last one.
        taken.swap(log);
        return taken;
    }
    static std::string number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
        return text;
    }

    // Cues must be added here to exist, but playSound does not consult the set.
    std::set<std::string> cues;
    std::set<const kSoundInstance*> active;
    std::map<kSoundHandle, std::int32_t> soundStates;
    std::map<kStreamHandle, std::int32_t> streamStates;
    std::vector<std::string> log;
    // The transform of the last setTransform.
    kTransform lastTransform;
    bool failPrime = false;
    bool failPlay = false;
    bool failElement = false;
    bool failInstance = false;
    bool instancesActive = true;
    kSoundHandle nextSound = 1;
    // Streams count from 100 and sounds from 1, so their handles do not overlap in a log until 99
    // sound handles have been given out.
    kStreamHandle nextStream = 100;

private:
    std::unique_ptr<kSoundElement> element;
    std::vector<std::unique_ptr<kSoundInstance>> instances;
};
