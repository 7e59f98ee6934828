/*
 * Plays one movie at a time from the disc, as a picture drawn as a textured quad and as sound
 * mixed into the audio output. Frame records are read ahead into a ring of buffers that the caller
 * supplies; decoding takes the oldest, makes an RGB picture and a queue of samples from it, and
 * frees its slot for the next read. Reading moves on only while a call polls it, mainly from
 * preloading and decoding. The calls go init, open, set buffer, preload, then decode and draw in
 * turn, then close or quit. The player, the picture and the sound are file-level state that
 * closing resets.
 */
#include "platform/Movie/plMovie_PlayerState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Audio/plAudio_Device.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_ScreenSpace.h"
#include "platform/Graphics/plGraphics_Texture.h"
#include "platform/Movie/plMovie_Jpeg.h"

namespace pl
{

namespace
{

// A slot goes round in this order: pumpReads makes it SLOT_READING, finishRead SLOT_READY, and
// moviePlayerDecode SLOT_FREE again.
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
    // Place of the record in the file; offset + size is where the record after it starts.
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The defaults are the state with no movie open: forgetMovie assigns a fresh Player and carries
// over only initialised and audioSystem.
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
    // Belongs to the caller and is never freed here. It holds MOVIE_READ_BUFFERS records of
    // header.maxFrameSize bytes each.
    std::uint8_t* buffer = nullptr;

    // Reading: frames are read in file order, one read at a time, each into
    // the slot of its sequence number.
    Slot slots[MOVIE_READ_BUFFERS];
    // This and decodeSeq count on through loops while the frame number goes back to 0, so sequence
    // % MOVIE_READ_BUFFERS stays the slot's index.
    std::uint64_t readSeq = 0;   // sequence number of the next read to start
    std::uint32_t readFrame = 0; // its frame and record
    std::uint32_t readOffset = 0;
    std::uint32_t readSize = 0;
    bool readInFlight = false;
    // Stops only the reading: records already in SLOT_READY slots can still be decoded.
    bool readFailed = false; // reading stopped at readSeq (error or cancel)
    bool readDone = false;   // every frame read (no loop)

    // Decoding.
    std::uint64_t decodeSeq = 0;
    bool hasCurrent = false;
    std::int32_t currentFrame = -1;
    std::int32_t volume = MOVIE_VOLUME_MAX;
};

// The current frame's picture, and the texture made from it for the draws.
struct Picture
{
    std::vector<std::uint8_t> rgb;
    // Swapped with rgb only on success, so a picture that fails to decode leaves the one on show
    // untouched.
    std::vector<std::uint8_t> decoding; // the next picture, until it has decoded whole
    std::vector<GxColor> texels;
    std::vector<std::uint8_t> texture; // RGBA8 tiles, 32 bytes of slack for the alignment
    bool textureMade = false;

