#include "platform/Movie/plMovie_PlayerState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/Disc/plDisc_Drive.h"

namespace pl
{

namespace
{

enum SlotState : std::uint8_t
{
    SLOT_FREE,
    SLOT_READING,
    SLOT_READY,
};

// One read-ahead buffer: the record of one frame.
struct Slot
{
    SlotState state = SLOT_FREE;
    std::uint32_t frame = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

struct Player
{
    bool initialised = false;
    bool audioSystem = false;
    bool open = false;
    bool preloaded = false;
    bool loop = false;
    char path[256] = {};
    DiscFileInfo file;
    MovieHeader header;
    std::uint8_t* buffer = nullptr;

    // Reading: frames are read in file order, one read at a time, each into
    // the slot of its sequence number.
    Slot slots[MOVIE_READ_BUFFERS];
    std::uint64_t readSeq = 0;   // sequence number of the next read to start
    std::uint32_t readFrame = 0; // its frame and record
    std::uint32_t readOffset = 0;
    std::uint32_t readSize = 0;
    bool readInFlight = false;
    bool readFailed = false; // reading stopped at readSeq (error or cancel)
    bool readDone = false;   // every frame read (no loop)

    // Decoding.
    std::uint64_t decodeSeq = 0;
    bool hasCurrent = false;
    std::int32_t currentFrame = -1;
    std::int32_t volume = MOVIE_VOLUME_MAX;
};

Player g_player;
MovieDiscErrorHandler g_errorHandler = nullptr;
void* g_errorUser = nullptr;
char g_lastError[528] = {}; // path, ": ", message

void setError(const char* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    std::snprintf(g_lastError, sizeof(g_lastError), "%s: %s", g_player.path[0] ? g_player.path : "(no movie)",
                  message);
}

void setFormatError(const MovieError& error)
{
    setError("offset %u: %s", static_cast<unsigned>(error.offset), error.message);
}

void handleDiscError()
{
    ++moviePlayerStats().discErrors;
    if (g_errorHandler)
        g_errorHandler(g_errorUser);
}

enum PollResult
{
    POLL_BUSY,
    POLL_DONE,
    POLL_CANCELED,
};

// One poll of the file's command. Drive errors go to the handler: the drive
// recovers and the command goes on to its end.
PollResult pollRead(bool reportErrors)
{
    switch (discGetCommandBlockStatus(&g_player.file.block))
    {
    case DISC_STATE_END:
        return POLL_DONE;
    case DISC_STATE_BUSY:
    case DISC_STATE_WAITING:
        return POLL_BUSY;
    case DISC_STATE_CANCELED:
        return POLL_CANCELED;
    default:
        if (reportErrors)
            handleDiscError();
        return POLL_BUSY;
    }
}

// Reads and waits; false when the read is refused or cancelled.
bool readSync(void* destination, std::uint32_t length, std::uint32_t offset)
{
    if (!discReadAsync(&g_player.file, destination, length, offset, nullptr, 2))
    {
        setError("offset %u: the disc refused a read of %u bytes", static_cast<unsigned>(offset),
                 static_cast<unsigned>(length));
        return false;
    }
    for (;;)
    {
        const PollResult r = pollRead(true);
        if (r == POLL_DONE)
            return true;
        if (r == POLL_CANCELED)
        {
            setError("offset %u: the read was cancelled", static_cast<unsigned>(offset));
            return false;
        }
    }
}

// Lets a read in flight end without starting another (its bytes land in the
// buffer, which is still the player's).
void drainRead(bool reportErrors)
{
    while (g_player.readInFlight)
    {
        const PollResult r = pollRead(reportErrors);
        if (r != POLL_BUSY)
            g_player.readInFlight = false;
    }
}

std::uint8_t* slotBuffer(std::uint32_t index)
{
    return g_player.buffer + index * g_player.header.maxFrameSize;
}

void readFailed(const MovieError& error)
{
    g_player.readFailed = true;
    setFormatError(error);
}

// The read in flight has ended: the record is in its slot. Works out which
// record comes next and checks the size this one gives for it.
void finishRead()
{
    Player& p = g_player;
    const std::uint32_t index = static_cast<std::uint32_t>(p.readSeq % MOVIE_READ_BUFFERS);
    Slot& slot = p.slots[index];
    slot.state = SLOT_READY;
    p.readInFlight = false;
    ++moviePlayerStats().frameReads;

    const MovieHeader& h = p.header;
    const std::uint32_t nextSize = movieReadU32(slotBuffer(index));
    ++p.readSeq;
    if (slot.frame + 1 >= h.frameCount)
    {
        if (!p.loop)
        {
            p.readDone = true;
            return;
        }
        p.readFrame = 0;
        p.readOffset = h.movieDataOffset;
        p.readSize = h.firstFrameSize;
        return;
    }
    MovieError error;
    const std::uint32_t nextOffset = slot.offset + slot.size;
    if (!movieCheckFrameSize(h, nextOffset, nextSize, slot.offset, error))
    {
        readFailed(error);
        return;
    }
    if (slot.frame + 2 == h.frameCount && nextOffset != h.lastFrameOffset)
    {
        error.offset = slot.offset;
        std::snprintf(error.message, sizeof(error.message), "the last frame starts at %u, the header says %u",
                      static_cast<unsigned>(nextOffset), static_cast<unsigned>(h.lastFrameOffset));
        readFailed(error);
        return;
    }
    p.readFrame = slot.frame + 1;
    p.readOffset = nextOffset;
    p.readSize = nextSize;
}

// Moves reading on: polls the read in flight once and starts the next one
// when its slot is free.
void pumpReads()
{
    Player& p = g_player;
    if (p.readInFlight)
    {
        const PollResult r = pollRead(true);
        if (r == POLL_CANCELED)
        {
            p.readInFlight = false;
            p.readFailed = true;
            setError("offset %u: the read of frame %u was cancelled", static_cast<unsigned>(p.readOffset),
                     static_cast<unsigned>(p.readFrame));
            return;
        }
        if (r == POLL_BUSY)
            return;
        finishRead();
    }
    if (p.readFailed || p.readDone || !p.preloaded)
        return;
    const std::uint32_t index = static_cast<std::uint32_t>(p.readSeq % MOVIE_READ_BUFFERS);
    Slot& slot = p.slots[index];
    if (slot.state != SLOT_FREE)
        return;
    slot.frame = p.readFrame;
    slot.offset = p.readOffset;
    slot.size = p.readSize;
    if (!discReadAsync(&p.file, slotBuffer(index), p.readSize, p.readOffset, nullptr, 2))
    {
        p.readFailed = true;
        setError("offset %u: the disc refused the read of frame %u", static_cast<unsigned>(p.readOffset),
                 static_cast<unsigned>(p.readFrame));
        return;
    }
    slot.state = SLOT_READING;
    p.readInFlight = true;
}

void forgetMovie()
{
    Player& p = g_player;
    drainRead(false);
    if (p.open)
        discClose(&p.file);
    const bool initialised = p.initialised;
    const bool audioSystem = p.audioSystem;
    p = Player();
    p.initialised = initialised;
    p.audioSystem = audioSystem;
    moviePlayerStats().audioPlaying = false;
}

} // namespace

MoviePlayerStats& moviePlayerStats()
{
    static MoviePlayerStats s;
    return s;
}

bool moviePlayerInit(bool audioSystem)
{
    if (g_player.initialised)
        return false;
    g_player = Player();
    g_player.initialised = true;
    g_player.audioSystem = audioSystem;
    return true;
}

bool moviePlayerIsInit()
{
    return g_player.initialised;
}

void moviePlayerQuit()
{
    forgetMovie();
    g_player.initialised = false;
}

bool moviePlayerOpen(const char* path)
{
    Player& p = g_player;
    if (!p.initialised || p.open || !path)
        return false;
    std::snprintf(p.path, sizeof(p.path), "%s", path);
    if (!discOpen(path, &p.file))
    {
        setError("no such file on the disc");
        p.path[0] = '\0';
        return false;
    }
    p.open = true;

    alignas(DISC_TRANSFER_ALIGN) std::uint8_t head[64];
    alignas(DISC_TRANSFER_ALIGN) std::uint8_t table[(MOVIE_COMPONENT_TABLE_MAX + 31) / 32 * 32];
    MovieError error;
    const std::uint32_t fileSize = p.file.length;
    bool ok = readSync(head, sizeof(head), 0);
    if (ok &&
        !movieParseHeader(head, fileSize < sizeof(head) ? fileSize : sizeof(head), fileSize, p.header, error))
    {
        setFormatError(error);
        ok = false;
    }
    if (ok)
        ok = readSync(table, sizeof(table), p.header.componentOffset);
    if (ok)
    {
        const std::uint32_t available = fileSize - p.header.componentOffset;
        if (!movieParseComponents(table, available < sizeof(table) ? available : sizeof(table), p.header,
                                  error))
        {
            setFormatError(error);
            ok = false;
        }
    }
    if (!ok)
    {
        forgetMovie();
        return false;
    }
    return true;
}

bool moviePlayerClose()
{
    if (!g_player.open)
        return false;
    forgetMovie();
    return true;
}

std::uint32_t moviePlayerCalcNeedMemory()
{
    if (!g_player.open)
        return 0;
    return MOVIE_READ_BUFFERS * g_player.header.maxFrameSize;
}

bool moviePlayerSetBuffer(void* buffer)
{
    Player& p = g_player;
    if (!p.open || p.preloaded || !buffer ||
        reinterpret_cast<std::uintptr_t>(buffer) % DISC_TRANSFER_ALIGN != 0)
        return false;
    p.buffer = static_cast<std::uint8_t*>(buffer);
    return true;
}

bool moviePlayerPreLoad(bool loop)
{
    Player& p = g_player;
    if (!p.open || p.preloaded || !p.buffer)
        return false;
    p.loop = loop;
    p.preloaded = true;
    p.readFrame = 0;
    p.readOffset = p.header.movieDataOffset;
    p.readSize = p.header.firstFrameSize;
    // Fill every buffer, or read the whole of a shorter movie.
    for (;;)
    {
        pumpReads();
        if (p.readFailed)
        {
            drainRead(false);
            p.preloaded = false;
            return false;
        }
        if (!p.readInFlight && (p.readDone || p.slots[p.readSeq % MOVIE_READ_BUFFERS].state != SLOT_FREE))
            return true;
    }
}

bool moviePlayerAudioStart()
{
    if (!g_player.preloaded)
        return false;
    if (g_player.audioSystem && g_player.header.hasAudio && !moviePlayerStats().audioPlaying)
    {
        moviePlayerStats().audioPlaying = true;
        ++moviePlayerStats().audioStarts;
    }
    return true;
}

bool moviePlayerAudioStop()
{
    if (!g_player.open)
        return false;
    moviePlayerStats().audioPlaying = false;
    return true;
}

bool moviePlayerLoadStop()
{
    if (!g_player.open)
        return false;
    drainRead(true);
    g_player.preloaded = false;
    return true;
}

std::int32_t moviePlayerDecode(std::int32_t audioTrack)
{
    Player& p = g_player;
    if (!p.preloaded)
        return MOVIE_DECODE_FAILED;
    pumpReads();
    if (p.readDone && p.decodeSeq >= p.readSeq)
        return MOVIE_DECODE_FAILED; // the movie has ended
    Slot& slot = p.slots[p.decodeSeq % MOVIE_READ_BUFFERS];
    while (slot.state != SLOT_READY)
    {
        if (p.readFailed)
            return MOVIE_DECODE_FAILED;
        pumpReads();
    }

    MovieFrame frame;
    MovieError error;
    const std::uint8_t* record = slotBuffer(static_cast<std::uint32_t>(p.decodeSeq % MOVIE_READ_BUFFERS));
    if (!movieParseFrame(record, slot.size, slot.offset, p.header, frame, error))
    {
        setFormatError(error);
        return MOVIE_DECODE_FAILED;
    }
    if (p.header.hasAudio && p.audioSystem)
    {
        if (audioTrack < 0 || static_cast<std::uint32_t>(audioTrack) >= p.header.audio.tracks)
        {
            setError("audio track %d asked of a movie with %u", static_cast<int>(audioTrack),
                     static_cast<unsigned>(p.header.audio.tracks));
            return MOVIE_DECODE_FAILED;
        }
        moviePlayerStats().audioSamples += frame.audioSamples;
        moviePlayerStats().lastAudioTrack = audioTrack;
        if (frame.audioSamples > 0)
            moviePlayerStats().lastAudioFirstSample = movieReadS16(
                frame.audioTracks + static_cast<std::size_t>(audioTrack) * frame.audioTrackBytes);
    }

    p.currentFrame = static_cast<std::int32_t>(slot.frame);
    p.hasCurrent = true;
    slot.state = SLOT_FREE;
    ++p.decodeSeq;
    ++moviePlayerStats().decodedFrames;
    moviePlayerStats().lastDecodedFrame = p.currentFrame;
    pumpReads();
    return MOVIE_DECODE_SUCCESS;
}

std::int32_t moviePlayerDrawCurrentFrame(const MovieRenderMode& mode, std::int32_t x, std::int32_t y,
                                         std::int32_t width, std::int32_t height)
{
    if (!g_player.open || !g_player.hasCurrent)
        return -1;
    ++moviePlayerStats().drawnFrames;
    moviePlayerStats().lastDraw.frame = g_player.currentFrame;
    moviePlayerStats().lastDraw.x = x;
    moviePlayerStats().lastDraw.y = y;
    moviePlayerStats().lastDraw.width = width;
    moviePlayerStats().lastDraw.height = height;
    moviePlayerStats().lastDraw.fbWidth = mode.fbWidth;
    moviePlayerStats().lastDraw.efbHeight = mode.efbHeight;
    return g_player.currentFrame;
}

bool moviePlayerGetVideoInfo(MovieVideoInfo* info)
{
    if (!g_player.open || !info)
        return false;
    *info = g_player.header.video;
    return true;
}

bool moviePlayerGetAudioInfo(MovieAudioInfo* info)
{
    if (!g_player.open || !info)
        return false;
    *info = g_player.header.audio; // all zero without audio
    return true;
}

float moviePlayerGetFrameRate()
{
    return g_player.open ? g_player.header.frameRate : 0.0f;
}

std::int32_t moviePlayerGetTotalFrame()
{
    return g_player.open ? static_cast<std::int32_t>(g_player.header.frameCount) : 0;
}

std::int32_t moviePlayerGetVolume()
{
    return g_player.open ? g_player.volume : -1;
}

bool moviePlayerSetVolume(std::int32_t volume, std::int32_t timeMs)
{
    (void)timeMs;
    if (!g_player.open || volume < 0 || volume > MOVIE_VOLUME_MAX)
        return false;
    g_player.volume = volume;
    return true;
}

const char* moviePlayerGetLastError()
{
    return g_lastError;
}

void moviePlayerSetDiscErrorHandler(MovieDiscErrorHandler handler, void* user)
{
    g_errorHandler = handler;
    g_errorUser = user;
}

} // namespace pl
