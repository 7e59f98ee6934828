#pragma once
// The platform side of video playback: the video system forwards every call
// to the one hardware manager, which the platform installs behind this
// interface. The base plays nothing; it keeps the master volume and the
// table that picks a movie's audio track by the engine's language.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kTokenPath;

// A playing movie's number; -1 is no movie.
class kVideoStreamHandle
{
public:
    static constexpr std::int32_t INVALID = -1;

    kVideoStreamHandle() = default;
    kVideoStreamHandle(std::int32_t handle) : m_handle(handle) {}

    std::int32_t get() const { return m_handle; }
    bool isValid() const { return m_handle != INVALID; }
    bool operator==(const kVideoStreamHandle& other) const { return m_handle == other.m_handle; }
    bool operator!=(const kVideoStreamHandle& other) const { return m_handle != other.m_handle; }

private:
    std::int32_t m_handle = INVALID;
};

enum keVideoStreamState : std::int32_t
{
    VIDEO_STREAM_PLAYING = 0,
    VIDEO_STREAM_FINISHED = 1, // or no such stream
};

class kVideoHardwareManagerBase : public kPooledObject
{
public:
    static constexpr std::int32_t LANGUAGE_TRACK_COUNT = 15;

    kVideoHardwareManagerBase();
    virtual ~kVideoHardwareManagerBase() = default;

    virtual void getPlatform() = 0;
    virtual bool initialise() { return true; }
    virtual void render() {}
    virtual kVideoStreamHandle playStream(const kTokenPath& path, bool loop);
    virtual void stopStream(kVideoStreamHandle handle);
    virtual keVideoStreamState getStreamState(kVideoStreamHandle handle);
    // Kept for whoever asks; playback does not apply it.
    virtual void setMasterVolume(float volume) { m_masterVolume = volume; }
    virtual float getMasterVolume() { return m_masterVolume; }

    // The audio track for the engine's current language (0 for languages
    // without a track of their own).
    unsigned long getLanguageTrack() const;

protected:
    float m_masterVolume = 0.0f;
    ktFixedArray<unsigned long, LANGUAGE_TRACK_COUNT> m_languageTracks;
};