    std::uint8_t* textureData()
    {
        // Skips to the next multiple of 32. An address with remainder 8 moves on by 24 bytes; with
        // remainder 0 the inner result is 32 and the outer % makes it 0.
        const auto at = reinterpret_cast<std::uintptr_t>(texture.data());
        return texture.data() + ((32 - at % 32) % 32);
    }
};

// The sound: the chosen track of each decoded frame, queued at the movie's
// frequency, mixed into the output once audio has started. The gain is in
// 1/32768 steps per output sample while a fade runs.
struct Sound
{
    std::vector<std::int16_t> queue; // interleaved stereo, a ring
    std::size_t head = 0;            // first queued sample pair
    std::size_t count = 0;           // pairs queued
    std::uint32_t step = 0x10000;    // movie samples per output sample, 16.16
    // In 1/65536 of a movie sample, like step.
    std::uint32_t position = 0;      // fraction between the first pair and the next
    std::int32_t gain = 0x8000;      // 1.15 at the output sample being made
    std::int32_t fadeFrom = 0x8000;  // a fade: from this gain to the target over fadeLength samples
    std::int32_t targetGain = 0x8000;
    std::int32_t fadeLength = 0;
    std::int32_t fadeDone = 0;
    bool mixing = false;
};

Player g_player;
Picture g_picture;
Sound g_sound;
MovieDiscErrorHandler g_errorHandler = nullptr;
void* g_errorUser = nullptr;
// Room for 255 characters of path, the two between, 255 of message and the terminator. It lies
// outside Player, so the text outlives forgetMovie.
char g_lastError[528] = {}; // path, ": ", message

// Puts the path of the open movie before the message, so it has to run before that path is
// cleared. Text that is too long is cut off.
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

// The error is counted even when no handler is set.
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
    // Looks once and doesn't wait; the callers loop or come back later.
    switch (discGetCommandBlockStatus(&g_player.file.block))
    {
    case DISC_STATE_END:
        return POLL_DONE;
    case DISC_STATE_BUSY:
    case DISC_STATE_WAITING:
        return POLL_BUSY;
    case DISC_STATE_CANCELED:
        return POLL_CANCELED;
    // Any other state counts as an error the drive is still dealing with, so the answer is busy
    // and the caller polls again. The handler runs on each poll that finds such a state, perhaps
    // many times for one error.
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
    // Blocks the caller until the command ends. A disc error doesn't leave the loop; the handler
    // is called from inside it.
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
    // A cancelled read ends the wait as well. finishRead is not run, so the record is not offered
    // for decoding.
    while (g_player.readInFlight)
    {
        const PollResult r = pollRead(reportErrors);
        if (r != POLL_BUSY)
            g_player.readInFlight = false;
    }
}

// Slots lie one after another at the largest record's size, so slot 2 starts at 2 * maxFrameSize.
// The index must already be reduced to the ring.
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
    // The order matters: the index is taken from readSeq before it goes up, and the slot's own
    // frame, offset and size are what the next record is worked out from.
    Player& p = g_player;
    const std::uint32_t index = static_cast<std::uint32_t>(p.readSeq % MOVIE_READ_BUFFERS);
    Slot& slot = p.slots[index];
    slot.state = SLOT_READY;
    p.readInFlight = false;
    ++moviePlayerStats().frameReads;

    const MovieHeader& h = p.header;
    // The first four bytes of a record hold the size of the record that follows.
    const std::uint32_t nextSize = movieReadU32(slotBuffer(index));
    ++p.readSeq;
    // With 10 frames this is true for frame 9. The size it gives is not used: a looping movie
    // takes the first record's place and size from the header again.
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
    // From here on a failure concerns the next record. The one just read is already SLOT_READY and
    // still gets decoded.
    MovieError error;
    const std::uint32_t nextOffset = slot.offset + slot.size;
    if (!movieCheckFrameSize(h, nextOffset, nextSize, slot.offset, error))
    {
        readFailed(error);
        return;
    }
    // With 10 frames this checks after frame 8, when the next record is the last. The error names
    // this record's offset because the size that led there stands in it.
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
        // Goes on below, so the next read can start in the same call that saw this one end.
        finishRead();
    }
    if (p.readFailed || p.readDone || !p.preloaded)
        return;
    const std::uint32_t index = static_cast<std::uint32_t>(p.readSeq % MOVIE_READ_BUFFERS);
    Slot& slot = p.slots[index];
    // The ring is full: the slot still holds a record that has not been decoded. Reading over it
    // would destroy that frame, so reading waits until moviePlayerDecode frees it.
    if (slot.state != SLOT_FREE)
        return;
    // finishRead needs these three when the read ends.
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
    // Set only once the disc has taken the read; after a refusal the slot stays free and
    // readFailed tells the decoder not to wait for it.
    slot.state = SLOT_READING;
    p.readInFlight = true;
}

// Frames of sound the queue holds: those read ahead and a few more, so that
// a decode running ahead of the output loses nothing.
constexpr std::uint32_t SOUND_QUEUE_FRAMES = MOVIE_READ_BUFFERS + 4;
// The vertex format of the picture's quad, one the game's renderer leaves
// alone.
constexpr std::uint32_t PICTURE_VTXFMT = 7;

// Full volume gives 0x8000, which leaves a sample unchanged after mixSound's shift by 15; volume 0
// gives silence. Multiplying first keeps the fraction the division would lose.
std::int32_t gainOf(std::int32_t volume)
{
    return volume * 0x8000 / MOVIE_VOLUME_MAX;
}

