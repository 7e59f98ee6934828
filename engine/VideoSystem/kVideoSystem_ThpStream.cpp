/*
 * Drives the platform's movie player for one stream. playStream opens the movie, centres it, gives
 * the player its memory, preloads and then starts the clock; each render call works out the frame
 * due, decodes when that number has changed and draws. The last drawn frame decides when the
 * stream has ended, both for render and for getStreamState. The player's functions take no stream
 * argument, so all streams share one player.
 */
#include "engine/VideoSystem/kVideoSystem_ThpStream.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "platform/Log/plLog_Channel.h"
#include "platform/Video/plVideo_Interface.h"

namespace
{

// The frame buffer the movie is drawn into. Without a renderer the movie's
// own size stands in, which puts it at the top left.
pl::MovieRenderMode frameBufferMode(const pl::MovieVideoInfo& video)
{
    pl::MovieRenderMode mode;
    if (const kABCRenderer* renderer = kRenderer::get())
    {
        mode.fbWidth = renderer->getBackBufferWidth();
        mode.efbHeight = renderer->getBackBufferHeight();
    }
    else
    {
        mode.fbWidth = video.width;
        mode.efbHeight = video.height;
    }
    return mode;
}

// A movie the player refuses (missing, or damaged where it was read) is
// named with the player's reason: the file and the offset of the fault.
void reportRefused()
{
    pl::logLine(pl::LogLevel::Warning, "Video", "Movie refused: %s\n", pl::moviePlayerGetLastError());
}

} // namespace

kThpStream::~kThpStream()
{
    // A failed start has already shut the player down and left m_open false, so this does not do
    // it twice. The memory goes last, after the player has finished with it.
    if (m_open)
        shutDownPlayer();
    if (m_playerMemory)
        kMemorySystem::get().free(m_playerMemory);
}

void kThpStream::shutDownPlayer()
{
    pl::moviePlayerAudioStop();
    pl::moviePlayerLoadStop();
    pl::moviePlayerClose();
    pl::moviePlayerQuit();
}

bool kThpStream::playStream(const kTokenPath& path, bool loop, unsigned long languageTrack)
{
    (void)loop;
    if (m_open)
        return false;
    pl::moviePlayerInit(true);
    const kString text = path.asString('/');
    if (!pl::moviePlayerOpen(text.c_str()))
    {
        reportRefused();
        // The player was initialised before the open, so a failed open has to shut it down as
        // well.
        shutDownPlayer();
        return false;
    }
    pl::moviePlayerGetVideoInfo(&m_videoInfo);
    pl::moviePlayerGetAudioInfo(&m_audioInfo);

    const pl::MovieRenderMode mode = frameBufferMode(m_videoInfo);
    // A 608 wide movie in a 640 wide buffer gets a left edge of 16. The signed casts let a movie
    // larger than the buffer get a negative offset instead of a huge unsigned one.
    m_left = (static_cast<std::int32_t>(mode.fbWidth) - static_cast<std::int32_t>(m_videoInfo.width)) / 2;
    m_top = (static_cast<std::int32_t>(mode.efbHeight) - static_cast<std::int32_t>(m_videoInfo.height)) / 2;

    m_playerMemorySize = pl::moviePlayerCalcNeedMemory();
    m_playerMemory = kMemorySystem::get().malloc(m_playerMemorySize, 32, &getHeap());
    if (!m_playerMemory || !pl::moviePlayerSetBuffer(m_playerMemory) || !pl::moviePlayerPreLoad(true))
    {
        // A failed allocation is not the player's refusal, so its last error is logged only when
        // there was memory. That memory stays in m_playerMemory for the destructor to free.
        if (m_playerMemory)
            reportRefused();
        shutDownPlayer();
        return false;
    }

    // With two tracks, requests 0 and 1 stand and request 4 becomes 0.
    m_audioTrack = languageTrack < m_audioInfo.tracks ? static_cast<std::int32_t>(languageTrack) : 0;
    // Taken after the preload, so loading time does not count as playing time.
    m_startRetrace = pl::viGetRetraceCount();
    m_open = true;
    return true;
}

bool kThpStream::render()
{
    // Frames count from 0: a movie of 300 frames is over once frame 299 has been drawn.
    if (m_lastDrawnFrame == pl::moviePlayerGetTotalFrame() - 1)
        return false;

    // The movie's clock: retraces since the start times the frame rate in
    // hundredths over the field rate in hundredths.
    const std::uint32_t retraces = pl::viGetRetraceCount() - static_cast<std::uint32_t>(m_startRetrace);
    const auto rate = static_cast<std::int32_t>(100.0f * pl::moviePlayerGetFrameRate());
    const std::int64_t fieldRate = pl::viGetTvFormat() == pl::VI_TVFORMAT_PAL ? 5000 : 5994;
    // At 30 frames a second the rate is 3000, so 120 retraces give frame 60 at 5994 and frame 72
    // at 5000. The product is 64 bits wide so that long playing times do not overflow it.
    m_currentFrame = static_cast<std::int32_t>(static_cast<std::int64_t>(retraces) * rate / fieldRate);

    // Both numbers start at 0, so the first decode waits until the clock reaches frame 1. A clock
    // that jumps from 10 to 13 still decodes once.
    if (m_currentFrame != m_lastDecodedFrame)
    {
        m_lastDecodedFrame = m_currentFrame;
        if (pl::moviePlayerDecode(m_audioTrack) == pl::MOVIE_DECODE_FAILED)
            return false;
        if (m_waitingForFirstFrame)
        {
            m_waitingForFirstFrame = false;
            pl::moviePlayerAudioStart();
        }
    }
    // Nothing has been decoded to draw yet; true keeps the manager from stopping the stream.
    if (m_waitingForFirstFrame)
        return true;

    const std::int32_t drawn = pl::moviePlayerDrawCurrentFrame(frameBufferMode(m_videoInfo), m_left, m_top,
                                                               static_cast<std::int32_t>(m_videoInfo.width),
                                                               static_cast<std::int32_t>(m_videoInfo.height));
    // A negative answer leaves the last drawn frame as it was, so it cannot disturb the end test.
    if (drawn >= 0)
        m_lastDrawnFrame = drawn;
    return true;
}

std::int32_t kThpStream::getStreamState() const
{
    // m_open is tested first, so the player is asked for its frame count only when a movie is
    // open.
    if (!m_open || m_lastDrawnFrame >= pl::moviePlayerGetTotalFrame() - 1)
        return 1;
    return 0;
}
