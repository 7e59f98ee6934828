#pragma once
// A hardware stream plays PCM that a decoder delivers piece by piece. The
// decoder fills the staging buffer whenever the stream has room and commits
// it; the stream copies it into the next chunk of a ring of five chunks that
// one voice per output channel loops over, splitting interleaved stereo
// into a left and a right voice. After the final buffer the chunk behind it
// is silenced and the stream reports the end once playback has passed it.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "platform/Audio/plAudio_Device.h"

class kHardwareStreamBase : public kPooledObject
{
public:
    static constexpr std::uint32_t DEFAULT_BUFFER_SIZE = 16384;

    explicit kHardwareStreamBase(std::uint32_t bufferSize = DEFAULT_BUFFER_SIZE);
    virtual ~kHardwareStreamBase();
    kHardwareStreamBase(const kHardwareStreamBase&) = delete;
    kHardwareStreamBase& operator=(const kHardwareStreamBase&) = delete;

    // Pushes volume and pitch when they changed, or when forced (a master
    // volume changed).
    virtual void tick(float seconds, bool force);
    virtual void stop() = 0;
    // The staging buffer is full; channels and bits describe its samples.
    virtual bool commitCurrentBuffer(std::uint32_t channels, std::uint32_t sampleRate,
                                     std::uint32_t bitsPerSample, bool final) = 0;
    virtual bool hasFinished() const = 0;
    // Volume in dB (the master stream volume included), pitch as a ratio.
    virtual void updateParameters(float volume, float pitch) = 0;
    virtual bool isBufferAvailable() const = 0;

    void setVolume(float db);
    void setPitch(float ratio);
    void setMusic(bool music) { m_music = music; }
    bool isMusic() const { return m_music; }
    float getVolume() const { return m_volume; }
    // The staging buffer when there is room in the ring.
    bool getCurrentBuffer(unsigned char*& buffer, std::uint32_t& size);
    void forceUpdate();
    bool isAllocated() const { return m_buffer != nullptr; }

protected:
    std::uint32_t m_bufferSize;
    unsigned char* m_buffer = nullptr;
    float m_volume = -12.0f;
    float m_pitch = 1.0f;
    bool m_parametersChanged = true;
    bool m_music = false;
};

class kHardwareStreamWii : public kHardwareStreamBase
{
public:
    enum keChannel : std::uint32_t
    {
        LEFT = 0,
        RIGHT = 1,
    };
    static constexpr std::uint32_t CHUNKS = 5;
    static constexpr std::uint32_t PRIORITY = pl::AX_PRIORITY_MAX;

    kHardwareStreamWii() = default;
    ~kHardwareStreamWii() override;

    void stop() override;
    bool commitCurrentBuffer(std::uint32_t channels, std::uint32_t sampleRate, std::uint32_t bitsPerSample,
                             bool final) override;
    bool hasFinished() const override;
    // The mix volume is clamped to the 16-bit range: louder than about
    // +6 dB would otherwise wrap round to near silence.
    void updateParameters(float volume, float pitch) override;
    bool isBufferAvailable() const override;
    // From the drop callback: the library took one voice; the other goes too.
    void onDroppedVoice(pl::AxVoice* voice);

    // The voice's play position in bytes from the start of its ring.
    std::uint32_t getCurrentPosition(keChannel channel) const;
    static void copyStereo(const unsigned char* source, unsigned char* left, unsigned char* right,
                           std::uint32_t bytes, bool sixteenBit);

    const pl::AxVoice* getVoice(keChannel channel) const { return m_voices[channel]; }
    const unsigned char* getRing(keChannel channel) const { return m_voiceBuffers[channel]; }
    std::uint32_t getChunkSize() const { return m_chunkSize; }
    std::uint32_t getWriteChunk() const { return m_writeChunk; }
    bool isStereo() const { return m_stereo; }

private:
    // Both voices of a stereo stream in one interrupt-off section, so that
    // they start in the same audio frame and stay in step.
    bool createVoices(std::uint32_t count, std::uint32_t sampleRate, std::uint32_t bitsPerSample,
                      std::uint32_t chunkSize);
    void freeVoice(keChannel channel);
    void fillBuffer(bool final);

    pl::AxVoice* m_voices[2] = {};
    unsigned char* m_voiceBuffers[2] = {};
    std::uint32_t m_voiceIndices[2] = {};
    std::uint32_t m_sampleRate = 0;
    bool m_16bit = false;
    bool m_stereo = false;
    std::uint32_t m_chunkSize = 0;
    std::uint32_t m_writeChunk = 0;
    bool m_finalCommitted = false;
    std::uint32_t m_finalChunk = 0;
    bool m_silenced = false;
};