void setUpSound()
{
    const MovieHeader& h = g_player.header;
    // A movie without audio keeps this empty queue, and a capacity of 0 is what makes queueSound
    // and mixSound do nothing.
    g_sound = Sound();
    if (!h.hasAudio)
        return;
    // Always two values per sample, as queueSound stores mono sound on both sides.
    g_sound.queue.assign(static_cast<std::size_t>(h.maxAudioSamples) * SOUND_QUEUE_FRAMES * 2, 0);
    // A movie at half the output's rate gets 0x8000, so each of its samples lasts two output
    // samples. The 64-bit step is needed because a frequency above 65535 shifted by 16 overflows
    // 32 bits.
    g_sound.step = static_cast<std::uint32_t>((static_cast<std::uint64_t>(h.audio.frequency) << 16) / AX_SAMPLE_RATE);
    g_sound.gain = g_sound.targetGain = gainOf(g_player.volume);
}

// The track's samples of a decoded frame join the queue; when it is full
// the oldest go.
void queueSound(const MovieFrame& frame, std::int32_t track)
{
    Sound& q = g_sound;
    const std::size_t capacity = q.queue.size() / 2;
    if (capacity == 0)
        return;
    const std::uint32_t channels = g_player.header.audio.channels;
    // The tracks of a frame lie one after another, each audioTrackBytes long.
    const std::uint8_t* samples = frame.audioTracks + static_cast<std::size_t>(track) * frame.audioTrackBytes;
    for (std::uint32_t n = 0; n < frame.audioSamples; ++n)
    {
        const std::int16_t left = movieReadS16(samples + static_cast<std::size_t>(n) * channels * 2);
        // A stereo pair takes 4 bytes with the right sample 2 bytes in; mono uses its one sample
        // for both sides.
        const std::int16_t right = channels == 2 ? movieReadS16(samples + static_cast<std::size_t>(n) * 4 + 2) : left;
        // With capacity 8, head 7 and count 8, head becomes 0 and count 7, and the new pair goes
        // to (0 + 7) % 8 = 7, the place just given up.
        if (q.count == capacity)
        {
            q.head = (q.head + 1) % capacity;
            --q.count;
        }
        const std::size_t at = (q.head + q.count) % capacity;
        q.queue[2 * at] = left;
        q.queue[2 * at + 1] = right;
        ++q.count;
    }
}

// The output's mix-in: the queued sound at the output's rate (linear
// between neighbouring samples), times the gain, added to the frame.
void mixSound(std::int32_t* stereo, std::uint32_t frames)
{
    Sound& q = g_sound;
    const std::size_t capacity = q.queue.size() / 2;
    if (!q.mixing || capacity == 0)
        return;
    // When the queue runs dry the rest of the output is left as it was, and a running fade waits
    // too.
    for (std::uint32_t i = 0; i < frames && q.count > 0; ++i)
    {
        // With a single pair left there is no neighbour, so it is blended with itself and holds
        // its value.
        const std::size_t a = q.head, b = q.count > 1 ? (q.head + 1) % capacity : q.head;
        // The mask matters after the queue ran dry in the loop below, which can leave position at
        // 0x10000 or more.
        const std::int32_t frac = static_cast<std::int32_t>(q.position & 0xFFFF);
        for (std::uint32_t c = 0; c < 2; ++c)
        {
            const std::int32_t x = q.queue[2 * a + c], y = q.queue[2 * b + c];
            // Halfway between 100 and 200, frac is 0x8000 and the result 150. The product needs 64
            // bits, as a difference can reach 65535.
            const std::int32_t v = x + static_cast<std::int32_t>((static_cast<std::int64_t>(y - x) * frac) >> 16);
            stereo[2 * i + c] += static_cast<std::int32_t>((static_cast<std::int64_t>(v) * q.gain) >> 15);
        }
        // The gain is worked out from fadeFrom each time, so rounding doesn't add up and the last
        // step lands exactly on the target. From 0x8000 to 0 over 4 samples it goes 0x6000,
        // 0x4000, 0x2000, 0.
        if (q.fadeDone < q.fadeLength)
        {
            ++q.fadeDone;
            q.gain = q.fadeFrom + static_cast<std::int32_t>(static_cast<std::int64_t>(q.targetGain - q.fadeFrom) *
                                                            q.fadeDone / q.fadeLength);
        }
        q.position += q.step;
        // With a step of 0x18000, position goes from 0 to 0x18000: one pair is dropped and 0x8000
        // remains. The next output sample brings it to 0x20000 and drops two.
        while (q.position >= 0x10000 && q.count > 0)
        {
            q.position -= 0x10000;
            q.head = (q.head + 1) % capacity;
            --q.count;
            ++moviePlayerStats().audioPlayedSamples;
        }
    }
}

