#pragma once
// Test view of the movie player: what it decoded, drew and played.
#include <cstdint>

#include "platform/Movie/plMovie_Player.h"

namespace pl
{

// What the player did since the last reset.
struct MoviePlayerStats
{
    std::uint32_t decodedFrames = 0;
    std::int32_t lastDecodedFrame = -1;
    std::uint32_t drawnFrames = 0;
    struct
    {
        std::int32_t frame = -1;
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        std::uint32_t fbWidth = 0, efbHeight = 0;
    } lastDraw;
    bool audioPlaying = false;
    std::uint32_t audioStarts = 0;
    std::uint64_t audioSamples = 0; // samples per channel taken from decoded frames
    std::int32_t lastAudioTrack = -1;
    std::int32_t lastAudioFirstSample = 0; // first sample of the track last taken
    std::uint64_t audioPlayedSamples = 0;  // samples per channel mixed into the audio output
    std::uint32_t discErrors = 0;          // drive errors handed to the handler
    std::uint32_t frameReads = 0;
};
MoviePlayerStats moviePlayerGetStats();
void moviePlayerResetStats();

} // namespace pl
