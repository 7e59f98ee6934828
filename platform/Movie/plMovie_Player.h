#pragma once
// The console's simple movie player (THP): one THP movie at a
// time (the container is described in plMovie_Format.h), read from the disc
// ahead of playback into a buffer the caller provides, handed out one frame
// per decode and drawn where the caller says.
//
// The life of a movie: init -> open (reads and checks the header) ->
// calcNeedMemory / setBuffer -> preLoad (fills the read-ahead buffers) ->
// decode / drawCurrentFrame each frame, audioStart once the first frame is
// decoded -> audioStop, loadStop, close -> quit. Open and preLoad wait for
// their reads; while they wait, every drive error the read meets is handed to
// the disc-error handler (the program's error screen), after which the read
// goes on. During playback the next frame's read runs in the background and
// a decode that needs it waits for it the same way.
//
// A decode checks the frame record, decodes its picture (plMovie_Jpeg.h) and
// queues the chosen audio track's samples. A draw puts the picture through
// GX: an RGBA8 texture made from it and one quad over the given rectangle
// of the frame buffer, the texture replacing what is there. Once audio has
// started, the queued sound is added to the audio output (plAudio_Device.h)
// at the movie's frequency, times the volume (linear, MOVIE_VOLUME_MAX is
// full), until audioStop, close or quit.
//
// Every failure leaves a message with the file and the offset of the fault in
// moviePlayerGetLastError().
//
// What a backend provides: both backends share this player (the host reads
// the --data folder, a test's files may be in memory); the sim backend's
// statistics of what was decoded, drawn and played are in plMovie_Sim.h.
//
// Limitations:
// [ ] interlaced movies (video types 1 and 2) drawn field by field: the draw shows whole frames
#include <cstdint>

#include "platform/Movie/plMovie_Format.h"

namespace pl
{

// Frames read ahead of the one being shown.
constexpr std::uint32_t MOVIE_READ_BUFFERS = 4;
// Volumes run from silence to full.
constexpr std::int32_t MOVIE_VOLUME_MAX = 127;

enum MovieDecodeResult : std::int32_t
{
    MOVIE_DECODE_SUCCESS = 0,
    MOVIE_DECODE_FAILED = 1, // no more frames, a damaged frame, a failed read, or no movie
};

// What a draw is told of the frame buffer.
struct MovieRenderMode
{
    std::uint32_t fbWidth = 0;
    std::uint32_t efbHeight = 0;
};

// Answers false when the player is already initialised. audioSystem: whether
// the movie's sound is played.
bool moviePlayerInit(bool audioSystem = true);
bool moviePlayerIsInit();
// Stops reading, closes the movie and forgets it; the caller's buffer is not
// touched afterwards.
void moviePlayerQuit();

// Opens the disc file at path ('/' separators) and reads its header. False,
// nothing open, when the player is not initialised, a movie is open, the
// file does not exist, a read is cancelled or the header is wrong.
bool moviePlayerOpen(const char* path);
bool moviePlayerClose();
// Bytes the caller must provide with setBuffer for the open movie (0 when
// none is open).
std::uint32_t moviePlayerCalcNeedMemory();
// buffer: calcNeedMemory() bytes, 32-byte aligned, kept until close or quit.
bool moviePlayerSetBuffer(void* buffer);
// Reads the first frames. With loop, the frame after the last is the first.
bool moviePlayerPreLoad(bool loop);
bool moviePlayerAudioStart();
bool moviePlayerAudioStop();
// Ends reading ahead (waits for a read in flight); decodes fail afterwards.
bool moviePlayerLoadStop();

// Takes the next frame in file order and the given audio track of it.
std::int32_t moviePlayerDecode(std::int32_t audioTrack);
// The number of the frame drawn (-1 when no frame has been decoded).
std::int32_t moviePlayerDrawCurrentFrame(const MovieRenderMode& mode, std::int32_t x, std::int32_t y,
                                         std::int32_t width, std::int32_t height);

bool moviePlayerGetVideoInfo(MovieVideoInfo* info);
bool moviePlayerGetAudioInfo(MovieAudioInfo* info);
float moviePlayerGetFrameRate();         // 0 when no movie is open
std::int32_t moviePlayerGetTotalFrame(); // 0 when no movie is open

// The movie's volume, 0 to MOVIE_VOLUME_MAX; -1 when no movie is open.
std::int32_t moviePlayerGetVolume();
// Sets it; the sound goes to the new volume evenly over timeMs of output
// (at once for 0 or less).
// False when no movie is open or the volume is out of range.
bool moviePlayerSetVolume(std::int32_t volume, std::int32_t timeMs);

const char* moviePlayerGetLastError();

// Runs while a read waits on a drive error; the read goes on when it returns.
using MovieDiscErrorHandler = void (*)(void* user);
void moviePlayerSetDiscErrorHandler(MovieDiscErrorHandler handler, void* user);

} // namespace pl