// Leaves the queue in place, so a later start goes on with the sound still in it.
void stopSound()
{
    if (g_sound.mixing)
        audioSetMixIn(nullptr);
    g_sound.mixing = false;
    moviePlayerStats().audioPlaying = false;
}

// The decoded picture as an RGBA8 texture, made once per frame at its first
// draw.
const std::uint8_t* pictureTexture()
{
    Picture& pic = g_picture;
    const MovieVideoInfo& v = g_player.header.video;
    if (!pic.textureMade)
    {
        const std::size_t pixels = static_cast<std::size_t>(v.width) * v.height;
        pic.texels.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            pic.texels[i] = GxColor{pic.rgb[3 * i], pic.rgb[3 * i + 1], pic.rgb[3 * i + 2], 255};
        // The resize has to come before textureData is asked for: it can move the storage, and the
        // aligned start depends on the address.
        pic.texture.resize(gxTiledSize(GX_TF_RGBA8, v.width, v.height) + 32);
        gxEncodeTexture(GX_TF_RGBA8, pic.texels.data(), nullptr, v.width, v.height, pic.textureData());
        // The texels are the texture's decode: the draws take them as they are.
        gxKeepCopiedTexels(pic.textureData(), v.width, v.height, pic.texels.data());
        // The next frame's texture usually lies at the same address, so texels cached from the
        // frame before must be dropped.
        gxInvalidateTexAll();
        pic.textureMade = true;
    }
    return pic.textureData();
}

// Gives back what drawPicture set: the program's renderer keeps track of
// the state it has set and does not set it again, so the movie's draw must
// leave it as it found it.
void restoreState(const GxState& saved)
{
    // Only what the movie's draw touches is put back: stage 0, texture coordinate 0, texture map
    // 0, one position matrix and one vertex format. A further gx call in drawPicture needs its
    // counterpart here.
    gxSetViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3], saved.viewport[4],
                  saved.viewport[5]);
    gxSetProjection(saved.projection, saved.projectionType);
    gxLoadPosMtxImm(saved.positionMatrices[GX_PNMTX3], GX_PNMTX3);
    gxSetCurrentMtx(saved.currentMatrix);
    gxSetCullMode(saved.cullMode);
    gxSetZMode(saved.zCompare, saved.zFunction, saved.zUpdate);
    gxSetBlendMode(saved.blendMode, saved.blendSource, saved.blendDestination, saved.logicOp);
    gxSetNumIndStages(saved.indirectStages);
    gxSetNumChans(saved.channels);
    gxSetNumTexGens(saved.texGens);
    const GxTexCoordGen& gen = saved.texCoordGens[GX_TEXCOORD0];
    gxSetTexCoordGen2(GX_TEXCOORD0, gen.function, gen.source, gen.matrix, gen.normalise, gen.postMatrix);
    gxSetNumTevStages(saved.tevStages);
    const GxTevStage& tev = saved.tev[0];
    gxSetTevOrder(0, tev.texCoord, tev.texMap, tev.channel);
    gxSetTevColorIn(0, tev.colorIn[0], tev.colorIn[1], tev.colorIn[2], tev.colorIn[3]);
    gxSetTevAlphaIn(0, tev.alphaIn[0], tev.alphaIn[1], tev.alphaIn[2], tev.alphaIn[3]);
    gxSetTevColorOp(0, tev.colorOp, tev.colorBias, tev.colorScale, tev.colorClamp, tev.colorOut);
    gxSetTevAlphaOp(0, tev.alphaOp, tev.alphaBias, tev.alphaScale, tev.alphaClamp, tev.alphaOut);
    // Clearing first switches off attributes the quad used and the saved state did not.
    gxClearVtxDesc();
    for (std::uint32_t attr = 0; attr < GX_VA_COUNT; ++attr)
        if (saved.vtxDesc[attr] != GX_NONE)
            gxSetVtxDesc(attr, saved.vtxDesc[attr]);
    for (const std::uint32_t attr : {static_cast<std::uint32_t>(GX_VA_POS), static_cast<std::uint32_t>(GX_VA_TEX0)})
    {
        const GxVtxAttrFormat& f = saved.vtxFormat[PICTURE_VTXFMT][attr];
        gxSetVtxAttrFmt(PICTURE_VTXFMT, attr, f.count, f.type, f.fraction);
    }
    // A map that was not loaded before has no saved object to put back.
    if (saved.texMapsLoaded & (1u << GX_TEXMAP0))
        gxLoadTexObj(&saved.texMaps[GX_TEXMAP0], GX_TEXMAP0);
}

