/*
 * Hands out movie handles and keeps the table of streams behind them. playStream takes a freed
 * index or grows the table, and enters the stream only once it has started; render draws it and
 * calls stopStream at its end, which deletes it and frees the index. The table, the free list and
 * the playing count must change together: the count equals the number of non-null entries.
 */
#include "engine/VideoSystem/kVideoSystem_HardwareManagerWii.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/VideoSystem/kVideoSystem_ThpStream.h"
#include "platform/Movie/plMovie_Player.h"
#include "platform/System/plSystem_Config.h"

namespace
{

// The player's reads wait on the disc; while the drive reports an error the
// error screen runs until it recovers.
void showDiscErrorScreen(void*)
{
    if (kErrorSystem* errors = kErrorSystem::get())
        errors->tick();
}

} // namespace

kVideoHardwareManagerWii::kVideoHardwareManagerWii()
{
    m_streams.reserve(4);
    m_freeHandles.reserve(4);
    pl::moviePlayerSetDiscErrorHandler(&showDiscErrorScreen, nullptr);
}

kVideoHardwareManagerWii::~kVideoHardwareManagerWii()
{
    // Entries of stopped streams are null, and deleting null does nothing.
    for (std::int32_t handle = 0; handle < m_streams.getCount(); ++handle)
        delete m_streams[handle];
    // Removed last, so the handler is still in place while the streams shut the player down.
    pl::moviePlayerSetDiscErrorHandler(nullptr, nullptr);
}

kTokenPath kVideoHardwareManagerWii::getMoviePath(const kTokenPath& path)
{
    kTokenPath moviePath(path);
    moviePath.setExtension("THP");
    // With this setting a movie named intro plays from intro_W; a path without a file name gets
    // only the new extension.
    if (pl::getAspectRatioSetting() == 1 && moviePath.hasFilename())
    {
        kString name(moviePath.getFilename().str());
        name.add("_W");
        moviePath.setFilename(name.c_str());
    }
    return moviePath;
}

kThpStream* kVideoHardwareManagerWii::getStream(kVideoStreamHandle handle) const
{
    if (handle.get() < 0 || handle.get() >= m_streams.getCount())
        return nullptr;
    return m_streams[handle.get()];
}

kVideoStreamHandle kVideoHardwareManagerWii::playStream(const kTokenPath& path, bool loop)
{
    // The playing count is tested, not the table size, because stopped streams leave null entries
    // behind.
    if (m_playingCount > 0)
        return kVideoStreamHandle();
    const kTokenPath moviePath = getMoviePath(path);

    std::int32_t handle;
    if (m_freeHandles.getCount() > 0)
    {
        handle = static_cast<std::int32_t>(m_freeHandles.tail());
        m_freeHandles.delTail();
    }
    else
    {
        // The null entry claims the index before the stream exists: in a table of two entries the
        // new handle is 2.
        if (!m_streams.add(nullptr))
            return kVideoStreamHandle();
        handle = m_streams.getCount() - 1;
    }

    kThpStream* stream = new (getHeap()) kThpStream();
    if (stream && stream->playStream(moviePath, loop, getLanguageTrack()))
    {
        m_streams[handle] = stream;
        ++m_playingCount;
        return kVideoStreamHandle(handle);
    }
    // Deleting the stream also frees player memory it may have obtained before the start failed;
    // the handle then goes back for the next attempt.
    delete stream;
    m_streams[handle] = nullptr;
    // Should the free list fail to grow, the entry just stays null, unused.
    m_freeHandles.add(static_cast<unsigned long>(handle));
    return kVideoStreamHandle();
}

void kVideoHardwareManagerWii::stopStream(kVideoStreamHandle handle)
{
    // An invalid, out-of-range or already emptied handle gives null here, so a repeated stop
    // neither frees the index twice nor lowers the count again.
    kThpStream* stream = getStream(handle);
    if (!stream)
        return;
    m_freeHandles.add(static_cast<unsigned long>(handle.get()));
    delete stream;
    m_streams[handle.get()] = nullptr;
    --m_playingCount;
}

keVideoStreamState kVideoHardwareManagerWii::getStreamState(kVideoStreamHandle handle)
{
    const kThpStream* stream = getStream(handle);
    if (!stream)
        return VIDEO_STREAM_FINISHED;
    return stream->getStreamState() == 0 ? VIDEO_STREAM_PLAYING : VIDEO_STREAM_FINISHED;
}

void kVideoHardwareManagerWii::render()
{
    // The pass is opened and closed even when no movie plays. One pointer serves both ends, so
    // startRender and endRender stay paired.
    kABCRenderer* renderer = kRenderer::get();
    if (renderer)
        renderer->startRender(kCameraParams(), 4, 0);
    if (m_playingCount > 0)
    {
        for (std::int32_t handle = 0; handle < m_streams.getCount(); ++handle)
        {
            kThpStream* stream = m_streams[handle];
            // Stopping inside the loop is possible because stopStream only nulls the entry; the
            // table keeps its size and the other handles their indices.
            if (stream && !stream->render())
                stopStream(kVideoStreamHandle(handle));
        }
    }
    if (renderer)
        renderer->endRender();
}
