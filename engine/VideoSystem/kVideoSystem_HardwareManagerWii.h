#pragma once
// The console's video hardware manager: one kThpStream per playing movie,
// under a handle that is its index in the stream table. Handles of stopped
// streams are reused, the most recently freed first. One movie plays at a
// time.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/VideoSystem/kVideoSystem_HardwareManagerBase.h"

class kThpStream;

class kVideoHardwareManagerWii : public kVideoHardwareManagerBase
{
public:
    // Reserves room for four streams and routes the movie player's disc
    // errors to the error screen.
    kVideoHardwareManagerWii();
    // Stops every stream still playing.
    ~kVideoHardwareManagerWii() override;

    void getPlatform() override {}
    bool initialise() override { return kVideoHardwareManagerBase::initialise(); }
    // One render pass in which every playing stream draws its frame; a
    // stream that has ended is stopped.
    void render() override;
    // The movie at path with the extension "THP" ("_W" added to the file
    // name on 16:9 televisions). -1 while another movie plays or when this
    // one cannot start.
    kVideoStreamHandle playStream(const kTokenPath& path, bool loop) override;
    void stopStream(kVideoStreamHandle handle) override;
    keVideoStreamState getStreamState(kVideoStreamHandle handle) override;

    // The file a movie path plays on this television.
    static kTokenPath getMoviePath(const kTokenPath& path);

    kThpStream* getStream(kVideoStreamHandle handle) const;
    std::int32_t getPlayingCount() const { return m_playingCount; }
    std::int32_t getStreamCount() const { return m_streams.getCount(); }

private:
    ktArray<kThpStream*> m_streams;
    ktArray<unsigned long> m_freeHandles;
    std::int32_t m_playingCount = 0;
};