// One textured quad over the frame buffer's pixels x .. x + width, y .. y +
// height, the picture replacing what is there.
void drawPicture(const MovieRenderMode& mode, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    const MovieVideoInfo& v = g_player.header.video;
    static GxState saved; // large: kept out of the stack
    // Must come before the first gx call below, or restoreState would bring back the movie's own
    // settings.
    saved = gxGetState();

    const auto fbWidth = static_cast<float>(mode.fbWidth), efbHeight = static_cast<float>(mode.efbHeight);
    gxSetViewport(0.0f, 0.0f, fbWidth, efbHeight, 0.0f, 1.0f);
    gxSetUpScreenSpace(fbWidth, efbHeight);
    gxSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    gxSetNumChans(0);
    gxSetNumTexGens(1);
    gxSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, false, GX_PTIDENTITY);
    gxSetNumTevStages(1);
    gxSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // The texture's colour goes through as it is, which is why no colour channel is set up.
    gxSetTevOp(0, GX_REPLACE);
    gxClearVtxDesc();
    gxSetVtxDesc(GX_VA_POS, GX_DIRECT);
    gxSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    gxSetVtxAttrFmt(PICTURE_VTXFMT, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    gxSetVtxAttrFmt(PICTURE_VTXFMT, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GxTexObj texture;
    // The texture is made here if this is the frame's first draw; repeated draws of a frame use
    // the same one.
    gxInitTexObj(&texture, pictureTexture(), v.width, v.height, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    gxLoadTexObj(&texture, GX_TEXMAP0);

    // Positions are whole pixels in signed 16 bits, so edges including x + width and y + height
    // must lie within -32768 to 32767.
    const auto left = static_cast<std::int16_t>(x), top = static_cast<std::int16_t>(y);
    const auto right = static_cast<std::int16_t>(x + width), bottom = static_cast<std::int16_t>(y + height);
    gxBegin(GX_QUADS, PICTURE_VTXFMT, 4);
    // Corners run clockwise from the top left, each a position followed by its texture coordinate,
    // as the descriptors declare. Coordinates from 0 to 1 stretch the whole picture over the
    // rectangle, whatever the movie's size.
    gxPosition3s16(left, top, 0);
    gxTexCoord2f32(0.0f, 0.0f);
    gxPosition3s16(right, top, 0);
    gxTexCoord2f32(1.0f, 0.0f);
    gxPosition3s16(right, bottom, 0);
    gxTexCoord2f32(1.0f, 1.0f);
    gxPosition3s16(left, bottom, 0);
    gxTexCoord2f32(0.0f, 1.0f);
    gxEnd();

    restoreState(saved);
}

void forgetMovie()
{
    Player& p = g_player;
    // Comes first, as a read in flight still writes into the caller's buffer and uses the open
    // file. Once this returns the caller may free the buffer.
    drainRead(false);
    if (p.open)
        discClose(&p.file);
    const bool initialised = p.initialised;
    const bool audioSystem = p.audioSystem;
    p = Player();
    p.initialised = initialised;
    p.audioSystem = audioSystem;
    // Has to run before g_sound is reset: it looks at mixing to know whether mixSound must be
    // taken out of the output.
    stopSound();
    g_sound = Sound();
    g_picture = Picture();
}

} // namespace

// The counts run on across movies; opening and closing do not reset them.
MoviePlayerStats& moviePlayerStats()
{
    static MoviePlayerStats s;
    return s;
}

// With audioSystem false movies play silently: decoding ignores the track number and
// moviePlayerAudioStart succeeds without mixing. A second init without a quit between is refused.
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
    // forgetMovie keeps this flag, so it is cleared here.
    g_player.initialised = false;
}

