#pragma once
// One movie played by the platform's simple THP player: opened and preloaded
// when it starts, then paced by the video retrace count (the movie's frame
// rate against the television's field rate), decoded one frame each time the
// movie's clock moves on and drawn centred in the frame buffer. Its sound
// starts with the first decoded frame. A movie the player refuses (missing,
// or damaged in what open and preload read) is logged with the player's
// reason: the file and the offset of the fault.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "platform/Movie/plMovie_Player.h"

class kTokenPath;

class kThpStream : public kPooledObject
{
public:
    kThpStream() = default;
    // Shuts the player down when the movie is open and frees its memory.
    ~kThpStream();
    kThpStream(const kThpStream&) = delete;
    kThpStream& operator=(const kThpStream&) = delete;

    // Opens and preloads the movie. The loop flag is not used: a stream ends
    // once its last frame has been drawn. languageTrack is used when the
    // movie has that many tracks, else track 0. False, with the player shut
    // down, when the movie cannot be opened, its memory cannot be had or it
    // cannot be preloaded.
    bool playStream(const kTokenPath& path, bool loop, unsigned long languageTrack);
    // One frame of playback; false once the movie has ended or cannot decode.
    bool render();
    // 1 when not open or the last frame has been drawn, else 0.
    std::int32_t getStreamState() const;

    bool isOpen() const { return m_open; }
    std::int32_t getLeft() const { return m_left; }
    std::int32_t getTop() const { return m_top; }
    std::int32_t getLastDrawnFrame() const { return m_lastDrawnFrame; }
    bool isWaitingForFirstFrame() const { return m_waitingForFirstFrame; }
    const pl::MovieVideoInfo& getVideoInfo() const { return m_videoInfo; }
    const pl::MovieAudioInfo& getAudioInfo() const { return m_audioInfo; }
    std::uint32_t getPlayerMemorySize() const { return m_playerMemorySize; }
    std::int32_t getCurrentFrame() const { return m_currentFrame; }
    std::int32_t getAudioTrack() const { return m_audioTrack; }

private:
    static void shutDownPlayer();

    bool m_open = false;
    std::uint32_t m_playerMemorySize = 0;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_lastDrawnFrame = 0;
    bool m_waitingForFirstFrame = true;
    pl::MovieVideoInfo m_videoInfo;
    pl::MovieAudioInfo m_audioInfo;
    void* m_playerMemory = nullptr;
    // A retrace count, or -1 before playback starts.
    std::int64_t m_startRetrace = -1;
    std::int32_t m_currentFrame = 0;
    std::int32_t m_lastDecodedFrame = 0;
    std::int32_t m_audioTrack = 0;
};
