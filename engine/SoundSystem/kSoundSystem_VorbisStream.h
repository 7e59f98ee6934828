#pragma once
// Music and voice streamed from Ogg Vorbis files. The stream manager hands
// out a handle for every stream it opens, updates the streams once per frame
// and deletes those that have ended or failed. Each stream reads its file in
// 8,192-byte blocks through the asynchronous disc reader into a ring of
// three blocks, feeds them to libvorbisfile through its own callbacks and
// decodes 16-bit big-endian PCM into a hardware stream it borrows.
//
// A stream that fails, or whose data turn out damaged, says so once on the
// error output: "quorvel: sound: stream <file>: <cause>" (also kept as
// getError()); so does a file that is not on the disc.
//
// Stream states: 0 constructed, 1 idle, 2 priming, 3 priming with start
// requested, 4 primed, 5 playing, 6 waiting for the last sound to play out,
// 7 stopping (a read in flight), 8 finished, 9 failed.
//
// Limitations:
// [ ] Vorbis headers larger than two blocks (16 KB): opening the decoder fails
//     (test: Vorbis.HeadersLargerThanABlockStillOpen)
// [ ] mixing down streams of more than two channels: they are refused (state 9)
//     (test: Vorbis.FilesThatCannotPlayFailInsteadOfHanging)
#include <cstdint>

#include <vorbis/vorbisfile.h>

#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kHardwareStreamWii;
class kTokenPath;

class kVorbisStream : public kPooledObject
{
public:
    enum : std::int32_t
    {
        CONSTRUCTED = 0,
        IDLE = 1,
        PRIMING = 2,
        PRIMING_START = 3,
        PRIMED = 4,
        PLAYING = 5,
        WAITING = 6,
        STOPPING = 7,
        FINISHED = 8,
        FAILED = 9,
    };
    static constexpr std::uint32_t BLOCK_SIZE = 8192;
    static constexpr std::uint32_t BLOCKS = 3;
    static constexpr std::uint32_t SECTORS_PER_BLOCK = BLOCK_SIZE / kNativeAsyncFileRequestsWii::SECTOR_SIZE;

    kVorbisStream();
    virtual ~kVorbisStream();
    kVorbisStream(const kVorbisStream&) = delete;
    kVorbisStream& operator=(const kVorbisStream&) = delete;

    // Registers the file (its extension made "OGG"); false when it is not
    // on the disc.
    virtual bool initialise(const kTokenPath& path, bool loop, bool music);
    virtual void update();
    virtual void prime();
    virtual void start();
    virtual void stop();
    virtual void kill();
    virtual std::int32_t getState() const { return m_state; }
    virtual void setVolume(float db);
    virtual void setPitch(float ratio);

    std::uint32_t getChannels() const { return m_channels; }
    std::uint32_t getSampleRate() const { return m_sampleRate; }
    const kHardwareStreamWii* getHardwareStream() const { return m_hardwareStream; }
    bool isReading() const { return m_readHandle >= 0; }
    // "<file>: <cause>" of the failure or damage reported, "" when none was.
    const kString& getError() const { return m_error; }

    // libvorbisfile's callbacks; the source is the stream.
    static std::size_t oggRead(void* ptr, std::size_t size, std::size_t count, void* source);
    static int oggSeek(void* source, ogg_int64_t offset, int whence);
    static int oggClose(void* source);
    static long oggTell(void* source);

private:
    bool updateAsyncRead();
    void requestBlock();
    void updateDecode();
    void updatePriming();
    void updateWaiting();
    void updateStopping();
    void closeVorbis();
    void stopHardware();
    // Kills the stream (state 9) and reports the cause.
    void reportError(const char* cause);
    // Reports the cause once, whether or not the stream goes on.
    void report(const char* cause);
    std::uint32_t decodeInto(unsigned char* destination, std::uint32_t space, std::uint32_t& channels,
                             std::uint32_t& sampleRate);

    alignas(32) unsigned char m_readBlocks[BLOCKS][BLOCK_SIZE];
    std::uint32_t m_blockSizes[BLOCKS] = {};
    // Bytes of the decode block already handed to the decoder: it asks for
    // less than a block at a time.
    std::uint32_t m_blockOffset = 0;
    std::uint32_t m_decodedBytes = 0;
    std::uint32_t m_fillBlock = 0;
    std::uint32_t m_decodeBlock = 0;
    kHardwareStreamWii* m_hardwareStream = nullptr;
    std::int32_t m_state = CONSTRUCTED;
    OggVorbis_File m_vorbisFile;
    bool m_vorbisOpen = false;
    bool m_loop = false;
    bool m_music = false;
    bool m_endOfFile = false;
    // The decoder asked for data that had not arrived yet.
    bool m_starved = false;
    kAsyncFileHandle m_fileHandle = -1;
    kAsyncReadHandle m_readHandle = -1;
    std::uint32_t m_readSector = 0;
    float m_volume = -12.0f;
    float m_pitch = 1.0f;
    std::uint32_t m_channels = 0;
    std::uint32_t m_sampleRate = 0;
    kString m_path;
    kString m_error;
    // The decoder met a gap or a broken link in the data (its negative
    // answer), 0 when it has not.
    long m_damage = 0;
};

class kStreamManager : public ktSingleton<kStreamManager>
{
public:
    // What getStreamState answers.
    enum : std::int32_t
    {
        PREPARING = 0,
        PRIMED = 1,
        PLAYING = 2,
        ENDED = 3,
    };

    kStreamManager() = default;
    ~kStreamManager();
    kStreamManager(const kStreamManager&) = delete;
    kStreamManager& operator=(const kStreamManager&) = delete;

    // -1 when the file is not on the disc.
    kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music);
    void startStream(kStreamHandle handle);
    void stopStream(kStreamHandle handle);
    void setStreamVolume(kStreamHandle handle, float db);
    std::int32_t getStreamState(kStreamHandle handle) const;
    void update();
    // Kills and deletes every stream now.
    void stopAll();

    kVorbisStream* getStream(kStreamHandle handle) const;
    std::int32_t getStreamCount() const { return m_streams.getCount(); }

private:
    struct Entry
    {
        kStreamHandle handle;
        kVorbisStream* stream;
    };
    ktArray<Entry> m_streams;
    kStreamHandle m_nextHandle = 0;
};