bool moviePlayerOpen(const char* path)
{
    Player& p = g_player;
    if (!p.initialised || p.open || !path)
        return false;
    // This copy serves the error messages and may be cut short; the disc is given the full path.
    std::snprintf(p.path, sizeof(p.path), "%s", path);
    if (!discOpen(path, &p.file))
    {
        setError("no such file on the disc");
        p.path[0] = '\0';
        return false;
    }
    p.open = true;

    alignas(DISC_TRANSFER_ALIGN) std::uint8_t head[64];
    // Rounded up to a multiple of 32: 100 bytes would become 131 / 32 * 32 = 128.
    alignas(DISC_TRANSFER_ALIGN) std::uint8_t table[(MOVIE_COMPONENT_TABLE_MAX + 31) / 32 * 32];
    MovieError error;
    const std::uint32_t fileSize = p.file.length;
    bool ok = readSync(head, sizeof(head), 0);
    // A file shorter than the buffer, say 40 bytes, is parsed as 40, so leftover bytes of the
    // buffer are not taken for header data. The component table below is handled the same way.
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
        // The message set above stays readable afterwards.
        forgetMovie();
        return false;
    }
    setUpSound();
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
    // The same layout slotBuffer uses; 0 means no movie is open.
    return MOVIE_READ_BUFFERS * g_player.header.maxFrameSize;
}

// The buffer must hold at least moviePlayerCalcNeedMemory() bytes, as its size is not passed. It
// can't be changed while preloaded, since reads go into it and records wait there.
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
        // With no read in flight, a next slot that is not free means the ring has come full
        // circle. A looping movie shorter than the ring fills it with repeats, 0, 1, 0, 1 for two
        // frames.
        if (!p.readInFlight && (p.readDone || p.slots[p.readSeq % MOVIE_READ_BUFFERS].state != SLOT_FREE))
            return true;
    }
}

// Also true when there is nothing to play, so callers need not tell silent movies apart.
bool moviePlayerAudioStart()
{
    if (!g_player.preloaded)
        return false;
    if (g_player.audioSystem && g_player.header.hasAudio && !g_sound.mixing)
    {
        moviePlayerStats().audioPlaying = true;
        ++moviePlayerStats().audioStarts;
        // Set before mixSound is handed over, as it adds nothing while this is false.
        g_sound.mixing = true;
        audioSetMixIn(&mixSound);
    }
    return true;
}

bool moviePlayerAudioStop()
{
    if (!g_player.open)
        return false;
    stopSound();
    return true;
}

bool moviePlayerLoadStop()
{
    if (!g_player.open)
        return false;
    // Waits for the read in flight. After that moviePlayerDecode fails, but the frame decoded last
    // can still be drawn.
    drainRead(true);
    g_player.preloaded = false;
    return true;
}

// Takes frames strictly in file order and blocks until the next one has been read. On failure the
// slot and decodeSeq stay as they are, so the next call takes the same record: after a wrong track
// number, a valid one decodes that same frame.
std::int32_t moviePlayerDecode(std::int32_t audioTrack)
{
    Player& p = g_player;
    if (!p.preloaded)
        return MOVIE_DECODE_FAILED;
    pumpReads();
    // Once readDone is set readSeq no longer grows, so the two being equal means each record read
    // has been decoded.
    if (p.readDone && p.decodeSeq >= p.readSeq)
        return MOVIE_DECODE_FAILED; // the movie has ended
    Slot& slot = p.slots[p.decodeSeq % MOVIE_READ_BUFFERS];
    while (slot.state != SLOT_READY)
    {
        // Tested only while the slot isn't ready, so frames read before the failure still play.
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
        // Checked before the picture is decoded, so a wrong number changes neither picture nor
        // sound.
        if (audioTrack < 0 || static_cast<std::uint32_t>(audioTrack) >= p.header.audio.tracks)
        {
            setError("audio track %d asked of a movie with %u", static_cast<int>(audioTrack),
                     static_cast<unsigned>(p.header.audio.tracks));
            return MOVIE_DECODE_FAILED;
        }
    }
    const MovieVideoInfo& video = p.header.video;
    g_picture.decoding.resize(static_cast<std::size_t>(video.width) * video.height * 3);
    if (!movieDecodePicture(frame.picture, frame.pictureSize, video.width, video.height, g_picture.decoding.data(),
                            error))
    {
        // The decoder counts from the start of the picture. A record at 4096 with its picture 8
        // bytes in and an error at 100 is reported as 4204.
        setError("frame %u, offset %u: %s", static_cast<unsigned>(slot.frame),
                 static_cast<unsigned>(slot.offset + static_cast<std::uint32_t>(frame.picture - record) + error.offset),
                 error.message);
        return MOVIE_DECODE_FAILED;
    }
    g_picture.rgb.swap(g_picture.decoding);
    g_picture.textureMade = false;
    if (p.header.hasAudio && p.audioSystem)
    {
        moviePlayerStats().audioSamples += frame.audioSamples;
        moviePlayerStats().lastAudioTrack = audioTrack;
        if (frame.audioSamples > 0)
            moviePlayerStats().lastAudioFirstSample = movieReadS16(
                frame.audioTracks + static_cast<std::size_t>(audioTrack) * frame.audioTrackBytes);
        queueSound(frame, audioTrack);
    }

    p.currentFrame = static_cast<std::int32_t>(slot.frame);
    p.hasCurrent = true;
    // Only now, as the frame's picture and audio pointers lead into this slot's buffer and the
    // next read may overwrite it.
    slot.state = SLOT_FREE;
    ++p.decodeSeq;
    ++moviePlayerStats().decodedFrames;
    moviePlayerStats().lastDecodedFrame = p.currentFrame;
    // Puts the freed slot to use at once instead of waiting for the next decode.
    pumpReads();
    return MOVIE_DECODE_SUCCESS;
}

// Can be called repeatedly for one frame. The result is the frame's number, or -1 before the first
// decode; an empty rectangle still counts as drawn in the statistics.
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
    // Nothing to draw into, or nothing to draw.
    if (mode.fbWidth > 0 && mode.efbHeight > 0 && width > 0 && height > 0)
        drawPicture(mode, x, y, width, height);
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
    // The volume last asked for, even while a fade is still on its way to it.
    return g_player.open ? g_player.volume : -1;
}

bool moviePlayerSetVolume(std::int32_t volume, std::int32_t timeMs)
{
    if (!g_player.open || volume < 0 || volume > MOVIE_VOLUME_MAX)
        return false;
    g_player.volume = volume;
    Sound& q = g_sound;
    q.targetGain = gainOf(volume);
    // Starting from the gain in force lets a new fade take over from an unfinished one without a
    // jump.
    q.fadeFrom = q.gain;
    q.fadeDone = 0;
    // 1000 ms gives AX_SAMPLE_RATE output samples. They are counted off in mixSound, so a fade
    // moves only while queued sound is being mixed.
    q.fadeLength = timeMs <= 0 ? 0 : static_cast<std::int32_t>(static_cast<std::int64_t>(timeMs) * AX_SAMPLE_RATE / 1000);
    // mixSound changes the gain only during a fade, so without one the target has to be set here.
    if (q.fadeLength == 0)
        q.gain = q.targetGain;
    return true;
}

// Empty until the first error, then holds the latest one; a later success doesn't clear it. The
// next error overwrites the same storage.
const char* moviePlayerGetLastError()
{
    return g_lastError;
}

// Stays set across close and quit; null turns the reports off. The handler runs inside whichever
// player call is polling the disc.
void moviePlayerSetDiscErrorHandler(MovieDiscErrorHandler handler, void* user)
{
    g_errorHandler = handler;
    g_errorUser = user;
}

} // namespace pl
